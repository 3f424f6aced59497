/*
 * Implements a curve piece as power-basis coefficients over a normalized parameter s in [0, 1],
 * together with the interval that the outer parameter t runs through. Constructors that take
 * coefficients or points pass them through assign, which stores them only if they are finite and
 * their count fits an int. Queries turn t into s and leave the arithmetic to the power-basis
 * functions. Edits change either the coefficients or the interval, and Reverse changes both, so a
 * new edit has to keep the two in step.
 */
#include "polynomial/glib_pp_arc.h"

#include <algorithm>
#include <cmath>

#include "base/gk_def.h"
#include "base/gk_domain.h"
#include "base/gk_exception.h"
#include "base/gk_func.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_power_basis.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

constexpr int kRationalSpaceDimension = 4;

bool isNear(const GLIB_Interval& interval, double t, double tol) {
  return interval.min - t < tol && t - interval.max < tol;
}

}  // namespace

GLIB_PP_Arc::GLIB_PP_Arc(double start, double end, bool rational)
    : m_StartParam(start), m_EndParam(end), m_IsRational(rational) {
  // Testing the difference catches NaN, an infinite end and a length that overflows, all at once.
  checkCurve(std::isfinite(end - start));
}

GLIB_PP_Arc::GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim, const double* coeffs)
    : GLIB_PP_Arc(start, end, rational) {
  assign(degree, dim, coeffs);
  storeConstantAsLine();
}

GLIB_PP_Arc::GLIB_PP_Arc(int degree, double start, double end, bool rational, const double* x, const double* y,
                         const double* z, const double* w)
    : GLIB_PP_Arc(start, end, rational) {
  const Interleaved given = interleave(valueCount({degree + 1LL}).value_or(0), x, y, z, w);
  // A rational curve needs at least one coordinate besides its weight.
  checkCurve(given.isComplete && given.dim >= (rational ? 2 : 1));
  assignPoints(degree, given.dim, given.coeffs);
  storeConstantAsLine();
}

GLIB_PP_Arc::GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Bez_CntrPts& points)
    : GLIB_PP_Arc(start, end, rational) {
  assignPoints(points.degree, points.dim, points.values());
  // The stored values are control points until this call turns them into coefficients in place. A
  // constant keeps degree 0 here, as storeConstantAsLine is not called.
  bezierToPower(m_pCoeffs, m_Dim);
}

GLIB_PP_Arc::GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Point_Array* coeffs)
    : GLIB_PP_Arc(start, end, rational) {
  if (coeffs) assignPoints(std::max(coeffs->count, 0) - 1, coeffs->dim, coeffs->values());
}

// Each of these factories returns a new object that the caller must delete.
GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc() { return new GLIB_PP_Arc(); }

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(const GLIB_PP_Arc& other) { return new GLIB_PP_Arc(other); }

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim,
                                             const double* coeffs) {
  return new GLIB_PP_Arc(degree, start, end, rational, dim, coeffs);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, const double* x,
                                             const double* y, const double* z, const double* w) {
  return new GLIB_PP_Arc(degree, start, end, rational, x, y, z, w);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Bez_CntrPts& points) {
  return new GLIB_PP_Arc(start, end, rational, points);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Point_Array* coeffs) {
  return new GLIB_PP_Arc(start, end, rational, coeffs);
}

void GLIB_PP_Arc::assign(int degree, int dim, const double* coeffs) {
  const auto count = valueCount({degree + 1LL, dim});
  // Without coordinates no array vouches for the degree, which every search and measure takes its samples from.
  const bool isSoundDegree = degree >= 0 && (dim > 0 || degree <= 1);
  // The order of the tests matters: count is dereferenced only once it is known to exist, and the
  // array is read only after the null test. A null array passes only when there are no values to
  // read.
  if (checkCurve(isSoundDegree && count && (coeffs || *count == 0) && areFinite(std::span(coeffs, *count)))) {
    m_Degree = degree;
    m_Dim = dim;
    m_pCoeffs.assign(coeffs, coeffs + *count);
  } else {
    // The dimension may be what is damaged, so it is trusted with no large allocation.
    m_Dim = std::clamp(dim, 0, kRationalSpaceDimension);
    m_pCoeffs.assign(m_Dim, 0.0);
  }
}

