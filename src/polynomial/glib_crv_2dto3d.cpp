#include "polynomial/glib_crv_2dto3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/gk_def.h"
#include "base/gk_errmgr.h"
#include "base/gk_exception.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVLine.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_utilities.h"
#include "surfaces/gk_bssurface.h"

using namespace klov::detail;

namespace {

constexpr const char* kSource = "glib_crv_2dto3d";
constexpr int kCubic = 3;
constexpr int kMostStepsPerSpan = 10;
constexpr int kStepsPerStraightSpan = 9;
constexpr double kWidestTurn = std::numbers::pi / 4.0;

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

void snapAll(KLOVPolygon3D& points, KLOVSnapper3D& snapper) {
  for (KLOVPoint3D& point : points) snapper.snapPoint(&point);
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

KLOVPolygon3D RemoveClosePoints(const KLOVPolygon3D& points, double tolerance) {
  KLOVPolygon3D kept;
  for (const KLOVPoint3D& point : points) {
    if (kept.size() == 0 || point.DistanceTo(kept[kept.size() - 1]) >= tolerance) kept.add(point);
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

KLOVCurve3DHandle curveThrough(const KLOVPolygon3D& samples, double tolerance, Crowding crowding,
                               const Gk_Domain& range, Gk_Domain* domain) {
  if (!check(!std::isnan(tolerance), kSource) || !checkFinite(samples)) return {};
  KLOVPolygon3D points = RemoveClosePoints(samples, std::max(tolerance, Gk_Def::FuzzPos));
  if (points.size() < 2) return {};
  const double length = runningLengths(points).back();
  if (!check(std::isfinite(length), kSource)) return {};

  std::vector<double> chords = chordParameters(points);
  if (!areDistinctKnots(chords)) {
    if (crowding == Crowding::Throw && exceedsDegree(chords)) {
      throw Gk_Exception("Knot multiplicity is greater than Degree", KLOVResult::Success);
    }
    // The interpolation would take the points at a multiple knot for tangents.
    points = RemoveClosePoints(points, 2.0 * Gk_Def::FuzzKnot * length);
    chords = chordParameters(points);
  }

  KLOVBSplineDef3D cubic = cubicThrough<3>(points, chords);
  cubic.reparametrize(range);
  return publish(cubic, domain);
}

KLOVCurve3DHandle constructAboutAxis(const Image& image, AngleParameter angle, KLOVSnapper3D& snapper, double tolerance,
                                     Gk_Domain* domain) {
  clear(domain);
  if (!canSample(image.curve)) return {};
  KLOVPolygon3D samples = image.at(sampleParamsAboutAxis(image.curve, angle));
  if (!tracesCurve(samples)) return {};
  snapAll(samples, snapper);
  return curveThrough(samples, tolerance, Crowding::Thin, image.curve.domain(), domain);
}

// Between two surfaces

/// An image with the parameters at which it is sampled.
struct SampledImage {
  Image image;
  std::vector<double> parameters;
};

/// Finds the points of an image that are nearest to given ones. Its own samples are the grid of the search, since only
/// they follow its spans.
class NearestOnImage {
 public:
  explicit NearestOnImage(const SampledImage& sampled)
      : _image(sampled.image),
        _grid(sampled.parameters),
        _points(_image.at(_grid)),
        _lengths(runningLengths(_points)) {}

  bool isFinite() const { return std::isfinite(_lengths.back()); }

  /// The search begins at `expected`, which keeps it to the right branch at a seam or a crossing, where the nearest
  /// grid point may lie on the other one.
  KLOVPoint3D find(const KLOVPoint3D& target, double expected) const {
    const auto start = std::lower_bound(_grid.begin(), _grid.end() - 1, expected) - _grid.begin();
    KLOVPoint3D nearest = _image.at(expected);
    const auto searchAround = [&](int i) {
      const KLOVPoint3D found = MinimizeDistanceOnInterval(target, i);
      if (target.DistanceTo(found) < target.DistanceTo(nearest)) nearest = found;
    };
    searchAround(walkDownhill(target, static_cast<int>(start)));
    if (const int better = nearestWithin(target, target.DistanceTo(nearest)); better >= 0) searchAround(better);
    return nearest;
  }

 private:
  int walkDownhill(const KLOVPoint3D& target, int i) const {
    const auto isNearer = [&](int j) { return target.DistanceTo(_points[j]) < target.DistanceTo(_points[i]); };
    while (i > 0 && isNearer(i - 1)) --i;
    while (i + 1 < _points.size() && isNearer(i + 1)) ++i;
    return i;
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

  /// A golden-section search between the neighbours of grid point `i`. It only ever moves to a nearer point.
  KLOVPoint3D MinimizeDistanceOnInterval(const KLOVPoint3D& target, int i) const {
    constexpr double kSection = 2.0 - std::numbers::phi;
    constexpr int kRounds = 50;  // These leave less than 1e-10 of the interval.

    double low = _grid[std::max(i - 1, 0)];
    double high = _grid[std::min(i + 1, _points.size() - 1)];
    double best = _grid[i];
    KLOVPoint3D nearest = _points[i];
    for (int round = 0; round < kRounds && target.DistanceTo(nearest) > Gk_Def::FuzzReal; ++round) {
      const bool upwards = high - best > best - low;
      const double t = best + kSection * ((upwards ? high : low) - best);
      const KLOVPoint3D point = _image.at(t);
      if (target.DistanceTo(point) < target.DistanceTo(nearest)) {
        (upwards ? low : high) = best;
        best = t;
        nearest = point;
      } else {
        (upwards ? high : low) = t;
      }
    }
    return nearest;
  }

  Image _image;
  std::vector<double> _grid;
  KLOVPolygon3D _points;
  std::vector<double> _lengths;
};

/// The points midway between the samples of `driver` and `other`; none, after a failed check, if either is not finite.
KLOVPolygon3D SampleMidCurveOfTwoPCurves(const SampledImage& driver, const SampledImage& other,
                                         KLOVSnapper3D& snapper) {
  const Gk_Domain from = driver.image.curve.domain();
  const Gk_Domain to = other.image.curve.domain();
  const NearestOnImage nearest(other);
  KLOVPolygon3D samples = driver.image.at(driver.parameters);
  if (!checkFinite(samples) || !check(nearest.isFinite(), kSource)) return {};
  for (int i = 0; i < samples.size(); ++i) {
    const KLOVPoint3D own = snapped(samples[i], snapper);
    const double expected = to.locate((driver.parameters[i] - from.low()) / from.length());
    samples[i] = (own + snapped(nearest.find(own, expected), snapper)) / 2.0;
  }
  return samples;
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
  KLOVPolygon3D samples = Image{curve, surface}.at(sampleParamsOnNet(curve, net));
  if (!tracesCurve(samples)) return {};

  const DefaultControl control(snapper);
  snapAll(samples, snapper);
  return curveThrough(samples, tolerance, Crowding::Throw, curve.domain(), domain);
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
  const SampledImage first{{curve1, surface1}, sampleParamsOnNet(curve1, net1)};
  const SampledImage second{{curve2, surface2}, sampleParamsOnNet(curve2, net2)};
  if (!tracesCurve(first.image.at(first.parameters))) return {};

  const KLOVPolygon3D samples = first.parameters.size() <= second.parameters.size()
                                    ? SampleMidCurveOfTwoPCurves(first, second, snapper)
                                    : SampleMidCurveOfTwoPCurves(second, first, snapper);
  return curveThrough(samples, tolerance, Crowding::Thin, curve1.domain(), domain);
}
