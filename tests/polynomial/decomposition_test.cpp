/*
 * Tests two steps that build on each other: replacing rational curves and nets by non-rational
 * ones within the library's tolerance, and cutting curves and nets into polynomial arcs and
 * patches. Cutting a rational shape goes through its non-rational replacement, so the cutting
 * tests take that replacement as their reference and not the source. The helpers build exact
 * circles, cones and tori, whose true shape is known, and measure the distance between shapes
 * either along fine polylines or at equal parameters. Several tests compare dumps before and after
 * a call, to show that the source is left unchanged.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "polynomial/KLOVPolynetPoint3D.h"
#include "polynomial/glib_decomposition.h"
#include "polynomial/glib_nonrational.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_pp_surf.h"
#include "polynomial/glib_utilities.h"
#include "polynomial/shape_distance.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"

namespace klov::test {
namespace {

// Picks the planar or the spatial conversion by the dimension of the curve's control points, and
// returns plain copies of what it allocates.
template <class Def>
std::vector<GLIB_PP_Arc> arcsOf(const Def& curve) {
  GLIB_PP_Arc** array = nullptr;
  // Starting at -1 exposes a conversion that never sets the count: a null array must come with a
  // count of exactly 0.
  int count = -1;
  if constexpr (Def::Polygon::kDimension == 2) {
    GetPPFromGkBs2(curve, &array, &count);
  } else {
    GetPPFromGkBs3(curve, &array, &count);
  }
  EXPECT_EQ(array == nullptr, count == 0);
  std::vector<GLIB_PP_Arc> arcs;
  // The unique_ptr frees each arc once it is copied; the array that held the pointers is freed
  // separately.
  for (int k = 0; k < count; ++k) arcs.push_back(*std::unique_ptr<GLIB_PP_Arc>(array[k]));
  delete[] array;
  return arcs;
}

// Expects one arc per knot span, in order, with the very same parameters at its ends.
template <class Def>
void expectSpansOf(const Def& curve, const std::vector<GLIB_PP_Arc>& arcs, double tolerance) {
  int i = curve.knots().begin();
  ASSERT_EQ(std::ssize(arcs), curve.knots().end() - i);
  for (const GLIB_PP_Arc& arc : arcs) {
    EXPECT_EQ(arc.GetStartParam(), curve.knots().brk(i));
    EXPECT_EQ(arc.GetEndParam(), curve.knots().brk(++i));
    // Stops short of 1.0 on purpose: where a curve jumps at a break, evaluating it there gives the
    // later span, not the end of this one.
    for (const double s : {0.0, 0.3, 0.9}) {
      const double t = arc.GetMap().apply(s);
      ASSERT_LE((arc.Eval(t) - curve.eval(t).GetCoords()).Length(), tolerance) << t;
    }
  }
}

// Checks the number of patches both ways before evaluating. Eval returns a new point that the
// caller owns.
void expectPatchesOf(const KLOVBSplineNetDef3D& net, const GLIB_PP_Surf& surface, double tolerance) {
  ASSERT_EQ(surface.NumU(), net.uKnots().end() - net.uKnots().begin());
  ASSERT_EQ(surface.NumV(), net.vKnots().end() - net.vKnots().begin());
  for (const KLOVPoint2D& uv : sampleParameters(net)) {
    const std::unique_ptr<GLIB_Point> point(surface.Eval(uv[0], uv[1]));
    ASSERT_LE((*point - net.eval(uv).GetCoords()).Length(), tolerance) << uv;
  }
}

/// The unit circle about the z axis, in four arcs.
KLOVBSplineDef3D unitCircle() {
  KLOVPolygonWeight3D points;
  for (int i = 0; i <= 8; ++i) {
    const KLOVPoint3D weighted(std::cos(KLOV2PI * i / 8), std::sin(KLOV2PI * i / 8), 0.0);
    // With the last argument false the coordinates count as already multiplied by the weight. For
    // i = 1 the stored (0.707, 0.707) with weight √½ thus stands for the corner (1, 1) of the
    // control polygon.
    points.add(KLOVWeightPoint3D(weighted, i % 2 == 0 ? 1.0 : std::sqrt(0.5), false));
  }
  return {partitionOf(2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}), points, true};
}

/// The cone r = z with its apex in the first column; u goes round.
KLOVBSplineNetDef3D cone() {
  const KLOVBSplineDef3D circle = unitCircle();
  KLOVPolynetWeightPoint3D net(9, 2);
  for (int i = 0; i < 9; ++i) {
    const KLOVWeightPoint3D& rim = circle.controlPoint(i);
    // The nine apex points coincide but keep the weights of their rim points. Weights therefore do
    // not vary along v, and the net is rational in u alone.
    net[i][0] = {KLOVPoint3D(), rim.GetWeight(), true};
    net[i][1] = {rim.GetCoords() + KLOVPoint3D(0, 0, 1), rim.GetWeight(), true};
  }
  return {circle.knots(), partitionOf(1, {{0, 1}, {1, 1}}), net, true, false};
}

bool isRational(const KLOVBSplineNetDef3D& net) { return net.isURational() || net.isVRational(); }

/// The points of a curve at the breakpoints of its knots.
std::vector<KLOVPoint3D> pointsAtBreaks(const KLOVBSplineDef3D& curve) {
  std::vector<KLOVPoint3D> points;
  for (const Gk_BreakPt& b : curve.knots().breaks()) points.push_back(curve.eval(b.value).GetCoords());
  return points;
}

/// Whether each of `samples`, in order, is one of `points`.
bool isAmong(const std::vector<KLOVPoint3D>& samples, const std::vector<KLOVPoint3D>& points, double tolerance) {
  auto next = points.begin();
  for (const KLOVPoint3D& sample : samples) {
    // The search resumes at the last match and not after it, so one point may serve several equal
    // samples in a row.
    next = std::find_if(next, points.end(), [&](const KLOVPoint3D& p) { return p.DistanceTo(sample) <= tolerance; });
    if (next == points.end()) return false;
  }
  return true;
}

// Measures between the drawn curves, whatever their parameterizations, since an approximation need
// not run at the same speed as its source. The polylines start from `count` steps over each
// curve's own domain.
double farthestApart(const KLOVBSplineDef3D& a, const KLOVBSplineDef3D& b, int count) {
  const auto along = [](const KLOVBSplineDef3D& curve) {
    return [&curve](double t) { return curve.eval(t).GetCoords(); };
  };
  // Fine enough that the polylines' own sag stays far below the tolerance the curves are held to.
  const double sag = 1e-3 * GLIB_Shared::GetTol();
  return klov::test::farthestApart(finePolylineOf(along(a), a.domain().low(), a.domain().high(), count, sag),
                                   finePolylineOf(along(b), b.domain().low(), b.domain().high(), count, sag));
}

/// The farthest that two nets lie apart at equal parameters, over a fine grid.
double farthestApart(const KLOVBSplineNetDef3D& a, const KLOVBSplineNetDef3D& b, int count) {
  // Both nets are evaluated over the domain of `a`, so `b` has to cover the same one.
  const Gk_Domain u = a.uKnots().domain();
  const Gk_Domain v = a.vKnots().domain();
  double farthest = 0.0;
  for (int i = 0; i <= count; ++i) {
    for (int j = 0; j <= count; ++j) {
      const KLOVPoint2D uv(u.locate(1.0 * i / count), v.locate(1.0 * j / count));
      farthest = std::max(farthest, a.eval(uv).DistanceTo(b.eval(uv)));
    }
  }
  return farthest;
}

/// The circle of a radius about the z axis, as two rational cubic spans of a half turn each.
KLOVBSplineDef3D halfTurns(double radius) {
  KLOVPolygonWeight3D points;
  // With weights 1, 1/3, 1/3, 1 the four points share equally at the middle of a span: there (1,
  // 0), (1, 2), (-1, 2) and (-1, 0) average to (0, 1), on the circle. The fourth point is the end
  // of one half and the start of the other.
  const KLOVPoint3D corners[] = {{1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-1, 0, 0}, {-1, -2, 0}, {1, -2, 0}, {1, 0, 0}};
  for (int i = 0; i < 7; ++i) points.add(KLOVWeightPoint3D(corners[i] * radius, i % 3 == 0 ? 1.0 : 1.0 / 3.0, true));
  return {partitionOf(3, {{0, 3}, {1, 3}, {2, 3}}), points, false};
}

KLOVBSplineDef3D scaled(const KLOVBSplineDef3D& curve, double factor) {
  // Writes into a deep copy, so that the caller's control points keep their values. Weights stay
  // as they are; scaling the places alone scales the curve.
  KLOVBSplineDef3D result = curve.Copy();
  for (KLOVWeightPoint3D& point : result.controlPoints()) {
    point = KLOVWeightPoint3D(point.GetCoords() * factor, point.GetWeight(), true);
  }
  return result;
}

TEST(NonRational, PassesThroughSamplesOfTheDomainAndLiesWithinTheTolerance) {
  for (const auto& [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSplineDef3D result = MakeNonRatGkBs3(curve);
    // Holds for plain curves too: what comes back has its own control points, so changing it
    // cannot change the source.
    EXPECT_FALSE(result.controlPoints().array().SharesWith(curve.controlPoints().array()));
    if (!curve.isRational()) {
      EXPECT_EQ(dumpOf(result), dumpOf(curve));
      continue;
    }
    EXPECT_FALSE(result.isRational() || result.isPeriodic());
    EXPECT_THAT(result.domain(), IsDomain(curve.domain().low(), curve.domain().high()));
    // Rebuilds the least set of samples to expect: degree + 1 steps per span and one closing
    // sample. Four quadratic spans give 4 · 3 + 1 = 13. There k = 4 falls a third of the way into
    // the second span, and k = 12 is clamped to the last span and its end.
    const int steps = curve.degree() + 1;
    const int first = curve.knots().begin();
    std::vector<KLOVPoint3D> samples;
    for (int k = 0; k <= (curve.knots().end() - first) * steps; ++k) {
      const Gk_Domain span(curve.knots().brk(first + std::min(k / steps, curve.knots().end() - first - 1)),
                           curve.knots().brk(first + std::min(k / steps + 1, curve.knots().end() - first)));
      const double f = k == (curve.knots().end() - first) * steps ? 1.0 : 1.0 * (k % steps) / steps;
      samples.push_back(curve.eval(span.locate(f)).GetCoords());
    }
    // A cubic spline through n points has n + 2 control points. More are allowed, as the tolerance
    // may call for further samples.
    EXPECT_GE(result.controlPoints().size(), std::ssize(samples) + 2);
    // The samples have to be joints of the result, in the same order, while their parameters may
    // differ.
    EXPECT_TRUE(isAmong(samples, pointsAtBreaks(result), 1e-10));
    EXPECT_LE(farthestApart(curve, result, 4000), GLIB_Shared::GetTol());
  }
}

TEST(NonRational, LiesWithinTheToleranceOfCirclesAndCones) {
  for (const double radius : {1.0, 100.0, 1e4}) {
    SCOPED_TRACE(radius);
    for (const KLOVBSplineDef3D& circle : {halfTurns(radius), scaled(unitCircle(), radius)}) {
      const KLOVBSplineDef3D result = MakeNonRatGkBs3(circle);
      double farthest = 0.0;
      // Distance from the axis is an exact measure here, since the circle lies in the plane z = 0.
      // The tolerance is absolute and does not grow with the radius, so the larger circles are the
      // harder cases.
      for (const double t : sampleParameters(result.knots(), 50)) {
        farthest = std::max(farthest, std::abs(result.eval(t).GetCoords().Length() - radius));
      }
      EXPECT_LE(farthest, GLIB_Shared::GetTol());
    }
  }
  const KLOVBSplineDef2D circle = MakeNonRatGkBs2(flatten(halfTurns(100.0)));
  for (const double t : sampleParameters(circle.knots(), 50)) {
    EXPECT_NEAR(circle.eval(t).GetCoords().Length(), 100.0, GLIB_Shared::GetTol());
  }

  // The cone is rational one way only, and its transpose the other way. The rational direction
  // becomes cubic, the straight one stays at degree 1.
  for (const KLOVBSplineNetDef3D& source : {cone(), cone().transpose()}) {
    const std::string before = dumpOf(source);
    const KLOVBSplineNetDef3D net = GLIB_BSNetUtil3(source).makeNonRat();
    EXPECT_EQ(dumpOf(source), before);
    EXPECT_FALSE(isRational(net));
    EXPECT_EQ(net.uDegree(), source.isURational() ? 3 : 1);
    EXPECT_EQ(net.vDegree(), source.isVRational() ? 3 : 1);
    EXPECT_LE(farthestApart(source, net, 200), GLIB_Shared::GetTol());
  }
}

/// A rational curve of one clamped span from its control points, blended in long double: the truth its approximations
/// are held to. In the plane where `dimensions` is 2.
std::function<KLOVPoint3D(double)> longBezierOf(const KLOVBSplineDef3D& curve, int dimensions) {
  // Keeps a reference to the curve, which must outlive the function returned. The degree is read
  // off the number of points, so more than one span would give a wrong result.
  return [&curve, dimensions](double t) {
    const int degree = curve.controlPoints().size() - 1;
    const long double s = (t - curve.domain().low()) / (curve.domain().high() - curve.domain().low());
    std::array<long double, 3> sum{};
    long double weights = 0;
    for (int i = 0; i <= degree; ++i) {
      const KLOVWeightPoint3D& point = curve.controlPoint(i);
      // The Bernstein polynomial times the weight, with factorials from the gamma function: for
      // degree 3 and i = 1 the factor is 6 / (1 · 2) = 3.
      const long double share = std::pow(1 - s, degree - i) * std::pow(s, i) * std::tgamma(degree + 1.0L) /
                                (std::tgamma(i + 1.0L) * std::tgamma(degree - i + 1.0L)) * point.GetWeight();
      weights += share;
      // Coordinates beyond `dimensions` stay 0, which puts the planar curve into the plane z = 0.
      for (int c = 0; c < dimensions; ++c) sum[c] += share * point.GetCoords()[c];
    }
    return KLOVPoint3D(sum[0] / weights, sum[1] / weights, sum[2] / weights);
  };
}

TEST(NonRational, FollowsCurvesWhoseSpeedVariesHugely) {
  // Weights from 0.01 to 78 crowd the points of the cubic by the heavy ones: even steps of its parameter leave most of
  // its length between two of them.
  KLOVPolygonWeight3D points;
  points.add({{0.0054247133886973671, 0.060317990753461094, -0.085989237113949332}, 0.010275145618716713, true});
  points.add({{0.028232918675978526, -0.0073401292397050283, -0.014065017202545705}, 78.174539745406904, true});
  points.add({{-0.0230304239870231, -0.013946910146972281, 0.06171443640181256}, 10.905618426132238, true});
  points.add({{0.067516801163317416, -0.040928046214194484, -0.064439925251685584}, 0.55976042813387272, true});
  const KLOVBSplineDef3D curve(partitionOf(3, {{0, 3}, {1, 3}}), points, false);
  const KLOVBSplineDef3D inSpace = MakeNonRatGkBs3(curve);
  const KLOVBSplineDef2D inPlane = MakeNonRatGkBs2(flatten(curve));
  const auto weightsOf = [](const auto& result) {
    std::vector<double> weights;
    for (const auto& point : result.controlPoints()) weights.push_back(point.GetWeight());
    return weights;
  };
  // Unit weights throughout, so that the result is polynomial in fact and not merely flagged as
  // such.
  EXPECT_THAT(weightsOf(inSpace), testing::Each(1.0));
  EXPECT_THAT(weightsOf(inPlane), testing::Each(1.0));

  const double sag = 1e-3 * GLIB_Shared::GetTol();
  const auto polylineOf = [&](const auto& at) { return finePolylineOf(at, 0.0, 1.0, 4000, sag); };
  const auto spaceResult = [&](double t) { return inSpace.eval(t).GetCoords(); };
  // Lifted into space, so that the planar result can be measured with the same polylines.
  const auto planeResult = [&](double t) {
    const KLOVPoint2D p = inPlane.eval(t).GetCoords();
    return KLOVPoint3D(p[0], p[1], 0.0);
  };
  EXPECT_LE(klov::test::farthestApart(polylineOf(longBezierOf(curve, 3)), polylineOf(spaceResult)),
            GLIB_Shared::GetTol());
  EXPECT_LE(klov::test::farthestApart(polylineOf(longBezierOf(curve, 2)), polylineOf(planeResult)),
            GLIB_Shared::GetTol());
}

/// The torus about the z axis with the radii given, both circles as `unitCircle` has them.
KLOVBSplineNetDef3D torus(double major, double minor) {
  const KLOVBSplineDef3D circle = unitCircle();
  KLOVPolynetWeightPoint3D net(9, 9);
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      const KLOVPoint3D around = circle.controlPoint(i).GetCoords();
      const KLOVPoint3D across = circle.controlPoint(j).GetCoords();
      // Sweeps the small circle about the axis by scaling the big one. For radii 1000 and 300 the
      // outermost points have radius 1300 and the innermost 700. Multiplying the weights of both
      // circles keeps each direction an exact circle.
      const double radius = major + minor * across[0];
      const double weight = circle.controlPoint(i).GetWeight() * circle.controlPoint(j).GetWeight();
      net[i][j] = {{radius * around[0], radius * around[1], minor * across[1]}, weight, true};
    }
  }
  return {circle.knots(), circle.knots(), net, true, true};
}

TEST(NonRational, LiesWithinTheToleranceOfLargeTori) {
  // The finer the tolerance is beside the size, the more samples the bicubic takes, in both directions at once.
  for (const double major : {1e3, 1e4}) {
    SCOPED_TRACE(major);
    const KLOVBSplineNetDef3D net = torus(major, 0.3 * major);
    EXPECT_LE(farthestApart(net, GLIB_BSNetUtil3(net).makeNonRat(), 400), GLIB_Shared::GetTol());
  }
  // Beyond what a grid may take, the check fails.
  EXPECT_REPORTS(GLIB_BSNetUtil3(torus(1e5, 3e4)).makeNonRat());
}

// Samples that coincide have no distance between them, so spacing the parameters by distance alone
// would divide by zero or merge them.
TEST(NonRational, CopesWithCoincidentSamples) {
  // The curve rests at x = 1 from parameter 1 to 2. Doubling the last homogeneous point makes the
  // curve rational without moving that point.
  KLOVBSplineDef3D resting = curveAlongX(1, {0, 1, 2, 3}, {0, 1, 1, 2});
  resting.controlPoint(3) *= 2.0;
  const KLOVBSplineDef3D result = MakeNonRatGkBs3(resting);
  EXPECT_FALSE(result.isRational());
  // Degree 1 takes two steps per span, so these half steps are the sample parameters themselves,
  // where the result has to agree closely.
  for (int k = 0; k <= 6; ++k) {
    EXPECT_THAT(result.eval(k / 2.0).GetCoords(), IsNear(resting.eval(k / 2.0).GetCoords(), 1e-12));
  }

  // The whole curve is the one point x = 7. Its breaks must still be distinct and fill the domain
  // from 0 to 5.
  KLOVBSplineDef3D point = curveAlongX(2, {0, 0, 5, 5}, {7, 7, 7});
  point.controlPoint(1) *= 2.0;
  EXPECT_EQ(breaksOf(MakeNonRatGkBs3(point).knots()), (Breaks{{0, 3}, {2, 1}, {3, 1}, {5, 3}}));
  EXPECT_THAT(MakeNonRatGkBs3(point), HasShapeOf(point, 1e-14));
}

TEST(NonRational, GivesNothingWhereTheWeightsMayRunOffToInfinity) {
  // Where weights that are not all positive blend, their sum may vanish: a pole, which no number of samples follows.
  for (const double weight : {-3.375, 0.0, kInfinity}) {
    SCOPED_TRACE(weight);
    KLOVBSplineDef3D circle = halfTurns(1.0);
    // Replaces the weight and keeps the place, so the weight is the sole cause of the refusal.
    circle.controlPoint(1) = KLOVWeightPoint3D(circle.controlPoint(1).GetCoords(), weight, true);
    EXPECT_REPORTS(EXPECT_EQ(MakeNonRatGkBs3(circle).controlPoints().size(), 0));
    // The cone and its transpose put the bad weight into a direction that is rational alone; the
    // sample net adds another case. The refusal shows as a report and a net that is not well
    // formed.
    for (KLOVBSplineNetDef3D net : {cone(), cone().transpose(), sampleNets()[1].shape}) {
      net.controlPoint(1, 1) = KLOVWeightPoint3D(net.controlPoint(1, 1).GetCoords(), weight, true);
      EXPECT_REPORTS(EXPECT_FALSE(GLIB_BSNetUtil3(net).makeNonRat().isWellFormed()));
    }
  }
}

TEST(NonRational, InterpolatesANetAtItsOwnParametersWithinTheTolerance) {
  for (const auto& [name, net] : sampleNets()) {
    if (!isRational(net)) continue;
    SCOPED_TRACE(name);
    const KLOVBSplineNetDef3D result = GLIB_BSNetUtil3(net).makeNonRat();
    EXPECT_FALSE(isRational(result));
    // Spans times steps, plus the closing sample, plus the two extra points of a cubic spline: at
    // least 4 spans in u and 5 in v. With degree 2 in u the bound is 4 · 3 + 3 = 15.
    EXPECT_GE(result.uSize(), 4 * (net.uDegree() + 1) + 3);
    EXPECT_GE(result.vSize(), 5 * (net.vDegree() + 1) + 3);
    EXPECT_THAT(result.domain(), IsDomain(net.domain().low(), net.domain().high()));
    // Unlike for a curve, the joints must match at equal parameters. Between them the wider
    // tolerance below applies.
    for (const Gk_BreakPt& u : result.uKnots().breaks()) {
      for (const Gk_BreakPt& v : result.vKnots().breaks()) {
        const KLOVPoint2D uv(u.value, v.value);
        ASSERT_THAT(result.eval(uv).GetCoords(), IsNear(net.eval(uv).GetCoords(), 1e-10));
      }
    }
    EXPECT_LE(farthestApart(net, result, 300), GLIB_Shared::GetTol());
  }
}

// The count passed is the multiplicity to reach, not a number to add. The call returns true only
// if it changed something.
TEST(NetUtil, RaisesKnotsAndLeavesItsSourceAlone) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const std::string before = dumpOf(net);
    GLIB_BSNetUtil3 util(net);
    const int u = net.uKnots().begin() + 1;
    const int v = net.vKnots().begin() + 1;
    // Nothing to do or nothing to act on: the break already has multiplicity 1, and the other two
    // indices lie outside the knots. The three calls are joined by ||, so a wrong true also skips
    // the ones after it.
    EXPECT_FALSE(util.addUKnot(u, 1) || util.addVKnot(net.vKnots().end() + 1, 2) || util.addUKnot(-1, 2));
    // The break is simple, so raising it to the degree changes something only where the degree is
    // above 1. The index stays valid, as a higher multiplicity adds no new break.
    EXPECT_EQ(util.addVKnot(v, net.vDegree()), net.vDegree() > 1);
    EXPECT_EQ(util.addUKnot(u, net.uDegree()), net.uDegree() > 1);
    EXPECT_EQ(util.uKnots().mltp(u), net.uDegree());
    EXPECT_EQ(util.vKnots().mltp(v), net.vDegree());
    // Raising a knot adds control points but must not move the surface.
    EXPECT_THAT(util, HasShapeOf(net, 1e-12));
    EXPECT_EQ(dumpOf(net), before);
  }
}

TEST(NetUtil, MovesOnlyAnInteriorPointThatLiesOnANeighbour) {
  // One clamped span each way, of degrees 2 and 3, gives 3 by 4 control points, of which (1, 1)
  // and (1, 2) are interior.
  KLOVBSplineNetDef3D net = makeNet({2, 1, Ends::Clamped}, {3, 1, Ends::Clamped}, false);
  for (int k = 0; k < 12; ++k) net.controlPoint(k / 4, k % 4) = {KLOVPoint3D(k / 4, k % 4, k == 6 ? 8 : 0), 1.0, true};
  net.controlPoint(1, 1) = net.controlPoint(0, 0);
  GLIB_BSNetUtil3 util(net);
  EXPECT_TRUE(util.removeDegen());
  // The point moves to the mean of its eight neighbours. One of them has z = 8, giving z = 8 / 8 =
  // 1; a mean over the four nearest alone would give 2.
  EXPECT_THAT(util.controlPoint(1, 1).GetCoords(), IsNear(KLOVPoint3D(1, 1, 1), 1e-15));
  // The other interior point keeps its place, and the source net still holds the coinciding point.
  EXPECT_THAT(util.controlPoint(1, 2), IsNear(net.controlPoint(1, 2), 0.0));
  EXPECT_THAT(net.controlPoint(1, 1), IsNear(net.controlPoint(0, 0), 0.0));
}

TEST(PointNet, HasRowsOfItsOwn) {
  // Filled with one point throughout; if the rows shared storage, the write to the second row
  // would also show in the first.
  KLOVPolynetPoint3D net(2, 3, {1, 2, 3});
  net[1][2] = KLOVWeightPoint3D({4, 5, 6}, 2.0, true);
  EXPECT_FALSE(hasAliasedRows(net));
  EXPECT_EQ(net.transpose().uSize(), 3);
  EXPECT_THAT(net.transpose()[2][1], IsNear(net[1][2], 0.0));
  EXPECT_THAT(dumpOf(net), testing::StartsWith("KLOVPolynetPoint3D : 2\n"));
}

TEST(Decomposition, CutsCurvesIntoTheirSpans) {
  for (const auto& [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    const std::string before = dumpOf(curve);
    // The reference is the non-rational curve that the arcs are cut from, which allows a tolerance
    // near rounding. Against a rational source the distance could be as large as the
    // approximation's.
    expectSpansOf(MakeNonRatGkBs3(curve), arcsOf(curve), 1e-11);
    expectSpansOf(MakeNonRatGkBs2(flatten(curve)), arcsOf(flatten(curve)), 1e-11);
    EXPECT_EQ(dumpOf(curve), before);
  }
  // A double break at degree 1 lets x jump from 1 to 5 at parameter 1. The cut must keep the jump,
  // with the first arc heading for 1 and the second starting at 5.
  const KLOVBSplineDef3D withGap = curveAlongX(1, {0, 1, 1, 2}, {0, 1, 5, 6});
  expectSpansOf(withGap, arcsOf(withGap), 1e-14);
}

TEST(Decomposition, CutsNetsIntoTheirSpans) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const std::string before = dumpOf(net);
    expectPatchesOf(GLIB_BSNetUtil3(net).makeNonRat(), GLIB_PP_Surf(net), 1e-11);
    EXPECT_EQ(dumpOf(net), before);
  }
}

TEST(Decomposition, GivesNothingForBadDefinitions) {
  // An empty definition simply gives no arcs. One control point too few for the degree, or a
  // coordinate that is NaN, must be reported as well.
  EXPECT_TRUE(arcsOf(KLOVBSplineDef3D()).empty());
  EXPECT_REPORTS(EXPECT_TRUE(arcsOf(curveAlongX(2, {0, 0, 1, 1}, {0, 1})).empty()));
  EXPECT_REPORTS(EXPECT_TRUE(arcsOf(curveAlongX(1, {0, 1}, {0, kNaN})).empty()));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Surf(KLOVBSplineNetDef3D()).NumU(), 0));
  // Plain curves too: a copy would hand on a definition without a domain.
  const KLOVBSplineDef3D noDomain = curveAlongX(1, {5, 5, 5, 5}, {0, 1});
  // Guards the point of the next two checks: a rational curve would take the approximation path
  // instead.
  ASSERT_FALSE(noDomain.isRational());
  EXPECT_REPORTS(EXPECT_EQ(MakeNonRatGkBs3(noDomain).controlPoints().size(), 0));
  EXPECT_REPORTS(EXPECT_EQ(MakeNonRatGkBs2(flatten(noDomain)).controlPoints().size(), 0));
  for (KLOVBSplineNetDef3D net : {cone(), sampleNets()[0].shape, sampleNets()[1].shape}) {
    net.controlPoint(1, 1).SetWeightedCoords({kInfinity, 0, 0});
    EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Surf(net).NumU(), 0));
    // Shortens one row so that the rows no longer have equal length. The net must be refused
    // before anything reads past the end of that row.
    net.controlPoint(1).endShrink(1);
    EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Surf(net).NumU(), 0));
  }
}

TEST(NonRational, KeepsRealRationalCurvesAndNetsWithinTheTolerance) {
  SKIP_WITHOUT_MODELS();
  // Plain curves are skipped, as there is nothing to approximate in them. The distance is measured
  // along the curves, while the surfaces below are compared at equal parameters.
  for (const ModelCurve& curve : models().curves) {
    if (curve.def.isRational()) {
      EXPECT_LE(farthestApart(curve.def, MakeNonRatGkBs3(curve.def), 4000), GLIB_Shared::GetTol());
    }
  }
  for (const ModelSurface& surface : models().surfaces) {
    if (!isRational(surface.def)) continue;
    EXPECT_LE(farthestApart(surface.def, GLIB_BSNetUtil3(surface.def).makeNonRat(), 300), GLIB_Shared::GetTol());
  }
}

TEST(Decomposition, MatchesTheCurvesOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& curve : models().curves) {
    const std::string before = dumpOf(curve.def);
    // The wider 1e-8, against 1e-11 for the samples, leaves room for the rounding that real
    // coordinates and knots bring.
    expectSpansOf(curve.def.isRational() ? MakeNonRatGkBs3(curve.def) : curve.def, arcsOf(curve.def), 1e-8);
    EXPECT_EQ(dumpOf(curve.def), before);
  }
}

TEST(Decomposition, MatchesTheSurfacesOfRealModelsThereAndBack) {
  SKIP_WITHOUT_MODELS();
  for (const ModelSurface& model : models().surfaces) {
    const std::string before = dumpOf(model.def);
    // Both directions are checked against the net that was really cut. For a rational model that
    // is the approximation, so its error does not count against the trip there and back.
    const KLOVBSplineNetDef3D net = isRational(model.def) ? GLIB_BSNetUtil3(model.def).makeNonRat() : model.def;
    const GLIB_PP_Surf surface(model.def);
    expectPatchesOf(net, surface, 1e-8);
    // Converts the patches back into one net. It may differ from the source by the library's
    // tolerance, whereas the patches themselves had to match closely.
    const KLOVBSplineNetDef3D back = surface.GetGkBsSurf(Gk_Def::FuzzKnot, false);
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      ASSERT_LE(back.eval(uv).DistanceTo(net.eval(uv)), GLIB_Shared::GetTol());
    }
    EXPECT_EQ(dumpOf(model.def), before);
  }
}

}  // namespace
}  // namespace klov::test
