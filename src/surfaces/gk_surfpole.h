#pragma once

#include "base/KLOVPoint.h"
#include "bspline/gk_bilinmap.h"
#include "core/KLOVGeometryExport.h"

/// A point of a surface onto which a whole segment of the parameter plane collapses, such as the apex of a cone.
/// A plain value.
class KLOV_GEOMETRY_API Gk_SurfacePole {
 public:
  Gk_SurfacePole() = default;

  /// A segment that runs neither in u nor in v is a failed check.
  Gk_SurfacePole(KLOVPoint3D point, const KLOVPoint2D& start, const KLOVPoint2D& end);

  const KLOVPoint3D& getPoint() const { return _point; }
  const KLOVPoint2D& getStartParam() const { return _startParam; }
  const KLOVPoint2D& getEndParam() const { return _endParam; }

  /// True if the segment runs in u, false if it runs in v.
  bool uOrVFlag() const { return _runsInU; }

  /// Maps the segment. Its direction follows it through a map that exchanges u and v.
  void apply(const Gk_BiLinMap& map);

  /// Whether `uv` lies on the segment, within a tolerance for each coordinate.
  bool isElement(const KLOVPoint2D& uv, const KLOVPoint2D& tol) const;

  /// Always false.
  bool operator==(const Gk_SurfacePole&) const { return false; }

 private:
  KLOVPoint3D _point;
  KLOVPoint2D _startParam;
  KLOVPoint2D _endParam;
  bool _runsInU = false;
};
