#include "polynomial/glib_conic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/gk_def.h"
#include "base/gk_func.h"
#include "polynomial/glib_util_module.h"

namespace {

using klov::detail::meetOfLines;

/// Coordinates are known to a few units in the last place of the largest of them.
constexpr double kRoundingUlps = 64.0;

/// The middle control point of the conic whose end weights are 1, if there is such a conic.
std::optional<KLOVWeightPoint3D> ComputeConicApexAndWeight(const GLIB_Point& start, const GLIB_Point& startTangent,
                                                           const GLIB_Point& end, const GLIB_Point& endTangent,
                                                           const GLIB_Point& through) {
  const auto isInSpace = [](const GLIB_Point& p) { return p.GetDim() == 3 && p.IsFinite(); };
  const bool areInSpace =
      isInSpace(start) && isInSpace(startTangent) && isInSpace(end) && isInSpace(endTangent) && isInSpace(through);
  if (!klov::detail::check(areInSpace)) return std::nullopt;

  const GLIB_Point chord = end - start;
  const double size = chord.Length();
  const double reach = std::max({size, start.Length(), end.Length(), through.Length()});
  const double rounding = kRoundingUlps * std::numeric_limits<double>::epsilon() * reach;
  if (!(size > rounding)) return std::nullopt;

  // Tangents that part by no more than the rounding over the length of the chord are parallel: the arc then departs
  // from its chord by less than that. Any wider angle fixes an apex, however far, and lines that pass each other by
  // more than the zero of the arc's size do not meet.
  const double parallelSine = rounding / size;
  const double skewDistance = GLIB_Shared::GetZero() * size;
  const auto corner = meetOfLines(start, startTangent, end, endTangent, parallelSine, skewDistance);
  if (!corner) return std::nullopt;
  const GLIB_Point& apex = corner->point;

  // The arc lies in the plane of its ends and apex; a fifth point off that plane stands for its foot on it. The plane
  // is that of the tangents: an apex no higher above the chord than a flat arc's is known only to the rounding across
  // it, which would tilt a normal taken from the apex by the rounding over that height.
  const double height = GLIB_Point::VectorProduct(apex - start, apex - end).Length() / size;
  if (!(height > rounding)) return std::nullopt;
  GLIB_Point normal = GLIB_Point::VectorProduct(startTangent, endTangent);
  normal = normal / normal.Length();
  const GLIB_Point fifth = through - normal * ((through - apex) * normal);

  const auto onChord = meetOfLines(fifth, fifth - apex, start, chord, parallelSine, skewDistance);
  if (!onChord) return std::nullopt;
  const double s = onChord->t2;
  if (Gk_Func::lesseq(s, 0.0, Gk_Def::FuzzReal) || Gk_Func::lesseq(1.0, s, Gk_Def::FuzzReal)) return std::nullopt;

  // The line from the apex through the arc's point at u meets the chord at s = u² / ((1 − u)² + u²).
  const double ratio = std::sqrt(s / (1.0 - s));
  const double u = ratio / (ratio + 1.0);
  const double v = 1.0 - u;

  // That this point is the fifth one, projected on the same line, gives the weight.
  const GLIB_Point toApex = apex - fifth;
  const GLIB_Point fromEnds = (fifth - start) * (v * v) + (fifth - end) * (u * u);
  const double weight = (fromEnds * toApex) / (2.0 * u * v * (toApex * toApex));

  // From −1 down the denominator of the curve has a root, so the arc would pass through infinity. At its middle the
  // arc stands w·h / (1 + w) off the chord, for an apex at the height h; within the rounding it is the chord.
  if (!std::isfinite(weight) || weight <= -1.0) return std::nullopt;
  if (std::abs(weight) * height <= rounding * (1.0 + weight)) return std::nullopt;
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
