/*
 * Checks ConstructCurve, which carries a parameter curve through a surface, or midway between two,
 * and returns a space curve that has passed through a snapper. On a plane the result is exact;
 * elsewhere it is a cubic through samples, with more of them added where it strays from the image.
 * The tests watch the samples through a Recorder and the result through distance measures against
 * the true image. They also pin down what happens to the output domain, to the snapper's
 * controller and to input that is degenerate or damaged.
 */
#include <functional>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "base/gk_exception.h"
#include "curves/KLOVLine.h"
#include "polynomial/glib_crv_2dto3d.h"
#include "polynomial/shape_distance.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "surfaces/gk_bssurface.h"

namespace klov::test {
namespace {

constexpr double kPi = std::numbers::pi;

/// Notes what it is shown, and then lifts it.
struct Recorder : KLOVSnapper3D {
  // The point is noted before it is lifted, so seen holds the raw samples while the result passes
  // through the lifted ones. The controller is read here because some constructions put in their
  // own for the length of the call and take it out before they return.
  bool snapPoint(KLOVPoint3D* point) override {
    seen.push_back(*point);
    controller = getCntl();
    (*point)[2] += lift;
    return true;
  }

  double lift = 0.0;
  std::vector<KLOVPoint3D> seen;
  KLOVSnapController3D* controller = nullptr;
};

// All weights are 1. The number of points must suit the degree and the breaks, and this is not
// checked, which lets a test build a malformed curve on purpose.
KLOVBSplineDef2D curveOf(int degree, const Breaks& breaks, const std::vector<KLOVPoint2D>& points) {
  KLOVPolygonWeight2D polygon;
  for (const KLOVPoint2D& point : points) polygon.add(KLOVWeightPoint2D(point, 1.0, true));
  return {partitionOf(degree, breaks), polygon, false};
}

/// With its corners at the parameters 2, 3, 4, …
KLOVBSplineDef2D polyline(const std::vector<KLOVPoint2D>& points) {
  Breaks breaks;
  for (std::size_t i = 0; i < points.size(); ++i) breaks.emplace_back(2.0 + static_cast<double>(i), 1);
  return curveOf(1, breaks, points);
}

/// The surface (u, v, z), as a bilinear net.
KLOVBSplineNetDef3D sheet(double z = 0.0) {
  return Gk_Plane3({0, 0, z}, {1, 0, 0}, {0, 1, 0}).bspline({{0, 1}, {0, 1}}, nullptr, nullptr);
}

// The two directions are neither of unit length nor at right angles, so mistaking parameters for
// distances shows. The parameters (1, 1) give (4, 5, 4).
const Gk_Plane3 kPlane({1, 2, 3}, {2, 0, 1}, {1, 3, 0});
const Gk_Cone3 kCylinder(KLOVEllipseDef3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1.0, 0.0, 1.0, true);
const Gk_Ellipsoid3 kSphere({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

// The line x = 1, y = 0 turned about the z axis: the unit cylinder again, as another type of
// surface.
Gk_SpunSurface3 spunCylinder() {
  return {KLOVBaseCurve3DHandle(new KLOVLine3D({1, 0, 0}, {0, 0, 1})), {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
}

// A null handle gives an empty definition, so pointsAtBreaks returns no points for a refused curve
// and never evaluates it.
KLOVBSplineDef3D defOf(const KLOVCurve3DHandle& curve) {
  return curve ? curve->bspline(curve->getDomain(), 0.0, nullptr) : KLOVBSplineDef3D();
}

// A cubic through samples has a break at each of them, so these are the samples that were kept,
// after snapping.
std::vector<KLOVPoint3D> pointsAtBreaks(const KLOVCurve3DHandle& curve) {
  const KLOVBSplineDef3D def = defOf(curve);
  std::vector<KLOVPoint3D> points;
  for (const Gk_BreakPt& b : def.knots().breaks()) points.push_back(curve->eval(b.value, nullptr));
  return points;
}

void expectPoints(const std::vector<KLOVPoint3D>& actual, const std::vector<KLOVPoint3D>& expected, double tolerance) {
  // Stops this helper at once when the sizes differ, as the loop would otherwise index past the
  // end of the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_THAT(actual[i], IsNear(expected[i], tolerance)) << i;
}

std::vector<KLOVPoint3D> imageOf(const KLOVBSplineDef2D& curve, const Gk_BaseSurface3& surface, int perSpan) {
  const Gk_Partition& knots = curve.knots();
  std::vector<KLOVPoint3D> points;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    // The start of a span is the end of the one before, so only the first span begins at 0. Two
    // spans of 2 steps give 5 points, not 6.
    for (int k = points.empty() ? 0 : 1; k <= perSpan; ++k) {
      const double t = knots.brk(i) + (knots.brk(i + 1) - knots.brk(i)) * k / perSpan;
      points.push_back(surface.eval(curve.eval(t).GetCoords()));
    }
  }
  return points;
}

/// A sample curve shrunk to fit well into `span`.
KLOVBSplineDef2D fitted(const KLOVBSplineDef3D& sample, const Gk_Span& span) {
  KLOVBSplineDef2D curve = flatten(sample).Copy();
  // Dividing by the greatest distance from the origin brings all points into the unit disc, and
  // half the span's width and height then keep them inside it. In the unit square, (1, 0) goes to
  // (1, 0.5). At least one point must differ from the origin, or the division is by zero.
  double size = 0.0;
  for (const KLOVWeightPoint2D& point : curve.controlPoints()) size = std::max(size, point.GetCoords().Length());
  const KLOVPoint2D centre = (span.corner(0) + span.corner(2)) / 2.0;
  const KLOVPoint2D half = span.corner(2) - centre;
  for (KLOVWeightPoint2D& point : curve.controlPoints()) {
    const KLOVPoint2D unit = point.GetCoords() / size;
    point = KLOVWeightPoint2D(centre + KLOVPoint2D(unit[0] * half[0], unit[1] * half[1]), point.GetWeight(), true);
  }
  return curve;
}

using Image = std::function<KLOVPoint3D(double)>;

/// The farthest that `result` strays from `image` over `domain`, either way. Each of the dense points of the image is
/// taken to its nearest point on the result, found by the result's own inversion from the last one's; between two
/// such, the result is taken to the chord between the image's points, which lies within `sag` of the image.
double farthestFromImage(const KLOVCurve3DHandle& result, const Image& image, const Gk_Domain& domain, double sag) {
  const std::vector<KLOVPoint3D> dense = finePolylineOf(image, domain.low(), domain.high(), 100, sag);
  // The foot is clamped to the chord's ends, and a chord of no length counts as its first point,
  // which avoids 0/0.
  const auto toChord = [](const KLOVPoint3D& p, const KLOVPoint3D& c0, const KLOVPoint3D& c1) {
    const KLOVPoint3D d = c1 - c0;
    const double squared = d * d;
    return p.DistanceTo(c0 + d * (squared > 0.0 ? std::clamp((p - c0) * d / squared, 0.0, 1.0) : 0.0));
  };
  double farthest = 0.0;
  double last = result->getDomain().low();
  for (std::size_t i = 0; i < dense.size(); ++i) {
    // Starting from the last parameter keeps the search on the same stretch where the result comes
    // back close to itself, as a thread or a closed curve does.
    const double s = result->invertNewton(dense[i], nullptr, last);
    farthest = std::max(farthest, dense[i].DistanceTo(result->eval(s, nullptr)));
    if (i > 0) {
      // Checking only the image's points would let the result bulge between two of them. The sag
      // is taken off because the chord itself may lie that far from the image.
      for (const double f : {0.25, 0.5, 0.75}) {
        const KLOVPoint3D between = result->eval(last + f * (s - last), nullptr);
        farthest = std::max(farthest, toChord(between, dense[i - 1], dense[i]) - sag);
      }
    }
    last = s;
  }
  return farthest;
}

/// The farthest that `result` strays from `image` over `domain`, either way, where the image may run back over itself:
/// fine polylines of both, within `sag` of each, are matched by their shares of length.
double farthestFromFoldedImage(const KLOVCurve3DHandle& result, const Image& image, const Gk_Domain& domain,
                               double sag) {
  const Gk_Domain range = result->getDomain();
  const auto onResult = [&](double s) { return result->eval(s, nullptr); };
  // Nearest points tell little where a curve covers itself, hence the matching by length. Adding
  // the sag of both polylines makes the result an upper bound, so this measure errs on the strict
  // side.
  return farthestApart(finePolylineOf(image, domain.low(), domain.high(), 100, sag),
                       finePolylineOf(onResult, range.low(), range.high(), 100, sag)) +
         2.0 * sag;
}

/// The length of the diagonal of the box around a net's control points.
double sizeOf(const KLOVBSplineNetDef3D& net) {
  // The corners start inside out, so the first point sets both. An empty net would leave them
  // infinite.
  KLOVPoint3D low(kInfinity, kInfinity, kInfinity);
  KLOVPoint3D high(-kInfinity, -kInfinity, -kInfinity);
  for (const KLOVPolygonWeight3D& row : net.controlNet()) {
    for (const KLOVWeightPoint3D& point : row) {
      for (int d = 0; d < 3; ++d) {
        low[d] = std::min(low[d], point.GetCoords()[d]);
        high[d] = std::max(high[d], point.GetCoords()[d]);
      }
    }
  }
  return low.DistanceTo(high);
}

// One way of calling ConstructCurve, with its surfaces already bound, so that a test can run the
// same curve through all of them. The flag says whether the snapper's controller is swapped during
// the call.
struct Construction {
  const char* name;
  std::function<KLOVCurve3DHandle(const KLOVBSplineDef2D&, KLOVSnapper3D&, double, Gk_Domain*)> run;
  bool replacesController;
};

// The surface is captured by value, since callers pass temporaries such as sheet() and the
// function object outlives them.
template <class Surface>
auto on(const Surface& surface) {
  return [surface](const KLOVBSplineDef2D& curve, auto&&... rest) { return ConstructCurve(curve, surface, rest...); };
}

std::vector<Construction> constructions() {
  // The same curve is drawn on sheets at the heights 0 and 1, so both images have the same shape.
  const auto between = [](const KLOVBSplineDef2D& curve, auto&&... rest) {
    return ConstructCurve(curve, sheet(), curve, sheet(1.0), rest...);
  };
  return {{"cone", on(kCylinder), false}, {"ellipsoid", on(kSphere), false}, {"spun", on(spunCylinder()), false},
          {"net", on(sheet()), true},     {"plane", on(kPlane), true},       {"two nets", between, true}};
}

TEST(ConstructCurve, PassesThroughTheSnappedSamplesOfTheDomain) {
  const auto expectOn = [](const auto& surface, const KLOVBSplineDef2D& curve, int perSpan) {
    Recorder snapper;
    snapper.lift = 0.25;
    Gk_Domain domain;
    const std::string before = dumpOf(curve);
    const KLOVCurve3DHandle result = ConstructCurve(curve, surface, snapper, 1e-4, &domain);
    ASSERT_TRUE(result);
    // The result must be registered already, so that its persistent identifier leads back to the
    // same object.
    EXPECT_EQ(KLOVCurve3D::Get(result->GetPersistentIdentifier()), result.get());
    EXPECT_THAT(domain, IsDomain(curve.domain().low(), curve.domain().high()));
    EXPECT_THAT(result->getDomain(), IsDomain(domain.low(), domain.high()));
    EXPECT_EQ(dumpOf(curve), before);
    const KLOVBSplineDef3D cubic = defOf(result);
    EXPECT_EQ(cubic.degree(), 3);
    // Unit weights are demanded even when the parameter curve is rational.
    for (const KLOVWeightPoint3D& point : cubic.controlPoints()) ASSERT_EQ(point.GetWeight(), 1.0);

    // These samples are snapped in order, with more among and after them wherever the cubic strays; each only once.
    std::vector<KLOVPoint3D> samples = imageOf(curve, surface, perSpan);
    auto seen = snapper.seen.begin();
    // The search resumes at the last match, so a sample snapped out of order is not found. It may
    // pass over other entries, since added samples lie in between.
    for (const KLOVPoint3D& sample : samples) {
      seen = std::find_if(seen, snapper.seen.end(), [&](const KLOVPoint3D& p) { return p.DistanceTo(sample) < 1e-12; });
      ASSERT_NE(seen, snapper.seen.end()) << &sample - samples.data();
    }
    const std::vector<KLOVPoint3D> through = pointsAtBreaks(result);
    EXPECT_EQ(through.size(), snapper.seen.size());
    for (KLOVPoint3D& sample : samples) {
      // The result must go through the snapped point, not through the image, so the expected
      // samples are lifted as well.
      sample[2] += snapper.lift;
      const auto isSample = [&](const KLOVPoint3D& point) { return point.DistanceTo(sample) < 1e-10; };
      EXPECT_TRUE(std::any_of(through.begin(), through.end(), isSample)) << &sample - samples.data();
    }
  };
  const Gk_BSSurface3 flat(sheet());
  const Gk_BSSurface3 wavy(makeNet({3, 3, Ends::Unclamped}, {2, 4, Ends::Periodic}, true));
  for (const auto& [name, sample] : sampleCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSplineDef2D curve = fitted(sample, {{0, 1}, {0, 1}});
    // The even steps per span depend on the curve's degree and on the surface. A cubic gets 10 on
    // the cylinder, 6 on the flat sheet, and 10 on the wavy net, where 5 · 3 = 15 is cut down.
    const int degree = curve.degree();
    expectOn(kCylinder, curve, degree == 1 ? 9 : 10);
    expectOn(kSphere, curve, degree == 1 ? 9 : 10);
    expectOn(spunCylinder(), curve, degree == 1 ? 9 : 10);
    expectOn(flat, curve, std::min(2 * degree, 10));
    expectOn(wavy, fitted(sample, wavy.span()), std::min(5 * degree, 10));
  }
}

TEST(ConstructCurve, LiesWithinTheToleranceOfTheImageAcrossRealFaces) {
  SKIP_WITHOUT_MODELS();
  int count = 0;
  int beyond = 0;
  double worst = 0.0;
  for (const ModelSurface& face : models().surfaces) {
    const KLOVBSplineNetDef3D& net = face.def;
    const Gk_BSSurface3 surface(net);
    // Taken relative to the face, since real faces differ in size and one absolute bound would be
    // loose for some and out of reach for others.
    const double tolerance = 1e-4 * sizeOf(net);
    const Gk_Domain u = net.uKnots().domain();
    const Gk_Domain v = net.vKnots().domain();
    const auto at = [&](double s, double t) { return KLOVPoint2D(u.locate(s), v.locate(t)); };
    // A slanting line and an S-shaped cubic, both kept off the edges of the face.
    const KLOVBSplineDef2D across[] = {
        curveOf(1, {{0, 1}, {1, 1}}, {at(0.1, 0.15), at(0.9, 0.8)}),
        curveOf(3, {{0, 3}, {1, 3}}, {at(0.05, 0.9), at(0.4, 0.05), at(0.7, 0.95), at(0.95, 0.2)})};
    for (const KLOVBSplineDef2D& curve : across) {
      KLOVSnapper3D snapper;
      const KLOVCurve3DHandle result = ConstructCurve(curve, net, snapper, tolerance, nullptr);
      ASSERT_TRUE(result) << &face - models().surfaces.data();
      const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
      // Measured in units of the tolerance, so that the worst of all faces can be named in one
      // number. The sag of a hundredth keeps the error of the measure small beside it.
      const double apart = farthestFromImage(result, image, curve.domain(), 0.01 * tolerance) / tolerance;
      ++count;
      beyond += apart > 1.0;
      worst = std::max(worst, apart);
    }
  }
  EXPECT_EQ(beyond, 0) << "of " << count << ", the worst " << worst << " times the tolerance";
}

TEST(ConstructCurve, FollowsTheEdgesOfRealFacesAtFineTolerances) {
  // Along an edge the samples meet every line of the face's knots, some of them a hair from a sample or from each
  // other, some bounding spans far narrower than the steps of the samples and bending far more than their neighbours.
  // Each piece between them is smooth, so the cubic comes within any bound above rounding, without a failed check.
  SKIP_WITHOUT_MODELS();
  for (const double relative : {1e-5, 1e-6}) {
    SCOPED_TRACE(relative);
    int count = 0;
    int checked = 0;
    int missed = 0;
    for (const ModelSurface& face : models().surfaces) {
      const KLOVBSplineNetDef3D& net = face.def;
      const Gk_BSSurface3 surface(net);
      const Gk_Domain u = net.uKnots().domain();
      const Gk_Domain v = net.vKnots().domain();
      const auto at = [&](double s, double t) { return KLOVPoint2D(u.locate(s), v.locate(t)); };
      // The edges run over parameters of their own, [0, 3] and [−1, 1], and two of them run
      // backwards, so nothing can rely on the curve's parameter being the surface's.
      const KLOVBSplineDef2D edges[] = {
          curveOf(1, {{0, 1}, {3, 1}}, {at(0, 0), at(0, 1)}), curveOf(1, {{0, 1}, {3, 1}}, {at(1, 1), at(1, 0)}),
          curveOf(1, {{-1, 1}, {1, 1}}, {at(0, 0), at(1, 0)}), curveOf(1, {{-1, 1}, {1, 1}}, {at(1, 1), at(0, 1)})};
      const double tolerance = relative * sizeOf(net);
      for (const KLOVBSplineDef2D& curve : edges) {
        const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
        KLOVSnapper3D snapper;
        // A fresh log for each edge, so that a report can be counted against the curve that caused
        // it.
        const ReportLog log;
        const KLOVCurve3DHandle result = ConstructCurve(curve, net, snapper, tolerance, nullptr);
        // No result is acceptable only where the edge shrinks to a point, which is judged by its
        // two ends.
        if (!result) {
          // An edge at a pole.
          EXPECT_THAT(image(curve.domain().high()), IsNear(image(curve.domain().low()), 1e-12 * sizeOf(net)));
          continue;
        }
        ++count;
        checked += !log.entries().empty();
        // No finer than positions are told apart.
        const double bound = std::max(tolerance, Gk_Def::FuzzPos);
        // Misses and reports are counted and not asserted one by one, so a failure shows how
        // widespread it is.
        missed += farthestFromImage(result, image, curve.domain(), 0.01 * bound) > bound;
      }
    }
    EXPECT_EQ(checked, 0) << "of " << count;
    EXPECT_EQ(missed, 0) << "of " << count;
  }
}

TEST(ConstructCurve, FollowsANarrowSpanThatBendsFarMoreThanItsNeighbours) {
  // A sheet extruded along z from a cubic profile in v whose first span, a thousandth of the other, turns a right
  // angle. The samples of an edge along v step far over it, on
  // the sheet and midway between it and itself.
  const std::vector<KLOVPoint2D> profile{{0, 0}, {0, 0.01}, {0.01, 0.02}, {0.5, 0.02}, {1, 0}};
  KLOVPolynetWeightPoint3D rows;
  for (const double height : {0.0, 1.0}) {
    KLOVPolygonWeight3D row;
    for (const KLOVPoint2D& p : profile) row.add(KLOVWeightPoint3D({p[0], p[1], height}, 1.0, true));
    rows.add(row);
  }
  const KLOVBSplineNetDef3D net(partitionOf(1, {{0, 1}, {1, 1}}), partitionOf(3, {{0, 3}, {1e-3, 1}, {1, 3}}), rows,
                                false, false);
  const Gk_BSSurface3 surface(net);
  // Running backwards puts the narrow span at the end of the edge instead of its start.
  for (const bool isBackwards : {false, true}) {
    for (const double tolerance : {1e-5, Gk_Def::FuzzPos}) {
      SCOPED_TRACE(testing::Message() << (isBackwards ? "backwards" : "forwards") << " at " << tolerance);
      const double from = isBackwards ? 1.0 : 0.0;
      const KLOVBSplineDef2D edge = polyline({{0.5, from}, {0.5, 1.0 - from}});
      const Image image = [&](double t) { return surface.eval(edge.eval(t).GetCoords()); };
      KLOVSnapper3D snapper;
      const ReportLog log;
      // Midway between a curve and itself is the curve, so one image and one tolerance serve for
      // both results.
      for (const KLOVCurve3DHandle& result : {ConstructCurve(edge, net, snapper, tolerance, nullptr),
                                              ConstructCurve(edge, net, edge, net, snapper, tolerance, nullptr)}) {
        ASSERT_TRUE(result);
        EXPECT_LE(farthestFromImage(result, image, edge.domain(), 0.01 * tolerance), tolerance);
      }
      // Meeting the tolerance is not enough here: a report would mean that the construction had
      // doubts about its own result.
      EXPECT_TRUE(log.entries().empty());
    }
  }
}

TEST(ConstructCurve, FollowsAFaceWhereALineOfCornersLiesAHairFromASample) {
  // A cylinder of radius 5 as a biquadratic net of four quarter turns in v, joined at corners of the knots. The line at
  // the half turn lies a hair before, or after, the middle sample of a run along the angle, and that run starts or ends
  // a hair from a corner.
  constexpr double kTolerance = 1e-6;
  const double corners[][2] = {{5, 0}, {5, 5}, {0, 5}, {-5, 5}, {-5, 0}, {-5, -5}, {0, -5}, {5, -5}, {5, 0}};
  KLOVPolynetWeightPoint3D rows;
  for (const double height : {0.0, 1.0, 2.0}) {
    KLOVPolygonWeight3D row;
    for (const auto& [x, y] : corners) {
      // The points where the circle touches its square have weight 1, and the square's corners
      // have √½, which makes each quarter an exact arc. A corner is told by both offsets being
      // non-zero.
      const double weight = x != 0.0 && y != 0.0 ? std::sqrt(0.5) : 1.0;
      row.add(KLOVWeightPoint3D({1 + x, 2 + y, 3 + height}, weight, true));
    }
    rows.add(row);
  }
  const KLOVBSplineNetDef3D net(partitionOf(2, {{0, 2}, {1, 2}}),
                                partitionOf(2, {{0, 2}, {kPi / 2, 2}, {kPi, 2}, {1.5 * kPi, 2}, {2 * kPi, 2}}), rows,
                                false, false);
  const Gk_BSSurface3 surface(net);
  const auto along = [](double from, double hair) {
    // The middle of [from, to] lies `hair` of its length past the half turn.
    const double to = (2.0 * kPi - from * (1.0 + 2.0 * hair)) / (1.0 - 2.0 * hair);
    return curveOf(1, {{0, 1}, {1, 1}}, {{0.5, from}, {0.5, to}});
  };
  const struct {
    const char* name;
    KLOVBSplineDef2D curve;
  } cases[] = {{"a hair after", along(0.3, 6e-10)},
               {"a hair before", along(0.3, -6e-10)},
               {"from a hair past a corner", along(kPi / 2 + 1e-9, 6e-10)},
               {"across a corner line", curveOf(1, {{0, 1}, {1, 1}}, {{0.1, kPi - 1e-9}, {0.9, kPi + 1e-9}})}};
  // Evaluating a hair on the wrong side of a knot line gives the bend of the neighbouring quarter,
  // and a cubic fitted with it could miss the tolerance.
  for (const auto& [name, curve] : cases) {
    SCOPED_TRACE(name);
    KLOVSnapper3D snapper;
    const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
    for (const KLOVCurve3DHandle& result : {ConstructCurve(curve, net, snapper, kTolerance, nullptr),
                                            ConstructCurve(curve, net, curve, net, snapper, kTolerance, nullptr)}) {
      ASSERT_TRUE(result);
      EXPECT_LE(farthestFromImage(result, image, curve.domain(), 0.01 * kTolerance), kTolerance);
    }
  }
}

TEST(ConstructCurve, SeesAShortPieceOutAndBackOrSaysSo) {
  // Each parameter curve starts or ends with a short piece out and back, well within the first or last sixth, that
  // leaves the image by about 20 times the tolerance. The cubic follows it, or a failed check says that it does not.
  constexpr double kTolerance = 1e-5;
  // The second coordinate has the control values 0.5, 0.49, 0.9, 0.9. It falls until t = 0.01 /
  // 0.83, about 0.012, where it is 1.8e-4 below its start, and then rises past it. That dip is 18
  // times the tolerance and far shorter than a sampling step.
  const KLOVBSplineDef2D outAndBack = curveOf(3, {{0, 3}, {1, 3}}, {{0.2, 0.5}, {0.2, 0.49}, {0.2, 0.9}, {0.2, 0.9}});
  KLOVBSplineDef2D backAtTheEnd = outAndBack.Copy();
  backAtTheEnd.reverse();
  const Gk_BSSurface3 flat(sheet());
  const struct {
    const char* name;
    KLOVBSplineDef2D curve;
    // Held by reference, so the surface must outlive the table; flat is declared before it for
    // that reason.
    const Gk_BaseSurface3& surface;
    std::function<KLOVCurve3DHandle(const KLOVBSplineDef2D&, KLOVSnapper3D&)> run;
  } cases[] = {
      {"at the start, on a net", outAndBack, flat,
       [](const KLOVBSplineDef2D& c, KLOVSnapper3D& s) { return ConstructCurve(c, sheet(), s, kTolerance, nullptr); }},
      {"at the end, on a net", backAtTheEnd, flat,
       [](const KLOVBSplineDef2D& c, KLOVSnapper3D& s) { return ConstructCurve(c, sheet(), s, kTolerance, nullptr); }},
  };
  for (const auto& [name, curve, surface, run] : cases) {
    SCOPED_TRACE(name);
    KLOVSnapper3D snapper;
    const ReportLog log;
    const KLOVCurve3DHandle result = run(curve, snapper);
    ASSERT_TRUE(result);
    const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
    // Either outcome is right, but silence is a promise: without a report the cubic must keep to
    // the tolerance.
    if (log.entries().empty()) {
      EXPECT_LE(farthestFromFoldedImage(result, image, curve.domain(), 0.01 * kTolerance), kTolerance);
    }
  }
}

TEST(ConstructCurve, SeesAShortPieceOutAndBackOfARealCurveOrSaysSo) {
  // A real curve drawn into a real flat face, one of its coordinates left out, runs back a little at its start.
  SKIP_WITHOUT_MODELS();
  // These indices name particular samples in the model set; at() throws if the set is too short to
  // hold them.
  const KLOVBSplineNetDef3D& net = models().surfaces.at(22).def;
  const Gk_BSSurface3 surface(net);
  KLOVBSplineDef2D curve = flatten(models().curves.at(154).def).Copy();
  const Gk_Domain u = net.uKnots().domain();
  const Gk_Domain v = net.vKnots().domain();
  // Only the second coordinate is kept, and its range among the control points is scaled onto 0.05
  // to 0.95 of the face, so a value halfway between low and high lands at 0.5. The coordinates
  // must not all be equal, or the scaling divides by zero.
  double low = kInfinity;
  double high = -kInfinity;
  for (const KLOVWeightPoint2D& point : curve.controlPoints()) {
    low = std::min(low, point.GetCoords()[1]);
    high = std::max(high, point.GetCoords()[1]);
  }
  for (KLOVWeightPoint2D& point : curve.controlPoints()) {
    const double along = 0.05 + 0.9 * (point.GetCoords()[1] - low) / (high - low);
    // With the first parameter fixed, the whole curve lies on one line of the face, so any
    // backward run covers ground already passed.
    point = {{u.locate(0.05), v.locate(along)}, point.GetWeight(), true};
  }
  const double tolerance = 1e-7 * sizeOf(net);
  KLOVSnapper3D snapper;
  const ReportLog log;
  const KLOVCurve3DHandle result = ConstructCurve(curve, net, snapper, tolerance, nullptr);
  ASSERT_TRUE(result);
  const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
  if (log.entries().empty()) {
    EXPECT_LE(farthestFromFoldedImage(result, image, curve.domain(), 0.01 * tolerance), tolerance);
  }
}

TEST(ConstructCurve, LiesWithinTheToleranceOfTheImageOnEverySurface) {
  constexpr double kTolerance = 1e-5;
  const Gk_BSSurface3 wavy(makeNet({3, 3, Ends::Unclamped}, {2, 4, Ends::Periodic}, true));
  const Gk_Span span = wavy.span();
  // Turns shares of the wavy net's span into parameters, so the curve stays within the surface
  // wherever its span lies.
  const auto across = [&](double s, double t) {
    return KLOVPoint2D(span.corner(0)[0] + s * (span.corner(2)[0] - span.corner(0)[0]),
                       span.corner(0)[1] + t * (span.corner(2)[1] - span.corner(0)[1]));
  };
  const KLOVBSplineDef2D onWavy =
      curveOf(3, {{0, 3}, {1, 3}}, {across(0.1, 0.9), across(0.3, 0), across(0.7, 1), across(0.9, 0.1)});
  KLOVBSplineDef2D backwards = onWavy.Copy();
  backwards.reverse();
  const KLOVBSplineNetDef3D wavyNet = makeNet({3, 3, Ends::Unclamped}, {2, 4, Ends::Periodic}, true);
  // A circle in one span, a thread of three turns and an S-curve, each along the angle about the axis.
  const KLOVBSplineDef2D circle = polyline({{0.5, 0}, {0.5, 2 * kPi}});
  // The angles of the control points are evenly spaced, so the angle grows steadily to 6π while
  // the height swings to both sides of 0.
  const KLOVBSplineDef2D thread = curveOf(3, {{0, 3}, {1, 3}}, {{0, 0}, {1, 2 * kPi}, {-1, 4 * kPi}, {0, 6 * kPi}});
  // On the sphere the angle about the axis is the first parameter, so the coordinates change
  // places. The factor 0.4 keeps the other one within ±0.4, well away from the poles at ±π / 2.
  KLOVBSplineDef2D aroundU = thread.Copy();
  for (KLOVWeightPoint2D& point : aroundU.controlPoints()) {
    point = {{point.GetCoords()[1], 0.4 * point.GetCoords()[0]}, 1.0, true};
  }
  const struct {
    const char* name;
    KLOVBSplineDef2D curve;
    // A temporary bound to this member by the braces, such as spunCylinder(), lives as long as the
    // table. Filling the table in any other way would leave the reference dangling.
    const Gk_BaseSurface3& surface;
    std::function<KLOVCurve3DHandle(KLOVSnapper3D&)> run;
  } cases[] = {
      {"circle on a cylinder", circle, kCylinder,
       [&](KLOVSnapper3D& s) { return ConstructCurve(circle, kCylinder, s, kTolerance, nullptr); }},
      {"thread on a cylinder", thread, kCylinder,
       [&](KLOVSnapper3D& s) { return ConstructCurve(thread, kCylinder, s, kTolerance, nullptr); }},
      {"thread on a sphere", aroundU, kSphere,
       [&](KLOVSnapper3D& s) { return ConstructCurve(aroundU, kSphere, s, kTolerance, nullptr); }},
      {"thread on a spun surface", thread, spunCylinder(),
       [&](KLOVSnapper3D& s) { return ConstructCurve(thread, spunCylinder(), s, kTolerance, nullptr); }},
      {"across a net", onWavy, wavy,
       [&](KLOVSnapper3D& s) { return ConstructCurve(onWavy, wavyNet, s, kTolerance, nullptr); }},
      {"between two nets", onWavy, wavy,
       [&](KLOVSnapper3D& s) { return ConstructCurve(onWavy, wavyNet, onWavy, wavyNet, s, kTolerance, nullptr); }},
      {"between two nets, opposite senses", onWavy, wavy,
       [&](KLOVSnapper3D& s) { return ConstructCurve(onWavy, wavyNet, backwards, wavyNet, s, kTolerance, nullptr); }},
  };
  for (const auto& [name, curve, surface, run] : cases) {
    SCOPED_TRACE(name);
    KLOVSnapper3D snapper;
    const KLOVCurve3DHandle result = run(snapper);
    ASSERT_TRUE(result);
    // The cases between two nets use the same net twice, so the line midway is the image on that
    // net, even when the second curve runs the other way.
    const Image image = [&](double t) { return surface.eval(curve.eval(t).GetCoords()); };
    EXPECT_LE(farthestFromImage(result, image, curve.domain(), 0.01 * kTolerance), kTolerance);
  }
}

TEST(ConstructCurve, FollowsEveryTurnOfAThread) {
  constexpr double kTolerance = 1e-5;
  // The least numbers follow one pattern: a short span takes 9 steps, and a longer one 8 for each
  // turn, with one sample more for the start. Nine turns give 72 + 1 = 73, and the long span after
  // a short one gives 9 + 72 + 1 = 82.
  const struct {
    const char* name;
    KLOVBSplineDef2D curve;
    std::size_t samples;
  } cases[] = {
      {"one turn", polyline({{0, 0}, {1, 2 * kPi}}), 10},
      {"nine turns", polyline({{0, 0}, {1, 18 * kPi}}), 73},
      {"nine turns back", polyline({{0, 0}, {1, -18 * kPi}}), 73},
      {"one long span", polyline({{0, 0}, {0.1, 1}, {1, 1 + 18 * kPi}}), 82},
  };
  for (const auto& [name, curve, samples] : cases) {
    SCOPED_TRACE(name);
    Recorder snapper;
    const KLOVCurve3DHandle onCone = ConstructCurve(curve, kCylinder, snapper, kTolerance, nullptr);
    // Noted now because the snapper keeps collecting through the two constructions that follow.
    const std::size_t onConeSamples = snapper.seen.size();
    EXPECT_GE(onConeSamples, samples);
    const KLOVCurve3DHandle onSpun = ConstructCurve(curve, spunCylinder(), snapper, kTolerance, nullptr);

    // The sphere takes the angle first, so the same thread needs its coordinates exchanged.
    KLOVBSplineDef2D swapped = curve.Copy();
    for (KLOVWeightPoint2D& point : swapped.controlPoints()) {
      point = {{point.GetCoords()[1], point.GetCoords()[0]}, 1.0, true};
    }
    const KLOVCurve3DHandle onSphere = ConstructCurve(swapped, kSphere, snapper, kTolerance, nullptr);
    // Only the angle turned matters for the sampling, so the spun surface and the sphere must take
    // exactly as many samples as the cylinder.
    EXPECT_EQ(snapper.seen.size(), 3 * onConeSamples);

    for (const double t : sampleParameters(defOf(onCone))) {
      for (const KLOVPoint3D& p : {onCone->eval(t, nullptr), onSpun->eval(t, nullptr)}) {
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, kTolerance);
      }
      EXPECT_NEAR(onSphere->eval(t, nullptr).Length(), 1.0, kTolerance);
    }
  }
}

TEST(ConstructCurve, AddsSamplesOnlyBeyondOneTurnAndWithinReason) {
  // The first samples are the even steps; more follow only where the cubic strays.
  Recorder snapper;
  // Height and angle both grow as t², so the curve starts at rest and the even steps are uneven in
  // angle: the first covers a hundredth of the turn, the last nearly a fifth.
  const KLOVBSplineDef2D turn = curveOf(2, {{0, 2}, {1, 2}}, {{0, 0}, {0, 0}, {1, 2 * kPi}});
  ConstructCurve(turn, kCylinder, snapper, 1e-3, nullptr);
  ASSERT_GE(snapper.seen.size(), 11u);
  for (int k = 0; k <= 10; ++k) {
    EXPECT_THAT(snapper.seen[k], IsNear(kCylinder.eval(turn.eval(k / 10.0).GetCoords()), 1e-15)) << k;
  }

  // The height of a sample is its parameter.

  // Five turns out and back, at an uneven pace.
  const KLOVBSplineDef2D swing = curveOf(2, {{0, 2}, {1, 2}}, {{0, 0}, {0.5, 20 * kPi}, {1, 0}});
  // Recovers a sample's angle from its height, without the wrap that an arctangent would bring.
  // The absolute value makes the sense of the axis immaterial.
  const auto angleOf = [&](const KLOVPoint3D& sample) { return swing.eval(std::abs(sample[2])).GetCoords()[1]; };
  // Emptied so that the samples of the first curve do not mix with these.
  snapper.seen.clear();
  ASSERT_TRUE(ConstructCurve(swing, kCylinder, snapper, 1e-3, nullptr));
  const auto isLower = [](const KLOVPoint3D& a, const KLOVPoint3D& b) { return std::abs(a[2]) < std::abs(b[2]); };
  // Samples added later come after the first ones in the list, so they are sorted along the curve
  // before neighbours are compared.
  std::sort(snapper.seen.begin(), snapper.seen.end(), isLower);
  for (std::size_t i = 1; i < snapper.seen.size(); ++i) {
    EXPECT_LE(std::abs(angleOf(snapper.seen[i]) - angleOf(snapper.seen[i - 1])), kPi / 4);
  }

  // An angle of 1e12 would need more than 1e12 samples at eight per turn. The request is refused
  // with a report instead of exhausting memory.
  EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(polyline({{0, 0}, {1, 1e12}}), kCylinder, snapper, 0.0, nullptr)));
}

TEST(ConstructCurve, TellsAFigureEightFromAPoint) {
  // The curve begins and ends at the origin and crosses it halfway, so comparing the ends, or the
  // ends and the middle, would take it for a point.
  const KLOVBSplineDef2D eight = polyline({{0, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, 1}, {-1, -1}, {0, 0}});
  Recorder snapper;
  for (const Construction& construct : constructions()) {
    EXPECT_TRUE(construct.run(eight, snapper, 0.0, nullptr)) << construct.name;
  }

  // Starts with values that the call must overwrite: a refused curve still sets the domain, to [0,
  // 0].
  Gk_Domain domain(1, 2);
  // The second parameter is π / 2 throughout, the sphere's pole, so every sample is the same point
  // however long the curve is.
  EXPECT_FALSE(ConstructCurve(polyline({{0, kPi / 2}, {3, kPi / 2}}), kSphere, snapper, 0.0, &domain));
  EXPECT_THAT(domain, IsDomain(0.0, 0.0));
  // A length of 8e-6 counts as a point even at tolerance 0, and one such curve of a pair is enough
  // for no result.
  const KLOVBSplineDef2D speck = polyline({{0, 0}, {8e-6, 0}});
  EXPECT_FALSE(ConstructCurve(speck, sheet(), snapper, 0.0, nullptr));
  EXPECT_FALSE(ConstructCurve(speck, sheet(), eight, sheet(), snapper, 0.0, nullptr));
  // Knots that all coincide give no domain, so the curve is not well formed.
  EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(curveOf(1, {{1, 2}}, {{0, 0}, {1, 1}}), sheet(), snapper, 0.0, nullptr)));
}

