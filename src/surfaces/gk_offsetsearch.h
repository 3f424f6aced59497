#pragma once

#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_surfnewton.h"

// The inversion of an offset, which searches on the offset itself: the offset's nearest point lies along the same
// normal as one of its reference's nearest places, but not always along that of the nearest one.

namespace klov::detail {

/// Where `surface` is defined, seen through faces and offsets: over the span of a B-spline net, within the bounds of a
/// bounded surface, else over its principal ranges.
ParameterLimits domainOf(const Gk_BaseSurface3& surface);

/// The answer where none can be computed: the origin of the parameter plane, brought into the domain of `surface`.
KLOVPoint2D neutralParameters(const Gk_BaseSurface3& surface);

/// From `guess`, Newton's descent on the offset to a locally nearest point, within its reference's domain, keeping a
/// periodic parameter as `turn` says. At an edge it slides along the edge. A frame, if given, receives the offset's own
/// derivatives.
KLOVPoint2D descendOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p, const KLOVPoint2D& guess,
                            Gk_Flat3* frame = nullptr, Turn turn = Turn::OfLimit);

/// The parameters of the offset's point nearest to `p`, from its reference's nearest point and from half a turn away
/// from it, and where that does not settle it, from every patch of a B-spline reference that may come nearer and along
/// the edges of bounds that cut the reference. Offsets nested through faces are searched as one offset of the innermost
/// one's reference, whose normal they all share.
KLOVPoint2D nearestOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p);

}  // namespace klov::detail
