#include "surfaces/gk_ellipsoid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVQuadricFoot.h"
#include "surfaces/gk_eigensolver.h"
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

/// Unit vectors along the axes of an ellipsoid, perpendicular to each other, and the squares of its semi-axes along
/// them.
struct PrincipalFrame {
  std::array<KLOVPoint3D, 3> axes;
  std::array<double, 3> squares;
};

/// Nothing for an ellipsoid so flat that it is nearly a disc or a segment.
std::optional<PrincipalFrame> principalFrame(const Gk_Ellipsoid3Def& ellipsoid) {
  constexpr double kLeastShare = 1e-12;
  const std::array<KLOVPoint3D, 3> given{ellipsoid.X(), ellipsoid.Y(), ellipsoid.Z()};
  const auto isPerpendicular = [&](int i, int j) {
    return std::abs(given[i] * given[j]) <= Gk_Def::FuzzReal * given[i].Length() * given[j].Length();
  };
  PrincipalFrame frame;
  if (isPerpendicular(0, 1) && isPerpendicular(1, 2) && isPerpendicular(2, 0)) {
    for (int i = 0; i < 3; ++i) {
      frame.axes[i] = given[i].Normalize();
      frame.squares[i] = given[i].SquaredLength();
    }
  } else {
    // The points centre + A·w with |w| = 1, where A has the columns X, Y and Z, are those with
    // (x − centre)ᵀ (A·Aᵀ)⁻¹ (x − centre) = 1.
    KLOVMatrixOfdouble outer(3, 3);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (const KLOVPoint3D& axis : given) outer.elem(i, j) += axis[i] * axis[j];
      }
    }
    Gk_EigenSolver solver(outer);
    solver.solve();
    const KLOVDynamicArray<double> values = solver.eigenValues();
    const KLOVMatrixOfdouble vectors = solver.eigenVectors();
    for (int i = 0; i < 3; ++i) {
      frame.axes[i] = {vectors.elem(0, i), vectors.elem(1, i), vectors.elem(2, i)};
      frame.squares[i] = values[i];
    }
  }
  const auto [least, most] = std::minmax_element(frame.squares.begin(), frame.squares.end());
  if (!(*least > kLeastShare * *most) || !std::isfinite(*most)) return std::nullopt;
  return frame;
}

KLOVPoint3D nearestPoint(const KLOVPoint3D& centre, const PrincipalFrame& frame, const KLOVPoint3D& p) {
  const KLOVPoint3D offset = p - centre;
  std::array<double, 3> along;
  for (int i = 0; i < 3; ++i) along[i] = offset * frame.axes[i];
  const auto foot = klov::detail::nearestOnQuadric<3>({frame.squares, 1.0}, along);
  KLOVPoint3D point = centre;
  for (int i = 0; i < 3; ++i) point += frame.axes[i] * foot[i];
  return point;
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

  // On a sphere the nearest point lies in the direction of p.
  const bool isSphere = spanCircle(X(), Y()) && spanCircle(Y(), Z()) && spanCircle(Z(), X());
  const std::optional<PrincipalFrame> principal = isSphere ? std::nullopt : principalFrame(*this);
  const KLOVPoint2D uv = principal  ? anglesTowards(*this, nearestPoint(cen(), *principal, p))
                         : isSphere ? anglesTowards(*this, p)
                                    : searchFrom(*this, p, anglesTowards(*this, p));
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
