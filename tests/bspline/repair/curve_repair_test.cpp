/*
 * Checks the edits that take knots out of a spline curve or move its control points, the judgement
 * of smooth joints, and the starting guess for the parameter of a point. The edit tests build a
 * small curve, run an operation on it and compare dumps or control points with what should be
 * left. The tables fit together through one count: a curve has as many control points as knots,
 * minus the degree, plus one.
 */
#include <functional>
#include <vector>

#include "bspline/repair/KLOVBSplineDiscUtil.h"
#include "bspline/repair/KLOVBSplineUtil.h"
#include "support/allocations.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Util = KLOVBSplineDiscUtil3D;
using Edit = std::function<void(Util&)>;
using Numbers = std::vector<double>;

const Edit kEdits[] = {&Util::makeG0KnotRemoval,  &Util::makeG1KnotRemoval,     &Util::makeG1,
                       &Util::makeG1BezFootTweak, &Util::removeFirstOrderKnots, &Util::fixKnotsMuliplicityAtEnds};

// Builds a new Util for each call, so nothing carries over between operations. The pointer is
// passed on unchecked, which lets the null test reach the operation itself.
void edit(KLOVBSplineDef3D* curve, const Edit& operation) {
  Util util(curve, Gk_Def::FuzzPos);
  operation(util);
}

/// Two quadratic pieces over [0, 1] and [1, 3].
KLOVBSplineDef3D twoPieces(const std::vector<KLOVPoint3D>& positions, bool periodic = false) {
  KLOVPolygonWeight3D points;
  for (const KLOVPoint3D& position : positions) points.add(KLOVWeightPoint3D(position, 1.0, true));
  // Three double knots make six, so degree 2 needs five positions. The knot at 1 is as multiple as
  // the degree, so the curve passes through position 2 there, and positions 1 and 3 set the
  // directions on either side.
  return {partitionOf(2, {{0, 2}, {1, 2}, {3, 2}}), points, periodic};
}

TEST(CurveRepair, RemovesKnotsWithTheirPointsAndSparesOtherHolders) {
  const Edit g0 = &Util::makeG0KnotRemoval;
  const Edit g1 = &Util::makeG1KnotRemoval;
  const Edit ends = &Util::fixKnotsMuliplicityAtEnds;
  const Edit straighten = &Util::removeFirstOrderKnots;
  const Edit g2 = [](Util& util) { util.makeGnKnotRemoval(2); };
  const struct {
    const char* name;
    Edit operation;
    int degree;
    // A control point starts with its own index as x, so pointsLeft names the survivors. In "two
    // jumps", 10 knots of degree 2 carry points 0 to 8; the knots 1 and 2 occur three times, lose
    // one occurrence each, and points 2 and 5 go with them.
    Numbers knots, knotsLeft, pointsLeft;
  } cases[] = {
      {"two jumps", g0, 2, {0, 0, 1, 1, 1, 2, 2, 2, 3, 3}, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 1, 3, 4, 6, 7, 8}},
      {"one knot a call", g0, 1, {0, 1, 1, 1, 2}, {0, 1, 1, 2}, {0, 2, 3, 4}},
      {"ends are no jumps", g0, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 2, 3}},
      {"jump at an unclamped end", g0, 2, {0, 0, 1, 1, 1, 2}, {0, 0, 1, 1, 2}, {0, 1, 2, 4}},
      {"jump that is the whole domain", g0, 3, {0, 1, 1, 1, 1, 2}, {0, 1, 1, 1, 1, 2}, {0, 1, 2, 3}},
      {"ends are no joints", g1, 2, {-1, 0, 0, 1, 1, 2}, {-1, 0, 0, 1, 1, 2}, {0, 1, 2, 3, 4}},
      {"joints only", g1, 2, {0, 0, 1, 1, 2, 3, 3, 3, 4, 4}, {0, 0, 1, 2, 3, 3, 3, 4, 4}, {0, 1, 3, 4, 5, 6, 7, 8}},
      {"corners of a polyline", g1, 1, {0, 1, 2, 3}, {0, 3}, {0, 3}},
      {"corners, not jumps, of a polyline", g1, 1, {0, 1, 2, 2, 3, 4}, {0, 2, 2, 4}, {0, 2, 3, 5}},
      {"no such continuity", g2, 2, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1, 2, 2}, {0, 1, 2, 3, 4}},
      {"over-full end", ends, 2, {0, 0, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 2}},
      {"twice over-full end", ends, 2, {0, 0, 1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 2}},
      {"end that is the whole domain", ends, 2, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 2}},
      {"both ends over-full", ends, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 2, 3}},
      {"polyline", straighten, 1, {0, 1, 2, 3, 5}, {0, 5}, {0, 4}},
      {"over-full polyline", straighten, 1, {0, 0, 2, 5, 5}, {0, 5}, {1, 3}},
      {"no polyline", straighten, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 2}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Numbers indices;
    while (indices.size() + test.degree <= test.knots.size()) indices.push_back(static_cast<double>(indices.size()));
    const KLOVBSplineDef3D holder = curveAlongX(test.degree, test.knots, indices);
    const std::string before = dumpOf(holder);
    // Plain assignment instead of Copy() gives the operation a curve with a second holder, whose
    // dump must be the same afterwards.
    KLOVBSplineDef3D curve = holder;
    edit(&curve, test.operation);
    EXPECT_EQ(dumpOf(curve), dumpOf(curveAlongX(test.degree, test.knotsLeft, test.pointsLeft)));
    EXPECT_EQ(dumpOf(holder), before);
  }
}

