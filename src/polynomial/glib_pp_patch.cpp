/*
 * Evaluates, measures and edits one polynomial patch that is held as a flat array of coefficients,
 * with the u index running fastest. Most work is written once for a direction d: editAlong
 * presents the array as a polynomial in d, transposing it for u, while isoCoeffs and isoArc fix
 * the parameter of d and leave a curve in the other direction. Tangents, normals and the measures
 * of a joint are all built on such curves. The constructors set both axes first and then call
 * hold, which reads the degrees from them and either keeps the data or empties the patch.
 */
#include "polynomial/glib_pp_patch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "base/KLOVBox.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_power_basis.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

constexpr const char* kSource = "glib_pp_surf";
constexpr int kBoxSteps = 10;
constexpr int kLeastJointSteps = 5;

/// How many coefficients go with the degrees; 0 if they are negative or too large.
int coefficientCount(int uDeg, int vDeg) { return valueCount({uDeg + 1LL, vDeg + 1LL}).value_or(0); }

/// The first `count` coordinates, as far as space has them.
KLOVPoint3D spatialPart(const GLIB_Point& point, int count) {
  KLOVPoint3D result;
  // A fourth coordinate, the weight of a rational patch in space, is left out.
  for (int c = 0; c < std::min(count, 3); ++c) result[c] = point[c];
  return result;
}

/// The largest `measure` over evenly spaced parameters of `arc`, enough of them for a polynomial of that degree.
template <class Measure>
double largestAlong(const GLIB_PP_Arc& arc, int degree, const Measure& measure) {
  // A cubic gets 6 steps and so 7 samples, with both ends of the arc among them.
  const int steps = std::max(2 * degree, kLeastJointSteps);
  const double length = arc.GetEndParam() - arc.GetStartParam();
  double largest = 0.0;
  for (int k = 0; k <= steps; ++k) largest = std::max(largest, measure(arc.GetStartParam() + k * length / steps));
  return largest;
}

int higherDegree(const GLIB_PP_Arc& a, const GLIB_PP_Arc& b) { return std::max(a.GetDegree(), b.GetDegree()); }

/// The angle between the lines of two vectors; 0 if either vanishes.
double angleBetweenLines(const KLOVPoint3D& a, const KLOVPoint3D& b) {
  // A vector that short has no reliable direction, so a degenerate point does not count as a
  // deviation.
  if (std::min(a.Length(), b.Length()) < GLIB_Shared::GetZero()) return 0.0;
  // The arc cosine would lose half the digits of a small angle.
  return std::atan2(KLOVPoint3D::VectorProduct(a, b).Length(), std::abs(a * b));
}

}  // namespace

// Maps start to 0 and end to 1 without clamping: on an axis from 2 to 6, 3 gives 0.25 and 8 gives
// 1.5. An axis of no length is a failed check and gives 0.
double GLIB_PP_Patch::Axis::normalized(double parameter) const {
  return check(start != end, kSource) ? (parameter - start) / (end - start) : 0.0;
}

double GLIB_PP_Patch::Axis::admitted(double parameter) const {
  const double tol = GLIB_Shared::GetTol();
  // The closed comparison admits the ends themselves even where the parameters are so large that
  // adding the tolerance changes nothing. A parameter within the tolerance is returned unmoved, so
  // the polynomial is evaluated slightly beyond the edge.
  const bool isInside = (start <= parameter && parameter <= end) || (start - tol < parameter && parameter < end + tol);
  if (check(isInside, kSource)) return parameter;
  // NaN fails every comparison and ends up at the start.
  return parameter > end ? end : start;
}

// In v the coefficients are whole rows and lie together already, so the edit works in place. In u
// they are gathered by transposing, then put back. The edit must keep the number of values,
// because the way back relies on the degrees. A bicubic patch in space has terms of 4 * 3 = 12
// values either way.
template <class Edit>
void GLIB_PP_Patch::editAlong(Direction d, const Edit& edit) {
  if (d == V) return edit(_coeffs, termSize(V));
  std::vector<double> terms = transposedPoints(_coeffs.data(), _v.degree + 1, _u.degree + 1, _dim);
  edit(terms, termSize(U));
  _coeffs = transposedPoints(terms.data(), _u.degree + 1, _v.degree + 1, _dim);
}