TEST(ConstructCurve, DropsCloseSamples) {
  // The middle span stands still at x = 1 and yields repeated samples, which must go whatever the
  // tolerance.
  const KLOVBSplineDef2D resting = polyline({{0, 0}, {1, 0}, {1, 0}, {2, 0}});
  // A sample stays if it is at least the tolerance from the last one kept. With 1.0, 0.5 goes, 1
  // stays, 1.5 goes and 2 stays. With 1.2, 1.5 is the first far enough and 2 is then too close, so
  // even the end is lost. With 2.1 nothing follows the start, and no curve is made. Zero and
  // negative values drop only the repeats.
  const struct {
    double tolerance;
    std::vector<double> xs;
  } cases[] = {{-1.0, {0, 0.5, 1, 1.5, 2}}, {0.0, {0, 0.5, 1, 1.5, 2}}, {1.0, {0, 1, 2}}, {1.2, {0, 1.5}}, {2.1, {}}};
  Recorder snapper;
  for (const auto& [tolerance, xs] : cases) {
    SCOPED_TRACE(tolerance);
    std::vector<KLOVPoint3D> expected;
    for (const double x : xs) expected.emplace_back(x, 0, 0);
    expectPoints(pointsAtBreaks(ConstructCurve(resting, sheet(), snapper, tolerance, nullptr)), expected, 1e-12);
  }
}

