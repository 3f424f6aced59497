/*
 * Keeps a curve as a row of polynomial arcs and answers for it by finding the arc that serves a
 * parameter and handing the work on. Construction takes the arcs over, closes the joints if they
 * came as an array, and then decides the end condition. That condition steers later calls: on a
 * closed curve parameters wrap into the interval, and the first and last arcs are neighbours.
 * Lookups expect arcs in ascending order of parameter but fall back to a linear scan. Edits work
 * on the arcs in place and do not decide the end condition anew.
 */
#include "polynomial/glib_pp_crv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/gk_def.h"
#include "polynomial/glib_decomposition.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

/// `t` moved into `interval` by as few whole lengths as it takes.
double wrap(double t, const GLIB_Interval& interval) {
  const double length = interval.max - interval.min;
  if (!(length > 0.0) || (interval.min <= t && t <= interval.max)) return t;
  const bool isAbove = t > interval.max;
  const double excess = std::fmod(isAbove ? t - interval.max : interval.min - t, length);
  // A whole number of lengths lands on the end nearer to t, not on the opposite one. On [0, 4], 9
  // becomes 1 and −1 becomes 3, but 8 becomes 4 and −4 becomes 0.
  if (excess == 0.0) return isAbove ? interval.max : interval.min;
  return isAbove ? interval.min + excess : interval.max - excess;
}

GLIB_Point startOf(const GLIB_PP_Arc& arc) { return arc.Eval(arc.GetStartParam()); }
GLIB_Point endOf(const GLIB_PP_Arc& arc) { return arc.Eval(arc.GetEndParam()); }

/// Where the end of `arc` goes to meet `point`: the point itself, or for a rational arc the point's Cartesian place at
/// the arc's own end weight. Arcs that meet in space need not agree on the weight there, and taking the other arc's
/// weight would reshape this one without closing anything.
GLIB_Point meetingPoint(const GLIB_PP_Arc& arc, const GLIB_Point& point) {
  const int weight = point.GetDim() - 1;
  // A point of weight zero has no Cartesian place and is taken as it stands. Otherwise (3, 6, 1)
  // becomes (6, 12, 2) for an arc whose end weight is 2.
  if (!arc.IsRational() || weight < 0 || point[weight] == 0.0) return point;
  const double own = endOf(arc)[weight];
  return own == 0.0 ? point : point * (own / point[weight]);
}

}  // namespace

GLIB_PP_Crv::GLIB_PP_Crv(const KLOVBSplineDef2D& curve) { decompose(curve, GetPPFromGkBs2); }

GLIB_PP_Crv::GLIB_PP_Crv(const KLOVBSplineDef3D& curve) { decompose(curve, GetPPFromGkBs3); }

template <class Def>
void GLIB_PP_Crv::decompose(const Def& curve, void (*intoArcs)(const Def&, GLIB_PP_Arc***, int*)) {
  GLIB_PP_Arc** arcs = nullptr;
  int count = 0;
  intoArcs(curve, &arcs, &count);
  // This frees the array alone; the arcs in it pass to the curve through `adopt`.
  const std::unique_ptr<GLIB_PP_Arc*[]> array(arcs);
  adopt(arcs, count);
  SetEndCond(GetDim());
}

GLIB_PP_Crv::GLIB_PP_Crv(int n, GLIB_PP_Arc* const* arcs, int dim) {
  adopt(arcs, n);
  // The joints come first because moving an arc's end also changes its start tangent, which
  // `SetEndCond` compares across the seam.
  Make_G0_Continuous();
  SetEndCond(dim);
}

void GLIB_PP_Crv::adopt(GLIB_PP_Arc* const* arcs, int n) {
  if (!checkCurve(n >= 1 && arcs)) return;
  // With the room reserved, no reallocation can fail halfway and leave some arcs without an owner.
  _arcs.reserve(n);
  for (GLIB_PP_Arc* arc : std::span(arcs, n)) _arcs.emplace_back(arc);
  // A null arc or one of another dimension is reported but keeps its slot, so indices still match
  // the caller's array.
  checkCurve(std::all_of(arcs, arcs + n, [this](const GLIB_PP_Arc* arc) { return arc && arc->GetDim() == GetDim(); }));
}

GLIB_PP_Crv::GLIB_PP_Crv(const GLIB_PP_Crv& other) : EndCond_Type(other.EndCond_Type) {
  _arcs.reserve(other._arcs.size());
  for (const auto& arc : other._arcs) _arcs.push_back(arc ? std::make_unique<GLIB_PP_Arc>(*arc) : nullptr);
}

