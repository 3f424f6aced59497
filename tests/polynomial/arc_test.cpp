/*
 * Checks GLIB_PP_Arc, a polynomial arc kept as power coefficients over an interval, against
 * independent references: de Casteljau evaluation, dense sampling and closed forms. Two small
 * arcs, a segment and a parabola, serve wherever exact numbers are wanted, and random arcs cover
 * the rest. Bad input is expected to be reported and answered with a fallback value, while an arc
 * whose interval has shrunk to nothing throws from evaluation and inversion.
 */
#include <cmath>
#include <numbers>

#include "arc_helpers.h"
#include "base/gk_exception.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using std::unique_ptr;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pointwise;

// With s = (t − 10) / 10 this is (2s, 4s), so its coefficients are 0, 0, 2, 4.
GLIB_PP_Arc segment() { return bezierArc(10, 20, {{0, 0}, {2, 4}}); }
// In powers of s this is x = 2s, y = 4s − 4s², with its peak (1, 1) at s = 0.5. Many expected
// values below rest on these two formulas.
GLIB_PP_Arc parabola() { return bezierArc(0, 1, {{0, 0}, {1, 2}, {2, 0}}); }

PointList randomPoints(int degree, Random& random) {
  PointList points(degree + 1);
  for (auto& point : points) point = {random.uniform(-5, 5), random.uniform(-5, 5), random.uniform(-5, 5)};
  return points;
}

// Each pass overwrites point i from points i and i + 1, and i + 1 still holds its value from the
// pass before, so no second array is needed.
GLIB_Point deCasteljau(GLIB_Bez_CntrPts points, double s) {
  for (int n = points.degree; n > 0; --n) {
    for (int i = 0; i < n; ++i) points.SetPoint(points.GetPoint(i) * (1 - s) + points.GetPoint(i + 1) * s, i);
  }
  return points.GetPoint(0);
}

TEST(PowerArc, EveryConstructorGivesTheSameCoefficients) {
  const double x[] = {0, 2, 0};
  const double y[] = {0, 4, -4};
  const GLIB_PP_Arc source = parabola();
  const unique_ptr<GLIB_Point_Array> array(source.GetArcCoeffs());
  // All four calls describe the parabola: as a copy, as interleaved coefficients, as one array per
  // coordinate, and as an array of points. Interleaved means both coordinates of a power stand
  // together: (0, 0), (2, 4), (0, −4).
  for (GLIB_PP_Arc* made :
       {GLIB_PP_Arc::Create_GLIB_PP_Arc(source), GLIB_PP_Arc::Create_GLIB_PP_Arc(2, 0, 1, false, 2, source.GetCoeff()),
        GLIB_PP_Arc::Create_GLIB_PP_Arc(2, 0, 1, false, x, y, nullptr, nullptr),
        GLIB_PP_Arc::Create_GLIB_PP_Arc(0, 1, false, array.get())}) {
    const unique_ptr<GLIB_PP_Arc> arc(made);
    EXPECT_THAT(arc->coefficients(), ElementsAre(0, 0, 2, 4, 0, -4));
    EXPECT_THAT(std::span(unique_ptr<double[]>(arc->GetYCoeff()).get(), 3), ElementsAre(0, 4, -4));
    EXPECT_FALSE(arc->IsDegenerate());
  }

  // An arc of degree 0 is held as a linear one with zero slope, so two more coefficients appear.
  // SetStartCoeff answers 1 and changes nothing when the dimension is wrong; with the right one it
  // answers 0 and replaces only the constant term, here by the first two values of y.
  const double constant[] = {3, 5};
  GLIB_PP_Arc point(0, 0, 1, false, 2, constant);
  EXPECT_THAT(point.coefficients(), ElementsAre(3, 5, 0, 0));
  EXPECT_TRUE(point.IsDegenerate());
  EXPECT_EQ(point.SetStartCoeff(3, y), 1);
  EXPECT_EQ(point.SetStartCoeff(2, y), 0);
  EXPECT_THAT(point.coefficients(), ElementsAre(0, 4, 0, 0));
}

