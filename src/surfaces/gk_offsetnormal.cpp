#include "surfaces/gk_offsetnormal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_surface.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_torus.h"

namespace klov::detail {

namespace {

/// Below this ratio of the tangents' parallelogram to the square on its longer side, the derivatives of the normal,
/// which divide by that area, keep too few digits to steer a descent.
constexpr double kLeastTangentArea = 1e-9;

/// Above this ratio the tangents span a plane on any model that double can hold; below it, their rounding is weighed.
constexpr double kClearTangentArea = 1e-6;

/// How many times the rounding of the point's coordinates a tangent must be for its direction to be taken as it is.
constexpr double kClearOfRounding = 1e6;

/// How many times the rounding of one coordinate a tangent may take from the blends that form it.
constexpr double kTangentRounding = 16.0;
/// Of the parameters: a step inside this short is the rounding of the middle of the domain, which it leads to.
constexpr double kMiddleRounding = 1e-12;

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
    found({profile.isProper() ? nearestCopy(*def.RevolvedCurve(), profile.locate(0.5)) : local()[0] + 1.0, local()[1]});
  }

 private:
  KLOVPoint2D local() const { return _map.invert(_from); }
  void found(const KLOVPoint2D& uv) { _inner = _map.apply(uv); }
  void foundAtAngle(double v) { found({local()[0], local()[1] - std::remainder(local()[1] - v, KLOV2PI)}); }

  /// Of a profile that repeats, the copy of `middle` nearest to where the step starts. Parameters may run on into the
  /// next period, where the same points lie; a pole there is the edge of that period's copy of the part that is meant,
  /// and is approached from it.
  double nearestCopy(const KLOVCurve3D& profile, double middle) const {
    const Gk_Domain period = profile.principalRange();
    if (!period.isProper()) return middle;
    const double copy = middle + period.length() * std::round((local()[0] - middle) / period.length());
    const bool repeats = profile.eval(copy, nullptr).IsWithinTolerance(profile.eval(middle, nullptr), Gk_Def::FuzzPos);
    return copy != middle && repeats ? copy : middle;
  }

  KLOVPoint2D _from;
  KLOVPoint2D _inner;
};

/// What rounding puts into a tangent of `frame` when coordinates as large as the point's change over `reach` in
/// parameters.
double tangentRounding(const Gk_Flat3& frame, double reach) {
  const double longer = std::sqrt(std::max(frame.uDeriv().SquaredLength(), frame.vDeriv().SquaredLength()));
  return kTangentRounding * std::numeric_limits<double>::epsilon() * (frame.location().Length() / reach + longer);
}

/// Whether the tangents span a plane beyond their rounding: the part of the shorter one across the longer must exceed
/// what rounding puts into a tangent.
bool hasNormalBeyondRounding(const Gk_Flat3& frame, double reach) {
  const double longer = std::sqrt(std::max(frame.uDeriv().SquaredLength(), frame.vDeriv().SquaredLength()));
  return cross(frame.uDeriv(), frame.vDeriv()).Length() > tangentRounding(frame, reach) * longer;
}

/// The limit of the normal as `uv` moves by a vanishing multiple of `inward`, from the tangents and the second
/// derivatives there: to first order Su × Sv grows by Su × ∂Sv + ∂Su × Sv along `inward`. Zero if that vanishes too,
/// or lies within what the rounding of the tangents and of their changes over the step puts into it.
KLOVPoint3D limitNormal(const Gk_Flat3& jet, const KLOVPoint2D& inward) {
  const KLOVPoint3D uTurn = jet.derivative(2, 0) * inward[0] + jet.derivative(1, 1) * inward[1];
  const KLOVPoint3D vTurn = jet.derivative(1, 1) * inward[0] + jet.derivative(0, 2) * inward[1];
  const KLOVPoint3D growth = cross(jet.uDeriv(), vTurn) + cross(uTurn, jet.vDeriv());
  const double scale = std::sqrt(std::max(jet.uDeriv().SquaredLength(), jet.vDeriv().SquaredLength()) *
                                 std::max({uTurn.SquaredLength(), vTurn.SquaredLength()}));
  const double rounding = tangentRounding(jet, inward.Length()) *
                          (jet.uDeriv().Length() + jet.vDeriv().Length() + uTurn.Length() + vTurn.Length());
  return growth.Length() > std::max(kLeastTangentArea * scale, rounding) ? growth.Normalize() : KLOVPoint3D();
}

