// The way from a power-basis curve back to a B-spline.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/gk_def.h"
#include "polynomial/glib_bs_crv.h"
#include "polynomial/glib_pp_crv.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

/// Bounds the memory that a wild range can ask for.
constexpr double kMostPeriods = 100.0;

/// The largest share of an arc that a range may lose by ending at the joint beside it.
constexpr double kLargestSliver = 1e-3;

using BezierPieces = std::vector<std::unique_ptr<GLIB_Bez_CntrPts>>;

// Closes a gap at a joint by moving both end points to their midpoint: ends at 1.0 and 1.2 both
// become 1.1. Pieces of different dimension, or with a gap below FuzzReal, stay as they are.
void meetHalfway(GLIB_Bez_CntrPts& earlier, GLIB_Bez_CntrPts& later) {
  const GLIB_Point end = earlier.GetPoint(earlier.degree);
  const GLIB_Point start = later.GetPoint(0);
  if (!checkCurve(earlier.dim == later.dim) || (end - start).Length() < Gk_Def::FuzzReal) return;
  const GLIB_Point middle = (end + start) / 2.0;
  earlier.SetPoint(middle, earlier.degree);
  later.SetPoint(middle, 0);
}

/// The control points of pieces of one degree and dimension, with each joint once.
std::vector<double> joinPieces(const BezierPieces& pieces) {
  // The joints must be closed before any values are copied, because the copy below keeps just one
  // of the two points at each joint.
  for (std::size_t j = 1; j < pieces.size(); ++j) meetHalfway(*pieces[j - 1], *pieces[j]);
  std::vector<double> points;
  for (const auto& piece : pieces) {
    // Drops the last point gathered so far, as the next piece starts with the same one. Two cubics
    // thus give 4 + 3 = 7 points.
    if (!points.empty()) points.resize(points.size() - piece->dim);
    const std::span<const double> values = std::as_const(*piece).values();
    points.insert(points.end(), values.begin(), values.end());
  }
  return points;
}

}  // namespace

// Edits the caller's pieces in place. A null piece breaks the chain: the joints on either side of
// it are skipped.
void GLIB_PP_Crv::FixCtrlPtAtBezierJoint(GLIB_Bez_CntrPts** pieces, int n) const {
  if (!checkCurve(n == 0 || (n > 0 && pieces))) return;
  for (int i = 0; i + 1 < n; ++i) {
    if (pieces[i] && pieces[i + 1]) meetHalfway(*pieces[i], *pieces[i + 1]);
  }
}

// The smallest of several bounds, so that one short arc tightens the tolerance for the whole
// curve. The first bound divides by the number of arcs; GetBsCrv makes sure beforehand that there
// are some.
double GLIB_PP_Crv::jointTolerance() const {
  const auto [low, high] = GetInterval();
  double tol = std::min((high - low) * Gk_Def::FuzzSnap / NumArcs(), GLIB_Shared::GetZero());
  // An arc that is short in parameter may be long in space, and must not vanish within the tolerance.
  forEachArc([&tol](const GLIB_PP_Arc& arc) {
    // An arc of parameter length 0.01 lowers the tolerance to 1e-5, unless FuzzKnot is larger.
    tol = std::min(tol, std::max(kLargestSliver * (arc.GetEndParam() - arc.GetStartParam()), Gk_Def::FuzzKnot));
  });
  return tol;
}

// At a joint or the seam, a range starts with the arc that starts there and ends with the one that ends there.
GLIB_PP_Crv::PeriodArc GLIB_PP_Crv::arcOfRangeEnd(double t, bool isStart, double tol) const {
  double period = 0.0;
  if (IsClosed()) {
    const auto [low, high] = GetInterval();
    // On a closed curve over 0 to 10, t = 10 as a start gives period 1 and t = 0, but as an end
    // period 0 and t = 10. So a full turn does not pick up an extra arc.
    period = isStart ? std::floor((t - low + tol) / (high - low)) : std::ceil((t - low - tol) / (high - low)) - 1.0;
    // The tolerance can round t into the next period while it is still a hair short of it, which
    // would leave a slightly negative offset without the clamp.
    t = std::clamp(t - period * (high - low), low, high);
  }
  int index = findArc(t, tol);
  // An end that lies in no arc falls to the outermost arc on its side, whose polynomial is then
  // continued.
  if (index < 0) return {period, isStart ? 0 : NumArcs() - 1};
  while (isStart && index + 1 < NumArcs() && arcContains(index + 1, t, tol)) ++index;
  return {period, index};
}

