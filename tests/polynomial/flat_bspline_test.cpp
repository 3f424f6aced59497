/*
 * Checks that flat curves and surfaces, held as plain arrays of points, distinct knots and
 * multiplicities, turn back into the definition they came from and shed knots that their shape
 * does not need. The tests refine or spoil a definition, pass it through the flat type and compare
 * the result by dump, breaks or shape. Surfaces are filled through flatOf. The removal tolerance
 * sits in GLIB_Shared and outlives a test, so a test that sets it resets it before its checks.
 */
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "bspline/editing/KLOVKnotEditor.h"
#include "polynomial/glib_bs_crv.h"
#include "polynomial/glib_bs_surf.h"
#include "polynomial/glib_utilities.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using detail::editorOf;
using testing::ElementsAre;

std::vector<double> taken(double* values, int count) {
  const std::unique_ptr<double[]> owner(values);
  return {values, values + count};
}

GLIB_BS_Surf flatOf(const KLOVBSplineNetDef3D& net) {
  // One rational direction is enough for the whole net to carry weights. Each point then gives
  // four numbers instead of three, and the surface must read the array with the same stride.
  const bool rational = net.isURational() || net.isVRational();
  const int dim = rational ? 4 : 3;
  std::vector<double> points;
  for (const auto& row : net.controlNet()) {
    for (const auto& point : row) {
      points.insert(points.end(), point.Components().begin(), point.Components().begin() + dim);
    }
  }
  KLOVDynamicArray<double> us, vs;
  KLOVDynamicArray<int> uMults, vMults;
  net.uKnots().breakMultList(us, uMults, false, true);
  net.vKnots().breakMultList(vs, vMults, false, true);
  return {net.uDegree(), net.vDegree(), net.uSize(),      net.vSize(),   dim,       rational,  points.data(),
          us.Count(),    vs.Count(),    uMults.data(),    vMults.data(), us.data(), vs.data(), net.isUPeriodic(),
          false,         false,         net.isVPeriodic()};
}

/// A bicubic patch with triple knots at `us` and a double one in v, none of which it needs.
KLOVBSplineNetDef3D refinedPatch(const std::vector<double>& us, bool rational = false) {
  KLOVBSplineNetDef3D net = makeNet({3, 1, Ends::Clamped}, {3, 1, Ends::Clamped}, rational);
  // Inserted before the transpose, so this double knot ends up in v, while the same call after the
  // transpose works on u.
  editorOf(net).insertKnot(-0.5, 2);
  net = net.transpose();
  for (const double u : us) editorOf(net).insertKnot(u, 3);
  return net;
}

TEST(FlatCurve, GivesBackTheDefinitionExactly) {
  for (const auto& [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GLIB_BS_Crv(curve).IsRational(), curve.isRational());
    EXPECT_EQ(dumpOf(GLIB_BS_Crv(curve).GetGkBs3()), dumpOf(curve));
    EXPECT_EQ(dumpOf(GLIB_BS_Crv(flatten(curve)).GetGkBs2()), dumpOf(flatten(curve)));
  }
  KLOVBSplineDef2D equalWeights = flatten(makeCurve({2, 3, Ends::Clamped}, false));
  equalWeights.controlPoints() *= 2.0;
  EXPECT_THAT(GLIB_BS_Crv(equalWeights).GetGkBs2(), HasShapeOf(equalWeights, 1e-14));
}

TEST(FlatCurve, TakesEitherConventionAtEitherEnd) {
  const double points[10] = {0, 0, 1, 2, 2, 0, 3, 1, 4, 0};
  const double knots[] = {0, 1, 2};
  for (const auto& mults : {std::vector{4, 1, 4}, {3, 1, 3}, {4, 1, 3}, {3, 1, 4}}) {
    const GLIB_BS_Crv curve(3, 5, 2, false, 3, points, mults.data(), knots, true, false);
    EXPECT_THAT(taken(curve.GetKnotVector(true), 9), ElementsAre(0, 0, 0, 0, 1, 2, 2, 2, 2));
    // This form keeps the start it was given: the value 1 sits at index 4 after a start
    // multiplicity of 4, and at index 3 after 3. Seven is the shortest total, 3 + 1 + 3.
    EXPECT_EQ(taken(curve.GetKnotVector(false), 7)[mults[0]], 1.0);
    EXPECT_EQ(breaksOf(curve.GetGkBs2().knots()), (Breaks{{0, 3}, {1, 1}, {2, 3}}));
    EXPECT_TRUE(curve.GetGkBs2().isPeriodic());
  }
}

