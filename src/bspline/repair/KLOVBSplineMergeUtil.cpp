#include "bspline/repair/KLOVBSplineMergeUtil.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/gk_func.h"
#include "bspline/editing/KLOVKnotEditor.h"

namespace klov::detail {

namespace {

template <class Curve>
const typename Curve::WeightPoint& startOf(const Curve& curve) {
  return curve.controlPoint(0);
}

template <class Curve>
const typename Curve::WeightPoint& endOf(const Curve& curve) {
  return curve.controlPoint(curve.controlPoints().size() - 1);
}

/// The knots of `fixed` with those of `moved` shifted to abut them, before or after. Both are clamped.
Gk_Partition abutKnots(const Gk_Partition& fixed, const Gk_Partition& moved, bool before) {
  const double joint = before ? fixed.domain().low() : fixed.domain().high();
  const double movedJoint = before ? moved.domain().high() : moved.domain().low();
  const auto beyondJoint = moved.breaks().subspan(before ? 0 : 1, moved.n_brk() - 1);
  std::vector<Gk_BreakPt> breaks;
  // Measured from the joint, so that rounding carries no knot across it.
  for (const Gk_BreakPt& b : beyondJoint) breaks.emplace_back(joint + (b.value - movedJoint), b.mult);
  breaks.insert(before ? breaks.end() : breaks.begin(), fixed.breaks().begin(), fixed.breaks().end());

  Gk_Partition result(fixed.degree(), fixed.knotTol());
  result.assign(breaks);
  return result;
}

template <class Polygon>
Polygon joinPolygons(const Polygon& head, const Polygon& tail) {
  Polygon result = head.Copy();
  auto& joint = result[head.size() - 1];
  joint = (joint + tail[0]) * 0.5;
  for (int i = 1; i < tail.size(); ++i) result.add(tail[i]);
  return result;
}

}  // namespace

template <int N>
BSplineOf<N> CurveMerger<N>::merge(bool ordered, double tolerance) {
  if (!check(makeCompatible())) return {};
  const bool secondLeads = !ordered && orient(tolerance);

  WeightPolygonOf<N> first = _first.controlPoints().Copy();
  if (!ordered) {
    const double scale = secondLeads ? endOf(_second).GetWeight() / startOf(_first).GetWeight()
                                     : startOf(_second).GetWeight() / endOf(_first).GetWeight();
    if (!check(std::isnormal(scale))) return {};
    if (!Gk_Func::equal(scale, 1.0, Gk_Def::FuzzReal)) first *= scale;
  }

  const WeightPolygonOf<N>& second = _second.controlPoints();
  BSplineOf<N> result(abutKnots(_first.knots(), _second.knots(), secondLeads),
                      secondLeads ? joinPolygons(second, first) : joinPolygons(first, second), false);
  if (!check(result.domain().isProper())) return {};
  result.setPeriodicFlag(startOf(result).DistanceTo(endOf(result)) <= tolerance);
  return result;
}

/// Gives both curves one degree, and end control points that are their ends.
template <int N>
bool CurveMerger<N>::makeCompatible() {
  if (!editorOf(_first).clampEnds() || !editorOf(_second).clampEnds()) return false;
  const int excess = _first.degree() - _second.degree();
  return excess == 0 || (excess > 0 ? _second : _first).degreeElevate(std::abs(excess));
}

/// Makes the first curve run the way the second does, and says whether it then comes after the second.
template <int N>
bool CurveMerger<N>::orient(double tolerance) {
  struct Joint {
    double gap;
    bool reverseFirst, secondLeads;
  };
  // Where a curve is shorter than the tolerance, both its ends touch the other curve; only the nearest pair is the
  // joint, and taking another would fold the merged curve back over the short one. Of equal gaps, the earlier joint.
  const Joint joints[] = {{startOf(_second).DistanceTo(endOf(_first)), false, false},
                          {startOf(_first).DistanceTo(endOf(_second)), false, true},
                          {endOf(_first).DistanceTo(endOf(_second)), true, true},
                          {startOf(_first).DistanceTo(startOf(_second)), true, false}};
  // Gaps that cannot be measured come last.
  const Joint* nearest = std::min_element(std::begin(joints), std::end(joints), [](const Joint& a, const Joint& b) {
    return !std::isnan(a.gap) && (std::isnan(b.gap) || a.gap < b.gap);
  });
  // Ends that do not touch join as they are.
  if (!(nearest->gap <= tolerance)) return false;
  if (nearest->reverseFirst) {
    _first.Detach();
    _first.reverse();
  }
  return nearest->secondLeads;
}

template class CurveMerger<2>;
template class CurveMerger<3>;

}  // namespace klov::detail
