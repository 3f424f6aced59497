/*
 * Checks polynomial patches on their own and joined into grids. The helpers build patches from
 * Bezier points over unit squares, and the grid tests evaluate, cut, convert and transform
 * surfaces made from them or from sample nets. Many expected values follow from one small
 * polynomial patch, saddle(), whose coefficients are for parameters running from 0 to 1. Methods
 * that come in a u and a v form are often tested with one set of cases, by exchanging the two
 * directions with transposed().
 */
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "polynomial/glib_bs_surf.h"
#include "polynomial/glib_pp_crv.h"
#include "polynomial/glib_pp_surf.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

template <class Shape>
KLOVPoint3D pointOf(const Shape& shape, double u, double v) {
  // Eval hands over a new point, which is freed here. Four coordinates mean a homogeneous point,
  // so (2, 4, 6, 2) gives (1, 2, 3).
  const std::unique_ptr<GLIB_Point> point(shape.Eval(u, v));
  const KLOVPoint3D stored((*point)[0], (*point)[1], (*point)[2]);
  return point->GetDim() == 4 ? stored / (*point)[3] : stored;
}

/// The patch over [i, i + 1] × [j, j + 1] with the given Bezier points, u running fastest.
GLIB_PP_Patch unitPatch(int i, int j, int uDeg, const std::vector<KLOVPoint3D>& points) {
  // The v degree follows from the number of points: nine points with a u degree of 2 make three
  // rows, hence a v degree of 2. The count must be a multiple of uDeg + 1.
  GLIB_Bez_CntrMat net(uDeg, static_cast<int>(points.size()) / (uDeg + 1) - 1, 3, nullptr);
  for (std::size_t k = 0; k < net.values().size(); ++k) net.pts[k] = points[k / 3][static_cast<int>(k % 3)];
  return {1.0 * i, i + 1.0, 1.0 * j, j + 1.0, false, net};
}

GLIB_PP_Patch square(int i, int j, double z = 0.0) {
  return unitPatch(i, j, 1,
                   {{i + 0.0, j + 0.0, z}, {i + 1.0, j + 0.0, z}, {i + 0.0, j + 1.0, z}, {i + 1.0, j + 1.0, z}});
}

/// The same shape with u and v exchanged.
GLIB_PP_Patch transposed(const GLIB_PP_Patch& p) {
  const std::unique_ptr<GLIB_Bez_CntrMat> net(p.GetBezCntrMat(0, 0));
  // GetBezCntrMat writes its points with v fastest, while the patch constructor reads them with u
  // fastest. Swapping the degrees alone therefore exchanges the directions, and no point has to
  // move.
  std::swap(net->uDeg, net->vDeg);
  return {p.GetVStartParam(), p.GetVEndParam(), p.GetUStartParam(), p.GetUEndParam(), p.IsRational(), *net};
}

GLIB_PP_Surf gridOf(int nU, int nV, const std::vector<GLIB_PP_Patch>& patches) {
  std::vector<GLIB_PP_Patch*> owned;
  // The grid gets its own heap copies, listed with v running fastest: in a 2 by 2 grid the second
  // patch is at u index 0, v index 1.
  for (const GLIB_PP_Patch& patch : patches) owned.push_back(new GLIB_PP_Patch(patch));
  return {nU, nV, owned.data()};
}

/// (2s, t, s²t) over [0, 2] × [1, 4].
GLIB_PP_Patch saddle() {
  // The coefficient of s^i t^j is at index i + 3j, so x[1] is the factor of s, y[3] that of t and
  // z[5] that of s²t.
  const double x[] = {0, 2, 0, 0, 0, 0}, y[] = {0, 0, 0, 1, 0, 0}, z[] = {0, 0, 0, 0, 0, 1};
  return {2, 1, 0.0, 2.0, 1.0, 4.0, false, x, y, z, nullptr};
}