TEST(PowerArc, KeepsItsShapeThroughEveryConversion) {
  Random random;
  for (int degree = 1; degree <= 9; ++degree) {
    SCOPED_TRACE(degree);
    const PointList points = randomPoints(degree, random);
    const GLIB_PP_Arc arc = bezierArc(10, 20, points);
    const unique_ptr<GLIB_Bez_CntrPts> raised(arc.GetBezCntrPts(degree + 2));
    const unique_ptr<GLIB_Bez_CntrPts> part(arc.GetBezCntrPts(12, 18, 0));
    // The interval [10, 20] is 10 long, and 1e9 + 2 lies 99,999,999 such lengths past 12. The cut
    // is therefore expected to be the one from 12 to 18, value for value.
    const unique_ptr<GLIB_Bez_CntrPts> laterPart(arc.GetBezCntrPts(1e9 + 2, 1e9 + 8, 0));
    const unique_ptr<GLIB_PP_Arc> piece(arc.MakePPArc(12, 18));
    GLIB_PP_Arc reversed = arc;
    reversed.Reverse();
    ASSERT_EQ(raised->degree, degree + 2);
    EXPECT_THAT(laterPart->values(), ElementsAreArray(part->values()));
    for (const double s : {0.0, 0.3, 0.85, 1.0}) {
      const GLIB_Point expected = deCasteljau(bezierPoints(points), s);
      EXPECT_THAT(arc.Eval(10 + 10 * s), IsNear(expected, 1e-10));
      // Reversal negates the parameter: what lay at 10 now lies at −10, and what lay at 20 at −20.
      EXPECT_THAT(reversed.Eval(-10 - 10 * s), IsNear(expected, 1e-9));
      EXPECT_THAT(deCasteljau(*raised, s), IsNear(expected, 1e-10));
      EXPECT_THAT(deCasteljau(*part, s), IsNear(arc.Eval(12 + 6 * s), 1e-10));
      // The piece is addressed by shares of the source interval: 12 is 0.2 of the way from 10 to
      // 20, and 18 is 0.8.
      EXPECT_THAT(piece->Eval(0.2 + 0.6 * s), IsNear(arc.Eval(12 + 6 * s), 1e-10));
    }
  }
}

// The part cut away is only 9e-6 of the interval. Were it rounded off, the first control point
// would be 0 and not 0.009, since here the coordinate equals the parameter.
TEST(PowerArc, CutsOffEvenASliver) {
  const unique_ptr<GLIB_Bez_CntrPts> piece(bezierArc(0, 1000, {{0}, {1000}}).GetBezCntrPts(0.009, 1000, 0));
  EXPECT_THAT(std::span(piece->pts, 2), Pointwise(DoubleNear(1e-12), {0.009, 1000.0}));
}

// At t = 15 the normalised s is 0.5, and 1 + s + s² + s³ + s⁴ has the derivatives 3.25, 8, 18 and
// 24 there. They are not divided by powers of the interval's length 10.
TEST(PowerArc, DerivativesAreThoseOfTheNormalisedParameter) {
  const double coeffs[] = {1, 1, 1, 1, 1};
  const GLIB_PP_Arc arc(4, 10, 20, false, 1, coeffs);
  std::vector<GLIB_Point> derivatives(5, glibPoint({7, 7}));
  // Five derivatives are more than degree 4 allows, so the call must refuse before it writes. The
  // 7s show what was touched: the arc has one dimension, so even a successful call leaves the
  // second coordinate alone, and the fifth point too.
  EXPECT_REPORTS(EXPECT_FALSE(arc.EvalDeriv(15, 5, derivatives.data())));
  EXPECT_EQ(derivatives[0], glibPoint({7, 7}));
  ASSERT_TRUE(arc.EvalDeriv(15, 4, derivatives.data()));
  EXPECT_THAT(derivatives, ElementsAre(glibPoint({3.25, 7}), glibPoint({8, 7}), glibPoint({18, 7}), glibPoint({24, 7}),
                                       glibPoint({7, 7})));
  // A parameter outside the interval is reported, yet the derivatives are still given.
  EXPECT_REPORTS(EXPECT_TRUE(arc.EvalDeriv(21, 1, derivatives.data())));
}

