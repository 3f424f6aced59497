#pragma once

// Sampling that goes on until an approximation through the samples lies within a bound of the shape sampled; internal
// to the library.
//
// An approximation is judged only where it is free: between neighbouring samples. There it is compared with the shape
// at a quarter, half and three quarters of the way, where the error of a cubic through the two ends peaks, and where
// the shape runs back beside an end, which those probes may pass by; each interval that strays is halved. A cubic's
// error falls sixteenfold with each halving, so a few rounds suffice, and each round costs as much as the samples it
// has.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "base/gk_def.h"
#include "base/gk_errmgr.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "bspline/repair/KLOVBSplineMergeUtil.h"

namespace klov::detail {

/// Where an approximation is compared with its shape between two neighbouring samples, as fractions of the way.
inline constexpr std::array<double, 3> kProbeFractions{0.25, 0.5, 0.75};

/// The most samples that refinement adds along one direction, or four times those it starts from where that is more;
/// needing more is a failed check. Real shapes take a few thousand at the finest bound; a shape that takes more bends
/// where it should not, as damaged data does.
inline constexpr std::size_t kMostAddedSamples = std::size_t{1} << 14;
inline constexpr std::size_t kMostAddedPerStart = 4;

/// The most samples that refinement may take on a grid of several directions; needing more is a failed check. The
/// densest real nets take half of it, and the fit costs more than the samples it has.
inline constexpr std::size_t kMostGridSamples = std::size_t{1} << 16;

/// A bound finer than this part of a shape's size is below what rounding lets an interpolation keep.
inline constexpr double kFinestRelativeBound = 1e-9;

/// Ascending sample parameters along each of `D` directions.
template <std::size_t D>
using SampleGrid = std::array<std::vector<double>, D>;

/// How far an approximation strays from its shape over an interval between neighbouring samples.
enum class Stray { Within, Near, Beyond };  ///< within half of what is allowed, within it, beyond it

/// Along each direction, how far the approximation strays over each interval between neighbouring parameters.
template <std::size_t D>
using StrayIntervals = std::array<std::vector<Stray>, D>;

/// The least share of the way that a probe of the cubic at its own fraction lies from every probe of the shape for it
/// to be looked at: the probes of a shape that runs evenly lie at about the same shares.
inline constexpr double kProbeGap = 0.125;

/// The share of the bound within which the probes must lie: between them the error may peak higher than at any.
inline constexpr double kProbeShare = 0.5;

/// How far the distances that `exceeds(threshold)` is asked about stray from what the probes may have under `bound`.
template <class Exceeds>
Stray strayOf(const Exceeds& exceeds, double bound) {
  const double allowed = kProbeShare * bound;
  if (!exceeds(0.5 * allowed)) return Stray::Within;
  return exceeds(allowed) ? Stray::Beyond : Stray::Near;
}

/// How far a distance strays from `bound`; one that is not a number, beyond it.
inline Stray strayOf(double distance, double bound) {
  return strayOf([distance](double threshold) { return !(distance <= threshold); }, bound);
}

/// Whether the interval between neighbouring parameters `low` and `high` can be halved: its halves must stay apart as
/// knots.
inline bool canHalve(double low, double high) { return high - low > 4.0 * Gk_Def::FuzzKnot; }

/// Adds samples to `grid` until the approximation `fit(grid)` lies within its bound of the shape, and returns the
/// approximation. `strays(approximation, grid)` tells how far it misses over each interval. Each round halves those
/// beyond the bound, and their neighbours unless these are within half of it: a neighbour left twice as long would be
/// where the next miss is. Where one beyond it is too short to halve, the error does not fall with halving, as at a
/// pole; there, or where a direction would take more than it may add, or a grid of several directions
/// more than `kMostGridSamples` in all, or after `kMostRounds` rounds, the check under `source` fails and the
/// approximation is returned as it is.
/// The most rounds of halving. A cubic's error falls sixteenfold with each, and even where the shape turns a corner
/// between samples it halves: where so many have not brought it within the bound, no more will.
inline constexpr int kMostRounds = 24;

template <std::size_t D, class Fit, class Strays>
auto refineSamples(SampleGrid<D> grid, const Fit& fit, const Strays& strays, const char* source) {
  std::array<std::size_t, D> most;
  for (std::size_t d = 0; d < D; ++d) {
    most[d] = grid[d].size() + std::max(kMostAddedSamples, kMostAddedPerStart * grid[d].size());
  }
  for (int round = 0;; ++round) {
    auto approximation = fit(grid);
    const StrayIntervals<D> missed = strays(approximation, grid);
    bool isMissed = false;
    bool isStuck = false;
    bool isCapped = false;
    SampleGrid<D> finer;
    for (std::size_t d = 0; d < D; ++d) {
      const std::vector<double>& params = grid[d];
      const auto isBeyond = [&](std::size_t k) { return k + 1 < params.size() && missed[d][k] == Stray::Beyond; };
      const auto isToHalve = [&](std::size_t k) {
        return isBeyond(k) || (missed[d][k] == Stray::Near && ((k > 0 && isBeyond(k - 1)) || isBeyond(k + 1)));
      };
      for (std::size_t k = 0; k < params.size(); ++k) {
        finer[d].push_back(params[k]);
        if (k + 1 == params.size() || !isToHalve(k)) continue;
        isMissed = isMissed || isBeyond(k);
        if (canHalve(params[k], params[k + 1])) {
          finer[d].push_back(0.5 * (params[k] + params[k + 1]));
        } else {
          isStuck = isStuck || isBeyond(k);
        }
      }
      isCapped = isCapped || finer[d].size() > most[d] || round == kMostRounds;
    }
    if constexpr (D > 1) {
      std::size_t samples = 1;
      for (const std::vector<double>& params : finer) samples *= params.size();
      isCapped = isCapped || samples > kMostGridSamples;
    }
    if (!isMissed) return approximation;
    if (!check(!isStuck && !isCapped, source)) return approximation;
    grid = std::move(finer);
  }
}

/// The point of a piece of a curve nearest to a target: its parameter and its distance.
struct NearestOnPiece {
  double at;
  double distance;
};

/// The parameter s in [low, high] where `value(s)` is least, with that value, or the first found at or below `enough`.
/// A golden-section search from the least of the ends and the probes between: the pieces between samples are short
/// enough for the values sought to have one least.
template <class Value>
NearestOnPiece leastOnPiece(const Value& value, double low, double high, double enough) {
  constexpr double kSection = 2.0 - std::numbers::phi;
  constexpr int kRounds = 40;  // These leave less than 1e-8 of the piece.

  double best = low;
  double least = value(low);
  if (!(high > low)) return {best, least};  // A piece of one point.
  for (const double f : {0.25, 0.5, 0.75, 1.0}) {
    const double s = low + f * (high - low);
    if (const double there = value(s); there < least) {
      least = there;
      best = s;
    }
  }
  for (int round = 0; round < kRounds && least > enough; ++round) {
    const bool upwards = high - best > best - low;
    const double s = best + kSection * ((upwards ? high : low) - best);
    if (const double there = value(s); there < least) {
      (upwards ? low : high) = best;
      best = s;
      least = there;
    } else {
      (upwards ? high : low) = s;
    }
  }
  return {best, least};
}

/// The point of `curve(s)` for s in [low, high] nearest to `target`, or the first found within `enough` of it.
template <class Curve, class Point>
NearestOnPiece nearestOnPiece(const Curve& curve, double low, double high, const Point& target, double enough = 0.0) {
  return leastOnPiece([&](double s) { return target.DistanceTo(curve(s)); }, low, high, enough);
}

/// The least distance from `target` to `curve(s)` for s in [low, high], or the first found within `enough` of it, as
/// `nearestOnPiece` finds it.
template <class Curve, class Point>
double distanceToPiece(const Curve& curve, double low, double high, const Point& target, double enough = 0.0) {
  return nearestOnPiece(curve, low, high, target, enough).distance;
}

/// The distance from `target` to a point of `curve(s)`, s in [low, high], and whether that point is the foot.
struct NearPoint {
  double distance;
  bool isFoot;
  double at = 0.0;  ///< Its parameter, where it is not a distance found otherwise.
};

/// The distance from `target` to a point of `curve(s)`, s in [low, high], near its foot: Newton steps from `guess`,
/// with the tangent taken from differences of points. It bounds the least distance from above. Where the steps settle,
/// inside the piece or at an end that the target lies beyond, the point is the foot, the nearest on a piece with one.
template <class Curve, class Point>
NearPoint distanceNear(const Curve& curve, double low, double high, const Point& target, double guess) {
  constexpr int kSteps = 4;
  constexpr double kDifference = 1e-4;  // Of the piece: its error in the tangent is far below that of a guess.
  constexpr double kSettled = 1e-7;     // Of the piece: a step this short leaves an error of about its square.
  constexpr double kRounding = 1e-12;   // Of a distance: what the rounding of the points leaves of it.
  constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
  constexpr double kBendRounding = 0.01;  // Of the tangent's square: the most that rounding may move the bend by.
  double s = guess;
  Point at = curve(s);
  NearPoint near{target.DistanceTo(at), false, s};
  for (int step = 0; step < kSteps && near.distance > 0.0 && !near.isFoot; ++step) {
    const double before = std::max(low, s - kDifference * (high - low));
    const double after = std::min(high, s + kDifference * (high - low));
    if (!(after > before)) break;
    const Point atBefore = curve(before);
    const Point atAfter = curve(after);
    const Point tangent = (atAfter - atBefore) / (after - before);
    // Newton's step on the distance's slope, with the bend where the differences are even and tell it beyond their
    // rounding: far from a bent piece the tangent alone leads only slowly to the foot.
    double curving = tangent * tangent;
    if (!(curving > 0.0)) break;
    if (s - before == after - s) {
      const double h = after - s;
      const double away = at.DistanceTo(target);
      const double rounding = away * 4.0 * kEpsilon * (at.Length() + away) / (h * h);
      const double bent = curving + (at - target) * ((atAfter - at * 2.0 + atBefore) / (h * h));
      if (bent > 0.0 && rounding < kBendRounding * curving) curving = bent;
    }
    const double next = std::clamp(s + (target - at) * tangent / curving, low, high);
    near.isFoot = std::abs(next - s) <= kSettled * (high - low);
    if (near.isFoot) break;
    const Point there = curve(next);
    const double distance = target.DistanceTo(there);
    // A step that changes the distance by no more than its rounding ends where that cannot tell points apart.
    if (!(distance < near.distance)) {
      near.isFoot = !(distance > near.distance * (1.0 + kRounding));
      break;
    }
    s = next;
    at = there;
    near = {distance, false, s};
  }
  return near;
}

/// The parameters in a piece of a shape where it runs back against its chord beside an end; at most two.
struct TurnsBack {
  std::array<double, 2> at{};
  std::size_t count = 0;

