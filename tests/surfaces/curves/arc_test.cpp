/*
 * Exercises Gk_Arc3, a curve limited to a domain, by inverting points, negating, measuring and
 * evaluating it. An arc shares its curve by handle, so negating the arc reverses the curve for
 * every holder, and the small factories here return a new curve at each call. The remaining tests
 * cover the delayed evaluation of rays, arcs that have no curve, and bad input, which is reported
 * but still yields usable values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "surfaces/gk_arc.h"

namespace klov::test {
namespace {

KLOVCurve3DHandle shared(const KLOVBaseCurve3DHandle& base) { return KLOVCurve3D::Create(base, nullptr); }
// Parameter t lies at x = 2t, so the speed is 2 and not 1.
KLOVCurve3DHandle line() { return shared(new KLOVLine3D({0, 0, 0}, {2, 0, 0})); }
KLOVCurve3DHandle circle() { return shared(new KLOVEllipse3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0})); }

/// From x = 0 to x = 4 at unit speed.
KLOVCurve3DHandle spline() { return shared(new KLOVBSCurve3D(curveAlongX(2, {0, 0, 4, 4}, {0, 2, 4}))); }

// Twice the circle's radius out and one unit above its plane, so inversion has to project the
// point.
KLOVPoint3D around(double angle) { return {2 * std::cos(angle), 2 * std::sin(angle), 1}; }

TEST(Arc, InvertsIntoItsDomainOrToTheNearerEnd) {
  const double farTurn = KLOV2PI * 1e12;
  const struct {
    const char* name;
    // A function rather than a handle, because the loop below negates the curve in place and each
    // case needs its own.
    KLOVCurve3DHandle (*curve)();
    Gk_Domain domain;
    KLOVPoint3D point;
    double expected;
  } cases[] = {
      {"on a line", line, {0, 1}, {1, 3, 0}, 0.5},
      {"past a line", line, {0, 1}, {3, 1, 0}, 1},
      {"before a circular arc", circle, {1, 2}, around(0.9), 1},
      {"past a circular arc", circle, {1, 2}, around(2.1), 2},
      {"past an arc over the seam", circle, {2, 4}, around(4.1), 4},
      {"a period above", circle, {2, 4}, around(3.9), 3.9},
      {"periods below", circle, {-14, -12}, around(-13), -13},
      {"a closed arc", circle, {0, KLOV2PI}, around(-1), KLOV2PI - 1},
      {"too many periods to count", circle, {farTurn, farTurn + 2}, around(1), farTurn + 1},
      {"before a spline arc", spline, {1, 3}, {0.9, 1, 0}, 1},
      {"past a spline arc", spline, {1, 3}, {3.1, 1, 0}, 3},
      {"past the whole spline", spline, {0, 3}, {5, 1, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gk_Arc3 arc(c.curve(), c.domain);
    // The second pass runs on the arc negated at the end of the first. The same point must then
    // come back with the opposite parameter: 0.5 on the line becomes -0.5.
    for (const double sense : {1.0, -1.0}) {
      Gk_Ray3 ray = arc.invert(c.point);
      // The relative term matters only for the far case: near 6.28e12 neighbouring doubles are
      // about 0.001 apart, and it allows about 0.006.
      EXPECT_NEAR(ray.par(), sense * c.expected, 1e-9 + 1e-15 * std::abs(c.expected));
      KLOVCurveDerivatives3D there(2);
      EXPECT_THAT(ray.pos(), IsNear(arc.getCurve()->eval(ray.par(), &there), 1e-12));
      EXPECT_THAT(ray.tangent(), IsNear(there[1], 1e-12));
      arc.negate();
    }
  }
}

TEST(Arc, NegationReversesTheSharedCurve) {
  const KLOVCurve3DHandle curve = line();
  Gk_Arc3 arc(curve, {1, 3});
  arc.negate();
  EXPECT_TRUE(curve->isNegate());
  // Parameters change sign and the ends swap: the old end at 3, where x = 6, becomes the start at
  // -3.
  EXPECT_THAT(arc.domain(), IsDomain(-3, -1));
  EXPECT_THAT(arc.start(), IsNear(KLOVPoint3D(6, 0, 0), 0.0));
  EXPECT_THAT(arc.end(), IsNear(KLOVPoint3D(2, 0, 0), 0.0));
  EXPECT_THAT(arc.eval(-2).tangent(), IsNear(KLOVPoint3D(-2, 0, 0), 0.0));
  EXPECT_THAT(arc.bspline(1e-6).eval(-3).GetCoords(), IsNear(arc.start(), 1e-15));
  EXPECT_EQ(arc.length(), 4);

  KLOVBox3D box;
  // The box covers the domain passed in, not the arc's own: parameter -10 on the reversed line is
  // x = 20.
  arc.GetBoundingBox({-10, 0}, box);
  EXPECT_EQ(box.high()[0], 20);
}

TEST(Arc, RayIsEvaluatedOnceWhenFirstAsked) {
  const Gk_Arc3 arc(line(), {0, 1});
  Gk_Ray3 early = arc.eval(1);
  Gk_Ray3 late = early;
  // Asking for the tangent evaluates this ray and fixes its values. The copy was taken earlier and
  // is still unevaluated, so it sees the reversed curve, where parameter 1 is x = -2.
  early.tangent();
  arc.getCurve()->negate();
  EXPECT_EQ(late.pos()[0], -2);
  EXPECT_EQ(early.pos()[0], 2);
}

TEST(Arc, WithoutACurveIsItsStartPoint) {
  const KLOVPoint3D point(1, 2, 3);
  const Gk_Arc3 arc(point, {4, 5});
  EXPECT_FALSE(arc.isDefined());
  EXPECT_EQ(arc.length(), 0);
  EXPECT_EQ(arc.bspline(1e-6).controlPoints().size(), 0);
  EXPECT_THAT(arc.eval(7).pos(), IsNear(point, 0.0));
  // The parameter is kept as given, even outside {4, 5}; inversion instead falls back to the low
  // end, 4.
  EXPECT_EQ(arc.eval(7).par(), 7);
  EXPECT_EQ(arc.invert({}).par(), 4);

  KLOVBox3D box;
  arc.GetBoundingBox({}, box);
  EXPECT_THAT(box.low(), IsNear(point, 0.0));
  EXPECT_THAT(box.high(), IsNear(point, 0.0));
}

TEST(Arc, ReportsBadInput) {
  EXPECT_REPORTS(EXPECT_FALSE(Gk_Arc3(KLOVCurve3DHandle(), {0, 1}).isDefined()));
  EXPECT_REPORTS(EXPECT_TRUE(Gk_Arc3(circle(), {0, kInfinity}).end().IsFinite()));
  const Gk_Arc3 arc(circle(), {1, 2});
  EXPECT_REPORTS(EXPECT_EQ(arc.eval(kNaN).par(), 1));
  EXPECT_REPORTS(EXPECT_EQ(arc.invert({kNaN, 0, 0}).par(), 1));
}

}  // namespace
}  // namespace klov::test
