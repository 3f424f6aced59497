#include "polynomial/glib_crv_2dto3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <vector>

#include "base/gk_def.h"
#include "base/gk_errmgr.h"
#include "base/gk_exception.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVLine.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_refined_samples.h"
#include "polynomial/glib_utilities.h"
#include "surfaces/gk_bssurface.h"

using namespace klov::detail;

namespace {

constexpr const char* kSource = "glib_crv_2dto3d";
constexpr int kCubic = 3;
constexpr int kMostStepsPerSpan = 10;
constexpr int kStepsPerStraightSpan = 9;
constexpr double kWidestTurn = std::numbers::pi / 4.0;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

/// Enough for a thread of 8,000 turns; an angle beyond that is damaged data.
constexpr int kMostExtraSteps = 1 << 16;

/// Which parameter of a surface is the angle about its axis.
enum AngleParameter { AngleIsU = 0, AngleIsV = 1 };

/// What becomes of samples that put more than three knots in one place.
enum class Crowding { Thin, Throw };

/// Gives a snapper a default controller for a scope, and none afterwards.
class DefaultControl {
 public:
  explicit DefaultControl(KLOVSnapper3D& snapper) : _snapper(snapper) { _snapper.setCntl(&_controller); }
  DefaultControl(const DefaultControl&) = delete;
  DefaultControl& operator=(const DefaultControl&) = delete;
  ~DefaultControl() { _snapper.setCntl(nullptr); }

 private:
  KLOVSnapper3D& _snapper;
  KLOVSnapController3D _controller;
};

KLOVPoint3D snapped(KLOVPoint3D point, KLOVSnapper3D& snapper) {
  snapper.snapPoint(&point);
  return point;
}

template <class Polygon>
bool checkFinite(const Polygon& points) {
  return check(areFinite(points), kSource);
}

bool checkUsable(const KLOVBSplineDef2D& curve) {
  const auto breaks = curve.knots().breaks();
  const auto areOutOfOrder = [](const Gk_BreakPt& a, const Gk_BreakPt& b) { return !(a.value <= b.value); };
  return check(curve.isWellFormed() && std::isfinite(breaks.back().value - breaks.front().value) &&
                   std::adjacent_find(breaks.begin(), breaks.end(), areOutOfOrder) == breaks.end(),
               kSource) &&
         checkFinite(curve.controlPoints());
}

void clear(Gk_Domain* domain) {
  if (domain) *domain = Gk_Domain(0.0, 0.0, Gk_Def::FuzzKnot);
}

KLOVCurve3DHandle publish(const KLOVBaseCurve3DHandle& curve, const Gk_Domain& range, Gk_Domain* domain) {
  if (domain) *domain = range;
  return KLOVCurve3D::CreateHandle(curve, nullptr);
}

KLOVCurve3DHandle publish(const KLOVBSplineDef3D& def, Gk_Domain* domain) {
  if (!checkFinite(def.controlPoints())) return {};
  return publish(new KLOVBSCurve3D(KLOVBSCurveDef3D(def)), def.domain(), domain);
}

// Sampling

/// The curve in space that a parameter curve traces on a surface.
struct Image {
  const KLOVBSplineDef2D& curve;
  const Gk_BaseSurface3& surface;

  KLOVPoint3D at(double t) const { return surface.eval(curve.eval(t).GetCoords()); }
  KLOVPoint3D operator()(double t) const { return at(t); }

