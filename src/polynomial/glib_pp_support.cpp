#include "polynomial/glib_pp_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/gk_def.h"
#include "base/gk_domain.h"
#include "polynomial/glib_power_basis.h"

namespace klov::detail {

namespace {

// Enough for bisection alone to reach the smallest step.
constexpr int kMostSteps = 64;
constexpr double kSmallestStep = 1e-14;

// The cosine of the largest turn between two samples, about 25°, and how often their step is halved to keep to it.
constexpr double kGentleTurn = 0.9;
constexpr int kMostHalvings = 6;

}  // namespace

GLIB_Point derivativeAt(const GLIB_PP_Arc& arc, double s, int order) {
  GLIB_Point result(arc.GetDim());
  evalPower(arc.coefficients(), arc.GetDim(), s, order, result.coords());
  return result;
}

GLIB_Point cartesianDerivativeAt(const GLIB_PP_Arc& arc, double s) {
  const GLIB_Point derivative = derivativeAt(arc, s, 1);
  const int dim = arc.GetDim() - 1;
  if (!arc.IsRational() || dim < 1) return derivative;
  const GLIB_Point point = derivativeAt(arc, s, 0);
  const double weight = point[dim];
  GLIB_Point result(dim);
  if (weight == 0.0) return result;
  for (int c = 0; c < dim; ++c) result[c] = (derivative[c] - point[c] * (derivative[dim] / weight)) / weight;
  return result;
}

double parameterAt(const GLIB_Interval& interval, double fraction) {
  return Gk_Domain(interval.min, interval.max).locate(fraction);
}

void coverPoints(const GLIB_Bez_CntrPts& points, GLIB_Interval* bounds, bool widen) {
  for (int d = 0; d < points.dim; ++d) {
    if (!widen) bounds[d] = {points.pts[d], points.pts[d]};
    for (int i = 0; i <= points.degree; ++i) {
      const double value = points.pts[i * points.dim + d];
      bounds[d] = {std::min(bounds[d].min, value), std::max(bounds[d].max, value)};
    }
  }
}

double guessOnPolyline(const GLIB_Point& q, const GLIB_Interval& interval, long long segments,
                       const std::function<GLIB_Point(double)>& pointAt) {
  const auto parameterOf = [&](double steps) { return parameterAt(interval, steps / static_cast<double>(segments)); };
  double nearest = std::numeric_limits<double>::infinity();
  double bestSteps = 0.0;
  GLIB_Point from = pointAt(interval.min);
  for (long long i = 0; i < segments; ++i) {
    const double steps = static_cast<double>(i);
    const GLIB_Point to = pointAt(parameterOf(steps + 1.0));
    const GLIB_Point leg = to - from;
    const double ratio = leg * leg > 0.0 ? (q - from) * leg / (leg * leg) : 0.0;
    const double ratioOnLeg = std::clamp(ratio, 0.0, 1.0);
    const double distance = (q - from - leg * ratioOnLeg).Length();
    if (distance < nearest) {
      const bool isBeyondEnd = ratio < 0.0 ? i == 0 : i == segments - 1;
      nearest = distance;
      bestSteps = steps + (isBeyondEnd ? ratio : ratioOnLeg);
    }
    from = to;
  }
  return parameterOf(bestSteps);
}

NearestPointSearch::NearestPointSearch(const GLIB_Point& target, const GLIB_PP_Arc& arc, double t0)
    : _target(target), _zero(GLIB_Shared::GetZero()), _arc(&arc) {
  const double s = (t0 - arc.GetStartParam()) / (arc.GetEndParam() - arc.GetStartParam());
  const Probe start = probe(arc, s > 0.0 ? std::min(s, 1.0) : 0.0);
  // A bracket wider than the arc lets the descent land exactly on an end.
  const Probe bottom = descend(arc, start, -1.0, 2.0);
  _best = bottom.distance <= start.distance ? bottom : start;
}

bool NearestPointSearch::hasHit() const { return _best.distance < _zero; }

void NearestPointSearch::searchWhole(const GLIB_PP_Arc& arc) {
  // An arc lies within the box of its Bezier control points: one whose box is no nearer than the best found so far
  // holds nothing nearer, and a curve of many arcs is searched where it may be.
  const std::unique_ptr<GLIB_Interval[]> bounds(arc.FindBound());
  if (bounds) {
    double squared = 0.0;
    for (int d = 0; d < arc.GetDim(); ++d) {
      const double q = _target[d];
      const double gap = std::max({bounds[d].min - q, q - bounds[d].max, 0.0});
      squared += gap * gap;
    }
    if (std::sqrt(squared) >= _best.distance) return;
  }
  const long long count = sampleCount(arc);
  Probe left = probe(arc, 0.0);
  offer(arc, left);
  for (long long i = 1; i <= count; ++i) {
    const Probe right = probe(arc, static_cast<double>(i) / static_cast<double>(count));
    searchBetween(arc, left, right, kMostHalvings);
    offer(arc, right);
    left = right;
  }
}

void NearestPointSearch::searchBetween(const GLIB_PP_Arc& arc, const Probe& left, const Probe& right, int halvings) {
  // The two sides of a hairpin have a minimum each, and a descent finds only one.
  const bool turnsSharply = left.tangent * right.tangent < kGentleTurn * left.tangent.Length() * right.tangent.Length();
  const double halfway = 0.5 * (left.s + right.s);
  if (turnsSharply && halvings > 0) {
    const Probe middle = probe(arc, halfway);
    searchBetween(arc, left, middle, halvings - 1);
    searchBetween(arc, middle, right, halvings - 1);
  } else if (enclosesMinimum(left, right)) {
    offer(arc, descend(arc, probe(arc, halfway), left.s, right.s));
  }
}

double NearestPointSearch::result(GLIB_Point* foot) const {
  if (foot) *foot = derivativeAt(*_arc, _best.s, 0);
  return parameterAt(_arc->GetInterval(), _best.s);
}

NearestPointSearch::Probe NearestPointSearch::probe(const GLIB_PP_Arc& arc, double s) const {
  const GLIB_Point offset = derivativeAt(arc, s, 0) - _target;
  const GLIB_Point tangent = derivativeAt(arc, s, 1);
  return {s, offset.Length(), offset * tangent, tangent * tangent + offset * derivativeAt(arc, s, 2), tangent};
}

// Newton's method on the slope, with bisection where a step would climb or leave the bracket.
NearestPointSearch::Probe NearestPointSearch::descend(const GLIB_PP_Arc& arc, Probe from, double low,
                                                      double high) const {
  for (int step = 0; step < kMostSteps; ++step) {
    (from.slope > 0.0 ? high : low) = from.s;
    const double newton = from.s - from.slope / from.bend;
    const bool isSafe = from.bend > 0.0 && low <= newton && newton <= high;
    const double next = std::clamp(isSafe ? newton : 0.5 * (low + high), 0.0, 1.0);
    if (std::abs(next - from.s) <= kSmallestStep) break;
    from = probe(arc, next);
  }
  return from;
}

bool NearestPointSearch::enclosesMinimum(const Probe& left, const Probe& right) const {
  // Where the arc stands still the sign of the slope is noise, so the distance may fall either way.
  const bool fallsFromLeft = left.slope <= 0.0 || left.tangent.Length() < _zero;
  const bool fallsFromRight = right.slope >= 0.0 || right.tangent.Length() < _zero;
  return (fallsFromLeft && fallsFromRight) || (fallsFromLeft && left.distance <= right.distance) ||
         (fallsFromRight && right.distance <= left.distance);
}

void NearestPointSearch::offer(const GLIB_PP_Arc& arc, const Probe& candidate) {
  // A tie within rounding keeps the earlier find, which is the one nearer to where the caller started.
  if (!(candidate.distance < _best.distance * (1.0 - Gk_Def::FuzzReal))) return;
  _arc = &arc;
  _best = candidate;
}

}  // namespace klov::detail