void GLIB_PP_Arc::assignPoints(int degree, int dim, std::span<const double> values) {
  const bool isEnough = (degree + 1LL) * dim <= std::ssize(values);
  // The product is formed in long long, so a huge degree cannot wrap around. A short array is
  // passed on as null, which assign refuses because the count is then above 0 or fits no int.
  assign(degree, dim, isEnough ? values.data() : nullptr);
}

void GLIB_PP_Arc::storeConstantAsLine() {
  if (m_Degree > 0) return;
  m_Degree = 1;
  // The added values are zeros and form the linear term: a constant (3, 4) is stored as 3, 4, 0, 0
  // and traces the same point.
  m_pCoeffs.resize(2 * m_pCoeffs.size());
}

void GLIB_PP_Arc::requireInterval() const {
  // Only a length of exactly 0 is refused, as t cannot be normalized over it; a tiny interval
  // passes.
  if (m_EndParam - m_StartParam == 0.0) throw Gk_Exception("bad curve data", KLOVResult::Success);
}

Gk_LinMap GLIB_PP_Arc::GetMap() const { return Gk_Domain(0.0, 1.0).mapTo(Gk_Domain(m_StartParam, m_EndParam)); }

bool GLIB_PP_Arc::IsDegenerate() const {
  const double zero = GLIB_Shared::GetZero();
  // The constant term is skipped, so the curve counts as degenerate when no other coefficient
  // exceeds the tolerance. Each value is tested by itself, the weight's included, and a degree of
  // 0 gives true.
  return std::all_of(m_pCoeffs.begin() + m_Dim, m_pCoeffs.end(), [zero](double c) { return std::abs(c) <= zero; });
}

GLIB_Point_Array* GLIB_PP_Arc::GetArcCoeffs() const {
  auto copy = std::make_unique<GLIB_Point_Array>(m_Dim, m_Degree + 1);
  const std::span<double> values = copy->values();
  std::copy_n(m_pCoeffs.begin(), std::min(values.size(), m_pCoeffs.size()), values.begin());
  return copy.release();
}

double* GLIB_PP_Arc::Get1DimCoeff(int d) const {
  checkCurve(isIndex(d, m_Dim));
  return newCoordinateArray(m_pCoeffs, m_Dim, m_Degree + 1, d);
}

GLIB_Point GLIB_PP_Arc::Eval(double t) const {
  requireInterval();
  const double s = normalized(t);
  // A t outside the interval is not refused here; the polynomial is simply extended beyond its
  // ends.
  return checkCurve(std::isfinite(s)) ? derivativeAt(*this, s, 0) : GLIB_Point(m_Dim);
}

bool GLIB_PP_Arc::EvalDeriv(double t, int n, GLIB_Point* derivatives) const {
  // Being outside the interval does not end the call; the derivatives are still computed from the
  // extended polynomial.
  checkCurve(isNear(GetInterval(), t, GLIB_Shared::GetTol()));
  if (n < 1) return true;
  const double s = normalized(t);
  const auto hasRoom = [this](const GLIB_Point& point) { return point.GetDim() >= m_Dim; };
  if (!checkCurve(n <= m_Degree && std::isfinite(s))) return false;
  if (!checkCurve(derivatives && std::all_of(derivatives, derivatives + n, hasRoom))) return false;
  // Entry 0 receives the first derivative. Derivatives are taken with respect to s, not t: a line
  // with the linear coefficient 6 gives 6 whatever the length of its interval.
  for (int order = 1; order <= n; ++order) evalPower(m_pCoeffs, m_Dim, s, order, derivatives[order - 1].coords());
  return true;
}

