#include "polynomial/glib_conic.h"

#include <cmath>
#include <optional>

#include "base/gk_def.h"
#include "base/gk_func.h"
#include "polynomial/glib_util_module.h"

namespace {

/// The middle control point of the conic whose end weights are 1, if there is such a conic.
std::optional<KLOVWeightPoint3D> ComputeConicApexAndWeight(const GLIB_Point& start, const GLIB_Point& startTangent,
                                                           const GLIB_Point& end, const GLIB_Point& endTangent,
                                                           const GLIB_Point& through) {
  GLIB_Point apex(3);
  double t = 0.0;
  double s = 0.0;
  if (!Intersect3DLines(start, startTangent, end, endTangent, &t, &s, &apex)) return std::nullopt;
  if (!Intersect3DLines(through, through - apex, start, end - start, &t, &s, nullptr)) return std::nullopt;
  if (Gk_Func::lesseq(s, 0.0, Gk_Def::FuzzReal) || Gk_Func::lesseq(1.0, s, Gk_Def::FuzzReal)) return std::nullopt;

  // The line from the apex through the arc's point at u meets the chord at s = u² / ((1 − u)² + u²).
  const double ratio = std::sqrt(s / (1.0 - s));
  const double u = ratio / (ratio + 1.0);
  const double v = 1.0 - u;

  // That this point is the fifth one, projected on the same line, gives the weight.
  const GLIB_Point toApex = apex - through;
  const GLIB_Point fromEnds = (through - start) * (v * v) + (through - end) * (u * u);
  const double weight = (fromEnds * toApex) / (2.0 * u * v * (toApex * toApex));

  // From −1 down the denominator of the curve has a root, so the arc would pass through infinity.
  if (!std::isfinite(weight) || weight <= -1.0 || std::abs(weight) <= GLIB_Shared::GetZero()) return std::nullopt;
  return KLOVWeightPoint3D(apex.getGkPt3(), weight, true);
}

KLOVWeightPoint3D endPoint(const GLIB_Point& point) {
  return {point.IsFinite() ? point.getGkPt3() : KLOVPoint3D(), 1.0, true};
}

KLOVBSCurve3DHandle bezierCurve(const KLOVDynamicArray<KLOVWeightPoint3D>& points) {
  const Gk_Partition knots = Gk_Partition::oneSpan(points.Count() - 1, {0.0, 1.0});
  return new KLOVBSCurve3D(KLOVBSCurveDef3D(KLOVBSplineDef3D(knots, KLOVPolygonWeight3D(points), false)));
}

}  // namespace

KLOVBSCurve3DHandle Bola_2_Spline(const GLIB_Point& start, const GLIB_Point& startTangent, const GLIB_Point& end,
                                  const GLIB_Point& endTangent, const GLIB_Point& through) {
  if (const auto apex = ComputeConicApexAndWeight(start, startTangent, end, endTangent, through)) {
    return bezierCurve({endPoint(start), *apex, endPoint(end)});
  }
  return bezierCurve({endPoint(start), endPoint(end)});
}

KLOVBSCurve3DHandle Bola_2_Spline(const KLOVPoint3D& start, const KLOVPoint3D& startTangent, const KLOVPoint3D& end,
                                  const KLOVPoint3D& endTangent, const KLOVPoint3D& through) {
  return Bola_2_Spline(GLIB_Point(start), GLIB_Point(startTangent), GLIB_Point(end), GLIB_Point(endTangent),
                       GLIB_Point(through));
}
