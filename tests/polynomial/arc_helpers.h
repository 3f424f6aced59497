/*
 * Builds power-basis arcs from plain lists of Bézier points and measures them, for tests that
 * would otherwise repeat the conversions. A PointList becomes GLIB points, then control points,
 * then an arc over a given interval.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "polynomial/glib_pp_arc.h"
#include "support/matchers.h"

inline void PrintTo(const GLIB_Point& point, std::ostream* stream) { *stream << klov::test::dumpOf(point); }

namespace klov::test {

using PointList = std::vector<std::vector<double>>;

inline GLIB_Point glibPoint(const std::vector<double>& coordinates) {
  return {static_cast<int>(coordinates.size()), coordinates.data()};
}

// The degree is one less than the number of points, and the dimension is that of the first point,
// so the list must not be empty.
inline GLIB_Bez_CntrPts bezierPoints(const PointList& points) {
  GLIB_Bez_CntrPts result(static_cast<int>(points.size()) - 1, static_cast<int>(points[0].size()), nullptr);
  for (int i = 0; i <= result.degree; ++i) result.SetPoint(glibPoint(points[i]), i);
  return result;
}

inline GLIB_PP_Arc bezierArc(double start, double end, const PointList& points, bool rational = false) {
  return {start, end, rational, bezierPoints(points)};
}

inline GLIB_Point startPoint(const GLIB_PP_Arc& arc) { return arc.Eval(arc.GetStartParam()); }
inline GLIB_Point endPoint(const GLIB_PP_Arc& arc) { return arc.Eval(arc.GetEndParam()); }

/// The least distance from `q` to many points of an arc or a curve.
template <class Shape>
double denseDistance(const Shape& shape, const GLIB_Point& q, int steps) {
  // Takes steps + 1 samples, both ends included, so the result is never less than the true
  // distance. With zero steps the parameter would be 0/0.
  const Gk_Domain domain(shape.GetInterval().min, shape.GetInterval().max);
  double nearest = kInfinity;
  for (int i = 0; i <= steps; ++i) {
    nearest = std::min(nearest, (shape.Eval(domain.locate(1.0 * i / steps)) - q).Length());
  }
  return nearest;
}

}  // namespace klov::test
