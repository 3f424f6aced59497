/*
 * Cuts a range of angles into equal arcs and gives the sample angles, weights and knots of its
 * rational cubic, with maps between angle and parameter. All of them take their arc count from
 * `numArcs` and their spacing from `stepsOf`, except `mapParam`, which reads the spacing back from
 * the knots. An angle and its parameter coincide at the middle of the first arc, and both maps
 * measure from there.
 */
#include "bspline/interpolation/gk_nurbsconic.h"

#include <algorithm>
#include <cmath>

#include "base/gk_def.h"
#include "base/gk_func.h"

using klov::detail::check;

namespace {

constexpr int kCubic = 3;

/// The steps from one sample to the next, which are half an arc.
struct Steps {
  double angle;
  double param;
};

// Divides by `arcs`, so callers return early when there are none.
Steps stepsOf(const Gk_Domain& range, int arcs) {
  const double angle = range.length() / (2 * arcs);
  return {angle, std::tan(0.5 * angle)};
}

/// A place in the endless pattern of arcs: the number of its arc, and its offset from that arc's middle.
struct Place {
  double arc;
  double offset;
};

Place locate(double fromFirstMiddle, double halfArc) {
  // An arc's end may count for either neighbour: with a half arc of 1, a distance of 3 rounds to
  // arc 2 with offset -1, and arc 1 with offset 1 is the same place.
  const double arc = std::round(fromFirstMiddle / (2.0 * halfArc));
  // Far enough out, rounding alone exceeds an arc.
  return {arc, std::clamp(fromFirstMiddle - 2.0 * halfArc * arc, -halfArc, halfArc)};
}

}  // namespace

int Gk_NurbsConic::numArcs(const Gk_Domain& range) const {
  if (!check(std::isfinite(range.length())) || range.length() <= 0.0) return 0;
  if (!check(range.length() <= kMostArcs * _maxArcAngle)) return 0;

  // Adding and dividing round differently at a whole number of arcs; the knots follow the sum.
  int count = 0;
  for (double reached = range.low(); reached < range.high(); reached += _maxArcAngle) {
    // The second condition stops the loop where the angles are so large that adding an arc is lost
    // in rounding and `reached` would stand still.
    if (!check(++count <= kMostArcs && reached + _maxArcAngle > reached)) return 0;
  }
  return count;
}

KLOVDynamicArray<double> Gk_NurbsConic::angles(const Gk_Domain& range) const {
  const int arcs = numArcs(range);
  if (arcs == 0) return {};
  const double step = stepsOf(range, arcs).angle;
  KLOVDynamicArray<double> result(2 * arcs + 1, 0.0);
  // Multiplying instead of adding up steps keeps rounding errors from growing along the range.
  for (int i = 0; i < result.Count(); ++i) result[i] = range.low() + i * step;
  return result;
}

KLOVDynamicArray<double> Gk_NurbsConic::weights(const Gk_Domain& range) const {
  const int arcs = numArcs(range);
  if (arcs == 0) return {};
  const double t = stepsOf(range, arcs).param;
  KLOVDynamicArray<double> result(4 * arcs + 1, 0.0);
  // At an arc's end the parameter is t from the middle, where the half-angle formulas have the
  // denominator 1 + t². One quarter-turn arc has t = tan(π/8) ≈ 0.414 and the weights 1.172, 0, 1,
  // 0, 1.172.
  for (int i = 0; i <= 2 * arcs; ++i) result[2 * i] = i % 2 == 0 ? 1.0 + t * t : 1.0;
  return result;
}

Gk_Partition Gk_NurbsConic::paramPrtn(const Gk_Domain& range) const {
  Gk_Partition knots(kCubic);
  const int arcs = numArcs(range);
  if (arcs == 0) return knots;
  const Steps step = stepsOf(range, arcs);
  const double firstMiddle = range.low() + step.angle;
  for (int i = 0; i <= 2 * arcs; ++i) {
    // For one arc from 0 to π/2 the breakpoints are about 0.371, 0.785 and 1.200, so the knots do
    // not start at the range's low end. An index other than `i` shows that a breakpoint did not
    // get a place of its own.
    const int place = knots.insert(firstMiddle + (i - 1) * step.param, i % 2 == 0 ? kCubic : 1);
    if (!check(place == i)) return Gk_Partition(kCubic);
  }
  return knots;
}

double Gk_NurbsConic::mapAngle(double angle, const Gk_Domain& range) const {
  const int arcs = numArcs(range);
  if (!check(arcs > 0 && std::isfinite(angle))) return angle;
  if (!range.isContained(angle) && Gk_Func::equal(range.length(), KLOV2PI, Gk_Def::FuzzReal)) {
    angle += angle > range.high() ? -KLOV2PI : KLOV2PI;
  }
  const Steps step = stepsOf(range, arcs);
  const double firstMiddle = range.low() + step.angle;
  const Place place = locate(angle - firstMiddle, step.angle);
  return firstMiddle + 2.0 * step.param * place.arc + std::tan(0.5 * place.offset);
}

double Gk_NurbsConic::mapParam(double param, const Gk_Partition& knots) const {
  const double firstMiddle = knots.brk(1);
  const double step = firstMiddle - knots.brk(0);
  if (!check(knots.n_brk() >= 2 && step > 0.0 && std::isfinite(param))) return param;
  const Place place = locate(param - firstMiddle, step);
  // `step` is the tangent of a quarter of an arc's angle, so four times its arctangent is the
  // angle of a whole arc.
  return firstMiddle + 4.0 * std::atan(step) * place.arc + 2.0 * std::atan(place.offset);
}
