// Inversion, snapping and measures of an arc.

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/gk_def.h"
#include "polynomial/glib_power_basis.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

// The count at least starts at 5 segments, so a low-degree arc that does not settle stops at 5 ·
// 2¹⁰ = 5120.
constexpr int kMostDoublings = 10;
constexpr double kSettledChange = 1e-4;

double polylineLength(const GLIB_PP_Arc& arc, long long segments) {
  double length = 0.0;
  GLIB_Point from = derivativeAt(arc, 0.0, 0);
  for (long long i = 1; i <= segments; ++i) {
    // Dividing afresh, instead of adding up a step, makes the last s exactly 1, so the polyline
    // ends on the arc's end.
    const GLIB_Point to = derivativeAt(arc, static_cast<double>(i) / static_cast<double>(segments), 0);
    length += (to - from).Length();
    from = to;
  }
  return length;
}

GLIB_Interval* newBounds(std::unique_ptr<GLIB_Bez_CntrPts> points) {
  if (!points) return nullptr;
  auto* bounds = new GLIB_Interval[points->dim];
  coverPoints(*points, bounds, false);
  return bounds;
}

}  // namespace

bool GLIB_PP_Arc::checkTarget(const GLIB_Point& q) const {
  requireInterval();
  return checkCurve(q.GetDim() == m_Dim && q.IsFinite());
}

double GLIB_PP_Arc::GuessParam(const GLIB_Point& q) const {
  // This comes before `checkTarget`, which requires a non-empty interval, so a degenerate arc gets
  // an answer even without one.
  if (IsDegenerate()) return m_EndParam;
  if (!checkTarget(q)) return m_StartParam;
  return guessOnPolyline(q, GetInterval(), m_Degree + 1LL, [this](double t) { return Eval(t); });
}

double GLIB_PP_Arc::Invert(const GLIB_Point& q, double t0, GLIB_Point* foot) const {
  if (!checkTarget(q)) {
    if (foot) *foot = derivativeAt(*this, 0.0, 0);
    return m_StartParam;
  }
  checkCurve(!std::isnan(t0));
  NearestPointSearch search(q, *this, t0);
  // The whole arc is searched only when the search from t0 has no hit.
  if (!search.hasHit()) search.searchWhole(*this);
  return search.result(foot);
}

double GLIB_PP_Arc::Invert(const GLIB_Point& q, GLIB_Point* foot) const { return Invert(q, GuessParam(q), foot); }

// The one-dimensional arc keeps this arc's interval, so a parameter found on it holds here
// unchanged.
GLIB_PP_Arc GLIB_PP_Arc::coordinateArc(int d) const {
  const std::unique_ptr<double[]> values(Get1DimCoeff(d));
  return {m_Degree, m_StartParam, m_EndParam, m_IsRational, values.get(), nullptr, nullptr, nullptr};
}

double GLIB_PP_Arc::InvertForValue(int d, double value) const {
  return coordinateArc(d).Invert(GLIB_Point(1, &value), nullptr);
}

double GLIB_PP_Arc::InvertForValue(int d, double value, double t0) const {
  return coordinateArc(d).Invert(GLIB_Point(1, &value), t0, nullptr);
}

void GLIB_PP_Arc::addToCoeff(int power, const GLIB_Point& shift) {
  for (int d = 0; d < m_Dim; ++d) m_pCoeffs[power * m_Dim + d] += shift[d];
}

bool GLIB_PP_Arc::SnapEndTo(const GLIB_Point& q) {
  if (!checkTarget(q)) return false;
  return !wouldFold(q - derivativeAt(*this, 1.0, 0)) && moveEndTo(q);
}

bool GLIB_PP_Arc::wouldFold(const GLIB_Point& shift) const {
  if (m_Degree < 2 || m_Dim != 3) return false;
  // Moving the end by δ adds δ·k / (1 + … + n) to each aₖ, and so δ·(2n + 1) / 3 to the end derivative. A target
  // behind the end folds the arc once that turns the end derivative by a right angle or more; a gap that is small
  // beside the arc never does, whatever its direction.
  const GLIB_Point before = derivativeAt(*this, 1.0, 1);
  // For degree 2 the factor is 5/3. With an end derivative of (3, 0, 0), a shift of (−1.8, 0, 0)
  // brings it to zero and is declined, while (−1.5, 0, 0) leaves (0.5, 0, 0) and passes. A zero
  // end derivative has no direction to turn, so it declines nothing.
  const GLIB_Point after = before + shift * ((2.0 * m_Degree + 1.0) / 3.0);
  return before * before > 0.0 && after * before <= 0.0;
}

