#include "surfaces/gk_cone.h"

#include <array>
#include <cmath>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVQuadricFoot.h"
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

  // Over a base without an inside, a cylinder's generators have no length.
  const double speed = generator.SquaredLength();
  return {speed > 0.0 ? (p - base.center() - radius) * generator / speed : 0.0, v};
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
  const auto finish = [&](const KLOVPoint2D& uv) {
    // A point whose offset from the base exceeds the largest number has no parameters to compute.
    if (!klov::detail::checkOrClear(uv.IsFinite(), frame)) return KLOVPoint2D();
    if (frame) eval(uv, frame);
    return uv;
  };
  const KLOVPoint3D offset = p - base().center();
  const Taper taper(*this);

  // The generator at the angle of p, and beyond the apex the one that runs on to it from the other side of the axis.
  // On a circular cone it is the nearest. A flat cone has no beyond.
  const auto towardsP = [&] {
    const KLOVPoint2D xy =
        klov::detail::coordinatesAlong(base().majorAxis(), base().minorAxis(), klov::detail::scaledToUnit(offset));
    const double angle = Gk_Func::atan2(xy[1], xy[0]);
    const bool isBeyondApex = taper.growth * (offset * taper.shift) < -taper.shift.SquaredLength();
    return footAt(isBeyondApex ? angle + Gk_Def::KLOVPI : angle);
  };
  if (klov::detail::spanCircle(base().majorAxis(), base().minorAxis())) return finish(towardsP());

  const klov::detail::PrincipalAxes axes(base());
  if (!axes.isProper()) {
    // A base without an inside spans a pair of planes, or a line.
    klov::detail::SurfaceSearch search(*this, p);
    search.descendFrom(towardsP());
    search.scan(Gk_Domain(-Gk_Def::KLOVPI, Gk_Def::KLOVPI), footAt);
    const KLOVPoint2D found = search.best();
    const double turn = 1.0 + taper.growth * found[0] < 0.0 ? Gk_Def::KLOVPI : 0.0;
    return finish({found[0], std::remainder(found[1] - turn, KLOV2PI) + turn});
  }

  // A cylinder stands upright on its base, so the nearest generator runs through the base's nearest point.
  if (taper.growth == 0.0) return finish(footAt(axes.nearestAngle(offset)));

  // Seen from the apex, with the last coordinate running towards the base, the cone is x²/a² + y²/b² = z²/h².
  const double height = base().majorRadius() * halfCosine() / halfSine();
  const auto [x, y] = axes.coordinatesOf(offset);
  const double a = axes.majorRadius;
  const double b = axes.minorRadius;
  const klov::detail::CentralQuadric<3> cone{{a * a, b * b, -height * height}, 0.0};
  const auto foot = klov::detail::nearestOnQuadric(cone, {x, y, height - offset * base().normal()});
  if (foot[0] == 0.0 && foot[1] == 0.0) return finish(towardsP());

  // Beyond the apex the generator at v runs in the direction of v + π.
  const double towards = axes.angleTowards(foot[0], foot[1]);
  return finish(footAt(foot[2] < 0.0 ? towards + Gk_Def::KLOVPI : towards));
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