  KLOVPolygon3D at(const std::vector<double>& parameters) const {
    KLOVPolygon3D points;
    for (const double t : parameters) points.add(at(t));
    return points;
  }
};

/// A degenerate domain is no bad data: there is just nothing to sample.
bool canSample(const KLOVBSplineDef2D& curve) { return checkUsable(curve) && curve.domain().isProper(); }

bool canSample(const KLOVBSplineDef2D& curve, const KLOVBSplineNetDef3D& net) {
  return check(net.isWellFormed(), kSource) && canSample(curve);
}

std::vector<double> sampleParamsOnNet(const KLOVBSplineDef2D& curve, const KLOVBSplineNetDef3D& net) {
  const long long imageDegree = static_cast<long long>(curve.degree()) * (net.uDegree() + net.vDegree());
  const int steps = static_cast<int>(std::min<long long>(imageDegree, kMostStepsPerSpan));
  return BuildSampleParams(curve.knots(), [steps](const Gk_Domain&) { return steps; });
}

/// How far the angle moves over the equal steps of a span: in all, and in the widest one.
struct Turning {
  double total = 0.0;
  double widest = 0.0;
};

Turning turningOver(const KLOVBSplineDef2D& curve, AngleParameter angle, const Gk_Domain& span, int steps) {
  Turning turning;
  double previous = curve.eval(span.low()).GetCoords()[angle];
  for (int k = 1; k <= steps; ++k) {
    const double next = curve.eval(span.locate(static_cast<double>(k) / steps)).GetCoords()[angle];
    turning.total += std::abs(next - previous);
    turning.widest = std::max(turning.widest, std::abs(next - previous));
    previous = next;
  }
  return turning;
}

/// The steps, from `steps` up, that follow a span round the axis; 0 after a failed check if `most` are too few.
int stepsToFollow(const KLOVBSplineDef2D& curve, AngleParameter angle, const Gk_Domain& span, int steps, int most) {
  // Whole turns are the common case, and rounding must not tip them over a limit.
  constexpr double kSlack = 1.0 + 1e-9;

  Turning turning = turningOver(curve, angle, span, steps);
  if (turning.total <= KLOV2PI * kSlack) return steps;
  while (turning.widest > kWidestTurn * kSlack) {
    const double needed = std::ceil(steps * turning.widest / (kWidestTurn * kSlack));
    if (!check(needed <= most, kSource)) return 0;
    // Growing by an eighth at least keeps the rounds few where the angle moves unevenly.
    steps = std::max(static_cast<int>(needed), steps + steps / 8);
    turning = turningOver(curve, angle, span, steps);
  }
  return steps;
}

std::vector<double> sampleParamsAboutAxis(const KLOVBSplineDef2D& curve, AngleParameter angle) {
  const int usual = curve.degree() == 1 ? kStepsPerStraightSpan : kMostStepsPerSpan;
  int spare = kMostExtraSteps;
  return BuildSampleParams(curve.knots(), [&](const Gk_Domain& span) {
    const int steps = stepsToFollow(curve, angle, span, usual, usual + spare);
    spare -= steps - usual;
    return steps;
  });
}

/// Whether the samples are finite and more than a single point.
bool tracesCurve(const KLOVPolygon3D& samples) {
  const double zero = GLIB_Shared::GetZero();
  const auto leavesStart = [&](const KLOVPoint3D& sample) { return sample.DistanceTo(samples[0]) >= zero; };
  return checkFinite(samples) && std::any_of(samples.begin(), samples.end(), leavesStart);
}

// The cubic through the samples

/// A sample of an image: where the snapper put it, and the point of the image that it was.
struct Sample {
  KLOVPoint3D snapped;
  KLOVPoint3D exact;
};

/// The indices of the points kept when each one closer than `tolerance` to the last one kept is dropped.
std::vector<int> RemoveClosePoints(const KLOVPolygon3D& points, double tolerance) {
  std::vector<int> kept;
  for (int i = 0; i < points.size(); ++i) {
    if (kept.empty() || points[i].DistanceTo(points[kept.back()]) >= tolerance) kept.push_back(i);
  }
  return kept;
}

/// Whether more knots fall together, as a partition merges them, than a cubic can have in one place.
bool exceedsDegree(const std::vector<double>& parameters) {
  Gk_Partition knots(kCubic);
  for (const double& t : parameters) {
    knots.insert(t, &t == &parameters.front() || &t == &parameters.back() ? kCubic : 1);
  }
  return !knots.HasValidKnotMultiplicities();
}

/// The cubic through the samples that lie apart, and which samples those are.
struct KeptCubic {
  SampledCubic<3> fit;    ///< `at` holds the parameter of each kept sample.
  std::vector<int> kept;  ///< The indices of the kept samples, ascending.
};

/// The indices into `kept` of the kept samples at or just before each of `cuts`, without the ends.
std::vector<int> keptCuts(const std::vector<int>& kept, const std::vector<int>& cuts) {
  std::vector<int> keptAt;
  for (const int cut : cuts) {
    const int k = static_cast<int>(std::upper_bound(kept.begin(), kept.end(), cut) - kept.begin()) - 1;
    if (k > 0 && k + 1 < std::ssize(kept) && (keptAt.empty() || keptAt.back() < k)) keptAt.push_back(k);
  }
  return keptAt;
}

/// The chord-length cubic over `range` through the samples that lie apart, a piece of its own between the samples
/// at `cuts`; an empty one if fewer than two lie apart.
KeptCubic chordCubicThrough(const KLOVPolygon3D& samples, const std::vector<int>& cuts, double tolerance,
                            Crowding crowding, const Gk_Domain& range) {
  const auto pointsAt = [&](const std::vector<int>& indices) {
    KLOVPolygon3D picked;
    for (const int i : indices) picked.add(samples[i]);
    return picked;
  };
  std::vector<int> kept = RemoveClosePoints(samples, std::max(tolerance, Gk_Def::FuzzPos));
  if (kept.size() < 2) return {};
  KLOVPolygon3D points = pointsAt(kept);
  const double length = runningLengths(points).back();
  if (!check(std::isfinite(length), kSource)) return {};

  std::vector<double> chords = chordParameters(points);
  if (!areDistinctKnots(chords)) {
    if (crowding == Crowding::Throw && exceedsDegree(chords)) {
      throw Gk_Exception("Knot multiplicity is greater than Degree", KLOVResult::Success);
    }
    // The interpolation would take the points at a multiple knot for tangents.
    std::vector<int> apart = RemoveClosePoints(points, 2.0 * Gk_Def::FuzzKnot * length);
    for (int& i : apart) i = kept[i];
    kept = std::move(apart);
    points = pointsAt(kept);
    chords = chordParameters(points);
  }

  KeptCubic result{{cubicThroughPieces<3>(points, chords, keptCuts(kept, cuts)), chords}, std::move(kept)};
  result.fit.cubic.reparametrize(range);
  for (double& s : result.fit.at) s = range.locate(s);
  return result;
}

/// How far the cubic strays from the shape over each interval of `parameters`. A cubic piece runs from one kept
/// sample to the next, so it is judged against the shape over all the intervals between them, and what it finds holds
/// for each of those: the samples dropped on the way have no point of the cubic of their own. Past the last kept
/// sample the shape lies within the drop distance of the cubic's end.
template <class Shape>
std::vector<Stray> straysOverKept(const KeptCubic& cubic, const std::vector<double>& parameters, const Shape& shape,
                                  double bound) {
  std::vector<double> keptParameters;
  for (const int i : cubic.kept) keptParameters.push_back(parameters[i]);
  const auto keptShape = [&](std::size_t k, double t) { return shape(cubic.kept[k], cubic.kept[k + 1], t); };
  const std::vector<Stray> found = straysFrom<3>(cubic.fit, keptParameters, keptShape, bound);
  std::vector<Stray> strays(parameters.size(), Stray::Within);
  for (std::size_t k = 0; k + 1 < cubic.kept.size(); ++k) {
    std::fill(strays.begin() + cubic.kept[k], strays.begin() + cubic.kept[k + 1], found[k]);
  }
  return strays;
}

/// `strays` with every interval of a span beyond the bound where one of them is. The samples of a span then stay
/// evenly spaced, where a cubic through them is at its best: beside intervals half as long, one strays many times
/// farther than among its equals, and halving them one at a time would take as many rounds as there are.
std::vector<Stray> evenlyOverSpans(std::vector<Stray> strays, const std::vector<double>& parameters,
                                   const std::vector<double>& spans) {
  std::size_t from = 0;
  for (std::size_t s = 1; s < spans.size() && from + 1 < parameters.size(); ++s) {
    std::size_t to = from;
    while (to + 1 < parameters.size() && parameters[to + 1] <= spans[s] + 4.0 * Gk_Def::FuzzKnot) ++to;
    if (std::any_of(strays.begin() + from, strays.begin() + to, [](Stray s) { return s == Stray::Beyond; })) {
      std::fill(strays.begin() + from, strays.begin() + to, Stray::Beyond);
    }
    from = to;
  }
  return strays;
}

/// `strays` with each interval too short to halve taken as within the bound, in a piece of the cubic between kept
/// samples that halving can still refine elsewhere. Such an interval is beyond only as part of its piece or span, as
/// one between a corner and a sample just beside it that the piece drops is; the miss is mended by halving the rest.
/// Only where a piece that `found` beyond the bound has nothing left to halve does it stay beyond.
std::vector<Stray> halvableOverKept(std::vector<Stray> strays, const std::vector<Stray>& found,
                                    const std::vector<int>& kept, const std::vector<double>& parameters) {
  const auto halvable = [&](std::size_t i) { return canHalve(parameters[i], parameters[i + 1]); };
  std::vector<std::size_t> ends(kept.begin(), kept.end());
  ends.push_back(parameters.size() - 1);  // Past the last kept sample the shape lies within the drop distance.
  for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
    bool canRefine = false;
    for (std::size_t i = ends[k]; i < ends[k + 1]; ++i) canRefine = canRefine || halvable(i);
    const bool isStuck = !canRefine && k + 1 < kept.size() && found[ends[k]] == Stray::Beyond;
    for (std::size_t i = ends[k]; i < ends[k + 1] && !isStuck; ++i) {
      if (strays[i] == Stray::Beyond && !halvable(i)) strays[i] = Stray::Near;
    }
  }
  return strays;
}

