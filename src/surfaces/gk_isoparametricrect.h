#pragma once

#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_arc.h"
#include "surfaces/gk_boundedsurface.h"

/// The boundary of a bounded surface: the edges of its parameter rectangle as arcs, anticlockwise from the low corner.
/// Any number of threads may read it while none negates one of its arcs.
///
/// An arc's parameter is the surface parameter along its edge, negated on the two edges that run backwards. An edge
/// that is a pole is left out, and an offset surface has no arcs at all.
class KLOV_GEOMETRY_API Gk_IsoParametricRect {
 public:
  /// A missing surface, or bounds that are empty, reversed or not finite, are a failed check and give no arcs.
  explicit Gk_IsoParametricRect(const Gk_BoundedSurface3Handle& surface);

  /// The array is the caller's, but its arcs share their registered curves with this object's.
  KLOVDynamicArray<Gk_Arc3> getBoundary() const { return _boundary.Copy(); }

  Gk_BoundedSurface3Handle getSurface() const { return _surface; }

 private:
  Gk_BoundedSurface3Handle _surface;
  KLOVDynamicArray<Gk_Arc3> _boundary;
};
