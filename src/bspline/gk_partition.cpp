/*
 * Stores a knot vector as ascending breakpoints, where `lastKnot` is the running sum of
 * multiplicities less one. Lookups by knot index bisect on `lastKnot` and lookups by parameter
 * bisect on the value, so both the order and the counts must hold after an edit. An edit therefore
 * changes values or multiplicities first and then calls `recountFrom` at the lowest index it
 * touched, while `append` computes the count of a new last breakpoint directly. The breakpoints
 * may be shared between partitions, but the degree and the tolerance belong to one object.
 */
#include "bspline/gk_partition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using klov::detail::check;

namespace {

// Sums of a few knot counts and degrees must fit an int.
constexpr int kMostKnots = std::numeric_limits<int>::max() / 4;

// Clamping to a quarter of the int range lets callers add a degree or another clamped count to an
// arbitrary index without overflow.
int countable(int index) { return std::clamp(index, -kMostKnots, kMostKnots); }

int checkedDegree(int degree) { return check(degree == countable(degree)) ? degree : 0; }

/// Whether the values are finite, span a finite range and never fall by more than `slack`.
bool ascend(std::span<const double> values, double slack) {
  // The negated comparison makes a NaN on either side count as a fall, so it is rejected along
  // with real descents.
  const auto falls = [slack](double a, double b) { return !(b >= a - slack); };
  // The difference of the ends is not finite if either end is infinite or NaN, or if the extent
  // overflows. The values must not be empty.
  return std::isfinite(values.back() - values.front()) &&
         std::adjacent_find(values.begin(), values.end(), falls) == values.end();
}

template <class Real>
KLOVDynamicArray<Real> flatKnots(const Gk_Partition& partition, bool full) {
  KLOVDynamicArray<Real> knots;
  // Breakpoints of multiplicity 0 alone hold no knots, and then there is no end knot to repeat.
  if (partition.n_knots() == 0) return knots;
  knots.Reserve(partition.n_knots() + 2);
  if (full) knots.Add(static_cast<Real>(partition.knot(0)));
  for (const Gk_BreakPt& b : partition.breaks()) {
    for (int k = 0; k < b.mult; ++k) knots.Add(static_cast<Real>(b.value));
  }
  if (full) knots.Add(knots[knots.Count() - 1]);
  return knots;
}

}  // namespace

Gk_Partition::Gk_Partition(int degree, double knotTol) : _degree(checkedDegree(degree)), _knotTol(knotTol) {}

Gk_Partition::Gk_Partition(int degree, const double* values, int nValues, const int* mults, int nMults, bool dropEnds,
                           double knotTol)
    : Gk_Partition(degree, knotTol) {
  check(nValues == nMults && nValues >= 0);
  const int count = std::min(nValues, nMults);
  if (count < 1 || !check(values && mults && ascend({values, values + count}, 0.0))) return;

  _breaks.Reserve(count);
  for (int i = 0; i < count; ++i) {
    if (!check(mults[i] >= 0) || !checkRoomFor(mults[i])) {
      _breaks.Clear();
      return;
    }
    const bool isEnd = i == 0 || i == count - 1;
    // Multiplicities 4, 1, 4 of a full cubic vector become 3, 1, 3. An end left without knots is
    // skipped, whereas an interior value of multiplicity 0 stays as a breakpoint.
    const int mult = isEnd && dropEnds ? mults[i] - 1 : mults[i];
    if (isEnd && mult <= 0) continue;
    // A value listed twice is one breakpoint with the knots of both.
    if (n_brk() > 0 && _breaks[n_brk() - 1].value == values[i]) {
      _breaks[n_brk() - 1].mult += mult;
      // `append` takes its start from the last breakpoint's `lastKnot`, so the count must grow
      // together with the multiplicity.
      _breaks[n_brk() - 1].lastKnot += mult;
    } else {
      append(values[i], mult);
    }
  }
}

Gk_Partition::Gk_Partition(int degree, const double* knots, int nKnots, bool dropEnds, double knotTol)
    : Gk_Partition(degree, knotTol) {
  const int dropped = dropEnds ? 1 : 0;
  if (!check(knots && nKnots > 2 * dropped) || !checkRoomFor(nKnots)) return;
  const std::span<const double> used(knots + dropped, knots + nKnots - dropped);
  // The tolerance is relative to the extent of the knots in use. If they all coincide it is 0, and
  // they form one breakpoint.
  const double sameKnot = Gk_Def::FuzzKnot * (used.back() - used.front());
  if (!check(ascend({knots, knots + nKnots}, sameKnot))) return;

  Gk_BreakPt current(used.front(), 0);
  for (const double knot : used) {
    // Comparing with the first knot of the group, not with the previous knot, stops a chain of
    // tiny steps from growing into one wide breakpoint.
    if (knot - current.value > sameKnot) {
      append(current.value, current.mult);
      current = {knot, 0};
    }
    ++current.mult;
  }
  // The loop stores a group when the next one starts, which leaves the last group to be stored
  // here.
  append(current.value, current.mult);
}

