#include "bspline/repair/KLOVBSplineMergeUtil.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

KLOVPoint3D pointAt(const KLOVBSplineDef3D& curve, double fraction) {
  return curve.eval(curve.domain().locate(fraction)).GetCoords();
}

KLOVBSpline3D translated(const KLOVBSplineDef3D& curve, const KLOVPoint3D& by) {
  KLOVBSpline3D result(curve.Copy());
  for (KLOVWeightPoint3D& point : result.controlPoints()) point += {by * point.GetWeight(), 0.0, false};
  return result;
}

/// Expects `whole` to be at map(t) where `part` is at t.
void expectPart(const KLOVBSplineDef3D& whole, const KLOVBSplineDef3D& part, const Gk_LinMap& map) {
  KLOVBSplineDef3D mapped = part.Copy();
  mapped.apply(map);
  EXPECT_TRUE(whole.domain().isContained(mapped.domain()));
  EXPECT_THAT(mapped, HasShapeOf(whole, 1e-11));
}

TEST(Merge, KeepsBothShapesWhicheverEndsTouch) {
  const KLOVBSplineDef3D other = makeCurve({3, 4, Ends::Unclamped}, true);
  for (const auto& [name, sample] : sampleCurves()) {
    for (const double firstEnd : {0.0, 1.0}) {
      for (const double secondEnd : {0.0, 1.0}) {
        SCOPED_TRACE(::testing::Message() << name << ", ends " << firstEnd << " and " << secondEnd);
        const KLOVBSpline3D first(sample.Copy());
        const KLOVBSpline3D second = translated(other, pointAt(first, firstEnd) - pointAt(other, secondEnd));
        const std::string before = dumpOf(first) + dumpOf(second);
        const KLOVBSpline3D merged = KLOVBSplineMergeUtil3D(first, second).merge(false, 1e-9);
        EXPECT_EQ(dumpOf(first) + dumpOf(second), before);
        ASSERT_TRUE(merged.isWellFormed());
        EXPECT_EQ(merged.degree(), std::max(first.degree(), 3));
        EXPECT_FALSE(merged.isPeriodic());

        // Both ends of a closed curve touch.
        const bool reversed = first.isPeriodic() ? secondEnd == 0.0 : firstEnd == secondEnd;
        expectPart(merged, first, {reversed ? -1.0 : 1.0, 0.0});
        const double outerEnd = 1.0 - secondEnd;
        expectPart(merged, second, {1.0, merged.domain().locate(outerEnd) - second.domain().locate(outerEnd)});
      }
    }
  }
}

TEST(Merge, InOrderAveragesTheEndsAsTheyAre) {
  const KLOVBSpline2D first(flatten(curveAlongX(1, {0, 1}, {0, 4})));
  KLOVBSpline2D second(flatten(curveAlongX(1, {5, 7}, {8, 0})));
  second.controlPoints() *= 3.0;
  const KLOVBSpline2D merged = KLOVBSplineMergeUtil2D(first, second).merge(true, 1e-9);
  EXPECT_EQ(breaksOf(merged.knots()), (Breaks{{0, 1}, {1, 1}, {3, 1}}));
  EXPECT_EQ(merged.controlPoint(0).GetWeight(), 1.0);
  EXPECT_THAT(merged.controlPoint(1), IsNear(KLOVWeightPoint2D({7, 0}, 2.0, true), 0.0));
  EXPECT_TRUE(merged.isPeriodic());
}

TEST(Merge, ReportsCurvesThatCannotBeJoined) {
  const KLOVBSpline3D line(curveAlongX(1, {0, 1}, {0, 4}));
  KLOVBSpline3D weightless = line.Copy();
  weightless.controlPoint(1) *= 0.0;
  for (const KLOVBSpline3D& bad : {KLOVBSpline3D(), weightless}) {
    EXPECT_REPORTS(EXPECT_EQ(KLOVBSplineMergeUtil3D(line, bad).merge(false, 1e-9).controlPoints().size(), 0));
  }
}

}  // namespace
}  // namespace klov::test
