/*
 * Turns a profile curve about an axis, with u running along the profile and v being the angle.
 * Points, derivatives and control points are all split into a part along the axis and a part that
 * turns, and this split serves evaluation, the net and pole detection alike. Inversion uses it to
 * find the best angle for a given u, which leaves a search along the profile for starting points
 * that are then refined on the surface. The axis direction must stay of unit length for the split
 * to hold.
 */
#include "surfaces/gk_spunsurface.h"

#include "base/gk_func.h"
#include "curves/KLOVEllipse.h"
#include "surfaces/gk_profile.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"

using klov::detail::Angle;
using klov::detail::check;
using klov::detail::checkOrClear;

namespace {

/// The circle that a point or a vector runs through as it turns: centre + cos·radial + sin·tangential.
struct Orbit {
  /// For a homogeneous point of the given weight, so 1 for a point and 0 for a vector.
  Orbit(const KLOVLineDef3D& axis, const KLOVPoint3D& coordinates, double weight = 1.0) {
    // Scaling the root by the weight keeps the split valid in homogeneous coordinates, and a
    // weight of 0 drops the root, so that a vector turns without being shifted.
    const KLOVPoint3D root = axis.rootPoint() * weight;
    // This projection needs a unit direction. For the z-directed axis through (1, 0, 0), the point
    // (3, 0, 5) has its centre at (1, 0, 5), radial (2, 0, 0) and tangential (0, 2, 0).
    const KLOVPoint3D along = axis.direction() * ((coordinates - root) * axis.direction());
    centre = root + along;
    radial = coordinates - root - along;
    tangential = KLOVPoint3D::VectorProduct(axis.direction(), radial);
  }

  bool isOnAxis() const { return radial.Length() < Gk_Def::FuzzReal; }

  /// The turn that comes nearest to the other orbit's starting point.
  double angleTo(const Orbit& other) const {
    // A point on the axis does not move as it turns, so every angle is equally near and 0 is
    // chosen. Otherwise, radial (2, 0, 0) and tangential (0, 2, 0) against another radial of (0,
    // 3, 0) give atan2(6, 0), a quarter turn.
    return isOnAxis() || other.isOnAxis() ? 0.0 : Gk_Func::atan2(other.radial * tangential, other.radial * radial);
  }

  KLOVPoint3D centre;
  KLOVPoint3D radial;
  KLOVPoint3D tangential;
};

/// The parameters of a straight profile among which that of the point nearest to `p` lies. Turning keeps the distance
/// from the root, and the nearest point is no farther from `p` than the profile's point at 0.
Gk_Domain reachOfLine(const KLOVCurve3D& line, const KLOVPoint3D& root, const KLOVPoint3D& p) {
  const klov::detail::ProfileDerivatives origin(line, 0.0, 2);
  // The triangle inequality bounds the distance from the profile's point at 0 by these three
  // lengths, and dividing by the constant speed of the line makes it a parameter. With the root at
  // the origin, the line (1, 0, 0) + t·(0, 0, 2) and p at (4, 0, 0), that is (1 + 4 + 3) / 2 = 4,
  // so the range is [-4, 4].
  const double reach = (origin[0].DistanceTo(root) + p.DistanceTo(root) + p.DistanceTo(origin[0])) / origin[1].Length();
  return {-reach, reach};
}

/// `u` moved into `domain` by whole periods, if the profile repeats there.
double shiftInto(const Gk_Domain& domain, double u, const KLOVCurve3D& profile) {
  const double period = profile.principalRange().length();
  // With a period of 4 and the domain [10, 12], a u of 3 becomes 11. The length of the principal
  // range alone does not prove that the curve repeats, so the shifted value is taken only if both
  // parameters give the same point within FuzzPos.
  const double shifted = Gk_Domain(domain.low(), domain.low() + period).principalParam(u);
  if (domain.isContained(u) || !domain.isContained(shifted)) return u;
  return profile.eval(shifted, nullptr).IsWithinTolerance(profile.eval(u, nullptr), Gk_Def::FuzzPos) ? shifted : u;
}

}  // namespace