Gk_Partition Gk_Partition::oneSpan(int degree, const Gk_Domain& domain) {
  Gk_Partition knots(degree);
  knots.insert(domain.low(), degree);
  knots.insert(domain.high(), degree);
  return knots;
}

Gk_Partition Gk_Partition::Copy() const {
  // This copy still shares the breakpoints; the next line replaces them by separate ones.
  Gk_Partition copy(*this);
  copy._breaks = _breaks.Copy();
  return copy;
}

bool Gk_Partition::HasValidKnotMultiplicities() const {
  return std::all_of(_breaks.begin(), _breaks.end(), [this](const Break& b) { return b.mult <= _degree; });
}

// The domain starts at knot `degree` − 1. For a cubic with multiplicities 3, 1, 3 that is knot 2,
// held by breakpoint 0; with single knots it is breakpoint 2.
int Gk_Partition::begin() const {
  if (_degree < 1) return -1;
  int i = 0;
  while (i < n_brk() - 1 && _breaks.data()[i].lastKnot < _degree - 1) ++i;
  return i;
}

// Mirrors `begin()`: the domain ends at knot `n_knots()` − `degree`. Multiplicities 3, 1, 3 of a
// cubic give knot 4, held by breakpoint 2.
int Gk_Partition::end() const {
  if (_degree < 1) return n_brk();
  const int lastKnotOfDomain = n_knots() - _degree;
  int i = n_brk() - 1;
  while (i > 0 && _breaks.data()[i - 1].lastKnot >= lastKnotOfDomain) --i;
  return i;
}

bool Gk_Partition::isClamped(bool atStart) const {
  const int i = atStart ? begin() : end();
  return hasBreak(i) && mltp(i) == _degree;
}

int Gk_Partition::breakIndex(int k, int* offset) const {
  int i = -1;
  if (k >= 0 && n_brk() > 0) {
    const auto before = [k](const Break& b) { return b.lastKnot < k; };
    // The last breakpoint is left out of the search, so a `k` beyond the end yields it. A
    // breakpoint of multiplicity 0 repeats its predecessor's `lastKnot` and is passed over, since
    // it holds no knot.
    i = static_cast<int>(std::partition_point(_breaks.begin(), _breaks.end() - 1, before) - _breaks.begin());
  }
  if (offset) *offset = countable(k) - knotIndex(i);
  return i;
}

int Gk_Partition::jthKnotIndexFromIthBreakPoint(int i, int j) const {
  // For `j` = 0 the index itself is the answer; a search would miss a breakpoint of multiplicity
  // 0.
  return j == 0 ? i : breakIndex(knotIndex(std::min(i, n_brk() - 1)) + countable(j));
}

// The abscissae of neighbouring control points average `degree` knots each and share all but one,
// so it is enough to blend the two that differ. For cubic knots 0 0 0 0.5 1 1 1, `i` = 0 and `t` =
// 0.5, the blend is 0.25 and the result 0.25 / 3, halfway between 0 and 0.5 / 3.
double Gk_Partition::guessKnotCPData(int i, double t) const {
  if (!check(_degree >= 1 && _degree <= n_knots())) return 0.0;
  double sum = knotToInsert(i, t);
  for (int k = 1; k < _degree; ++k) sum += knot(countable(i) + k);
  return sum / _degree;
}

double Gk_Partition::knotToInsert(int i, double t) const {
  return (1.0 - t) * knot(i) + t * knot(countable(i) + _degree);
}

KLOVDynamicArray<double> Gk_Partition::knotList(bool full) const { return flatKnots<double>(*this, full); }

KLOVDynamicArray<float> Gk_Partition::fKnotList(bool full) const { return flatKnots<float>(*this, full); }

