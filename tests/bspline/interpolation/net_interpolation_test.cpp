/*
 * Tests bicubic interpolation over a grid of breaks, where tangents are estimated, fixed and
 * unfixed for one direction at a time. A surface with known derivatives checks the estimated
 * tangents and twists as well as the solution, whichever direction comes first. Nets turned into
 * problems must come back unchanged, with no two rows sharing points, and must follow linear maps
 * of their parameters. Problems whose rows do not fit the knots must be reported and left as they
 * were.
 */
#include <vector>

#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Problem = KLOVBInterpNetWeightPoint3D;

std::vector<KLOVBSplineNetDef3D> bicubics() {
  return {makeNet({3, 4, Ends::Clamped}, {3, 2, Ends::Clamped}, true),
          makeNet({3, 5, Ends::Periodic}, {3, 3, Ends::Unclamped}, true),
          makeNet({3, 1, Ends::Clamped}, {3, 2, Ends::Periodic}, false)};
}

// With the flag false the coordinates are stored as given, not multiplied by the weight, so all
// four components are polynomials of degree two at most in u and in v. Over the tested range the
// weight stays at 6 or more.
KLOVWeightPoint3D biquadratic(double u, double v) { return {{u, v - u * u, u * u * v * v}, 9.0 + u * v, false}; }

// Break 2 is triple in both directions, so it has a tangent on either side, and the stretches
// before and after it are estimated separately.
void estimateTangents(Problem& problem, bool inU) {
  problem.computeBeginTangent(inU);
  problem.computeEndTangent(inU);
  problem.computeMinusTangent(inU, 2);
  problem.computePlusTangent(inU, 2);
}

TEST(NetInterpolation, ReproducesABiquadraticInEitherOrder) {
  // Each stretch between triple breaks holds at least three breaks, as many as a parabola needs
  // for exact tangents.
  const Gk_Partition u = partitionOf(3, {{0, 3}, {0.5, 1}, {2, 3}, {2.5, 1}, {3, 3}});
  const Gk_Partition v = partitionOf(3, {{-1, 3}, {0, 1}, {0.25, 3}, {1, 1}, {1.5, 1}, {2, 3}});
  for (const bool uFirst : {true, false}) {
    // One row in every place, as a careless caller would fill a net.
    const KLOVPolygonNetWeight3D rows(u.n_points(), KLOVPolygonWeight3D(v.n_points(), {}));
    // The problem has to give each row its own points. If the rows stayed shared, writing the
    // points of one u break would overwrite those of the others.
    Problem problem(u, v, rows, false, false);
    for (int k = 0; k < u.n_brk(); ++k) {
      for (int l = 0; l < v.n_brk(); ++l) problem.iPoint(k, l) = biquadratic(u.brk(k), v.brk(l));
    }
    for (const bool inU : {uFirst, !uFirst}) estimateTangents(problem, inU);
    // At u = 2, v = -1 the u derivative is {1, -2u, 2uv²} = {1, -4, 4} with weight v = -1. The
    // next two, at u = 2, v = 0.25, are the v derivative, where 2u²v = 2, and the mixed
    // derivative, where 4uv = 2.
    EXPECT_THAT(problem.northTangent(2, 0), IsNear(KLOVWeightPoint3D({1, -4, 4}, -1, false), 1e-13));
    EXPECT_THAT(problem.westTangent(2, 2), IsNear(KLOVWeightPoint3D({0, 1, 2}, 2, false), 1e-13));
    EXPECT_THAT(problem.southEastTangent(2, 2), IsNear(KLOVWeightPoint3D({0, 0, 2}, 1, false), 1e-13));

    for (const bool inU : {true, false}) problem.fixTangents(inU);
    // Undoing one direction while the other stays fixed, and then fixing it again, must lead back
    // to the same net.
    problem.unFixTangents(uFirst);
    problem.fixTangents(uFirst);
    const KLOVBSplineNetDef3D net = problem.bsplineNet();
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      EXPECT_THAT(net.eval(uv), IsNear(biquadratic(uv[0], uv[1]), 1e-13));
    }
  }
}

