#pragma once

#include <type_traits>

#include "base/KLOVPoint.h"
#include "bspline/KLOVPolygon.h"

// Arithmetic that treats a control point and a whole row alike. It never writes into a row, so the knot algorithms may
// let rows share their points until they are done.

namespace klov::detail {

/// `combine` of the points; for rows of one length, a new row that holds it for each column.
template <class Combine, class Element, class... Others>
Element pointwise(Combine combine, const Element& first, const Others&... others) {
  if constexpr (std::is_base_of_v<KLOVPoint, Element>) {
    return combine(first, others...);
  } else {
    Element row(first.array().Copy());
    for (int j = 0; j < row.size(); ++j) row.begin()[j] = combine(first.begin()[j], others.begin()[j]...);
    return row;
  }
}

template <class Element>
Element scaled(const Element& element, double factor) {
  return pointwise([factor](const auto& point) { return point * factor; }, element);
}

/// The point at `ratio` from `a` to `b`. What the two have in common comes out exactly: unit weights stay 1 and a
/// collapsed edge stays one point.
template <class Element>
Element mix(const Element& a, const Element& b, double ratio) {
  return pointwise([ratio](const auto& from, const auto& to) { return from + (to - from) * ratio; }, a, b);
}

/// How far `t` lies from knot `low` towards knot `high`. Only a span without length makes the two equal.
inline double knotRatio(double t, double low, double high) { return low == high ? 0.0 : (t - low) / (high - low); }

}  // namespace klov::detail
