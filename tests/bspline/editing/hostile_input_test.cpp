/*
 * Gives the editing, interpolation and merging code knots and points that are extreme or do not
 * fit together. Most tests dump the object first, expect a report from the call, and compare the
 * dump afterwards, so a refusal must come before any change. The others check that unusual but
 * valid input succeeds, without needless copies or lost spans. The helper stripAlong turns a curve
 * into a strip, so that the check for unrolling also runs on rows of points.
 */
#include <gmock/gmock.h>

#include "bspline/editing/KLOVBSpline.h"
#include "bspline/editing/KLOVBSplinePolygon3D.h"
#include "bspline/interpolation/KLOVBInterp.h"
#include "bspline/repair/KLOVBSplineMergeUtil.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

TEST(HostileEditing, TangentsAreRefusedWhereTheSlotsDoNotLineUp) {
  // The degree is 3, so a full end has multiplicity 3. The cases hold a breakpoint with
  // multiplicity 0, an inner one with 4, which separates the curve, and a start with one knot too
  // many.
  const Named<Breaks> cases[] = {
      {"breakpoint without knots", {{0, 3}, {1, 1}, {2, 0}, {3, 3}}},
      {"jump", {{0, 3}, {1, 4}, {2, 3}}},
      {"over-full start", {{0, 4}, {1, 3}}},
  };
  for (const auto& [name, breaks] : cases) {
    SCOPED_TRACE(name);
    const Gk_Partition knots = partitionOf(3, breaks);
    KLOVBInterpPolygonWeight3D problem(knots, KLOVPolynetWeightPoint3D(knots.n_points(), 2), false, false);
    const std::string before = dumpOf(problem);
    EXPECT_REPORTS(problem.computeBeginTangent());
    EXPECT_REPORTS(problem.computeEndTangent());
    EXPECT_REPORTS(problem.fixTangents());
    EXPECT_EQ(dumpOf(problem), before);
  }
}

// A copy of the knot in every period that the stored knots reach would take 32 million points.
TEST(HostileEditing, APeriodFarShorterThanTheDegreeTakesNoMoreCopiesThanItKeeps) {
  constexpr int kDegree = 4000;
  std::vector<double> knots;
  // The knots run from -3999 to 4000, but the domain is just 0 to 1. The stored knots thus span
  // almost 8000 periods of length 1.
  for (int k = 0; k < 2 * kDegree; ++k) knots.push_back(k - kDegree + 1);
  KLOVBSpline3D curve(curveAlongX(kDegree, knots, std::vector<double>(kDegree + 1, 1.0), true));
  EXPECT_TRUE(curve.insertKnot(0.5, kDegree));
  // The 4001 points grow by one for each of the 4000 knots inserted.
  EXPECT_EQ(curve.controlPoints().size(), 2 * kDegree + 1);
}

TEST(HostileEditing, CuttingBackToLessThanTheKnotToleranceIsRefused) {
  KLOVBSpline3D curve(curveAlongX(2, {-1, 0, 1, 2}, {0, 1, 4}));
  curve.knots().setKnotTol(0.6);
  const std::string before = dumpOf(curve);
  // The requested piece is 0.1 long, below the knot tolerance of 0.6, so its ends would count as
  // one knot.
  EXPECT_REPORTS(curve.makeOpen(0.45, 0.55));
  EXPECT_EQ(dumpOf(curve), before);
}

TEST(HostileEditing, APeriodBeyondTheRangeOfNumbersIsNotUnrolled) {
  // The first two repeat one period, so only their range is against them.
  const std::vector<double> nearTheEnds[] = {
      {0, 5e307, 1e308, 1.5e308},
      {-1.5e308, -1e308, -5e307, 0},
      {0, 6e307, 1.2e308, 1.7e308},
      {-1.044909134638721e308, -8.988465674311579e307, -7.303128360378157e307, -4.381877016226895e307,
       -1.4606256720756312e307, 5.6875, 1.685337313933421e307},
  };
  for (const std::vector<double>& knots : nearTheEnds) {
    // Four knots give degree 2 and three points, seven give degree 3 and five points. In the first
    // set the period is 5e307, and one period past the last knot is 2e308, above the largest
    // double of about 1.8e308.
    const int degree = static_cast<int>(knots.size()) / 2;
    KLOVBSpline3D curve(curveAlongX(degree, knots, std::vector<double>(knots.size() - degree + 1, 1.0), true));
    const std::string before = dumpOf(curve);
    EXPECT_REPORTS(curve.makePeriodic());
    EXPECT_EQ(dumpOf(curve), before);
  }
}

