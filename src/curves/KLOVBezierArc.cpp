/*
 * Holds one span of a B-spline curve as Bezier control points in weighted coordinates, and bounds
 * where that piece can lie. The constructor copies the span's control points into the caller's
 * storage and converts them there, splitOff halves the piece, and boxDistance and reachAlong
 * measure its control points after division by the weight. The storage must outlive the arc, which
 * keeps only a view of it.
 */
#include "curves/KLOVBezierArc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace klov::detail {

template <int N>
BezierArc<N>::BezierArc(const BSplineCurveDef<N>& curve, int span, std::span<Weighted> points)
    : BezierArc({curve.knots().brk(span), curve.knots().brk(span + 1)}, points.first(curve.degree() + 1)) {
  // The degree + 1 control points that act on the span start here; a cubic takes four. They must
  // all be copied before toBezier, which converts them in place.
  const int first = curve.knots().knotIndex(span) - curve.degree() + 1;
  for (std::size_t k = 0; k < _points.size(); ++k) {
    const std::span<const double> components = curve.controlPoint(first + static_cast<int>(k)).Components();
    std::copy(components.begin(), components.end(), _points[k].begin());
  }
  toBezier<N + 1>(curve.knots(), span, _points);
}

template <int N>
BezierArc<N> BezierArc<N>::splitOff(std::span<Weighted> low) {
  const double middle = _domain.locate(0.5);
  // The scheme writes each point of the upper half where it read it, once it needs it no more.
  halveBezier(_points, low.first(_points.size()), _points);
  // The lower half has to be built before _domain is narrowed, since it reads the old low end. A
  // part from 0 to 1 gives 0 to 0.5 here and keeps 0.5 to 1.
  const BezierArc lower({_domain.low(), middle}, low.first(_points.size()));
  _domain = Gk_Domain(middle, _domain.high());
  return lower;
}

template <int N>
typename BezierArc<N>::Point BezierArc<N>::at(std::size_t k) const {
  Point point;
  // Weighted coordinates (6, 4) with weight 2 give the point (3, 2). The weight must not be zero
  // for the result to be usable.
  const double scale = 1.0 / _points[k][N];
  for (int i = 0; i < N; ++i) point[i] = _points[k][i] * scale;
  return point;
}

template <int N>
double BezierArc<N>::boxDistance(const Point& p) const {
  Point low = at(0);
  Point high = low;
  for (std::size_t k = 0; k < _points.size(); ++k) {
    // The negated test catches NaN weights too. Without positive weights the hull bounds nothing,
    // and zero is the one distance that still holds.
    if (!(_points[k][N] > 0.0)) return 0.0;
    const Point point = at(k);
    for (int i = 0; i < N; ++i) {
      low[i] = std::min(low[i], point[i]);
      high[i] = std::max(high[i], point[i]);
    }
  }
  double squaredGap = 0.0;
  for (int i = 0; i < N; ++i) {
    // For a box from 1 to 3, a coordinate of 5 gives a gap of 2 and a coordinate of 2 gives 0.
    const double gap = std::max({low[i] - p[i], p[i] - high[i], 0.0});
    squaredGap += gap * gap;
  }
  return std::sqrt(squaredGap);
}

template <int N>
std::pair<double, double> BezierArc<N>::reachAlong(const Point& origin, const Point& direction) const {
  constexpr double kEverywhere = std::numeric_limits<double>::infinity();
  double least = kEverywhere;
  double most = -kEverywhere;
  for (std::size_t k = 0; k < _points.size(); ++k) {
    // An infinite low end leaves the maximum in distanceFloor unchanged.
    if (!(_points[k][N] > 0.0)) return {-kEverywhere, kEverywhere};
    const double along = (at(k) - origin) * direction;
    least = std::min(least, along);
    most = std::max(most, along);
  }
  return {least, most};
}

template class BezierArc<2>;
template class BezierArc<3>;

}  // namespace klov::detail