/// Hands `measure` this patch's end boundary and the neighbour's start boundary.
template <class Measure>
double GLIB_PP_Patch::measureJoint(Direction d, const GLIB_PP_Patch* neighbour, const Measure& measure) const {
  // A result of 0 therefore means either a perfect joint or one that could not be measured.
  if (!neighbour || !check(neighbour->_dim == _dim, kSource)) return 0.0;
  const auto mine = isoArc(d, axis(d).end);
  const auto theirs = neighbour->isoArc(d, neighbour->axis(d).start);
  return mine && theirs ? measure(*mine, *theirs) : 0.0;
}

GLIB_PP_Patch::GLIB_PP_Patch(int uDeg, int vDeg, double uStart, double uEnd, double vStart, double vEnd, bool rational,
                             int dim, const double* coeffs)
    : _u{uStart, uEnd, uDeg}, _v{vStart, vEnd, vDeg}, _rational(rational) {
  hold(dim, coeffs);
}

GLIB_PP_Patch::GLIB_PP_Patch(int uDeg, int vDeg, double uStart, double uEnd, double vStart, double vEnd, bool rational,
                             const double* x, const double* y, const double* z, const double* w)
    : _u{uStart, uEnd, uDeg}, _v{vStart, vEnd, vDeg}, _rational(rational) {
  const Interleaved given = interleave(coefficientCount(uDeg, vDeg), x, y, z, w);
  // The outcome is not used here: whether the patch keeps the data is decided by hold alone.
  check(given.isComplete && given.dim == (rational ? 4 : 3), kSource);
  hold(given.dim, given.coeffs.data());
}

GLIB_PP_Patch::GLIB_PP_Patch(double uStart, double uEnd, double vStart, double vEnd, bool rational,
                             const GLIB_Bez_CntrMat& net)
    : _u{uStart, uEnd, net.uDeg}, _v{vStart, vEnd, net.vDeg}, _rational(rational) {
  // A count that is too large yields no value, which compares unequal to any size, so such a net
  // counts as not filled.
  const bool isFilled = valueCount({coefficientCount(net.uDeg, net.vDeg), net.dim}) == std::ssize(net.values());
  hold(net.dim, isFilled ? net.pts : nullptr);
  // The conversion acts on one direction at a time and leaves the other alone, so it takes one
  // pass for each.
  for (const Direction d : {U, V}) editAlong(d, bezierToPower);
}

GLIB_Point* GLIB_PP_Patch::Eval(double u, double v) const {
  GLIB_Point point(_dim);
  // Only here are parameters held to the box; the iso arcs continue the polynomial beyond it.
  const double s = _u.normalized(_u.admitted(u));
  evalPower(isoCoeffs(U, s), _dim, _v.normalized(_v.admitted(v)), 0, point.coords());
  return new GLIB_Point(point);
}

GLIB_Point GLIB_PP_Patch::EvalNormal(double u, double v) const { return normal(U, u, v); }

// The derivative in u is that of the curve with constant v, which runs in u. False if there is no
// such curve or if it refuses the parameter or n.
bool GLIB_PP_Patch::EvalUDeriv(double u, double v, int n, GLIB_Point* derivatives) const {
  const auto arc = isoArc(V, v);
  return arc && arc->EvalDeriv(u, n, derivatives);
}

bool GLIB_PP_Patch::EvalVDeriv(double u, double v, int n, GLIB_Point* derivatives) const {
  const auto arc = isoArc(U, u);
  return arc && arc->EvalDeriv(v, n, derivatives);
}

double GLIB_PP_Patch::FindDistAdjPatchInU(const GLIB_PP_Patch* neighbour) const {
  return FindDistAdjPatch(U, neighbour);
}

