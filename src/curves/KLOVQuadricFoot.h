#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/gk_func.h"
#include "curves/KLOVEllipseDef.h"

// The nearest point of an ellipse, an ellipsoid or an elliptic cone, each in the frame of its own axes.

namespace klov::detail {

/// Seen from this many sizes away, a bounded shape's nearest point is where its normal runs towards the target, to
/// below rounding: the foot of a target at r sizes lies within a size over r of that point.
inline constexpr double kFarSizes = 1e100;

/// The points x with Σ x_i² / q_i = level: an ellipse or an ellipsoid where every q_i is a positive squared semi-axis
/// and the level is 1; a double cone where the last q_i is minus a squared semi-axis and the level is 0. A last q_i
/// of zero flattens the cone into the plane x_N = 0.
template <std::size_t N>
struct CentralQuadric {
  std::array<double, N> q;
  double level;
};

/// The point of a central quadric nearest to a target. Of two equally near points it takes the one on the side of the
/// target, and the side of positive coordinates where the target lies on a plane of symmetry.
///
/// A point x is nearest if it is where the Lagrangian |x − p|² + μ (Σ x_i² / q_i − level) has its least value and x
/// lies on the quadric: then every point of the quadric is at least as far. That holds for the μ at which
/// x_i = q_i p_i / (q_i + μ) lies on the quadric while every q_i + μ has the sign of q_i, so that the Lagrangian is
/// convex. Over that interval g(μ) = Σ q_i p_i² / (q_i + μ)² − level falls, from +∞ where p has a coordinate along
/// the shortest positive axis and to −∞ where it has one along the shortest negative axis; its one root is found by
/// Newton's steps kept inside a shrinking bracket. Where g has no such pole at an end and keeps its sign up to it, μ
/// stays at that end, and the coordinates that the end leaves free are chosen to reach the quadric.
template <std::size_t N>
class QuadricFoot {
 public:
  /// Every positive q_i must be above zero. A target of any finite size has a finite foot.
  QuadricFoot(const CentralQuadric<N>& quadric, const std::array<double, N>& p) : _level(quadric.level) {
    // At unit size the squares neither overflow nor underflow.
    double scale = 0.0;
    for (const double q : quadric.q) scale = std::max(scale, std::abs(q));
    _length = std::sqrt(scale);
    double reach = 0.0;
    for (const double pi : p) reach = std::max(reach, std::abs(pi));

    // A cone is the same at every scale, so the target's own size serves as its unit. A target far from an ellipsoid
    // is brought nearer along its own direction, which leaves its foot as it is.
    if (_level == 0.0 && reach > 0.0) _length = reach;
    const double unit = _level != 0.0 && reach > kFarSizes * _length ? reach / kFarSizes : _length;
    for (std::size_t i = 0; i < N; ++i) {
      _q[i] = quadric.q[i] / scale;
      _y[i] = p[i] / unit;
    }
    for (const double q : _q) {
      double& bound = q > 0.0 ? _least : _most;
      bound = std::min(bound, std::abs(q));
    }
    _width = _least + _most;
  }

  std::array<double, N> nearest() const {
    const End low{-_least, 1.0};
    const End high{_most, -1.0};
    const End end = isPositive() || secular(low, 0.5 * _width, false)[0] <= 0.0 ? low : high;
    double pole = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
      if (isActive(i) && isFreedBy(end, i)) pole += std::abs(_q[i]) * _y[i] * _y[i];
    }
    const double others = secular(end, 0.0, true)[0];
    if (pole == 0.0 && others <= 0.0) return footAt(end, 0.0, true);
    return footAt(end, root(end, pole, others), false);
  }

 private:
  static constexpr double kRounding = 4.0 * std::numeric_limits<double>::epsilon();
  static constexpr int kMostSteps = 100;

  /// μ = mu + side·w with w ≥ 0, measured from the end of its interval nearer the root, so that the denominators that
  /// vanish there keep their digits.
  struct End {
    double mu;
    double side;
  };