  const double* begin() const { return at.data(); }
  const double* end() const { return at.data() + count; }
};

/// Where `shape(t)`, t in [t0, t1], from `start` to `end`, runs back against its chord beside an end: about the
/// parameters of the point farthest behind its start where it leaves the start backwards, and of the point farthest
/// beyond its end where it reaches the end from beyond. There a piece may run out and back between the probes, all of
/// it off the cubic through the ends; a piece that runs ahead, as one between close samples does, turns back nowhere.
/// Steps that double from an end find where it lies farthest back to within a factor of two of the way there, where a
/// smooth turn lies back at least four fifths as far: enough for a probe, at a few points of the shape.
template <class Shape, class Point>
TurnsBack turnsBack(const Shape& shape, double t0, double t1, const Point& start, const Point& end) {
  constexpr double kLeaving = 1e-4;  // Of the piece: how far from an end the way it leaves is seen.
  const Point chord = end - start;
  TurnsBack turns;
  for (const bool isStart : {true, false}) {
    // How far ahead of the end along the chord: below 0 behind the start, or beyond the end.
    const auto ahead = [&](double t) { return isStart ? (shape(t) - start) * chord : (end - shape(t)) * chord; };
    const auto at = [&](double share) { return isStart ? t0 + share * (t1 - t0) : t1 - share * (t1 - t0); };
    double farthest = ahead(at(kLeaving));
    if (!(farthest < 0.0)) continue;
    double best = kLeaving;
    for (double share = 2.0 * kLeaving; share < 1.0; share *= 2.0) {
      const double there = ahead(at(share));
      if (!(there < 0.0)) break;  // Back ahead of the end.
      if (there < farthest) {
        farthest = there;
        best = share;
      }
    }
    turns.at[turns.count++] = at(best);
  }
  return turns;
}

/// A cubic through samples and where each sample lies on it. A sample that it passes by, lying too close to the one
/// kept before it, is taken to lie there.
template <int N>
struct SampledCubic {
  BSplineDefOf<N> cubic;
  std::vector<double> at;  ///< For each sample, the parameter of the nearest one kept at or before it.
};

/// Keeps in `way` the nearer of it and `other`, or the foot where they are as near.
inline void nearer(NearPoint& way, const NearPoint& other) {
  if (other.distance < way.distance || (other.isFoot && !(other.distance > way.distance))) way = other;
}

/// How far the point `there` of a shape at t, on its piece over [t0, t1], and the point of the cubic at s, on its piece
/// over [s0, s1], a pair that go together, stray from the other's piece.
template <class OnCubic, class OnShape, class Point>
Stray strayOfPair(const OnCubic& onCubic, double s0, double s1, double s, const OnShape& onShape, double t0, double t1,
                  double t, const Point& there, double bound) {
  const Point here = onCubic(s);
  // The distance each way, from the shape's probe to the cubic's piece and from the cubic's point to the shape's: each
  // estimate is one to a point of the other piece, so it bounds the least from above. The pair of points bounds both;
  // where that does not tell, Newton steps from them, and only where these do not, a search of the whole piece.
  const double pair = there.DistanceTo(here);
  std::array<NearPoint, 2> ways{NearPoint{pair, false}, NearPoint{pair, false}};
  bool isStepped = false;
  const auto exceeds = [&](double threshold) {
    const auto isTold = [&] { return ways[0].distance <= threshold && ways[1].distance <= threshold; };
    if (isTold()) return false;
    if (!std::exchange(isStepped, true)) {
      nearer(ways[0], distanceNear(onCubic, s0, s1, there, s));
      nearer(ways[1], distanceNear(onShape, t0, t1, here, t));
      if (isTold()) return false;
    }
    const auto search = [&](NearPoint& way, const auto& piece, double low, double high, const auto& target) {
      if (way.distance <= threshold || way.isFoot) return;
      nearer(way, {distanceToPiece(piece, low, high, target, threshold), true});
    };
    search(ways[0], onCubic, s0, s1, there);
    search(ways[1], onShape, t0, t1, here);
    return !isTold();
  };
  return strayOf(exceeds, bound);
}

/// How far the piece of a shape `onShape` over [t0, t1] and that of its cubic `onCubic` over [s0, s1], fitted through
/// the shape's samples at t0 and t1, stray from each other: at the probes of the shape, where it runs back beside an
/// end, and at the cubic's own probes where the shape's crowd to one side.
template <class OnCubic, class OnShape>
Stray strayOverInterval(const OnCubic& onCubic, double s0, double s1, const OnShape& onShape, double t0, double t1,
                        double bound) {
  using Point = decltype(onCubic(s0));
  // The cubic passes through the samples, so its ends are the shape's.
  const Point start = onCubic(s0);
  const Point end = onCubic(s1);
  const auto strayAt = [&](double t, const Point& there, double s) {
    return strayOfPair(onCubic, s0, s1, s, onShape, t0, t1, t, there, bound);
  };
  // Where along the chord each probe of the shape lies, with the ends: (share of the way, parameter of the shape).
  std::vector<std::pair<double, double>> shares{{0.0, t0}, {1.0, t1}};
  Stray stray = Stray::Within;
  const auto probe = [&](double t) {
    // The cubic runs by chord length, so the point that goes with the probe lies as far along the chord.
    const Point there = onShape(t);
    const double gone = there.DistanceTo(start);
    const double along = gone > 0.0 ? gone / (gone + there.DistanceTo(end)) : 0.0;
    shares.emplace_back(along, t);
    stray = std::max(stray, strayAt(t, there, s0 + along * (s1 - s0)));
  };
  for (const double f : kProbeFractions) {
    if (stray != Stray::Beyond) probe(t0 + f * (t1 - t0));
  }
  // Where the run back beside an end is sought, a piece is not yet known to be beyond: the search costs as much as
  // dozens of probes.
  if (stray != Stray::Beyond) {
    for (const double t : turnsBack(onShape, t0, t1, start, end)) {
      if (stray != Stray::Beyond) probe(t);
    }
  }
  // Where the shape's speed varies, as near a heavy weight, its probes crowd to one side and leave stretches of the
  // cubic unseen. There the cubic is probed at its own fractions, each with the point of the shape that the shares of
  // its neighbouring probes put there.
  std::ranges::sort(shares);
  for (const double f : kProbeFractions) {
    if (stray == Stray::Beyond) break;
    const auto above = std::ranges::lower_bound(shares, f, {}, &std::pair<double, double>::first);
    const auto& [high, tHigh] = *above;
    const auto& [low, tLow] = above[-1];
    if (std::min(f - low, high - f) < kProbeGap) continue;
    const double t = tLow + (f - low) / (high - low) * (tHigh - tLow);
    stray = std::max(stray, strayAt(t, onShape(t), s0 + f * (s1 - s0)));
  }
  return stray;
}

/// Whether each interval between neighbouring samples of a shape strays farther than `bound` from the cubic through
/// them, the one way or the other: from the shape's probes to the cubic's piece between the samples, and back.
/// `shape(k, t)` is the shape over interval k, so that it may move with the samples at its ends.
template <int N, class Shape>
std::vector<Stray> straysFrom(const SampledCubic<N>& fit, const std::vector<double>& parameters, const Shape& shape,
                              double bound) {
  std::vector<Stray> strays(parameters.size(), Stray::Within);
  const auto onCubic = [&](double s) -> PointOf<N> { return fit.cubic.eval(s).GetCoords(); };
  for (std::size_t k = 0; k + 1 < parameters.size(); ++k) {
    const auto onShape = [&](double t) { return shape(k, t); };
    strays[k] = strayOverInterval(onCubic, fit.at[k], fit.at[k + 1], onShape, parameters[k], parameters[k + 1], bound);
  }
  return strays;
}

/// The interior breakpoints of `knots` at full multiplicity, where a curve of them may turn a corner. A cubic with
/// single knots cannot, so samples are cut there: the error at a corner only halves with each halving of the samples.
inline std::vector<double> cornersOf(const Gk_Partition& knots) {
  std::vector<double> corners;
  for (int i = 1; i + 1 < knots.n_brk(); ++i) {
    if (knots.degree() >= 1 && knots.mltp(i) >= knots.degree()) corners.push_back(knots.brk(i));
  }
  return corners;
}

/// The indices of the parameters nearest each of `corners`, ascending, without the ends. The samples run through the
/// breakpoints, each up to the rounding of the steps that reach it.
inline std::vector<int> cutsAt(const std::vector<double>& parameters, const std::vector<double>& corners) {
  std::vector<int> cuts;
  for (const double corner : corners) {
    const auto above = std::lower_bound(parameters.begin(), parameters.end(), corner);
    auto nearest = above;
    if (above == parameters.end() || (above != parameters.begin() && corner - above[-1] < *above - corner)) --nearest;
    const int i = static_cast<int>(nearest - parameters.begin());
    if (i > 0 && i + 1 < std::ssize(parameters) && (cuts.empty() || cuts.back() < i)) cuts.push_back(i);
  }
  return cuts;
}

/// The cubic through `samples` at `parameters`, a piece of its own from each of the `cuts` (ascending sample indices)
/// to the next, joined where they meet with a knot of full multiplicity. Without cuts, the cubic through them all.
/// `through(samples, parameters)` is the cubic through the samples of one piece.
template <int N, class Through = decltype(&cubicThrough<N>)>
BSplineDefOf<N> cubicThroughPieces(const PolygonOf<N>& samples, std::span<const double> parameters,
                                   const std::vector<int>& cuts, const Through& through = &cubicThrough<N>) {
  if (cuts.empty()) return through(samples, parameters);
  std::vector<BSplineOf<N>> pieces;
  int from = 0;
  for (std::size_t c = 0; c <= cuts.size(); ++c) {
    const int to = c < cuts.size() ? cuts[c] : samples.size() - 1;
    PolygonOf<N> piece;
    for (int i = from; i <= to; ++i) piece.add(samples[i]);
    pieces.emplace_back(through(piece, parameters.subspan(from, to - from + 1)));
    from = to;
  }
  // Pairs of neighbours at a time, so that each point is copied about as often as there are rounds.
  while (pieces.size() > 1) {
    std::vector<BSplineOf<N>> joined;
    for (std::size_t k = 0; k < pieces.size(); k += 2) {
      // A negative tolerance keeps the result open, even where it closes.
      joined.push_back(k + 1 < pieces.size() ? CurveMerger<N>(pieces[k], pieces[k + 1]).merge(true, -1.0)
                                             : std::move(pieces[k]));
    }
    pieces = std::move(joined);
  }
  return pieces.front();
}

}  // namespace klov::detail
