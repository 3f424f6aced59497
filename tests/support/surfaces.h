#pragma once

#include <string>
#include <vector>

#include "bspline/gk_bilinmap.h"
#include "bspline/gk_span.h"
#include "curves/KLOVEllipseDef.h"
#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_surface.h"

namespace klov::test {

/// A surface in general position, with a span over which it is regular and does not meet itself.
struct SurfaceCase {
  std::string name;
  Gk_BaseSurface3Handle surface;
  Gk_Span span;
  double size;             ///< The order of magnitude of its coordinates.
  double netError = 1e-9;  ///< How far its net may lie from it, as a share of `size`.

  /// An offset's frames hold its reference's derivatives.
  bool isOffset() const { return surface->GetGkSurfaceType3() == Gk_SurfaceType3::Offset; }

  /// Only the stereographic sphere has none; it cannot be visited or cloned.
  bool hasDefinition() const { return surface->GetGkSurfaceType3() != Gk_SurfaceType3::NoType; }
};

/// [uLow, uHigh] × [vLow, vHigh].
Gk_Span spanOf(double uLow, double uHigh, double vLow, double vHigh);

/// The circle of `radius` about the origin in the xy plane, whose normal is the z axis.
KLOVEllipseDef3D circle(double radius);

/// u′ = 1 − 2u, v′ = v / 2 − 3.
Gk_BiLinMap reversingMap();

/// u′ = 2v + 1, v′ = −3u + 0.5.
Gk_BiLinMap crossingMap();

/// Every kind of surface at one size, none of them a face. All are new, so a test may change them.
std::vector<SurfaceCase> bareSurfaces(double size);

/// The registered face of a bare surface, with the span in the face's parameters.
SurfaceCase asFace(const SurfaceCase& bare, bool forward, const Gk_BiLinMap& map, const std::string& label);

/// `bareSurfaces` at the sizes 1e-3, 1 and 1e4: bare, as a reversed face with `reversingMap`, and as a forward face
/// with `crossingMap`. No two share anything.
std::vector<SurfaceCase> sampleSurfaces();

/// An even grid of `count` × `count` parameters, edges and corners included.
std::vector<KLOVPoint2D> gridOver(const Gk_Span& span, int count);

/// How far `p` lies from the point of `surface` to which it inverts.
double distanceTo(const Gk_BaseSurface3& surface, const KLOVPoint3D& p);

}  // namespace klov::test