TEST(CurveRepair, SmoothingStraightensAPolylineBetweenItsJumps) {
  const KLOVPoint3D corners[] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 1, 0}, {3, 4, 0}, {5, 3, 2}, {6, 5, 0}};
  const auto polyline = [&](const Breaks& breaks, std::initializer_list<int> kept) {
    KLOVPolygonWeight3D points;
    for (const int i : kept) points.add(KLOVWeightPoint3D(corners[i], 1.0, true));
    return KLOVBSplineDef3D(partitionOf(1, breaks), points, false);
  };
  // At degree 1 with these seven knots, knot i belongs to corner i, and the double knot at 3 holds
  // corners 3 and 4, a gap in the line. Smoothing drops the knots 1, 1.5 and 4 with corners 1, 2
  // and 5, but must keep both sides of the gap, which leaves corners 0, 3, 4 and 6.
  KLOVBSplineDef3D curve = polyline({{0, 1}, {1, 1}, {1.5, 1}, {3, 2}, {4, 1}, {6, 1}}, {0, 1, 2, 3, 4, 5, 6});
  const KLOVBSplineDef3D straight = polyline({{0, 1}, {3, 2}, {6, 1}}, {0, 3, 4, 6});
  // Flattened before the edit, so that the 2D operation starts from the unsmoothed line as well.
  KLOVBSplineDef2D flat = flatten(curve);
  edit(&curve, &Util::makeG1);
  EXPECT_EQ(dumpOf(curve), dumpOf(straight));
  KLOVBSplineDiscUtil2D(&flat, Gk_Def::FuzzPos).makeG1();
  EXPECT_EQ(dumpOf(flat), dumpOf(flatten(straight)));
}

TEST(CurveRepair, RemovesNoKnotOfARationalCurve) {
  // With equal weights there would be knots to take: a joint at 1, a jump at 2 and an over-full
  // end at 3. The points lie in order on one line, so a tweak finds no kink to move either.
  KLOVBSplineDef3D curve = curveAlongX(2, {0, 0, 1, 1, 2, 2, 2, 3, 3, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  // Scaling a weighted point changes its weight but not its place, so this one factor makes the
  // curve rational without bending it.
  curve.controlPoint(1) *= 2.0;
  const std::string before = dumpOf(curve);
  for (const Edit& operation : kEdits) edit(&curve, operation);
  EXPECT_EQ(dumpOf(curve), before);
}

TEST(CurveRepair, TweakMovesOnlyAKinkedJoint) {
  KLOVBSplineDef3D kinked = twoPieces({{0, 0, 0}, {1, 0, 0}, {2, 5, 0}, {4, 3, 0}, {5, 0, 0}});
  kinked.controlPoint(2) *= 3.0;
  kinked.controlPoint(3) *= 2.0;
  KLOVBSplineDef2D flat = flatten(kinked);
  KLOVBSplineDiscUtil2D(&flat, Gk_Def::FuzzPos).makeG1();
  // The spans beside the joint are 1 and 2 long, so its neighbours count 2/3 and 1/3. Times their
  // weights 1 and 2 that is 2/3 each, which puts the joint midway between (1, 0) and (4, 3). Its
  // own weight stays 3.
  EXPECT_THAT(flat.controlPoint(2), IsNear(KLOVWeightPoint2D({2.5, 1.5}, 3.0, true), 1e-15));

  // The legs at the joint are about 2.5 and 0.5 long over spans of 1 and 2, so the speed jumps
  // there although the direction hardly does. A smooth direction is enough for the tweak to leave
  // the point alone.
  KLOVBSplineDef3D smooth = twoPieces({{0, 0, 0}, {1, 0, 0}, {3.5, 1e-7, 0}, {4, 0, 0}, {5, 1, 0}});
  const std::string before = dumpOf(smooth);
  edit(&smooth, &Util::makeG1BezFootTweak);
  EXPECT_EQ(dumpOf(smooth), before);
}

TEST(CurveRepair, TweakMovesOnlyASmoothSeam) {
  const struct {
    double lift;
    bool periodic, smooth;
  } cases[] = {{1e-7, true, true}, {0.5, true, false}, {1e-7, false, false}};
  // Joints are moved when they are kinked, but a seam is moved only when it is already smooth, and
  // a curve that is not periodic has no seam to judge.
  for (const auto& test : cases) {
    const KLOVPoint3D seam(0.5, test.lift, 0);
    KLOVBSplineDef3D curve = twoPieces({seam, {3, 0, 0}, {0, 4, 0}, {-3, 0, 0}, seam}, test.periodic);
    EXPECT_EQ(Util(&curve, Gk_Def::FuzzPos).isG1AtSeam(), test.smooth);
    edit(&curve, &Util::makeG1BezFootTweak);
    for (const int end : {0, 4}) {
      // The first span is 1 long and the last is 2, so a smooth seam goes to (2 * 3 + 1 * -3) / 3
      // = 1 on the x axis, and both end points must get that place.
      EXPECT_THAT(curve.controlPoint(end).GetCoords(), IsNear(test.smooth ? KLOVPoint3D(1, 0, 0) : seam, 1e-15));
    }
  }
}

TEST(CurveRepair, JudgesJoints) {
  const std::pair<KLOVPoint3D, bool> cases[] = {
      {{2, 0, 0}, true},         // on the chord
      {{2, 1e-3, 0}, false},     // off it
      {{5, 0, 0}, false},        // on its line, but a cusp
      {{1, 0, 0}, false},        // a leg without direction
      {{1.001, 1e-6, 0}, false}  // near the chord, but at an angle
  };
  for (const auto& [joint, smooth] : cases) {
    KLOVBSplineDef3D curve = twoPieces({{0, 1, 0}, {1, 0, 0}, joint, {4, 0, 0}, {5, 1, 0}});
    EXPECT_EQ(Util(&curve, Gk_Def::FuzzPos).isG1AtAllKnotDegreeMultiplicities(), smooth) << joint;
  }

  // Both neighbours of the joint are the same point, so the chord between them has no length. That
  // counts as not smooth and is reported exactly once.
  KLOVBSplineDef3D spike = twoPieces({{0, 1, 0}, {1, 0, 0}, {2, 2, 0}, {1, 0, 0}, {5, 1, 0}});
  const ReportLog log;
  EXPECT_FALSE(Util(&spike, Gk_Def::FuzzPos).isG1AtAllKnotDegreeMultiplicities());
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].source, "KLOVBSplineDiscUtil3D");
  EXPECT_EQ(log.entries()[0].line, 36);
}