Gk_SpunSurface3Def::Gk_SpunSurface3Def(const KLOVBaseCurve3DHandle& profile, const KLOVPoint3D& root,
                                       const KLOVPoint3D& direction, const KLOVPoint3D& xDirection,
                                       const Gk_Domain& domain)
    : Gk_SpunSurface3Def(KLOVCurve3D::CreateAsIs(profile), root, direction, xDirection, domain) {}

// The direction is normalized here because Orbit projects onto it without dividing by its length.
Gk_SpunSurface3Def::Gk_SpunSurface3Def(const KLOVCurve3DHandle& profile, const KLOVPoint3D& root,
                                       const KLOVPoint3D& direction, const KLOVPoint3D& xDirection,
                                       const Gk_Domain& domain)
    : _profile(profile), _domain(domain), _axis(root, direction.Normalize()), _xDirection(xDirection) {}

KLOVBaseCurve3DHandle Gk_SpunSurface3Def::spinCurve() const {
  return check(_profile.IsValid()) ? _profile->getBase() : KLOVBaseCurve3DHandle();
}

void Gk_SpunSurface3Def::apply(const KLOVMorph3D& morph) {
  if (!check(_profile.IsValid())) return;
  _profile->apply(morph);
  // A morph that scales would change the length of the direction, so it is normalized again.
  _axis = {morph.mapPoint(_axis.rootPoint()), morph.mapVector(_axis.direction()).Normalize()};
  _xDirection.Transform(morph, true);
}

void Gk_SpunSurface3Def::dump(KLOVStreamFormatter& out) const {
  const KLOVBaseCurve3DHandle curve = spinCurve();
  if (!curve.IsValid()) return;
  out.line("Spun Surface");
  const KLOVStreamFormatter::Indent indent(out);
  out << KLOVStreamFormatter::margin << "Spin Curve: ";
  curve->dump(out);
  out << KLOVStreamFormatter::margin << "Axis : ";
  _axis.dump(out);
}

Gk_BaseSurface3Handle Gk_SpunSurface3::clone() const {
  const KLOVCurve3DHandle copy = klov::detail::cloneProfile(profile());
  if (!copy.IsValid()) return {};
  return new Gk_SpunSurface3(copy, axis().rootPoint(), axis().direction(), GetXAxisDirection(), getSpinCurveDomain());
}

KLOVPoint3D Gk_SpunSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  if (!checkOrClear(profile() != nullptr, frame)) return {};
  // A frame of size n needs the profile's orders 0 to n - 1; without a frame the point alone is
  // enough.
  const klov::detail::ProfileDerivatives curve(*profile(), uv[0], frame ? frame->size() : 1);
  const Angle v(uv[1]);
  const auto derivative = [&](int i, int j) {
    // Order 0 is a point and is measured from the root; higher orders are vectors and take weight
    // 0. The centre does not depend on v, so it enters only where j is 0.
    const Orbit orbit(axis(), curve[i], i == 0 ? 1.0 : 0.0);
    const KLOVPoint3D turned = v.turn(orbit.radial, orbit.tangential, j);
    return j == 0 ? orbit.centre + turned : turned;
  };
  if (frame) frame->fill(derivative);
  return derivative(0, 0);
}

KLOVPoint2D Gk_SpunSurface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!checkOrClear(profile() != nullptr && p.IsFinite(), frame)) return {};
  const KLOVCurve3D& curve = *profile();
  const Gk_Domain domain = getSpinCurveDomain();
  const Gk_Domain range = curve.principalRange();
  const double middle = domain.isFinite() ? domain.locate(0.5) : range.stick(0.0);
  const Orbit target(axis(), p);
  // For a given u the best angle follows directly, so the scans below need to vary only u.
  const auto startAt = [&](double u) { return KLOVPoint2D(u, Orbit(axis(), curve.eval(u, nullptr)).angleTo(target)); };
  klov::detail::SurfaceSearch search(*this, p, klov::detail::principalLimits(*this, {middle, 0.0}));

  // A profile in a plane with the axis needs only `p` turned into that plane, to one side of the axis or the other.
  const KLOVPoint3D outwards = Orbit(axis(), curve.eval(middle, nullptr)).radial.Normalize() * target.radial.Length();
  // With the z axis and a profile in the xz plane at positive x, p = (0, 3, 5) is turned to (3, 0,
  // 5) and then (-3, 0, 5). The second is tried only if the first gives no hit.
  for (const KLOVPoint3D& turned : {target.centre + outwards, target.centre - outwards}) {
    if (!search.hasHit()) search.descendFrom(startAt(curve.invert(turned, nullptr)));
  }
  // The surface's own domain is scanned before the profile's full range, which may reach beyond
  // it.
  search.scan(domain, startAt);
  if (range.isSet()) {
    klov::detail::scanProfile(search, curve, startAt);
  } else {
    // An unset range offers no ends to scan between, so the profile is treated as a straight line
    // and its bounds come from the distances to p.
    search.scan(reachOfLine(curve, axis().rootPoint(), p), startAt);
  }

  const KLOVPoint2D uv = search.finish(frame);
  return {shiftInto(domain, uv[0], curve), uv[1]};
}