GLIB_PP_Crv& GLIB_PP_Crv::operator=(const GLIB_PP_Crv& other) {
  if (this == &other) return *this;
  // Copying first means that an exception leaves this curve as it was. The old arcs go with
  // `copy`.
  GLIB_PP_Crv copy(other);
  _arcs.swap(copy._arcs);
  EndCond_Type = other.EndCond_Type;
  return *this;
}

GLIB_PP_Crv::~GLIB_PP_Crv() = default;

GLIB_PP_Arc* GLIB_PP_Crv::GetArc(int i) const { return checkCurve(isIndex(i, NumArcs())) ? _arcs[i].get() : nullptr; }

// On a closed curve of one arc this is the arc itself, which `SnapTo` relies on. The slot may be
// empty, so callers test for null.
GLIB_PP_Arc* GLIB_PP_Crv::arcAfter(int i) const {
  return i + 1 < NumArcs() ? _arcs[i + 1].get() : IsClosed() ? _arcs.front().get() : nullptr;
}

GLIB_PP_Arc* GLIB_PP_Crv::arcBefore(int i) const {
  return i > 0 ? _arcs[i - 1].get() : IsClosed() ? _arcs.back().get() : nullptr;
}

bool GLIB_PP_Crv::arcContains(int i, double t, double tol) const {
  return _arcs[i] && _arcs[i]->GetStartParam() - t <= tol && t - _arcs[i]->GetEndParam() <= tol;
}

// Bisects for the first arc that does not end more than `tol` before t, which makes a joint belong
// to the earlier arc. With arcs [0, 1], [1, 2] and [2, 3], t = 1 gives index 0. An empty slot
// sends the search to the left, and the scan below makes up for a wrong turn.
int GLIB_PP_Crv::findArc(double t, double tol) const {
  int low = 0;
  for (int high = NumArcs() - 1; low < high;) {
    const int middle = low + (high - low) / 2;
    if (_arcs[middle] && t - _arcs[middle]->GetEndParam() > tol) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < NumArcs() && arcContains(low, t, tol)) return low;

  // Nothing keeps callers from leaving slots empty or arcs out of order.
  for (int i = 0; i < NumArcs(); ++i) {
    if (arcContains(i, t, tol)) return i;
  }
  return -1;
}

int GLIB_PP_Crv::servingArc(double t) const {
  // An exact holder goes first; with a tolerance, a t just past a joint would fall to the earlier
  // arc.
  if (const int exact = findArc(t, 0.0); exact >= 0) return exact;
  int index = findArc(t, GLIB_Shared::GetZero());
  // Several short arcs may end within the tolerance of t.
  while (index >= 0 && index + 1 < NumArcs() && _arcs[index + 1] && _arcs[index]->GetEndParam() < t &&
         arcContains(index + 1, t, t - _arcs[index]->GetEndParam())) {
    ++index;
  }
  return index;
}

const GLIB_PP_Arc* GLIB_PP_Crv::locate(double& t, bool exactly) const {
  if (!checkCurve(std::isfinite(t))) return nullptr;
  // The caller's t is changed too, and must be, since the arc found is evaluated at the wrapped
  // value.
  if (IsClosed()) t = wrap(t, GetInterval());
  const int index = exactly ? findArc(t, 0.0) : servingArc(t);
  return index < 0 ? nullptr : _arcs[index].get();
}

int GLIB_PP_Crv::GetArcIndex(double t) const {
  // A result of 0 can also mean that no arc holds t, and t is not wrapped on a closed curve.
  return checkCurve(!_arcs.empty()) ? std::max(findArc(t, GLIB_Shared::GetZero()), 0) : 0;
}

int GLIB_PP_Crv::GetDim() const { return firstArc() ? firstArc()->GetDim() : 0; }

int GLIB_PP_Crv::GetMaxDegree() const {
  int degree = 0;
  forEachArc([&](const GLIB_PP_Arc& arc) { degree = std::max(degree, arc.GetDegree()); });
  return degree;
}

int GLIB_PP_Crv::GetMinDegree() const {
  int degree = firstArc() ? firstArc()->GetDegree() : 0;
  forEachArc([&](const GLIB_PP_Arc& arc) { degree = std::min(degree, arc.GetDegree()); });
  return degree;
}