/// The worst that the cubic misses the image by over the pieces that `strays` finds beyond the bound, judged at the
/// middle of each piece.
template <class Shape>
double worstMiss(const KeptCubic& cubic, const std::vector<double>& parameters, const std::vector<Stray>& strays,
                 const Shape& shape) {
  const auto onCubic = [&](double s) { return cubic.fit.cubic.eval(s).GetCoords(); };
  double worst = 0.0;
  for (std::size_t k = 0; k + 1 < cubic.kept.size(); ++k) {
    const int from = cubic.kept[k];
    const int to = cubic.kept[k + 1];
    if (strays[from] != Stray::Beyond) continue;
    const KLOVPoint3D there = shape(from, to, 0.5 * (parameters[from] + parameters[to]));
    const double miss = distanceToPiece(onCubic, cubic.fit.at[k], cubic.fit.at[k + 1], there);
    worst = std::isnan(miss) ? kInfinite : std::max(worst, miss);
  }
  return worst;
}

/// Whether halving has stopped paying: the worst miss is no less than half what it was `kRoundsToGain` rounds before.
/// Where the image is smooth, a cubic's error falls sixteenfold with each halving once the samples follow its turns;
/// where it jumps, as where the nearest point of another image leaps from one leg to the next, the miss stays.
bool hasStoppedGaining(const std::vector<double>& worstByRound) {
  // Rounds enough for the samples of a span to come to follow the turns of a dense face.
  constexpr std::size_t kRoundsToGain = 4;
  const std::size_t n = worstByRound.size();
  return n > kRoundsToGain && !(worstByRound[n - 1] < 0.5 * worstByRound[n - 1 - kRoundsToGain]);
}