TEST(PowerArc, TransformsItsCartesianShape) {
  // Points of a rational arc are stored multiplied by their weight, with the weight last. The
  // middle point (w, w, w) thus stands for (1, 1) with weight √½, which makes the arc a quarter
  // circle.
  const double w = std::sqrt(0.5);
  const struct {
    const char* name;
    GLIB_PP_Arc arc;
    KLOVMorph3D morph;
  } cases[] = {
      {"plane", parabola(), {KLOVAffine3D({0, 0, 1}, 0.7), {10, -3, 0}, 2}},
      {"rational plane", bezierArc(0, 1, {{1, 0, 1}, {w, w, w}, {0, 1, 1}}, true), {{}, {10, 0, 4}, 2}},
      {"rational space",
       bezierArc(0, 1, {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}}, true),
       {KLOVAffine3D({1, 2, 3}, 0.7), {10, -3, 4}, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int spatial = c.arc.GetDim() - c.arc.IsRational();
    GLIB_PP_Arc moved = c.arc;
    moved.apply(c.morph);
    for (const double t : {0.0, 0.4, 1.0}) {
      // The reference divides by the weight, maps the Cartesian point and multiplies again,
      // because a translation applied straight to weighted coordinates would be wrong wherever the
      // weight is not 1. The weight itself must come through unchanged.
      GLIB_Point expected = c.arc.Eval(t);
      const double weight = c.arc.IsRational() ? expected[spatial] : 1.0;
      KLOVPoint3D position;
      for (int d = 0; d < spatial; ++d) position[d] = expected[d] / weight;
      for (int d = 0; d < spatial; ++d) expected[d] = c.morph.mapPoint(position)[d] * weight;
      EXPECT_THAT(moved.Eval(t), IsNear(expected, 1e-14));
    }
  }
}

TEST(PowerArc, InversionFindsTheNearestPointFromAnyStart) {
  Random random;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    PointList points = randomPoints(1 + trial % 7, random);
    if (trial % 5 == 0 && points.size() > 3) points[1] = points[0];  // the arc starts at rest
    const GLIB_PP_Arc arc = bezierArc(-3, 400, points);
    // Every fourth trial draws its point from the first few percent of the interval, where some
    // arcs barely move.
    const double own = trial % 4 == 0 ? random.uniform(-3, 10) : random.uniform(-3, 400);
    for (const GLIB_Point& q : {arc.Eval(own), GLIB_Point(random.point(6))}) {
      GLIB_Point foot;
      // Odd trials give no start; even ones give one that may lie far outside [−3, 400]. Neither
      // may change how near the foot is.
      const double t = trial % 2 ? arc.Invert(q, &foot) : arc.Invert(q, random.uniform(-100, 500), &foot);
      EXPECT_TRUE(-3 <= t && t <= 400);
      EXPECT_THAT(foot, IsNear(arc.Eval(t), 1e-11));
      EXPECT_LE((foot - q).Length(), std::min(denseDistance(arc, q, 500), (arc.Eval(own) - q).Length()) + 1e-9);
    }
  }
}

TEST(PowerArc, InversionTellsTheSidesOfAHairpinApart) {
  // x = 1000 (s − 0.54)², y = s: the turn lies between two of the twelve samples.
  const double x[] = {291.6, -1080, 1000};
  const double y[] = {0, 1, 0};
  const GLIB_PP_Arc hairpin(2, 0, 1, false, x, y, nullptr, nullptr);
  // The points at 0.51 and 0.57 share x = 0.9 and differ only by 0.06 in y, so a search that
  // settles on the wrong side of the turn misses the parameter by 0.06.
  for (const double t : {0.51, 0.53, 0.55, 0.57}) {
    for (const double start : {0.0, 1.0}) EXPECT_NEAR(hairpin.Invert(hairpin.Eval(t), start, nullptr), t, 1e-9);
  }
}