void Gk_Partition::breakMultList(KLOVDynamicArray<double>& values, KLOVDynamicArray<int>& mults, bool periodic,
                                 bool withEnds) const {
  values = KLOVDynamicArray<double>();
  mults = KLOVDynamicArray<int>();
  for (const Break& b : _breaks) {
    values.Add(b.value);
    mults.Add(b.mult);
  }
  if (n_brk() == 0 || !(periodic || withEnds)) return;

  const int last = n_brk() - 1;
  double before = brk(0);
  double after = brk(last);
  // The added knots repeat the spacing found one period away. Cubic single knots 0 to 8 have the
  // domain [2, 6]: `before` is 2 − (6 − 3) = −1 and `after` is 6 + (5 − 2) = 9.
  if (periodic) {
    const double low = brk(begin());
    const double high = jthKnotValueFromIthBreakPoint(last, 1 - _degree);
    before = low - (high - jthKnotValueFromIthBreakPoint(last, 1 - 2 * _degree));
    after = high + (jthKnotValueFromIthBreakPoint(0, 2 * _degree - mltp(0)) - low);
  }
  const auto addKnotBeside = [&](int end, int place, double value) {
    if (Gk_Func::equal(value, values[end], Gk_Def::FuzzKnot)) {
      ++mults[end];
    } else {
      values.InsertAt(place, value);
      mults.InsertAt(place, 1);
    }
  };
  // The back comes first, because an insertion at the front would shift the index `last`.
  addKnotBeside(last, last + 1, after);
  addKnotBeside(0, 0, before);
}

KLOVDynamicArray<double> Gk_Partition::knotIntrvls(bool /*periodic*/) const {
  // Only the two intervals beyond the stored knots depend on the closure, and those are not part of the list.
  const KLOVDynamicArray<double> knots = knotList(false);
  KLOVDynamicArray<double> intervals(knots.Count() - 1, 0.0);
  for (int k = 0; k < intervals.Count(); ++k) intervals[k] = knots[k + 1] - knots[k];
  return intervals;
}

bool Gk_Partition::find(double t, int* index) const {
  const Gk_BreakPt sought(t, 1);
  const auto isLess = [&](const Break& b) { return b.IsLess(sought, _knotTol); };
  // Skips the breakpoints that lie below `t` by more than the tolerance. What follows is either
  // the first one within reach or the place for an insertion.
  int i = static_cast<int>(std::partition_point(_breaks.begin(), _breaks.end(), isLess) - _breaks.begin());

  const auto distance = [&](int k) { return std::abs(brk(k) - t); };
  const bool found = i < n_brk() && distance(i) <= _knotTol;
  // Moving any but the nearest breakpoint onto t could carry it past a neighbour.
  while (found && i + 1 < n_brk() && (brk(i + 1) < t || distance(i + 1) < distance(i))) ++i;
  if (index) *index = i;
  return found;
}

int Gk_Partition::findSpan(double t) const {
  const int first = std::max(begin(), 0);
  const int stop = std::min(end(), n_brk() - 1);
  if (stop - first < 2) return first;

  // Written so that it compiles without branches: scattered parameters would defeat their prediction.
  const Break* span = _breaks.data() + first;
  // The answer stays among the `count` spans from `span` on. For breakpoints 0, 1, 2, 3 and `t` =
  // 2.5 the search moves to 1, then to 2. A `t` below the domain stays in the first span and one
  // above it ends in the last.
  for (int count = stop - first; count > 1;) {
    const int half = count / 2;
    span += span[half].value <= t ? half : 0;
    count -= half;
  }
  const int i = static_cast<int>(span - _breaks.data());

  // A span shorter than the tolerance keeps its parameters: its neighbour's polynomial would be far off there.
  const double toNext = span[1].value - t;
  const bool atNext = toNext <= _knotTol && toNext < t - span->value && span[1].value - span->value > _knotTol;
  // The last breakpoint of the domain starts no span, so a parameter at or near it stays in the
  // span before.
  return atNext && i + 1 < stop ? i + 1 : i;
}

bool Gk_Partition::bsearch(double t, int* index) {
  int i = 0;
  const bool found = find(t, &i);
  // The multiplicity is untouched, so no recount is needed, and since `find` picked the nearest
  // breakpoint the order holds.
  if (found) _breaks[i].value = t;
  if (index) *index = i;
  return found;
}

int Gk_Partition::insert(double t, int mult) {
  if (!check(std::isfinite(t) && mult >= 0) || !checkRoomFor(mult)) return -1;
  int i = 0;
  // A new breakpoint enters without knots, so the lines below serve both cases. With `mult` = 0 it
  // remains a breakpoint of multiplicity 0.
  if (!bsearch(t, &i)) _breaks.InsertAt(i, Break{{t, 0}});
  _breaks[i].mult += mult;
  recountFrom(i);
  return i;
}

int Gk_Partition::raiseMltp(int i, int r) {
  if (!check(hasBreak(i))) return 0;
  // A multiplicity may drop to 0, which keeps the breakpoint; `remove` takes it out. A failed
  // check returns the multiplicity unchanged.
  if (check(r >= -mltp(i)) && checkRoomFor(r)) {
    _breaks[i].mult += r;
    recountFrom(i);
  }
  return mltp(i);
}

