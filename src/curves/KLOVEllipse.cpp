/*
 * Evaluates, inverts, bounds and converts an ellipse given by a centre and two axis vectors, whose
 * point at angle t is centre + major · cos t + minor · sin t, and fits circles through points.
 * Evaluation, the foot search and the B-spline arcs share one function for position and
 * derivatives, so they agree on what an angle means. Snapping to the curve inverts a point and
 * evaluates the angle found. Fitting a polygon builds the circle through three of its points and
 * then tests every point against it.
 */
#include "curves/KLOVEllipse.h"

#include <algorithm>
#include <cmath>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVFootSearch.h"
#include "curves/KLOVQuadricFoot.h"

using namespace klov::detail;

namespace {

constexpr CheckSite kLengthNotProvided{"KLOVEllipse3D", 114};
constexpr CheckSite kCollinearPoints{"KLOVEllipseUtil", 93};
constexpr CheckSite kFitNotProvided{"KLOVEllipseUtil", 123};

constexpr double kPi = Gk_Def::KLOVPI;
constexpr int kSamplesPerTurn = 33;

CurveJet<3> jetAt(const KLOVEllipseDef3D& def, double angle) {
  const double cos = std::cos(angle);
  const double sin = std::sin(angle);
  const KLOVPoint3D radial = def.majorAxis() * cos + def.minorAxis() * sin;
  // The second derivative is the offset from the centre, negated; `appendArc` relies on this to
  // get the radial vector back.
  return {def.center() + radial, def.minorAxis() * cos - def.majorAxis() * sin, -radial};
}

/// The angle of `point` in the coordinates of the two axes, which may be skewed. That is the nearest point's on a
/// circle, and on any ellipse that `point` lies on.
double angleTowards(const KLOVEllipseDef3D& def, const KLOVPoint3D& point) {
  const auto coordinate = [](const KLOVPoint3D& vector, const KLOVPoint3D& axis) {
    const double squaredLength = axis.SquaredLength();
    // A zero axis gives the coordinate 0 instead of a division by zero, so a degenerate ellipse
    // still gets an angle.
    return squaredLength == 0.0 ? 0.0 : vector * axis / squaredLength;
  };
  const KLOVPoint3D offset = point - def.center();
  // Only the part of the minor axis square to the major one measures y; x is then corrected by y ·
  // skew. With axes (2, 0, 0) and (1, 1, 0) the skew is 0.5, and the offset (3, 1, 0) gives y = 1
  // and x = 1.5 − 0.5 = 1, so the angle is π/4.
  const double skew = coordinate(def.minorAxis(), def.majorAxis());
  const double y = coordinate(offset, def.minorAxis() - def.majorAxis() * skew);
  return Gk_Func::atan2(y, coordinate(offset, def.majorAxis()) - y * skew);
}

/// Appends the control points of the arc about the angle `middle`, without the first if an arc before has given it.
///
/// With s = tan(θ / 2) in [−reach, reach], the homogeneous arc is the quadratic
/// ((1 + s²) center + (1 − s²) radial + 2s tangent, 1 + s²). Each control point is its cubic blossom at three
/// consecutive knots, in which s stands for their mean and s² for the mean of their pairwise products.
void appendArc(KLOVPolygonWeight3D& points, const KLOVEllipseDef3D& def, double middle, double reach) {
  constexpr double kThird = 1.0 / 3.0;
  // The knots in units of `reach` are −1 four times, 0 once and 1 four times. The triple (−1, −1,
  // 0), for one, has the mean −2/3 and pairwise products 1, 0, 0 with the mean 1/3.
  constexpr double kBlossoms[5][2] = {{-1, 1}, {-2 * kThird, kThird}, {0, -kThird}, {2 * kThird, kThird}, {1, 1}};
  const CurveJet<3> jet = jetAt(def, middle);
  // Neighbouring arcs may share a control point only because both give it the weight 1 + reach²,
  // so all arcs of one curve need the same `reach`. Two arcs make 9 points.
  for (int i = points.size() == 0 ? 0 : 1; i < 5; ++i) {
    const double s = kBlossoms[i][0] * reach;
    const double squared = kBlossoms[i][1] * reach * reach;
    const KLOVPoint3D weighted = def.center() * (1.0 + squared) - jet.second * (1.0 - squared) + jet.first * (2.0 * s);
    points.add(KLOVWeightPoint3D(weighted, 1.0 + squared, false));
  }
}

}  // namespace

