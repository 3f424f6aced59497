/*
 * Replaces the offset of a face by a surface of its own: traversing the reference leads to the
 * handler for its definition, which leaves a face in `_result`. A plane, circular cone, sphere or
 * torus becomes another of its kind with moved dimensions; the others are sampled for points,
 * tangents and twists, through which a bicubic net is laid. Nested offsets first sum their
 * distances in `_distance`. The map and sense kept by the base class relate a definition's
 * parameters and normal to the caller's, so a handler that shifts the parameters has to record
 * that before it sets its result.
 */
#include "surfaces/gk_offsetsurfacexltr.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "bspline/KLOVPolygonUtil.h"
#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

using klov::detail::check;
using klov::detail::CheckSite;

namespace {

using Samples = KLOVDynamicArray<double>;

constexpr CheckSite kNoSphere{"gk_offsetsurface", 286};
constexpr CheckSite kNoCircle{"gk_offsetsurface", 301};
constexpr CheckSite kNoInnerSurface{"gk_offsetsurface", 375};

/// Into how many steps an angle, or a range without breakpoints of its own, is divided.
constexpr int kEvenSteps = 20;

// Zero counts as positive, so that a factor of 0 cannot wipe out a distance.
double signOf(double x) { return x < 0.0 ? -1.0 : 1.0; }

Samples evenSamples(const Gk_Domain& range, int steps) {
  Samples samples;
  for (int i = 0; i <= steps; ++i) samples.Add(range.locate(static_cast<double>(i) / steps));
  return samples;
}

/// The ends of `range` and the breakpoints between them, with the middles. Periodic breakpoints count in the period
/// about the range's middle and on either side of it, as the range may straddle the seam.
Samples samplesWithin(const Gk_Domain& range, const Gk_Partition& knots, bool periodic) {
  // A breakpoint this close to an end would only make a sliver.
  const Gk_Domain inside(range.low(), range.high(), std::max(1e-6 * range.length(), 4.0 * Gk_Def::FuzzKnot));
  // The shift brings the knots' own period to the one that holds the range's middle. With knots
  // over 0 to 1 and a range from 2.8 to 3.4, the middle 3.1 has the principal parameter 0.1, so
  // the shift is 3, and turn −1 supplies the breakpoints between 2.8 and 3.
  const int turns = periodic ? 1 : 0;
  const double middle = range.locate(0.5);
  const double shift = periodic ? middle - knots.domain().principalParam(middle) : 0.0;
  Gk_Partition breaks(1);
  breaks.insert(range.low(), 1);
  for (int turn = -turns; turn <= turns; ++turn) {
    for (int i = std::max(knots.begin(), 0); i <= std::min(knots.end(), knots.n_brk() - 1); ++i) {
      const double t = knots.brk(i) + shift + turn * knots.domain().length();
      if (inside.isInside(t)) breaks.insert(t, 1);
    }
  }
  breaks.insert(range.high(), 1);
  return Gk_OffsetSurfaceXltr::sampleParams(breaks);
}

Samples profileSamples(const KLOVCurve3D& profile, const Gk_Domain& range, double tolerance) {
  // An ellipse's B-spline has other parameters than the ellipse.
  if (profile.GetKLOVCurveType() == KLOVCurveType::Ellipse) return evenSamples(range, kEvenSteps);
  // The B-spline only supplies breakpoints, which are then taken as parameters of the profile
  // itself.
  const KLOVBSplineDef3D form = profile.bspline(range, tolerance, nullptr);
  return samplesWithin(range, form.knots(), form.isPeriodic());
}

// A negating map turns the order round, and `hermiteKnots` refuses a list that does not increase:
// 1, 2, 3 under 5 − t become 4, 3, 2 and are reversed to 2, 3, 4.
void mapInOrder(Samples& samples, const Gk_LinMap& map) {
  for (double& t : samples) t = map.apply(t);
  if (map.isNegate()) samples.Reverse();
}

/// Cubic knots that leave room for a tangent at every sample; none for samples that do not increase.
Gk_Partition hermiteKnots(const Samples& samples) {
  if (!klov::detail::areDistinctKnots(samples.elements())) return Gk_Partition();
  return klov::detail::clampedCubicKnots(samples.elements(), 2);
}

/// The slot of sample `i`'s point (order 0) or tangent (order 1). Only the first tangent follows its point.
int slotOf(int i, int order) { return 2 * i + (i == 0 ? order : 1 - order); }

/// Whether `v` covers the part of a torus that lies beyond its axis. Where it covers some of both, the type decides.
bool isBeyondAxis(const Gk_Torus3Def& torus, const Gk_Domain& v) {
  // The signed distance from the axis. With radii 1 and 2 it is 1 + 2·cos v, negative for v
  // between 120° and 240°.
  const auto beyond = [&](double fraction) {
    return torus.base().majorRadius() + torus.minorRadius() * std::cos(v.locate(fraction)) < 0.0;
  };
  // The outer probes stay 1% inside the range, since a range that ends on the axis has a distance
  // near zero there, whose sign is rounding.
  const bool onePart = v.isProper() && beyond(0.01) == beyond(0.5) && beyond(0.5) == beyond(0.99);
  return onePart ? beyond(0.5) : torus.type() == Gk_Torus3Def::InnerPart;
}

/// The u at which a cone of radius `radius` + `slope`·u can have its base, whose radius must be positive: 0 if that
/// will do, else within `u` if possible, else where the radius is `fallback`.
double placeOfBase(double radius, double slope, const Gk_Domain& u, double fallback) {
  if (radius > Gk_Def::FuzzPos * fallback || std::abs(slope) <= Gk_Def::FuzzReal * fallback) return 0.0;
  // Halfway from the apex, held within `u`, to the end where the radius is largest. Radius −1 and
  // slope 1 over −5 to 0 leave no positive radius, so with a fallback of 2 the base goes to u = 3,
  // outside the range.
  const double middle = 0.5 * (u.stick(-radius / slope) + (slope > 0.0 ? u.high() : u.low()));
  return u.isProper() && radius + slope * middle > Gk_Def::FuzzPos * fallback ? middle : (fallback - radius) / slope;
}

}  // namespace

