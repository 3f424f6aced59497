#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "base/KLOVPoint.h"

// Points held one after the other in a plain array of numbers; internal to the library.

namespace klov::detail {

/// Whether all numbers, or all points of a polygon, are finite.
template <class Values>
bool areFinite(const Values& values) {
  return std::all_of(values.begin(), values.end(), [](const auto& value) {
    if constexpr (requires { value.IsFinite(); }) {
      return value.IsFinite();
    } else {
      return std::isfinite(value);
    }
  });
}

/// The `rows` × `columns` points of `dim` values at `points`, column after column.
std::vector<double> transposedPoints(const double* points, int rows, int columns, int dim);

/// The `count` points of `dim` values at `points`; none if they are missing or not all finite.
std::vector<double> copyOfPoints(const double* points, std::ptrdiff_t count, int dim);

/// The control point that starts at `values`.
template <int N>
WeightPointOf<N> readFlatPoint(const double* values, bool hasWeight) {
  PointOf<N> coordinates;
  for (int c = 0; c < N; ++c) coordinates[c] = values[c];
  return {coordinates, hasWeight ? values[N] : 1.0, false};
}

}  // namespace klov::detail
