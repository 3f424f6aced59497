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
  /// Whether a period too keeps the parameter in the range, whatever the turn: a part bounded to one whole turn is
  /// defined over its bounds alone, and beyond them repeats its edge.
  bool confines = false;
  /// Whether the ends of a range that bounds are poles, beyond which the surface comes back over the other side: a
  /// parameter a distance past an end names the point as far short of it, half a turn round the other parameter.
  bool mirrors = false;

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
/// range counts as a period only if the surface closes over it. An analytic surface closes over every range it
/// reports, so its ranges are periods at once; this form leaves the others to be settled where a descent needs it, and
/// evaluates nothing. The latitude of an ellipsoid is bounded by its poles.
KLOV_GEOMETRY_API ParameterLimits principalLimits(const Gk_BaseSurface3& surface);

/// The same, settled near `uv`.
KLOV_GEOMETRY_API ParameterLimits principalLimits(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv);

/// Where a descent keeps a periodic parameter: in the range of its limit, or wherever its steps take it, so that the
/// result is continuous with the guess. Only a range that bounds, or a period that `confines`, confines a parameter in
/// `Any`; there a range that is not settled is tried where a step leaves it, and the guess itself is moved only into a
/// range known to bound.
enum class Turn { OfLimit, Any };

/// Evaluates what a descent walks on: returns the point at `uv` and fills `frame`, of size `kNewtonFrameSize`, with its
/// derivatives up to the second order.
using FrameAt = std::function<KLOVPoint3D(const KLOVPoint2D& uv, Gk_Flat3& frame)>;

/// From `guess`, the parameters within `limits` of a point that is locally nearest to `p`, in at most 50 steps, each of
/// which comes closer or, on an edge that collapses to a pole, turns round the pole without coming farther than the
/// pole's point is precise. Off a pole the descent leaves in the direction along the edge that leads to the target, the
/// whole edge being one point, and a step that nearly reaches the pole tries the pole itself; from a target straight
/// off a pole that is farther than the points round it along some direction off it, as the far pole of a sphere is from
/// a target on its axis, it leaves along that direction round the surface's section. While it goes round a pole, a
/// periodic coordinate along the edge keeps its turn, and a result on a pole or beside it comes back in the turn of the
/// guess. On an edge, or so near one that no move onto it shows a gain, the descent slides along it; a step whose model
/// of the distance has no minimum grows while it gains, or where the surface bends away from a target beyond its centre
/// of curvature or beside it, goes round the circle of the surface's normal section to the point of it nearest the
/// target; where the distance curves up along one coordinate and down along the other, each coordinate takes its own
/// step; where it curves up along each but down between them, as beside the fold of an offset, and the tangent
/// plane's step runs beyond its model, the step is Newton's with each coordinate's curving raised until it has a
/// minimum. Newton's step bends with the surface to second order, and so keeps to the curved valley of the distance
/// where the tangents are nearly parallel. So the result is never farther than the start, which is the guess confined
/// to `limits`: the guess itself wherever it lies within the ranges that bound; beyond the end of a range that
/// mirrors, the point the guess names, brought back within it. A guess that needs no confining and hits `p` comes back
/// as it is. A frame, if given, comes back with size `kNewtonFrameSize`, filled at the result. Allocates nothing.
///
/// Whether a step gains, vanishes or can be solved is judged against the rounding of the coordinates at hand, so those
/// tests hold at any size. Two tests do depend on the size of the model: a start within `Gk_Def::FuzzReal` of `p`
/// counts as a hit, as the interface fixes; and a surface closes over a range if the ends come within
/// `Gk_Def::FuzzPos` over that rounding.
///
/// Costs one evaluation at the start and one for each step tried. A range that is not settled is tried only where the
/// guess or a step lies outside it: one more evaluation where the surface repeats itself there, up to four where not.
/// On a pole from which no direction nearby leads to the target, 18 more, which search the edge.
KLOV_GEOMETRY_API KLOVPoint2D descendToNearest(const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                                               const KLOVPoint2D& guess, const ParameterLimits& limits = {},
                                               Turn turn = Turn::OfLimit);

/// The same for a surface whose frames do not hold its own derivatives: `frameAt` gives them, and `surface` gives the
/// points that settle a limit. The frame, if given, is filled by `frameAt`.
KLOV_GEOMETRY_API KLOVPoint2D descendToNearest(const FrameAt& frameAt, const Gk_BaseSurface3& surface,
                                               const KLOVPoint3D& p, Gk_Flat3* frame, const KLOVPoint2D& guess,
                                               const ParameterLimits& limits, Turn turn);

}  // namespace klov::detail
