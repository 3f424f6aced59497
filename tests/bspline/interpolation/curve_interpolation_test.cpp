/*
 * Tests the cubic interpolation problem, whose slots hold the points at the breaks with tangents
 * in between, together with the slot numbering and the banded system. A problem is built either
 * from breaks and a point function, by problemThrough, or from a finished curve. In the first case
 * the points go in first, the tangents are estimated from them, and fixTangents runs before
 * bspline solves for the control points. A problem taken from a curve is solved without that step
 * and must give the curve back.
 */
#include <vector>

#include "bspline/interpolation/KLOVBInterp.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Problem = KLOVBInterpWeightPoint3D;
using ::testing::ElementsAreArray;

// The 14 knots make 14 - 3 + 1 = 12 slots: seven points and five tangents, namely one at either
// end, one at the double break and two at the inner triple break.
const Breaks kEveryMultiplicity = {{-1.0, 3}, {0.0, 1}, {0.5, 2}, {2.0, 1}, {2.25, 3}, {3.0, 1}, {5.0, 3}};

template <class Function>
Problem problemThrough(const Breaks& breaks, Function pointAt) {
  const Gk_Partition knots = partitionOf(3, breaks);
  Problem problem(knots, KLOVPolygonWeight3D(knots.n_points(), {}), false, false);
  for (int k = 0; k < knots.n_brk(); ++k) problem.iPoint(k) = pointAt(knots.brk(k));
  for (int k = 0; k < knots.n_brk(); ++k) {
    if (problem.hasMinusTangent(k)) problem.computeMinusTangent(k);
    if (problem.hasPlusTangent(k)) problem.computePlusTangent(k);
  }
  return problem;
}

KLOVWeightPoint3D onSpiral(double t) { return {{std::cos(t), std::sin(t), t}, 1.5 + 0.2 * std::sin(3 * t), true}; }

std::vector<Named<KLOVBSplineDef3D>> cubics() {
  std::vector<Named<KLOVBSplineDef3D>> curves = sampleCurves();
  std::erase_if(curves, [](const auto& sample) { return sample.shape.degree() != 3; });
  for (const int spans : {1, 2, 9}) curves.push_back({"cycle", makeCurve({3, spans, Ends::Periodic}, true)});
  // The period is 4: knot -1 is 3 moved back, knot 5 is 1 moved on, and the first two points, 1
  // and 4, return as the last two.
  curves.push_back({"double seam", curveAlongX(3, {-1, 0, 0, 1, 3, 4, 4, 5}, {1, 4, 9, -2, 1, 4}, true)});
  // The fourfold knot at 1 cuts the curve in two: the left piece ends at 3 and the right one
  // starts at 7.
  curves.push_back({"jump", curveAlongX(3, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, {0, 1, 4, 3, 7, 9, 8, 2})});
  return curves;
}

TEST(InterpPartition, PlacesThePointsAmongTheTangents) {
  // The expected numbers are the slots of the points. With a double middle break the slots run
  // point, tangent, tangent, point, tangent, point, which gives 0, 3, 5.
  const std::pair<Breaks, std::vector<int>> cases[] = {
      {{{0, 3}, {1, 3}}, {0, 3}},
      {{{0, 3}, {1, 1}, {2, 1}, {3, 3}}, {0, 2, 3, 5}},
      {{{0, 3}, {1, 2}, {3, 3}}, {0, 3, 5}},
      {{{0, 3}, {1, 3}, {2, 3}}, {0, 3, 6}},
  };
  for (const auto& [breaks, indices] : cases) {
    const Gk_InterpPartition knots(partitionOf(3, breaks), false);
    EXPECT_THAT(knots.indices(), ElementsAreArray(indices));
    EXPECT_EQ(knots.system().nRow(), indices.back() + 1);
  }
}

