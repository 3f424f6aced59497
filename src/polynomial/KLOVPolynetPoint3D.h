#pragma once

#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "bspline/KLOVPolygonNet.h"
#include "core/KLOVGeometryExport.h"

/// A rectangular net of positions, held as points of weight 1: rows follow one another in u, the points of a row in v.
///
/// Like every net it shares its points with its copies, and `Copy()` gives an independent one.
class KLOV_GEOMETRY_API KLOVPolynetPoint3D : public KLOVPolygonNetWeight3D {
 public:
  KLOVPolynetPoint3D() = default;

  /// Shares the rows of `net`.
  KLOVPolynetPoint3D(const KLOVPolygonNetWeight3D& net) : KLOVPolygonNetWeight3D(net) {}

  /// Every row has points of its own.
  KLOVPolynetPoint3D(int rows, int columns, const KLOVPoint3D& fill);

  const KLOVPolygonNetWeight3D& net() const { return *this; }

  /// Always false; compare with `IsWithinTolerance`.
  bool operator==(const KLOVPolynetPoint3D&) const { return false; }

  [[nodiscard]] KLOVPolynetPoint3D Copy() const { return net().Copy(); }

  /// See `KLOVPolynetWeightPoint3D::transpose`.
  [[nodiscard]] KLOVPolynetPoint3D transpose() const;

  int uSize() const { return size(); }
  int vSize() const { return columnCount(); }

  /// Always true.
  bool dump(KLOVStreamFormatter& out) const;
};