KLOVBaseCurve3DHandle KLOVEllipse3D::clone() const { return new KLOVEllipse3D(_def); }

KLOVCurveType::Enum KLOVEllipse3D::GetKLOVCurveType() const { return KLOVCurveType::Ellipse; }

bool KLOVEllipse3D::GetParamScale(double&) const { return false; }

KLOVPoint3D KLOVEllipse3D::eval(double t, KLOVCurveDerivatives3D* derivatives) const {
  const CurveJet<3> jet = jetAt(_def, t);
  const std::span<KLOVPoint3D> entries = derivatives ? derivatives->entries() : std::span<KLOVPoint3D>();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    // From the third on, each derivative is the one two orders lower, negated. The rule cannot
    // start at the second, because entry 0 contains the centre as well.
    entries[k] = k == 0 ? jet.point : k == 1 ? jet.first : k == 2 ? jet.second : -entries[k - 2];
  }
  return jet.point;
}

double KLOVEllipse3D::invert(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives) const {
  const KLOVPoint3D offset = point - _def.center();
  if (!check(offset.IsFinite())) {
    if (derivatives) eval(0.0, derivatives);
    return 0.0;
  }
  const KLOVPoint3D target = _def.center() + broughtNear(offset, std::max(_def.majorRadius(), _def.minorRadius()));
  const double angle = angleTowards(_def, target);

  // The angle of the point is the nearest point's only on a circle up to rounding: seen from near the centre, the
  // nearest points of a circle within `FuzzPos` may lie a quarter turn away.
  if (spanCircle(_def.majorAxis(), _def.minorAxis())) {
    if (derivatives) eval(angle, derivatives);
    return angle;
  }

  if (const PrincipalAxes axes(_def); axes.isProper()) {
    const double t = axes.nearestAngle(target - _def.center());
    Foot<3>{t, 0.0, jetAt(_def, t)}.writeTo(derivatives);
    return t;
  }

  // A segment, or a point.
  const auto search = searchFoot<3>(target, [&](double t) { return jetAt(_def, t); });
  const SearchRange turn{{-kPi, kPi}, false};
  Foot<3> foot = search.descend(angle, turn);
  // Sampling a whole turn is the fallback for when the descent from the first guess has not landed
  // on a foot.
  if (!search.hasLanded(foot)) search.improve(foot, turn, kSamplesPerTurn);
  foot.writeTo(derivatives);
  // Folds the angle to within half a turn of zero, so 3.5 becomes about −2.78; the result can
  // therefore lie outside `principalRange()`.
  return std::remainder(foot.t, KLOV2PI);
}

double KLOVEllipse3D::length(const Gk_Domain&) const {
  fail(kLengthNotProvided);
  return 0.0;
}

Gk_Domain KLOVEllipse3D::principalRange() const { return {0.0, KLOV2PI}; }

void KLOVEllipse3D::apply(const KLOVMorph3D& morph) { _def.apply(morph); }