/// Where the image of a parameter curve passes from one piece to the next, that the samples start from: `corners`,
/// where it may turn a corner, and `joints`, where it passes from one span of the curve to the next, or from one span
/// of the surface to the next around a piece that no sample lies in. A piece of the image is smooth, but it may be far
/// shorter than the steps of the samples and bend far more than its neighbours, as a narrow span of a surface does;
/// until samples come to lie in it, halving them does not lessen the miss.
struct Seams {
  std::vector<double> corners;
  std::vector<double> joints;
};

/// The interior breakpoints of `knots`.
std::vector<double> innerBreaksOf(const Gk_Partition& knots) {
  std::vector<double> breaks;
  for (int i = 1; i + 1 < knots.n_brk(); ++i) breaks.push_back(knots.brk(i));
  return breaks;
}

/// The seams of a curve's own knots.
Seams seamsOf(const Gk_Partition& knots) { return {cornersOf(knots), innerBreaksOf(knots)}; }

/// The bound that the cubic keeps from the image: the caller's tolerance, but no finer than the drop distance, nor
/// than rounding lets an interpolation of an image of this size keep.
double boundFor(double tolerance, const KLOVPolygon3D& image) {
  return std::max({tolerance, Gk_Def::FuzzPos, kFinestRelativeBound * runningLengths(image).back()});
}