TEST(Patch, EvaluatesInNormalisedParameters) {
  const GLIB_PP_Patch patch = saddle();
  // Here s = 1.0 / 2 = 0.5 and t = (1.75 - 1) / 3 = 0.25, so z = 0.25 * 0.25 = 0.0625. A parameter
  // just past the end is extrapolated, but one far outside is reported and moved to the end, and
  // NaN falls back to the start.
  EXPECT_THAT(pointOf(patch, 1.0, 1.75), IsNear(KLOVPoint3D(1, 0.25, 0.0625), 1e-15));
  EXPECT_THAT(pointOf(patch, 2.0005, 1.0), IsNear(KLOVPoint3D(2.0005, 0, 0), 1e-15));
  EXPECT_REPORTS(EXPECT_THAT(pointOf(patch, 3.0, kNaN), IsNear(KLOVPoint3D(2, 0, 0), 1e-15)));

  GLIB_Point d[] = {GLIB_Point(3), GLIB_Point(3)};
  const KLOVPoint3D du(2, 0, 0.25), dv(0, 1, 0.25);
  // Derivatives are taken by s and t and are not divided by the interval lengths 2 and 3: the x
  // part by s is 2, not 1.
  ASSERT_TRUE(patch.EvalUDeriv(1.0, 1.75, 2, d));
  EXPECT_THAT(d[0].getGkPt3(), IsNear(du, 1e-15));
  EXPECT_THAT(d[1].getGkPt3(), IsNear(KLOVPoint3D(0, 0, 0.5), 1e-15));
  ASSERT_TRUE(patch.EvalVDeriv(1.0, 1.75, 1, d));
  EXPECT_THAT(d[0].getGkPt3(), IsNear(dv, 1e-15));
  EXPECT_REPORTS(EXPECT_FALSE(patch.EvalVDeriv(1.0, 1.75, 2, d)));
  EXPECT_THAT(patch.EvalNormal(1.0, 1.75).getGkPt3(),
              IsNear(KLOVPoint3D::VectorProduct(du.Normalize(), dv.Normalize()), 1e-15));

  // The argument is the fixed parameter, not the direction of travel. At u = 2 the line is (2, t,
  // t), of length √2, and at v = 1 it is (2s, 0, 0), of length 2.
  EXPECT_NEAR(patch.FindLenInU(2.0), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(patch.FindLenInV(1.0), 2.0, 1e-12);
  EXPECT_THAT(std::span(std::unique_ptr<double[]>(patch.GetPatchBox()).get(), 6), ElementsAre(0, 2, 0, 1, 0, 1));
}

TEST(Patch, WritesItsBezierNetWithVFastest) {
  // A degree of 0 keeps the patch's own. The v degree is raised from 1 to 2, which gives three
  // points for each of the three u positions.
  const std::unique_ptr<GLIB_Bez_CntrMat> net(saddle().GetBezCntrMat(0, 2));
  EXPECT_THAT(net->values(),
              ElementsAre(0, 0, 0, 0, .5, 0, 0, 1, 0, 1, 0, 0, 1, .5, 0, 1, 1, 0, 2, 0, 0, 2, .5, .5, 2, 1, 1));
}

TEST(Patch, EditsItsCoefficients) {
  GLIB_PP_Patch patch = saddle();
  const auto zs = [&] {
    const std::unique_ptr<double[]> z(patch.GetZCoeff());
    return std::vector(z.get(), z.get() + 6);
  };
  // Coefficients are taken as belonging to u - 0 and v - 1 and rescaled to the unit interval:
  // (2s)² * 3t turns the 1 into 12.
  patch.reparameterize();
  EXPECT_THAT(zs(), ElementsAre(0, 0, 0, 0, 0, 12));
  const double values[] = {0, 0, 1, 0, 0, 2, 0, 0, 3};
  const GLIB_PP_Arc parabola(2, 0.0, 1.0, false, 3, values), line(1, 0.0, 1.0, false, 3, values + 3);
  patch.SetUStartCoeffs(&parabola);
  // The line has the wrong degree for u and changes nothing. In the setters U names the direction
  // in which the curve runs, whereas SnapUEndTo takes the curve on the boundary where u ends,
  // which runs in v.
  patch.SetUStartCoeffs(&line);
  EXPECT_THAT(zs(), ElementsAre(1, 2, 3, 0, 0, 12));
  patch.SetVStartCoeffs(&line);
  EXPECT_THAT(zs(), ElementsAre(2, 2, 3, 3, 0, 12));

  EXPECT_FALSE(patch.SnapUEndTo(&parabola) || patch.SnapVEndTo(&line) || patch.SnapUEndTo(nullptr));
  // The boundary at s = 1 is the sum over the powers of s. Its constant part 2 + 2 + 3 = 7 must
  // become 2, and the change of -5 is shared 1 to 2 between s and s², giving 1/3 and -1/3. The
  // coefficients without s stay, so the start boundary does not move.
  EXPECT_TRUE(patch.SnapUEndTo(&line));
  EXPECT_THAT(zs(), Pointwise(DoubleNear(1e-14), {2.0, 1 / 3.0, -1 / 3.0, 3.0, -4.0, 4.0}));
  EXPECT_TRUE(patch.SnapVEndTo(&parabola));
  EXPECT_THAT(pointOf(patch, 1.0, 4.0), IsNear(parabola.Eval(0.5).getGkPt3(), 1e-14));
}

TEST(Patch, TransformsTheCartesianShapeOfARationalPatch) {
  const double w = std::sqrt(0.5);
  const double points[] = {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1, 1, 0, 1, 1, w, w, w, w, 0, 1, 1, 1};
  GLIB_PP_Patch cylinder(0.0, 1.0, 0.0, 1.0, true, GLIB_Bez_CntrMat(2, 1, 4, points));
  const KLOVPoint3D before = pointOf(cylinder, 0.3, 0.6);
  const KLOVMorph3D morph(KLOVAffine3D({1, 2, 3}, 0.7), {10, 0, -4}, 2.0);
  cylinder.apply(morph);
  EXPECT_THAT(pointOf(cylinder, 0.3, 0.6), IsNear(morph.mapPoint(before), 1e-14));
  EXPECT_THAT(cylinder.EvalNormal(0.3, 0.6).getGkPt3(),
              IsNear(morph.affine() * KLOVPoint3D(before[0], before[1], 0), 1e-14));
}

TEST(Patch, MeasuresAJoint) {
  constexpr double kRight = std::numbers::pi / 2;
  const struct {
    const char* name;
    GLIB_PP_Patch neighbour;
    std::vector<double> gapsAndAngles;
  } cases[] = {
      {"flush", square(1, 0), {0, 0, 0, 0}},
      {"raised", square(1, 0, 0.5), {0.5, 0.5, 0, 0}},
      {"folded", unitPatch(1, 0, 1, {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}), {0, 0, kRight, kRight}},
      {"sheared", unitPatch(1, 0, 1, {{1, 0, 0}, {2, 1, 0}, {1, 1, 0}, {2, 2, 0}}), {0, 0, 0, kRight / 2}},
      {"reversed", unitPatch(1, 0, 1, {{1, 1, 0}, {2, 1, 0}, {1, 0, 0}, {2, 0, 0}}), {0, 1, 0, 0}},
      {"collapsed", unitPatch(1, 0, 1, {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}), {0, 0, 0, 0}},
  };
  const GLIB_PP_Patch a = square(0, 0), b = transposed(a);
  // The four figures are the gap, the gap at equal parameters, the angle between normals and the
  // angle between tangents. The reversed neighbour shares the edge but runs along it the other
  // way, so only the second figure is 1. Its opposite normal counts as no deviation.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GLIB_PP_Patch inU = c.neighbour, inV = transposed(inU);
    EXPECT_THAT((std::vector{a.FindDistAdjPatchInU(&inU), a.FindDistAdjPatchAtPrmInU(&inU),
                             a.FindNormalDeviationInU(&inU), a.FindTagentDiscInU(&inU)}),
                Pointwise(DoubleNear(1e-9), c.gapsAndAngles));
    EXPECT_THAT((std::vector{b.FindDistAdjPatchInV(&inV), b.FindDistAdjPatchAtPrmInV(&inV),
                             b.FindNormalDeviationInV(&inV), b.FindTagentDiscInV(&inV)}),
                Pointwise(DoubleNear(1e-9), c.gapsAndAngles));
  }
  EXPECT_EQ(a.FindDistAdjPatchInU(nullptr), 0.0);
}

