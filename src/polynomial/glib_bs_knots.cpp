/*
 * Removes knots from B-splines held in flat arrays, treating a surface as a curve whose control
 * points are whole rows. A walk over the breakpoints picks the candidates and hands each, through
 * the caller's callback, to the routine that tests and performs the removal. That routine undoes
 * one knot insertion at a time and stops at the first that misses the tolerance. Breakpoints, row
 * count and control points describe one spline, so the walk updates them together, while the full
 * knot vector is expanded afresh for each walk.
 */
#include "polynomial/glib_bs_knots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "polynomial/glib_utilities.h"

namespace klov::detail {
namespace {

// Sums of a few counts and degrees must fit an int.
constexpr int kMostPoints = std::numeric_limits<int>::max() / 8;

/// Whether the knot lies inside the domain with at least `margin` other knots between it and either end.
bool isInterior(const KnotRemoval& k, int margin) {
  // The domain runs from knot `degree` to knot `count`, and all copies must lie strictly between.
  // With degree 3 and count 12 they may take indices 4 to 11, or with a margin of 3 only 7 and 8.
  return k.last < k.count - margin && k.last >= k.degree + margin && k.mult <= k.last - k.degree - margin;
}

/// Undoes the insertion of one copy of the knot. That insertion would have made the rows `first` … `last` from one row
/// less, so they are solved for from both sides, and the two sides must agree where they meet.
class InsertionInverse {
 public:
  InsertionInverse(const KnotRemoval& removal, std::vector<double>& scratch)
      : _k(removal),
        _rowSize(static_cast<std::ptrdiff_t>(removal.dim) * removal.lanes),
        _first(removal.last - removal.degree),
        _last(removal.last - removal.mult),
        _left(_first),
        _right(_last),
        _scratch(scratch) {
    // The copy includes one unchanged row on either side, from which the solving starts. Degree 3,
    // `last` 5 and multiplicity 1 give rows 2 to 4: row 2 follows from row 1, row 4 from row 5,
    // and row 3 is left for the check. The caller's rows stay intact until `commit`.
    _scratch.assign(given(_first - 1), given(_last + 2));
    for (; _left < _right; ++_left, --_right) {
      const double a = ratio(_left);
      const double b = ratio(_right);
      for (std::ptrdiff_t c = 0; c < _rowSize; ++c) {
        solved(_left)[c] = (given(_left)[c] - (1.0 - a) * solved(_left - 1)[c]) / a;
        solved(_right)[c] = (given(_right)[c] - b * solved(_right + 1)[c]) / (1.0 - b);
      }
    }
  }

  bool agreesWithin(double tolerance) const {
    const double* before = solved(_left - 1);
    const double* after = solved(_right + 1);
    // An odd number of rows leaves a middle one, which must equal the blend of its solved
    // neighbours. With an even number the two sides have each solved for the same point, and `a` =
    // 0 reduces the gap to their difference.
    const bool hasMiddle = _left == _right;
    const double a = hasMiddle ? ratio(_left) : 0.0;
    const double* expected = hasMiddle ? given(_left) : after;
    for (std::ptrdiff_t lane = 0; lane < _rowSize; lane += _k.dim) {
      double squared = 0.0;
      for (std::ptrdiff_t c = lane; c < lane + _k.dim; ++c) {
        const double gap = expected[c] - (a * after[c] + (1.0 - a) * before[c]);
        squared += gap * gap;
      }
      // Written as a negation so that a NaN distance counts as disagreement.
      if (!(std::sqrt(squared) <= tolerance)) return false;
    }
    return true;
  }

  void commit() const {
    // The solved rows go back first, while row numbers still match the scratch copy. Closing up
    // then drops row `_right`, and the last copy of the knot goes with it.
    std::copy(_scratch.begin(), _scratch.end(), given(_first - 1));
    std::copy(given(_right + 1), given(_k.count), given(_right));
    std::copy(_k.knots + _k.last + 1, _k.knots + _k.count + _k.degree + 1, _k.knots + _k.last);
  }

 private:
  // For the rows solved here, knot i lies before the first copy and knot i + degree + 1 after the
  // last. The result is then strictly between 0 and 1, and the constructor divides by no zero,
  // provided that `mult` counts every copy.
  double ratio(int i) const { return (_k.value - _k.knots[i]) / (_k.knots[i + _k.degree + 1] - _k.knots[i]); }
  double* given(int i) const { return _k.points + i * _rowSize; }
  double* solved(int i) const { return _scratch.data() + (i - _first + 1) * _rowSize; }