/// The cubic through the samples `sampleAt(t)` of an image at `parameters`, and at as many more as it takes to lie
/// within the bound of the image `imageAt(t)`, moved as the snapper moved the samples at either side. The seams are
/// among the samples; at their corners the cubic may turn too. Between the seams the samples stay evenly spaced.
/// Samples that crowd so that more than three knots fall together throw as `crowding` says, when they are the first;
/// samples added later are thinned instead. The bound is no finer than `least`.
template <class SampleAt, class ImageAt>
KLOVCurve3DHandle curveThrough(std::vector<double> parameters, const Seams& seams, const SampleAt& sampleAt,
                               const ImageAt& imageAt, double tolerance, Crowding crowding, const Gk_Domain& range,
                               Gk_Domain* domain, double least = 0.0) {
  if (!check(!std::isnan(tolerance), kSource)) return {};
  KLOVPolygon3D first;
  for (const double t : parameters) first.add(imageAt(t));
  if (!checkFinite(first)) return {};
  const double bound = std::max(boundFor(tolerance, first), least);
  const std::vector<double>& corners = seams.corners;
  std::vector<double> spans = corners;
  spans.insert(spans.end(), seams.joints.begin(), seams.joints.end());
  spans.insert(spans.end(), {parameters.front(), parameters.back()});
  std::sort(spans.begin(), spans.end());

  // Each sample is snapped once, however often the refinement looks at it.
  std::map<double, Sample> samples;
  bool isFirst = true;
  std::vector<double> worstByRound;
  const auto fit = [&](const SampleGrid<1>& grid) {
    KLOVPolygon3D points;
    for (const double t : grid[0]) {
      auto [entry, isNew] = samples.try_emplace(t);
      if (isNew) entry->second = sampleAt(t);
      points.add(entry->second.snapped);
    }
    const Crowding now = isFirst ? crowding : Crowding::Thin;
    isFirst = false;
    if (!checkFinite(points)) return KeptCubic();
    return chordCubicThrough(points, cutsAt(grid[0], corners), tolerance, now, range);
  };
  const auto strays = [&](const KeptCubic& cubic, const SampleGrid<1>& grid) {
    const std::vector<double>& ts = grid[0];
    if (cubic.kept.empty()) return StrayIntervals<1>{std::vector<Stray>(ts.size(), Stray::Within)};
    const auto movedAt = [&](int i) { return samples.at(ts[i]).snapped - samples.at(ts[i]).exact; };
    const auto shape = [&](int from, int to, double t) {
      const double f = (t - ts[from]) / (ts[to] - ts[from]);
      return imageAt(t) + movedAt(from) * (1.0 - f) + movedAt(to) * f;
    };
    std::vector<Stray> found = straysOverKept(cubic, ts, shape, bound);
    worstByRound.push_back(worstMiss(cubic, ts, found, shape));
    if (!check(!hasStoppedGaining(worstByRound), kSource)) found.assign(ts.size(), Stray::Within);
    return StrayIntervals<1>{halvableOverKept(evenlyOverSpans(found, ts, spans), found, cubic.kept, ts)};
  };
  const KeptCubic result = refineSamples<1>({std::move(parameters)}, fit, strays, kSource);
  if (result.kept.empty()) return {};
  return publish(result.fit.cubic, domain);
}

/// The samples of an image, snapped by `snapper`.
auto snappedSamplesOf(const Image& image, KLOVSnapper3D& snapper) {
  return [&image, &snapper](double t) {
    const KLOVPoint3D exact = image.at(t);
    return Sample{snapped(exact, snapper), exact};
  };
}

auto pointsOf(const Image& image) {
  return [&image](double t) { return image.at(t); };
}

/// `parameters` with the seams between the first and the last among them, each in order.
std::vector<double> withSeams(std::vector<double> parameters, const Seams& seams) {
  const double first = parameters.front();
  const double last = parameters.back();
  for (const std::vector<double>* among : {&seams.joints, &seams.corners}) {
    for (const double seam : *among) {
      if (!(seam > first && seam < last)) continue;
      const auto above = std::lower_bound(parameters.begin(), parameters.end(), seam);
      const bool isNear = (above != parameters.end() && *above - seam <= 4.0 * Gk_Def::FuzzKnot) ||
                          (above != parameters.begin() && seam - above[-1] <= 4.0 * Gk_Def::FuzzKnot);
      if (!isNear) parameters.insert(above, seam);
    }
  }
  return parameters;
}

KLOVCurve3DHandle constructAboutAxis(const Image& image, AngleParameter angle, KLOVSnapper3D& snapper, double tolerance,
                                     Gk_Domain* domain) {
  clear(domain);
  if (!canSample(image.curve)) return {};
  std::vector<double> parameters = sampleParamsAboutAxis(image.curve, angle);
  if (!tracesCurve(image.at(parameters))) return {};
  return curveThrough(std::move(parameters), seamsOf(image.curve.knots()), snappedSamplesOf(image, snapper),
                      pointsOf(image), tolerance, Crowding::Thin, image.curve.domain(), domain);
}

/// Where the parameter curve crosses each of `lines`, values of its `coordinate`, found between neighbouring
/// `parameters` by bisection. Where a sample lies on a line, that sample is where it crosses.
std::vector<double> crossingsOf(const KLOVBSplineDef2D& curve, int coordinate, const std::vector<double>& lines,
                                const std::vector<double>& parameters) {
  constexpr int kRounds = 60;  // These leave no floating-point number between the ends.

  std::vector<double> crossings;
  for (const double line : lines) {
    const auto side = [&](double t) { return curve.eval(t).GetCoords()[coordinate] - line; };
    double lastSide = side(parameters.front());
    std::size_t last = 0;  // The last sample off the line.
    for (std::size_t k = 1; k < parameters.size(); ++k) {
      const double here = side(parameters[k]);
      if (here == 0.0) continue;
      if ((here > 0.0) != (lastSide > 0.0) && lastSide != 0.0) {
        double low = parameters[last];
        double high = parameters[k];
        if (last + 1 < k) {
          crossings.push_back(parameters[last + 1]);
        } else {
          for (int round = 0; round < kRounds; ++round) {
            const double middle = 0.5 * (low + high);
            ((side(middle) > 0.0) == (lastSide > 0.0) ? low : high) = middle;
          }
          crossings.push_back(0.5 * (low + high));
        }
      }
      lastSide = here;
      last = k;
    }
  }
  return crossings;
}