TEST(PowerArc, InversionKeepsToItsStartAmongEquals) {
  // The height 0.75 is reached at 0.25 and at 0.75, so the start decides. The height 5 is never
  // reached, and the answer is the peak at 0.5, where the arc comes nearest to it.
  EXPECT_NEAR(parabola().InvertForValue(1, 0.75, 0.1), 0.25, 1e-12);
  EXPECT_NEAR(parabola().InvertForValue(1, 0.75, 0.9), 0.75, 1e-12);
  EXPECT_NEAR(parabola().InvertForValue(1, 5.0), 0.5, 1e-12);
  // Both ends are equally far from (1, −9), and nearer to it than the peak is; the start 0.95
  // picks the right one.
  EXPECT_EQ(parabola().Invert(glibPoint({1, -9}), 0.95, nullptr), 1.0);
  // The guess projects onto the chord and is not clamped: (3, 1) · (2, 4) / 20 = 0.5 gives 15,
  // while (4, 8) gives 2, hence 30. Invert keeps to the interval and stops at 20.
  EXPECT_DOUBLE_EQ(segment().GuessParam(glibPoint({3, 1})), 15.0);
  EXPECT_DOUBLE_EQ(segment().GuessParam(glibPoint({4, 8})), 30.0);
  EXPECT_EQ(segment().Invert(glibPoint({4, 8}), nullptr), 20.0);
}

TEST(PowerArc, SnappingMovesOnePointAndKeepsTheOtherEnd) {
  Random random;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const GLIB_PP_Arc arc = bezierArc(2, 5, randomPoints(1 + trial % 4, random));
    const GLIB_Point shift = random.point(0.1);

    GLIB_PP_Arc snapped = arc;
    EXPECT_TRUE(snapped.SnapStartTo(startPoint(arc) + shift));
    EXPECT_THAT(startPoint(snapped), IsNear(startPoint(arc) + shift, 1e-13));
    EXPECT_THAT(endPoint(snapped), IsNear(endPoint(arc), 1e-13));

    snapped = arc;
    // Snapping the end may be declined, and then the end must stay where it was. The start is
    // compared with tolerance 0 in either case.
    const bool moved = snapped.SnapEndTo(endPoint(arc) + shift);
    EXPECT_THAT(startPoint(snapped), IsNear(startPoint(arc), 0.0));
    EXPECT_THAT(endPoint(snapped), IsNear(moved ? endPoint(arc) + shift : endPoint(arc), 1e-13));

    snapped = arc;
    const GLIB_Point q = arc.Eval(random.uniform(2, 5)) + shift;
    EXPECT_TRUE(snapped.SnapTo(q, nullptr));
    // The parameter comes from the arc before the snap, since that is where the snap takes hold;
    // the snapped arc has another shape and could invert elsewhere.
    EXPECT_THAT(snapped.Eval(arc.Invert(q, nullptr)), IsNear(q, 1e-13));
  }
}

TEST(PowerArc, OnlyACurvedArcInSpaceDeclinesAFarPointBehindItsEnd) {
  const PointList curved = {{0, 1, 0}, {1, 0, 0}, {2, 0, 0}};
  // The arc arrives at (2, 0, 0) heading along +x, so −8 lies ten units behind its end. The same
  // distance counts for nothing on a straight arc, and a step back of 5e-6 is small enough to be
  // taken.
  EXPECT_FALSE(bezierArc(0, 1, curved).SnapEndTo(glibPoint({-8, 0, 0})));
  EXPECT_TRUE(bezierArc(0, 1, curved).SnapEndTo(glibPoint({8, 0, 0})));
  EXPECT_TRUE(bezierArc(0, 1, curved).SnapEndTo(glibPoint({2 - 5e-6, 0, 0})));
  EXPECT_TRUE(bezierArc(0, 1, {{1, 0, 0}, {2, 0, 0}}).SnapEndTo(glibPoint({-8, 0, 0})));

  GLIB_PP_Arc plane = parabola();
  EXPECT_TRUE(plane.SnapEndTo(glibPoint({-1, 6})));
  // The constant term stays, so the start does too, and the rest must add up to the new end: 1 − 2
  // = −1 and 6 + 0 = 6.
  EXPECT_THAT(plane.coefficients(), ElementsAre(0, 0, 1, 6, -2, 0));
}

