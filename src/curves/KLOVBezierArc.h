#pragma once

#include <span>
#include <utility>

#include "base/KLOVPoint.h"
#include "base/gk_domain.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/gk_bezierform.h"

namespace klov::detail {

/// One polynomial piece of a B-spline curve in Bezier form, over a part of one of the curve's spans, on control points
/// that the caller holds.
///
/// Where every weight is positive, the piece lies in the convex hull of its Cartesian control points, and the hull
/// closes in on it as the piece is halved: that bounds how near the piece can come to a point, and how far to either
/// side of a plane it reaches. Its first and last control points are the curve's own points at the ends of its part.
template <int N>
class BezierArc {
 public:
  using Point = PointOf<N>;
  using Weighted = Homogeneous<N + 1>;

  /// The piece of a well-formed `curve` over the span from breakpoint `span` to the next one, on `points`, which
  /// receive its degree + 1 Bezier points.
  BezierArc(const BSplineCurveDef<N>& curve, int span, std::span<Weighted> points);

  BezierArc(const Gk_Domain& domain, std::span<Weighted> points) : _domain(domain), _points(points) {}

  const Gk_Domain& domain() const { return _domain; }

  /// The curve's point at the low end (false) or the high end (true) of the part.
  Point end(bool high) const { return at(high ? _points.size() - 1 : 0); }

  /// Turns the piece into its half from the middle of the part on, and gives the half below the middle on `low`, which
  /// has room for as many points.
  BezierArc splitOff(std::span<Weighted> low);

  /// A distance that no point of the piece comes nearer to `p` than: that of the box of the control points, raised to
  /// how far they all lie beyond `p` along any of the unit `directions`. Zero where a weight is not positive.
  template <std::size_t Count>
  double distanceFloor(const Point& p, const std::array<Point, Count>& directions) const {
    double floor = boxDistance(p);
    for (const Point& direction : directions) floor = std::max(floor, reachAlong(p, direction).first);
    return floor;
  }

  /// The least and the greatest of (x − origin) · direction over the control points x: where every weight is positive,
  /// no point of the piece lies outside them. Where one is not, the whole line.
  std::pair<double, double> reachAlong(const Point& origin, const Point& direction) const;

 private:
  Point at(std::size_t k) const;
  double boxDistance(const Point& p) const;

  Gk_Domain _domain;
  std::span<Weighted> _points;
};

}  // namespace klov::detail