  bool isPositive() const { return !std::isfinite(_most); }
  bool isActive(std::size_t i) const { return _y[i] != 0.0 && _q[i] != 0.0; }
  bool isFreedBy(const End& end, std::size_t i) const { return _q[i] + end.mu == 0.0; }
  double denominator(const End& end, std::size_t i, double w) const { return (_q[i] + end.mu) + end.side * w; }

  /// side·g, which falls with w, and its slope; without the coordinates that the end frees if `leavesFree`.
  std::array<double, 2> secular(const End& end, double w, bool leavesFree) const {
    double value = -_level;
    double slope = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
      if (!isActive(i) || (leavesFree && isFreedBy(end, i))) continue;
      const double reciprocal = 1.0 / denominator(end, i, w);
      const double term = _q[i] * (_y[i] * reciprocal) * (_y[i] * reciprocal);
      value += term;
      slope -= 2.0 * term * reciprocal;
    }
    return {end.side * value, slope};
  }

  std::array<double, N> footAt(const End& end, double w, bool leavesFree) const {
    std::array<double, N> x{};
    double rest = _level;
    for (std::size_t i = 0; i < N; ++i) {
      if (_q[i] == 0.0 || (leavesFree && isFreedBy(end, i))) continue;
      x[i] = _q[i] * _y[i] / denominator(end, i, w);
      rest -= x[i] * x[i] / _q[i];
    }

    // The free coordinates reach the quadric, the first of them taking all, on the side of the target.
    for (std::size_t i = 0; i < N && leavesFree; ++i) {
      if (!isFreedBy(end, i)) continue;
      x[i] = std::copysign(std::sqrt(std::max(0.0, _q[i] * rest)), _y[i] < 0.0 ? -1.0 : 1.0);
      break;
    }
    for (double& xi : x) xi *= _length;
    return x;
  }

  /// The w of the root, where the free coordinates' terms add up to `pole` times 1/w², and the others to `others` at
  /// w = 0.
  double root(const End& end, double pole, double others) const {
    // The pole's term is at most what the others can balance over the half of the interval by the end: side·level,
    // and the terms of the opposite sign, whose denominators are at least half the width there.
    double balance = end.side * _level;
    double reach = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
      if (!isActive(i)) continue;
      if (_q[i] * end.side < 0.0) balance += std::abs(_q[i]) * (_y[i] / (0.5 * _width)) * (_y[i] / (0.5 * _width));
      reach += _q[i] * _y[i] * _y[i];
    }
    double lowest = balance > 0.0 ? std::sqrt(pole / balance) : 0.0;
    double highest = isPositive() ? std::sqrt(reach / _level) : 0.5 * _width;

    // As the other terms only fall, the pole's term alone balancing them at the end is reached no later than the root.
    if (others < 0.0) highest = std::min(highest, std::sqrt(pole / -others));
    lowest = std::min(lowest, highest);

    // Newton's steps, or where they leave the bracket its middle, on a scale of ratios where it is wide. Where every
    // term is positive they climb from below without overshooting; elsewhere the pole's bound is the nearer start.
    double w = 0.5 * (lowest + highest);
    if (isPositive() && lowest > 0.0) {
      w = lowest;
    } else if (!isPositive() && others < 0.0) {
      w = highest;
    }
    for (int step = 0; step < kMostSteps; ++step) {
      const auto [value, slope] = secular(end, w, false);
      if (value == 0.0) break;
      (value > 0.0 ? lowest : highest) = w;

      // Where every term is positive, the reciprocal of the root of their sum is nearly straight in w.
      const double sum = value + _level;
      const double next = isPositive() ? w + 2.0 * sum * (1.0 - std::sqrt(sum / _level)) / slope : w - value / slope;
      if (std::abs(next - w) <= kRounding * w) break;
      if (next > lowest && next < highest) {
        w = next;
      } else {
        w = lowest > 0.0 && highest > 4.0 * lowest ? std::sqrt(lowest) * std::sqrt(highest) : 0.5 * (lowest + highest);
      }
      if (highest - lowest <= kRounding * highest) break;
    }
    return w;
  }

  std::array<double, N> _q;
  std::array<double, N> _y;
  double _level;
  double _length;
  double _least = std::numeric_limits<double>::infinity();  ///< μ runs from −_least to _most.
  double _most = std::numeric_limits<double>::infinity();
  double _width;
};