TEST(ConstructCurve, ThinsOrRefusesSamplesThatShareAKnot) {
  // Steps of 1e-5 and 4e-5 beside legs of a million are so short that neighbouring samples can
  // fall on one knot.
  const KLOVBSplineDef2D tripleKnot = polyline({{0, 0}, {1e6, 0}, {1e6, 1e-5}, {2e6, 0}});
  const KLOVBSplineDef2D crowdedStart = polyline({{0, 0}, {4e-5, 0}, {1e6, 0}});
  Recorder snapper;
  for (const KLOVCurve3DHandle& result : {ConstructCurve(tripleKnot, sheet(), snapper, 0.0, nullptr),
                                          ConstructCurve(crowdedStart, kCylinder, snapper, 0.0, nullptr)}) {
    ASSERT_TRUE(result);
    // Where thinning is enough, the result must be a sound cubic whose knots are not repeated
    // beyond what the degree allows.
    const KLOVBSplineDef3D def = defOf(result);
    EXPECT_FALSE(def.isRational());
    EXPECT_TRUE(def.isWellFormed());
    EXPECT_TRUE(def.knots().HasValidKnotMultiplicities());
  }

  // A plain try block, because the exception's contents are examined as well as its type;
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    ConstructCurve(crowdedStart, sheet(), snapper, 0.0, nullptr);
    ADD_FAILURE() << "nothing thrown";
  } catch (const Gk_Exception& error) {
    EXPECT_STREQ(error.what(), "Knot multiplicity is greater than Degree");
    EXPECT_EQ(error.result(), KLOVResult::Success);
  }
  // The controller put in for the call must be gone after an exception too, or the snapper would
  // point to an object that no longer exists.
  EXPECT_EQ(snapper.getCntl(), nullptr);
}