/// The u direction of a strip whose rows are the control points of `curve` and those moved by 1 along y.
KLOVBSplinePolygon3D stripAlong(const KLOVBSplineDef3D& curve) {
  KLOVPolynetWeightPoint3D rows(curve.controlPoints().size(), 2);
  for (int i = 0; i < rows.size(); ++i) {
    rows[i][0] = curve.controlPoint(i);
    // The moved points take the position without its weight and get weight 1. A curve whose ends
    // differ in weight alone therefore shows this in the first column of the strip and not in the
    // second.
    rows[i][1] = KLOVWeightPoint3D(curve.controlPoint(i).GetCoords() + KLOVPoint3D(0, 1, 0), 1.0, true);
  }
  return KLOVBSplineNetDef3D(curve.knots(), partitionOf(1, {{0, 1}, {1, 1}}), rows, curve.isPeriodic(), false);
}

// Unrolled, each would be continued by points that are not the curve's a period away.
TEST(HostileEditing, APeriodicCurveWhoseEndsDoNotRepeatIsNotUnrolled) {
  // In the first case the domain is 0 to 4, so the points should repeat after four places. They
  // are 0, 1 at the start but 1, 7 there. Without the spare knot and point the period would be 3
  // and the points would match.
  std::vector<Named<KLOVBSplineDef3D>> cases = {
      {"a spare knot and point at the end", curveAlongX(2, {-1, 0, 1, 2, 3, 4, 5}, {0, 1, 4, 0, 1, 7}, true)},
      {"a spare knot and point at the start", curveAlongX(2, {-2, -1, 0, 1, 2, 3, 4}, {7, 0, 1, 4, 0, 1}, true)},
      {"a spare cubic span", curveAlongX(3, {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 4, 0, 0, 1, 4, 9}, true)},
      {"clamped at the start only", curveAlongX(2, {0, 0, 1, 2, 3, 4}, {1, 5, 4, 0, 2}, true)},
      {"clamped ends apart", curveAlongX(2, {0, 0, 1, 2, 2}, {0, 5, -4, 1}, true)},
      {"clamped, with another weight at the end", curveAlongX(2, {0, 0, 1, 2, 2}, {1, 5, -4, 1}, true)},
  };
  // Scaling a weighted point changes its weight and not its position, so the ends still meet at x
  // = 1, but with weights 1 and 3. This case has to stay last in the list.
  cases.back().shape.controlPoint(3) *= 3.0;
  for (const auto& [name, def] : cases) {
    SCOPED_TRACE(name);
    KLOVBSpline3D curve(def);
    KLOVBSpline2D flat(flatten(def));
    KLOVBSplinePolygon3D strip = stripAlong(def);
    const std::string before = dumpOf(curve) + dumpOf(flat) + dumpOf(strip);
    EXPECT_REPORTS(curve.makePeriodic());
    EXPECT_REPORTS(flat.makePeriodic());
    EXPECT_REPORTS(strip.makePeriodic());
    EXPECT_EQ(dumpOf(curve) + dumpOf(flat) + dumpOf(strip), before);
  }
}

TEST(HostileEditing, MergeKeepsTheSpansOfACurveWithFarParameters) {
  const KLOVBSpline3D first(curveAlongX(1, {0, 0.1}, {0, 1}));
  const KLOVBSpline3D second(curveAlongX(1, {1e12, 1e12 + 1}, {1, 2}));
  // The second curve is moved to begin at 0.1, which gives 0 to 1.1. Numbers near 1e12 lie about
  // 1e-4 apart, so a tolerance scaled to them could swallow the short first span.
  EXPECT_THAT(KLOVBSplineMergeUtil3D(first, second).merge(true, 1e-6).domain(), IsDomain(0, 1.1));
}

}  // namespace
}  // namespace klov::test