TEST(TriDiagSys, WritesItsRowsAsABand) {
  Gk_TriDiagSys system(partitionOf(3, {{0, 3}, {1, 2}, {4, 3}}), false);
  // There are six rows, so -1 and 6 name none, yet removing them still succeeds. Of rows 1 to 4,
  // the tangent rows read 0 1 0 and pass their slot on as a control point. Row 3 is the point at
  // the double knot 1, between the knots 0 and 4: it lies a quarter of the way along, hence 0.75
  // and 0.25.
  for (const int row : {-1, 6, 5, 0}) EXPECT_TRUE(system.remove(row));
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  system.debug(out);
  EXPECT_EQ(text.str(), "0 1 0\n0 1 0\n      0.75 0.25 0\n            0 1 0\n");
}

TEST(CurveInterpolation, PassesThroughItsPointsWithItsTangents) {
  Problem problem = problemThrough(kEveryMultiplicity, onSpiral);
  // Keeps the tangents as they were estimated, because fixTangents rewrites their slots.
  Problem tangents = problem.Copy();
  problem.fixTangents();
  const KLOVBSplineDef3D curve = problem.bspline();
  for (int k = 0; k < curve.knots().n_brk(); ++k) {
    const double t = problem.paramValue(k);
    EXPECT_THAT(curve.eval(t), IsNear(onSpiral(t), 1e-14));
    if (problem.hasMinusTangent(k)) {
      // At a break the derivative is the one from the right, so the left one is read a small step
      // earlier, and the step costs some accuracy.
      EXPECT_THAT(curve.evalDeriv(t - 1e-9, 1)[1], IsNear(tangents.minusTangent(k), 1e-7));
    }
    if (problem.hasPlusTangent(k)) {
      EXPECT_THAT(curve.evalDeriv(t, 1)[1], IsNear(tangents.plusTangent(k), 1e-13));
    }
  }
  problem.unFixTangents();
  EXPECT_TRUE(problem.interpolationPoints().IsWithinTolerance(tangents.interpolationPoints(), 1e-13));
}

TEST(CurveInterpolation, ReproducesAParabolaAndBetweenTwoPointsALine) {
  // Three or more points determine a parabola, but two give only their chord, so the second case
  // has no bend.
  const std::pair<Breaks, double> cases[] = {{kEveryMultiplicity, 1.0}, {{{1, 3}, {3, 3}}, 0.0}};
  for (const auto& [breaks, curvature] : cases) {
    const auto truth = [bend = curvature](double t) { return KLOVWeightPoint3D({t, bend * t * t, 2 - t}, 1.0, true); };
    Problem problem = problemThrough(breaks, truth);
    problem.fixTangents();
    const KLOVBSplineDef3D curve = problem.bspline();
    for (const double t : sampleParameters(curve)) EXPECT_THAT(curve.eval(t), IsNear(truth(t), 1e-14));
  }
}

TEST(CurveInterpolation, TheProblemOfACurveHoldsItsPointsAndGivesItBack) {
  for (const auto& [name, curve] : cubics()) {
    SCOPED_TRACE(name);
    Problem problem(curve);
    const Gk_Partition& knots = curve.knots();
    // Breaks of the problem count from the start of the curve's domain, not from the first knot.
    // The curve with a jump is left out, since it has two positions at one break.
    for (int k = 0; knots.HasValidKnotMultiplicities() && k <= knots.end() - knots.begin(); ++k) {
      EXPECT_THAT(problem.iPoint(k), IsNear(curve.eval(knots.brk(knots.begin() + k)), 1e-14));
    }
    EXPECT_TRUE(problem.bspline().controlPoints().IsWithinTolerance(curve.controlPoints(), 1e-12));
    EXPECT_EQ(problem.bspline().isPeriodic(), curve.isPeriodic());
  }
}

TEST(CurveInterpolation, GivesBackTheCubicsOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& curve : models().curves) {
    if (curve.def.degree() != 3) continue;
    EXPECT_THAT(Problem(curve.def).bspline(), HasShapeOf(curve.def, 1e-9));
  }
}

