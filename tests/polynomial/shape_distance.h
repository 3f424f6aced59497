#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/KLOVPoint.h"

namespace klov::test {

/// The points of a shape at `count` + 1 even steps over [low, high].
template <class At>
std::vector<KLOVPoint3D> polylineOf(const At& at, double low, double high, int count) {
  std::vector<KLOVPoint3D> points;
  for (int i = 0; i <= count; ++i) points.push_back(at(low + (high - low) * i / count));
  return points;
}

/// The points of a shape at `count` + 1 even steps over [low, high], with each step split until the shape's midpoint
/// of every piece lies within `sag` of the midpoint of its chord. Even steps alone cut the corners where a shape runs
/// fast, as a rational curve does near a heavy weight.
template <class At>
std::vector<KLOVPoint3D> finePolylineOf(const At& at, double low, double high, int count, double sag) {
  std::vector<KLOVPoint3D> points{at(low)};
  const auto split = [&](const auto& self, double t0, double t1, const KLOVPoint3D& p1, int depth) -> void {
    const double middle = 0.5 * (t0 + t1);
    const KLOVPoint3D pm = at(middle);
    if (depth > 0 && pm.DistanceTo((points.back() + p1) / 2.0) > sag) {
      self(self, t0, middle, pm, depth - 1);
      self(self, middle, t1, p1, depth - 1);
    } else {
      points.push_back(p1);
    }
  };
  for (int i = 1; i <= count; ++i) {
    const double t0 = low + (high - low) * (i - 1) / count;
    const double t1 = low + (high - low) * i / count;
    split(split, t0, t1, at(t1), 20);
  }
  return points;
}

/// Boxes about runs of a polyline's segments, so that runs too far from a point to hold its nearest are passed by.
class SegmentBoxes {
 public:
  static constexpr std::ptrdiff_t kRun = 16;

  explicit SegmentBoxes(const std::vector<KLOVPoint3D>& points) {
    for (std::size_t start = 0; start + 1 < points.size(); start += kRun) {
      KLOVPoint3D low = points[start];
      KLOVPoint3D high = points[start];
      for (std::size_t i = start + 1; i <= std::min(start + kRun, points.size() - 1); ++i) {
        for (int c = 0; c < 3; ++c) {
          low[c] = std::min(low[c], points[i][c]);
          high[c] = std::max(high[c], points[i][c]);
        }
      }
      _boxes.push_back({low, high});
    }
  }

  /// The least distance from `p` to the segments of run `run`.
  double lowerBound(std::ptrdiff_t run, const KLOVPoint3D& p) const {
    const auto& [low, high] = _boxes[static_cast<std::size_t>(run)];
    double squared = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double out = std::max({low[c] - p[c], p[c] - high[c], 0.0});
      squared += out * out;
    }
    return std::sqrt(squared);
  }

 private:
  std::vector<std::pair<KLOVPoint3D, KLOVPoint3D>> _boxes;
};

/// The farthest that either of two fine polylines strays from the other. Each point's nearest segment is sought near
/// the same share of the other's length, so that a shape that passes near itself is not mistaken for its own match.
inline double farthestApart(const std::vector<KLOVPoint3D>& a, const std::vector<KLOVPoint3D>& b) {
  const auto lengths = [](const std::vector<KLOVPoint3D>& points) {
    std::vector<double> running(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) running[i] = running[i - 1] + points[i].DistanceTo(points[i - 1]);
    return running;
  };
  const auto toSegment = [](const KLOVPoint3D& p, const KLOVPoint3D& s0, const KLOVPoint3D& s1) {
    const KLOVPoint3D d = s1 - s0;
    const double squared = d * d;
    const double f = squared > 0.0 ? std::clamp((p - s0) * d / squared, 0.0, 1.0) : 0.0;
    return p.DistanceTo(s0 + d * f);
  };
  const auto strays = [&](const std::vector<KLOVPoint3D>& from, const std::vector<KLOVPoint3D>& to) {
    const std::vector<double> fromLengths = lengths(from);
    const std::vector<double> toLengths = lengths(to);
    const SegmentBoxes boxes(to);
    const auto segments = static_cast<std::ptrdiff_t>(to.size()) - 1;
    const std::ptrdiff_t window = static_cast<std::ptrdiff_t>(to.size() / 50) + 4;
    double farthest = 0.0;
    for (std::size_t i = 0; i < from.size(); ++i) {
      const double share = fromLengths.back() > 0.0 ? fromLengths[i] / fromLengths.back() : 0.0;
      const auto at =
          std::lower_bound(toLengths.begin(), toLengths.end(), share * toLengths.back()) - toLengths.begin();
      const std::ptrdiff_t first = std::max<std::ptrdiff_t>(at - window, 0);
      const std::ptrdiff_t last = std::min<std::ptrdiff_t>(at + window, segments);
      double nearest = from[i].DistanceTo(to.front());
      if (first < last) {
        const std::ptrdiff_t guess = std::clamp<std::ptrdiff_t>(at, first, last - 1);
        nearest = std::min(nearest, toSegment(from[i], to[guess], to[guess + 1]));
      }
      for (std::ptrdiff_t run = first / SegmentBoxes::kRun; run * SegmentBoxes::kRun < last; ++run) {
        if (!(boxes.lowerBound(run, from[i]) < nearest)) continue;
        const std::ptrdiff_t end = std::min((run + 1) * SegmentBoxes::kRun, last);
        for (std::ptrdiff_t j = std::max(run * SegmentBoxes::kRun, first); j < end; ++j) {
          nearest = std::min(nearest, toSegment(from[i], to[j], to[j + 1]));
        }
      }
      farthest = std::max(farthest, nearest);
    }
    return farthest;
  };
  return std::max(strays(a, b), strays(b, a));
}

}  // namespace klov::test
