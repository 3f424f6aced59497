#pragma once

#include "base/gk_domain.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/editing/KLOVBSpline.h"
#include "bspline/gk_partition.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"

/// A surface definition that can cut out parts of itself. It adds no data, and shares its arrays and serves threads as
/// the definition does. Everything it returns is independent.
class KLOV_GEOMETRY_API KLOVBSplineNetPoint3D : public KLOVBSplineNetDef3D {
 public:
  KLOVBSplineNetPoint3D() = default;
  KLOVBSplineNetPoint3D(const KLOVBSplineNetDef3D& def) : KLOVBSplineNetDef3D(def) {}
  KLOVBSplineNetPoint3D(const Gk_Partition& u, const Gk_Partition& v, const KLOVPolynetWeightPoint3D& net,
                        bool uPeriodic, bool vPeriodic, Pole uPole = UndeterminedPole, Pole vPole = UndeterminedPole)
      : KLOVBSplineNetDef3D(u, v, net, uPeriodic, vPeriodic, uPole, vPole, false) {}
  KLOVBSplineNetPoint3D(const KLOVBSplineDefPolygon3D& uDef, bool vPeriodic, const Gk_Partition& v)
      : KLOVBSplineNetDef3D(uDef, vPeriodic, v) {}

  [[nodiscard]] KLOVBSplineNetPoint3D Copy() const { return KLOVBSplineNetDef3D::Copy(); }

  /// Maps the parameter rectangle onto `target`, for every holder.
  void reparametrize(const Gk_Span& target);

  /// The part over a range of parameters, open in each direction that was named. Ranges that the surface does not
  /// cover are treated as `KLOVBSplineSplitUtilPolygonWeight3D::subset` treats them.
  KLOVBSplineNetPoint3D subset(const Gk_Span& range) const;
  KLOVBSplineNetPoint3D uSubset(const Gk_Domain& range) const;
  KLOVBSplineNetPoint3D vSubset(const Gk_Domain& range) const;

  /// Row `i` as a curve over the v knots. An index outside the net is a failed check and gives an empty curve.
  KLOVBSpline3D vBSpline(int i) const;
};