bool Gk_Partition::remove(int i) {
  if (hasBreak(i)) {
    _breaks.RemoveAt(i);
    // Index `i` now names the former successor. If the last breakpoint went, there is nothing to
    // recount.
    recountFrom(i);
  }
  return true;
}

// The values must ascend, as they are stored in the given order, and must not lie in this
// partition's own storage, which is cleared before they are read. An entry that fails its check is
// left out and the rest still go in.
void Gk_Partition::assign(std::span<const Gk_BreakPt> breakpoints) {
  _breaks.Clear();
  _breaks.Reserve(static_cast<int>(breakpoints.size()));
  for (const Gk_BreakPt& b : breakpoints) {
    if (check(b.mult >= 0) && checkRoomFor(b.mult)) append(b.value, b.mult);
  }
}

// Merging (1, 2) (1.5, 1) into (0, 3) (1, 1) (2, 3) gives (0, 3) (1, 2) (1.5, 1) (2, 3). Where two
// breakpoints meet, the value of `other` replaces the own one.
void Gk_Partition::merge(const Gk_Partition& other) {
  std::vector<Gk_BreakPt> merged;
  int taken = 0;
  for (const Break& theirs : other._breaks) {
    int i = 0;
    const bool found = find(theirs.value, &i);
    while (taken < (found ? i + 1 : i)) merged.push_back(_breaks[taken++]);
    if (merged.empty() || merged.back().IsLess(theirs, _knotTol)) {
      merged.push_back(theirs);
    } else {
      merged.back() = {theirs.value, std::max(merged.back().mult, theirs.mult)};
    }
  }
  merged.insert(merged.end(), _breaks.begin() + taken, _breaks.end());
  // Nothing is written before this point, so `other` may share its breakpoints with this
  // partition.
  assign(merged);
}

void Gk_Partition::raiseDegree() {
  if (!checkRoomFor(n_brk())) return;
  ++_degree;
  // Degree less multiplicity, the smoothness at a breakpoint, stays as it was: a cubic's 3, 1, 3
  // becomes 4, 2, 4 at degree 4.
  for (Break& b : _breaks) ++b.mult;
  recountFrom(0);
}

Gk_Partition& Gk_Partition::makeOpen(double a, double b, int* nFront, int* nEnd, int /*work*/) {
  int front = 0;
  int back = 0;
  if (check(n_brk() > 0 && _degree >= 1 && a <= b)) {
    int i = 0;
    bsearch(a, &i);
    front = keepDegreeKnots(std::min(i, n_brk() - 1), -1);
    // Searched after the front is cut, since that removal shifts the indices.
    bsearch(b, &i);
    back = keepDegreeKnots(std::min(i, n_brk() - 1), +1);
  }
  if (nFront) *nFront = front;
  if (nEnd) *nEnd = back;
  return *this;
}

Gk_Partition& Gk_Partition::makePeriodic(int shift) {
  if (!check(_degree >= 1 && shift >= 1 && shift <= n_knots() - _degree) || !checkRoomFor(2LL * _degree)) return *this;
  const double period = knot(shift + _degree - 1) - knot(_degree - 1);
  if (!check(std::isfinite(knot(0) - period) && std::isfinite(knot(n_knots() - 1) + period))) return *this;

  // A new knot joins the outermost breakpoint where the same two knots a period away share theirs. Comparing values
  // alone would let rounding split a multiple knot far from the origin.
  const auto continueFrom = [&](int source, int step) {
    const int outermost = step > 0 ? n_brk() - 1 : 0;
    const double value = knot(source) + step * period;
    if (breakIndex(source) == breakIndex(source - step) || step * (value - brk(outermost)) <= _knotTol) {
      // Raising the multiplicity leaves the breakpoint where it is, while `insert` would move it
      // onto the computed value.
      raiseMltp(outermost, 1);
    } else {
      insert(value, 1);
    }
  };
  // The count is read anew in each round, so the source is one period before the knot being added.
  // Cubic knots 0 to 6 with `shift` = 4 gain 7, 8, 9.
  for (int r = 0; r < _degree; ++r) continueFrom(n_knots() - shift, +1);
  // Each new front knot moves the others up by one index, so the fixed index `shift` − 1 steps
  // back through the period by itself. The same example gains −1, −2, −3.
  for (int r = 0; r < _degree; ++r) continueFrom(shift - 1, -1);
  return *this;
}

