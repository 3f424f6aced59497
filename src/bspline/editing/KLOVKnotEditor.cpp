#include "bspline/editing/KLOVKnotEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "bspline/editing/KLOVDegreeElevation.h"
#include "bspline/editing/KLOVKnotInsertion.h"
#include "bspline/editing/KLOVPointwise.h"

namespace klov::detail {
namespace {

/// How far one call may raise the degree, or a multiplicity above the degree. More is damaged data and would only
/// exhaust the memory.
constexpr int kMostGrowth = 256;

/// The breakpoint that an insertion leaves; nothing if it is refused.
using Wanted = std::optional<Gk_BreakPt>;

Wanted wantedByRaise(const Gk_Partition& knots, int i, double t, int r) {
  const int degree = knots.degree();
  if (Gk_Func::notInRange(knots.begin(), i, knots.end()) || knots.mltp(i) == degree || knots.mltp(i) >= r) return {};
  return check(r <= degree + kMostGrowth) ? Wanted({t, r}) : Wanted();
}

Wanted wantedPeriodically(const Gk_Partition& knots, double t, int r) {
  int i = 0;
  const int present = knots.find(t, &i) ? knots.mltp(i) : 0;
  const int mult = std::min(r, knots.degree());
  return knots.domain().isContained(t) && mult > present ? Wanted({t, mult}) : Wanted();
}

Wanted wantedByInsertion(const KLOVBSplineDef& def, double t, int r) {
  const Gk_Domain domain = def.domain();
  if (!Gk_Func::lesseq(domain.low(), t, Gk_Def::FuzzReal) || !Gk_Func::lesseq(t, domain.high(), Gk_Def::FuzzReal)) {
    return {};
  }
  t = domain.stick(t);
  if (def.isPeriodic()) return wantedPeriodically(def.knots(), t, r);
  if (int i = 0; def.knots().find(t, &i)) return wantedByRaise(def.knots(), i, t, r);
  if (r <= 1 || def.degree() == 1) return Wanted({t, 1});
  return check(r <= def.degree() + kMostGrowth) ? Wanted({t, r}) : Wanted();
}

/// `t`, which lies among the knots, if it matches a breakpoint; else the nearest breakpoint.
double snapToBreak(const Gk_Partition& knots, double t) {
  int i = 0;
  if (knots.find(t, &i)) return t;
  return t - knots.brk(i - 1) < knots.brk(i) - t ? knots.brk(i - 1) : knots.brk(i);
}

/// `wanted` with its copies whole periods away, as far as the knots reach, in ascending order.
std::vector<Gk_BreakPt> withPeriodicCopies(const Gk_Partition& knots, std::span<const Gk_BreakPt> wanted) {
  const Gk_Domain domain = knots.domain();
  std::vector<Gk_BreakPt> all(wanted.begin(), wanted.end());
  for (const Gk_BreakPt& b : wanted) {
    // The copy of a breakpoint is a breakpoint, even where rounding has moved it by more than the knot tolerance.
    const bool exists = knots.find(b.value, nullptr);
    const auto addCopy = [&](double t) {
      if (knots.brk(0) < t && t < knots.brk(knots.n_brk() - 1))
        all.emplace_back(exists ? snapToBreak(knots, t) : t, b.mult);
    };
    // Only `degree` knots stay beyond each end, so copies further out would be dropped again.
    for (int turn = 0; turn * b.mult < knots.degree(); ++turn) {
      // Measured from the ends, so that each end's copy is exactly the other.
      addCopy(domain.low() - (domain.high() - b.value) - turn * domain.length());
      addCopy(domain.high() + (b.value - domain.low()) + turn * domain.length());
    }
  }
  std::sort(all.begin(), all.end(), [](const Gk_BreakPt& a, const Gk_BreakPt& b) { return a.value < b.value; });
  return all;
}

/// After how many places the knots and the control points of a periodic definition repeat.
int periodInKnots(const Gk_Partition& knots) {
  return knots.mltp(knots.begin()) - knots.degree() + knots.n_points() - 1;
}

/// Whether `copy` stands for `original`: its Cartesian position within `tolerance`, and its weight the same up to
/// rounding, column by column for rows. Where the weights are positive, curve points are blends of control points with
/// positive shares, so copies that pass move a curve made of them by no more than `tolerance`; in weighted
/// coordinates a copy of a point of weight w could stray by `tolerance` / w.
template <class Element>
bool repeats(const Element& copy, const Element& original, double tolerance) {
  if constexpr (std::is_base_of_v<KLOVPoint, Element>) {
    const double weight = original.GetWeight();
    return Gk_Func::equal(copy.GetWeight(), weight, Gk_Def::FuzzReal * std::abs(weight)) &&
           copy.DistanceTo(original) <= tolerance;
  } else {
    if (copy.size() != original.size()) return false;
    for (int j = 0; j < copy.size(); ++j) {
      if (!repeats(copy[j], original[j], tolerance)) return false;
    }
    return true;
  }
}

/// Whether the knots and points at the end repeat those at the start, as a periodic flag promises; see `repeats`.
template <class Polygon>
bool overlapsItself(const Gk_Partition& knots, const Polygon& points, double tolerance = Gk_Def::FuzzPos) {
  if (knots.mltp(knots.begin()) != knots.mltp(knots.end())) return false;
  const Gk_Domain domain = knots.domain();
  const double rounding = 8 * std::numeric_limits<double>::epsilon() * std::max(-domain.low(), domain.high());
  const int period = periodInKnots(knots);
  for (int k = period; k < knots.n_knots(); ++k) {
    const double step = knots.knot(k) - knots.knot(k - period);
    if (!Gk_Func::equal(step, domain.length(), std::max(knots.knotTol(), rounding))) return false;
  }
  for (int i = period; i < points.size(); ++i) {
    if (!repeats(points[i], points[i - period], tolerance)) return false;
  }
  return true;
}

/// The largest distance between the Cartesian positions of `a` and `b`, column by column for rows.
template <class Element>
double distanceBetween(const Element& a, const Element& b) {
  if constexpr (std::is_base_of_v<KLOVPoint, Element>) {
    return a.DistanceTo(b);
  } else {
    double most = 0.0;
    for (int j = 0; j < a.size(); ++j) most = std::max(most, a[j].DistanceTo(b[j]));
    return most;
  }
}

/// The breakpoints of one period from breakpoint `cut` on, clamped and moved to start at `start`.
std::vector<Gk_BreakPt> breaksOfOnePeriod(const Gk_Partition& knots, int cut, double start, double shift) {
  const double period = knots.domain().length();
  std::vector<Gk_BreakPt> breaks = {{start, knots.degree()}};
  const auto append = [&](int first, int last, double offset) {
    for (int i = first; i <= last; ++i) {
      breaks.emplace_back(std::clamp(knots.brk(i) + offset, breaks.back().value, start + period), knots.mltp(i));
    }
  };
  append(cut + 1, knots.end(), shift);
  append(knots.begin() + 1, cut, shift + period);
  breaks.back() = {start + period, knots.degree()};
  return breaks;
}

bool isClampedAndTrimmed(const Gk_Partition& knots) {
  return knots.mltp(0) == knots.degree() && knots.mltp(knots.n_brk() - 1) == knots.degree();
}

template <class Element>
double weightOf(const Element& element) {
  if constexpr (std::is_base_of_v<KLOVPoint, Element>) {
    return element.GetWeight();
  } else {
    return element.size() == 0 ? 1.0 : element[0].GetWeight();
  }
}

template <class Element>
bool isFinite(const Element& element) {
  if constexpr (std::is_base_of_v<KLOVPoint, Element>) {
    return element.IsFinite();
  } else {
    return std::all_of(element.begin(), element.end(), [](const auto& point) { return point.IsFinite(); });
  }
}

}  // namespace

template <class Polygon>
bool KnotEditor<Polygon>::isSound() const {
  if (!_knots.supports(_points ? _points->size() : _knots.n_points()) || !_knots.domain().isProper()) return false;
  if constexpr (std::is_base_of_v<KLOVPolygonNet, Polygon>) return !_points || _points->isRectangular();
  return true;
}

template <class Polygon>
bool KnotEditor<Polygon>::insertKnot(double t, int r) {
  const Wanted wanted = isSound() ? wantedByInsertion(_def, t, r) : Wanted();
  if (wanted) raise({&*wanted, 1});
  return wanted.has_value();
}

template <class Polygon>
bool KnotEditor<Polygon>::addKnot(int i, int r) {
  return !Gk_Func::notInRange(_knots.begin(), i, _knots.end()) && insertKnot(_knots.brk(i), r);
}

template <class Polygon>
bool KnotEditor<Polygon>::insertPeriodicKnots(double t, int r) {
  const Wanted wanted = isSound() ? wantedPeriodically(_knots, t, r) : Wanted();
  if (wanted && _points) refinePeriodically({&*wanted, 1});
  return wanted.has_value();
}

template <class Polygon>
bool KnotEditor<Polygon>::refineKnotVector(const Gk_Partition& x) {
  const bool startsBefore = !Gk_Func::lesseq(_def.domain().low(), x.domain().low(), Gk_Def::FuzzReal);
  const bool endsWithin = Gk_Func::lesseq(x.domain().high(), _def.domain().high(), Gk_Def::FuzzReal);
  if (!isSound() || (startsBefore && endsWithin)) return false;

  std::vector<Gk_BreakPt> all;
  bool tookLast = true;
  for (const Gk_BreakPt& b : x.breaks()) {
    const Wanted wanted = wantedByInsertion(_def, b.value, b.mult);
    tookLast = wanted && (all.empty() || all.back().value <= wanted->value);
    if (tookLast) all.push_back(*wanted);
  }
  if (!all.empty()) raise(all);
  return tookLast;
}

template <class Polygon>
bool KnotEditor<Polygon>::degreeElevate(int n) {
  if (n <= 0 || !check(n <= kMostGrowth)) return false;
  if (!_points) return true;
  if (!clampEnds()) return false;

  _knots.Detach();
  // A periodic flag on ends that do not meet is no reason to move one of them.
  if (_def.isPeriodic() && _points->isClosed()) {
    _points->array().Detach();
    _points->end()[-1] = *_points->begin();
  }
  for (int step = 0; step < n; ++step) {
    _points->array() = DegreeElevation<typename Polygon::value_type>(_knots, _points->array().elements()).points();
    _knots.raiseDegree();
  }
  _points->Detach();
  return true;
}

template <class Polygon>
void KnotEditor<Polygon>::makePeriodic() {
  if (!check(isSound())) return;
  // The unrolled ends copy the stored ones a period away, which makes the same curve only where they repeat.
  if (!check(overlapsItself(_knots, *_points))) return;
  const int period = periodInKnots(_knots);
  if (!check(period < _points->size())) return;
  Gk_Partition unrolled = _knots.Copy();
  unrolled.makePeriodic(period);
  // Near the end of the range of numbers, or under a huge knot tolerance, new knots may fall onto old ones.
  if (!check(unrolled.n_knots() == _knots.n_knots() + 2 * _knots.degree())) return;
  _knots = unrolled;
  _points->Detach();
  _points->makePeriodic(_knots.degree(), period);
  _def.setPeriodicFlag(false);
}

template <class Polygon>
void KnotEditor<Polygon>::makeOpen(double a, double b) {
  int first = 0;
  int last = 0;
  _knots.find(a, &first);
  _knots.find(b, &last);
  const Gk_Domain kept(a, b, _knots.knotTol());
  if (!check(isSound() && kept.isProper() && _def.domain().isContained(kept) && first < last)) return;
  cutTo(kept);
  _def.setPeriodicFlag(true);
}

template <class Polygon>
bool KnotEditor<Polygon>::splitOpen(double t, Gk_Partition& openedKnots, Polygon& openedPoints) {
  const Gk_Domain domain = _def.domain();
  if (!_points || !_def.isPeriodic() || !isSound()) return false;
  if (!Gk_Domain(t, t + domain.length(), _knots.knotTol()).isProper()) return false;
  // An open curve cannot follow ends that do not meet, so it would differ from this one near the seam.
  if (!check(meetsAcrossTheSeam())) return false;
  insertPeriodicKnots(domain.principalParam(t), _knots.degree());

  KLOVBSplineDef def(_knots, true);
  Polygon points = *_points;
  return KnotEditor(def, &points).unrollFrom(t, openedKnots, openedPoints);
}

/// Whether the opened curve is this one within the tolerance of positions. It reads the points before the seam as
/// copies of those after it, so they must be copies within that tolerance, as a periodic curve is made with; or else
/// the curve must come back to its start once its ends are clamped. A copy off by more would bend the curve by as much.
template <class Polygon>
bool KnotEditor<Polygon>::meetsAcrossTheSeam() const {
  if (overlapsItself(_knots, *_points)) return true;
  KLOVBSplineDef def(_knots, true);
  Polygon points = *_points;
  if (!KnotEditor(def, &points).clampEnds()) return false;
  return distanceBetween(points[0], points[points.size() - 1]) <= Gk_Def::FuzzPos;
}

/// Reads one period of knots and points from `t` on, where the knots have full multiplicity. Tidies the ends for that.
template <class Polygon>
bool KnotEditor<Polygon>::unrollFrom(double t, Gk_Partition& openedKnots, Polygon& openedPoints) {
  const int degree = _knots.degree();
  cutTo(_def.domain());
  // Ends that do not overlap still meet once they are clamped.
  if (!overlapsItself(_knots, *_points)) clampEnds();

  const double principal = _def.domain().principalParam(t);
  int cut = 0;
  const bool found = _knots.find(principal, &cut) && !Gk_Func::notInRange(_knots.begin(), cut, _knots.end());
  if (!check(isSound() && found && _knots.mltp(cut) >= degree)) return false;
  openedKnots = Gk_Partition(degree, _knots.knotTol());
  openedKnots.assign(breaksOfOnePeriod(_knots, cut, t, t - principal));

  // A closed rational curve may come back to its start with another weight.
  const Polygon& points = *_points;
  const int period = periodInKnots(_knots);
  const double gain = weightOf(points[period]) / weightOf(points[0]);
  const double factor = std::isfinite(gain) && gain > 0.0 ? gain : 1.0;

  openedPoints = Polygon();
  openedPoints.array().Reserve(openedKnots.n_points());
  for (int i = _knots.knotIndex(cut) - degree + 1; openedPoints.size() < openedKnots.n_points(); ++i) {
    openedPoints.add(i < points.size() - 1 ? points[i] : scaled(points[i - period], factor));
  }
  openedPoints.Detach();
  return true;
}

template <class Polygon>
bool KnotEditor<Polygon>::clampEnds() {
  if (!isSound()) return false;
  if (isClampedAndTrimmed(_knots)) return true;
  const Gk_Domain domain = _def.domain();
  const Gk_BreakPt ends[] = {{domain.low(), _knots.degree()}, {domain.high(), _knots.degree()}};
  refine(ends);
  cutTo(domain);
  return check(isClampedAndTrimmed(_knots));
}

template <class Polygon>
bool KnotEditor<Polygon>::splitIntoBezierPieces() {
  if (!clampEnds()) return false;
  std::vector<Gk_BreakPt> wanted;
  for (const Gk_BreakPt& b : _knots.breaks()) {
    if (b.mult < _knots.degree()) wanted.emplace_back(b.value, _knots.degree());
  }
  if (!wanted.empty()) refine(wanted);
  return true;
}

template <class Polygon>
void KnotEditor<Polygon>::keepBetween(int first, int last) {
  if (!check(isSound() && _knots.begin() <= first && first < last && last <= _knots.end())) return;
  cutTo({_knots.brk(first), _knots.brk(last)});
}

template <class Polygon>
bool KnotEditor<Polygon>::ExtendHigh(double x) {
  if (!isSound() || !(x > _def.domain().high()) || !std::isfinite(x - _knots.brk(0))) return false;
  const int degree = _knots.degree();
  const int end = _knots.end();
  const int count = _knots.knotIndex(end - 1) + 2;

  // De Boor's steps at x on the last span; each leaves one more point that has x in place of an old knot.
  auto points = _points->array().Copy();
  points.RemoveAt(count, points.Count());
  for (int level = 0; level < degree; ++level) {
    for (int i = count - 1; i >= count - degree + level; --i) {
      points[i] = mix(points[i - 1], points[i], knotRatio(x, _knots.knot(i - 1), _knots.knot(i - 1 + degree - level)));
    }
  }
  if (!isFinite(points[count - 1])) return false;

  std::vector<Gk_BreakPt> breaks(_knots.breaks().begin(), _knots.breaks().begin() + end);
  breaks.emplace_back(x, degree);
  _knots = Gk_Partition(degree, Gk_Def::FuzzKnot);
  _knots.assign(breaks);
  _points->array() = std::exchange(points, {});
  _points->Detach();
  _def.setPeriodicFlag(false);
  return true;
}

template <class Polygon>
bool KnotEditor<Polygon>::ExtendLow(double x) {
  reverseOwnArrays();
  const bool extended = ExtendHigh(-x);
  reverseOwnArrays();
  return extended;
}

template <class Polygon>
void KnotEditor<Polygon>::raise(std::span<const Gk_BreakPt> wanted) {
  if (!_points) return;
  if (_def.isPeriodic()) {
    refinePeriodically(wanted);
  } else {
    refine(wanted);
  }
}

template <class Polygon>
void KnotEditor<Polygon>::refine(std::span<const Gk_BreakPt> wanted) {
  {
    const KnotInsertion<typename Polygon::value_type> refined(_knots, _points->array().elements(), wanted);
    _points->array() = refined.points();
    _knots.Detach();
    _knots.assign(refined.breaks());
  }
  // Only now has the new array no second holder.
  _points->Detach();
}

template <class Polygon>
void KnotEditor<Polygon>::refinePeriodically(std::span<const Gk_BreakPt> wanted) {
  const Gk_Domain domain = _def.domain();
  refine(withPeriodicCopies(_knots, wanted));
  cutTo(domain);
}

/// Keeps `degree()` knots at and beyond each end of `domain`, whose ends are breakpoints.
template <class Polygon>
void KnotEditor<Polygon>::cutTo(const Gk_Domain& domain) {
  int front = 0;
  int back = 0;
  _knots.Detach();
  _knots.makeOpen(domain.low(), domain.high(), &front, &back);
  _points->array().Detach();
  _points->makeOpen(front, back);
  _points->Detach();
}

template <class Polygon>
void KnotEditor<Polygon>::reverseOwnArrays() {
  _knots.Detach();
  _knots.reverse();
  _points->array().Detach();
  _points->reverse();
}

template class KnotEditor<KLOVPolygonWeight2D>;
template class KnotEditor<KLOVPolygonWeight3D>;
template class KnotEditor<KLOVPolygonNetWeight3D>;

}  // namespace klov::detail