TEST(PowerArc, MeasuresAgreeWithClosedForms) {
  // Two chords through (0, 0), (1, 1) and (2, 0) are √2 long each.
  EXPECT_DOUBLE_EQ(parabola().Length(2), 2 * std::numbers::sqrt2);
  EXPECT_EQ(parabola().Length(0), 0.0);
  EXPECT_NEAR(parabola().FindCurvedLength(), std::sqrt(5.0) + std::asinh(2.0) / 2, 2e-4);
  // The area is the integral of y dx: 4s · 2 ds over the whole segment gives 4, negated because
  // the limits run backwards. For the cubic, 18s²(1 − s)² integrates to 0.6, and the half from 0.5
  // is 0.3 by symmetry.
  EXPECT_DOUBLE_EQ(segment().GetUArea(20, 10), -4.0);
  EXPECT_NEAR(bezierArc(0, 1, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}).GetUArea(0.5, 1), 0.3, 1e-14);
  // This box reaches up to y = 2, the middle control point, while FindBound gives the true range
  // of the curve itself, which ends at 1.
  EXPECT_THAT(std::span(unique_ptr<double[]>(parabola().GetVol()).get(), 6), ElementsAre(0, 2, 0, 2, 0, 0));
  const unique_ptr<GLIB_Interval[]> half(parabola().FindBound(0.5, 1));
  EXPECT_THAT((std::vector{half[0].min, half[0].max, half[1].min, half[1].max}), ElementsAre(1, 2, 0, 1));
}

TEST(PowerArc, ReportsBadDataAndGoesOn) {
  const double values[] = {1, kNaN, 3, 4};
  const GLIB_Point origin(2);
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Arc(1, 0, 1, false, 2, values).Eval(0.5), origin));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Arc(-3, 0, 1, false, 2, values).Eval(0.5), origin));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Arc(1, 0, 1, false, 2, nullptr).Eval(0.5), origin));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Arc(1, 0, 1, false, -2, values).GetDim(), 0));
  // A missing x array is reported, but the y values are still used: y starts at 3.
  EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Arc(1, 0, 1, false, nullptr, values + 2, nullptr, nullptr).Eval(0)[1], 3));

  GLIB_PP_Arc arc = segment();
  GLIB_Point small(1);
  EXPECT_REPORTS(EXPECT_EQ(arc.Eval(kNaN), origin));
  EXPECT_REPORTS(EXPECT_FALSE(arc.EvalDeriv(15, 1, &small)));
  EXPECT_REPORTS(EXPECT_EQ(unique_ptr<double[]>(arc.GetWCoeff())[1], 0.0));
  EXPECT_REPORTS(EXPECT_EQ(arc.GetBezCntrPts(20, kInfinity, 0), nullptr));
  EXPECT_REPORTS(EXPECT_EQ(arc.Invert(glibPoint({kNaN, 0}), nullptr), 10.0));
  EXPECT_REPORTS(EXPECT_FALSE(arc.SnapTo(small, nullptr)));
  EXPECT_REPORTS(arc.apply(KLOVMorph3D(kNaN)));
  // None of the refused calls above may have altered the arc.
  EXPECT_THAT(arc.coefficients(), ElementsAre(0, 0, 2, 4));

  // Start and end are now both 10, so no normalised parameter exists. Evaluation and inversion
  // throw, whereas the area is simply 0.
  arc.SetEndParam(10);
  EXPECT_THAT([&] { arc.Eval(10); }, testing::ThrowsMessage<Gk_Exception>(testing::StrEq("bad curve data")));
  EXPECT_THROW(arc.Invert(origin, nullptr), Gk_Exception);
  EXPECT_EQ(arc.GetUArea(10, 20), 0.0);
}

TEST(PowerArc, DumpsItsFields) {
  // Each coefficient line runs the index and the value together: 22 is index 2 with value 2, and
  // 34 is index 3 with value 4.
  EXPECT_EQ(dumpOf(segment()),
            "m_StartParam\t: 10\nm_EndParam\t\t: 20\nm_Degree\t\t: 1\nm_Dim\t\t\t: 2\nm_IsRational\t: 0\n"
            "m_pCoeffs\t\t: 00\nm_pCoeffs\t\t: 10\nm_pCoeffs\t\t: 22\nm_pCoeffs\t\t: 34\n"
            "Start Point    : 0\t0\t\nEnd Point      : 2\t4\t\n"
            "Start Point Derivative\t: 2\t4\t\nEnd Point Derivative\t: 2\t4\t\n\n");
}

}  // namespace
}  // namespace klov::test
