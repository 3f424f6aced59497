/*
 * Takes u from the shared curve and adds a term linear in v, so evaluation and inversion split
 * into a curve problem and a simple one along the direction. Inversion solves v directly for a
 * given u and leaves u to the search, which calls back into `eval` for points and derivatives. The
 * net repeats the curve's control points along the direction.
 */
#include "surfaces/gk_sweptsurface.h"

#include "bspline/editing/KLOVBSpline.h"
#include "surfaces/gk_profile.h"
#include "surfaces/gk_surfcallback.h"

using klov::detail::check;
using klov::detail::checkOrClear;

namespace {

constexpr int kCubic = 3;

}  // namespace

Gk_SweptSurface3Def::Gk_SweptSurface3Def(const KLOVBaseCurve3DHandle& base, const KLOVPoint3D& direction)
    : _curve(KLOVCurve3D::CreateHandle(base.IsValid() ? base->clone() : base, nullptr)), _direction(direction) {}

const KLOVBaseCurve3DHandle& Gk_SweptSurface3Def::sweepCurve() const {
  // The result is a reference, so the empty handle must outlive the call.
  static const KLOVBaseCurve3DHandle none;
  return check(_curve.IsValid()) ? _curve->getBase() : none;
}

void Gk_SweptSurface3Def::apply(const KLOVMorph3D& morph) {
  if (!check(_curve.IsValid())) return;
  _curve->apply(morph);
  // Unlike the curve, the direction belongs to this value alone: another surface that holds the
  // same curve keeps its own.
  _direction.Transform(morph, true);
}

void Gk_SweptSurface3Def::dump(KLOVStreamFormatter& out) const {
  const KLOVBaseCurve3DHandle& curve = sweepCurve();
  if (!curve.IsValid()) return;
  out.line("Swept Surface");
  const KLOVStreamFormatter::Indent indent(out);
  out << KLOVStreamFormatter::margin << "Sweep Curve: ";
  curve->dump(out);
  out.line("Sweep Direction : ", _direction);
}

Gk_BaseSurface3Handle Gk_SweptSurface3::clone() const {
  const KLOVCurve3DHandle copy = klov::detail::cloneProfile(SweptCurve());
  if (!copy.IsValid()) return {};
  return new Gk_SweptSurface3(copy, direction(), GetSweptCurveDomain());
}

KLOVPoint3D Gk_SweptSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  if (!checkOrClear(SweptCurve().IsValid(), frame)) return {};
  const klov::detail::ProfileDerivatives curve(*SweptCurve(), uv[0], frame ? frame->size() : 1);
  const KLOVPoint3D point = curve[0] + direction() * uv[1];
  if (frame) {
    // The surface is linear in v and its direction does not depend on u, so beyond the curve's own
    // derivatives only the first one in v is not zero.
    frame->fill([&](int i, int j) {
      if (j == 0) return i == 0 ? point : curve[i];
      return i == 0 && j == 1 ? direction() : KLOVPoint3D();
    });
  }
  return point;
}

KLOVPoint2D Gk_SweptSurface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!checkOrClear(SweptCurve().IsValid() && p.IsFinite(), frame)) return {};
  const KLOVCurve3D& curve = *SweptCurve();
  const double squaredLength = direction().SquaredLength();
  const auto startAt = [&](double u) {
    // The foot of the perpendicular from `p` on the line through curve(u). With a direction of
    // length 2 and `p` 6 along it, v is 6 · 2 / 4 = 3. A zero direction would divide by zero, so v
    // stays 0.
    return KLOVPoint2D(u, squaredLength > 0.0 ? (p - curve.eval(u, nullptr)) * direction() / squaredLength : 0.0);
  };

  // The curve's own nearest point is right if the sweep is perpendicular to the curve.
  const KLOVPoint2D guess = startAt(curve.invert(p, nullptr));
  klov::detail::SurfaceSearch search(*this, p, klov::detail::principalLimits(*this, guess));
  // This descent comes before the scan because its distance is the bound by which the scan drops
  // stretches that cannot come nearer.
  search.descendFrom(guess);
  klov::detail::scanProfile(search, curve, startAt);
  return search.finish(frame);
}

Gk_Domain Gk_SweptSurface3::uPrincipalRange() const {
  return check(SweptCurve().IsValid()) ? SweptCurve()->principalRange() : Gk_Domain();
}

KLOVBSplineNetDef3D Gk_SweptSurface3::bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                              Gk_SurfApproxInfoHandle*) const {
  KLOVBSpline3D curve(klov::detail::profileBSpline(SweptCurve(), span, info));
  if (!curve.isWellFormed()) return {};
  // Elevation raises the degree without changing the shape or the parameter.
  if (curve.degree() < kCubic) curve.degreeElevate(kCubic - curve.degree());

  const Gk_Domain& v = span.vDomain();
  const Gk_Partition vKnots = Gk_Partition::oneSpan(kCubic, v);
  if (!check(vKnots.n_brk() == 2)) return {};

  // Evenly spaced control points make the cubic in v linear.
  KLOVPolynetWeightPoint3D net;
  for (const KLOVWeightPoint3D& point : curve.controlPoints()) {
    // The coordinates are held multiplied by the weight, so the step is too, and its own weight is
    // 0 to leave the point's unchanged. For weight 2 and v = 3 the sum gains 6 · direction, which
    // is 3 · direction once divided by 2.
    const KLOVWeightPoint3D step(direction() * point.GetWeight(), 0.0, false);
    KLOVPolygonWeight3D row;
    // Over v from 0 to 6 the four points of a row lie at v = 0, 2, 4 and 6.
    for (int j = 0; j <= kCubic; ++j) row.add(point + step * v.locate(static_cast<double>(j) / kCubic));
    net.add(row);
  }
  return {curve.knots(), vKnots, net, false, false};
}

KLOVResult Gk_SweptSurface3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_SweptSurface3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}
