#include "surfaces/gk_ellipsoid.h"

#include <cmath>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"
#include "surfaces/gk_surfsearch.h"

using klov::detail::Angle;
using klov::detail::spanCircle;

namespace {

/// The longitude and latitude of the surface point that lies in the direction of `p`, seen from the centre.
KLOVPoint2D anglesTowards(const Gk_Ellipsoid3Def& ellipsoid, const KLOVPoint3D& p) {
  const auto volume = [](const KLOVPoint3D& a, const KLOVPoint3D& b, const KLOVPoint3D& c) {
    return a * KLOVPoint3D::VectorProduct(b, c);
  };
  const KLOVPoint3D offset = p - ellipsoid.cen();

  // Cramer's rule, of whose divisor the angles need only the sign.
  const double sign = volume(ellipsoid.X(), ellipsoid.Y(), ellipsoid.Z()) < 0.0 ? -1.0 : 1.0;
  const double x = sign * volume(offset, ellipsoid.Y(), ellipsoid.Z());
  const double y = sign * volume(offset, ellipsoid.Z(), ellipsoid.X());
  const double z = sign * volume(offset, ellipsoid.X(), ellipsoid.Y());
  return {Gk_Func::atan2(y, x), Gk_Func::atan2(z, std::hypot(x, y))};
}

KLOVPoint2D searchFrom(const Gk_Ellipsoid3& ellipsoid, const KLOVPoint3D& p, const KLOVPoint2D& guess) {
  klov::detail::SurfaceSearch search(ellipsoid, p);
  search.descendFrom(guess);

  // On a plane of symmetry the descent may rest on a saddle.
  const Gk_Domain turn(-Gk_Def::KLOVPI, Gk_Def::KLOVPI);
  search.scan(turn, [v = search.best()[1]](double u) { return KLOVPoint2D(u, v); });
  search.scan(turn, [u = search.best()[0]](double v) { return KLOVPoint2D(u, v); });

  // It may also have crossed the seam or a pole.
  const Angle u(search.best()[0]);
  const Angle v(search.best()[1]);
  const double side = v.cos() < 0.0 ? -1.0 : 1.0;
  return {Gk_Func::atan2(side * u.sin(), side * u.cos()), Gk_Func::atan2(v.sin(), side * v.cos())};
}

}  // namespace

void Gk_Ellipsoid3Def::apply(const KLOVMorph3D& morph) {
  _centre.Transform(morph, false);
  for (KLOVPoint3D* axis : {&_x, &_y, &_z}) axis->Transform(morph, true);
}

void Gk_Ellipsoid3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Ellipsoid :");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("X Axis ", _x);
  out.line("Y Axis ", _y);
  out.line("Z Axis ", _z);
  out.line("Center ", _centre);
}

Gk_BaseSurface3Handle Gk_Ellipsoid3::clone() const { return new Gk_Ellipsoid3(*this); }

KLOVPoint3D Gk_Ellipsoid3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const Angle u(uv[0]);
  const Angle v(uv[1]);
  const auto derivative = [&](int i, int j) {
    const KLOVPoint3D fromCentre = v.turn(u.turn(X(), Y(), i), i == 0 ? Z() : KLOVPoint3D(), j);
    return i + j == 0 ? cen() + fromCentre : fromCentre;
  };
  if (frame) frame->fill(derivative);
  return derivative(0, 0);
}

KLOVPoint2D Gk_Ellipsoid3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!klov::detail::checkOrClear(p.IsFinite(), frame)) return {};
  const bool isSphere = spanCircle(X(), Y()) && spanCircle(Y(), Z()) && spanCircle(Z(), X());
  const KLOVPoint2D guess = anglesTowards(*this, p);
  const KLOVPoint2D uv = isSphere ? guess : searchFrom(*this, p, guess);
  if (frame) eval(uv, frame);
  return uv;
}

KLOVBSplineNetDef3D Gk_Ellipsoid3::bspline(const Gk_Span& span, const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const {
  return Gk_NurbsConic(klov::detail::kQuarterTurn).bsplineUVConic(this, span);
}

KLOVResult Gk_Ellipsoid3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_Ellipsoid3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVSnapper3D* Gk_Ellipsoid3::getSnapper() const { return new KLOVEllipsoidSnapper3D(this); }

bool KLOVEllipsoidSnapper3D::snapPoint(KLOVPoint3D* point) {
  if (!_ellipsoid || !point || !getCntl()) return false;
  if (snapOnto(_ellipsoid->cen(), point)) return true;
  const KLOVPoint3D direction = (*point - _ellipsoid->cen()).Normalize();
  const double offAxis = KLOVPoint3D::VectorProduct(direction, _ellipsoid->Z().Normalize()).Length();
  return offAxis > getCntl()->getVecTol() && snapOnto(_ellipsoid->eval(_ellipsoid->invert(*point)), point);
}
