#include "surfaces/gk_surfsearch.h"

#include <algorithm>
#include <array>
#include <vector>

namespace klov::detail {

namespace {

/// A sample that is no farther from the target than its neighbours.
struct Valley {
  std::size_t sample;
  double distance;
  double floor;  ///< How near the surface may come between the neighbours.
};

/// Nearest first.
std::vector<Valley> valleysOf(const std::vector<double>& distances) {
  std::vector<Valley> valleys;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const double here = distances[i];
    const double before = distances[i > 0 ? i - 1 : i];
    const double after = distances[i + 1 < distances.size() ? i + 1 : i];
    if (!(here <= before && here <= after)) continue;

    // An end has only one slope to judge by, and that says nothing if the bottom lies halfway to its neighbour.
    const bool isEnd = i == 0 || i + 1 == distances.size();
    valleys.push_back({i, here, isEnd ? 0.0 : 2.0 * here - std::max(before, after)});
  }
  std::stable_sort(valleys.begin(), valleys.end(),
                   [](const Valley& a, const Valley& b) { return a.distance < b.distance; });
  return valleys;
}

}  // namespace

void SurfaceSearch::descendFrom(const KLOVPoint2D& start) {
  if (hasHit() || !start.IsFinite()) return;
  Gk_Flat3 frame(kNewtonFrameSize);
  const KLOVPoint2D uv = descendToNearest(_surface, _target, &frame, start, _limits);
  const double distance = frame.location().DistanceTo(_target);
  if (!(distance < _distance - _rounding)) return;
  _best = uv;
  _distance = distance;
  _rounding = Gk_Def::FuzzReal *
              (_target.Length() + distance + (frame.uDeriv() * uv[0]).Length() + (frame.vDeriv() * uv[1]).Length());
}

void SurfaceSearch::scan(std::span<const double> samples, const StartAt& startAt) {
  if (hasHit()) return;
  std::vector<double> distances;
  distances.reserve(samples.size());
  for (const double t : samples) distances.push_back(_surface.eval(startAt(t)).DistanceTo(_target));
  for (const Valley& valley : valleysOf(distances)) {
    if (valley.floor < _distance - _rounding) descendFrom(startAt(samples[valley.sample]));
  }
}

void SurfaceSearch::scan(const Gk_Domain& range, const StartAt& startAt) {
  if (!range.isProper()) return;
  std::array<double, kScanSteps + 1> samples;
  for (int i = 0; i <= kScanSteps; ++i) samples[i] = range.locate(static_cast<double>(i) / kScanSteps);
  scan(samples, startAt);
}

KLOVPoint2D SurfaceSearch::finish(Gk_Flat3* frame) const {
  if (frame) {
    *frame = Gk_Flat3(kNewtonFrameSize);
    _surface.eval(_best, frame);
  }
  return _best;
}

}  // namespace klov::detail