TEST(Patch, IsEmptyAfterBadData) {
  const double values[] = {1, 2, 3, kNaN};
  const ReportLog log;
  // The last case would need about 2^60 coefficients, more than an int can count, so the size must
  // be checked before anything is allocated.
  GLIB_PP_Patch patches[] = {
      {-1, 0, 0.0, 1.0, 0.0, 1.0, false, 3, values}, {0, 0, 0.0, 1.0, 0.0, 1.0, false, -3, values},
      {0, 0, 0.0, 1.0, 0.0, 1.0, false, 3, nullptr}, {0, 0, 0.0, 1.0, 0.0, 1.0, true, 4, values},
      {0, 0, 0.0, kNaN, 0.0, 1.0, false, 3, values}, {1 << 30, 1 << 30, 0.0, 1.0, 0.0, 1.0, false, 3, values}};
  EXPECT_EQ(log.entries().size(), std::size(patches));
  for (GLIB_PP_Patch& patch : patches) {
    patch.reparameterize();
    EXPECT_EQ(std::unique_ptr<GLIB_Point>(patch.Eval(0.5, 0.5))->GetDim(), 0);
    EXPECT_EQ(patch.EvalNormal(0.5, 0.5).Length(), 0.0);
    EXPECT_EQ(patch.FindTagentDiscInV(&patch), 0.0);
    // One empty patch is enough to make the whole grid's net empty, even beside a good one.
    EXPECT_EQ(gridOf(1, 2, {patch, square(0, 1)}).GetGkBsSurf(1e-6, true).uSize(), 0);
  }
}

