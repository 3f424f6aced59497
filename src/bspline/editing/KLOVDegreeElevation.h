#pragma once

#include <algorithm>
#include <span>

#include "bspline/editing/KLOVPointwise.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVSmallBuffer.h"

namespace klov::detail {

/// The control points of a clamped B-spline of degree p, raised to degree p + 1 with one more knot at each breakpoint.
///
/// Each new point is the mean of p + 1 values of the old blossom. One pass from right to left gathers those sums: at
/// each breakpoint the old points on its left and the unfinished sums both take one more knot there.
template <class Element>
class DegreeElevation {
 public:
  DegreeElevation(const Gk_Partition& knots, std::span<const Element> points)
      : _p(knots.degree()),
        _oldKnots(knots.n_knots()),
        _newKnots(knots.n_knots() + knots.n_brk()),
        _old(points.size()),
        _sums(knots.n_points() + knots.n_brk() - 1, points.front()) {
    std::copy(points.begin(), points.end(), _old.data());
    listKnots(knots);

    const auto breaks = knots.breaks();
    const int last = knots.n_brk() - 1;
    openSums(breaks[last], last, _p + 1);
    for (int i = last - 1; i > 0; --i) {
      if (breaks[i].mult > _p) {
        passJump(breaks[i], i);
      } else {
        passJoint(breaks[i], i);
      }
    }
    closeAllSums(breaks[0], 0);

    const auto mean = [count = _p + 1.0](const auto& sum) { return sum / count; };
    for (Element& sum : _sums) sum = pointwise(mean, sum);
    // Neighbouring curves meet at the ends, which rounding must not move.
    *_sums.begin() = points.front();
    _sums.end()[-1] = points.back();
  }

  const KLOVDynamicArray<Element>& points() const { return _sums; }

 private:
  using Break = Gk_Partition::Break;

  // Breakpoint i has i new knots before it: what is old knot or point k on its left is new knot or point k + i.

  void listKnots(const Gk_Partition& knots) {
    double* oldKnot = _oldKnots.data();
    double* newKnot = _newKnots.data();
    for (const Break& b : knots.breaks()) {
      oldKnot = std::fill_n(oldKnot, b.mult, b.value);
      newKnot = std::fill_n(newKnot, b.mult + 1, b.value);
    }
  }

  /// Starts the `count` sums that come into reach on the left of breakpoint `i`.
  void openSums(const Break& b, int i, int count) {
    const int first = b.lastKnot + 1 - b.mult - _p;
    for (int k = 0; k < count; ++k) _sums.data()[first + i + k] = scaled(_old[first + k], k + 1);
  }

  /// Completes the `count` sums that go out of reach on its right.
  void closeSums(const Break& b, int i, int count) {
    for (int share = 1; share <= count; ++share) {
      Element& sum = _sums.data()[b.lastKnot + i + 2 - share];
      sum = plusShare(sum, share, _old[b.lastKnot + 2 - share]);
    }
  }

  /// At the start of a continuous piece nothing carries over to the left.
  void closeAllSums(const Break& b, int i) {
    closeSums(b, i, _p);
    const int start = b.lastKnot + 1 - _p;
    _sums.data()[start + i] = scaled(_old[start], _p + 1);
  }

  void passJump(const Break& b, int i) {
    closeAllSums(b, i);
    openSums(b, i, _p + 1);
    // Knots beyond p + 1 bring points that no span uses.
    Element* const leftEnd = _sums.data() + b.lastKnot + 1 - b.mult + i;
    std::fill_n(leftEnd + 1, b.mult - _p - 1, *leftEnd);
  }

  void passJoint(const Break& b, int i) {
    const int m = b.mult;
    const int first = b.lastKnot + 1 - _p;
    Element* const old = _old.data() + first;
    Element* const sum = _sums.data() + first + i;
    const double* const below = _oldKnots.data() + first;
    const double* const above = _newKnots.data() + b.lastKnot + i + 2;

    openSums(b, i, m);
    sum[0] = plusShare(sum[1], m, old[0]);
    for (int k = 1; k <= _p - m; ++k) {
      const double ratio = knotRatio(b.value, below[k - 1], above[k]);
      sum[k] = plusShare(mix(sum[k], sum[k + 1], ratio), m + 1 - ratio, old[k]);
    }
    closeSums(b, i, m);
    for (int k = _p - m; k >= 1; --k) old[k] = mix(old[k - 1], old[k], knotRatio(b.value, below[k - 1], above[k - 1]));
  }

  static Element plusShare(const Element& sum, double share, const Element& term) {
    return pointwise([share](const auto& a, const auto& b) { return a + b * share; }, sum, term);
  }

  int _p;
  SmallBuffer<double, 128> _oldKnots;
  SmallBuffer<double, 128> _newKnots;
  SmallBuffer<Element, 64> _old;
  KLOVDynamicArray<Element> _sums;
};

}  // namespace klov::detail