TEST(CurveRepair, LeavesNullEmptyAndBrokenCurvesAlone) {
  KLOVBSplineDef3D empty;
  // Three positions where the partition needs five: the edits must report this and leave the curve
  // as it is.
  KLOVBSplineDef3D broken = twoPieces({{0, 0, 0}, {1, 0, 0}, {2, 5, 0}}, true);
  const std::string before = dumpOf(broken);
  for (const Edit& operation : kEdits) {
    edit(nullptr, operation);
    edit(&empty, operation);
    EXPECT_REPORTS(edit(&broken, operation));
  }
  EXPECT_EQ(dumpOf(broken), before);
  EXPECT_EQ(dumpOf(empty), dumpOf(KLOVBSplineDef3D()));
  // Without a curve the answer is no, whereas an empty curve has no joint that could fail.
  EXPECT_FALSE(Util(nullptr, 1.0).isG1AtAllKnotDegreeMultiplicities());
  EXPECT_TRUE(Util(&empty, 1.0).isG1AtAllKnotDegreeMultiplicities());
}

TEST(InversionStart, IsExactOnARationalPolylineAndAllocatesNothing) {
  const KLOVBSplineDef3D polyline = makeCurve({1, 5, Ends::Clamped}, true);
  for (const double t : sampleParameters(polyline)) {
    const KLOVWeightPoint3D point = polyline.eval(t);
    KLOVWeightPoint3D foot;
    // Starting from NaN makes the comparison below fail if the call never assigns a guess.
    double guess = kNaN;
    const auto allocations =
        countAllocations([&] { guess = KLOVBSplineUtil3D(polyline).guessParameter(point.GetCoords(), &foot); });
    // Where allocations cannot be counted there is no value, and the check passes by default.
    EXPECT_EQ(allocations.value_or(0), 0);
    EXPECT_NEAR(guess, t, 1e-12);
    EXPECT_THAT(foot, IsNear(point, 1e-12));
  }
}

TEST(InversionStart, CopesWithTheEndsAndWithPolygonsWithoutLegs) {
  KLOVWeightPoint2D foot;
  const auto guess = [&](const Numbers& xs) {
    return KLOVBSplineUtil2D(flatten(curveAlongX(2, {1, 1, 3, 3}, xs))).guessParameter({9, 1}, &foot);
  };
  // The query point at x = 9 lies beyond the last control point, so the guess is the upper end of
  // the domain [1, 3] with the foot at 4. When the points coincide there is no leg to project on,
  // and the lower end is taken.
  EXPECT_EQ(guess({0, 1, 4}), 3.0);
  EXPECT_EQ(foot[0], 4.0);
  EXPECT_EQ(guess({2, 2, 2}), 1.0);
  EXPECT_EQ(foot[0], 2.0);
  EXPECT_REPORTS(EXPECT_EQ(KLOVBSplineUtil2D(KLOVBSplineDef2D()).guessParameter({}, &foot), 0.0));
}

}  // namespace
}  // namespace klov::test
