#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/KLOVPoint.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// One polynomial piece of a B-spline net in Bezier form, over a rectangle of the net's parameters.
///
/// Where every weight is positive, the piece lies in the convex hull of its Cartesian control points, and the hull
/// closes in on it as the piece is halved: that bounds how near the piece can come to a point.
class KLOV_GEOMETRY_API BezierPatch {
 public:
  /// The piece of a well-formed `net` over the span from u breakpoint `i` and v breakpoint `j` to the next ones; both
  /// must start a span of the net's domain.
  BezierPatch(const KLOVBSplineNetDef3D& net, int i, int j);

  /// No piece at all: no control points, and an unset span.
  BezierPatch() = default;

  bool isEmpty() const { return _points.empty(); }

  const Gk_Span& span() const { return _span; }

  /// The point of the piece at corner `k` of its span, in the order of `Gk_Span::corner`.
  KLOVPoint3D corner(int k) const;

  /// How far the control points stray from the chords of their polygons along u (true) or v.
  double thickness(bool alongU) const;

  /// The two halves at the middle of the parameter along u (true) or v.
  std::array<BezierPatch, 2> split(bool alongU) const;

  /// A distance that no point of the piece comes nearer to `p` than: that of the box of the control points, raised to
  /// how far they all lie beyond `p` along any of the unit `directions`. Zero where a weight is not positive.
  double distanceFloor(const KLOVPoint3D& p, std::span<const KLOVPoint3D> directions) const;

  /// A distance that no point of the piece lies farther from `p` than: that of its farthest control point. Infinite
  /// where a weight is not positive.
  double distanceCeiling(const KLOVPoint3D& p) const;

  /// A cone that holds the unit normal Su × Sv / |Su × Sv| wherever the piece has one: the normal lies within the
  /// angle whose sine is `sine` of the unit `axis`, an angle below a right one.
  struct NormalCone {
    KLOVPoint3D axis;
    double sine = 1.0;
  };

  /// The cone of the normals, from the cones of the tangents that the control points' differences span; none where a
  /// weight is not positive or the tangents may turn through a right angle or towards each other.
  std::optional<NormalCone> normalCone() const;

 private:
  /// A control point, homogeneous (w·x, w·y, w·z, w) and Cartesian.
  struct Point {
    std::array<double, 4> weighted;
    std::array<double, 3> position;
  };

  BezierPatch(int uDegree, int vDegree, const Gk_Span& span);

  int index(int a, int b) const { return a * (_vDegree + 1) + b; }

  /// Point k of line `line` of the points along u (true) or v.
  int along(bool alongU, int k, int line) const { return alongU ? index(k, line) : index(line, k); }

  /// The axis of a cone that holds the tangent along u (true) or v, and the tangent of its half angle; none where a
  /// difference of control points turns through a right angle from the axis.
  std::optional<std::pair<KLOVPoint3D, double>> tangentCone(bool alongU) const;

  /// Fills the Cartesian positions from the homogeneous points.
  void place();

  int _uDegree = 0;
  int _vDegree = 0;
  Gk_Span _span;
  std::vector<Point> _points;  ///< Row a along u, point b along v.
  bool _isPositive = true;     ///< Whether every weight is.
  bool _isPolynomial = true;   ///< Whether all weights are equal.
};

}  // namespace klov::detail
