/*
 * Finds the nearest point of a bounded part of a surface by repeated descents, each of which may
 * improve the shared `_best` and `_distance`. Edge searches take their starting point from
 * `_best`, so a descent within the part should come first.
 */
#include "surfaces/gk_partsearch.h"

#include <array>

namespace klov::detail {

namespace {

// Over a full turn this is a sample every 15°.
constexpr int kEdgeIntervals = 24;

}  // namespace

PartSearch::PartSearch(const FrameAt& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& target,
                       const ParameterLimits& limits)
    : _frameAt(frameAt), _surface(surface), _target(target), _limits(limits) {}

KLOVPoint2D PartSearch::descendFrom(const KLOVPoint2D& start) { return descend(start, _limits); }

void PartSearch::searchEdges() {
  for (int i = 0; i < 2; ++i) {
    const ParameterLimit& limit = _limits[i];
    if (!limit.range.isFinite() || limit.periodic || !limit.settled) continue;
    searchEdge(i, limit.range.low());
    searchEdge(i, limit.range.high());
  }
}

void PartSearch::searchEdge(int i, double at) {
  ParameterLimits edge = _limits;
  // A range of no length pins this parameter, so the descent moves along the edge only.
  edge[i] = {Gk_Domain(at, at), false, true};
  KLOVPoint2D uv = _best;
  uv[i] = at;
  const int j = 1 - i;
  const Gk_Domain along = sampled(j, uv);
  if (!along.isFinite()) {
    // An edge without finite ends cannot be sampled, so the best point's other parameter is the
    // only start.
    descendFrom(descend(uv, edge));
    return;
  }
  std::array<double, kEdgeIntervals + 1> distances{};
  const auto sampleAt = [&](int k) { return along.locate(k / static_cast<double>(kEdgeIntervals)); };
  for (int k = 0; k <= kEdgeIntervals; ++k) {
    uv[j] = sampleAt(k);
    distances[k] = _surface.eval(uv).DistanceTo(_target);
  }
  for (int k = 0; k <= kEdgeIntervals; ++k) {
    // Of equal neighbours only the last counts: 3, 2, 2, 4 gives one start, and so does an edge at
    // constant distance.
    const bool isHollow =
        (k == 0 || distances[k] <= distances[k - 1]) && (k == kEdgeIntervals || distances[k] < distances[k + 1]);
    if (!isHollow) continue;
    uv[j] = sampleAt(k);
    descendFrom(descend(uv, edge));
  }
}

KLOVPoint2D PartSearch::descend(const KLOVPoint2D& start, const ParameterLimits& limits) {
  Gk_Flat3 frame(kNewtonFrameSize);
  const KLOVPoint2D uv = descendToNearest(_frameAt, _surface, _target, &frame, start, limits, Turn::OfLimit);
  const double distance = frame.location().DistanceTo(_target);
  // A distance that is not a number fails this test and is never kept.
  if (distance < _distance) {
    _best = uv;
    _distance = distance;
  }
  return uv;
}

/// The range of parameter `j` that an edge is sampled over: that of the part, but no more than one turn where the
/// surface repeats along it.
Gk_Domain PartSearch::sampled(int j, const KLOVPoint2D& near) const {
  const Gk_Domain& range = _limits[j].range;
  ParameterLimit turn = principalLimits(_surface)[j];
  if (!range.isFinite() || !turn.range.isProper() || range.length() <= turn.range.length()) return range;
  // `periodic` is read only after this call has settled it near the edge.
  turn.settle(_surface, near, j);
  return turn.periodic ? Gk_Domain(range.low(), range.low() + turn.range.length()) : range;
}

}  // namespace klov::detail