TEST(ConstructCurve, NeverLeavesItsOwnControllerWithTheSnapper) {
  struct Thrower : KLOVSnapper3D {
    bool snapPoint(KLOVPoint3D*) override { throw std::runtime_error("refused"); }
  };
  const KLOVBSplineDef2D curve = polyline({{0, 0}, {1, 1}});
  // The cone, the ellipsoid and the spun surface work with the caller's controller and leave it in
  // place. The nets and the plane put in their own and leave none, so a caller who needs its
  // controller again has to set it anew.
  for (const auto& [name, run, replacesController] : constructions()) {
    SCOPED_TRACE(name);
    KLOVSnapController3D own;
    Recorder snapper;
    snapper.setCntl(&own);
    EXPECT_TRUE(run(curve, snapper, 0.0, nullptr));
    EXPECT_NE(snapper.controller, nullptr);
    EXPECT_EQ(snapper.controller != &own, replacesController);
    EXPECT_EQ(snapper.getCntl(), replacesController ? nullptr : &own);

    Thrower thrower;
    // The exception must pass through unchanged, and the controller must still be cleared on the
    // way out.
    EXPECT_THROW(run(curve, thrower, 0.0, nullptr), std::runtime_error);
    EXPECT_EQ(thrower.getCntl(), nullptr);
  }
}