/// 1 where the normal in the frames of `surface` is the direction of Su × Sv of those frames, −1 where it is turned
/// round: a face of reversed sense turns it, while a map turns both alike. An offset's frames hold its reference's
/// derivatives and normal, and a bounded surface's its base's.
double senseOfFrames(const Gk_BaseSurface3& surface) {
  double sense = 1.0;
  for (const Gk_BaseSurface3* inner = &surface; inner;) {
    if (const auto* face = dynamic_cast<const Gk_Surface3*>(inner)) {
      if (!face->GetFaceSense()) sense = -sense;
      inner = face->getBase().get();
    } else if (const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(inner)) {
      inner = offset->ReferenceSurface().get();
    } else if (const auto* bounded = dynamic_cast<const Gk_BoundedSurface3*>(inner)) {
      inner = bounded->getBase().get();
    } else {
      inner = nullptr;
    }
  }
  return sense;
}

/// The derivatives of the offset from a regular frame of size 4 of its reference, by differentiating Su × Sv = area·N
/// twice. The frame's point already lies `inner` along its normal from the surface whose derivatives it holds.
void regularOffsetDerivatives(const Gk_Flat3& frame, double distance, double inner, Gk_Flat3& result) {
  const auto s = [&](int i, int j) -> const KLOVPoint3D& { return frame.derivative(i, j); };
  const KLOVPoint3D n = cross(s(1, 0), s(0, 1));
  const KLOVPoint3D nU = cross(s(2, 0), s(0, 1)) + cross(s(1, 0), s(1, 1));
  const KLOVPoint3D nV = cross(s(1, 1), s(0, 1)) + cross(s(1, 0), s(0, 2));
  const KLOVPoint3D nUU = cross(s(3, 0), s(0, 1)) + cross(s(2, 0), s(1, 1)) * 2.0 + cross(s(1, 0), s(2, 1));
  const KLOVPoint3D nUV = cross(s(2, 1), s(0, 1)) + cross(s(2, 0), s(0, 2)) + cross(s(1, 0), s(1, 2));
  const KLOVPoint3D nVV = cross(s(1, 2), s(0, 1)) + cross(s(1, 1), s(0, 2)) * 2.0 + cross(s(1, 0), s(0, 3));

  // With L = |n| and N = n / L: N′ = (n′ − N·L′) / L, and N″ follows from L′ = N·n′.
  const KLOVPoint3D unit = n.Normalize();
  const auto turn = [&](const KLOVPoint3D& change) { return (change - unit * (unit * change)) / n.Length(); };
  const KLOVPoint3D unitU = turn(nU);
  const KLOVPoint3D unitV = turn(nV);
  const auto second = [&](const KLOVPoint3D& nAB, const KLOVPoint3D& nA, const KLOVPoint3D& nB,
                          const KLOVPoint3D& unitA, const KLOVPoint3D& unitB) {
    return turn(nAB - unitB * (unit * nA) - unitA * (unit * nB)) - unit * (unitA * unitB);
  };

  const double along = unit * frame.normal() < 0.0 ? -1.0 : 1.0;
  const double d = along * (distance + inner);
  result.fill([](int, int) { return KLOVPoint3D(); });
  result.setDerivative(0, 0, s(0, 0) + unit * (along * distance));
  result.setDerivative(1, 0, s(1, 0) + unitU * d);
  result.setDerivative(0, 1, s(0, 1) + unitV * d);
  result.setDerivative(1, 1, s(1, 1) + second(nUV, nU, nV, unitU, unitV) * d);
  if (result.size() < 3) return;
  result.setDerivative(2, 0, s(2, 0) + second(nUU, nU, nU, unitU, unitU) * d);
  result.setDerivative(0, 2, s(0, 2) + second(nVV, nV, nV, unitV, unitV) * d);
}

}  // namespace

double framesAlongNormal(const Gk_BaseSurface3& surface) {
  const OffsetChain chain = offsetChainOf(surface);
  const auto* bounded = dynamic_cast<const Gk_BoundedSurface3*>(chain.innermost);
  if (!bounded || !bounded->getBase().IsValid()) return chain.alongNormal;
  return chain.alongNormal + chain.normalSign * framesAlongNormal(*bounded->getBase());
}

