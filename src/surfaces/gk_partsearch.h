#pragma once

#include <limits>

#include "surfaces/gk_surfnewton.h"

// The search for the nearest point of a part of a surface whose base would have its nearest point elsewhere.

namespace klov::detail {

/// Looks for the point of a part of a surface that is nearest to a target, keeping the nearest that its descents reach.
/// Every descent stays within the limits of the part and slides along their ends. The part's nearest point lies at a
/// hollow of the distance inside, or on an edge; edges are searched by samples along them.
class PartSearch {
 public:
  /// `surface` gives the points, `frameAt` the derivatives that a descent on them needs. All three must outlive the
  /// search.
  PartSearch(const FrameAt& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& target,
             const ParameterLimits& limits);

  const KLOVPoint2D& best() const { return _best; }
  double distance() const { return _distance; }

  /// Descends within the part, and returns where that ends.
  KLOVPoint2D descendFrom(const KLOVPoint2D& start);

  /// Searches every end of a limit that bounds the part: 25 samples along each edge, over one turn at most where the
  /// surface repeats along it. The iso-curves of the analytic surfaces are lines, circles and ellipses, along which the
  /// distance to a point has at most two hollows in a turn, and at this spacing each lies next to a sample nearer than
  /// its neighbours. From each such sample the search descends along the edge and then within the part, which it
  /// enters where the part's nearest point lies inside.
  void searchEdges();

 private:
  void searchEdge(int i, double at);
  KLOVPoint2D descend(const KLOVPoint2D& start, const ParameterLimits& limits);
  Gk_Domain sampled(int j, const KLOVPoint2D& near) const;

  const FrameAt& _frameAt;
  const Gk_BaseSurface3& _surface;
  const KLOVPoint3D& _target;
  ParameterLimits _limits;
  KLOVPoint2D _best;
  double _distance = std::numeric_limits<double>::infinity();
};

}  // namespace klov::detail