KLOVResult KLOVEllipse3D::GetBoundingBox(const Gk_Domain& domain, KLOVBox3D& box) const {
  // Returns before `box` is touched, so the caller's box keeps its value on this failure.
  if (!check(std::isfinite(domain.length()))) return KLOVResult::Failure;
  KLOVBox3D arc;
  arc.ExtendTo(eval(domain.low(), nullptr));
  arc.ExtendTo(eval(domain.high(), nullptr));

  // Each coordinate has two extremes a turn, opposite each other.
  const Gk_Domain turn(domain.low(), domain.low() + KLOV2PI);
  for (int i = 0; i < 3; ++i) {
    // Coordinate i varies as major[i] · cos t + minor[i] · sin t, which peaks at this angle.
    // Components 3 and 4 peak at atan2(4, 3) ≈ 0.93, 5 above the centre.
    const double highest = Gk_Func::atan2(_def.minorAxis()[i], _def.majorAxis()[i]);
    for (const double angle : {highest, highest + kPi}) {
      // The angle is first moved into the turn that starts at the domain's low end: for a domain
      // from 6 to 7, the angle 0.5 counts as about 6.78 and is inside.
      if (domain.isContained(turn.principalParam(angle))) arc.ExtendTo(eval(angle, nullptr));
    }
  }
  return box.Set(arc.low(), arc.high(), Gk_Def::FuzzKnot);
}

KLOVBSplineDef3D KLOVEllipse3D::bspline(const Gk_Domain& domain, double, double* error) const {
  // Rational arcs reproduce an ellipse exactly, so the error is 0 and the requested tolerance
  // plays no part.
  if (error) *error = 0.0;
  const Gk_Partition knots = Gk_NurbsConic(0.5 * kPi).paramPrtn(domain);
  if (!check(knots.n_brk() > 0)) return {};

  const int arcs = knots.n_brk() / 2;
  const double halfArc = domain.length() / (2 * arcs);
  KLOVPolygonWeight3D points;
  // An arc covers θ from −halfArc to halfArc about its middle, hence the reach tan(halfArc / 2). A
  // full turn in four arcs has middles at π/4, 3π/4 and so on, and a reach of about 0.414.
  for (int k = 0; k < arcs; ++k) appendArc(points, _def, domain.low() + (2 * k + 1) * halfArc, std::tan(0.5 * halfArc));
  return {knots, points, false};
}

void KLOVEllipse3D::traverse(KLOVCurveCallback3D* callback) const {
  if (callback) callback->doCallback(_def);
}

KLOVSnapper3D* KLOVEllipse3D::getSnapper() const { return new KLOVEllipseSnapper3D(this); }

void KLOVEllipse3D::dump(KLOVStreamFormatter& out) const { _def.dump(out); }

KLOVEllipseSnapper3D::KLOVEllipseSnapper3D(const KLOVEllipse3D* ellipse) : _ellipse(ellipse) {
  if (!check(ellipse != nullptr)) return;
  const KLOVEllipseDef3D& def = ellipse->definition();
  _axis = KLOVLine3D(def.center(), def.normal());
  push(_axis.getSnapper());
  push(new KLOVUnitVectorSnapper3D(def.majorAxis().Normalize()));
  push(new KLOVUnitVectorSnapper3D(def.minorAxis().Normalize()));
}

bool KLOVEllipseSnapper3D::snapPoint(KLOVPoint3D* point) {
  if (!_ellipse || !point) return false;
  // The first success wins. The centre lies on the axis line, so it must be tried before the
  // stack, or the axis could claim a point close to it; the curve comes last.
  return snapOnto(_ellipse->definition().center(), point) || KLOVSnapperStack3D::snapPoint(point) ||
         snapOnto(_ellipse->eval(_ellipse->invert(*point, nullptr), nullptr), point);
}