TEST(FlatCurve, RemovesInsertedKnotsAndNoOthers) {
  for (auto [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    curve.setPeriodicFlag(false);
    KLOVBSplineDef3D refined = curve.Copy();
    for (int i = curve.knots().begin() + 1; i < curve.knots().end(); ++i) editorOf(refined).addKnot(i, curve.degree());
    GLIB_Shared::SetTol(1e-7);
    GLIB_BS_Crv flat(refined);
    flat.RemoveAllExtraKnots();
    GLIB_Shared::ResetTol();
    EXPECT_EQ(breaksOf(flat.GetGkBs3().knots()), breaksOf(curve.knots()));
    EXPECT_THAT(flat.GetGkBs3(), HasShapeOf(curve, 1e-10));

    const double t = curve.domain().locate(0.37);
    refined = curve.Copy();
    editorOf(refined).insertKnot(t, curve.degree());
    flat = refined;
    flat.RemoveIthKnotJtimes(refined.knots().findSpan(t), curve.degree());
    EXPECT_EQ(breaksOf(flat.GetGkBs3().knots()), breaksOf(curve.knots()));
    EXPECT_THAT(flat.GetGkBs3(), HasShapeOf(curve, 1e-10));
  }
}

TEST(FlatCurve, SparesKnotsOutsideTheDomainAndAtAnUnclampedSeam) {
  // All control points coincide, so every knot is superfluous.
  const std::vector<double> knots = {-1, -1, 0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 9};
  for (const bool periodic : {false, true}) {
    // With degree 3, 14 points and 16 knots, the domain runs from knots[2] = 0 to knots[13] = 8.
    // Shifted by that period, breaks -1, 0 and 1 become 7, 8 and 9. The doubled breaks 1 and 7
    // thus have partners outside the domain and keep both knots when periodic, while break 4 drops
    // to one either way.
    GLIB_BS_Crv flat(curveAlongX(3, knots, std::vector(14, 1.0), periodic));
    flat.RemoveIthKnotJtimes(1, 1);
    flat.RemoveAllExtraKnots();
    const int seam = periodic ? 2 : 1;
    EXPECT_EQ(breaksOf(flat.GetGkBs3().knots()),
              (Breaks{{-1, 2}, {0, 1}, {1, seam}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, seam}, {8, 1}, {9, 2}}));
  }
}

TEST(FlatCurve, MeasuresTheRemovalOfARationalKnotInSpace) {
  // Far from the origin a slight change of weight alone is a long way.
  KLOVBSplineDef3D curve = curveAlongX(1, {0, 1, 2}, {1000, 1001, 1002});
  curve.controlPoint(1).SetWeight(1.0009);
  GLIB_BS_Crv flat(curve);
  flat.RemoveIthKnotJtimes(1, 1);
  EXPECT_EQ(dumpOf(flat.GetGkBs3()), dumpOf(curve));
}

TEST(FlatBSpline, OnlyTheCurveAcceptsARemovalAtExactlyTheTolerance) {
  const KLOVBSplineDef3D curve = curveAlongX(1, {0, 1, 2}, {0, 1.25, 2});
  GLIB_BS_Crv flatCurve(curve);
  const KLOVPolygonNetWeight3D rows(2, curve.controlPoints());
  GLIB_BS_Surf flatSurface = flatOf({partitionOf(1, {{0, 1}, {1, 1}}), curve.knots(), rows, false, false});
  // Without the middle knot, the line from 0 to 2 passes 1 where the curve has 1.25. The deviation
  // is 0.25 exactly, which a double holds without rounding, so the check really hits the limit.
  GLIB_Shared::SetTol(0.25);
  flatCurve.RemoveIthKnotJtimes(1, 1);
  flatSurface.RemoveIthVKnotJtimes(1, 1);
  GLIB_Shared::ResetTol();
  EXPECT_EQ(flatCurve.GetGkBs3().controlPoints().size(), 2);
  EXPECT_EQ(flatSurface.GetGkBsSurf(1e-6).vSize(), 3);
}

TEST(FlatSurface, GivesBackTheDefinitionExactly) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const KLOVBSplineNetDef3D back = flatOf(net).GetGkBsSurf(1e-6);
    EXPECT_EQ(dumpOf(back), dumpOf(net));
    EXPECT_EQ(back.uKnots().knotTol(), 1e-6);
    EXPECT_EQ(back.vKnots().knotTol(), 1e-6);
  }
}

TEST(FlatSurface, RemovesWholeBreakpointsButNotTwoInARow) {
  for (const bool rational : {false, true}) {
    const KLOVBSplineNetDef3D net = refinedPatch({-0.7, -0.6, -0.5}, rational);
    GLIB_BS_Surf flat = flatOf(net);
    // Of the three triple knots, -0.7 and -0.5 go and -0.6 between them stays, so 4 + 9 = 13
    // points in u shrink to 4 + 3 = 7. The later call takes two more knots from -0.6, which leaves
    // 5.
    flat.RemoveAllExtraKnots();
    EXPECT_THAT(flat.GetGkBsSurf(1e-10), HasShapeOf(net, 1e-10));
    EXPECT_THAT(taken(flat.GetUKnotVector(true), 11), testing::Contains(-0.6).Times(3));
    EXPECT_EQ(flat.GetGkBsSurf(1e-10).uSize(), 7);
    EXPECT_EQ(flat.GetGkBsSurf(1e-10).vSize(), 4);
    flat.RemoveIthUKnotJtimes(1, 2);
    EXPECT_EQ(flat.GetGkBsSurf(1e-10).uSize(), 5);
  }
}