TEST(NetInterpolation, TheProblemOfANetGivesItBackAndLeavesItAlone) {
  for (const KLOVBSplineNetDef3D& net : bicubics()) {
    const std::string before = dumpOf(net);
    Problem problem(net);
    EXPECT_THAT(problem.iPoint(0, 0), IsNear(net.eval(net.span().low()), 1e-14));
    const KLOVBSplineNetDef3D solved = problem.bsplineNet();
    EXPECT_TRUE(solved.controlNet().IsWithinTolerance(net.controlNet(), 1e-12));
    EXPECT_FALSE(hasAliasedRows(solved.controlNet()));
    EXPECT_FALSE(hasAliasedRows(problem.nestedInterp().bspline().controlPoints()));
    EXPECT_EQ(dumpOf(net), before);

    // slot() turns a u break into the row that holds its points. Interpolated in v alone, that row
    // gives the surface's curve along its low u edge.
    const KLOVPoint2D uv(net.span().low()[0], net.vKnots().domain().locate(0.3));
    EXPECT_THAT(problem.vBInterp(problem.uKnots().slot(0)).bspline().eval(uv[1]), IsNear(net.eval(uv), 1e-13));
  }
}

TEST(NetInterpolation, GivesBackTheBicubicsOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelSurface& surface : models().surfaces) {
    if (surface.def.uDegree() != 3 || surface.def.vDegree() != 3) continue;
    EXPECT_THAT(Problem(surface.def).bsplineNet(), HasShapeOf(surface.def, 1e-9));
  }
}

TEST(NetInterpolation, MapsItsSolutionAndNothingElse) {
  // The last flag swaps u and v, which is why the periodicities below change places for such maps.
  // The negative slopes reverse a direction.
  const Gk_BiLinMap maps[] = {
      {{2, 1}, {-3, 0.5}, false}, {{-2, 1}, {3, 0.5}, false}, {{2, 1}, {-3, 0.5}, true}, {{-2, 1}, {3, 0.5}, true}};
  for (const KLOVBSplineNetDef3D& net : bicubics()) {
    for (const Gk_BiLinMap& map : maps) {
      Problem problem(net);
      const Problem holder = problem;
      problem.apply(map);
      const KLOVBSplineNetDef3D mapped = problem.bsplineNet();
      for (const KLOVPoint2D& uv : sampleParameters(net)) {
        ASSERT_THAT(mapped.eval(map.apply(uv)), IsNear(net.eval(uv), 1e-12));
      }
      EXPECT_EQ(mapped.isUPeriodic(), map.isCross() ? net.isVPeriodic() : net.isUPeriodic());
      EXPECT_EQ(mapped.isVPeriodic(), map.isCross() ? net.isUPeriodic() : net.isVPeriodic());

      const Gk_Span target({0.0, 1.0}, {5.0, 7.0});
      problem.reparametrize(target);
      EXPECT_TRUE(problem.span().IsSameAs(target, 1e-14));
      EXPECT_THAT(holder.bsplineNet(), HasShapeOf(net, 1e-12));
    }
  }
}

TEST(NetInterpolation, ReportsRowsThatDoNotMatchTheKnots) {
  // These knots call for four rows of four. The nets tried have one row too short, all rows too
  // short, and no rows.
  const Gk_Partition bezier = partitionOf(3, {{0, 3}, {1, 3}});
  KLOVPolynetWeightPoint3D ragged(4, 4);
  ragged[2].endShrink(1);
  for (const KLOVPolynetWeightPoint3D& net : {ragged, KLOVPolynetWeightPoint3D(4, 3), KLOVPolynetWeightPoint3D()}) {
    Problem problem(bezier, bezier, net, false, false);
    const std::string before = dumpOf(problem);
    for (const bool inU : {true, false}) EXPECT_REPORTS(problem.computeEndTangent(inU));
    EXPECT_REPORTS(EXPECT_EQ(problem.bsplineNet().uSize(), 0));
    EXPECT_EQ(dumpOf(problem), before);
  }
}

TEST(NetInterpolation, Dumps) {
  // Even an empty problem writes its whole structure: its own knots, then the nested problem with
  // knots and a net.
  EXPECT_EQ(dumpOf(Problem()),
            "Gk_BInterpNet :\n  Periodicity : 0\n  #Gk_Partition : 0\n\n"
            "  Gk_BInterp :\n    #Gk_Partition : 0\n\n#    KLOVPolygonNetWeight3D : 0\n");
}

}  // namespace
}  // namespace klov::test