TEST(CurveInterpolation, APeriodicProblemNeedsOnlyOnePeriodOfPoints) {
  const KLOVBSplineDef3D curve = makeCurve({3, 7, Ends::Periodic}, true);
  Problem problem(curve);
  // These slots repeat the seam. NaN spreads through any arithmetic that uses it, so a matching
  // shape shows that the solution does not depend on them.
  problem.minusTangent(0) = problem.iPoint(7) = problem.plusTangent(7) = KLOVWeightPoint3D(kNaN);
  EXPECT_THAT(problem.bspline(), HasShapeOf(curve, 1e-13));
}

TEST(CurveInterpolation, MapsItsSolutionAndNothingElse) {
  for (const auto& [name, curve] : cubics()) {
    for (const Gk_LinMap& map : {Gk_LinMap(2.0, 1.0), Gk_LinMap(-0.5, 3.0)}) {
      SCOPED_TRACE(name);
      const KLOVBSplineDef3D before = curve.Copy();
      KLOVBSplineDef3D expected = curve.Copy();
      expected.apply(map);

      Problem problem(curve);
      // A plain copy, not a Copy(), and still it has to keep the old solution when the problem is
      // mapped.
      const Problem holder = problem;
      const KLOVBSplineDef3D earlier = problem.bspline();
      problem.apply(map);
      EXPECT_THAT(problem.Copy().bspline(), HasShapeOf(expected, 1e-12));
      problem.reparametrize({10.0, 20.0});
      EXPECT_THAT(problem.domain(), IsDomain(10.0, 20.0));
      for (const auto& other : {curve, earlier, holder.bspline()}) EXPECT_THAT(other, HasShapeOf(before, 1e-12));
    }
  }
}

TEST(CurveInterpolation, IsLinearInItsSlots) {
  const KLOVBSplineDef3D a = makeCurve({3, 5, Ends::Clamped}, false);
  const KLOVBSplineDef3D b = makeCurve({3, 5, Ends::Clamped}, true);
  // With A and B for the two curves this is (3A + B - A) / 4 = (2A + B) / 4. It carries over to
  // the curve because the control points depend linearly on the slots.
  Problem problem(a);
  (((problem *= 3.0) += Problem(b)) -= Problem(a)) /= 4.0;
  EXPECT_THAT(problem.bspline().eval(1.0), IsNear((a.eval(1.0) * 2.0 + b.eval(1.0)) / 4.0, 1e-14));
}

TEST(CurveInterpolation, ReportsBadProblemsAndChangesNothing) {
  const Gk_Partition bezier = partitionOf(3, {{0, 3}, {1, 3}});
  const KLOVPolygonWeight3D three(3, onSpiral(1.0));
  // The second problem has three slots where its knots call for 3 + 3 - 3 + 1 = 4. The third has
  // the right number, 2 + 2 - 2 + 1 = 3, but is not cubic.
  for (Problem problem : {Problem(), Problem(bezier, three, false, false),
                          Problem(partitionOf(2, {{0, 2}, {1, 2}}), three, true, false)}) {
    const std::string before = dumpOf(problem);
    EXPECT_REPORTS(problem.computeBeginTangent());
    EXPECT_REPORTS(problem.computeEndTangent());
    EXPECT_REPORTS(problem.fixTangents());
    EXPECT_REPORTS(EXPECT_EQ(problem.bspline().controlPoints().size(), 0));
    EXPECT_EQ(dumpOf(problem), before);
  }
  Problem problem = problemThrough(kEveryMultiplicity, onSpiral);
  const std::string before = dumpOf(problem);
  EXPECT_REPORTS(problem.computeMinusTangent(0));
  EXPECT_REPORTS(problem.computePlusTangent(6));
  // A bad index still yields something that can be assigned to, and the value must not end up in a
  // slot.
  EXPECT_REPORTS(problem.plusTangent(-1) = onSpiral(9.0));
  EXPECT_EQ(dumpOf(problem), before);
}

}  // namespace
}  // namespace klov::test
