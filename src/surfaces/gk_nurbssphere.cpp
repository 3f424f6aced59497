/*
 * Works out the stereographic sphere once, for the unit sphere, and gets the placed sphere from it
 * by a morph. Evaluation and nets go through the unit sphere and then `_placement`; inversion goes
 * through `_inverse` first. The two morphs therefore have to change together. Nets are exact
 * because the homogeneous coordinates are quadratic polynomials, which cubic B-splines reproduce.
 */
#include "surfaces/gk_nurbssphere.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/gk_func.h"
#include "surfaces/gk_plane.h"

using klov::detail::check;
using klov::detail::CheckSite;

namespace {

constexpr CheckSite kNoDefinitionSite{"gk_nurbssphere", 108};
constexpr CheckSite kSouthPoleSite{"gk_nurbssphere", 146};
constexpr int kCubic = 3;

/// One control value of each of the polynomials t and t², written as cubic B-splines.
struct Coefficients {
  double linear;
  double square;
};

/// A polynomial's control value is its blossom at the three knots of the control point.
std::vector<Coefficients> coefficientsOver(const Gk_Partition& knots) {
  // Each run of three successive knots gives one control value. Knots 0, 0, 0, 1, 1, 1 give 0,
  // 1/3, 2/3, 1 for t and 0, 0, 1/3, 1 for t².
  const KLOVDynamicArray<double> t = knots.knotList(false);
  std::vector<Coefficients> result;
  for (int i = 0; i + 2 < t.Count(); ++i) {
    result.push_back(
        {(t[i] + t[i + 1] + t[i + 2]) / 3.0, (t[i] * t[i + 1] + t[i + 1] * t[i + 2] + t[i + 2] * t[i]) / 3.0});
  }
  return result;
}

// Starts from 0, so the result is never positive and can serve as a lower bound.
double leastSquare(const Gk_Partition& knots) {
  double least = 0.0;
  for (const Coefficients& c : coefficientsOver(knots)) least = std::min(least, c.square);
  return least;
}

/// Only knots on both sides of 0 make a control value of t² negative, and these keep it at −1/3 or above.
void refineAroundZero(Gk_Partition& knots) {
  for (const double t : {-1.0, 0.0, 1.0}) {
    if (knots.domain().isInside(t) && !knots.find(t, nullptr)) knots.insert(t, 1);
  }
}

// The unit sphere's z axis goes to `axis`, so the point at (0, 0) lands at centre + radius · axis.
KLOVMorph3D placementOf(const KLOVPoint3D& centre, double radius, const KLOVPoint3D& axis) {
  const Gk_Plane3Def equator(centre, axis);
  KLOVAffine3D axes;
  axes.SetColumn(0, equator.uAxis());
  axes.SetColumn(1, equator.vAxis());
  axes.SetColumn(2, axis);
  return {axes, centre, radius};
}

}  // namespace

KLOVPoint3D Gk_NurbsUnitSphere::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const double weight = 1.0 + uv * uv;
  // The vector from the south pole to the point: for uv = (1, 0) the weight is 2, the vector (1,
  // 0, 1) and the point (1, 0, 0). The derivatives below reuse it by the quotient rule.
  const KLOVPoint3D fromSouthPole = KLOVPoint3D(uv[0], uv[1], 1.0) * (2.0 / weight);
  const KLOVPoint3D point = fromSouthPole - KLOVPoint3D(0.0, 0.0, 1.0);
  if (frame) {
    frame->reset(point, (KLOVPoint3D(1.0, 0.0, 0.0) - fromSouthPole * uv[0]) * (2.0 / weight),
                 (KLOVPoint3D(0.0, 1.0, 0.0) - fromSouthPole * uv[1]) * (2.0 / weight));
  }
  return point;
}

KLOVPoint2D Gk_NurbsUnitSphere::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  const bool hasImage = check(!Gk_Func::equal(p[2], -1.0, Gk_Def::FuzzReal), kSouthPoleSite);
  // At the pole's height the divisor p[2] + 1 vanishes. The substitute u = 4 / FuzzReal evaluates
  // to a point about 2 / u = FuzzReal / 2 from the pole.
  const KLOVPoint2D uv = hasImage ? KLOVPoint2D(p[0], p[1]) / (p[2] + 1.0) : KLOVPoint2D(4.0 / Gk_Def::FuzzReal, 0.0);
  if (frame) eval(uv, frame);
  return uv;
}

