#pragma once

#include <algorithm>
#include <span>

#include "bspline/editing/KLOVPointwise.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVSmallBuffer.h"

namespace klov::detail {

/// Boehm's insertion of any number of knots, in one pass from left to right. The refined knots and points are built as
/// far as the current insertion, so that it works at their end and moves nothing.
///
/// A knot may also lie outside the domain, between the first and the last stored knot. As many points as it adds are
/// then meaningless at that end; cutting back to the old domain drops just those.
template <class Element>
class KnotInsertion {
 public:
  /// `points` match `knots`. `wanted` ascends and gives the least multiplicity for each of its values; a breakpoint
  /// within the knot tolerance moves onto the value.
  KnotInsertion(const Gk_Partition& knots, std::span<const Element> points, std::span<const Gk_BreakPt> wanted)
      : _knots(knots),
        _oldPoints(points),
        _breaks(knots.n_brk() + wanted.size()),
        _points(std::span<const Element>(), static_cast<int>(points.size()) + knotsIn(wanted)) {
    for (const Gk_BreakPt& breakpoint : wanted) insert(breakpoint);
    finish();
  }

  std::span<const Gk_BreakPt> breaks() const { return _breaks.elements().first(_breakCount); }
  const KLOVDynamicArray<Element>& points() const { return _points; }

 private:
  static int knotsIn(std::span<const Gk_BreakPt> breakpoints) {
    long long count = 0;
    for (const Gk_BreakPt& b : breakpoints) count += b.mult;
    return static_cast<int>(std::min(count, 1LL << 24));  // Only a hint for the capacity.
  }

  void insert(const Gk_BreakPt& wanted) {
    int index = 0;
    const bool found = _knots.find(wanted.value, &index);
    const bool sameAsLast =
        found ? index < _breaksTaken : _breakCount > 0 && !lastBreak().IsLess(wanted, _knots.knotTol());
    if (!sameAsLast) {
      takeBreaks(found ? index + 1 : index);
      if (!found) _breaks[_breakCount++] = {wanted.value, 0};
      _firstKnot = _knots.knotIndex(index - 1) + 1 + _added;
      takePoints(_firstKnot + 1 - _added);
    }
    lastBreak().value = wanted.value;
    if (wanted.mult > lastBreak().mult) raiseLastBreak(wanted.mult - lastBreak().mult);
  }

  void raiseLastBreak(int count) {
    const int degree = _knots.degree();
    SmallBuffer<double, 32> around(2 * degree);
    double* const below = around.data();
    double* const above = below + degree;
    listKnotsBelow({below, above});
    for (int k = 0; k < degree; ++k) above[k] = _knots.knot(_knots.knotIndex(_breaksTaken - 1) + 1 + k);

    for (int k = 0; k < count; ++k) _points.Add(_points.end()[-1]);
    Element* const point = _points.data() + _firstKnot;
    std::move_backward(point + 1, _points.end() - count, _points.end());
    for (int gap = count; gap > 0; --gap) {
      point[gap] = point[0];
      AddKnotPoint(below, above);
    }
    _added += count;
  }

  /// One more knot at the last breakpoint, once the point at `_firstKnot` is doubled: that point and those before it
  /// move towards their left neighbours. `below` and `above` are the knots on either side, nearest first.
  void AddKnotPoint(const double* below, const double* above) {
    Gk_BreakPt& raised = lastBreak();
    Element* const point = _points.data() + _firstKnot;
    const int reach = _knots.degree() - raised.mult++;
    for (int k = 0; k < std::min(reach, _firstKnot); ++k) {
      point[-k] = mix(point[-k - 1], point[-k], knotRatio(raised.value, below[k], above[reach - 1 - k]));
    }
  }

  /// The knots before the last breakpoint, nearest first, as far as there are any.
  void listKnotsBelow(std::span<double> knots) const {
    std::size_t k = 0;
    for (auto b = breaks().rbegin() + 1; b != breaks().rend() && k < knots.size(); ++b) {
      for (int m = 0; m < b->mult && k < knots.size(); ++m) knots[k++] = b->value;
    }
  }

  void takeBreaks(int upTo) {
    const auto old = _knots.breaks();
    while (_breaksTaken < upTo) _breaks[_breakCount++] = old[_breaksTaken++];
  }

  /// The last point stands in for those that an insertion beyond the domain asks for.
  void takePoints(int upTo) {
    const int last = static_cast<int>(_oldPoints.size()) - 1;
    for (int i = _points.Count() - _added; i < upTo; ++i) _points.Add(_oldPoints[std::min(i, last)]);
  }

  void finish() {
    const int oldCount = static_cast<int>(_oldPoints.size());
    takeBreaks(_knots.n_brk());
    takePoints(oldCount);
    _points.RemoveAt(oldCount + _added, _points.Count());
  }

  Gk_BreakPt& lastBreak() { return _breaks[_breakCount - 1]; }

  const Gk_Partition& _knots;
  std::span<const Element> _oldPoints;
  SmallBuffer<Gk_BreakPt, 64> _breaks;
  KLOVDynamicArray<Element> _points;
  int _breakCount = 0;
  int _breaksTaken = 0;
  int _added = 0;
  int _firstKnot = 0;  ///< The new knot index of the first knot of `lastBreak()`.
};

}  // namespace klov::detail