Gk_OffsetSurfaceXltr::Gk_OffsetSurfaceXltr(const Gk_Span& span, double tolerance, const KLOVMorph3D& morph,
                                           const Gk_OffsetSurface3* surface)
    : Gk_SurfaceXltr(span, tolerance, morph) {
  if (!check(surface != nullptr)) return;
  _reference = surface->ReferenceSurface();
  _distance = surface->offset();
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_OffsetSurface3Def& def, bool forward) {
  // Takes in this level's sense first: `orientation(true)` below and the handlers of the inner
  // reference depend on it.
  apply({}, forward);
  // The inner offset counts along the inner normal. An outer distance of 3 and an inner offset of
  // 2 make 5 where the normals agree and 1 where they oppose.
  _distance += def.offset() * orientation(true);
  klov::detail::surfaceOrMissing(def.ReferenceSurface()).traverse(this);
  check(_result.IsValid(), kNoInnerSurface);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_SweptSurface3Def& def, bool forward) {
  if (!check(_span.isProper() && def.SweptCurve().IsValid())) return;
  const Gk_Span span = getSpanAtThisLevel();
  // Across v the two ends suffice for a single cubic piece; the breakpoints that matter are the
  // profile's.
  setSampledResult(new Gk_SweptSurface3(def), profileSamples(*def.SweptCurve(), span.uDomain(), _tolerance),
                   evenSamples(span.vDomain(), 1), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_SpunSurface3Def& def, bool forward) {
  if (!check(_span.isProper() && def.RevolvedCurve().IsValid())) return;
  const Gk_Span span = getSpanAtThisLevel();
  // A full turn in v is sampled every 18°.
  setSampledResult(new Gk_SpunSurface3(def), profileSamples(*def.RevolvedCurve(), span.uDomain(), _tolerance),
                   evenSamples(span.vDomain(), kEvenSteps), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_Torus3Def& def, bool forward) {
  // Su × Sv points away from the tube's centre line only while the minor radius and the distance
  // from the axis have the same sign. A distance of 0.5 takes a minor radius of 2 to 2.5, of −2 to
  // −2.5, and of 2 beyond the axis to 1.5.
  const double outward = signOf(def.minorRadius()) * (isBeyondAxis(def, getSpanAtThisLevel().vDomain()) ? -1.0 : 1.0);
  const double radius = def.minorRadius() + outward * distanceFromDefinition(forward);
  setResult(new Gk_Torus3(Gk_Torus3Def(def.base(), radius, def.type() != Gk_Torus3Def::InnerPart)), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_Cone3Def& def, bool forward) {
  const KLOVEllipseDef3D& base = def.base();
  check(base.isCircle(), kNoCircle);
  const Gk_Domain u = getSpanAtThisLevel().uDomain();
  const double slope = def.inclineScale() * def.halfSine();
  // Past the apex the radius is negative and the normal turned round; the middle of the span tells
  // which side is meant.
  const double nappe = u.isProper() ? signOf(base.majorRadius() + slope * u.locate(0.5)) : 1.0;
  // From here on `d` runs along halfCosine outward and halfSine along the base's normal. With 0.8,
  // 0.6 and d = 5, a base of radius 2 grows to 6 and moves by 3.
  const double d = distanceFromDefinition(forward) * nappe * signOf(def.inclineScale());

  // An inward offset can take the base's radius below zero: 2 with d = −5 and halfCosine 0.8 gives
  // −2. With slope 0.6 over u from 0 to 10 the apex then lies at 3.33, and the base goes to u =
  // 6.67, where the radius is 2 again.
  const double shift = placeOfBase(base.majorRadius() + def.halfCosine() * d, slope, u, base.majorRadius());
  const double growth = def.halfCosine() * d + slope * shift;
  const double height = def.halfSine() * d - def.halfCosine() * def.inclineScale() * shift;
  const auto grown = [growth](const KLOVPoint3D& axis) { return axis + axis.Normalize() * growth; };
  const KLOVEllipseDef3D moved(base.center() + base.normal() * height, grown(base.majorAxis()),
                               grown(base.minorAxis()));
  // The moved cone counts u from its new base, so the map adds the shift back. This comes after
  // the span was read in the old parameters and before the result is set through the map.
  apply({Gk_LinMap(1.0, shift), Gk_LinMap(), false}, true);
  setResult(new Gk_Cone3(moved, def.halfCosine(), def.halfSine(), def.inclineScale(), false), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_Ellipsoid3Def& def, bool forward) {
  const double radius = def.X().Length();
  const double tolerance = Gk_Def::FuzzReal * radius;
  check(Gk_Func::equal(radius, def.Y().Length(), tolerance) &&
            Gk_Func::equal(def.Y().Length(), def.Z().Length(), tolerance),
        kNoSphere);
  if (!check(radius > 0.0)) return;
  // Left-handed axes turn Su × Sv inward, and so does a v beyond a pole, where its cosine is
  // negative.
  const double handedness = signOf(KLOVPoint3D::VectorProduct(def.X(), def.Y()) * def.Z());
  const double side = signOf(std::cos(getSpanAtThisLevel().vDomain().locate(0.5)));
  // Radius 2 and an outward distance of 1 give 1.5; a distance of −3 gives −0.5, a sphere turned
  // through its centre.
  const double scale = (radius + handedness * side * distanceFromDefinition(forward)) / radius;
  setResult(new Gk_Ellipsoid3(def.cen(), def.X() * scale, def.Y() * scale, def.Z() * scale), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_BSSurface3Def& def, bool forward) {
  if (!check(def.isWellFormed() && def.span().isProper())) return;
  // The range is the knots' whole domain, so no neighbouring period can add a breakpoint.
  const auto samples = [](const Gk_Partition& knots) { return samplesWithin(knots.domain(), knots, false); };
  setSampledResult(new Gk_BSSurface3(def), samples(def.uKnots()), samples(def.vKnots()), forward);
}

void Gk_OffsetSurfaceXltr::doCallback(const Gk_Plane3Def& def, bool forward) {
  const KLOVPoint3D root = def.rootPoint() + def.normal() * distanceFromDefinition(forward);
  setResult(new Gk_Plane3(root, def.uAxis(), def.vAxis()), forward);
}

void Gk_OffsetSurfaceXltr::doDefaultCallback(const Gk_BaseSurface3*) {
  if (!check(_span.isProper())) return;
  // The grid is laid over the caller's span, whose parameters `_reference` takes, so nothing is
  // mapped.
  setNetResult(interpolateOffsetNet(evenSamples(_span.uDomain(), kEvenSteps), evenSamples(_span.vDomain(), kEvenSteps)),
               true);
}

KLOVDynamicArray<double> Gk_OffsetSurfaceXltr::sampleParams(const Gk_Partition& knots) {
  Samples samples;
  for (int i = 0; i < knots.n_brk(); ++i) {
    // Each middle goes in before its upper breakpoint, which keeps the list increasing: 0, 1, 4
    // give 0, 0.5, 1, 2.5, 4.
    if (i > 0) samples.Add(0.5 * (knots.brk(i - 1) + knots.brk(i)));
    samples.Add(knots.brk(i));
  }
  return samples;
}

KLOVBSplineNetDef3D Gk_OffsetSurfaceXltr::interpolateOffsetNet(KLOVDynamicArray<double> u,
                                                               KLOVDynamicArray<double> v) const {
  const Gk_Partition uKnots = hermiteKnots(u);
  const Gk_Partition vKnots = hermiteKnots(v);
  // A list that does not increase has come back from `hermiteKnots` as an empty partition and is
  // caught here by its count.
  if (!check(_reference.IsValid() && uKnots.n_brk() >= 2 && vKnots.n_brk() >= 2)) return {};

  // Each sample fills four slots: its point, two tangents and the twist.
  KLOVPolynetWeightPoint3D slots(2 * u.Count(), 2 * v.Count());
  for (int i = 0; i < u.Count(); ++i) {
    for (int j = 0; j < v.Count(); ++j) {
      const Gk_Flat3 sample = klov::detail::offsetDerivatives(*_reference, _distance, {u[i], v[j]});
      for (const int k : {0, 1}) {
        for (const int l : {0, 1}) {
          // The weight is 1 throughout, so its derivatives are 0. Along one direction the slots
          // run point 0, tangent 0, tangent 1, point 1, tangent 2, point 2.
          slots[slotOf(i, k)][slotOf(j, l)] = {sample.derivative(k, l), k + l == 0 ? 1.0 : 0.0, false};
        }
      }
    }
  }
  KLOVBInterpNetWeightPoint3D problem(uKnots, vKnots, slots, false, false);
  problem.fixTangents(true);
  problem.fixTangents(false);
  const KLOVBSplineNetDef3D net = problem.bsplineNet();
  // Whether the net closes is read from its control points, since a span may cover only part of a
  // closed reference.
  return {net.uKnots(), net.vKnots(), net.controlNet(),
          KLOVPolynetUtil::isUPlgnClosed(net.controlNet(), Gk_Def::FuzzPos),
          KLOVPolynetUtil::isVPlgnClosed(net.controlNet(), Gk_Def::FuzzPos)};
}

/// +1 if the caller's normal is the visited definition's Su × Sv, else −1.
double Gk_OffsetSurfaceXltr::orientation(bool forward) const {
  // Sense and map can each turn the normal round, and two turns cancel.
  return (forward == _forward) == _map.isForward() ? 1.0 : -1.0;
}

// Samples come from the definition itself: bounds on the way to it would clamp them and put kinks into the net.
void Gk_OffsetSurfaceXltr::setSampledResult(const Gk_BaseSurface3Handle& visited, KLOVDynamicArray<double> u,
                                            KLOVDynamicArray<double> v, bool forward) {
  // Has to precede `interpolateOffsetNet`, which evaluates `_reference` at the mapped samples.
  _reference = Gk_Surface3::CreateHandle(visited, forward == _forward, _map);
  mapInOrder(u, _map.getLinUMap());
  mapInOrder(v, _map.getLinVMap());
  // A cross map exchanges the directions, so the definition's u samples run along the caller's v.
  setNetResult(_map.isCross() ? interpolateOffsetNet(v, u) : interpolateOffsetNet(u, v), forward);
}

void Gk_OffsetSurfaceXltr::setNetResult(const KLOVBSplineNetDef3D& net, bool forward) {
  // An empty net leaves `_result` untouched. The map is the identity because the net is already in
  // the caller's parameters.
  if (net.vSize() != 0) _result = Gk_Surface3::CreateHandle(new Gk_BSSurface3(net), forward == _forward, {});
}
