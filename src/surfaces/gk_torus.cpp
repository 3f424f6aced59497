/*
 * Builds a torus point as the centre, plus a radius of the major circle turned by u, plus a tube
 * vector turned by v, and derives the rest from that sum. Inversion computes candidate angles in
 * closed form and lets `eval` decide between them, so it needs no iteration. The poles are the
 * angles v at which the tube's reach cancels the major radius.
 */
#include "surfaces/gk_torus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVQuadricFoot.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"

using klov::detail::Angle;

namespace {

Gk_Torus3Def::Type typeOf(bool crossesAxis, bool isOuter) {
  // Radii that are equal do not cross: major 2 and minor 2 give `Ordinary` whatever `isOuter`
  // says, while minor 3 gives one of the two parts.
  if (!crossesAxis) return Gk_Torus3Def::Ordinary;
  return isOuter ? Gk_Torus3Def::OuterPart : Gk_Torus3Def::InnerPart;
}

}  // namespace

Gk_Torus3Def::Gk_Torus3Def(const KLOVEllipseDef3D& circle, double minorRadius, bool isOuter)
    : _base(circle), _minorRadius(minorRadius), _type(typeOf(minorRadius > circle.majorRadius(), isOuter)) {}

Gk_Torus3Def::Gk_Torus3Def(const KLOVPoint3D& center, const KLOVPoint3D& axis, const KLOVPoint3D& major,
                           double minorRadius, bool isOuter)
    : _base(center, major, KLOVPoint3D::VectorProduct(axis.Normalize(), major)),
      _minorRadius(minorRadius),
      _type(typeOf(minorRadius - Gk_Def::FuzzReal > major.Length(), isOuter)) {}

void Gk_Torus3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Torus :");
  const KLOVStreamFormatter::Indent indent(out);
  _base.dump(out);
  out.line("Minor Radius: ", _minorRadius);
}

void Gk_Torus3Def::apply(const KLOVMorph3D& morph) {
  _base.apply(morph);
  _minorRadius *= morph.scaleFactor();
}

Gk_BaseSurface3Handle Gk_Torus3::clone() const { return new Gk_Torus3(*this); }

KLOVPoint3D Gk_Torus3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const Angle u(uv[0]);
  const Angle v(uv[1]);
  // `radius` is as long as the major radius, so this ratio brings it to the tube's: for radii 4
  // and 1 it is 0.25, and the point at v = 0 lies 4 + 1 = 5 from the centre.
  const double tubeRatio = minorRadius() / base().majorRadius();
  const KLOVPoint3D up = base().normal() * minorRadius();
  const auto derivative = [&](int i, int j) {
    const KLOVPoint3D radius = u.turn(base().majorAxis(), base().minorAxis(), i);
    // `up` does not depend on u, so it drops out of each derivative in u. The centre and `radius`
    // do not depend on v, so for j > 0 the tube term is all that remains.
    const KLOVPoint3D tube = v.turn(radius * tubeRatio, i == 0 ? up : KLOVPoint3D(), j);
    if (j > 0) return tube;
    return i == 0 ? base().center() + radius + tube : radius + tube;
  };
  if (frame) frame->fill(derivative);
  return derivative(0, 0);
}

KLOVPoint2D Gk_Torus3::invert(const KLOVPoint3D& target, Gk_Flat3* frame) const {
  const KLOVPoint3D offset = target - base().center();
  if (!klov::detail::checkOrClear(target.IsFinite() && offset.IsFinite(), frame)) return {};
  // Seen from far away the nearest point depends on the direction alone, and from there no distance overflows. The
  // candidates then tie, and the first, which faces the point, is kept.
  const double size = base().majorRadius() + std::abs(minorRadius());
  const KLOVPoint3D p = base().center() + klov::detail::broughtNear(offset, size);
  const double nearestAngle = KLOVEllipse3D(base()).invert(p, nullptr);
  KLOVPoint2D best;
  double leastDistance = std::numeric_limits<double>::infinity();

  // A tube that crosses the axis reaches `p` from the opposite side of the circle too.
  for (const double u : {nearestAngle, nearestAngle + Gk_Def::KLOVPI}) {
    const KLOVPoint3D radius = Angle(u).turn(base().majorAxis(), base().minorAxis());
    const KLOVPoint3D offset = p - base().center() - radius;
    // The height over the circle's plane against the distance outwards: an offset of 2 in both
    // gives π/4.
    const double tubeAngle = Gk_Func::atan2(offset * base().normal(), offset * radius.Normalize());
    // For a negative minor radius the tube point at `tubeAngle` lies on the far side, and the one
    // half a turn on is the nearer.
    for (const double v : {tubeAngle, tubeAngle + Gk_Def::KLOVPI}) {
      const double distance = eval({u, v}).DistanceTo(p);
      if (distance < leastDistance) {
        best = {u, v};
        leastDistance = distance;
      }
    }
  }
  if (frame) eval(best, frame);
  return best;
}

KLOVBSplineNetDef3D Gk_Torus3::bspline(const Gk_Span& span, const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const {
  return Gk_NurbsConic(klov::detail::kQuarterTurn).bsplineUVConic(this, span);
}

KLOVResult Gk_Torus3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_Torus3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVDynamicArray<Gk_SurfacePole> Gk_Torus3::getPoles() const {
  if (type() == Ordinary) return {};

  // Rounding in `apply` may have made the tube of a borderline torus the narrower of the two.
  const double fromInnerEquator = std::acos(std::min(base().majorRadius() / minorRadius(), 1.0));
  const auto poleAt = [this](double v) {
    // The whole turn in u collapses here, so any u would name the point.
    return Gk_SurfacePole(eval({klov::detail::kQuarterTurn, v}), {0.0, v}, {KLOV2PI, v});
  };
  return {poleAt(Gk_Def::KLOVPI - fromInnerEquator), poleAt(Gk_Def::KLOVPI + fromInnerEquator)};
}
