/*
 * Prepares a profile curve for the surfaces built from it: copying it, converting it to a
 * B-spline, reading its derivatives and sampling it for a nearest-point search. Sampling goes by
 * knot spans where the profile is a B-spline, and by its plain range otherwise.
 */
#include "surfaces/gk_profile.h"

#include <algorithm>
#include <vector>

#include "curves/KLOVPeriodicCurve3D.h"

namespace klov::detail {

namespace {

// Every span gets at least 2 · degree + 2 samples, so 8 for a cubic, and more if the rounded-up
// share of kScanSteps is larger. Each span leaves out its upper end, which the next one supplies
// as its start; the last end is added after the loop. There must be at least one span, or the
// division fails.
std::vector<double> samplesOf(const Gk_Partition& knots) {
  const int spans = knots.end() - knots.begin();
  const int steps = std::max(2 * knots.degree() + 2, (kScanSteps + spans - 1) / spans);
  std::vector<double> samples;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    const Gk_Domain span(knots.brk(i), knots.brk(i + 1));
    for (int k = 0; k < steps; ++k) samples.push_back(span.locate(static_cast<double>(k) / steps));
  }
  samples.push_back(knots.domain().high());
  return samples;
}

}  // namespace

// Order 0 comes from the return value, so a count of 1 or less asks the curve for no derivatives.
ProfileDerivatives::ProfileDerivatives(const KLOVCurve3D& profile, double u, int count) : _orders(std::max(count, 1)) {
  KLOVCurveDerivatives3D record(_orders.elements());
  _orders[0] = profile.eval(u, count > 1 ? &record : nullptr);
}

KLOVCurve3DHandle cloneProfile(const KLOVCurve3D* profile) {
  if (!check(profile && profile->getBase().IsValid())) return {};
  const KLOVBaseCurve3D* base = profile->getBase();
  KLOVBaseCurve3DHandle copy = base->clone();

  // The clone of a periodic wrapper is that of the wrapped curve alone.
  if (copy.IsValid() && dynamic_cast<const KLOVPeriodicCurve3D*>(base)) {
    copy = new KLOVPeriodicCurve3D(copy, base->principalRange());
  }
  Gk_LinMap map = profile->getMap();
  return KLOVCurve3D::CreateHandle(copy, &map);
}

KLOVBSplineDef3D profileBSpline(const KLOVCurve3D* profile, const Gk_Span& span, const Gk_ApproxInfo* info) {
  const Gk_Domain& u = span.uDomain();
  // An unset u domain passes, but one that is set must be proper. The v domain must be proper too,
  // although the curve itself does not use it.
  if (!check(profile && (u.isProper() || !u.isSet()) && span.vDomain().isProper())) return {};
  KLOVBSplineDef3D curve = profile->bspline(u, info ? info->getTolerance() : Gk_Def::FuzzPos, nullptr);
  if (curve.controlPoints().size() == 0 || !check(curve.isWellFormed())) return {};
  curve.setPeriodicFlag(false);
  return curve;
}

void scanProfile(SurfaceSearch& search, const KLOVCurve3D& profile, const SurfaceSearch::StartAt& startAt) {
  if (search.hasHit()) return;
  const Gk_Domain range = profile.principalRange();
  // Equal steps over the range could pass over a short span. With breaks at 0, 0.01 and 1,
  // sampling by spans gives the first as many samples as the second.
  if (profile.GetKLOVCurveType() != KLOVCurveType::BSpline) return search.scan(range, startAt);
  const KLOVBSplineDef3D curve = profile.bspline(range);
  if (curve.isWellFormed() && curve.domain().isProper()) search.scan(samplesOf(curve.knots()), startAt);
}

}  // namespace klov::detail