TEST(PatchGrid, FindsThePatchOfAParameter) {
  const GLIB_PP_Surf surface = gridOf(3, 1, {square(0, 0), square(1, 0), square(2, 0)});
  // A shared boundary belongs to the later patch, except at the very end, and parameters outside
  // go to the nearest patch.
  for (const auto& [u, row] : {std::pair{-5.0, 0}, {0.0, 0}, {0.99, 0}, {1.0, 1}, {2.0, 2}, {3.0, 2}, {7.0, 2}}) {
    EXPECT_EQ(surface.GetUPatchIndex(u), row) << u;
  }
  double point[3], normal[3];
  EXPECT_EQ(surface.Eval(2.5, 0.25, point), 0);
  surface.EvalNormal(2.5, 0.25, normal);
  EXPECT_THAT(point, ElementsAre(2.5, 0.25, 0));
  EXPECT_THAT(normal, ElementsAre(0, 0, 1));
}

TEST(PatchGrid, MovesEarlierPatchesOntoLaterOnesAndCopiesDeeply) {
  GLIB_PP_Surf surface = gridOf(2, 2, {square(0, 0, 0.01), square(0, 1, 0.02), square(1, 0, 0.03), square(1, 1, 0.04)});
  const GLIB_PP_Surf copy = surface;
  surface.apply(KLOVMorph3D(KLOVPoint3D(0, 0, 1)));
  for (int k = 0; k < 2; ++k) {
    EXPECT_LT(surface.GetPatch(0, k)->FindDistAdjPatchAtPrmInU(surface.GetPatch(1, k)), 1e-15);
    EXPECT_LT(surface.GetPatch(k, 0)->FindDistAdjPatchAtPrmInV(surface.GetPatch(k, 1)), 1e-15);
  }
  // The last patch started at 0.04 and rose by 1, and the corner shared by all four takes its
  // height. The assignment below brings back 0.01, which shows that the copy kept patches of its
  // own.
  EXPECT_NEAR(pointOf(surface, 1.0, 1.0)[2], 1.04, 1e-15);
  surface = copy;
  EXPECT_NEAR(pointOf(surface, 0.0, 0.0)[2], 0.01, 1e-15);
}

TEST(PatchGrid, IsClosedOnlyWhereTheWholeBoundariesMeet) {
  // A loop in u. Its end boundary is lifted, and bulges both ways while its ends and its middle stay.
  const auto tube = [](double lift, double bulge) {
    std::vector<KLOVPoint3D> points;
    // Across v the end boundary is off by 3b * t(1 - t)(1 - 2t), which is zero at 0, 0.5 and 1.
    // Comparing only the ends and the middle would miss the bulge.
    for (const double wave : {0.0, bulge, -bulge, 0.0}) {
      const double y = static_cast<double>(points.size());
      points.insert(points.end(), {{0, y, 0}, {5, y, 5}, {-5, y, 5}, {0, y, lift + wave}});
    }
    return unitPatch(0, 0, 3, points);
  };
  const std::pair<GLIB_PP_Patch, bool> cases[] = {
      {tube(0.0009, 0), true}, {tube(0.0011, 0), false}, {tube(0, 2), false}};
  for (const auto& [patch, closed] : cases) {
    const GLIB_PP_Surf inU = gridOf(1, 1, {patch}), inV = gridOf(1, 1, {transposed(patch)});
    EXPECT_EQ(inU.IsUClosed(), closed);
    EXPECT_EQ(inV.IsVClosed(), closed);
    EXPECT_FALSE(inU.IsUPeriodic() || inU.IsVClosed() || inV.IsUClosed());
    // A closed grid ends exactly where it starts, so the small lift is gone from its end. An open
    // one keeps the end of its patch.
    const KLOVPoint3D end = pointOf(patch, closed ? 0.0 : 1.0, 0.2);
    EXPECT_THAT(pointOf(inU, 1.0, 0.2), IsNear(end, 1e-14));
    EXPECT_THAT(pointOf(inV, 0.2, 1.0), IsNear(end, 1e-14));
  }
  EXPECT_FALSE(gridOf(1, 1, {unitPatch(0, 0, 1, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}})}).IsUClosed());
}