GLIB_Interval GLIB_PP_Crv::GetInterval() const {
  if (!checkCurve(!_arcs.empty()) || !firstArc() || !lastArc()) return {};
  return {firstArc()->GetStartParam(), lastArc()->GetEndParam()};
}

bool GLIB_PP_Crv::Is3DCurve() const { return checkCurve(!_arcs.empty()) && GetDim() == (IsRational() ? 4 : 3); }

bool GLIB_PP_Crv::IsRational() const { return checkCurve(!_arcs.empty()) && firstArc() && firstArc()->IsRational(); }

bool GLIB_PP_Crv::IsClosed(double t0, double t1) const {
  // The curve must itself be closed, so a piece between two passes through a crossing of an open
  // curve does not count.
  return IsClosed() && checkCurve(std::isfinite(t0) && std::isfinite(t1)) &&
         (Eval(t0) - Eval(t1)).Length() <= GLIB_Shared::GetZero();
}

bool GLIB_PP_Crv::IsPeriodic(double t0, double t1) const {
  if (!IsPeriodic() || !IsClosed(t0, t1)) return false;
  // `locate` wraps `t0` and `t1` in place, and the tangents below need the wrapped values.
  const GLIB_PP_Arc* arc0 = locate(t0);
  const GLIB_PP_Arc* arc1 = locate(t1);
  return arc0 && arc1 && arc0->unitTangentAt(arc0->normalized(t0)) == arc1->unitTangentAt(arc1->normalized(t1));
}

bool GLIB_PP_Crv::IsDegenerate() const {
  // Empty slots do not count against it, and a curve without arcs is degenerate.
  return std::all_of(_arcs.begin(), _arcs.end(), [](const auto& arc) { return !arc || arc->IsDegenerate(); });
}

GLIB_Point GLIB_PP_Crv::Eval(double t) const {
  const GLIB_PP_Arc* arc = locate(t);
  return arc ? arc->Eval(t) : GLIB_Point(GetDim());
}

int GLIB_PP_Crv::Eval(double t, int* dim, double** point) const {
  // Clearing the results first leaves them defined when the check fails; the return value is the
  // same either way.
  if (dim) *dim = 0;
  if (point) *point = nullptr;
  if (!checkCurve(dim && point)) return kDone;
  const GLIB_Point value = Eval(t);
  *point = new double[value.GetDim()];
  *dim = value.GetDim();
  std::copy(value.coords().begin(), value.coords().end(), *point);
  return kDone;
}

bool GLIB_PP_Crv::EvalDeriv(double t, int n, GLIB_Point* derivatives) const {
  const GLIB_PP_Arc* arc = locate(t, true);
  return arc && arc->EvalDeriv(t, n, derivatives);
}

double GLIB_PP_Crv::GuessParam(const GLIB_Point& q) const {
  const GLIB_Interval interval = GetInterval();
  if (IsDegenerate()) return interval.max;
  if (!checkCurve(q.GetDim() == GetDim() && q.IsFinite())) return interval.min;
  // The fineness grows with degree and arc count: three cubic arcs give 12.
  return guessOnPolyline(q, interval, (GetMaxDegree() + 1LL) * NumArcs(), [this](double t) { return Eval(t); });
}

double GLIB_PP_Crv::Invert(const GLIB_Point& q, double t0, GLIB_Point* foot) const {
  const GLIB_Interval interval = GetInterval();
  if (!checkCurve(firstArc() && firstArc()->checkTarget(q))) {
    if (foot) *foot = Eval(interval.min);
    return interval.min;
  }
  checkCurve(!std::isnan(t0));
  // The order of arguments matters: `std::min` passes a NaN `t0` on, and `std::max` then answers
  // with `interval.min`. Swapped, they could let the NaN through.
  t0 = std::max(interval.min, std::min(t0, interval.max));
  NearestPointSearch search(q, *_arcs[std::max(servingArc(t0), 0)], t0);
  if (!search.hasHit()) {
    // One search object goes through the arcs in turn, so its result is the best over them. Arcs
    // of another dimension are left out.
    forEachArc([&](const GLIB_PP_Arc& arc) {
      if (arc.checkTarget(q)) search.searchWhole(arc);
    });
  }
  return search.result(foot);
}

double GLIB_PP_Crv::Invert(const GLIB_Point& q, GLIB_Point* foot) const { return Invert(q, GuessParam(q), foot); }