KLOVEllipse3DHandle KLOVEllipseUtil::fitCircle(const KLOVPoint3D& normal, const KLOVPoint3D& a, const KLOVPoint3D& b,
                                               const KLOVPoint3D& c, KLOVSnapper3D* snapper) {
  KLOVPoint3D axis = normal;
  if (snapper) snapper->snapUnitVector(&axis);
  const double turn = KLOVPoint3D::VectorProduct(b - a, c - b) * axis;
  // Scaling by the lengths makes this a test of the angle at b, whatever the size of the figure.
  // Written as a negated comparison, it also rejects coinciding points, where both sides are 0,
  // and NaN.
  if (!(std::abs(turn) > Gk_Def::FuzzReal * a.DistanceTo(b) * b.DistanceTo(c) * axis.Length())) return {};

  const auto bisector = [&](const KLOVPoint3D& from, const KLOVPoint3D& to) {
    return KLOVLineDef3D(from + (to - from) * 0.5, KLOVPoint3D::VectorProduct(to - from, axis));
  };
  KLOVPoint3D center = KLOVLineDef3D::intersectPlanarLines(axis, bisector(a, b), bisector(b, c));
  // Moving the centre keeps the circle through a, but b and c may drop off it; the polygon
  // overload tests for that afterwards.
  if (snapper) snapper->snapPoint(&center);
  // The axis must have unit length and be square to the radius, or the result is no circle. Angle
  // 0 lies at a: for (0, 0), (1, 0), (1, 1) about +z the centre is (0.5, 0.5), and b is reached at
  // π/2.
  return new KLOVEllipse3D(center, a - center, KLOVPoint3D::VectorProduct(axis, a - center));
}

KLOVEllipse3DHandle KLOVEllipseUtil::fitCircle(const KLOVPolygon3D& points, KLOVSnapper3D* snapper, double tol) {
  // A closed polygon would make the first and last chosen points coincide and leave the circle
  // undetermined, so points at the tail are dropped while they lie near the start. With the middle
  // point 1 away, a gap of 0.05 is dropped even if `tol` is smaller.
  const auto returnsToStart = [&](int count) {
    const double gap = points[0].DistanceTo(points[count - 1]);
    return gap < tol || gap < 0.1 * points[0].DistanceTo(points[count / 2]);
  };
  int count = points.size();
  while (count >= 3 && returnsToStart(count)) --count;
  if (count < 3) return {};

  const KLOVPoint3D& a = points[0];
  const KLOVPoint3D& b = points[count / 2];
  const KLOVPoint3D& c = points[count - 1];
  const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(b - a, c - b);
  if (!check(normal.Length() >= Gk_Def::FuzzPos, kCollinearPoints)) return {};
  const KLOVPoint3D axis = normal.Normalize();
  const KLOVEllipse3DHandle circle = fitCircle(axis, a, b, c, snapper);
  if (!circle) return {};

  const KLOVEllipseDef3D& def = circle->definition();
  // Lying on the sphere and in the plane through a together means lying on the circle. The points
  // dropped from the tail are tested here too.
  for (const KLOVPoint3D& point : points) {
    const bool isOnSphere = Gk_Func::equal(point.DistanceTo(def.center()), def.majorRadius(), tol);
    if (!isOnSphere || std::abs((point - a) * axis) > tol) return {};
  }
  return circle;
}

KLOVEllipse3DHandle KLOVEllipseUtil::fitEllipse(const KLOVPoint3D&, const KLOVPolygon3D&, KLOVSnapper3D*, double) {
  fail(kFitNotProvided);
  return {};
}

double KLOVEllipseUtil::mapAngle(double angle, const Gk_Domain& domain) {
  if (!check(std::isfinite(domain.length()))) return 0.0;
  double low = domain.low();
  double length = domain.length();
  double piecesBefore = 0.0;
  // Halves the domain until a piece spans at most three quarters of a turn, which keeps the
  // tangent below finite. The count of earlier pieces doubles each time, since those are split as
  // well.
  while (!Gk_Func::lesseq(length, 1.5 * kPi, Gk_Def::FuzzPos)) {
    length *= 0.5;
    piecesBefore *= 2.0;
    if (!Gk_Func::lesseq(angle, low + length, Gk_Def::FuzzPos)) {
      low += length;
      piecesBefore += 1.0;
    }
  }
  // Each piece covers a width of 2 · tan(length / 4), so the values join without a jump. For the
  // domain 0 to 2π the pieces are π long: 0 maps to −1, π to 1, 1.5π to 0 + 2 = 2 and 2π to 3.
  return std::tan(0.5 * (angle - low - 0.5 * length)) + piecesBefore * 2.0 * std::tan(0.25 * length);
}