TEST(PatchGrid, GivesIsoCurvesAndRangesOfItsSource) {
  for (const auto& [name, net] : sampleNets()) {
    if (net.isURational()) continue;
    SCOPED_TRACE(name);
    const GLIB_PP_Surf surface(net);
    const Gk_Domain us = net.domain(), vs = net.vKnots().domain();
    const KLOVPoint2D uv(us.locate(0.6), vs.locate(0.3));
    const std::unique_ptr<GLIB_PP_Crv> inV(surface.MakeCrvUIsoparam(uv[0])), inU(surface.MakeCrvVIsoparam(uv[1]));
    EXPECT_THAT(inV->Eval(uv[1]).getGkPt3(), IsNear(net.eval(uv).GetCoords(), 1e-11));
    EXPECT_THAT(inU->Eval(uv[0]).getGkPt3(), IsNear(net.eval(uv).GetCoords(), 1e-11));

    const double joint = surface.GetPatch(1, 0)->GetUStartParam(), next = surface.GetPatch(1, 0)->GetUEndParam();
    const struct {
      double from, to;
      int spans;
    } ranges[] = {{us.low(), us.high(), 4},
                  {joint - 0.1, next + 0.1, 3},
                  {joint + 0.1, joint + 0.2, 1},
                  {joint, next, 1},
                  {joint - 1e-12, next + 1e-12, 1}};
    // Each span adds as many points as the degree, plus one at the start. A range reaching 0.1
    // into both neighbours has three spans, but an overlap of 1e-12 must not add a sliver. Only
    // the full range, with all 4 spans, may stay periodic in u.
    for (const auto& range : ranges) {
      const std::unique_ptr<GLIB_BS_Surf> flat(surface.GetBsSurf(range.from, vs.low(), range.to, vs.high()));
      const KLOVBSplineNetDef3D part = flat->GetGkBsSurf(Gk_Def::FuzzKnot);
      EXPECT_THAT(part.domain(), IsDomain(range.from, range.to));
      EXPECT_THAT(part, HasShapeOf(net, 1e-10));
      EXPECT_EQ(part.uSize(), range.spans * net.uDegree() + 1);
      EXPECT_EQ(part.isUPeriodic(), net.isUPeriodic() && range.spans == 4);
      EXPECT_EQ(part.isVPeriodic(), net.isVPeriodic());
    }
    const KLOVBSplineNetDef3D part = surface.GetGkBsSurf(us.low(), uv[1], uv[0], vs.high());
    EXPECT_THAT(part, HasShapeOf(net, 1e-4));
    EXPECT_FALSE(part.isUPeriodic() || part.isVPeriodic());

    const KLOVBSplineNetDef3D whole = surface.GetGkBsSurf(1e-6, false);
    EXPECT_EQ(whole.uSize(), net.uSize());
    EXPECT_EQ(whole.vSize(), net.vSize());
    EXPECT_EQ(whole.uKnots().knotTol(), 1e-6);
  }
}

TEST(PatchGrid, RaisesMixedDegreesAndSmoothsOnRequest) {
  // The first two points in u coincide, so the patch starts with zero speed. The plain conversion
  // keeps that pair together next to the joint, and smoothing pulls it apart.
  const GLIB_PP_Patch stalled = unitPatch(
      1, 0, 2, {{1, 0, 0}, {1, 0, 0}, {2, 0, 1}, {1, .5, 0}, {1, .5, 0}, {2, .5, 1}, {1, 1, 0}, {1, 1, 0}, {2, 1, 1}});
  const GLIB_PP_Surf surface = gridOf(2, 1, {square(0, 0), stalled});
  const KLOVBSplineNetDef3D net = surface.GetGkBsSurf(1e-6, false), smooth = surface.GetGkBsSurf(1e-6, true);
  for (const KLOVPoint2D& uv : sampleParameters(net)) {
    EXPECT_THAT(net.eval(uv).GetCoords(), IsNear(pointOf(surface, uv[0], uv[1]), 1e-14));
  }
  EXPECT_LT(net.controlPoint(2, 1).DistanceTo(net.controlPoint(3, 1)), 1e-14);
  EXPECT_GT(smooth.controlPoint(2, 1).DistanceTo(smooth.controlPoint(3, 1)), 0.1);
}

