/*
 * Copies points out of flat arrays, either reordered or checked first.
 */
#include "polynomial/glib_flat_points.h"

#include <limits>

namespace klov::detail {

std::vector<double> transposedPoints(const double* points, int rows, int columns, int dim) {
  std::vector<double> result;
  result.reserve(static_cast<std::size_t>(rows) * columns * dim);
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    for (std::ptrdiff_t i = 0; i < rows; ++i) {
      // Rows are contiguous in the input: 2 rows of 3 points come out as points 0, 3, 1, 4, 2, 5.
      const double* point = points + (i * columns + j) * dim;
      result.insert(result.end(), point, point + dim);
    }
  }
  return result;
}

std::vector<double> copyOfPoints(const double* points, std::ptrdiff_t count, int dim) {
  // Dividing the limit, not multiplying the count, keeps this test itself from overflowing.
  if (!points || count < 1 || dim < 1 || count > std::numeric_limits<int>::max() / dim) return {};
  const std::span values(points, points + count * dim);
  if (!areFinite(values)) return {};
  return {values.begin(), values.end()};
}

}  // namespace klov::detail
