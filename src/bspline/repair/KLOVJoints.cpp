#include "bspline/repair/KLOVJoints.h"

#include <algorithm>
#include <numeric>

namespace klov::detail {

namespace {

double shareOf(double part, double rest) { return part / (part + rest); }

double spanLength(const Gk_Partition& knots, int i) { return knots.brk(i + 1) - knots.brk(i); }

/// At a joint this is the control point on the curve, and at a jump the end of the piece before it.
int firstPointAt(const Gk_Partition& knots, int i) { return knots.knotIndex(i - 1) + 1; }

}  // namespace

std::vector<Joint> jointsOf(const Gk_Partition& knots) {
  std::vector<Joint> joints;
  for (int i = knots.begin() + 1, end = knots.end(); i < end; ++i) {
    if (knots.degree() < 1 || knots.mltp(i) != knots.degree()) continue;
    joints.push_back({firstPointAt(knots, i), shareOf(spanLength(knots, i - 1), spanLength(knots, i))});
  }
  return joints;
}

double seamRatio(const Gk_Partition& knots) {
  return shareOf(spanLength(knots, knots.n_brk() - 2), spanLength(knots, 0));
}

Reduction::Reduction(const Gk_Partition& from) : knots(from.Copy()), kept(std::max(from.n_points(), 0)) {
  std::iota(kept.begin(), kept.end(), 0);
}

Reduction Reduction::toContinuity(const Gk_Partition& from, int continuity) {
  constexpr int kDropped = -1;
  const int degree = from.degree();
  Reduction result(from);
  std::vector<Gk_BreakPt> breaks(from.breaks().begin(), from.breaks().end());
  const int begin = from.begin();
  const int end = from.end();
  for (int i = 1; i + 1 < from.n_brk() && begin < end; ++i) {
    int& mult = breaks[i].mult;
    const bool isJoint = mult == degree && begin < i && i < end;
    const bool qualifies = continuity == G0 ? mult > degree : continuity == G1 && isJoint;
    // Below degree 1 every breakpoint is a jump, and keeps its last knot.
    if (!qualifies || (mult < 2 && degree < 1)) continue;
    // Each corner of a polyline is a joint of a single knot, and goes with it.
    if (--mult == 0) mult = kDropped;
    // Where the domain ends at a jump, the piece before it is the one that counts.
    result.kept[firstPointAt(from, i) + (i == end ? 1 : 0)] = kDropped;
  }
  std::erase(result.kept, kDropped);
  std::erase_if(breaks, [](const Gk_BreakPt& b) { return b.mult == kDropped; });
  result.knots.assign(breaks);
  return result;
}

Reduction Reduction::toSegment(const Gk_Partition& from) {
  const int last = from.n_brk() - 1;
  const Gk_BreakPt ends[] = {{from.brk(0), 1}, {from.brk(last), 1}};
  Reduction result(Gk_Partition(1));
  result.knots.assign(ends);
  // Each surplus knot at an end has a control point that is not on the polyline.
  result.kept = {std::max(from.mltp(0), 1) - 1, from.n_points() - std::max(from.mltp(last), 1)};
  return result;
}

}  // namespace klov::detail