TEST(PatchGrid, TakesAnIsoCurveFromTheStripThatContainsIt) {
  // The wall rises 1000 per unit of u, so 5e-6 past the joint is already 0.005 high. Taking the
  // flat strip or rounding to the joint would show at once.
  const GLIB_PP_Patch wall = unitPatch(1, 0, 1, {{1, 0, 0}, {1, 0, 1000}, {1, 1, 0}, {1, 1, 1000}});
  const GLIB_PP_Surf surface = gridOf(2, 1, {square(0, 0), wall});
  for (const double u : {-5e-6, 1.0, 1.0 + 5e-6, 2.0 + 5e-6}) {
    const std::unique_ptr<GLIB_PP_Crv> curve(surface.MakeCrvUIsoparam(u));
    EXPECT_THAT(curve->Eval(0.5).getGkPt3(), IsNear(pointOf(surface, u, 0.5), 1e-12)) << u;
  }
}

TEST(PatchGrid, WritesNoMoreThanThreeCoordinates) {
  const double homogeneous[] = {1, 2, 3, 4};
  const GLIB_PP_Surf surface = gridOf(1, 1, {{0, 0, 0.0, 1.0, 0.0, 1.0, true, 4, homogeneous}});
  double point[] = {0, 0, 0, -1};
  // The weight is reported and dropped, not divided out, so the caller's array needs room for only
  // three numbers.
  EXPECT_REPORTS(surface.Eval(0.5, 0.5, point));
  EXPECT_THAT(point, ElementsAre(1, 2, 3, -1));
}

TEST(PatchGrid, ReportsBadGridsAndRanges) {
  GLIB_PP_Patch* patches[] = {nullptr, new GLIB_PP_Patch(square(1, 0))};
  const ReportLog log;
  for (const GLIB_PP_Surf& surface :
       {GLIB_PP_Surf(-1, -2, patches), GLIB_PP_Surf(1, 1, nullptr), GLIB_PP_Surf(2, 1, patches)}) {
    double point[3];
    EXPECT_REPORTS(EXPECT_EQ(GLIB_PP_Surf(surface).Eval(0.5, 0.5, point), surface.NumU() == 0 ? 1 : 0));
    EXPECT_REPORTS(EXPECT_EQ(surface.MakeCrvVIsoparam(0.5), nullptr));
    EXPECT_REPORTS(EXPECT_EQ(surface.GetPatch(2, 0), nullptr));
    EXPECT_REPORTS(EXPECT_EQ(surface.GetGkBsSurf(1e-6, true).uSize(), 0));
  }
  const GLIB_PP_Surf surface = gridOf(1, 1, {square(0, 0)});
  // From a start of 0.5 in v, these ends give an empty range, a reversed one, one past the grid
  // and one that is not a number.
  for (const double to : {0.5, 0.2, 1.1, kNaN}) {
    EXPECT_REPORTS(EXPECT_EQ(surface.GetBsSurf(0.0, 0.5, 1.0, to), nullptr));
  }
}

TEST(PatchGrid, WritesTheTangentsAtItsJoints) {
  gridOf(1, 2, {square(0, 0), unitPatch(0, 1, 1, {{0, 1, 0}, {1, 1, 0}, {0, 1, 2}, {1, 1, 2}})}).checkContinuity();
  std::ostringstream text;
  // The temporary stream closes at the end of this statement, before the file is removed.
  text << std::ifstream("continuity.txt").rdbuf();
  std::filesystem::remove("continuity.txt");
  EXPECT_EQ(text.str(),
            "u-index = 0, v-index = 0 \t, u-len = 1.000000 \t, u-deriv = 1.000000 0.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 1 \t, u-len = 1.000000 \t, u-deriv = 1.000000 0.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 0 \t, v-len = 1.000000 \t, v-deriv = 0.000000 1.000000 0.000000 at u = 0, v = 1\n"
            "u-index = 0, v-index = 1 \t, v-len = 2.000000 \t, v-deriv = 0.000000 0.000000 1.000000 at u = 0, v = 1\n" +
                std::string(87, '-') + "\n");
}

}  // namespace
}  // namespace klov::test
