#pragma once

#include <array>
#include <functional>

#include "base/gk_domain.h"
#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_basesurf.h"

// The one Newton iteration behind the inversion of every surface.

namespace klov::detail {

/// Where one parameter may go: anywhere for an unset range; else around it if it is a period, or up to its ends.
struct ParameterLimit {
  Gk_Domain range;
  bool periodic = false;
  /// Whether `periodic` is known. A descent that needs to know tries the surface at the ends of the range.
  bool settled = true;

  /// A range that may be a period is taken for one.
  double confine(double t) const { return range.stick(periodic || !settled ? range.principalParam(t) : t); }

  /// Finds out whether the surface closes over the range, trying it at the other coordinate of `uv`. Two evaluations,
  /// the first time only.
  void settle(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, int i);
};

/// For u, then for v.
using ParameterLimits = std::array<ParameterLimit, 2>;

/// The iteration needs second derivatives.
inline constexpr int kNewtonFrameSize = 3;

/// The principal ranges of `surface` as limits. A surface made from an open curve reports that curve's domain, so a
/// range counts as a period only if the surface closes over it. This form leaves that to be settled where a descent
/// needs it, and evaluates nothing.
KLOV_GEOMETRY_API ParameterLimits principalLimits(const Gk_BaseSurface3& surface);

/// The same, settled near `uv`.
KLOV_GEOMETRY_API ParameterLimits principalLimits(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv);

/// Where a descent keeps a periodic parameter: in the range of its limit, or in the guess's turn, that range moved by
/// whole periods so that it holds the guess.
enum class Turn { OfLimit, OfGuess };

/// Evaluates what a descent walks on: returns the point at `uv` and fills `frame`, of size `kNewtonFrameSize`, with its
/// derivatives up to the second order.
using FrameAt = std::function<KLOVPoint3D(const KLOVPoint2D& uv, Gk_Flat3& frame)>;

/// From `guess`, the parameters within `limits` of a point that is locally nearest to `p`, in at most 50 steps, each of
/// which comes closer. A guess that needs no confining and hits `p` comes back as it is. No test in it depends on the
/// size of the model. A frame, if given, comes back with size `kNewtonFrameSize`, filled at the result. Allocates
/// nothing.
///
/// Costs one evaluation at the start and one for each step tried. A range that is not settled is tried only where the
/// guess or a step lies outside it: one more evaluation where the surface repeats itself there, up to four where not.
KLOV_GEOMETRY_API KLOVPoint2D descendToNearest(const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                                               const KLOVPoint2D& guess, const ParameterLimits& limits = {},
                                               Turn turn = Turn::OfLimit);

/// The same for a surface whose frames do not hold its own derivatives: `frameAt` gives them, and `surface` gives the
/// points that settle a limit. The frame, if given, is filled by `frameAt`.
KLOV_GEOMETRY_API KLOVPoint2D descendToNearest(const FrameAt& frameAt, const Gk_BaseSurface3& surface,
                                               const KLOVPoint3D& p, Gk_Flat3* frame, const KLOVPoint2D& guess,
                                               const ParameterLimits& limits, Turn turn);

}  // namespace klov::detail