/// Those of `joints` that bound a piece of the image without a sample inside, of those between the first and the last
/// of `parameters`. The others the samples already follow.
std::vector<double> aroundNarrowPieces(const std::vector<double>& joints, const std::vector<double>& parameters) {
  const double margin = 4.0 * Gk_Def::FuzzKnot;
  std::vector<double> ends{parameters.front()};
  for (const double joint : joints) {
    if (joint > ends.back() + margin && joint < parameters.back() - margin) ends.push_back(joint);
  }
  ends.push_back(parameters.back());
  const auto isEmpty = [&](std::size_t k) {
    const auto inside = std::upper_bound(parameters.begin(), parameters.end(), ends[k] + margin);
    return inside == parameters.end() || !(*inside < ends[k + 1] - margin);
  };
  std::vector<double> narrow;
  for (std::size_t k = 1; k + 1 < ends.size(); ++k) {
    if (isEmpty(k - 1) || isEmpty(k)) narrow.push_back(ends[k]);
  }
  return narrow;
}

/// The seams of the image of a curve on a net: the curve's own, and where it crosses a knot line of the net's, one of
/// corners or one around a piece without samples.
Seams seamsOnNet(const KLOVBSplineDef2D& curve, const KLOVBSplineNetDef3D& net, const std::vector<double>& parameters) {
  Seams seams = seamsOf(curve.knots());
  std::vector<double> pieces = seams.joints;
  const auto add = [&](std::vector<double>& to, int coordinate, const std::vector<double>& lines) {
    const std::vector<double> crossings = crossingsOf(curve, coordinate, lines, parameters);
    to.insert(to.end(), crossings.begin(), crossings.end());
    std::sort(to.begin(), to.end());
  };
  for (const int coordinate : {0, 1}) {
    const Gk_Partition& lines = coordinate == 0 ? net.uKnots() : net.vKnots();
    add(seams.corners, coordinate, cornersOf(lines));
    add(pieces, coordinate, innerBreaksOf(lines));
  }
  const std::vector<double> narrow = aroundNarrowPieces(pieces, parameters);
  seams.joints.insert(seams.joints.end(), narrow.begin(), narrow.end());
  std::sort(seams.joints.begin(), seams.joints.end());
  return seams;
}

// Between two surfaces

/// An image with the parameters at which it is sampled, and its seams.
struct SampledImage {
  Image image;
  std::vector<double> parameters;
  Seams seams;
};

/// Finds the points of an image that are nearest to given ones, by their parameters. Its own samples are the grid of
/// the search, since only they follow its spans.
class NearestOnImage {
 public:
  explicit NearestOnImage(const SampledImage& sampled)
      : _image(sampled.image),
        _grid(sampled.parameters),
        _points(_image.at(_grid)),
        _lengths(runningLengths(_points)) {}

  bool isFinite() const { return std::isfinite(_lengths.back()); }

  KLOVPoint3D at(double t) const { return _image.at(t); }

  /// The nearest point anywhere. The search begins at `expected`, which keeps it to the right branch where the image
  /// passes near itself, unless a grid point elsewhere is nearer than what it finds.
  double findAnywhere(const KLOVPoint3D& target, double expected) const {
    Found found = findNear(target, expected);
    if (const int better = nearestWithin(target, found.distance); better >= 0) {
      const NearestOnPiece around = MinimizeDistanceOnInterval(target, better);
      if (around.distance < found.distance) found = {around.at, around.distance};
    }
    return found.at;
  }

  /// The nearest point of those that the grid leads down to from `start`. Begun where a neighbouring sample found its
  /// point, it keeps to the same leg of the image, where a grid point of another leg may lie nearer.
  double findFollowing(const KLOVPoint3D& target, double start) const { return findNear(target, start).at; }

  /// The nearest point between the parameters found for the two samples on either side. Newton's steps from midway
  /// mostly settle on it at once; only where they do not, the whole piece is searched.
  double findBetween(const KLOVPoint3D& target, double low, double high) const {
    const double from = std::min(low, high);
    const double to = std::max(low, high);
    if (const NearPoint near = distanceNear(_image, from, to, target, 0.5 * (from + to)); near.isFoot) return near.at;
    return nearestOnPiece(_image, from, to, target).at;
  }

 private:
  struct Found {
    double at;
    double distance;
  };