template <std::size_t N>
std::array<double, N> nearestOnQuadric(const CentralQuadric<N>& quadric, const std::array<double, N>& p) {
  return QuadricFoot<N>(quadric, p).nearest();
}

/// The offset of a target from the centre of a bounded shape of `size`, brought within `kFarSizes` along its own
/// direction, where no product of its coordinates with the shape's axes overflows.
inline KLOVPoint3D broughtNear(const KLOVPoint3D& offset, double size) {
  const double reach = std::max({std::abs(offset[0]), std::abs(offset[1]), std::abs(offset[2])});
  return reach > kFarSizes * size ? offset * (kFarSizes * size / reach) : offset;
}

/// Whether two semi-axes are perpendicular and equally long up to rounding, whatever their size.
inline bool spanCircle(const KLOVPoint3D& x, const KLOVPoint3D& y) {
  const double tolerance = Gk_Def::FuzzReal * (x * x);
  return std::abs(x * y) <= tolerance && std::abs(x * x - y * y) <= tolerance;
}

/// The perpendicular semi-axes of an ellipse whose axes may be skewed or in either order: the ellipse point at angle t
/// is center + cos(t − turn)·major + sin(t − turn)·minor, and major is the longer.
struct PrincipalAxes {
  explicit PrincipalAxes(const KLOVEllipseDef3D& def) {
    const KLOVPoint3D& a = def.majorAxis();
    const KLOVPoint3D& b = def.minorAxis();

    // The turn makes the axes perpendicular, towards the longer: tan(2·turn) = 2a·b / (a·a − b·b). Its cosine and
    // sine follow from those of the double angle, each from the larger of the two half-angle formulas.
    const double across = a * b;
    const double gap = 0.5 * (a * a - b * b);
    const double hypotenuse = std::hypot(gap, across);
    const double cosDouble = hypotenuse > 0.0 ? gap / hypotenuse : 1.0;
    const double sinDouble = hypotenuse > 0.0 ? across / hypotenuse : 0.0;
    if (cosDouble >= 0.0) {
      cosTurn = std::sqrt(0.5 * (1.0 + cosDouble));
      sinTurn = 0.5 * sinDouble / cosTurn;
    } else {
      sinTurn = std::copysign(std::sqrt(0.5 * (1.0 - cosDouble)), sinDouble);
      cosTurn = 0.5 * sinDouble / sinTurn;
    }
    major = a * cosTurn + b * sinTurn;
    minor = b * cosTurn - a * sinTurn;
    majorRadius = major.Length();
    minorRadius = minor.Length();
  }

  /// Whether the ellipse has an inside, so that the nearest point is that of a quadric.
  bool isProper() const { return minorRadius > 0.0 && std::isfinite(majorRadius) && std::isfinite(cosTurn); }

  /// The coordinates of `offset` from the centre along the two unit axes.
  std::array<double, 2> coordinatesOf(const KLOVPoint3D& offset) const {
    return {offset * major / majorRadius, offset * minor / minorRadius};
  }

  /// The angle of the ellipse point in the direction of the coordinates (x, y), in (−π, π].
  double angleTowards(double x, double y) const {
    const double cos = x / majorRadius;
    const double sin = y / minorRadius;
    return Gk_Func::atan2(sin * cosTurn + cos * sinTurn, cos * cosTurn - sin * sinTurn);
  }

  /// The angle of the ellipse point nearest to the point at `offset` from the centre, in (−π, π]. Only for a proper
  /// ellipse.
  double nearestAngle(const KLOVPoint3D& offset) const {
    const auto [x, y] = coordinatesOf(offset);
    const auto foot = nearestOnQuadric<2>({{majorRadius * majorRadius, minorRadius * minorRadius}, 1.0}, {x, y});
    return angleTowards(foot[0], foot[1]);
  }

  double cosTurn;
  double sinTurn;
  KLOVPoint3D major;
  KLOVPoint3D minor;
  double majorRadius;
  double minorRadius;
};

}  // namespace klov::detail