KLOVBSplineNetDef3D Gk_NurbsUnitSphere::bspline(const Gk_Span& span) const {
  // Has to come before `paramPrtn`, which divides by the number of breakpoints less one.
  if (!check(span.isProper() && _nu >= 2 && _nv >= 2)) return {};
  Gk_Partition uKnots = paramPrtn(span.uDomain(), true);
  Gk_Partition vKnots = paramPrtn(span.vDomain(), false);
  if (!check(uKnots.n_brk() == _nu && vKnots.n_brk() == _nv)) return {};
  // Weights are 1 plus a value from u and one from v, so this sum bounds them from below. Over −3
  // to 3 with three breakpoints each way, the least control value of t² is −3, and 1 − 3 − 3 = −5
  // calls for refinement. With −1 and 1 added it is −1/3, and the weights stay at 1/3 or above.
  if (1.0 + leastSquare(uKnots) + leastSquare(vKnots) <= Gk_Def::FuzzPos) {
    refineAroundZero(uKnots);
    refineAroundZero(vKnots);
  }

  // The homogeneous coordinates are sums of a quadratic in u and one in v, and so are their control values.
  const std::vector<Coefficients> columns = coefficientsOver(vKnots);
  KLOVPolynetWeightPoint3D net;
  for (const Coefficients& u : coefficientsOver(uKnots)) {
    KLOVPolygonWeight3D row;
    for (const Coefficients& v : columns) {
      const double square = u.square + v.square;
      // Squares of very large parameters overflow to infinity; such a span gives an empty net.
      if (!check(std::isfinite(square))) return {};
      row.add(KLOVWeightPoint3D({2.0 * u.linear, 2.0 * v.linear, 1.0 - square}, 1.0 + square, false));
    }
    net.add(row);
  }
  return {uKnots, vKnots, net, false, false};
}

Gk_Partition Gk_NurbsUnitSphere::paramPrtn(const Gk_Domain& domain, bool isU) const {
  const int last = (isU ? _nu : _nv) - 1;
  Gk_Partition knots(kCubic);
  for (int i = 0; i <= last; ++i) {
    // Triple end knots clamp the cubic to the ends of the domain. Three breakpoints over 0 to 1
    // make the knots 0, 0, 0, 0.5, 1, 1, 1 and so five control values.
    knots.insert(domain.locate(static_cast<double>(i) / last), i == 0 || i == last ? kCubic : 1);
  }
  return knots;
}

Gk_StreoGraphicSphere::Gk_StreoGraphicSphere(const KLOVPoint3D& centre, double radius, const KLOVPoint3D& axis)
    : _placement(placementOf(centre, radius, axis)), _inverse(_placement.inverse()) {}

KLOVPoint3D Gk_StreoGraphicSphere::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const KLOVPoint3D point = Gk_NurbsUnitSphere().eval(uv, frame);
  if (frame) frame->apply(_placement);
  return _placement.mapPoint(point);
}

KLOVPoint2D Gk_StreoGraphicSphere::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!klov::detail::checkOrClear(p.IsFinite(), frame)) return {};
  // The projection from the pole finds the nearest point only of a point that is on the sphere.
  const KLOVPoint2D uv = Gk_NurbsUnitSphere().invert(_inverse.mapPoint(p).Normalize());
  // The frame is taken from the placed sphere at the result, so it belongs to the nearest point,
  // not to `p`. The unit sphere's `invert` is given no frame, as it would fill it in its own
  // coordinates.
  if (frame) eval(uv, frame);
  return uv;
}

KLOVBSplineNetDef3D Gk_StreoGraphicSphere::bspline(const Gk_Span& span, const Gk_ApproxInfo*,
                                                   Gk_SurfApproxInfoHandle*) const {
  KLOVBSplineNetDef3D net = Gk_NurbsUnitSphere().bspline(span);
  net.morph(_placement, false);
  return net;
}

KLOVResult Gk_StreoGraphicSphere::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_StreoGraphicSphere::apply(const KLOVMorph3D& morph) {
  _placement = _placement.multiply(morph);
  // Without this, `invert` would go on using the position from before the morph.
  _inverse = _placement.inverse();
}

// The callback is not called, so a visitor keeps the state it came with.
void Gk_StreoGraphicSphere::traverse(Gk_SurfaceCallback3*) const { klov::detail::fail(kNoDefinitionSite); }
