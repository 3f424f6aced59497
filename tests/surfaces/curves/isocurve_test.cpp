/*
 * Checks the curves obtained by holding one surface parameter constant, and the closed boundary
 * loops assembled from them. Most tests take surfaces from a table, build the curves through a
 * face, and compare them with the surface's own evaluation; others call the maker for one kind of
 * surface directly and check the exact form. A curve that would shrink to a point is returned as
 * an invalid handle, and a boundary leaves such an edge out. Input that cannot be handled also
 * gives an invalid handle or an empty boundary, together with a report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "curves/KLOVPeriodicCurve3D.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_isoparamcurves.h"
#include "surfaces/gk_isoparametricline.h"
#include "surfaces/gk_isoparametricrect.h"

namespace klov::test {
namespace {

constexpr double kPi = Gk_Def::KLOVPI;
const KLOVPoint3D kO, kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

// Starts inside one period and ends in the next: a period of {0, 1} gives {0.7, 1.4}, with the
// seam at 1.
Gk_Domain acrossSeam(const Gk_Domain& period) { return {period.locate(0.7), period.locate(1.4)}; }

/// The apex is at u = −2.5.
Gk_Cone3Handle cone(double size = 1.0) {
  // For size 1 the radius is 3 + 0.6 * 2 * u, which is 0 at u = -2.5. Size scales both terms, so
  // the apex parameter stays put.
  return new Gk_Cone3({kO, kX * (3 * size), kY * (3 * size)}, 0.8, 0.6, 2.0 * size, false);
}

/// The profile starts on the axis at u = 0.
Gk_SpunSurface3Handle spunLine() {
  return new Gk_SpunSurface3(KLOVBaseCurve3DHandle(new KLOVLine3D(kO, {1, 0, 2})), kO, kZ, kX, {0, 1});
}

/// Over the unit square, with its first row at one point.
KLOVBSplineNetDef3D triangle() {
  KLOVPolynetWeightPoint3D net(2, 2);
  // Row 0 is left as constructed, so both its points coincide and the edge u = 0 has no length.
  net[1][0] = {kX, 1.0, true};
  net[1][1] = {kY, 2.0, true};
  return {partitionOf(1, {{0, 1}, {1, 1}}), partitionOf(1, {{0, 1}, {1, 1}}), net, false, false};
}

KLOVBSplineNetDef3D closedButNotPeriodic() {
  const KLOVBSplineNetDef3D net = makeNet({3, 5, Ends::ClampedPeriodic}, {2, 4, Ends::ClampedPeriodic}, true);
  // The knots and points still close up, but both periodic flags are now false, so closure has to
  // be found from the geometry or not relied on.
  return {net.uKnots(), net.vKnots(), net.controlNet(), false, false};
}

/// The shared table without the surfaces that have no iso-curves, and with those whose edges are hard to get right.
std::vector<SurfaceCase> surfacesWithIsoCurves() {
  // Called once for each of the three lists below, so every list gets newly built surfaces instead
  // of sharing them.
  const auto hardCases = []() -> std::vector<SurfaceCase> {
    Gk_LinMap backwards(-3.0, 0.4);
    Gk_LinMap faster(2.0, 1.0);
    const KLOVCurve3DHandle circle = KLOVCurve3D::Create(new KLOVEllipse3D(kX * 3, kX, kZ), &backwards);
    const KLOVCurve3DHandle nested =
        KLOVCurve3D::Create(KLOVCurve3D::CreateNotShared(new KLOVEllipse3D(kX * 3, kX, kZ), &backwards), &faster);
    const KLOVBSplineDef3D loop = makeCurve({3, 5, Ends::ClampedPeriodic}, false);
    // The curve closes without being flagged periodic; its period comes from the
    // KLOVPeriodicCurve3D around it.
    const KLOVBSplineDef3D closed(loop.knots(), loop.controlPoints(), false);
    const KLOVCurve3DHandle wrapped =
        KLOVCurve3D::Create(new KLOVPeriodicCurve3D(new KLOVBSCurve3D(closed), loop.domain()), &backwards);
    // Taken from the mapped curve, since the map reverses and stretches the loop's own domain.
    const Gk_Domain lap = wrapped->principalRange();
    const KLOVBSplineNetDef3D ring = makeNet({3, 5, Ends::ClampedPeriodic}, {2, 4, Ends::ClampedPeriodic}, true);
    const KLOVBSplineNetDef3D tube = makeNet({3, 6, Ends::Periodic}, {2, 3, Ends::Clamped}, true);
    return {{"net over its seam", new Gk_BSSurface3(tube), {acrossSeam(tube.domain()), tube.vKnots().domain()}, 10},
            {"nested profile", new Gk_SweptSurface3(nested, kY), spanOf(0, 0.5, -1, 1), 1},
            {"wrapped profile", new Gk_SweptSurface3(wrapped, kY), {acrossSeam(lap), Gk_Domain(-1, 1)}, 10},
            {"net over both seams",
             new Gk_BSSurface3(ring),
             {acrossSeam(ring.domain()), acrossSeam(ring.vKnots().domain())},
             10},
            {"tall ellipsoid", new Gk_Ellipsoid3(kY, kX, kY * 2, kZ * 3), spanOf(0.3, 5, -1, 1.2), 1},
            {"sheared ellipsoid", new Gk_Ellipsoid3(kY, kX * 2, {0.3, 1, 0.4}, {0.5, 0, 1}), spanOf(-2, 2, -1, 1), 1},
            {"whole torus", new Gk_Torus3(kY, kZ, kX * 2, 0.5, true), spanOf(0, KLOV2PI, -kPi, kPi), 1},
            {"spun backwards", new Gk_SpunSurface3(circle, kY, {0, 0.2, 1}, kX, {0, 1}), spanOf(0, 1, 5, 8), 1},
            {"closed net", new Gk_BSSurface3(closedButNotPeriodic()), closedButNotPeriodic().span(), 10}};
  };
  std::vector<SurfaceCase> cases = sampleSurfaces();
  // Offsets and surfaces without a definition are refused, which RefusesWhatItCannotMake covers.
  std::erase_if(cases, [](const SurfaceCase& c) { return c.isOffset() || !c.hasDefinition(); });
  for (const SurfaceCase& bare : hardCases()) cases.push_back(bare);
  for (const SurfaceCase& bare : hardCases()) cases.push_back(asFace(bare, false, reversingMap(), "reversing"));
  for (const SurfaceCase& bare : hardCases()) cases.push_back(asFace(bare, true, crossingMap(), "crossing"));
  return cases;
}

Gk_IsoParametricLine isoLinesOf(const Gk_BaseSurface3Handle& surface) {
  // A face is used as it is, with its own parameter map; a bare surface is first wrapped in a face
  // with a default map.
  auto* face = dynamic_cast<Gk_Surface3*>(surface.get());
  return Gk_IsoParametricLine(face ? face : Gk_Surface3::Create(surface, true, {}));
}

KLOVDynamicArray<Gk_Arc3> boundaryOf(const Gk_BaseSurface3Handle& surface, const Gk_Span& span) {
  return Gk_IsoParametricRect(new Gk_BoundedSurface3(surface, span)).getBoundary();
}

void expectEllipse(const KLOVEllipse3DHandle& ellipse, const KLOVPoint3D& centre, const KLOVPoint3D& major,
                   const KLOVPoint3D& minor) {
  ASSERT_TRUE(ellipse.IsValid());
  EXPECT_THAT(ellipse->definition().center(), IsNear(centre, 1e-14));
  EXPECT_THAT(ellipse->definition().majorAxis(), IsNear(major, 1e-14));
  EXPECT_THAT(ellipse->definition().minorAxis(), IsNear(minor, 1e-14));
}

TEST(IsoCurve, IsTheFacesCurveOfConstantParameter) {
  for (const SurfaceCase& c : surfacesWithIsoCurves()) {
    SCOPED_TRACE(c.name);
    const Gk_IsoParametricLine lines = isoLinesOf(c.surface);
    for (const KLOVPoint2D& uv : gridOver(c.span, 7)) {
      const KLOVPoint3D point = c.surface->eval(uv);
      for (const KLOVCurve3DHandle& curve : {lines.isoU(uv[0]), lines.isoV(uv[1])}) {
        ASSERT_TRUE(curve.IsValid());
        // Only the geometry is compared, by inverting the surface point onto the curve and
        // evaluating there. The curve's parameter need not be the surface's, as the cone and plane
        // makers show below.
        ASSERT_LE(curve->eval(curve->invert(point, nullptr), nullptr).DistanceTo(point), 1e-9 * c.size) << uv;
        // The curve must be registered under its identifier, and the lookup must return this very
        // object.
        ASSERT_EQ(KLOVCurve3D::Get(curve->GetPersistentIdentifier()), curve.get());
      }
    }
  }
}

TEST(IsoCurve, OfANetKeepsItsParameterAndItsPeriod) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const Gk_BSurfIsoParamline lines(net);
    for (const KLOVPoint2D& uv : gridOver(net.span(), 4)) {
      ASSERT_THAT(lines.isoU(uv[0])->eval(uv[1], nullptr), IsNear(net.eval(uv).GetCoords(), 1e-12));
      ASSERT_THAT(lines.isoV(uv[1])->eval(uv[0], nullptr), IsNear(net.eval(uv).GetCoords(), 1e-12));
    }
    // The flags cross over: holding u leaves a curve that runs in v, so it inherits the period of
    // v.
    EXPECT_EQ(lines.isoU(net.domain().low())->definition().isPeriodic(), net.isVPeriodic());
    EXPECT_EQ(lines.isoV(net.vKnots().domain().low())->definition().isPeriodic(), net.isUPeriodic());
  }
}

TEST(IsoCurve, PassesThroughTheReferencePointsOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelSurface& model : models().surfaces) {
    const Gk_IsoParametricLine lines = isoLinesOf(new Gk_BSSurface3(model.def));
    for (const ModelSurface::Reference& at : model.references) {
      // Named for the direction it runs in: u is fixed, so the curve is evaluated at v.
      const KLOVCurve3DHandle inV = lines.isoU(at.uv[0]);
      const KLOVCurve3DHandle inU = lines.isoV(at.uv[1]);
      ASSERT_TRUE(inV.IsValid() && inU.IsValid());
      ASSERT_LE(inV->eval(at.uv[1], nullptr).DistanceTo(at.point), 1e-9);
      ASSERT_LE(inU->eval(at.uv[0], nullptr).DistanceTo(at.point), 1e-9);
    }
  }
}

TEST(IsoCurve, HasTheNaturalFormOfItsKind) {
  const Gk_Plane3Handle plane = new Gk_Plane3(kO, kX, kY * 2);
  // The plane's own maker returns a line of unit speed, so 1 means one unit along Y. Through a
  // face the line follows the surface parameter, and 1 means the full axis of length 2.
  EXPECT_THAT(Gk_PlaneIsoParamLine(plane).isoU(3)->eval(1, nullptr), IsNear(KLOVPoint3D(3, 1, 0), 0.0));
  EXPECT_THAT(isoLinesOf(plane).isoU(3)->eval(1, nullptr), IsNear(KLOVPoint3D(3, 2, 0), 0.0));

  expectEllipse(Gk_ConeIsoParamLine(cone()).isoU(2.5), kZ * -4, kX * 6, kY * 6);
  // The line is measured by length, and u = 1 spans 2 units, so parameter 1 is u = 0.5: radius 3 +
  // 1.2 * 0.5 = 3.6 and z = -1.6 * 0.5 = -0.8.
  EXPECT_THAT(isoLinesOf(cone()).isoV(0)->eval(1, nullptr), IsNear(KLOVPoint3D(3.6, 0, -0.8), 1e-15));

  const Gk_EllipsoidIsoParamLine sphere(new Gk_Ellipsoid3(kO, kX, kY, kZ));
  expectEllipse(sphere.isoU(0), kO, kX, kZ);
  expectEllipse(sphere.isoV(0), kO, kX, kY);
  const Gk_EllipsoidIsoParamLine tall(new Gk_Ellipsoid3(kO, kX, kY * 2, kZ * 3));
  // The major axis must be the longer one, so with radii 1 and 3 the axes trade places by a
  // quarter turn. The minus sign keeps the direction of travel: from -Z to X turns the same way as
  // from X to Z.
  expectEllipse(tall.isoU(0), kO, kZ * -3, kX);
  expectEllipse(tall.isoV(0), kO, kY * 2, -kX);

  const Gk_TorusIsoParamLine torus(new Gk_Torus3(kO, kZ, kX * 2, 1.0, true));
  expectEllipse(torus.isoU(0), kX * 2, kX, kZ);
  // At v = 0 the tube's radius adds to the ring's: 2 + 1 = 3.
  expectEllipse(torus.isoV(0), kO, kX * 3, kY * 3);

  const Gk_SpunSurfaceIsoParamLine spun(spunLine());
  expectEllipse(spun.isoU(2), kZ * 4, kX * 2, kY * 2);
  EXPECT_THAT(spun.isoV(kPi / 2)->eval(2, nullptr), IsNear(KLOVPoint3D(0, 2, 4), 1e-15));

  const Gk_SweptSurfaceIsoParamLine swept(new Gk_SweptSurface3(spunLine()->RevolvedCurve(), kY * 5));
  // The sweep vector has length 5 but the line's direction is a unit vector; the profile at v = 1
  // is still shifted by the full 5.
  EXPECT_THAT(swept.isoU(2)->definition().direction(), IsNear(kY, 0.0));
  EXPECT_THAT(swept.isoV(1)->eval(2, nullptr), IsNear(KLOVPoint3D(2, 5, 4), 1e-15));
}

TEST(IsoCurve, SharesNothingWithItsSurface) {
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    if (c.isOffset() || !c.hasDefinition()) continue;
    const KLOVPoint2D uv = c.span.high();
    const KLOVPoint3D before = c.surface->eval(uv);
    for (const KLOVCurve3DHandle& curve : {isoLinesOf(c.surface).isoU(uv[0]), isoLinesOf(c.surface).isoV(uv[1])}) {
      // Both calls change the curve in place. If it shared a profile or a net with the surface,
      // the exact comparison below would fail.
      curve->apply(KLOVMorph3D(kX));
      curve->negate();
    }
    EXPECT_THAT(c.surface->eval(uv), IsNear(before, 0.0)) << c.name;
  }
}

TEST(IsoCurve, IsNeverAPoint) {
  // Rounding at the pole grows with size: the cosine of -kPi / 2 is about 6e-17, which leaves a
  // radius near 6e-11 at size 1e6. That must still count as a point.
  for (const double size : {1.0, 1e6}) {
    EXPECT_FALSE(isoLinesOf(cone(size)).isoU(-2.5).IsValid());
    EXPECT_FALSE(isoLinesOf(new Gk_Ellipsoid3(kO, kX * size, kY * size, kZ * size)).isoV(-kPi / 2).IsValid());
  }
  EXPECT_FALSE(isoLinesOf(spunLine()).isoU(1e-7).IsValid());
  EXPECT_FALSE(Gk_BSurfIsoParamline(triangle()).isoU(1e-7).IsValid());
  // Together with the line above, this puts the limit between 1e-7 and 1e-5: a very short curve is
  // refused, a merely short one is kept.
  EXPECT_TRUE(Gk_BSurfIsoParamline(triangle()).isoU(1e-5).IsValid());
}

TEST(IsoCurve, RefusesWhatItCannotMake) {
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    SCOPED_TRACE(c.name);
    // Surfaces without iso-curves must refuse even an ordinary value; the others are given one
    // that is not a number.
    const double value = c.isOffset() || !c.hasDefinition() ? 0.5 : kNaN;
    EXPECT_REPORTS(EXPECT_FALSE(isoLinesOf(c.surface).isoU(value).IsValid()));
  }
  EXPECT_REPORTS(EXPECT_FALSE(Gk_IsoParametricLine(nullptr).isoV(0).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_TorusIsoParamLine(nullptr).isoV(0).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_ConeIsoParamLine(cone()).isoV(kInfinity).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_SpunSurfaceIsoParamLine(new Gk_SpunSurface3).isoV(0).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_SweptSurfaceIsoParamLine(new Gk_SweptSurface3).isoU(0).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_BSurfIsoParamline(KLOVBSplineNetDef3D()).isoU(0).IsValid()));

  // So far out, the values of these surfaces overflow.
  const KLOVBSplineNetDef3D net = makeNet({3, 4, Ends::Clamped}, {2, 5, Ends::Unclamped}, true);
  const Gk_BaseSurface3Handle swept = new Gk_SweptSurface3(spunLine()->RevolvedCurve(), kY * 5);
  // The flag selects isoU or isoV. Each value is itself finite, and only the arithmetic overflows:
  // on the plane 2 * 1e308 exceeds the largest double, about 1.8e308, and along the sweep the
  // factor is 5.
  const std::tuple<const char*, Gk_BaseSurface3Handle, bool, double> farOut[] = {
      {"net, clamped", new Gk_BSSurface3(net), true, 1e300},
      {"net, unclamped", new Gk_BSSurface3(net), false, -1e300},
      {"plane", new Gk_Plane3(kO, kX * 2, kY), true, 1e308},
      {"cone", cone(10), true, 1e308},
      {"spun", spunLine(), true, 1e308},
      {"swept across", swept, true, 1e308},
      {"swept along", swept, false, 1e308},
  };
  for (const auto& [name, surface, isU, value] : farOut) {
    SCOPED_TRACE(name);
    const Gk_IsoParametricLine lines = isoLinesOf(surface);
    EXPECT_REPORTS(EXPECT_FALSE((isU ? lines.isoU(value) : lines.isoV(value)).IsValid()));
  }
  // The net's own maker must refuse as well, without a face in between.
  EXPECT_REPORTS(EXPECT_FALSE(Gk_BSurfIsoParamline(net).isoU(1e300).IsValid()));
  EXPECT_REPORTS(EXPECT_FALSE(Gk_BSurfIsoParamline(net).isoV(1e300).IsValid()));
}

TEST(BoundaryRect, EachArcRunsAlongItsEdgeFromCornerToCorner) {
  for (const SurfaceCase& c : surfacesWithIsoCurves()) {
    SCOPED_TRACE(c.name);
    const KLOVDynamicArray<Gk_Arc3> arcs = boundaryOf(c.surface, c.span);
    ASSERT_EQ(arcs.Count(), 4);
    for (int i = 0; i < 4; ++i) {
      const Gk_Arc3& arc = arcs[i];
      const auto offEdge = [&](const KLOVPoint3D& point, double share) {
        // Edge i runs from corner i to the next, and the last returns to corner 0. A share of 0.2
        // is 0.8 of the first corner plus 0.2 of the second, so the arc must keep pace with the
        // surface parameters and not merely cover the edge.
        const KLOVPoint2D uv = c.span.corner(i) * (1 - share) + c.span.corner((i + 1) % 4) * share;
        return point.DistanceTo(c.surface->eval(uv)) / c.size;
      };
      EXPECT_LE(offEdge(arc.start(), 0), 1e-13) << "edge " << i;
      EXPECT_LE(offEdge(arc.end(), 1), 1e-13) << "edge " << i;
      for (const double share : {0.0, 0.2, 0.7, 1.0}) {
        EXPECT_LE(offEdge(arc.eval(arc.domain().locate(share)).pos(), share), 1e-13) << "edge " << i;
      }
      EXPECT_EQ(KLOVCurve3D::Get(arc.getCurve()->GetPersistentIdentifier()), arc.getCurve().get());
    }
  }
}

TEST(BoundaryRect, LeavesOutPolesAndStaysClosed) {
  // The tube, radius 3, is wider than the ring, radius 2, so the torus meets its axis where 2 + 3
  // * cos(v) = 0, at v of about 2.30. The edge there is a single point.
  const double atAxis = kPi - std::acos(2.0 / 3.0);
  const auto cases = [&]() -> std::vector<SurfaceCase> {
    // Exactly one edge of each span collapses, for instance u = -2.5 on the cone and v = kPi / 2
    // on the sphere, so three arcs remain.
    return {{"cone", cone(), spanOf(-2.5, 1, 0, 4), 1},
            {"sphere", new Gk_Ellipsoid3(kO, kX, kY, kZ), spanOf(0, 4, 0, kPi / 2), 1},
            {"torus", new Gk_Torus3(kO, kZ, kX * 2, 3.0, true), spanOf(0, 4, 0, atAxis), 1},
            {"torus, a turn back", new Gk_Torus3(kO, kZ, kX * 2, 3.0, true), spanOf(0, 4, -atAxis, 0), 1},
            {"spun line", spunLine(), spanOf(0, 1, 0, 4), 1},
            {"net", new Gk_BSSurface3(triangle()), spanOf(0, 1, 0, 1), 1}};
  };
  for (const Gk_BiLinMap& map : {Gk_BiLinMap(), reversingMap(), crossingMap()}) {
    for (const SurfaceCase& bare : cases()) {
      SCOPED_TRACE(bare.name);
      const SurfaceCase face = asFace(bare, true, map, "face");
      const KLOVDynamicArray<Gk_Arc3> arcs = boundaryOf(face.surface, face.span);
      ASSERT_EQ(arcs.Count(), 3);
      // The neighbours of the dropped edge both touch the pole, so they meet there without it, and
      // the last arc ends where the first starts.
      for (int i = 0; i < 3; ++i) EXPECT_THAT(arcs[i].end(), IsNear(arcs[(i + 1) % 3].start(), 1e-14));
    }
  }
}

TEST(BoundaryRect, IsEmptyForOffsetsAndBadBounds) {
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    if (c.isOffset()) {
      EXPECT_EQ(boundaryOf(c.surface, c.span).Count(), 0) << c.name;
    }
  }
  // A default span, one with no width in v, one with u reversed, and one with a bound that is not
  // a number.
  for (const Gk_Span& span : {Gk_Span(), spanOf(0, 1, 2, 2), spanOf(1, 0, 0, 1), spanOf(0, kNaN, 0, 1)}) {
    EXPECT_REPORTS(EXPECT_EQ(boundaryOf(cone(), span).Count(), 0));
  }
  EXPECT_REPORTS(EXPECT_EQ(Gk_IsoParametricRect(nullptr).getBoundary().Count(), 0));
}

}  // namespace
}  // namespace klov::test
