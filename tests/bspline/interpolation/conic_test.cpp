/*
 * Checks how a conic splits an angle range into arcs of at most a quarter turn, and the knots and
 * weights it lays over them. ellipseOver feeds those knots, angles and weights to a 2D
 * interpolation problem, and the solved spline is compared with the ellipse itself. The mapping
 * between angle and parameter is then tried in both directions, inside the range and far beyond
 * it, and with input that has to be reported.
 */
#include <cmath>

#include "bspline/interpolation/KLOVBInterp.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

constexpr double kPi = Gk_Def::KLOVPI;
const Gk_NurbsConic conic(0.5 * kPi);

KLOVPoint2D onEllipse(double angle) { return {1.0 + 3.0 * std::cos(angle), -2.0 + 2.0 * std::sin(angle)}; }

KLOVBSplineDef2D ellipseOver(const Gk_Domain& range) {
  const KLOVDynamicArray<double> angles = conic.angles(range);
  const KLOVDynamicArray<double> weights = conic.weights(range);
  KLOVPolygonWeight2D slots(weights.Count(), {});
  // Each arc takes four slots (joint, tangent, middle, tangent), so the point at angle i belongs
  // in slot 2 * i.
  for (int i = 0; i < angles.Count(); ++i) slots[2 * i] = {onEllipse(angles[i]), weights[2 * i], true};

  KLOVBInterpWeightPoint2D problem(conic.paramPrtn(range), slots, false, false);
  // Multiplied by the weight 1 + s * s, where s is the tangent of half the angle from the arc's
  // middle, the ellipse is a parabola in s. Tangents estimated from an arc's three points are
  // therefore exact.
  for (int k = 0; k + 1 < angles.Count(); k += 2) {
    problem.computePlusTangent(k);
    problem.computeMinusTangent(k + 2);
  }
  problem.fixTangents();
  return problem.bspline();
}

TEST(Conic, CountsArcs) {
  const std::pair<Gk_Domain, int> cases[] = {
      {{0.0, KLOV2PI}, 4}, {{0.0, 0.5 * kPi}, 1}, {{0.0, 0.5 * kPi + 1e-9}, 2},
      {{1.0, 1.0}, 0},     {{2.0, 1.0}, 0},       {{}, 0},
  };
  for (const auto& [range, arcs] : cases) EXPECT_EQ(conic.numArcs(range), arcs) << range;
}

TEST(Conic, LaysOutAQuarterTurn) {
  const Gk_Domain range(0.0, 0.5 * kPi);
  const double t = std::tan(kPi / 8);
  // t is about 0.414, so the ends weigh about 1.172 against 1 in the middle. The zeros sit in the
  // tangent slots.
  EXPECT_THAT(conic.weights(range), ::testing::ElementsAre(1 + t * t, 0.0, 1.0, 0.0, 1 + t * t));
  EXPECT_EQ(breaksOf(conic.paramPrtn(range)), (Breaks{{kPi / 4 - t, 3}, {kPi / 4, 1}, {kPi / 4 + t, 3}}));
}

TEST(Conic, GivesTheExactEllipseAndMapsItsAnglesThereAndBack) {
  for (const Gk_Domain& range :
       {Gk_Domain(0.0, KLOV2PI), {-0.3, 0.4}, {2.0, 2.00001}, {-7.0, 13.0}, {1000.0, 1004.0}}) {
    SCOPED_TRACE(range);
    const KLOVBSplineDef2D curve = ellipseOver(range);
    EXPECT_THAT(curve.domain(), IsDomain(conic.mapAngle(range.low(), range), conic.mapAngle(range.high(), range)));
    for (int i = 0; i <= 48; ++i) {
      const double angle = range.locate(i / 48.0);
      const double t = conic.mapAngle(angle, range);
      EXPECT_THAT(curve.eval(t).GetCoords(), IsNear(onEllipse(angle), 1e-11));
      EXPECT_NEAR(conic.mapParam(t, curve.knots()), angle, 1e-11);
    }
  }
}

TEST(Conic, WrapsAnglesOnlyOnAFullTurn) {
  const Gk_Domain turn(0.0, KLOV2PI);
  EXPECT_DOUBLE_EQ(conic.mapAngle(-0.5 * kPi, turn), conic.mapAngle(1.5 * kPi, turn));
  EXPECT_DOUBLE_EQ(conic.mapAngle(2.5 * kPi, turn), conic.mapAngle(0.5 * kPi, turn));
  // Half a turn does not wrap. The angle lies one arc before the range, which starts at pi/4 - t
  // with t = tan(pi/8), and an arc is 2t long in the parameter, hence pi/4 - 3t.
  EXPECT_NEAR(conic.mapAngle(-0.5 * kPi, {0.0, kPi}), kPi / 4 - 3.0 * std::tan(kPi / 8), 1e-14);
}

TEST(Conic, FindsTheJointsOfFarArcs) {
  const Gk_Domain range(0.0, 1.0);
  const Gk_Partition knots = conic.paramPrtn(range);
  // The range is a single arc of width 1 and each value is a whole number, so it falls on a joint
  // between continued arcs. The error is relative because the spacing of doubles grows with the
  // angle.
  for (double joint = 1e3; joint < 1e300; joint *= 7.0) {
    EXPECT_NEAR(conic.mapParam(conic.mapAngle(joint, range), knots) / joint, 1.0, 1e-14);
  }
}

TEST(Conic, ReportsWhatItCannotCountOrMap) {
  // 1e18 would need about 6e17 arcs, more than an int can count. Near 1e17 doubles are 16 apart,
  // too coarse to tell joints of neighbouring arcs from each other.
  for (const Gk_Domain& range : {Gk_Domain(0.0, kInfinity), {kNaN, 1.0}, {0.0, 1e18}, {1e17, 1e17 + 64.0}}) {
    SCOPED_TRACE(range);
    EXPECT_REPORTS(EXPECT_EQ(conic.numArcs(range), 0));
    EXPECT_REPORTS(EXPECT_EQ(conic.angles(range).Count() + conic.weights(range).Count(), 0));
    EXPECT_REPORTS(EXPECT_EQ(conic.paramPrtn(range).n_brk(), 0));
    EXPECT_REPORTS(conic.mapAngle(0.5, range));
  }
  EXPECT_REPORTS(EXPECT_EQ(Gk_NurbsConic(0.0).numArcs({0.0, 1.0}), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.paramPrtn({0.0, 1e-11}).n_brk(), 0));
  EXPECT_REPORTS(conic.mapAngle(kNaN, {0.0, 1.0}));
  EXPECT_REPORTS(conic.mapParam(kInfinity, conic.paramPrtn({0.0, 1.0})));
  EXPECT_REPORTS(conic.mapParam(0.5, Gk_Partition(3)));
}

}  // namespace
}  // namespace klov::test