bool GLIB_PP_Crv::SnapTo(const GLIB_Point& q, double* t, double maxDist, bool limit) {
  GLIB_Point foot;
  const double nearest = Invert(q, &foot);
  // The parameter is written before the checks below, so the caller receives it even when the
  // result is false.
  if (t) *t = nearest;
  const int index = servingArc(nearest);
  if (index < 0 || !_arcs[index]->checkTarget(q)) return false;
  const GLIB_Point shift = q - foot;
  if (shift.Length() < Gk_Def::FuzzReal) return true;
  if (limit && shift.Length() > maxDist) return false;

  GLIB_PP_Arc& arc = *_arcs[index];
  if (arcAfter(index) == &arc) {
    // A loop of one arc has no neighbour to take up the gap, so both of its ends must move alike.
    arc.addToCoeff(0, shift);
    return true;
  }
  arc.movePointTo(arc.normalized(nearest), q);
  // `movePointTo` may have moved both ends of the arc. Each neighbour follows with its near end
  // and keeps its far one, so the change goes no further. `moveEndTo` is used because the guard of
  // `SnapEndTo` could decline and leave a gap. In a closed curve of two arcs both calls reach the
  // same neighbour, one for each end.
  if (GLIB_PP_Arc* previous = arcBefore(index)) previous->moveEndTo(startOf(arc));
  if (GLIB_PP_Arc* next = arcAfter(index)) next->SnapStartTo(endOf(arc));
  return true;
}

GLIB_Interval* GLIB_PP_Crv::FindBound(double a, double b) const {
  if (!checkCurve(!_arcs.empty()) || !firstArc()) return nullptr;
  const int first = std::max(servingArc(a), 0);
  const int last = std::max(servingArc(b), 0);
  auto bounds = std::make_unique<GLIB_Interval[]>(GetDim());
  for (int i = first; i <= last; ++i) {
    const GLIB_PP_Arc* arc = _arcs[i].get();
    if (!checkCurve(arc && arc->GetDim() == GetDim())) continue;
    const std::unique_ptr<GLIB_Bez_CntrPts> points(
        arc->newBezierPiece(i == first ? a : arc->GetStartParam(), i == last ? b : arc->GetEndParam(), 0));
    // The first piece sets the intervals and later ones widen them.
    if (points) coverPoints(*points, bounds.get(), i > first);
  }
  return bounds.release();
}

double GLIB_PP_Crv::GetUArea(double u0, double u1) const {
  const int first = std::max(servingArc(u0), 0);
  const int last = std::max(servingArc(u1), 0);
  // The difference is finite only if both ends are. On an empty curve the check fails first, so
  // `_arcs[first]` is not read.
  if (!checkCurve(!_arcs.empty() && first <= last && std::isfinite(u1 - u0)) || !_arcs[first]) return 0.0;
  double area = 0.0;
  for (int i = first; i <= last; ++i) {
    const GLIB_PP_Arc* arc = _arcs[i].get();
    if (arc) area += arc->GetUArea(i == first ? u0 : arc->GetStartParam(), i == last ? u1 : arc->GetEndParam());
  }
  return area;
}

KLOVDynamicArray<int> GLIB_PP_Crv::GetG1DiscArcIndices(double tol) const {
  KLOVDynamicArray<int> corners;
  for (int i = 0; i < NumArcs(); ++i) {
    const GLIB_PP_Arc* next = arcAfter(i);
    // Unit tangents make a mere change of speed no corner. Their difference is 2·sin(θ/2) for an
    // angle θ, so a `tol` of 0.1 allows about 5.7°.
    if (_arcs[i] && next && (next->unitTangentAt(0.0) - _arcs[i]->unitTangentAt(1.0)).Length() > tol) corners.Add(i);
  }
  return corners;
}

bool GLIB_PP_Crv::Make_G0_Continuous() {
  bool isClosed = true;
  for (int i = 0; i + 1 < NumArcs(); ++i) {
    // Only ends move, so closing one joint cannot reopen another. A declined gap does not stop the
    // loop, and the seam is left to `SetEndCond`.
    if (_arcs[i] && _arcs[i + 1] && !_arcs[i]->SnapEndTo(meetingPoint(*_arcs[i], startOf(*_arcs[i + 1])))) {
      isClosed = false;
    }
  }
  return checkCurve(isClosed);
}

