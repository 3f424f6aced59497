/*
 * Joins pairs of curves and checks that both survive inside the result, at which end they meet,
 * and what happens to the joint itself. With false as its first argument merge() finds the
 * touching ends and may turn a curve round; with true it takes the curves in the order and
 * direction given. The shape tests move or build the second curve so that a chosen end meets the
 * first, then look the parts up in the merged curve through linear parameter maps.
 */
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
  // The stored coordinates are multiplied by the weight, so the shift must be too, and the added
  // weight is 0 to keep the point's own. At weight 2 a shift of 3 adds 6 to the stored x, which
  // moves the point by 3.
  for (KLOVWeightPoint3D& point : result.controlPoints()) point += {by * point.GetWeight(), 0.0, false};
  return result;
}

/// Whether `whole` is at map(t) where `part` is at t.
::testing::AssertionResult isPart(const KLOVBSplineDef3D& whole, const KLOVBSplineDef3D& part, const Gk_LinMap& map) {
  // Mapping a copy keeps the caller's curve intact, which matters because the same part may be
  // tried with two maps.
  KLOVBSplineDef3D mapped = part.Copy();
  mapped.apply(map);
  if (!whole.domain().isContained(mapped.domain())) return ::testing::AssertionFailure() << "lies outside";
  ::testing::StringMatchResultListener why;
  // Asking the matcher for a plain answer instead of asserting lets a caller accept either of two
  // maps.
  if (!::testing::ExplainMatchResult(HasShapeOf(whole, 1e-11), mapped, &why)) {
    return ::testing::AssertionFailure() << why.str();
  }
  return ::testing::AssertionSuccess();
}

TEST(Merge, KeepsBothShapesWhicheverEndsTouch) {
  const KLOVBSplineDef3D other = makeCurve({3, 4, Ends::Unclamped}, true);
  for (const auto& [name, sample] : sampleCurves()) {
    for (const double firstEnd : {0.0, 1.0}) {
      for (const double secondEnd : {0.0, 1.0}) {
        SCOPED_TRACE(::testing::Message() << name << ", ends " << firstEnd << " and " << secondEnd);
        const KLOVBSpline3D first(sample.Copy());
        // Shifts the other curve so that its chosen end falls exactly on the chosen end of the
        // first.
        const KLOVBSpline3D second = translated(other, pointAt(first, firstEnd) - pointAt(other, secondEnd));
        const std::string before = dumpOf(first) + dumpOf(second);
        const KLOVBSpline3D merged = KLOVBSplineMergeUtil3D(first, second).merge(false, 1e-9);
        EXPECT_EQ(dumpOf(first) + dumpOf(second), before);
        ASSERT_TRUE(merged.isWellFormed());
        EXPECT_EQ(merged.degree(), std::max(first.degree(), 3));
        EXPECT_FALSE(merged.isPeriodic());

        // Both ends of a closed curve touch, and either may be the joint.
        const bool reversed = firstEnd == secondEnd;
        // Two starts or two ends can only be joined by turning one curve round, and it is the
        // first that turns: the map {-1, 0} takes t to -t. Otherwise its parameters stay as they
        // were.
        EXPECT_TRUE(isPart(merged, first, {reversed ? -1.0 : 1.0, 0.0}) ||
                    (first.isPeriodic() && isPart(merged, first, {reversed ? 1.0 : -1.0, 0.0})));
        const double outerEnd = 1.0 - secondEnd;
        // The second curve keeps its direction and is only shifted. If its start is the joint, its
        // free end is the upper one, which must coincide with the upper end of the merged domain;
        // the difference of the two is the shift.
        EXPECT_TRUE(isPart(merged, second, {1.0, merged.domain().locate(outerEnd) - second.domain().locate(outerEnd)}));
      }
    }
  }
}

