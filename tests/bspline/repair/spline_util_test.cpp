/*
 * Checks the functions that pull coinciding control points apart along curves and nets, and the
 * one that closes periodic nets. They return a corrected result and must leave their argument
 * unchanged, so the tests compare the result with an expected shape and the input with its earlier
 * state.
 */
#include <vector>

#include "bspline/repair/gk_splineutil.h"
#include "support/matchers.h"

namespace klov::test {
namespace {

KLOVBSplineDef3D weightedPolyline(const std::vector<double>& xs) {
  std::vector<double> knots;
  while (knots.size() < xs.size()) knots.push_back(static_cast<double>(knots.size()));
  KLOVBSplineDef3D curve = curveAlongX(1, knots, xs);
  // Gives point i the weight i + 1 without moving it, so the comparison also shows that weights
  // stay with their points.
  for (int i = 0; i < std::ssize(xs); ++i) curve.controlPoint(i) *= 1.0 + i;
  return curve;
}

// The k-th point after the first of a run moves k tolerances towards the next distinct point, and
// belongs to the run if it is within k tolerances of that first point. In {0, 0, 1.5, 10} the
// point at 1.5 is within 2, so it moves to 3.5; one at 2.5 would stay. A run at the end keeps its
// last point and spreads backwards.
TEST(CoincidentPoints, AreSpreadAlongACurve) {
  const struct {
    const char* name;
    double tolerance;
    std::vector<double> xs, expected;
  } cases[] = {
      {"none", 1, {0, 10, 20}, {0, 10, 20}},
      {"two runs", 1, {0, 0, 20, 20, 20, 10}, {0, 1, 20, 19, 18, 10}},
      {"the reach grows", 1, {0, 0, 1.5, 10}, {0, 1, 3.5, 10}},
      {"but not that far", 1, {0, 0, 2.5, 10}, {0, 1, 2.5, 10}},
      {"at the end", 1, {0, 10, 10, 10}, {0, 8, 9, 10}},
      {"reaching back from the end", 1, {0, 8.5, 10, 10}, {0, 6.5, 9, 10}},
      {"all one run", 1, {5, 5, 5}, {5, 5, 5}},
      {"negative tolerance", -1, {0, 0, 10}, {0, 0, 10}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const KLOVBSplineDef3D curve = weightedPolyline(test.xs);
    const KLOVBSplineDef3D expected = weightedPolyline(test.expected);
    EXPECT_EQ(dumpOf(Gk_SplineUtil::correctCrvCoincidentVertices(curve, test.tolerance)), dumpOf(expected));
    EXPECT_EQ(dumpOf(Gk_SplineUtil::correctCrvCoincidentVertices(flatten(curve), test.tolerance)),
              dumpOf(flatten(expected)));
    EXPECT_EQ(dumpOf(curve), dumpOf(weightedPolyline(test.xs)));
  }
  // The distance counts, not the single coordinates: (0.8, 0.8) is about 1.13 from the origin. A
  // distance equal to the tolerance still passes.
  EXPECT_FALSE(Gk_SplineUtil::same_vector(KLOVPoint2D(), {0.8, 0.8}, 1.0));
  EXPECT_TRUE(Gk_SplineUtil::same_vector(KLOVPoint3D(), {3, 0, 4}, 5.0));
}

TEST(CoincidentPoints, AreSpreadAlongRowsAndColumnsUnlessThereIsAPole) {
  KLOVBSplineNetDef3D net = makeNet({2, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, true);
  net.controlPoint(1, 2) = net.controlPoint(1, 1);
  net.controlPoint(4, 0) = net.controlPoint(3, 0);
  const KLOVBSplineNetDef3D spread = Gk_SplineUtil::correctSrfCoincidentVertices(net, 0.01);
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      const bool moves = (i == 1 && j == 2) || (i == 4 && j == 0);
      EXPECT_NEAR(spread.controlPoint(i, j).DistanceTo(net.controlPoint(i, j)), moves ? 0.01 : 0.0, 1e-13);
    }
  }
  // Collapses a whole column into one point. With such a pole the net comes back unchanged,
  // including the two coinciding pairs made above.
  for (KLOVPolygonWeight3D& row : net.controlNet()) row[3] = {};
  EXPECT_EQ(dumpOf(Gk_SplineUtil::correctSrfCoincidentVertices(net, 0.01)), dumpOf(net));
}

TEST(SurfaceClosure, RestoresTheFirstRowAndColumnOfPeriodicDirections) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    KLOVBSplineNetDef3D torn = net.Copy();
    if (net.isUPeriodic()) torn.controlPoint(0) *= 1.01;
    // The factor 1.0 leaves nets that are not periodic in v as they are. The match below allows no
    // tolerance, so averaging the torn and the intact column would not be enough.
    for (KLOVPolygonWeight3D& row : torn.controlNet()) row[0] *= net.isVPeriodic() ? 1.02 : 1.0;
    const std::string before = dumpOf(torn);
    EXPECT_TRUE(Gk_SplineUtil::correctSrfClosure(torn).controlNet().IsWithinTolerance(net.controlNet(), 0.0));
    EXPECT_EQ(dumpOf(torn), before);
  }
}

}  // namespace
}  // namespace klov::test
