#pragma once

#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVSmallBuffer.h"
#include "curves/KLOVCurve.h"
#include "surfaces/gk_approxinfo.h"
#include "surfaces/gk_surfsearch.h"

// What the spun and the swept surface both do with their profile curve.

namespace klov::detail {

/// The first `count` orders of a profile at one parameter, from order 0 on. Allocates nothing for ordinary counts.
class ProfileDerivatives {
 public:
  ProfileDerivatives(const KLOVCurve3D& profile, double u, int count);

  const KLOVPoint3D& operator[](int order) const { return _orders[order]; }

 private:
  SmallBuffer<KLOVPoint3D, 8> _orders;
};

/// An independent, registered curve that evaluates as `profile` does. If there is no profile, or it cannot be cloned,
/// a check fails and the handle is empty.
KLOVCurve3DHandle cloneProfile(const KLOVCurve3D* profile);

/// The B-spline form of `profile` for a net over `span`, independent and not periodic; empty on failure. The u domain
/// may be unset if the profile does without one.
KLOVBSplineDef3D profileBSpline(const KLOVCurve3D* profile, const Gk_Span& span, const Gk_ApproxInfo* info);

/// Lets `search` scan the principal range of `profile`, every span of a B-spline with several samples.
void scanProfile(SurfaceSearch& search, const KLOVCurve3D& profile, const SurfaceSearch::StartAt& startAt);

}  // namespace klov::detail