std::vector<GLIB_PP_Crv::PeriodArc> GLIB_PP_Crv::arcsOfRange(double a, double b) const {
  const auto [low, high] = GetInterval();
  // The order test also rejects NaN, and a closed curve needs a period of positive length to
  // divide by.
  if (!checkCurve(a < b && std::isfinite(b - a) && (!IsClosed() || low < high))) return {};

  const double tol = jointTolerance();
  PeriodArc first = arcOfRangeEnd(a, true, tol);
  PeriodArc last = arcOfRangeEnd(b, false, tol);
  // Counted in double, so that a huge number of periods cannot overflow before it is checked. With
  // three arcs, from arc 2 of period 0 to arc 1 of period 1 makes 3 - 1 + 1 = 3.
  const auto countArcs = [&] { return (last.period - first.period) * NumArcs() + (last.index - first.index) + 1.0; };
  if (countArcs() < 1.0) {
    // A range shorter than the tolerance, at a joint: each end was rounded past the other.
    first = arcOfRangeEnd(a, true, 0.0);
    last = arcOfRangeEnd(b, false, 0.0);
  }
  // Must come before the vector is sized from the same count.
  if (!checkCurve(countArcs() >= 1.0 && last.period - first.period <= kMostPeriods)) return {};

  std::vector<PeriodArc> arcs(static_cast<std::size_t>(countArcs()));
  for (PeriodArc& arc : arcs) {
    arc = first;
    if (++first.index == NumArcs()) first = {first.period + 1.0, 0};
  }
  return arcs;
}

// Turns each arc of the range into a Bezier piece of one common degree and strings them together.
// The caller owns the result, which is null if the range, an arc or the knots are refused.
GLIB_BS_Crv* GLIB_PP_Crv::GetBsCrv(double a, double b) const {
  if (!checkCurve(!_arcs.empty())) return nullptr;
  const std::vector<PeriodArc> range = arcsOfRange(a, b);
  if (range.empty() || !_arcs[range.front().index]) return nullptr;
  const GLIB_PP_Arc& first = *_arcs[range.front().index];

  // At least 1, so that constant arcs are raised to lines.
  int degree = 1;
  for (const PeriodArc& place : range) {
    const GLIB_PP_Arc* arc = _arcs[place.index].get();
    if (!checkCurve(arc && arc->GetDim() == first.GetDim())) return nullptr;
    degree = std::max(degree, arc->GetDegree());
  }

  const auto [low, high] = GetInterval();
  std::vector<double> knots;
  BezierPieces pieces;
  for (const PeriodArc& place : range) {
    const GLIB_PP_Arc& arc = *_arcs[place.index];
    const double shift = place.period * (high - low);
    // Compared by position and not by index, since one arc can occur in several periods.
    const bool isFirst = &place == &range.front();
    const bool isLast = &place == &range.back();
    knots.push_back(isFirst ? a : arc.GetStartParam() + shift);
    // Knots count on through the periods, while pieces are cut in the arc's own parameters. For
    // arcs 0 to 5 and 5 to 10, the range 8 to 13 takes 8 to 10 and 0 to 3, with the knots 8, 10
    // and 13.
    pieces.emplace_back(
        arc.newBezierPiece(isFirst ? a - shift : arc.GetStartParam(), isLast ? b - shift : arc.GetEndParam(), degree));
    if (!pieces.back()) return nullptr;
  }
  knots.push_back(b);
  // Finds the first knot that is not below its successor; knots must strictly increase.
  if (!checkCurve(std::adjacent_find(knots.begin(), knots.end(), std::greater_equal()) == knots.end())) return nullptr;

  const int spans = static_cast<int>(pieces.size());
  const std::vector<int> mults = bezierMultiplicities(spans, degree);
  // Neighbouring pieces share a point, hence degree * spans + 1 of them.
  return new GLIB_BS_Crv(degree, degree * spans + 1, first.GetDim(), first.IsRational(), spans + 1,
                         joinPieces(pieces).data(), mults.data(), knots.data(), IsClosed(a, b), IsPeriodic(a, b));
}

KLOVBSplineDef2D GLIB_PP_Crv::GetGkBs2(double a, double b) const {
  const std::unique_ptr<GLIB_BS_Crv> flat(GetBsCrv(a, b));
  return flat ? flat->GetGkBs2() : KLOVBSplineDef2D();
}

KLOVBSplineDef3D GLIB_PP_Crv::GetGkBs3(double a, double b) const {
  const std::unique_ptr<GLIB_BS_Crv> flat(GetBsCrv(a, b));
  if (!flat) return {};
  // Done for the 3D form alone; the 2D form keeps the full multiplicity at each joint.
  flat->RemoveAllExtraKnots();
  return flat->GetGkBs3();
}

KLOVBSplineDef2D GLIB_PP_Crv::GetGkBs2() const {
  const auto [low, high] = GetInterval();
  return firstArc() && lastArc() ? GetGkBs2(low, high) : KLOVBSplineDef2D();
}

KLOVBSplineDef3D GLIB_PP_Crv::GetGkBs3() const {
  const auto [low, high] = GetInterval();
  return firstArc() && lastArc() ? GetGkBs3(low, high) : KLOVBSplineDef3D();
}