TEST(ConstructCurve, IsExactOnAPlane) {
  KLOVBSplineDef2D halfCircle = curveOf(2, {{0, 2}, {1, 2}}, {{1, 0}, {0, 0}, {-1, 0}});
  // A middle point of weight 0 makes the curve ((1 − u)² − u², 2u(1 − u)) / ((1 − u)² + u²), which
  // is the upper unit half circle: u = 0.5 gives (0, 0.5) / 0.5 = (0, 1). Dividing by the weight
  // of this point would fail.
  halfCircle.controlPoint(1) = KLOVWeightPoint2D({0, 1}, 0.0, false);
  std::vector<Named<KLOVBSplineDef2D>> curves{{"half circle", halfCircle}};
  for (const auto& [name, sample] : sampleCurves()) {
    // Curves of two points are left out, since on a plane a segment becomes a line with a domain
    // of its own, which the next test covers.
    if (sample.controlPoints().size() > 2) curves.push_back({name, flatten(sample).Copy()});
  }
  for (auto& [name, curve] : curves) {
    SCOPED_TRACE(name);
    Recorder snapper;
    snapper.lift = 0.25;
    Gk_Domain domain;
    // The enormous tolerance must have no effect: it would drop every sample if the plane were
    // sampled as the other surfaces are.
    const KLOVCurve3DHandle result = ConstructCurve(curve, kPlane, snapper, 1e9, &domain);
    ASSERT_TRUE(result);
    EXPECT_THAT(domain, IsDomain(curve.domain().low(), curve.domain().high()));
    EXPECT_EQ(defOf(result).isPeriodic(), curve.isPeriodic());
    for (const double t : sampleParameters(curve)) {
      const KLOVPoint3D expected = kPlane.eval(curve.eval(t).GetCoords()) + KLOVPoint3D(0, 0, snapper.lift);
      EXPECT_THAT(result->eval(t, nullptr), IsNear(expected, 1e-12));
    }
    // The breaks are noted, then the source is given another domain. The result must keep its
    // knots, which shows that it does not share them with the source.
    const Breaks breaks = breaksOf(curve.knots());
    curve.reparametrize({100, 101});
    EXPECT_EQ(breaksOf(defOf(result).knots()), breaks);
  }
}

