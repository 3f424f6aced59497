#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "bspline/gk_partition.h"
#include "core/KLOVSmallBuffer.h"

// The Bezier form of one span of a B-spline, and its halving: what the searches over the pieces of curves and nets
// share.

namespace klov::detail {

/// Homogeneous coordinates (w·x, …, w), which the Bezier schemes mix as plain numbers.
template <std::size_t D>
using Homogeneous = std::array<double, D>;

/// The point at `t` from a to b.
template <std::size_t D>
std::array<double, D> mix(const std::array<double, D>& a, const std::array<double, D>& b, double t) {
  std::array<double, D> result;
  for (std::size_t i = 0; i < D; ++i) result[i] = a[i] + (b[i] - a[i]) * t;
  return result;
}

/// Turns the degree + 1 control points of the span that starts at breakpoint `i` into the Bezier points of that span.
///
/// Bezier point m is the blossom at (a, …, a, b, …, b) with m times b, where [a, b] is the span; each blossom is one
/// pass of de Boor's scheme that takes a at its first degree − m levels and b at the others.
template <std::size_t D>
void toBezier(const Gk_Partition& knots, int i, std::span<Homogeneous<D>> points) {
  constexpr std::size_t kInline = 16;
  const int degree = knots.degree();
  const int first = knots.knotIndex(i) - degree + 1;
  SmallBuffer<double, 2 * kInline> local(2 * degree);
  for (int k = 0; k < 2 * degree; ++k) local[k] = knots.knot(first + k);
  const double a = local[degree - 1];
  const double b = local[degree];
  const auto isAt = [](double end) { return [end](double t) { return t == end; }; };
  const std::span<const double> before(local.data(), degree);
  const std::span<const double> after(local.data() + degree, degree);
  if (std::all_of(before.begin(), before.end(), isAt(a)) && std::all_of(after.begin(), after.end(), isAt(b))) return;

  SmallBuffer<Homogeneous<D>, kInline> given(points.size());
  SmallBuffer<Homogeneous<D>, kInline> work(points.size());
  std::copy(points.begin(), points.end(), given.data());
  for (int m = 0; m <= degree; ++m) {
    std::copy(given.data(), given.data() + points.size(), work.data());
    for (int r = 1; r <= degree; ++r) {
      const double x = r <= degree - m ? a : b;
      for (int j = degree; j >= r; --j) {
        // The knots on either side of the span keep every denominator at least b − a.
        work[j] = mix(work[j - 1], work[j], (x - local[j - 1]) / (local[j + degree - r] - local[j - 1]));
      }
    }
    points[m] = work[degree];
  }
}

/// De Casteljau's scheme at one half: the Bezier points of the two halves of the piece whose points are `work`, which
/// it uses up. `low` and `high` receive as many points as `work` holds.
template <std::size_t D>
void halveBezier(std::span<Homogeneous<D>> work, std::span<Homogeneous<D>> low, std::span<Homogeneous<D>> high) {
  const int degree = static_cast<int>(work.size()) - 1;
  for (int r = 0; r <= degree; ++r) {
    low[r] = work[0];
    high[degree - r] = work[degree - r];
    for (int k = 0; k < degree - r; ++k) work[k] = mix(work[k], work[k + 1], 0.5);
  }
}

}  // namespace klov::detail
