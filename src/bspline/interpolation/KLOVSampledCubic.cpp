/*
 * Chooses parameters for sampling a curve and puts a clamped cubic through the samples. Parameters
 * that pass `areDistinctKnots` become breakpoints in `clampedCubicKnots`, and `cubicThrough` fits
 * samples to them, one per parameter.
 */
#include "bspline/interpolation/KLOVSampledCubic.h"

#include <algorithm>
#include <cmath>

#include "bspline/interpolation/KLOVBInterp.h"

namespace klov::detail {

namespace {

constexpr int kCubic = 3;

}  // namespace

std::vector<double> BuildSampleParams(const Gk_Partition& knots, const std::function<int(const Gk_Domain&)>& stepsIn) {
  std::vector<double> parameters = {knots.domain().low()};
  for (int i = knots.begin(), end = knots.end(); i < end; ++i) {
    const Gk_Domain span(knots.brk(i), knots.brk(i + 1));
    const int steps = stepsIn(span);
    if (steps < 1) return {};
    for (int k = 1; k <= steps; ++k) {
      // Steps count from 1 because the span before has already given this one's start. Spans 0 to
      // 1 and 1 to 3 with two steps each give 0, 0.5, 1, 2, 3.
      const double t = span.locate(static_cast<double>(k) / steps);
      if (t > parameters.back()) parameters.push_back(t);
    }
  }
  return parameters;
}

bool areDistinctKnots(std::span<const double> parameters) {
  // The negated comparison also catches NaN, for which a plain `<=` would be false.
  const auto fallTogether = [](double a, double b) { return !(b - a > Gk_Def::FuzzKnot); };
  return parameters.size() >= 2 && std::isfinite(parameters.back() - parameters.front()) &&
         std::adjacent_find(parameters.begin(), parameters.end(), fallTogether) == parameters.end();
}

Gk_Partition clampedCubicKnots(std::span<const double> parameters, int innerMult) {
  std::vector<Gk_BreakPt> breaks;
  for (const double t : parameters) breaks.emplace_back(t, innerMult);
  breaks.front().mult = breaks.back().mult = kCubic;
  Gk_Partition knots(kCubic);
  knots.assign(breaks);
  return knots;
}

template <int N>
BSplineDefOf<N> cubicThrough(const PolygonOf<N>& samples, std::span<const double> parameters) {
  // Four samples fill slots 0, 2, 3 and 5 of six, which leaves 1 and 4 for the end tangents.
  WeightPolygonOf<N> slots(samples.size() + 2, {});
  for (int i = 0; i < samples.size(); ++i) slots[sampleSlot(i, samples.size())] = {samples[i], 1.0, true};
  InterpolationOf<N> problem(clampedCubicKnots(parameters), slots, false, false);
  problem.computeBeginTangent();
  problem.computeEndTangent();
  problem.fixTangents();
  BSplineDefOf<N> cubic = problem.bspline();
  resetWeights(cubic.controlPoints());
  return cubic;
}

// The template's body is in this source file alone, so callers can link only against the
// dimensions instantiated here.
template KLOVBSplineDef2D cubicThrough<2>(const PolygonOf<2>&, std::span<const double>);
template KLOVBSplineDef3D cubicThrough<3>(const PolygonOf<3>&, std::span<const double>);

}  // namespace klov::detail