TEST(ConstructCurve, MakesALineOfASegmentOnAPlane) {
  Recorder snapper;
  snapper.lift = 1.0;
  Gk_Domain domain;
  const KLOVCurve3DHandle line = ConstructCurve(polyline({{0, 0}, {1, 1}}), kPlane, snapper, 0.0, &domain);
  ASSERT_TRUE(line);
  EXPECT_NE(dynamic_cast<const KLOVLine3D*>(line->getBase().get()), nullptr);
  // The line is measured by length: (1, 1) maps to the step (3, 3, 1) from the origin of the
  // plane, √19 long. The curve's own domain, [2, 3], is not used.
  EXPECT_THAT(domain, IsDomain(0.0, std::sqrt(19.0)));
  EXPECT_THAT(line->eval(0.0, nullptr), IsNear(KLOVPoint3D(1, 2, 4), 1e-14));
  EXPECT_THAT(line->eval(domain.high(), nullptr), IsNear(KLOVPoint3D(4, 5, 5), 1e-14));

  // A segment of no length still gives a line on a plane, with the empty domain [0, 0], whereas
  // the nets and the sphere give no curve for a point.
  const KLOVCurve3DHandle point = ConstructCurve(polyline({{0, 0}, {0, 0}}), kPlane, snapper, 0.0, &domain);
  ASSERT_TRUE(point);
  EXPECT_THAT(domain, IsDomain(0.0, 0.0));
  EXPECT_THAT(point->eval(0.0, nullptr), IsNear(KLOVPoint3D(1, 2, 4), 1e-14));
}

