/*
 * Evaluates and inverts bounded curve pieces through rays, which cache a position and a tangent. A
 * ray made from a parameter calls the curve at the first pos() or tangent(), while one made by
 * inversion is filled at once and then moved towards the arc's domain. Both paths store their
 * result through take().
 */
#include "surfaces/gk_arc.h"

#include <array>
#include <cmath>
#include <utility>

using klov::detail::check;

namespace {

/// `t` moved by the fewest whole periods into `domain`, or else to just above it.
double shiftByPeriods(const Gk_Domain& domain, double t, double period) {
  // Rounding up can overshoot a domain shorter than the period, and the next step then lifts the
  // value back. With negligible tolerance, domain 0 to 1 and period 4, 9.5 drops three periods to
  // -2.5 and rises one to 1.5.
  if (domain.isAbove(t)) t -= period * std::ceil((t - domain.high() - domain.tolerance()) / period);
  if (domain.isBelow(t)) t += period * std::ceil((domain.low() - domain.tolerance() - t) / period);
  return t;
}

}  // namespace

// Delegating first leaves a usable ray at the low end for the early returns below.
Gk_Ray3::Gk_Ray3(const Gk_Arc3* arc, KLOVPoint3D p) : Gk_Ray3(arc, arc ? arc->domain().low() : 0.0) {
  if (!arc || !arc->isDefined() || !check(p.IsFinite())) return;
  KLOVCurveDerivatives3D foot(2);
  _parameter = arc->getCurve()->invert(p, &foot);
  take(foot);
  // Must follow take(), since the shift is judged against the stored position and tangent.
  shiftTowardsArc();

  const Gk_Domain& domain = arc->domain();
  const bool isOpen = arc->start().DistanceTo(arc->end()) > Gk_Def::FuzzPos;
  if (isOpen && (domain.isBelow(_parameter) || domain.isAbove(_parameter))) {
    *this = Gk_Ray3(arc, p.DistanceTo(arc->start()) <= p.DistanceTo(arc->end()) ? domain.low() : domain.high());
  }
}

double Gk_Ray3::par() const {
  check(_hasParameter);
  return _parameter;
}

KLOVPoint3D Gk_Ray3::pos() {
  evaluate();
  return _position;
}

KLOVPoint3D Gk_Ray3::tangent() {
  evaluate();
  return _tangent;
}

void Gk_Ray3::evaluate() {
  if (_isEvaluated || !_arc) return;
  // Preset to the start point and a zero tangent, which remain the answer when there is no defined
  // curve to overwrite them.
  std::array<KLOVPoint3D, 2> storage{_arc->start(), KLOVPoint3D()};
  KLOVCurveDerivatives3D derivatives{std::span<KLOVPoint3D>(storage)};
  if (_arc->isDefined()) _arc->getCurve()->eval(_parameter, &derivatives);
  take(derivatives);
}

void Gk_Ray3::take(const KLOVCurveDerivatives3D& derivatives) {
  _position = derivatives[0];
  _tangent = derivatives[1];
  _isEvaluated = true;
}

void Gk_Ray3::shiftTowardsArc() {
  const double period = _arc->getCurve()->principalRange().length();
  if (!(period > 0.0)) return;
  Gk_Ray3 shifted(_arc, shiftByPeriods(_arc->domain(), _parameter, period));
  // An infinite period multiplies a zero count into NaN, which the finiteness test rejects.
  if (shifted._parameter == _parameter || !std::isfinite(shifted._parameter)) return;

  // An open B-spline has a principal range too, but does not repeat after it.
  const double rounding = Gk_Def::FuzzReal * (_position.Length() + _tangent.Length() * std::abs(shifted._parameter));
  // Accepts the shift only if the curve really repeats there. The allowance grows with the
  // coordinates and with speed times parameter, as rounding does.
  if (shifted.pos().DistanceTo(_position) <= Gk_Def::FuzzPos + rounding) *this = shifted;
}

Gk_Arc3::Gk_Arc3(const KLOVCurve3DHandle& curve, const Gk_Domain& domain) : Gk_Arc3(curve, domain, {}, {}) {
  if (!curve.IsValid() || !check(std::isfinite(domain.length()))) return;
  _start = curve->eval(domain.low(), nullptr);
  _end = curve->eval(domain.high(), nullptr);
}

Gk_Arc3::Gk_Arc3(const KLOVCurve3DHandle& curve, const Gk_Domain& domain, const KLOVPoint3D& start,
                 const KLOVPoint3D& end)
    : _curve(curve), _domain(domain), _start(start), _end(end) {
  check(isDefined());
}

Gk_Arc3::~Gk_Arc3() = default;

void Gk_Arc3::negate() {
  if (isDefined()) _curve->negate();
  // Domain and end points must turn with the curve, or start() would no longer match the low
  // parameter.
  _domain = -_domain;
  std::swap(_start, _end);
}

KLOVResult Gk_Arc3::GetBoundingBox(Gk_Domain domain, KLOVBox3D& box) const {
  return isDefined() ? _curve->GetBoundingBox(domain, box) : box.Set(_start, _start, Gk_Def::FuzzKnot);
}

KLOVBSplineDef3D Gk_Arc3::bspline(double tolerance) const {
  return isDefined() ? _curve->bspline(_domain, tolerance, nullptr) : KLOVBSplineDef3D();
}

void Gk_Arc3::dump(KLOVStreamFormatter&) const {}

Gk_Ray3 Gk_Arc3::eval(double t) const { return {this, check(std::isfinite(t)) ? t : _domain.low()}; }