Gk_Partition Gk_Partition::ensureNumBreaks(int n) const {
  if (n_brk() >= n || !check(n_brk() > 0 && n <= kMostKnots)) return *this;
  // Four breakpoints and `n` = 6 give two parts a span, hence seven breakpoints. Those added hold
  // no knots, so the number of control points is unchanged.
  const int parts = n / n_brk() + 1;
  Gk_Partition result(_degree, Gk_Def::FuzzKnot);
  for (int i = 0; i < n_brk(); ++i) {
    result.append(brk(i), mltp(i));
    for (int j = 1; j < parts && i + 1 < n_brk(); ++j) {
      // Far from the origin a division may round onto a neighbour.
      const double value = brk(i) + j * (brk(i + 1) - brk(i)) / parts;
      if (value > result.brk(result.n_brk() - 1) && value < brk(i + 1)) result.append(value, 0);
    }
  }
  return result;
}

void Gk_Partition::apply(const Gk_LinMap& map) {
  // Reversed values would stand in descending order, on which no search or basis evaluation holds.
  if (!check(!map.isNegate() && klov::detail::keepsBreaksApart(*this, map))) return;
  for (Break& b : _breaks) b.value = map.apply(b.value);
  // The tolerance follows the scale so that it covers the same share of a span. It is this
  // object's own, so call `Detach()` first if other holders must not see the mapped values.
  _knotTol *= std::abs(map.scale());
}

void Gk_Partition::reparametrize(const Gk_Domain& target) {
  if (!check(target.isFinite() && target.length() > 0.0)) return;
  apply(domain().mapTo(target));
  // The map may miss an end by a rounding error, which callers would then meet as a parameter outside the domain.
  bsearch(target.low(), nullptr);
  bsearch(target.high(), nullptr);
}

void Gk_Partition::reverse() {
  _breaks.Reverse();
  // Subtracting from 0.0 turns 0 into 0, where a plain minus sign would give −0.
  for (Break& b : _breaks) b.value = 0.0 - b.value;
  recountFrom(0);
}

bool Gk_Partition::checkRoomFor(long long moreKnots) const { return check(n_knots() + moreKnots <= kMostKnots); }

void Gk_Partition::append(double value, int mult) { _breaks.Add(Break{{value, mult}, n_knots() + mult - 1}); }

// Expects correct counts before `i`, which may equal `n_brk()`. Multiplicities 3, 1, 3 give 2, 3,
// 6.
void Gk_Partition::recountFrom(int i) {
  int lastKnot = knotIndex(i - 1);
  for (Break& b : _breaks.elements().subspan(i)) b.lastKnot = lastKnot += b.mult;
}

/// Walks from breakpoint `from` in the direction `step`, keeps `degree()` knots, drops the rest and counts them.
int Gk_Partition::keepDegreeKnots(int from, int step) {
  const int before = n_knots();
  int outermost = from;
  int wanted = _degree;
  // For a cubic with (0, 3) (0.5, 1) (1, 3), walking down from 0.5 takes one knot there and wants
  // two more from 0, whose multiplicity is cut to 2, so one knot is dropped. If the breakpoints
  // run out, fewer than `degree()` knots remain.
  while (wanted > mltp(outermost) && hasBreak(outermost + step)) {
    wanted -= mltp(outermost);
    outermost += step;
  }
  _breaks[outermost].mult = std::min(mltp(outermost), wanted);
  if (step < 0) {
    _breaks.RemoveAt(0, outermost);
  } else {
    _breaks.RemoveAt(outermost + 1, n_brk());
  }
  recountFrom(0);
  return before - n_knots();
}

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_Partition& partition) {
  out.line("#Gk_Partition : ", partition.n_brk());
  const KLOVStreamFormatter::Indent indent(out);
  for (const Gk_BreakPt& b : partition.breaks()) {
    out << "# ";
    out.line(b.value, " ", b.mult);
  }
  return out << KLOVStreamFormatter::endl;
}

namespace klov::detail {

bool keepsBreaksApart(const Gk_Partition& knots, const Gk_LinMap& map) {
  if (knots.n_brk() == 0) return true;
  // A linear map keeps the inner values between the outer ones, so finite ends with a finite
  // difference suffice.
  if (!std::isfinite(map.apply(knots.brk(0)) - map.apply(knots.brk(knots.n_brk() - 1)))) return false;
  // Far from the origin, rounding could bring two breakpoints together.
  for (int i = 1; i < knots.n_brk(); ++i) {
    // Comparing neighbours is enough because the map preserves or reverses the order. A reversing
    // map can pass here, which lets a caller test it before calling `reverse()`.
    if (map.apply(knots.brk(i - 1)) == map.apply(knots.brk(i))) return false;
  }
  return true;
}

}  // namespace klov::detail