double GLIB_PP_Patch::FindDistAdjPatchInV(const GLIB_PP_Patch* neighbour) const {
  return FindDistAdjPatch(V, neighbour);
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrmInU(const GLIB_PP_Patch* neighbour) const {
  return FindDistAdjPatchAtPrm(U, neighbour);
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrmInV(const GLIB_PP_Patch* neighbour) const {
  return FindDistAdjPatchAtPrm(V, neighbour);
}

double GLIB_PP_Patch::FindNormalDeviationInU(const GLIB_PP_Patch* neighbour) const {
  return FindNormalDev(U, neighbour);
}

double GLIB_PP_Patch::FindNormalDeviationInV(const GLIB_PP_Patch* neighbour) const {
  return FindNormalDev(V, neighbour);
}

double GLIB_PP_Patch::FindTagentDiscInU(const GLIB_PP_Patch* neighbour) const { return FindTgtDisc(U, neighbour); }

double GLIB_PP_Patch::FindTagentDiscInV(const GLIB_PP_Patch* neighbour) const { return FindTgtDisc(V, neighbour); }

// The U in the name is the direction in which the arc runs. It replaces the boundary at the start
// of v, hence V here, and the other way round below.
int GLIB_PP_Patch::SetUStartCoeffs(const GLIB_PP_Arc* arc) { return setStartCoeffs(V, arc); }

int GLIB_PP_Patch::SetVStartCoeffs(const GLIB_PP_Arc* arc) { return setStartCoeffs(U, arc); }

GLIB_Bez_CntrMat* GLIB_PP_Patch::GetBezCntrMat(int uDegree, int vDegree) const {
  const int uDeg = std::max(uDegree, _u.degree);
  const int vDeg = std::max(vDegree, _v.degree);
  // Also catches an empty patch, whose dimension of 0 makes the count 0.
  if (!check(valueCount({uDeg + 1LL, vDeg + 1LL, _dim}).value_or(0) > 0, kSource)) {
    return new GLIB_Bez_CntrMat(0, 0, _dim, nullptr);
  }
  // Converts in v first, raising the degree, and then transposes so that each coefficient in u is
  // a full row of v points. From there on the row length follows the raised vDeg: raising v to 5
  // in space gives terms of 6 * 3 = 18 values.
  const std::vector<double> bezierInV = powerToBezier(_coeffs, termSize(V), vDeg);
  const std::vector<double> uTerms = transposedPoints(bezierInV.data(), vDeg + 1, _u.degree + 1, _dim);
  return new GLIB_Bez_CntrMat(uDeg, vDeg, _dim, powerToBezier(uTerms, (vDeg + 1) * _dim, uDeg).data());
}

double* GLIB_PP_Patch::GetPatchBox() const {
  KLOVBox3D box;
  GLIB_Point point(_dim);
  for (int i = 0; i <= kBoxSteps; ++i) {
    // Samples run over the normalised parameters from 0 to 1, so the box of the patch plays no
    // part. Fixing u once leaves a cheap curve for the inner loop. The surface may bulge a little
    // past the extent between samples.
    const std::vector<double> inV = isoCoeffs(U, static_cast<double>(i) / kBoxSteps);
    for (int j = 0; j <= kBoxSteps; ++j) {
      evalPower(inV, _dim, static_cast<double>(j) / kBoxSteps, 0, point.coords());
      box.ExtendTo(spatialPart(point, _dim));
    }
  }
  return new double[6]{box.low()[0], box.high()[0], box.low()[1], box.high()[1], box.low()[2], box.high()[2]};
}

void GLIB_PP_Patch::apply(const KLOVMorph3D& morph) { transformPower(_coeffs, _dim, _rational, morph, kSource); }

int GLIB_PP_Patch::reparameterize() {
  const auto isUnit = [](const Axis& a) { return std::abs(a.end - a.start - 1.0) < GLIB_Shared::GetZero(); };
  // Both sides must have length 1 to stop here. Since the box itself is not changed, calling this
  // again on any other patch scales it again.
  if (isUnit(_u) && isUnit(_v)) return kDone;
  for (const Direction d : {U, V}) {
    const double length = axis(d).end - axis(d).start;
    editAlong(d, [length](std::span<double> terms, int size) { scalePower(terms, size, length); });
  }
  return kDone;
}

// Needs the degrees in _u and _v to be set, as they tell how many points to copy.
void GLIB_PP_Patch::hold(int dim, const double* coeffs) {
  _coeffs = copyOfPoints(coeffs, coefficientCount(_u.degree, _v.degree), dim);
  _dim = dim;
  // Testing the differences catches infinite ends as well as finite ones whose distance overflows,
  // such as -1e308 and 1e308.
  if (check(!_coeffs.empty() && std::isfinite(_u.end - _u.start) && std::isfinite(_v.end - _v.start), kSource)) return;
  _u = _v = {0.0, 0.0, 0};
  _dim = 0;
  _coeffs.clear();
}

double* GLIB_PP_Patch::newCoordinates(int c) const {
  check(c < _dim, kSource);
  return newCoordinateArray(_coeffs, _dim, coefficientCount(_u.degree, _v.degree), c);
}

// Held in v, the rows are the coefficients, and a single evaluation combines them into one row.
// Held in u, each row is a polynomial of its own and shrinks to one point, which becomes a
// coefficient in v. For a bicubic patch in space either way leaves 12 values.
std::vector<double> GLIB_PP_Patch::isoCoeffs(Direction d, double s) const {
  std::vector<double> result(termSize(d));
  if (d == V) {
    evalPower(_coeffs, termSize(V), s, 0, result);
    return result;
  }
  const std::size_t rowSize = termSize(V);
  for (std::size_t j = 0; j <= static_cast<std::size_t>(_v.degree); ++j) {
    evalPower(std::span(_coeffs).subspan(j * rowSize, rowSize), _dim, s, 0, std::span(result).subspan(j * _dim));
  }
  return result;
}

std::unique_ptr<GLIB_PP_Arc> GLIB_PP_Patch::isoArc(Direction d, double parameter) const {
  if (!check(_dim > 0 && std::isfinite(parameter), kSource)) return nullptr;
  // Holding d leaves a curve in the other direction, so the arc takes its degree and range from
  // there.
  const Axis& along = axis(other(d));
  const std::vector<double> coeffs = isoCoeffs(d, axis(d).normalized(parameter));
  return std::make_unique<GLIB_PP_Arc>(along.degree, along.start, along.end, _rational, _dim, coeffs.data());
}

KLOVPoint3D GLIB_PP_Patch::tangent(Direction d, double along, double across) const {
  const auto arc = isoArc(other(d), across);
  // Receives the homogeneous derivative, which is not used; the call serves as the test, and the
  // Cartesian derivative is computed below.
  GLIB_Point derivative(_dim);
  // The arc's own evaluation checks the parameter and the degree.
  if (!arc || !arc->EvalDeriv(along, 1, &derivative)) return {};
  const GLIB_Point cartesian = cartesianDerivativeAt(*arc, axis(d).normalized(along));
  return spatialPart(cartesian, cartesian.GetDim());
}

// Swapping the direction swaps the factors and turns the normal round. EvalNormal fixes the sign
// by passing U, while the angle between lines does not depend on it.
KLOVPoint3D GLIB_PP_Patch::normal(Direction d, double along, double across) const {
  return KLOVPoint3D::VectorProduct(tangent(d, along, across).Normalize(),
                                    tangent(other(d), across, along).Normalize());
}

// One-sided: it runs along this patch's boundary and seeks the nearest point on the other, so
// swapping the patches can change the result.
double GLIB_PP_Patch::FindDistAdjPatch(Direction d, const GLIB_PP_Patch* neighbour) const {
  return measureJoint(d, neighbour, [](const GLIB_PP_Arc& mine, const GLIB_PP_Arc& theirs) {
    return largestAlong(mine, higherDegree(mine, theirs), [&](double t) {
      const GLIB_Point point = mine.Eval(t);
      GLIB_Point foot(point.GetDim());
      theirs.Invert(point, &foot);
      return (point - foot).Length();
    });
  });
}

double GLIB_PP_Patch::FindDistAdjPatchAtPrm(Direction d, const GLIB_PP_Patch* neighbour) const {
  return measureJoint(d, neighbour, [](const GLIB_PP_Arc& mine, const GLIB_PP_Arc& theirs) {
    return largestAlong(mine, higherDegree(mine, theirs),
                        [&](double t) { return (mine.Eval(t) - theirs.Eval(t)).Length(); });
  });
}

double GLIB_PP_Patch::FindNormalDev(Direction d, const GLIB_PP_Patch* neighbour) const {
  return measureJoint(d, neighbour, [&](const GLIB_PP_Arc& mine, const GLIB_PP_Arc& theirs) {
    return largestAlong(mine, mine.GetDegree(), [&](double t) {
      // The neighbour may run through the joint at another pace, so its normal is taken at the
      // parameter of the nearest point, not at t.
      const double foot = theirs.Invert(mine.Eval(t), nullptr);
      return angleBetweenLines(normal(d, axis(d).end, t), neighbour->normal(d, neighbour->axis(d).start, foot));
    });
  });
}

double GLIB_PP_Patch::FindTgtDisc(Direction d, const GLIB_PP_Patch* neighbour) const {
  return measureJoint(d, neighbour, [&](const GLIB_PP_Arc& mine, const GLIB_PP_Arc& theirs) {
    return largestAlong(mine, higherDegree(mine, theirs), [&](double t) {
      const double foot = theirs.Invert(mine.Eval(t), nullptr);
      // Compares the directions that cross the joint, at the end of this patch and the start of
      // the neighbour, whatever the lengths of the tangents.
      return angleBetweenLines(tangent(d, axis(d).end, t), neighbour->tangent(d, neighbour->axis(d).start, foot));
    });
  });
}

int GLIB_PP_Patch::setStartCoeffs(Direction d, const GLIB_PP_Arc* arc) {
  if (!arc || arc->GetDegree() != axis(other(d)).degree || !check(arc->GetDim() == _dim, kSource)) return kDone;
  // The first term is the constant one in d, which is the whole boundary at normalised parameter
  // 0. The higher terms stay, so the rest of the patch, its end included, moves along by the same
  // difference.
  editAlong(d, [arc](std::span<double> terms, int size) { std::copy_n(arc->GetCoeff(), size, terms.begin()); });
  return kDone;
}

bool GLIB_PP_Patch::snapEndTo(Direction d, const GLIB_PP_Arc* target) {
  if (!target || _dim == 0 || target->GetDim() != _dim || target->GetDegree() != axis(other(d)).degree) return false;
  // At 1 this is the present end boundary; the loop turns it into the way from there to the
  // target, coefficient by coefficient.
  std::vector<double> shift = isoCoeffs(d, 1.0);
  for (std::size_t k = 0; k < shift.size(); ++k) shift[k] = target->GetCoeff()[k] - shift[k];
  editAlong(d, [&shift](std::span<double> terms, int size) { shiftPowerEnd(terms, size, shift); });
  // With degree 0 in d the start and the end are the same curve, so the end cannot move by itself.
  return axis(d).degree > 0;
}

// The two parameters must differ, or the axis is left without length and can no longer be
// normalised.
void GLIB_PP_Patch::cut(Direction d, double from, double to) {
  Axis& range = d == U ? _u : _v;
  // Exact on purpose: keeping the whole range must not disturb the coefficients by rounding.
  if (from == range.start && to == range.end) return;
  editAlong(d, [&](std::span<double> terms, int size) {
    reparameterizePower(terms, size, range.normalized(from), range.normalized(to));
  });
  // Only now may the range change, because the edit normalises against the old one. Cutting 0 to 4
  // down to 1 to 3 uses 0.25 and 0.75.
  range = {from, to, range.degree};
}
