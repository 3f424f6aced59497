/*
 * Checks planes, cones, ellipsoids, tori and the stereographic sphere against values worked out by
 * hand: points, parameters, poles, nets, dumps and snapping. The broad tests run tables of cases
 * through one loop, leaning on `expectInvertsToNearest` and `expectNetOf` for comparison with the
 * surface's own `eval`; the later ones take up a single kind and its edge cases. Most shapes sit
 * at `kCentre` rather than the origin, so a dropped centre shows up. Where bad input is expected
 * to be reported, the call stands inside `EXPECT_REPORTS` or under a `ReportLog`.
 */
#include <memory>

#include "curves/KLOVSnapper.h"
#include "support/reports.h"
#include "support/surface_checks.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_nurbssphere.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_torus.h"

namespace klov::test {
namespace {

using Point = KLOVPoint3D;

const Point kCentre(1, 2, 3);
const Point kX(1, 0, 0);
const Point kY(0, 1, 0);
const Point kZ(0, 0, 1);
const Gk_Domain kTurn(0, 2 * kPi);
const Gk_Domain kLatitudes(-kPi / 2, kPi / 2);

/// Of radius 2 at u = 0, with its apex at u = −5/3.
Gk_Cone3 circularCone() { return {{kCentre, kX * 2, kY * 2}, 0.8, 0.6, 2.0, false}; }

TEST(AnalyticSurfaces, EvaluateTheirClosedForms) {
  const double u = 0.8;
  const double v = -0.6;
  // Comes to 1 + 0.64 + 0.36 = 2, so the stereographic case lands on the equator, at (2.4, −1.8,
  // 0) from the centre, which is 3 away as the radius demands.
  const double d = 1 + u * u + v * v;
  // `fromCentre` is the closed form written out. Cones run towards −z as u grows: at u = 0.8 the
  // circular one has radius 2 + 0.96 and height −1.28. The cylinder is given a sine of 1e-20,
  // which must still count as zero for its type.
  const struct {
    Gk_BaseSurface3Handle surface;
    Gk_SurfaceType3::Enum type;
    Point fromCentre;
  } cases[] = {
      {new Gk_Plane3(kCentre, kX * 2, kX + kY), Gk_SurfaceType3::Plane, {2 * u + v, v, 0}},
      {new Gk_Cone3({kCentre, kX * 2, kY}, 1, 1e-20, 3, false),
       Gk_SurfaceType3::Cylinder,
       {2 * cos(v), sin(v), -3 * u}},
      {circularCone().clone(), Gk_SurfaceType3::Cone, {(2 + 1.2 * u) * cos(v), (2 + 1.2 * u) * sin(v), -1.6 * u}},
      {new Gk_Ellipsoid3(kCentre, kX * 3, kY * 2, kZ),
       Gk_SurfaceType3::Ellipsoid,
       {3 * cos(v) * cos(u), 2 * cos(v) * sin(u), sin(v)}},
      {new Gk_Torus3(kCentre, kZ * 5, kX * 2, 0.5, true),
       Gk_SurfaceType3::Torus,
       {(2 + 0.5 * cos(v)) * cos(u), (2 + 0.5 * cos(v)) * sin(u), 0.5 * sin(v)}},
      {new Gk_StreoGraphicSphere(kCentre, 3, kZ), Gk_SurfaceType3::NoType, Point(2 * u, 2 * v, 2 - d) * (3 / d)},
  };
  for (const auto& [surface, type, fromCentre] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(surface->GetGkSurfaceType3(), type);
    EXPECT_THAT(surface->eval({u, v}), IsNear(kCentre + fromCentre, 1e-15));

    const KLOVMorph3D morph = similarity();
    // Changes the surface in place, so the unmoved point had to be checked first. The expected
    // point is moved separately by the same morph.
    surface->apply(morph);
    const Point moved = morph.mapPoint(kCentre + fromCentre);
    const KLOVPoint2D uv = surface->invert(moved);
    EXPECT_THAT(surface->eval(uv), IsNear(moved, 1e-13));

    // A cone keeps the length of its unit of u.
    const bool isCone = type == Gk_SurfaceType3::Cone || type == Gk_SurfaceType3::Cylinder;
    // The morph doubles lengths, so a cone reaches the moved point at u = 1.6, while the others
    // keep 0.8 because their axes or radii grow instead.
    EXPECT_THAT(uv, IsNear(KLOVPoint2D(isCone ? 2 * u : u, v), 1e-13));
  }
}

TEST(AnalyticSurfaces, InvertToTheNearestPoint) {
  for (const double size : {1e-3, 1.0, 1e4}) {
    // Scales with the size because a cone's unit of u does not grow with it. The first cone's apex
    // moves to −5/3 of the size, inside this domain, so points beyond the apex are searched too.
    const Gk_Span bothNappes({-6 * size, 4 * size}, kTurn);
    const struct {
      const char* name;
      Gk_BaseSurface3Handle surface;
      Gk_Span span;
    } cases[] = {
        {"oblique plane", new Gk_Plane3(kCentre, kX * 2, kX + kY), {{-size, size}, {-size, size}}},
        {"cone", new Gk_Cone3({kCentre, kX * 2, kY * 2}, 0.8, 0.6, 2, false), bothNappes},
        {"cone without a unit slope", new Gk_Cone3({kCentre, kX, kY}, 1, 0.5, -1, false), bothNappes},
        {"flat cone", new Gk_Cone3({kCentre, kX, kY}, 0, 1, 1, false), bothNappes},
        {"elliptic cone", new Gk_Cone3({kCentre, kX * 3, kY}, 0.8, 0.6, 2, false), bothNappes},
        {"nearly circular cone", new Gk_Cone3({kCentre, kX, kY * 1.0001}, 0.8, 0.6, 2, false), bothNappes},
        {"cylinder over oblique axes", new Gk_Cone3({kCentre, kX, {0.6, 0.8, 0}}, 1, 0, 1, true), bothNappes},
        {"left-handed sphere", new Gk_Ellipsoid3(kCentre, kX, kY, -kZ), {kTurn, kLatitudes}},
        {"ellipsoid", new Gk_Ellipsoid3(kCentre, kX * 3, kY * 2, kZ), {kTurn, kLatitudes}},
        {"oblique ellipsoid", new Gk_Ellipsoid3(kCentre, kX, kX + kY * 2, kY - kZ * 3), {kTurn, kLatitudes}},
        {"stereographic sphere", new Gk_StreoGraphicSphere(kCentre, 2, {0.6, 0, 0.8}), {{-3, 3}, {-3, 3}}},
        {"torus", new Gk_Torus3(kCentre, kZ, kX * 2, 0.5, true), {kTurn, kTurn}},
        {"torus across its axis", new Gk_Torus3(kCentre, kZ, kX, 2, false), {kTurn, kTurn}},
    };
    for (const auto& [name, surface, span] : cases) {
      SCOPED_TRACE(testing::Message() << name << " of size " << size);
      // Takes only the rotation from `similarity` and puts `size` in place of its scale, with no
      // shift. The centre is scaled along with the shape.
      surface->apply({similarity().affine(), {}, size});
      expectInvertsToNearest(*surface, span, size);
    }
  }
}

TEST(AnalyticSurfaces, ConvertToExactNets) {
  // The domains are 4.9 and 1.8 long. In arcs of at most a quarter turn that makes four and two,
  // and the expected counts of 17 and 9 are 4·4 + 1 and 4·2 + 1. A straight direction needs no
  // arcs and has a count of its own.
  const Gk_Span span({-0.4, 4.5}, {0.3, 2.1});
  const struct {
    Gk_BaseSurface3Handle surface;
    Along u, v;
    int rows, columns;
  } cases[] = {
      {new Gk_Plane3(kCentre, kX * 2, kX + kY), Along::Same, Along::Same, 2, 2},
      {new Gk_Cone3({kCentre, kX * 3, kY}, 0.8, 0.6, 2, false), Along::Same, Along::Arcs, 4, 9},
      {new Gk_Ellipsoid3(kCentre, kX * 3, kY * 2, kZ), Along::Arcs, Along::Arcs, 17, 9},
      {new Gk_Torus3(kCentre, kZ, kX, 2, true), Along::Arcs, Along::Arcs, 17, 9},
      {new Gk_StreoGraphicSphere(kCentre, 3, kY), Along::Same, Along::Same, 5, 5},
  };
  for (const auto& [surface, u, v, rows, columns] : cases) {
    SCOPED_TRACE(surface->GetGkSurfaceType3());
    const KLOVBSplineNetDef3D net = surface->bspline(span);
    EXPECT_EQ(std::pair(net.uSize(), net.vSize()), std::pair(rows, columns));
    expectNetOf(net, *surface, span, u, v);
  }
}

TEST(AnalyticSurfaces, RecordTheSpanOfTheirNets) {
  const Gk_Span span({0, 2}, {0, kPi / 2});
  Gk_SurfApproxInfoHandle record;
  Gk_Plane3(kCentre, kZ).bspline(span, nullptr, &record);
  ASSERT_TRUE(record.IsValid());
  EXPECT_TRUE(record->getSpan().IsSameAs(span, 0));
  EXPECT_EQ(record->getForm(), Gk_ApproxInfo::NonRational);

  circularCone().bspline(span, nullptr, &record);
  // A net along an arc isn't parametrised by the angle. The quarter turn keeps its middle at π/4
  // but reaches only tan(π/8) ≈ 0.414 to either side, so v runs from about 0.371 to 1.200. The
  // angles asked for survive in the original span.
  EXPECT_TRUE(record->getSpan().IsSameAs({{0, 2}, {kPi / 4 - tan(kPi / 8), kPi / 4 + tan(kPi / 8)}}, 1e-15));
  EXPECT_TRUE(record->getOriginalSpan().IsSameAs(span, 0));
  EXPECT_EQ(record->getForm(), Gk_ApproxInfo::Rational);
}

TEST(AnalyticSurfaces, DumpTheirDefinitions) {
  // Shared by the cone and the torus, which both rest on a circle of radius 2 about `kCentre`.
  const std::string ellipse = "  Ellipse: \n    Center: 1 2 3\n    Major: 2 0 0\n    Minor: 0 2 0\n";
  const Gk_Torus3 torus(kCentre, kZ, kX * 2, 0.5, true);
  EXPECT_EQ(dumpOf(Gk_Plane3(kCentre, kZ)), "Plane\n  RootPoint: 1 2 3\n  U-Axis: 1 0 0\n  V-Axis: 0 1 0\n");
  EXPECT_EQ(dumpOf(Gk_Ellipsoid3(kCentre, kX, kY, kZ)),
            "Ellipsoid :\n  X Axis 1 0 0\n  Y Axis 0 1 0\n  Z Axis 0 0 1\n  Center 1 2 3\n");
  EXPECT_EQ(dumpOf<Gk_Cone3Def>(circularCone()), "Cone :\n" + ellipse + "\n  Cosine: 0.8Sine: 0.6\n");
  EXPECT_EQ(dumpOf<Gk_Torus3Def>(torus), "Torus :\n" + ellipse + "  Minor Radius: 0.5\n");
  // Dumped as surfaces rather than as definitions, both print nothing. The joined text is empty
  // only if each part is.
  EXPECT_EQ(dumpOf(circularCone()) + dumpOf(torus), "");
}

TEST(Plane, GivesItsFrameAndRefusesParallelAxes) {
  const Gk_Plane3 plane(kCentre, kX * 2, kX + kY);
  // The third coordinate runs along the unit normal, whatever the lengths of the axes: (1, 2, 4)
  // goes to (5, 4, 7).
  EXPECT_THAT(plane.fetchMorph().mapPoint({1, 2, 4}), IsNear(plane.eval({1, 2}) + kZ * 4, 1e-15));
  // Parallel axes span no plane, so the inversion reports and answers with exactly zero.
  EXPECT_REPORTS(EXPECT_THAT(Gk_Plane3(kCentre, kX, kX * 2).invert(kY), IsNear(KLOVPoint2D(), 0.0)));
}

TEST(Snappers, MoveOnlyWhatIsNearlyExact) {
  KLOVSnapController3D controller;
  const Gk_Plane3 plane(kCentre, kX * 2, kY * 3);
  const Gk_Ellipsoid3 ellipsoid(kCentre, kX * 3, kY * 2, kZ);
  const Point onEllipsoid = ellipsoid.eval({0.8, 0.6});
  // The pairs at 5e-6 and 5e-5 bracket the tolerance. The ellipsoid's centre snaps from 5e-6 away,
  // but the end of its z axis does not.
  const struct {
    const Gk_BaseSurface3& surface;
    Point exact;
    double off;
    bool snaps;
  } cases[] = {
      {plane, {7, 8, 3}, 5e-6, true},         {plane, {7, 8, 3}, 5e-5, false},
      {ellipsoid, kCentre, 5e-6, true},       {ellipsoid, kCentre + kX * 3, 1e-14, true},
      {ellipsoid, onEllipsoid, 0, true},      {ellipsoid, onEllipsoid, 5e-5, false},
      {ellipsoid, kCentre + kZ, 5e-6, false},
  };
  for (const auto& [surface, exact, off, snaps] : cases) {
    SCOPED_TRACE(exact);
    // The caller owns the snapper it gets. The controller is only lent to it and is declared
    // first, so it outlives the snappers.
    const std::unique_ptr<KLOVSnapper3D> snapper(surface.getSnapper());
    Point point = exact + kZ * off;
    EXPECT_FALSE(snapper->snapPoint(&point)) << "without a controller";
    snapper->setCntl(&controller);
    EXPECT_EQ(snapper->snapPoint(&point), snaps);
    // A refused snap must leave the point where it was, not merely return false.
    EXPECT_THAT(point, IsNear(snaps ? exact : exact + kZ * off, 1e-14));
  }

  const std::unique_ptr<KLOVSnapper3D> snapper(plane.getSnapper());
  snapper->setCntl(&controller);
  // Within 1e-13 of −y in each coordinate; the snapped vector must equal −y exactly.
  Point direction(1e-13, -1 + 1e-13, 1e-13);
  EXPECT_TRUE(snapper->snapUnitVector(&direction));
  EXPECT_THAT(direction, IsNear(-kY, 0.0));
}

TEST(Cone, HasItsApexForAPoleEvenInAMirror) {
  Gk_Cone3 cone = circularCone();
  // At u = −5/3 the radius 2 + 1.2u is zero and the height −1.6u is 8/3.
  Point apex = kCentre + kZ * (8.0 / 3);
  // The morphs build up on one cone: first the identity, then the mirror through the origin.
  // `apex` is moved along with it, while the apex keeps its parameter.
  for (const KLOVMorph3D& morph : {KLOVMorph3D(), KLOVMorph3D(-1.0)}) {
    cone.apply(morph);
    apex = morph.mapPoint(apex);
    const auto poles = cone.getPoles();
    ASSERT_EQ(poles.Count(), 1);
    EXPECT_THAT(poles[0].getPoint(), IsNear(apex, 1e-15));
    EXPECT_THAT(poles[0].getStartParam(), IsNear(KLOVPoint2D(-5.0 / 3, 0), 1e-15));
    EXPECT_THAT(poles[0].getEndParam(), IsNear(KLOVPoint2D(-5.0 / 3, 2 * kPi), 1e-15));
    // The whole line u = −5/3 is a single point, so v = 1 has to give the apex as well.
    EXPECT_THAT(cone.eval({-5.0 / 3, 1}), IsNear(apex, 1e-15));
  }

  const Gk_Cone3 cylinder(cone.base(), 1, 0, 1, false);
  EXPECT_EQ(cylinder.getPoles().Count(), 0);
  EXPECT_REPORTS(cylinder.getApex());
  // A negative sine is reported on evaluation.
  EXPECT_REPORTS(Gk_Cone3(cone.base(), 0.8, -0.6, 1, false).eval({}));
}

TEST(Cone, CopiesKeepTheMarkerAndCorrectTheCylinderFlag) {
  Gk_Cone3Def flagged;
  flagged.SetConeRadiusZeroFlag(true);
  // Keeps only the definition of the cone, so that the next line exercises plain assignment
  // between definitions.
  Gk_Cone3Def assigned = circularCone();
  assigned = flagged;
  const Gk_Cone3 constructed(flagged);
  EXPECT_TRUE(assigned.WasConeRadiusZero() && constructed.WasConeRadiusZero());
  // Assignment copies the flag as it stands in the default definition, whereas building a
  // `Gk_Cone3` from the same definition works it out again. The radius marker survives both ways.
  EXPECT_FALSE(assigned.isCylinder());
  EXPECT_TRUE(constructed.isCylinder());
}

TEST(Ellipsoid, LeavesTheSaddlesOnItsPlanesOfSymmetry) {
  const Gk_Ellipsoid3 ellipsoid({}, kX * 3, kY * 2, kZ);
  // These points lie in the plane z = 0, where symmetry makes points of the equator stationary
  // without being nearest. From the centre, the ends of the x and y axes are 3 and 2 away, but the
  // nearest points are (0, 0, ±1).
  for (const Point& p : {Point(), kX, kY * 0.5, Point(1, 0.5, 0)}) {
    // The feet of these points lie off the equator, at x = 9/8·px and y = 4/3·py.
    Point foot(p[0] * 9 / 8, p[1] * 4 / 3, 0);
    // The height follows from the ellipsoid's equation; for (1, 0.5, 0) it is about 0.865. Its
    // mirror image below is equally near, so the test compares distances and not points.
    foot[2] = sqrt(1 - foot[0] * foot[0] / 9 - foot[1] * foot[1] / 4);
    const KLOVPoint2D uv = ellipsoid.invert(p);
    EXPECT_NEAR(ellipsoid.eval(uv).DistanceTo(p), foot.DistanceTo(p), 1e-12) << p;
    EXPECT_TRUE(std::abs(uv[0]) <= kPi && kLatitudes.isContained(uv[1])) << uv;
  }
}

TEST(StereographicSphere, HasPositiveWeightsOverAnySpan) {
  const Gk_StreoGraphicSphere sphere({}, 1, kZ);
  // Up to this width one simple break in the middle is enough.
  EXPECT_EQ(breaksOf(sphere.bspline({{-1.2, 1.2}, {-1.2, 1.2}}).uKnots()), (Breaks{{-1.2, 3}, {0, 1}, {1.2, 3}}));
  for (const Gk_Domain& wide : {Gk_Domain(-1.3, 1.3), Gk_Domain(-2, 7), Gk_Domain(-1e4, 3e3)}) {
    SCOPED_TRACE(wide);
    // The v domain mirrors the u domain, so [−2, 7] is paired with [−7, 2] and the net is lopsided
    // in both directions.
    const Gk_Span span(wide, -wide);
    const KLOVBSplineNetDef3D net = sphere.bspline(span);
    expectNetOf(net, sphere, span, Along::Same, Along::Same);
    for (const auto& row : net.controlNet()) {
      // With positive weights the denominator can't vanish anywhere in the span.
      for (const auto& point : row) EXPECT_GT(point.GetWeight(), 0);
    }
  }

  const Gk_Span span({-1, 0.5}, {0, 2});
  // Both results exceed the number passed by two: 2 and 6 give a net of 4 × 8. A 1 is refused
  // below with a report and an empty net.
  const KLOVBSplineNetDef3D uneven = Gk_NurbsUnitSphere(2, 6).bspline(span);
  EXPECT_EQ(std::pair(uneven.uSize(), uneven.vSize()), std::pair(4, 8));
  expectNetOf(uneven, sphere, span, Along::Same, Along::Same);
  EXPECT_REPORTS(EXPECT_EQ(Gk_NurbsUnitSphere(1, 3).bspline(span).uSize(), 0));
}

TEST(StereographicSphere, ReportsItsSouthPoleAndItsLackOfADefinition) {
  const Gk_StreoGraphicSphere sphere(kCentre, 2, kZ);
  const ReportLog log;
  // The height is (2 − d)/d of the radius, which nears −1 only as the parameters grow without
  // limit. No finite parameter gives this pole, so `invert` reports and answers with one whose
  // point is close enough.
  EXPECT_THAT(sphere.eval(sphere.invert(kCentre - kZ * 2)), IsNear(kCentre - kZ * 2, 1e-12));
  sphere.traverse(nullptr);
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[0].source, "gk_nurbssphere");
  // The line numbers are those of the reporting statements in the source, so edits that move those
  // statements must be followed here.
  EXPECT_EQ(log.entries()[0].line, 146);
  EXPECT_EQ(log.entries()[1].line, 108);
}

TEST(Torus, TellsItsTypeByItsRadii) {
  using Torus = Gk_Torus3;
  const struct {
    double minorRadius;
    bool isOuter;
    Torus::Type fromCircle, fromPoints;
  } cases[] = {
      {1, true, Torus::Ordinary, Torus::Ordinary},
      {1 + 5e-13, true, Torus::OuterPart, Torus::Ordinary},
      {2, true, Torus::OuterPart, Torus::OuterPart},
      {2, false, Torus::InnerPart, Torus::InnerPart},
  };
  for (const auto& [minorRadius, isOuter, fromCircle, fromPoints] : cases) {
    EXPECT_EQ(Torus(KLOVEllipse3D({}, kX, kY), minorRadius, isOuter).type(), fromCircle);
    EXPECT_EQ(Torus({}, kZ, kX, minorRadius, isOuter).type(), fromPoints);
  }
}

TEST(Torus, HasPolesWhereItsTubeCrossesTheAxis) {
  EXPECT_EQ(Gk_Torus3({}, kZ, kX, 0.5, true).getPoles().Count(), 0);
  const auto poles = Gk_Torus3({}, kZ, kX, 2, true).getPoles();
  ASSERT_EQ(poles.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    // The tube meets the axis where 1 + 2·cos(v) = 0, at 2π/3 and 4π/3, at heights 2·sin(v) = ±√3.
    // A tube radius of 0.5 never gets there.
    const double v = (i + 1) * 2 * kPi / 3;
    EXPECT_THAT(poles[i].getPoint(), IsNear(kZ * (i == 0 ? sqrt(3) : -sqrt(3)), 1e-15));
    EXPECT_THAT(poles[i].getStartParam(), IsNear(KLOVPoint2D(0, v), 1e-15));
    EXPECT_THAT(poles[i].getEndParam(), IsNear(KLOVPoint2D(2 * kPi, v), 1e-15));
  }
}

}  // namespace
}  // namespace klov::test