void GLIB_PP_Crv::SetEndCond(int) {
  EndCond_Type = EndCondition::Open;
  if (!firstArc() || !lastArc() || lastArc()->GetDim() != GetDim()) return;
  // A single straight arc cannot return to its start.
  if (NumArcs() == 1 && firstArc()->GetDegree() == 1) return;

  const double tol = GLIB_Shared::GetTol();
  const GLIB_Point start = startOf(*firstArc());
  // Apart in space by the distance of the homogeneous ends over their common weight.
  const GLIB_Point seam = meetingPoint(*lastArc(), start);
  const GLIB_Point end = endOf(*lastArc());
  // Homogeneous coordinates magnify a distance in space by the weight: at weight 2, a gap of
  // 2·`tol` is `tol` in space. Scaling the tolerance avoids dividing by a weight that may be zero.
  const double weight = IsRational() ? std::abs(end[end.GetDim() - 1]) : 1.0;
  const bool endsMeet = (seam - end).Length() <= tol * weight;
  const GLIB_Interval interval = GetInterval();
  // A curve that stays within the tolerance of its start would seem closed merely for being tiny.
  if (!endsMeet || !(interval.min < interval.max) || staysWithin(start, tol)) return;

  // This precedes the comparison of tangents because moving the end also turns the end tangent.
  if (Is3DCurve()) _arcs.back()->moveEndTo(seam);
  const bool isSmooth = firstArc()->unitTangentAt(0.0) == lastArc()->unitTangentAt(1.0);
  EndCond_Type = isSmooth ? EndCondition::Periodic : EndCondition::Closed;
}

bool GLIB_PP_Crv::staysWithin(const GLIB_Point& centre, double radius) const {
  return std::all_of(_arcs.begin(), _arcs.end(), [&](const auto& arc) {
    const long long count = arc ? sampleCount(*arc) : 0;
    for (long long i = 0; i < count; ++i) {
      // s stops short of 1, since an arc's end is the start of the next or the seam. Four samples
      // lie at 0, 0.25, 0.5 and 0.75.
      const double s = static_cast<double>(i) / static_cast<double>(count);
      if ((derivativeAt(*arc, s, 0) - centre).Length() >= radius) return false;
    }
    return true;
  });
}

int GLIB_PP_Crv::Reparameterize(double scale, double offset) {
  if (!checkCurve(!_arcs.empty() && std::isfinite(scale) && std::isfinite(offset))) return kDone;
  forEachArc([=](GLIB_PP_Arc& arc) {
    // The polynomials are in s, so new interval ends leave the shape alone: scale 0.5 and offset 1
    // take [2, 4] to [2, 3]. Only a positive scale keeps the arcs in ascending order.
    arc.SetStartParam(scale * arc.GetStartParam() + offset);
    arc.SetEndParam(scale * arc.GetEndParam() + offset);
  });
  return kDone;
}

int GLIB_PP_Crv::Reverse() {
  forEachArc([](GLIB_PP_Arc& arc) { arc.Reverse(); });
  // Negated intervals run backwards until the slots are turned round: [0, 1], [1, 2] become [−1,
  // 0], [−2, −1] and then [−2, −1], [−1, 0], as the bisection in `findArc` expects.
  std::reverse(_arcs.begin(), _arcs.end());
  return kDone;
}

int GLIB_PP_Crv::ReverseU() {
  forEachArc([](GLIB_PP_Arc& arc) { arc.ReverseU(); });
  return kDone;
}

void GLIB_PP_Crv::apply(const KLOVMorph3D& morph) {
  forEachArc([&](GLIB_PP_Arc& arc) { arc.apply(morph); });
}

void GLIB_PP_Crv::dump(KLOVStreamFormatter& out) const {
  out << "m_NumArcs\t\t: " << NumArcs() << KLOVStreamFormatter::endl;
  out << "EndCond_Type\t: " << static_cast<int>(EndCond_Type) << KLOVStreamFormatter::endl;
  forEachArc([&](const GLIB_PP_Arc& arc) { arc.dump(out); });
}

void GLIB_PP_Crv::dump(int n) const {
  const DebugFile file(std::fopen("glib_pp_crv.txt", "a+"));
  if (!file) return;
  std::fprintf(file.get(), "\nm_NumArcs\t\t: %d", NumArcs());
  std::fprintf(file.get(), "\nEndCond_Type\t: %d\n", static_cast<int>(EndCond_Type));
  for (const auto& arc : _arcs) {
    if (arc) arc->dump(n, file.get());
    // An empty slot still gets its line break, so its place shows in the file.
    std::fputs("\n", file.get());
  }
}