Gk_Domain Gk_SpunSurface3::uPrincipalRange() const {
  return check(profile() != nullptr) ? profile()->principalRange() : Gk_Domain();
}

KLOVBSplineNetDef3D Gk_SpunSurface3::bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                             Gk_SurfApproxInfoHandle*) const {
  const KLOVBSplineDef3D curve = klov::detail::profileBSpline(profile(), span, info);
  if (!curve.isWellFormed()) return {};
  // The arc is that of the unit circle in the xy plane, so its x and y serve below as the factors
  // of radial and tangential.
  const KLOVBSplineDef3D unitArc = KLOVEllipse3D({}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}).bspline(span.vDomain());
  if (!unitArc.isWellFormed()) return {};
  if (!klov::detail::checkNetSize(curve.controlPoints().size(), unitArc.controlPoints().size())) return {};

  // Each row is the unit arc laid onto the orbit of one control point, all in homogeneous coordinates.
  KLOVPolynetWeightPoint3D net;
  for (const KLOVWeightPoint3D& point : curve.controlPoints()) {
    const Orbit orbit(axis(), point.GetWeightedCoords(), point.GetWeight());
    // The row is overwritten entry by entry, so it works on a copy and leaves the unit arc intact
    // for the next control point.
    KLOVPolygonWeight3D row = unitArc.controlPoints().Copy();
    for (KLOVWeightPoint3D& entry : row) {
      const KLOVPoint3D xy = entry.GetWeightedCoords();
      // The weights multiply, and `false` marks the coordinates as already weighted. With centre
      // (0, 0, 5), radial (2, 0, 0), tangential (0, 2, 0), point weight 1 and an arc entry of
      // (0.5, 0.5) with weight 0.5, the result is (1, 1, 2.5) with weight 0.5, which is the point
      // (2, 2, 5).
      entry = {orbit.centre * entry.GetWeight() + orbit.radial * xy[0] + orbit.tangential * xy[1],
               point.GetWeight() * entry.GetWeight(), false};
    }
    net.add(row);
  }
  return {curve.knots(), unitArc.knots(), net, false, false};
}

KLOVResult Gk_SpunSurface3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_SpunSurface3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

// Only the two ends of the spin domain are tested, so a profile that touches the axis in between
// reports no pole there, and an infinite domain reports none at all.
KLOVDynamicArray<Gk_SurfacePole> Gk_SpunSurface3::getPoles() const {
  KLOVDynamicArray<Gk_SurfacePole> poles;
  const Gk_Domain domain = getSpinCurveDomain();
  if (!check(profile() != nullptr) || !domain.isFinite()) return poles;
  for (const double end : {domain.low(), domain.high()}) {
    if (Gk_SurfacePole pole; fetchPole(end, pole)) poles.Add(pole);
  }
  return poles;
}

// Where the profile meets the axis within FuzzPos, the whole turn from (t, 0) to (t, 2π) falls on
// one point. The profile must exist, which getPoles checks first; `pole` is left untouched when
// the result is false.
bool Gk_SpunSurface3::fetchPole(double t, Gk_SurfacePole& pole) const {
  const KLOVPoint3D point = profile()->eval(t, nullptr);
  if (!Gk_Func::equal(Orbit(axis(), point).radial.Length(), 0.0, Gk_Def::FuzzPos)) return false;
  pole = Gk_SurfacePole(point, {t, 0.0}, {t, KLOV2PI});
  return true;
}
