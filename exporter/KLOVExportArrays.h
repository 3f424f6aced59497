#pragma once

#include <cstddef>
#include <utility>

#include "base/KLOVResult.h"

// How this library's exporters take back the arrays that they hand out. Not for translators.
namespace klov::detail {

/// Frees each array and nulls its pointer.
template <class... T>
KLOVResult releaseArrays(T*&... arrays) {
  ((delete[] std::exchange(arrays, nullptr)), ...);
  return KLOVResult::Success;
}

/// Frees the samples of an intersection curve, with the numbers that `params` and `tangents` point to.
inline KLOVResult releaseIntersectionArrays(int nPoints, double*& points, double**& params, double**& tangents) {
  for (std::ptrdiff_t i = 0; params && i < nPoints; ++i) delete params[i];
  for (std::ptrdiff_t i = 0; tangents && i < std::ptrdiff_t{3} * nPoints; ++i) delete tangents[i];
  return releaseArrays(points, params, tangents);
}

}  // namespace klov::detail
