#include "surfaces/gk_offsetnormal.h"

#include <algorithm>
#include <cmath>

#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_torus.h"

namespace klov::detail {

namespace {

/// Below this ratio of the tangents' parallelogram to the square on its longer side, rounding decides the normal.
constexpr double kLeastTangentArea = 1e-9;

KLOVPoint3D cross(const KLOVPoint3D& a, const KLOVPoint3D& b) { return KLOVPoint3D::VectorProduct(a, b); }

/// Visits the innermost definition, which gives all offsets above it their normal.
class InnermostVisitor : public Gk_SurfaceType3Callback {
 public:
  using Gk_SurfaceType3Callback::doCallback;
  void doCallback(const Gk_OffsetSurface3Def& def, bool) override {
    if (def.ReferenceSurface().IsValid()) visit(*def.ReferenceSurface());
  }

  void visit(const Gk_BaseSurface3& surface) {
    if (surface.GetGkSurfaceType3() != Gk_SurfaceType3::NoType) surface.traverse(this);
  }
};

/// Finds parameters in the thick of the innermost definition, as seen from a given point.
class InnerPoint : public InnermostVisitor {
 public:
  explicit InnerPoint(const KLOVPoint2D& from) : _from(from), _inner(from) {}

  const KLOVPoint2D& inner() const { return _inner; }

  using InnermostVisitor::doCallback;
  void doCallback(const Gk_Cone3Def&, bool) override { found(local() + KLOVPoint2D(1.0, 0.0)); }
  void doCallback(const Gk_Ellipsoid3Def&, bool) override { foundAtAngle(0.0); }
  void doCallback(const Gk_Torus3Def& def, bool) override {
    foundAtAngle(def.type() == Gk_Torus3Def::InnerPart ? Gk_Def::KLOVPI : 0.0);
  }
  void doCallback(const Gk_BSSurface3Def& def, bool) override { found((def.span().low() + def.span().high()) * 0.5); }
  void doCallback(const Gk_SpunSurface3Def& def, bool) override {
    if (!def.RevolvedCurve().IsValid()) return;
    const Gk_Domain meant = def.getSpinCurveDomain();
    const Gk_Domain profile = meant.isProper() ? meant : def.RevolvedCurve()->principalRange();
    found({profile.isProper() ? profile.locate(0.5) : local()[0] + 1.0, local()[1]});
  }

 private:
  KLOVPoint2D local() const { return _map.invert(_from); }
  void found(const KLOVPoint2D& uv) { _inner = _map.apply(uv); }
  void foundAtAngle(double v) { found({local()[0], local()[1] - std::remainder(local()[1] - v, KLOV2PI)}); }

  KLOVPoint2D _from;
  KLOVPoint2D _inner;
};

/// From a regular frame of size 4, by differentiating Su × Sv = area·N.
Gk_Flat3 regularOffsetDerivatives(const Gk_Flat3& frame, double distance) {
  const auto s = [&](int i, int j) -> const KLOVPoint3D& { return frame.derivative(i, j); };
  const KLOVPoint3D n = cross(s(1, 0), s(0, 1));
  const KLOVPoint3D nU = cross(s(2, 0), s(0, 1)) + cross(s(1, 0), s(1, 1));
  const KLOVPoint3D nV = cross(s(1, 1), s(0, 1)) + cross(s(1, 0), s(0, 2));
  const KLOVPoint3D nUV = cross(s(2, 1), s(0, 1)) + cross(s(2, 0), s(0, 2)) + cross(s(1, 0), s(1, 2));

  const KLOVPoint3D unit = n.Normalize();
  const auto turn = [&](const KLOVPoint3D& change) { return (change - unit * (unit * change)) / n.Length(); };
  const KLOVPoint3D unitU = turn(nU);
  const KLOVPoint3D unitV = turn(nV);
  const KLOVPoint3D unitUV = turn(nUV - unitV * (unit * nU) - unitU * (unit * nV)) - unit * (unitU * unitV);

  const double d = unit * frame.normal() < 0.0 ? -distance : distance;
  Gk_Flat3 result(s(0, 0) + unit * d, s(1, 0) + unitU * d, s(0, 1) + unitV * d);
  result.setDerivative(1, 1, s(1, 1) + unitUV * d);
  return result;
}

}  // namespace

bool hasNormal(const Gk_Flat3& frame) {
  const double longer = std::max(frame.uDeriv().SquaredLength(), frame.vDeriv().SquaredLength());
  return cross(frame.uDeriv(), frame.vDeriv()).Length() > kLeastTangentArea * longer;
}

KLOVPoint2D stepInside(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv) {
  InnerPoint visitor(uv);
  visitor.visit(surface);
  return visitor.inner() - uv;
}

KLOVPoint3D unitNormal(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, const Gk_Flat3& frame) {
  // An offset has put that normal into the frame already; to search again would multiply the work at every level.
  if (!hasNormal(frame) && surface.GetGkSurfaceType3() != Gk_SurfaceType3::Offset) {
    // A tangent that vanishes to a higher order needs a longer step; bounds may allow only the other side.
    const KLOVPoint2D step = stepInside(surface, uv);
    Gk_Flat3 inside(2);
    for (const double fraction : {1e-8, 1e-6, 1e-4, 1e-2, -1e-8, -1e-4}) {
      surface.eval(uv + step * fraction, &inside);
      if (hasNormal(inside)) return inside.normal().Normalize();
    }
  }
  return frame.normal().Normalize();
}

bool mirrorFlipsNormal(const Gk_BaseSurface3& surface) {
  InnermostVisitor visitor;
  visitor.visit(surface);
  // These reverse v to keep turning right-handedly about their axis, which undoes the mirror's flip.
  const Gk_SurfaceType3::Enum kind = visitor.type.getType();
  return kind != Gk_SurfaceType3::Cone && kind != Gk_SurfaceType3::Torus && kind != Gk_SurfaceType3::Spun;
}

Gk_Flat3 offsetDerivatives(const Gk_BaseSurface3& surface, double distance, const KLOVPoint2D& uv) {
  Gk_Flat3 frame(4);
  surface.eval(uv, &frame);
  if (hasNormal(frame)) return regularOffsetDerivatives(frame, distance);

  // Right beside a pole the normal's derivatives drown in rounding, so they are extrapolated from further inside.
  Gk_Flat3 result(frame.location() + unitNormal(surface, uv, frame) * distance, frame.uDeriv(), frame.vDeriv());
  const KLOVPoint2D step = stepInside(surface, uv) * 1e-4;
  Gk_Flat3 further(4);
  surface.eval(uv + step, &frame);
  surface.eval(uv + step * 2.0, &further);
  if (!hasNormal(frame) || !hasNormal(further)) return result;
  const Gk_Flat3 first = regularOffsetDerivatives(frame, distance);
  const Gk_Flat3 second = regularOffsetDerivatives(further, distance);
  result.fill([&](int i, int j) { return first.derivative(i, j) * 2.0 - second.derivative(i, j); });
  return result;
}

}  // namespace klov::detail