TEST(Merge, JoinsAPieceShorterThanTheToleranceAtTheEndThatMeetsTheOther) {
  constexpr double kTolerance = 1e-3;
  // A long arc from A to J, and a bent piece from J to B of about half the tolerance, which is rational.
  const KLOVBSplineDef3D arc = makeCurve({3, 4, Ends::Clamped}, false);
  const KLOVPoint3D a = pointAt(arc, 0.0);
  const KLOVPoint3D joint = pointAt(arc, 1.0);
  KLOVPolygonWeight3D bent;
  bent.add({joint, 1.0, true});
  // The weight 0.4 makes the piece rational. Its ends are about 5.2e-4 apart, so both lie within
  // the tolerance of J, and the tolerance alone cannot tell which end belongs there.
  bent.add({joint + KLOVPoint3D(2e-4, 3e-4, 0.0), 0.4, true});
  bent.add({joint + KLOVPoint3D(5e-4, 1e-4, 1e-4), 1.0, true});
  const KLOVBSpline3D piece(partitionOf(2, {{0, 2}, {1, 2}}), bent, false);
  const KLOVPoint3D b = pointAt(piece, 1.0);

  struct Case {
    bool pieceFirst, arcReversed, pieceReversed;
  };
  for (const auto [pieceFirst, arcReversed, pieceReversed] :
       {Case{false, false, false}, Case{false, false, true}, Case{false, true, false}, Case{false, true, true},
        Case{true, false, false}, Case{true, false, true}, Case{true, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << (pieceFirst ? "piece first" : "arc first")
                                      << (arcReversed ? ", arc reversed" : "")
                                      << (pieceReversed ? ", piece reversed" : ""));
    // Reversing works in place, so each case turns its own copies and the next one starts from the
    // unturned curves.
    KLOVBSpline3D longOne(arc.Copy());
    KLOVBSpline3D shortOne = piece.Copy();
    if (arcReversed) longOne.reverse();
    if (pieceReversed) shortOne.reverse();
    const KLOVBSpline3D merged =
        (pieceFirst ? KLOVBSplineMergeUtil3D(shortOne, longOne) : KLOVBSplineMergeUtil3D(longOne, shortOne))
            .merge(false, kTolerance);
    ASSERT_TRUE(merged.isWellFormed());

    const KLOVPoint3D start = pointAt(merged, 0.0);
    const KLOVPoint3D end = pointAt(merged, 1.0);
    // The merged curve may run from A to B or from B to A, so the end nearer to A decides which
    // comparison applies.
    const bool fromA = start.DistanceTo(a) < end.DistanceTo(a);
    EXPECT_THAT(fromA ? start : end, IsNear(a, 1e-14));
    EXPECT_THAT(fromA ? end : start, IsNear(b, 1e-14));
    // The joint is a breakpoint of full multiplicity, where the curve passes through its control point.
    double nearest = kInfinity;
    for (const Gk_BreakPt& k : merged.knots().breaks()) {
      nearest = std::min(nearest, merged.eval(k.value).GetCoords().DistanceTo(joint));
    }
    // Joining at B instead, or averaging J with B, would leave the curve some 1e-4 or more away
    // from J.
    EXPECT_LE(nearest, 1e-13);
    EXPECT_FALSE(merged.isPeriodic());
  }
}

TEST(Merge, InOrderAveragesTheEndsAsTheyAre) {
  const KLOVBSpline2D first(flatten(curveAlongX(1, {0, 1}, {0, 4})));
  KLOVBSpline2D second(flatten(curveAlongX(1, {5, 7}, {8, 0})));
  second.controlPoints() *= 3.0;
  const KLOVBSpline2D merged = KLOVBSplineMergeUtil2D(first, second).merge(true, 1e-9);
  // The second domain [5, 7] is shifted by -4 to follow on from [0, 1]. The ends at x = 4 and x =
  // 8 are far more than the tolerance apart, yet they are joined, because the order was
  // prescribed.
  EXPECT_EQ(breaksOf(merged.knots()), (Breaks{{0, 1}, {1, 1}, {3, 1}}));
  EXPECT_EQ(merged.controlPoint(0).GetWeight(), 1.0);
  // The average is taken of the weighted coordinates: (4 + 3 * 8) / 2 = 14 with weight (1 + 3) / 2
  // = 2, which is x = 7 and not the midpoint 6.
  EXPECT_THAT(merged.controlPoint(1), IsNear(KLOVWeightPoint2D({7, 0}, 2.0, true), 0.0));
  EXPECT_TRUE(merged.isPeriodic());
}

TEST(Merge, ReportsCurvesThatCannotBeJoined) {
  const KLOVBSpline3D line(curveAlongX(1, {0, 1}, {0, 4}));
  KLOVBSpline3D weightless = line.Copy();
  // A factor of 0 takes away the weight of the end point, so it no longer stands for a place.
  // Copying first keeps the good line whole.
  weightless.controlPoint(1) *= 0.0;
  for (const KLOVBSpline3D& bad : {KLOVBSpline3D(), weightless}) {
    EXPECT_REPORTS(EXPECT_EQ(KLOVBSplineMergeUtil3D(line, bad).merge(false, 1e-9).controlPoints().size(), 0));
  }
}

}  // namespace
}  // namespace klov::test