OffsetChain offsetChainOf(const Gk_BaseSurface3& surface) {
  OffsetChain chain;
  double sign = 1.0;
  for (const Gk_BaseSurface3* inner = &surface; inner;) {
    if (const auto* face = dynamic_cast<const Gk_Surface3*>(inner)) {
      // As in the face's evaluation: a reversing map and a reversed sense each turn the normal round.
      if (face->GetFaceSense() != face->getMap().isForward()) sign = -sign;
      chain.map.compose(face->getMap(), false);
      inner = face->getBase().get();
    } else if (const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(inner)) {
      chain.alongNormal += sign * offset->offset();
      inner = offset->ReferenceSurface().get();
    } else {
      chain.innermost = inner;
      chain.normalSign = sign;
      inner = nullptr;
    }
  }
  return chain;
}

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
  if (surface.GetGkSurfaceType3() == Gk_SurfaceType3::Offset) return frame.normal().Normalize();
  // Tangents far above the rounding of the coordinates span a plane on any model once they part clearly; tiny ones, as
  // where a rational net's points nearly coincide, are made of that rounding and must be weighed against it.
  const double longer = std::max(frame.uDeriv().SquaredLength(), frame.vDeriv().SquaredLength());
  const double coordinates = kClearOfRounding * std::numeric_limits<double>::epsilon() * frame.location().Length();
  if (cross(frame.uDeriv(), frame.vDeriv()).Length() > kClearTangentArea * longer &&
      longer > coordinates * coordinates) {
    return frame.normal().Normalize();
  }
  const KLOVPoint2D step = stepInside(surface, uv);
  // At the middle itself no step leads inside, but for the rounding of the middle; the tangents are weighed there as
  // formed over a unit of the parameters.
  const bool isMiddle = !(step.Length() > kMiddleRounding * (1.0 + uv.Length()));
  const double reach = isMiddle ? 1.0 : step.Length();
  if (hasNormalBeyondRounding(frame, reach)) return frame.normal().Normalize();

  // At a pole, or within rounding of one, the normal is the limit from inside. It is formed from the derivatives, so it
  // is turned as the faces turn the normal beside the pole.
  Gk_Flat3 jet(3);
  surface.eval(uv, &jet);
  const KLOVPoint3D limit = limitNormal(jet, step);
  if (limit.Length() > 0.0) return limit * senseOfFrames(surface);

  // A tangent that vanishes to a higher order needs a longer step; bounds may allow only the other side.
  Gk_Flat3 inside(2);
  for (const double fraction : {1e-8, 1e-6, 1e-4, 1e-2, -1e-8, -1e-4}) {
    surface.eval(uv + step * fraction, &inside);
    if (hasNormalBeyondRounding(inside, reach)) return inside.normal().Normalize();
  }
  // Tangents that lie along one line, here and all about, cross only in their rounding: the direction that gives is
  // noise, which would scatter an offset's points round the surface.
  return {};
}

bool mirrorFlipsNormal(const Gk_BaseSurface3& surface) {
  InnermostVisitor visitor;
  visitor.visit(surface);
  // These reverse v to keep turning right-handedly about their axis, which undoes the mirror's flip.
  const Gk_SurfaceType3::Enum kind = visitor.type.getType();
  return kind != Gk_SurfaceType3::Cone && kind != Gk_SurfaceType3::Torus && kind != Gk_SurfaceType3::Spun;
}

OffsetDerivatives::OffsetDerivatives(const Gk_BaseSurface3& reference, double distance)
    : _reference(reference), _distance(distance), _inner(framesAlongNormal(reference)) {}

KLOVPoint3D OffsetDerivatives::operator()(const KLOVPoint2D& uv, Gk_Flat3& result) {
  _reference.eval(uv, &_frame);
  const KLOVPoint3D normal = unitNormal(_reference, uv, _frame);
  // The offset's own point, as its evaluation gives it. Tangents made of rounding alone may still part clearly, but the
  // normal they give is noise, which the evaluation does not take: there the point is the reference's.
  const KLOVPoint3D point = _frame.location() + normal * _distance;
  if (hasNormal(_frame) && normal.Length() > 0.0) {
    regularOffsetDerivatives(_frame, _distance, _inner, result);
  } else {
    // Right beside a pole the normal's derivatives drown in rounding, so they are extrapolated from further inside.
    result.reset(point, _frame.uDeriv(), _frame.vDeriv());
    const KLOVPoint2D step = stepInside(_reference, uv) * 1e-4;
    Gk_Flat3 further(4);
    _reference.eval(uv + step, &_frame);
    _reference.eval(uv + step * 2.0, &further);
    if (hasNormal(_frame) && hasNormal(further)) {
      Gk_Flat3 first(result.size());
      Gk_Flat3 second(result.size());
      regularOffsetDerivatives(_frame, _distance, _inner, first);
      regularOffsetDerivatives(further, _distance, _inner, second);
      result.fill(
          [&](int i, int j) { return i + j == 0 ? point : first.derivative(i, j) * 2.0 - second.derivative(i, j); });
    }
  }
  result.setNormal(normal);
  result.location() = point;
  return point;
}

Gk_Flat3 offsetDerivatives(const Gk_BaseSurface3& surface, double distance, const KLOVPoint2D& uv) {
  Gk_Flat3 result(2);
  OffsetDerivatives(surface, distance)(uv, result);
  return result;
}

}  // namespace klov::detail
