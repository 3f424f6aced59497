#pragma once

// The clamped cubic through samples; internal to the library.

#include <functional>
#include <span>
#include <vector>

#include "bspline/KLOVBSplineDef.h"

namespace klov::detail {

/// The start of the domain and `stepsIn(span)` equal steps through each of its spans, as far as they can be told apart.
/// Empty if a span gets no step.
std::vector<double> BuildSampleParams(const Gk_Partition& knots, const std::function<int(const Gk_Domain&)>& stepsIn);

/// The length of the polygon up to each of its points.
template <class Points>
std::vector<double> runningLengths(const Points& points) {
  std::vector<double> lengths(points.size(), 0.0);
  for (int i = 1; i < points.size(); ++i) lengths[i] = lengths[i - 1] + points[i].DistanceTo(points[i - 1]);
  return lengths;
}

/// Parameters from 0 to 1, spaced as the points are. They are not finite if the polygon has no length.
template <class Points>
std::vector<double> chordParameters(const Points& points) {
  std::vector<double> parameters = runningLengths(points);
  for (double& t : parameters) t /= parameters.back();
  return parameters;
}

/// Whether there are at least two parameters, all finite and each more than `Gk_Def::FuzzKnot` above the one before.
bool areDistinctKnots(std::span<const double> parameters);

/// Clamped cubic knots with a breakpoint at each of at least two increasing parameters.
Gk_Partition clampedCubicKnots(std::span<const double> parameters, int innerMult = 1);

/// Where sample `i` of `count` goes in an interpolation over simple inner knots; the end tangents take two more slots.
inline int sampleSlot(int i, int count) { return i == 0 ? 0 : i == count - 1 ? count + 1 : i + 1; }

/// Solving leaves rounding errors in the weights, which would make the result count as rational.
template <class Polygon>
void resetWeights(Polygon& points) {
  for (auto& point : points) point = {point.GetWeightedCoords(), 1.0, false};
}

/// The polynomial cubic that has each of the samples at its parameter, with Bessel's tangents at the ends.
template <int N>
BSplineDefOf<N> cubicThrough(const PolygonOf<N>& samples, std::span<const double> parameters);

}  // namespace klov::detail
