#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/KLOVPoint.h"
#include "base/gk_def.h"
#include "base/gk_domain.h"
#include "curves/KLOVCurveDerivatives.h"

// The search for the point of a curve that is nearest to a target, which every curve's inversion shares.

namespace klov::detail {

/// A point of a curve with its first two derivatives.
template <int N>
struct CurveJet {
  PointOf<N> point, first, second;
};

/// A candidate for the nearest point.
template <int N>
struct Foot {
  double t;
  double distance;
  CurveJet<N> jet;

  /// Leaves `derivatives`, if not null, with the three entries of the jet.
  void writeTo(CurveDerivatives<N>* derivatives) const {
    if (!derivatives) return;
    derivatives->ensureSize(3);
    derivatives->setDerivative(0, jet.point);
    derivatives->setDerivative(1, jet.first);
    derivatives->setDerivative(2, jet.second);
  }
};

/// Where a search may go: it stays inside a `domain` that is `bounded`, and otherwise only takes its scale from it.
struct SearchRange {
  Gk_Domain domain;
  bool bounded;

  double stick(double t) const { return bounded ? domain.stick(t) : t; }
};

/// `Evaluate` gives the `CurveJet<N>` at a parameter. The search allocates nothing.
template <int N, class Evaluate>
class FootSearch {
 public:
  FootSearch(const PointOf<N>& target, Evaluate evaluate)
      : _target(target), _targetSize(target.Length()), _evaluate(evaluate) {}

  /// Newton's iteration to the locally nearest point. No step increases the distance.
  Foot<N> descend(double start, const SearchRange& range) const {
    Foot<N> foot = footAt(range.stick(start));
    for (int iteration = 0; iteration < kMostIterations && advance(foot, range); ++iteration) {
    }
    return foot;
  }

  /// Whether `foot` is the target itself, so that no other can be nearer.
  bool hasLanded(const Foot<N>& foot) const {
    return foot.distance <= std::min(Gk_Def::FuzzKnot * _targetSize, 0.01 * Gk_Def::FuzzPos);
  }

  /// Samples a smooth `piece` of the curve at `count` parameters, descends from each sample that is nearer than its
  /// neighbours, and replaces `best` by anything nearer.
  void improve(Foot<N>& best, const SearchRange& piece, int count) const {
    constexpr double kBeyondEnds = std::numeric_limits<double>::infinity();
    const auto parameter = [&](double i) { return piece.domain.locate(i / (count - 1)); };
    double before = kBeyondEnds;
    double here = footAt(parameter(0)).distance;
    for (int i = 0; i < count; ++i) {
      const double after = i + 1 < count ? footAt(parameter(i + 1)).distance : kBeyondEnds;
      if (here < before && here <= after) {
        // Control points pile up at the ends of pieces, and leave the tangent there to rounding.
        const Foot<N> foot = descend(parameter(std::clamp<double>(i, 0.25, count - 1.25)), piece);
        if (foot.distance < best.distance) best = foot;
      }
      before = here;
      here = after;
    }
  }

 private:
  static constexpr int kMostIterations = 50;
  static constexpr double kRounding = 4.0 * std::numeric_limits<double>::epsilon();

  /// Keeps the step downhill and finite where the target lies at or beyond the centre of curvature. Short of it,
  /// however near, Newton's step stands: there the distance barely changes along the curve, and a step of the slope's
  /// size would crawl.
  static constexpr double kLeastConvexity = 0.1;

  Foot<N> footAt(double t) const {
    const CurveJet<N> jet = _evaluate(t);
    return {t, jet.point.DistanceTo(_target), jet};
  }

  /// How far rounding blurs the distance of `foot`.
  double blur(const Foot<N>& foot) const { return kRounding * (_targetSize + foot.distance); }

  /// Takes one step; false if there is none worth taking.
  bool advance(Foot<N>& foot, const SearchRange& range) const {
    const double extent = range.domain.isProper() ? range.domain.length() : std::numeric_limits<double>::max();
    const double scale = std::min(extent, 1.0);
    const double leastStep = std::max(Gk_Def::FuzzReal * scale, kRounding * std::abs(foot.t));

    const CurveJet<N>& jet = foot.jet;
    const double squaredSpeed = jet.first.SquaredLength();
    if (squaredSpeed == 0.0) {
      // No tangent points the way, so look to both sides.
      const double limit = foot.distance - blur(foot);
      return tryStep(foot, 0.125 * scale, leastStep, limit, range) ||
             tryStep(foot, -0.125 * scale, leastStep, limit, range);
    }

    const PointOf<N> offset = _target - jet.point;
    const double along = offset * jet.first / squaredSpeed;
    if (along * along * squaredSpeed <= blur(foot) * blur(foot)) return false;
    const double bending = jet.second * (offset - jet.first * along) / squaredSpeed;
    const double convexity = 1.0 - bending;
    const double step = along / (convexity > 0.0 ? convexity : kLeastConvexity);
    return tryStep(foot, std::clamp(step, -0.5 * extent, 0.5 * extent), leastStep, foot.distance + blur(foot), range);
  }

  /// Moves `foot` by `step`, halved until the distance is below `limit`; false once the step is negligible.
  bool tryStep(Foot<N>& foot, double step, double leastStep, double limit, const SearchRange& range) const {
    for (double t = range.stick(foot.t + step); std::isfinite(t) && std::abs(t - foot.t) > leastStep;
         t = foot.t + 0.5 * (t - foot.t)) {
      const Foot<N> next = footAt(t);
      if (next.distance < limit) {
        foot = next;
        return true;
      }
    }
    return false;
  }

  PointOf<N> _target;
  double _targetSize;
  Evaluate _evaluate;
};

template <int N, class Evaluate>
FootSearch<N, Evaluate> searchFoot(const PointOf<N>& target, Evaluate evaluate) {
  return {target, evaluate};
}

}  // namespace klov::detail