TEST(ConstructCurve, RunsMidwayBetweenTwoImages) {
  // Each pair traces one path, at the heights 0 and 0.002.
  const KLOVBSplineDef2D uneven = curveOf(1, {{0, 1}, {0.1, 1}, {1, 1}}, {{0, 0}, {10, 0}, {10, 30}});
  const KLOVBSplineDef2D finer = polyline({{0, 0}, {1, 0}, {3, 0}, {10, 0}, {10, 30}});
  const KLOVBSplineDef2D hairpin = polyline({{0, 0}, {10, 0}, {10, 1}, {0, 1}});
  // The same path from the other end; the second curve has to be turned round before the two are
  // matched.
  const KLOVBSplineDef2D hairpinBack = polyline({{0, 1}, {10, 1}, {10, 0}, {0, 0}});
  const KLOVBSplineDef2D loop = polyline({{0, 0}, {0.2, 0}, {9, 0}, {9, 9}, {0, 0}});
  const KLOVBSplineDef2D otherLoop = polyline({{0, 0}, {8, 0}, {9, 0}, {9, 9}, {0, 0}});
  const std::vector<KLOVPoint2D> zigzag = {{0, 0}, {10, 0}, {0, 1}, {10, 2}, {20, 2}};
  // Runs the first three legs in 3% of its domain. Matching equal parameters would pair points on
  // different legs, so the match has to go by place along the path.
  const KLOVBSplineDef2D hurried = curveOf(1, {{0, 1}, {0.01, 1}, {0.02, 1}, {0.03, 1}, {1, 1}}, zigzag);
  const struct {
    const char* name;
    KLOVBSplineDef2D first, second, driver;
  } cases[] = {{"identical", uneven, uneven, uneven},
               {"first is coarser", uneven, finer, uneven},
               {"second is coarser", finer, uneven, uneven},
               {"opposite senses", hairpin, hairpinBack, hairpin},
               {"second hurries", polyline(zigzag), hurried, polyline(zigzag)},
               {"closed", loop, otherLoop, loop}};
  for (const auto& [name, first, second, driver] : cases) {
    SCOPED_TRACE(name);
    Recorder snapper;
    snapper.lift = 1.0;
    Gk_Domain domain;
    const KLOVCurve3DHandle result = ConstructCurve(first, sheet(), second, sheet(0.002), snapper, 0.0, &domain);
    // The mean of the heights 0 and 0.002 is 0.001, and the lift adds 1. Two steps per span of the
    // driver, so two spans give five points.
    const std::vector<KLOVPoint3D> expected = imageOf(driver, Gk_BSSurface3(sheet(1.001)), 2);
    expectPoints(pointsAtBreaks(result), expected, 1e-7);
    // Each sample is snapped on both images before the mean is taken, so five points mean ten
    // calls.
    EXPECT_EQ(snapper.seen.size(), 2 * expected.size());
    // The domain is that of the first curve, even where the second sets the samples or runs the
    // other way.
    EXPECT_THAT(domain, IsDomain(first.domain().low(), first.domain().high()));
  }
}

