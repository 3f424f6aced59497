#pragma once

#include <optional>
#include <vector>

#include "base/gk_def.h"
#include "bspline/gk_partition.h"

// What the repair of curves and of nets has in common. A `Line` is a control polygon, or a row or column of a net.

namespace klov::detail {

/// The orders of continuity that knot removal can establish.
enum Continuity { G0 = 0, G1 = 1 };

/// An interior breakpoint at which the curve passes through a control point.
struct Joint {
  int point;     ///< The index of that control point.
  double ratio;  ///< Where it lies between its neighbours if the curve is C1 there.
};

/// The breakpoints inside the domain whose multiplicity equals the degree, in order.
std::vector<Joint> jointsOf(const Gk_Partition& knots);

/// `Joint::ratio` for the seam of a closed curve.
double seamRatio(const Gk_Partition& knots);

/// New knots, and the indices of the control points that go with them, ascending.
struct Reduction {
  Gk_Partition knots;
  std::vector<int> kept;

  /// Changes nothing.
  explicit Reduction(const Gk_Partition& from);

  /// One knot and one control point fewer at every jump for `G0`, and at every joint for `G1`. A breakpoint left
  /// without a knot goes.
  static Reduction toContinuity(const Gk_Partition& from, int continuity);

  /// One linear span between the ends of a polyline.
  static Reduction toSegment(const Gk_Partition& from);

  template <class List>
  List keptOf(const List& list) const {
    List result;
    result.array().Reserve(static_cast<int>(kept.size()));
    for (const int i : kept) result.add(list[i]);
    return result;
  }
};

/// The distance of b from the line through a and c, over the length of that chord; nothing if it has no length.
template <class WeightPoint>
std::optional<double> deviationRatio(const WeightPoint& a, const WeightPoint& b, const WeightPoint& c) {
  const auto chord = c.GetCoords() - a.GetCoords();
  const auto leg = b.GetCoords() - a.GetCoords();
  const double length = chord.Length();
  if (length < Gk_Def::FuzzPos) return std::nullopt;
  return (leg - chord * (leg * chord / chord.SquaredLength())).Length() / length;
}

/// Moves `point` and keeps its weight. At weight 0 it has no position and stays as it is.
template <class WeightPoint, class Point>
void moveTo(WeightPoint& point, const Point& position) {
  if (point.GetWeight() != 0.0) point = WeightPoint(position, point.GetWeight(), true);
}

/// Moves b onto the rational segment from a to c, at `t`.
template <class WeightPoint>
void modifyBezPoints(const WeightPoint& a, WeightPoint& b, const WeightPoint& c, double t) {
  const WeightPoint onSegment = a * (1.0 - t) + c * t;
  if (onSegment.GetWeight() != 0.0) moveTo(b, onSegment.GetCoords());
}

template <class Line>
void smoothJoint(Line& line, const Joint& joint) {
  modifyBezPoints(line[joint.point - 1], line[joint.point], line[joint.point + 1], joint.ratio);
}

template <class Line>
void smoothSeam(Line& line, double ratio) {
  modifyBezPoints(line[line.size() - 2], line[0], line[1], ratio);
  line[line.size() - 1] = line[0];
}

}  // namespace klov::detail
