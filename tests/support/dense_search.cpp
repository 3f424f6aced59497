/*
 * Finds the distance from a point to a surface by sampling and local search. The constructor
 * evaluates a grid of nodes once; nearest then measures them against the point, picks the local
 * minima and refines up to three of the closest. The surface is held by reference and must outlive
 * the object.
 */
#include "support/dense_search.h"

#include <algorithm>
#include <cstddef>

#include "support/matchers.h"
#include "support/surfaces.h"

namespace klov::test {

DenseSearch::DenseSearch(const Gk_BaseSurface3& surface, const Gk_Span& span) : _surface(surface), _span(span) {
  for (const KLOVPoint2D& uv : gridOver(span, kCount)) _nodes.push_back({uv, surface.eval(uv)});
}

double DenseSearch::nearest(const KLOVPoint3D& p) const {
  std::vector<double> distances;
  for (const auto& node : _nodes) distances.push_back(node.second.DistanceTo(p));
  const auto at = [&](int i, int j) {
    const bool inside = i >= 0 && j >= 0 && i < kCount && j < kCount;
    // Infinity beyond the edge lets a border node be a minimum too.
    return inside ? distances[static_cast<std::size_t>(i * kCount + j)] : kInfinity;
  };
  std::vector<std::pair<double, KLOVPoint2D>> hollows;
  for (int i = 0; i < kCount; ++i) {
    for (int j = 0; j < kCount; ++j) {
      bool isHollow = true;
      // k walks the 3 × 3 block around the node, k = 5 being (i, j + 1). At k = 4 the node meets
      // itself, so the comparison must let ties pass.
      for (int k = 0; k < 9; ++k) isHollow = isHollow && at(i, j) <= at(i + k / 3 - 1, j + k % 3 - 1);
      if (isHollow) hollows.emplace_back(at(i, j), _nodes[static_cast<std::size_t>(i * kCount + j)].first);
    }
  }
  std::sort(hollows.begin(), hollows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  double nearest = kInfinity;
  for (std::size_t k = 0; k < std::min<std::size_t>(hollows.size(), 3); ++k) {
    nearest = std::min(nearest, refine(p, hollows[k].second, hollows[k].first));
  }
  return nearest;
}

double DenseSearch::refine(const KLOVPoint3D& p, KLOVPoint2D uv, double distance) const {
  const KLOVPoint2D first(_span.uDomain().length() / (kCount - 1), _span.vDomain().length() / (kCount - 1));
  // Both steps scale alike, so testing one is enough. From the first step, 24 halvings in a row
  // end the search, as 0.5^24 is about 6e-8.
  for (KLOVPoint2D step = first; step[0] > 1e-7 * first[0];) {
    KLOVPoint2D next = uv;
    for (const KLOVPoint2D& move : {KLOVPoint2D(1, 0), KLOVPoint2D(-1, 0), KLOVPoint2D(0, 1), KLOVPoint2D(0, -1)}) {
      // Trials start from uv, not from next, so the best of the four moves wins.
      const KLOVPoint2D trial = _span.stick(uv + KLOVPoint2D(step[0] * move[0], step[1] * move[1]));
      const double trialDistance = _surface.eval(trial).DistanceTo(p);
      if (trialDistance < distance) {
        next = trial;
        distance = trialDistance;
      }
    }
    step *= next[0] == uv[0] && next[1] == uv[1] ? 0.5 : 1.5;
    uv = next;
  }
  return distance;
}

}  // namespace klov::test
