/*
 * Cuts a surface to a parameter rectangle, one direction at a time. A u cut runs `SplitUtil` over
 * whole rows, and a v cut transposes the net to reuse that u cut. Results take copies of the v
 * knots, so changing them leaves this surface alone.
 */
#include "bspline/editing/KLOVBSplineNetPoint3D.h"

#include "bspline/editing/KLOVBSplineSplitUtil.h"

using klov::detail::check;

void KLOVBSplineNetPoint3D::reparametrize(const Gk_Span& target) {
  KLOVBSplineDef::reparametrize(target.uDomain());
  vKnots().reparametrize(target.vDomain());
}

KLOVBSplineNetPoint3D KLOVBSplineNetPoint3D::subset(const Gk_Span& range) const {
  return vSubset(range.vDomain()).uSubset(range.uDomain());
}

KLOVBSplineNetPoint3D KLOVBSplineNetPoint3D::uSubset(const Gk_Domain& range) const {
  return {KLOVBSplineSplitUtilPolygonWeight3D(*this).subset(range), isVPeriodic(), vKnots().Copy()};
}

KLOVBSplineNetPoint3D KLOVBSplineNetPoint3D::vSubset(const Gk_Domain& range) const {
  // Rows are cut as curves are, which keep their knots over their whole domain.
  if (vKnots().domain().isSame(range)) return {KLOVBSplineDefPolygon3D::Copy(), false, vKnots().Copy()};
  // The u flag and knots travel as the transposed net's v and come back unchanged.
  return KLOVBSplineNetPoint3D(transpose()).uSubset(range).transpose();
}

KLOVBSpline3D KLOVBSplineNetPoint3D::vBSpline(int i) const {
  if (!check(klov::detail::isIndex(i, uSize()))) return {};
  return {vKnots().Copy(), controlPoint(i).Copy(), isVPeriodic()};
}