TEST(ConstructCurve, ReportsBadData) {
  const KLOVBSplineDef2D good = polyline({{0, 0}, {1, 1}});
  // In turn: an empty curve, two points where degree 2 needs three, a knot that is no number, and
  // coordinates that are not finite.
  const KLOVBSplineDef2D bad[] = {{},
                                  curveOf(2, {{0, 2}, {1, 2}}, {{0, 0}, {1, 1}}),
                                  curveOf(1, {{0, 1}, {kNaN, 1}, {2, 1}}, {{0, 0}, {1, 1}, {2, 1}}),
                                  polyline({{0, 0}, {kNaN, 1}}),
                                  polyline({{0, 0}, {1, 1}, {1, kInfinity}})};
  KLOVSnapper3D snapper;
  for (const Construction& construct : constructions()) {
    SCOPED_TRACE(construct.name);
    for (const KLOVBSplineDef2D& curve : bad) {
      Gk_Domain domain(1, 2);
      EXPECT_REPORTS(EXPECT_FALSE(construct.run(curve, snapper, 0.0, &domain)));
      // A refused curve must not leave the caller's old domain standing.
      EXPECT_THAT(domain, IsDomain(0.0, 0.0));
    }
  }

  // A single damaged control point must be enough to refuse the whole net, also when it belongs to
  // the second of two.
  KLOVBSplineNetDef3D damaged = sheet();
  damaged.controlPoint(1, 1) = KLOVWeightPoint3D(kNaN);
  for (const KLOVBSplineNetDef3D& net : {KLOVBSplineNetDef3D(), damaged}) {
    EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(good, net, snapper, 0.0, nullptr)));
    EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(good, sheet(), good, net, snapper, 0.0, nullptr)));
  }
  EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(good, Gk_SpunSurface3Def(), snapper, 0.0, nullptr)));
  // A tolerance that is no number is refused, unlike a negative one, which works like zero.
  EXPECT_REPORTS(EXPECT_FALSE(ConstructCurve(good, sheet(), snapper, kNaN, nullptr)));
}

}  // namespace
}  // namespace klov::test