TEST(FlatSurface, KeepsAKnotThatOneRowNeeds) {
  KLOVBSplineNetDef3D net = refinedPatch({-0.6});
  // The triple knot splits the seven points in u into two cubics that meet at index 3. Lifting
  // that point at v index 4 alone makes a kink there, so the knot must stay for the whole surface,
  // though the other rows could do without it.
  net.controlPoint(3, 4) += KLOVWeightPoint3D({0.0, 0.0, 0.1}, 0.0, false);
  GLIB_BS_Surf flat = flatOf(net);
  flat.RemoveAllExtraUKnots();
  EXPECT_EQ(dumpOf(flat.GetGkBsSurf(1e-10)), dumpOf(net));
}

TEST(FlatSurface, RemovesFromTheCallersArrays) {
  GLIB_BS_Surf flat = flatOf(refinedPatch({}));
  std::vector<double> knots = {0, 0, 1, 2, 2};
  std::vector<double> net = {0, 1, 2, 10, 12, 14};
  int removed = -1;
  // Read as three rows of two, the middle row (2, 10) is far from its neighbours' average (6,
  // 7.5), so nothing is removed, yet the call returns 0. Read below as two rows of three, 1 and 12
  // are exact averages and go, and the shortened data is packed at the front of both arrays.
  EXPECT_EQ(flat.RemoveSurfUKnot(1, 3, 2, 1, knots.data(), net.data(), 1.0, 2, 1, 1, &removed), 0);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(flat.RemoveSurfVKnot(1, 2, 3, 1, knots.data(), net.data(), 1.0, 2, 1, 1, &removed), 0);
  EXPECT_EQ(removed, 1);
  EXPECT_THAT(std::span(net).first(4), ElementsAre(0, 2, 10, 14));
  EXPECT_THAT(std::span(knots).first(4), ElementsAre(0, 0, 2, 2));
  EXPECT_REPORTS(flat.RemoveSurfUKnot(1, 2, 2, 1, knots.data(), net.data(), 2.0, 3, 1, 2, &removed));
}

TEST(FlatBSpline, ReportsBadData) {
  const double points[] = {0, 0, 1, 1, kNaN, 0};
  const int mults[] = {2, 2};
  const double knots[] = {0, 1, 0};
  const struct {
    int degree, count, dim;
    const double *points, *knots;
  } cases[] = {{-1, 2, 2, points, knots},   {1, -2, 2, points, knots}, {1, 2, -2, points, knots},
               {2, 2, 2, points, knots},    {1, 2, 2, nullptr, knots}, {1, 2, 2, points + 2, knots},
               {1, 2, 2, points, knots + 1}};
  for (const auto& c : cases) {
    const ReportLog log;
    GLIB_BS_Crv curve(c.degree, c.count, c.dim, false, 2, c.points, mults, c.knots, false, false);
    // The same numbers are read as a 2 by 2 net of half the dimension, so the case's bad value
    // reaches the surface through v.
    GLIB_BS_Surf surface(1, c.degree, 2, c.count, c.dim / 2, false, c.points, 2, 2, mults, mults, knots, c.knots, false,
                         false, false, false);
    EXPECT_EQ(log.entries().size(), 2u);
    curve.RemoveAllExtraKnots();
    surface.RemoveAllExtraKnots();
    EXPECT_EQ(curve.GetGkBs2().controlPoints().size(), 0);
    EXPECT_EQ(surface.GetGkBsSurf(1e-6).uSize(), 0);
  }
  GLIB_BS_Crv curve(curveAlongX(1, {0, 1, 2}, {0, 1, 2}));
  // The three breaks have indices 0 to 2. The first and last are ends, and index 1 holds a single
  // knot, fewer than the two requested below.
  EXPECT_REPORTS(curve.RemoveIthKnotJtimes(0, 1));
  EXPECT_REPORTS(curve.RemoveIthKnotJtimes(2, 1));
  EXPECT_REPORTS(curve.RemoveIthKnotJtimes(1, 2));
  EXPECT_REPORTS(curve.GetGkBs2());
  EXPECT_REPORTS(GLIB_BS_Crv{KLOVBSplineDef3D()});
}

}  // namespace
}  // namespace klov::test