  const KnotRemoval& _k;
  std::ptrdiff_t _rowSize;
  int _first;
  int _last;
  int _left;
  int _right;
  std::vector<double>& _scratch;
};

/// An array that is edited from front to back. What has been reached is kept closed up at the front, so that taking an
/// element out there does not move all the rest.
class Frontier {
 public:
  Frontier(std::vector<double>& values, std::size_t elementSize) : _values(values), _elementSize(elementSize) {}

  /// The array, with its first `count` elements in place.
  double* reach(int count) {
    // After `reach(10)` and `shrink(2)`, 8 elements are in place and 2 stale ones follow;
    // `reach(12)` then moves elements 10 to 13 down to 8 to 11.
    for (; _reached < count * _elementSize; ++_reached) _values[_reached] = _values[_reached + _gap];
    return _values.data();
  }

  /// Takes note that the reached part has become `count` elements shorter.
  void shrink(int count) {
    _reached -= count * _elementSize;
    _gap += count * _elementSize;
  }

  void closeUp() {
    const auto gap = _values.begin() + static_cast<std::ptrdiff_t>(_reached);
    _values.erase(gap, gap + static_cast<std::ptrdiff_t>(_gap));
  }

 private:
  std::vector<double>& _values;
  std::size_t _elementSize;
  std::size_t _reached = 0;
  std::size_t _gap = 0;
};

}  // namespace

int removeKnot(KnotRemoval removal, double tolerance, const char* source) {
  if (!check(removal.hasArrays() && removal.times <= removal.mult && isInterior(removal, 0), source)) return 0;
  if (removal.mult > removal.degree + 1) return 0;

  std::vector<double> scratch;
  int removed = 0;
  // Each success costs one row and one knot, so the three counters fall together. The next copy is
  // tested against the polygon already changed, and copies removed before a refusal stay removed.
  for (; removed < removal.times; ++removed, --removal.count, --removal.last, --removal.mult) {
    const InsertionInverse inverse(removal, scratch);
    if (!inverse.agreesWithin(tolerance)) break;
    inverse.commit();
  }
  return removed;
}

double removalTolerance(std::span<const double> points, int dim, bool rational) {
  const double tolerance = GLIB_Shared::GetTol();
  if (!rational || points.empty()) return tolerance;

  // An error e in the homogeneous point moves the Cartesian point P of weight w by up to e·(1 + |P|) / w.
  double leastWeight = std::numeric_limits<double>::infinity();
  double farthest = 0.0;
  for (std::size_t i = 0; i < points.size(); i += dim) {
    const double weight = points[i + dim - 1];
    double squared = 0.0;
    for (int c = 0; c < dim - 1; ++c) squared += points[i + c] * points[i + c];
    leastWeight = std::min(leastWeight, weight);
    farthest = std::max(farthest, std::sqrt(squared) / weight);
  }
  // A least weight of 0.5 and a farthest point at distance 3 leave 0.5 / 4, an eighth of the
  // tolerance.
  return tolerance * leastWeight / (1.0 + farthest);
}

std::vector<int> bezierMultiplicities(int pieces, int degree) {
  // Three pieces of degree 2 give 3, 2, 2, 3: the 10 knots of a curve with 7 control points.
  std::vector<int> mults(pieces + 1, degree);
  mults.front() = mults.back() = degree + 1;
  return mults;
}

FlatKnots::FlatKnots(int degree, int count, int nBreaks, const int* mults, const double* values) {
  if (degree < 1 || count <= degree || count > kMostPoints || nBreaks < 2 || !mults || !values) return;
  if (!std::isfinite(values[nBreaks - 1] - values[0])) return;
  long long lacking = count + degree + 1;
  for (int i = 0; i < nBreaks; ++i) {
    if (mults[i] < 0 || (i > 0 && !(values[i - 1] <= values[i]))) return;
    lacking -= mults[i];
  }
  if (lacking < 0 || lacking > 2 || mults[0] == 0 || mults[nBreaks - 1] == 0) return;

  _degree = degree;
  _count = count;
  for (int i = 0; i < nBreaks; ++i) _breaks.emplace_back(values[i], mults[i]);
  // For degree 3 and 4 points the full vector has 8 knots: multiplicities 4, 4 lack none and 3, 3
  // lack both ends. If one is lacking, it belongs to the first end unless that end already has
  // degree + 1, so 4, 3 lacks the last.
  _lacksFirstKnot = lacking == 2 || (lacking == 1 && mults[0] != degree + 1);
  _lacksLastKnot = lacking == 2 || (lacking == 1 && !_lacksFirstKnot);
}

FlatKnots::FlatKnots(const Gk_Partition& partition) {
  KLOVDynamicArray<double> values;
  KLOVDynamicArray<int> mults;
  partition.breakMultList(values, mults, false, false);
  *this = FlatKnots(partition.degree(), partition.n_points(), values.Count(), mults.data(), values.data());
}

double* FlatKnots::newKnotVector(bool full) const {
  const bool extend = full && !isEmpty();
  const std::vector<double> knots =
      expanded(extend && _breaks.front().mult != _degree + 1, extend && _breaks.back().mult != _degree + 1);
  double* result = new double[knots.size()];
  std::copy(knots.begin(), knots.end(), result);
  return result;
}

Gk_Partition FlatKnots::partition(double knotTol) const {
  Gk_Partition result(_degree, knotTol);
  if (isEmpty()) return result;
  std::vector<Gk_BreakPt> stored = _breaks;
  // A partition is given neither outermost knot, so an end that has its own gives up one: 4, 4
  // becomes 3, 3.
  if (!_lacksLastKnot && --stored.back().mult == 0) stored.pop_back();
  if (!_lacksFirstKnot && --stored.front().mult == 0) stored.erase(stored.begin());
  result.assign(stored);
  return result;
}

void FlatKnots::removeOne(int i, int times, bool periodic, std::vector<double>& rows, const Remover& remove,
                          const char* source) {
  if (!check(0 < i && i < static_cast<int>(_breaks.size()) - 1 && times <= _breaks[i].mult, source)) return;
  sweep([=](int at) { return at == i ? times : 0; }, periodic, rows, remove);
}

void FlatKnots::removeAll(int keep, bool periodic, std::vector<double>& rows, const Remover& remove) {
  if (!isEmpty()) sweep([&](int at) { return _breaks[at].mult - keep; }, periodic, rows, remove);
}

std::vector<double> FlatKnots::expanded(bool extendFirst, bool extendLast) const {
  std::vector<double> knots;
  if (extendFirst) knots.push_back(_breaks.front().value);
  for (const Gk_BreakPt& b : _breaks) knots.insert(knots.end(), b.mult, b.value);
  if (extendLast) knots.push_back(_breaks.back().value);
  return knots;
}

void FlatKnots::sweep(const std::function<int(int)>& timesAt, bool periodic, std::vector<double>& rows,
                      const Remover& remove) {
  std::vector<double> full = expanded(_lacksFirstKnot, _lacksLastKnot);
  // The outermost knots are ignored, since they may be mere additions by `expanded`.
  const bool isClamped = full[1] == full[_degree] && full[_count] == full[_count + _degree - 1];
  const int margin = periodic && !isClamped ? _degree : 0;
  Frontier knots(full, 1);
  Frontier points(rows, rows.size() / _count);

  std::vector<Gk_BreakPt> kept;
  // `last` is the index of a breakpoint's last copy in the full vector. At degree 3 a clamped
  // start ends at index 3 either way: -1 + 4, or 0 + 3 if the first knot was lacking.
  int last = _lacksFirstKnot ? 0 : -1;
  bool previousVanished = false;
  for (int i = 0; i < static_cast<int>(_breaks.size()); ++i) {
    const Gk_BreakPt& b = _breaks[i];
    last += b.mult;
    KnotRemoval removal{0, 0, _count, _degree, nullptr, nullptr, b.value, last, b.mult, timesAt(i)};
    int removed = 0;
    if (removal.times > 0 && !previousVanished && isInterior(removal, margin)) {
      // The spline up to the knot's own span is all that the removal reads.
      removal.count = last + 1;
      // Cutting the spline off here also bounds what one removal has to shift by the degree, not
      // by the number of control points.
      removal.knots = knots.reach(removal.count + _degree + 1);
      removal.points = points.reach(removal.count);
      removed = remove(removal);
      knots.shrink(removed);
      points.shrink(removed);
      last -= removed;
      _count -= removed;
    }
    // Only a complete disappearance blocks the next breakpoint, and only that one: of three
    // neighbours that could all go, the first and third do.
    previousVanished = removed > 0 && removed == b.mult;
    if (!previousVanished) kept.emplace_back(b.value, b.mult - removed);
  }
  points.closeUp();
  // Replaced only after the loop, because `timesAt` looks up breakpoints by their old indices.
  _breaks = std::move(kept);
}

}  // namespace klov::detail