GLIB_Point GLIB_PP_Arc::unitTangentAt(double s) const {
  GLIB_Point tangent = cartesianDerivativeAt(*this, s);
  tangent.Normalize();
  return tangent;
}

GLIB_Bez_CntrPts* GLIB_PP_Arc::GetBezCntrPts(int degree) const {
  degree = std::max(degree, m_Degree);
  if (!checkCurve(valueCount({degree + 1LL, m_Dim}).has_value())) return nullptr;
  return new GLIB_Bez_CntrPts(degree, m_Dim, powerToBezier(m_pCoeffs, m_Dim, degree).data());
}

GLIB_Bez_CntrPts* GLIB_PP_Arc::GetBezCntrPts(double a, double b, int degree) const {
  const double length = m_EndParam - m_StartParam;
  const bool isInLaterPeriod = a >= m_EndParam && b > m_EndParam && length >= b - a;
  // The middle of the range tells its period even where rounding puts an end into a neighbouring one.
  const double shift = isInLaterPeriod ? length * std::floor(normalized(0.5 * (a + b))) : 0.0;
  return newBezierPiece(a - shift, b - shift, degree);
}

GLIB_Bez_CntrPts* GLIB_PP_Arc::newBezierPiece(double a, double b, int degree) const {
  const double from = normalized(a);
  const double to = normalized(b);
  if (!checkCurve(std::isfinite(from) && std::isfinite(to))) return nullptr;
  checkCurve(isNear(GetInterval(), a, Gk_Def::FuzzSnap) && isNear(GetInterval(), b, Gk_Def::FuzzSnap));
  // The whole curve needs no reparametrization, which also spares it the rounding.
  if (Gk_Func::equal(from, 0.0, Gk_Def::FuzzReal) && Gk_Func::equal(to, 1.0, Gk_Def::FuzzReal)) {
    return GetBezCntrPts(degree);
  }
  // Works on a copy, so this curve keeps its coefficients. Only the copy's coefficients matter,
  // since its interval does not enter the control points.
  GLIB_PP_Arc piece = *this;
  reparameterizePower(piece.m_pCoeffs, m_Dim, from, to);
  return piece.GetBezCntrPts(degree);
}

GLIB_PP_Arc* GLIB_PP_Arc::MakePPArc(double a, double b) const {
  const double from = normalized(a);
  const double to = normalized(b);
  if (!checkCurve(std::isfinite(from) && std::isfinite(to))) return nullptr;
  const double zero = GLIB_Shared::GetZero();
  checkCurve(b > a && m_StartParam - a < zero && b - m_EndParam < zero);
  // The bounds are handed over normalized because reparameterize takes its range from the piece's
  // own interval, and the coefficients are still those of the whole curve. For 12 to 15 out of
  // [10, 20] that range is 0.2 to 0.5, and the piece keeps it as its interval.
  auto* piece = new GLIB_PP_Arc(m_Degree, from, to, m_IsRational, m_Dim, m_pCoeffs.data());
  piece->reparameterize();
  return piece;
}

int GLIB_PP_Arc::reparameterize() {
  if (checkCurve(std::isfinite(m_EndParam - m_StartParam))) {
    // Reads the coefficients as a polynomial in the interval's own parameter and rewrites them for
    // s: t over [2, 5] becomes 2 + 3s. The interval stays as it is, so a second call would
    // transform the coefficients again.
    reparameterizePower(m_pCoeffs, m_Dim, m_StartParam, m_EndParam);
  }
  return kDone;
}

int GLIB_PP_Arc::SetStartParam(double t) {
  // A value that is not finite leaves the old bound in place, yet the result is still kDone. The
  // coefficients do not change, so the same shape is traced over the new interval.
  if (checkCurve(std::isfinite(t))) m_StartParam = t;
  return kDone;
}

int GLIB_PP_Arc::SetEndParam(double t) {
  if (checkCurve(std::isfinite(t))) m_EndParam = t;
  return kDone;
}

