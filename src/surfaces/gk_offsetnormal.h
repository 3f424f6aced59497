#pragma once

#include "bspline/gk_bilinmap.h"
#include "surfaces/gk_basesurf.h"

// What an offset needs to know about the normal of its reference.

namespace klov::detail {

/// What a surface wraps through faces and offsets.
struct OffsetChain {
  /// The first surface inside that is neither a face nor an offset; null if one of them lacks its inner surface.
  const Gk_BaseSurface3* innermost = nullptr;
  /// From the innermost surface's parameters to the outer one's.
  Gk_BiLinMap map;
  /// How far, along their normal, the points in the frames of the outer surface lie from the surface whose derivatives
  /// the frames hold: the sum of the offsets, each turned round by the faces whose maps or senses reverse the normal.
  double alongNormal = 0.0;
  /// 1 where the normal in the frames of the outer surface is the innermost surface's own, −1 where the faces between
  /// them turn it round.
  double normalSign = 1.0;
};

/// Walks from `surface` inwards through its faces and offsets.
OffsetChain offsetChainOf(const Gk_BaseSurface3& surface);

/// How far the points in the frames of `surface` lie along their normal from the surface whose derivatives the frames
/// hold: offsets put their own point into their reference's frames, and bounds hand on their base's frames within them,
/// so the chain goes on through faces, offsets and bounds. Zero where the frames hold the surface's own derivatives.
double framesAlongNormal(const Gk_BaseSurface3& surface);

/// Whether the frame's tangents span a plane clearly enough that the derivatives of the normal keep their digits,
/// judged without regard to the size of the model.
bool hasNormal(const Gk_Flat3& frame);

/// From `uv`, a step as long as the surface's parameters make natural, into the part of the surface that is meant. It
/// tells from which side to approach a pole. Allocates nothing.
KLOVPoint2D stepInside(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv);

/// The unit normal at `uv`, whose frame is given: from the frame's tangents wherever they span a plane beyond their
/// rounding, and at a pole, or within rounding of one, the limit from inside. Zero if there is none there either.
KLOVPoint3D unitNormal(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, const Gk_Flat3& frame);

/// Whether the normal of the mirrored surface is opposite to the image of its old one.
bool mirrorFlipsNormal(const Gk_BaseSurface3& surface);

/// The point and the derivatives of the surface `distance` along the normal of a reference, from the reference's own:
/// the tangents and the twist, and in a frame of size 3 or more the other second derivatives too. The frame's normal
/// is the reference's, as an offset's evaluation gives it. Keeps a frame of size 4 for the reference, so one object
/// serves any number of evaluations on one thread.
class KLOV_GEOMETRY_API OffsetDerivatives {
 public:
  OffsetDerivatives(const Gk_BaseSurface3& reference, double distance);

  /// Fills `result` at `uv` and returns the point.
  KLOVPoint3D operator()(const KLOVPoint2D& uv, Gk_Flat3& result);

 private:
  const Gk_BaseSurface3& _reference;
  double _distance;
  double _inner;  ///< How far the reference's own points lie from the surface whose derivatives its frames hold.
  Gk_Flat3 _frame{4};
};

/// The point, both tangents and the twist of the surface `distance` along the normal, as a frame of size 2.
Gk_Flat3 offsetDerivatives(const Gk_BaseSurface3& surface, double distance, const KLOVPoint2D& uv);

}  // namespace klov::detail
