#pragma once

#include <cmath>

#include "bspline/gk_bilinmap.h"
#include "bspline/gk_span.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_surfnewton.h"

// The search over the polynomial patches of a net for the nearest point of a surface that lies near the net: the net's
// own surface, or an offset of it.

namespace klov::detail {

/// A surface whose every point lies `alongNormal()` along the unit normal Su × Sv / |Su × Sv| of the net from the net's
/// point at the same place, and so `reach()` from it: the net's own surface, or one offset from it. Its parameters are
/// the image of the net's under `map()`.
class SearchedSurface {
 public:
  SearchedSurface(const Gk_BSSurface3& net, const Gk_BiLinMap& map, double alongNormal)
      : _net(net), _map(map), _alongNormal(alongNormal) {}
  virtual ~SearchedSurface() = default;

  const Gk_BSSurface3& net() const { return _net; }
  const Gk_BiLinMap& map() const { return _map; }
  double alongNormal() const { return _alongNormal; }
  double reach() const { return std::abs(_alongNormal); }

  /// The point at `uv`, where the net's point is `onNet`.
  virtual KLOVPoint3D point(const KLOVPoint2D& uv, const KLOVPoint3D& onNet) const = 0;

  /// The point at `uv`.
  virtual KLOVPoint3D point(const KLOVPoint2D& uv) const = 0;

  /// From `start`, Newton's descent to a point locally nearest to `p`, in the surface's parameters, and a frame of
  /// size `kNewtonFrameSize` there. It keeps within `patch` where the surface creases at the patch's border, and may
  /// leave it where the surface goes on smoothly. `sheet`, in the net's parameters, bounds the patch's run of spans
  /// between the breaks where the net's tangents jump; null where they jump nowhere.
  virtual KLOVPoint2D descend(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span& patch,
                              const ParameterLimits* sheet, Gk_Flat3& frame) const = 0;

  /// The same, staying within `part`.
  virtual KLOVPoint2D descendWithin(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span& part,
                                    Gk_Flat3& frame) const = 0;

 private:
  const Gk_BSSurface3& _net;
  Gk_BiLinMap _map;
  double _alongNormal;
};

/// `p`, or where it lies farther from a surface within `margin` of the well-formed `net` than a million times the
/// surface's size, the point that far towards it, whose nearest point is as near the same place as rounding lets that
/// distance tell. Allocates nothing.
KLOVPoint3D withinReach(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p, double margin);

/// Whether the control points of `net` all lie on one line, or at one place, within a few units in the last place of
/// its coordinates: then the surface lies along that line, its tangents cross only in their rounding, and so it has no
/// normal and every offset of it is the net's own surface. Allocates nothing.
bool isOnLine(const KLOVBSplineNetDef3D& net);

/// Looks over the patches of the net of `surface` for a point nearer to `p` than the best one so far, by more than
/// `tolerance`, the part whose control points may come nearest first, until none may come nearer. `uv` and `best`
/// hold the best point so far, the surface's parameters and a frame of size `kNewtonFrameSize` there, and receive any
/// nearer one. The net must be well-formed. Allocates only through the library's memory routing.
void searchPatches(const SearchedSurface& surface, const KLOVPoint3D& p, double tolerance, KLOVPoint2D& uv,
                   Gk_Flat3& best);

}  // namespace klov::detail
