#pragma once

#include <cmath>
#include <cstddef>
#include <optional>

#include "base/gk_def.h"
#include "bspline/KLOVPolygon.h"
#include "bspline/gk_partition.h"

// What curve and surface definitions both do with a run of control points.

namespace klov::detail {

/// Whether a file's count of control points goes with its knots. Degree 0, and knots without a domain of some length,
/// can be stored, though not evaluated: the definition keeps what the file held and says that it is not well formed.
inline bool fitsKnots(const Gk_Partition& knots, int count) {
  if (count != knots.n_points()) return false;
  return knots.degree() == 0 ? knots.n_brk() > 0 : knots.degree() > 0 && count > knots.degree();
}

/// The `count` points from index `first` on of flat Cartesian coordinates and weights (null for all 1); nothing if
/// one of them is not finite.
template <int N>
std::optional<WeightPolygonOf<N>> readPolygon(const double* coordinates, const double* weights, std::ptrdiff_t first,
                                              int count) {
  WeightPolygonOf<N> polygon(count, {});
  for (int i = 0; i < count; ++i) {
    PointOf<N> position;
    for (int c = 0; c < N; ++c) position[c] = coordinates[(first + i) * N + c];
    polygon[i] = {position, weights ? weights[first + i] : 1.0, true};
    if (!polygon[i].IsFinite()) return std::nullopt;
  }
  return polygon;
}

/// The sum of `count` ≥ 1 points, each times its factor.
template <class Point>
[[gnu::always_inline]] inline Point blend(const Point* points, const double* factors, int count) {
  Point sum = points[0] * factors[0];
  for (int i = 1; i < count; ++i) sum += points[i] * factors[i];
  return sum;
}

/// Whether the weights of `count` points whose basis functions act at a place all lie within what tells a rational
/// definition from a plain one of `weight`, one of them: there the derivatives have weight exactly 0, as a plain
/// definition's do, and their coordinates read as vectors. Weights that differ by rounding alone, as a plain definition
/// read from a file may have, pass.
template <class Point>
bool areOfWeight(const Point* points, int count, double weight) {
  for (int i = 0; i < count; ++i) {
    if (!(std::abs(points[i].GetWeight() - weight) <= 2.0 * Gk_Def::FuzzReal)) return false;
  }
  return true;
}

}  // namespace klov::detail