int GLIB_PP_Arc::SetStartCoeff(int dim, const double* values) {
  if (dim != m_Dim || !checkCurve((values || dim == 0) && areFinite(std::span(values, dim)))) return kRefused;
  // Replacing the constant term alone shifts the value at every s by the same amount, not just the
  // start.
  for (int d = 0; d < dim; ++d) m_pCoeffs[d] = values[d];
  return kDone;
}

int GLIB_PP_Arc::SetStartCoeff(const GLIB_Point* point) {
  return point ? SetStartCoeff(point->GetDim(), point->coords().data()) : kRefused;
}

int GLIB_PP_Arc::Reverse() {
  reparameterizePower(m_pCoeffs, m_Dim, 1.0, 0.0);
  const GLIB_Interval old = GetInterval();
  // Negating and swapping the ends matches the reversed coefficients: an interval from 2 to 5
  // becomes -5 to -2, and the point that was at t is now at -t.
  m_StartParam = -old.max;
  m_EndParam = -old.min;
  return kDone;
}

int GLIB_PP_Arc::ReverseU() {
  // Negates the first coordinate of each coefficient, which mirrors the curve and keeps its
  // direction of travel. Without coordinates the array is empty, so the step of 0 is never taken.
  for (std::size_t i = 0; i < m_pCoeffs.size(); i += m_Dim) m_pCoeffs[i] = -m_pCoeffs[i];
  return kDone;
}

void GLIB_PP_Arc::apply(const KLOVMorph3D& morph) {
  transformPower(m_pCoeffs, m_Dim, m_IsRational, morph, kCurveSource);
}

void GLIB_PP_Arc::dump(KLOVStreamFormatter& out) const {
  constexpr auto endl = KLOVStreamFormatter::endl;
  out << "m_StartParam\t: " << m_StartParam << endl;
  out << "m_EndParam\t\t: " << m_EndParam << endl;
  out << "m_Degree\t\t: " << m_Degree << endl;
  out << "m_Dim\t\t\t: " << m_Dim << endl;
  out << "m_IsRational\t: " << static_cast<int>(m_IsRational) << endl;
  for (int i = 0; i < std::ssize(m_pCoeffs); ++i) out << "m_pCoeffs\t\t: " << i << m_pCoeffs[i] << endl;
  // Eval throws for an interval of length 0, so the output then ends after the coefficients.
  out << "Start Point    : " << Eval(m_StartParam) << endl;
  out << "End Point      : " << Eval(m_EndParam) << endl;
  out << "Start Point Derivative\t: " << derivativeAt(*this, 0.0, 1) << endl;
  out << "End Point Derivative\t: " << derivativeAt(*this, 1.0, 1) << endl;
  out << endl;
}

void GLIB_PP_Arc::dump(int n, std::FILE* file) const {
  if (!checkCurve(n >= 0)) return;
  const DebugFile ownFile(file ? nullptr : std::fopen("glib_pp_arc.txt", "a+"));
  if (!file) file = ownFile.get();
  // The long long counter can pass n even when n is the largest int. If the file could not be
  // opened, the loop does not start.
  for (long long i = 0; file && i <= n; ++i) {
    // With n = 4 the samples lie at 0, 0.25, 0.5, 0.75 and 1 of the interval. The lower limit of 1
    // lets n = 0 print a single point without dividing by 0.
    const GLIB_Point point = Eval(parameterAt(GetInterval(), static_cast<double>(i) / std::max(n, 1)));
    const auto coordinate = [&](int d) { return d < m_Dim ? point[d] : 0.0; };
    if (m_Dim == 2) {
      std::fprintf(file, "%.10lf\t%.10lf\n", coordinate(0), coordinate(1));
    } else {
      std::fprintf(file, "%.10lf\t%.10lf\t%.10lf\n", coordinate(0), coordinate(1), coordinate(2));
    }
  }
}
