#pragma once

#include <utility>
#include <vector>

#include "bspline/gk_span.h"
#include "surfaces/gk_basesurf.h"

namespace klov::test {

/// The least distance from a point to a surface over a span, found without the surface's inversion: the nodes of a fine
/// grid that are nearer than their neighbours, each refined by a compass search that stays in the span.
class DenseSearch {
 public:
  DenseSearch(const Gk_BaseSurface3& surface, const Gk_Span& span);

  double nearest(const KLOVPoint3D& p) const;

 private:
  static constexpr int kCount = 31;

  double refine(const KLOVPoint3D& p, KLOVPoint2D uv, double distance) const;

  const Gk_BaseSurface3& _surface;
  Gk_Span _span;
  std::vector<std::pair<KLOVPoint2D, KLOVPoint3D>> _nodes;
};

}  // namespace klov::test
