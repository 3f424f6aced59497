#pragma once

#include <array>

#include "base/gk_domain.h"
#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_basesurf.h"

// The one Newton iteration behind the inversion of every surface.

namespace klov::detail {

/// Where one parameter may go: anywhere for an unset range; else around it if it is a period, or up to its ends.
struct ParameterLimit {
  Gk_Domain range;
  bool periodic = false;

  double confine(double t) const { return range.stick(periodic ? range.principalParam(t) : t); }
};

/// For u, then for v.
using ParameterLimits = std::array<ParameterLimit, 2>;

/// The iteration needs second derivatives.
inline constexpr int kNewtonFrameSize = 3;

/// The principal ranges of `surface` as limits. A surface made from an open curve reports that curve's domain, so a
/// range counts as a period only if the surface closes over it; that is tried near `uv`.
KLOV_GEOMETRY_API ParameterLimits principalLimits(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv);

/// From `guess`, the parameters within `limits` of a point that is locally nearest to `p`, in at most 50 steps, each of
/// which comes closer. No test in it depends on the size of the model. A frame, if given, comes back with size
/// `kNewtonFrameSize`, filled at the result. Allocates nothing.
KLOV_GEOMETRY_API KLOVPoint2D descendToNearest(const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                                               const KLOVPoint2D& guess, const ParameterLimits& limits = {});

}  // namespace klov::detail
