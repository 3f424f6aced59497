#include "surfaces/gk_cone.h"

#include <array>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"
#include "surfaces/gk_surfsearch.h"

using klov::detail::Angle;
using klov::detail::check;

namespace {

constexpr const char* kDefinitionSource = "gk_conedef";

/// What one unit of u does to the base ellipse.
struct Taper {
  explicit Taper(const Gk_Cone3Def& cone)
      : growth(cone.inclineScale() * cone.halfSine() / cone.base().majorRadius()),
        shift(cone.base().normal() * (-cone.halfCosine() * cone.inclineScale())) {}

  double growth;  ///< As a fraction of the base's size.
  KLOVPoint3D shift;
};

/// The parameters of the point of the generator at `v` that is nearest to `p`.
KLOVPoint2D footOnGenerator(const Gk_Cone3Def& cone, const KLOVPoint3D& p, double v) {
  const KLOVEllipseDef3D& base = cone.base();
  const Taper taper(cone);
  const KLOVPoint3D radius = Angle(v).turn(base.majorAxis(), base.minorAxis());
  const KLOVPoint3D generator = radius * taper.growth + taper.shift;
  return {(p - base.center() - radius) * generator / generator.SquaredLength(), v};
}

}  // namespace

Gk_Cone3Def::Gk_Cone3Def(const KLOVEllipseDef3D& base, double halfCosine, double halfSine, double inclineScale,
                         bool isCylinder)
    : _base(base),
      _halfCosine(halfCosine),
      _halfSine(halfSine),
      _inclineScale(inclineScale),
      _isCylinder(isCylinder || Gk_Func::equal(halfSine, 0.0, Gk_Def::FuzzReal)) {}

Gk_Cone3Def::Gk_Cone3Def(const Gk_Cone3Def& other)
    : Gk_Cone3Def(other._base, other._halfCosine, other._halfSine, other._inclineScale, other._isCylinder) {
  _coneRadiusWasZero = other._coneRadiusWasZero;
}

KLOVPoint3D Gk_Cone3Def::getApex() const {
  check(!_isCylinder, kDefinitionSource);
  return _base.center() + _base.normal() * (_base.majorRadius() * _halfCosine / _halfSine);
}

void Gk_Cone3Def::apply(const KLOVMorph3D& morph) {
  _base.apply(morph);

  // A mirror would turn the base's normal away from the apex.
  if (morph.isMirror()) _base.reverseMinorAxis();
}

void Gk_Cone3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Cone :");
  const KLOVStreamFormatter::Indent indent(out);
  out << _base << KLOVStreamFormatter::endl;
  out.line("Cosine: ", _halfCosine, "Sine: ", _halfSine);
}

Gk_BaseSurface3Handle Gk_Cone3::clone() const { return new Gk_Cone3(*this); }

KLOVPoint3D Gk_Cone3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  check(!(halfSine() < 0.0 || halfCosine() < 0.0));
  const Taper taper(*this);
  const double u = uv[0];
  const Angle v(uv[1]);
  const auto derivative = [&](int i, int j) {
    if (i > 1) return KLOVPoint3D();
    const KLOVPoint3D radius = v.turn(base().majorAxis(), base().minorAxis(), j);
    const KLOVPoint3D across = radius * (i == 0 ? 1.0 + taper.growth * u : taper.growth);
    if (j > 0) return across;
    return i == 0 ? base().center() + across + taper.shift * u : across + taper.shift;
  };
  const KLOVPoint3D point = derivative(0, 0);
  if (frame) frame->fill(derivative);
  return point;
}

KLOVPoint2D Gk_Cone3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!klov::detail::checkOrClear(p.IsFinite(), frame)) return {};
  const auto footAt = [&](double v) { return footOnGenerator(*this, p, v); };
  const KLOVPoint2D xy = klov::detail::coordinatesAlong(base().majorAxis(), base().minorAxis(), p - base().center());
  const double angle = Gk_Func::atan2(xy[1], xy[0]);

  // Beyond the apex a generator runs on the other side of the axis. A flat cone has no beyond.
  const Taper taper(*this);
  const bool isBeyondApex = taper.growth * ((p - base().center()) * taper.shift) < -taper.shift.SquaredLength();
  const KLOVPoint2D guess = footAt(isBeyondApex ? angle + Gk_Def::KLOVPI : angle);

  if (klov::detail::spanCircle(base().majorAxis(), base().minorAxis())) {
    if (frame) eval(guess, frame);
    return guess;
  }
  klov::detail::SurfaceSearch search(*this, p);
  search.descendFrom(guess);
  search.scan(Gk_Domain(-Gk_Def::KLOVPI, Gk_Def::KLOVPI), footAt);
  return search.finish(frame);
}

KLOVBSplineNetDef3D Gk_Cone3::bspline(const Gk_Span& span, const Gk_ApproxInfo*,
                                      Gk_SurfApproxInfoHandle* record) const {
  if (!check(span.isProper())) return {};
  const Gk_NurbsConic conic(klov::detail::kQuarterTurn);
  const std::array<double, 2> ends{span.uDomain().low(), span.uDomain().high()};
  KLOVBSplineNetDef3D net = conic.bsplineVConic(this, span, ends.data(), ends.size(), Gk_LinMap());
  if (net.uSize() > 0) {
    klov::detail::recordNet(record, {span.uDomain(), net.vKnots().domain()}, span, Gk_ApproxInfo::Rational);
  }
  return net;
}

KLOVResult Gk_Cone3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_Cone3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVDynamicArray<Gk_SurfacePole> Gk_Cone3::getPoles() const {
  if (halfSine() == 0.0) return {};
  const double u = -1.0 / Taper(*this).growth;
  return {Gk_SurfacePole(getApex(), {u, 0.0}, {u, KLOV2PI})};
}