  Found findNear(const KLOVPoint3D& target, double start) const {
    const auto i = std::lower_bound(_grid.begin(), _grid.end() - 1, start) - _grid.begin();
    Found found{start, target.DistanceTo(_image.at(start))};
    const NearestOnPiece around = MinimizeDistanceOnInterval(target, walkDownhill(target, static_cast<int>(i)));
    if (around.distance < found.distance) found = {around.at, around.distance};
    return found;
  }

  /// The grid point reached from `i` by steps to the nearer neighbour while that is nearer. Where two legs of the
  /// image meet at a sharp corner, the first step decides which one the search follows.
  int walkDownhill(const KLOVPoint3D& target, int i) const {
    const auto distanceAt = [&](int j) {
      return j < 0 || j >= _points.size() ? kInfinite : target.DistanceTo(_points[j]);
    };
    for (;;) {
      const int next = distanceAt(i - 1) < distanceAt(i + 1) ? i - 1 : i + 1;
      if (!(distanceAt(next) < distanceAt(i))) return i;
      i = next;
    }
  }

  /// The nearest grid point of those nearer than `bound`; −1 if there is none.
  int nearestWithin(const KLOVPoint3D& target, double bound) const {
    int nearest = -1;
    for (int i = 0; i < _points.size();) {
      const double distance = target.DistanceTo(_points[i]);
      if (distance < bound) {
        nearest = i;
        bound = distance;
      }
      // No point is nearer than the bound until the polygon has run the length by which this one misses it.
      const auto next = std::lower_bound(_lengths.begin() + i + 1, _lengths.end(), _lengths[i] + (distance - bound));
      i = static_cast<int>(next - _lengths.begin());
    }
    return nearest;
  }

  /// The nearest point between the neighbours of grid point `i`.
  NearestOnPiece MinimizeDistanceOnInterval(const KLOVPoint3D& target, int i) const {
    return nearestOnPiece(_image, _grid[std::max(i - 1, 0)], _grid[std::min(i + 1, _points.size() - 1)], target);
  }

  Image _image;
  std::vector<double> _grid;
  KLOVPolygon3D _points;
  std::vector<double> _lengths;
};

/// The curve over `range` midway between the image of `driver` and the nearest points of `other`; the empty handle,
/// after a failed check, if either is not finite. Each search on `other` begins where those of the samples on either
/// side ended, so that the points found follow one leg of it.
KLOVCurve3DHandle SampleMidCurveOfTwoPCurves(const SampledImage& driver, const SampledImage& other,
                                             KLOVSnapper3D& snapper, double tolerance, const Gk_Domain& range,
                                             Gk_Domain* domain) {
  const Gk_Domain from = driver.image.curve.domain();
  const Gk_Domain to = other.image.curve.domain();
  const NearestOnImage nearest(other);
  if (!checkFinite(driver.image.at(driver.parameters)) || !check(nearest.isFinite(), kSource)) return {};

  // For each sample of the driver, the parameter of its nearest point on the other image.
  std::map<double, double> found;
  const auto otherAt = [&](const KLOVPoint3D& own, double t) {
    const auto above = found.lower_bound(t);
    if (above != found.end() && above->first == t) return above->second;
    const bool hasBelow = above != found.begin();
    if (hasBelow && above != found.end()) return nearest.findBetween(own, std::prev(above)->second, above->second);
    if (hasBelow) return nearest.findFollowing(own, std::prev(above)->second);
    if (above != found.end()) return nearest.findFollowing(own, above->second);
    return nearest.findAnywhere(own, to.locate((t - from.low()) / from.length()));
  };
  const auto midwayAt = [&](double t) {
    const KLOVPoint3D own = driver.image.at(t);
    return (own + nearest.at(otherAt(own, t))) / 2.0;
  };
  const auto sampleAt = [&](double t) {
    const KLOVPoint3D own = driver.image.at(t);
    const double there = otherAt(own, t);
    found.emplace(t, there);
    const KLOVPoint3D theirs = nearest.at(there);
    return Sample{(snapped(own, snapper) + snapped(theirs, snapper)) / 2.0, (own + theirs) / 2.0};
  };
  // The midway curve is no surer than half the gap between the images: where they part farther than the tolerance,
  // as images of one edge do not, the cubic is held to that.
  double widestGap = 0.0;
  for (const double t : driver.parameters) {
    const KLOVPoint3D own = driver.image.at(t);
    widestGap = std::max(widestGap, own.DistanceTo(nearest.at(otherAt(own, t))));
  }
  return curveThrough(withSeams(driver.parameters, driver.seams), driver.seams, sampleAt, midwayAt, tolerance,
                      Crowding::Thin, range, domain, 0.5 * widestGap);
}

