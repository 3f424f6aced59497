#include "surfaces/gk_surfsearch.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <queue>
#include <vector>

namespace klov::detail {

namespace {

/// Ends the scan of a curve that is equally far from the target everywhere, such as a circle about it.
constexpr std::size_t kSpareSplits = 512;

/// A point of the scanned curve, seen from the target.
struct Sample {
  double t;
  KLOVPoint3D offset;
};

/// A stretch of the scanned curve that is taken to stay within `slack` of its chord.
struct Stretch {
  Stretch(const Sample& from, const Sample& to, double slack) : from(from), to(to), slack(slack) {
    const KLOVPoint3D chord = to.offset - from.offset;
    const double foot = chord * chord > 0.0 ? -(from.offset * chord) / (chord * chord) : 0.0;
    floor = (from.offset + chord * std::clamp(foot, 0.0, 1.0)).Length() - slack;
  }

  bool operator>(const Stretch& other) const { return floor > other.floor; }

  Sample from;
  Sample to;
  double slack;
  double floor;  ///< How near to the target it may come.
};

/// A short chord may hide a fold, so each is judged by its neighbours too.
double firstSlack(const std::vector<Sample>& samples, std::size_t i) {
  double longest = 0.0;
  for (std::size_t k = std::max<std::size_t>(i, 1); k <= i + 2 && k < samples.size(); ++k) {
    longest = std::max(longest, samples[k].offset.DistanceTo(samples[k - 1].offset));
  }
  return 0.5 * longest;
}

}  // namespace

void SurfaceSearch::descendFrom(const KLOVPoint2D& start) {
  if (hasHit() || !start.IsFinite()) return;
  Gk_Flat3 frame(kNewtonFrameSize);
  const KLOVPoint2D uv = descendToNearest(_surface, _target, &frame, start, _limits);
  const double distance = frame.location().DistanceTo(_target);
  if (!isNearer(distance)) return;
  _best = uv;
  _distance = distance;
  _rounding = Gk_Def::FuzzReal *
              (_target.Length() + distance + (frame.uDeriv() * uv[0]).Length() + (frame.vDeriv() * uv[1]).Length());
}

void SurfaceSearch::scan(std::span<const double> parameters, const StartAt& startAt) {
  if (hasHit() || parameters.empty()) return;
  const auto sampleAt = [&](double t) { return Sample{t, _surface.eval(startAt(t)) - _target}; };
  const auto descendIfNearer = [&](const Sample& sample) {
    if (isNearer(sample.offset.Length())) descendFrom(startAt(sample.t));
  };
  std::priority_queue<Stretch, std::vector<Stretch>, std::greater<>> open;
  const auto keepIfPromising = [&](const Stretch& stretch) {
    if (isNearer(stretch.floor)) open.push(stretch);
  };

  std::vector<Sample> samples;
  std::transform(parameters.begin(), parameters.end(), std::back_inserter(samples), sampleAt);
  descendIfNearer(*std::min_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
    return a.offset.SquaredLength() < b.offset.SquaredLength();
  }));
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    keepIfPromising({samples[i], samples[i + 1], firstSlack(samples, i)});
  }

  for (std::size_t splits = 0; splits < samples.size() + kSpareSplits && !open.empty(); ++splits) {
    const Stretch stretch = open.top();
    open.pop();
    if (hasHit() || !isNearer(stretch.floor)) return;
    const Sample middle = sampleAt(std::midpoint(stretch.from.t, stretch.to.t));
    descendIfNearer(middle);

    // Halving quarters the slack of a smooth curve; the bulge shows where the curve is not that smooth.
    const double bulge = middle.offset.DistanceTo((stretch.from.offset + stretch.to.offset) * 0.5);
    const double slack = std::max(0.25 * stretch.slack, bulge);
    keepIfPromising({stretch.from, middle, slack});
    keepIfPromising({middle, stretch.to, slack});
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
