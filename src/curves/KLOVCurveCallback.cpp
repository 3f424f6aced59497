/*
 * Supplies the handlers that a curve visitor falls back on where it overrides none. Those for
 * space report a failure or assert; in the plane, a curve without a handler of its own is
 * converted to a B-spline and passed to the B-spline handler.
 */
#include "curves/KLOVCurveCallback.h"

#include "curves/KLOVBSCurveDef.h"
#include "curves/KLOVBaseCurve.h"

using klov::detail::fail;

namespace {

constexpr const char* kSource2D = "KLOVCurveCallback2D";
constexpr const char* kSource3D = "KLOVCurveCallback3D";

}  // namespace

void KLOVCurveCallback3D::doCallback(const KLOVSPCurveDef3D&) { fail(kSource3D); }

void KLOVCurveCallback3D::doCallback(const KLOVIntersectionCurveDef3D&) { fail(kSource3D); }

void KLOVCurveCallback3D::doCallback(const KLOVBSCurveDef3D&) { fail(kSource3D); }

void KLOVCurveCallback3D::doCallback(const KLOVEllipseDef3D&) { fail(kSource3D); }

void KLOVCurveCallback3D::doCallback(const KLOVLineDef3D&) { fail(kSource3D); }

void KLOVCurveCallback3D::doDefaultCallback(const KLOVBaseCurve3D*) {
  KLOVAssert(false, "KLOVCurveCallback::doDefaultCallback should not be called\n");
}

void KLOVCurveCallback2D::doCallback(const KLOVBSCurveDef2D&) { fail(kSource2D); }

void KLOVCurveCallback2D::doCallback(const KLOVEllipseDef2D&) { fail(kSource2D); }

void KLOVCurveCallback2D::doCallback(const KLOVLineDef2D&) { fail(kSource2D); }

void KLOVCurveCallback2D::doDefaultCallback(const KLOVBaseCurve2D* curve) {
  if (!curve) return;
  // The visitor's domain is in the visited curve's parameter, but this curve expects its own.
  // Under t ↦ 2t + 1, [1, 5] asks for [0, 2], and the form's domain is mapped back the other way.
  const KLOVBSCurveDef2D def(curve->bspline(Gk_Domain(_domain).apply(_map.inverse()), _tolerance, nullptr));
  _domain = def.domain().apply(_map);
  doCallback(def);
}