// On a plane

KLOVCurve3DHandle lineOnPlane(const KLOVBSplineDef2D& segment, const Gk_Plane3& plane, KLOVSnapper3D& snapper,
                              Gk_Domain* domain) {
  const KLOVPoint3D start = snapped(plane.eval(segment.controlPoint(0).GetCoords()), snapper);
  const KLOVPoint3D chord = snapped(plane.eval(segment.controlPoint(1).GetCoords()), snapper) - start;
  if (!check(std::isfinite(chord.Length()), kSource)) return {};
  return publish(new KLOVLine3D(start, chord.Normalize()), Gk_Domain(0.0, chord.Length(), Gk_Def::FuzzKnot), domain);
}

KLOVWeightPoint3D controlPointOnPlane(const KLOVWeightPoint2D& point, const Gk_Plane3& plane, KLOVSnapper3D& snapper) {
  const KLOVPoint2D uv = point.GetCoords();
  // Without weight a control point is a direction, which has no position to snap.
  if (point.GetWeight() == 0.0) return {plane.uAxis() * uv[0] + plane.vAxis() * uv[1], 0.0, false};
  return {snapped(plane.eval(uv), snapper), point.GetWeight(), true};
}

}  // namespace

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Cone3Def& cone, KLOVSnapper3D& snapper,
                                 double tolerance, Gk_Domain* domain) {
  return constructAboutAxis({curve, Gk_Cone3(cone)}, AngleIsV, snapper, tolerance, domain);
}

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Ellipsoid3Def& ellipsoid,
                                 KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain) {
  return constructAboutAxis({curve, Gk_Ellipsoid3(ellipsoid)}, AngleIsU, snapper, tolerance, domain);
}

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_SpunSurface3Def& spun, KLOVSnapper3D& snapper,
                                 double tolerance, Gk_Domain* domain) {
  return constructAboutAxis({curve, Gk_SpunSurface3(spun)}, AngleIsV, snapper, tolerance, domain);
}

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const KLOVBSplineNetDef3D& net, KLOVSnapper3D& snapper,
                                 double tolerance, Gk_Domain* domain) {
  clear(domain);
  if (!canSample(curve, net)) return {};
  const Gk_BSSurface3 surface(net);
  const Image image{curve, surface};
  const std::vector<double> parameters = sampleParamsOnNet(curve, net);
  if (!tracesCurve(image.at(parameters))) return {};

  const Seams seams = seamsOnNet(curve, net, parameters);
  const DefaultControl control(snapper);
  return curveThrough(withSeams(parameters, seams), seams, snappedSamplesOf(image, snapper), pointsOf(image), tolerance,
                      Crowding::Throw, curve.domain(), domain);
}

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Plane3Def& plane, KLOVSnapper3D& snapper,
                                 double /*tolerance*/, Gk_Domain* domain) {
  clear(domain);
  const DefaultControl control(snapper);
  if (!checkUsable(curve)) return {};
  const Gk_Plane3 surface(plane);
  if (curve.controlPoints().size() == 2) return lineOnPlane(curve, surface, snapper, domain);

  KLOVPolygonWeight3D points;
  for (const KLOVWeightPoint2D& point : curve.controlPoints()) points.add(controlPointOnPlane(point, surface, snapper));
  return publish(KLOVBSplineDef3D(curve.knots().Copy(), points, curve.isPeriodic()), domain);
}

KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve1, const KLOVBSplineNetDef3D& net1,
                                 const KLOVBSplineDef2D& curve2, const KLOVBSplineNetDef3D& net2,
                                 KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain) {
  clear(domain);
  const DefaultControl control(snapper);
  if (!canSample(curve1, net1) || !canSample(curve2, net2)) return {};
  const Gk_BSSurface3 surface1(net1);
  const Gk_BSSurface3 surface2(net2);
  const auto sampled = [](const Image& image, const KLOVBSplineNetDef3D& net) {
    std::vector<double> parameters = sampleParamsOnNet(image.curve, net);
    Seams seams = seamsOnNet(image.curve, net, parameters);
    return SampledImage{image, std::move(parameters), std::move(seams)};
  };
  const SampledImage first = sampled({curve1, surface1}, net1);
  const SampledImage second = sampled({curve2, surface2}, net2);
  if (!tracesCurve(first.image.at(first.parameters))) return {};

  const bool firstDrives = first.parameters.size() <= second.parameters.size();
  return SampleMidCurveOfTwoPCurves(firstDrives ? first : second, firstDrives ? second : first, snapper, tolerance,
                                    curve1.domain(), domain);
}