bool GLIB_PP_Arc::moveEndTo(const GLIB_Point& q) {
  if (!checkTarget(q)) return false;
  const GLIB_Point shift = q - derivativeAt(*this, 1.0, 0);
  if (shift.Length() < Gk_Def::FuzzReal) return true;
  // A constant has no higher coefficient to take the shift, and a₀ must stay because it is the
  // start. For degree 2, a₁ then gains a third of the shift and a₂ two thirds.
  storeConstantAsLine();
  shiftPowerEnd(m_pCoeffs, m_Dim, shift.coords());
  return true;
}

bool GLIB_PP_Arc::SnapStartTo(const GLIB_Point& q) {
  if (!checkTarget(q)) return false;
  if ((q - derivativeAt(*this, 0.0, 0)).Length() < Gk_Def::FuzzReal) return true;
  // The end is read before a₀ changes, because a new a₀ carries the whole arc along. `moveEndTo`
  // then brings the end back, without the fold guard, which could otherwise leave it displaced.
  const GLIB_Point end = derivativeAt(*this, 1.0, 0);
  SetStartCoeff(&q);
  return moveEndTo(end);
}

bool GLIB_PP_Arc::SnapTo(const GLIB_Point& q, double*) {
  if (!checkTarget(q)) return false;
  movePointTo(normalized(Invert(q, nullptr)), q);
  return true;
}

void GLIB_PP_Arc::movePointTo(double s, const GLIB_Point& q) {
  const GLIB_Point shift = q - derivativeAt(*this, s, 0);
  if (shift.Length() < Gk_Def::FuzzReal) return;
  // Either way the added polynomial is `shift` at s.
  if (m_Degree >= 2) {
    // At parameter u the sum is (1 − s²) + 2s(s + 1)u − (2s + 1)u², times `shift`. The start thus
    // moves by 1 − s² and the end by s²: at s = 0.5 by 0.75 and 0.25, at s = 0 only the start
    // moves, at s = 1 only the end.
    addToCoeff(0, shift * (1.0 - s * s));
    addToCoeff(1, shift * (2.0 * s * (s + 1.0)));
    addToCoeff(2, shift * -(2.0 * s + 1.0));
  } else {
    // Of the lines that equal `shift` at s, this slope gives the one with the least mean square
    // displacement over the arc. At s = 0.5 it is zero and the arc is translated; at s = 0 the far
    // end moves by −0.5 · `shift`. The denominator is at least 0.25 for any s.
    const GLIB_Point slope = shift * (1.5 * (2.0 * s - 1.0) / (3.0 * s * s - 3.0 * s + 1.0));
    storeConstantAsLine();
    addToCoeff(0, shift - slope * s);
    addToCoeff(1, slope);
  }
}

double GLIB_PP_Arc::Length(int n) const {
  if (n < 1) return 0.0;
  requireInterval();
  return polylineLength(*this, n);
}

double GLIB_PP_Arc::FindCurvedLength() const {
  requireInterval();
  long long segments = std::max(2LL * m_Degree, 5LL);
  double length = polylineLength(*this, segments);
  for (int doubling = 0; doubling < kMostDoublings; ++doubling) {
    const double coarser = length;
    length = polylineLength(*this, segments *= 2);
    // Each doubling keeps the earlier points, so apart from rounding the length does not shrink.
    // With `<=`, an arc of zero length stops after one doubling.
    if (std::abs(length - coarser) <= kSettledChange * coarser) break;
  }
  return length;
}

// Degree 0 asks for the arc's own degree. A Bezier arc lies in the convex hull of its control
// points, so their ranges hold it, though not always tightly.
GLIB_Interval* GLIB_PP_Arc::FindBound() const { return newBounds(std::unique_ptr<GLIB_Bez_CntrPts>(GetBezCntrPts(0))); }

GLIB_Interval* GLIB_PP_Arc::FindBound(double a, double b) const {
  return newBounds(std::unique_ptr<GLIB_Bez_CntrPts>(GetBezCntrPts(a, b, 0)));
}

double* GLIB_PP_Arc::GetVol() const {
  const std::unique_ptr<GLIB_Interval[]> bounds(FindBound());
  double* box = new double[6]();
  for (int d = 0; bounds && d < std::min(m_Dim, 3); ++d) {
    box[2 * d] = bounds[d].min;
    box[2 * d + 1] = bounds[d].max;
  }
  return box;
}

double GLIB_PP_Arc::GetUArea(double u0, double u1) const {
  // `normalized` would divide by zero for an empty interval, so such an arc has area 0 here
  // instead of an exception.
  if (m_EndParam == m_StartParam) return 0.0;
  const double from = normalized(u0);
  const double to = normalized(u1);
  if (!checkCurve(m_Dim >= 2 && std::isfinite(from) && std::isfinite(to))) return 0.0;
  // The integral does not depend on the parameter, so it can be taken over s. Swapping `u0` and
  // `u1` flips the sign.
  return integrateYdX(m_pCoeffs, m_Dim, to) - integrateYdX(m_pCoeffs, m_Dim, from);
}
