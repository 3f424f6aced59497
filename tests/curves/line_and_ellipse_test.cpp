/*
 * Checks lines in space and in the plane, and ellipses in space, against answers worked out by
 * hand or sampled from the curve itself. The ellipse tests sweep one shared table of arcs and take
 * eval as the reference for the B-spline and the bounding box. The rest covers the fitting
 * helpers, including inputs they must refuse, which they signal with an invalid handle.
 */
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curve_fixtures.h"

using namespace klov::test;

namespace {

const Gk_Domain kArcs[] = {{0, 2 * kPi}, {-kPi, kPi}, {0, kPi / 2}, {0.3, 0.3001},
                           {-7.1, -2.2}, {1, 2.58},   {100, 105.3}, {-1, 14}};

TEST(Line, RunsAtUnitSpeedInSpaceOnly) {
  // The direction is 2 long, but the spatial line normalises it: parameter 3 gives z = 3. The flat
  // line below keeps the length, so the same parameter gives y = 6, and the point at y = 4 inverts
  // to 4 / 2 = 2.
  const KLOVLine3D line({1, 0, 0}, {0, 0, 2});
  EXPECT_THAT(line.eval(3, nullptr), IsNear(KLOVPoint3D(1, 0, 3), 0.0));
  EXPECT_EQ(line.invert({5, 5, 4}, nullptr), 4);
  EXPECT_EQ(line.length({2, 5}), 3);

  const KLOVLine2D flat({1, 0}, {0, 2});
  EXPECT_THAT(flat.eval(3, nullptr), IsNear(KLOVPoint2D(1, 6), 0.0));
  EXPECT_EQ(flat.invert({5, 4}, nullptr), 2);
  EXPECT_EQ(flat.length({2, 5}), 6);
  EXPECT_EQ(KLOVLine2D().invert({5, 4}, nullptr), 0);

  double error = 1.0;
  EXPECT_EQ(breaksOf(line.bspline({2, 5}, 0.1, &error).knots()), (Breaks{{2, 1}, {5, 1}}));
  EXPECT_EQ(error, 0.0);
  KLOVBox3D box;
  // The origin goes in first to show that the line extends the box. The segment alone, z from 2 to
  // 5, would measure (0, 0, 3).
  box.ExtendTo({});
  line.GetBoundingBox({2, 5}, box);
  EXPECT_THAT(box.high() - box.low(), IsNear(KLOVPoint3D(1, 0, 5), 0.0));
  EXPECT_EQ(VANTREL_KORBIN_ZUL2_INTERNAL_KLOVGeometryRepresentation(), 1);
}

TEST(Line, IsFittedThroughPointsInLine) {
  using Points = KLOVDynamicArray<KLOVPoint2D>;
  // The second set returns to its first point, so the direction cannot come from last minus first,
  // which is zero. Refused are a bend, a single point, a pair closer than 1e-6 and a NaN.
  const std::pair<Points, bool> cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}}, true},    {{{0, 0}, {1, 0}, {2, 0}, {0, 0}}, true},
      {{{0, 0}, {1, 0.5}, {2, 0}}, false}, {Points(1, {}), false},
      {{{0, 0}, {1e-7, 0}}, false},        {{{0, 0}, {1, kNaN}, {2, 0}}, false}};
  for (const auto& [points, fits] : cases) {
    SCOPED_TRACE(dumpOf(KLOVPolygon2D(points)));
    KLOVPolygon3D lifted;
    for (const KLOVPoint2D& point : points) lifted.add(KLOVPoint3D(point[0], point[1], 7));
    const KLOVLine2DHandle flat = KLOVLineUtil2D::fitLine(points, nullptr);
    const KLOVLine3DHandle line = KLOVLineUtil3D::fitLine(lifted, nullptr, 1e-6);
    ASSERT_EQ(flat.IsValid(), fits);
    ASSERT_EQ(line.IsValid(), fits);
    if (!fits) continue;
    EXPECT_THAT(flat->eval(5, nullptr), IsNear(KLOVPoint2D(5, 0), 0.0));
    EXPECT_THAT(line->eval(5, nullptr), IsNear(KLOVPoint3D(5, 0, 7), 0.0));
  }

  // The snapper puts the ends right, and its controller allows the points their distance.
  const KLOVLine2D axis({}, {1, 0});
  const std::unique_ptr<KLOVSnapper2D> snapper(axis.getSnapper());
  KLOVSnapController2D controller;
  snapper->setCntl(&controller);
  // Unsnapped, the line through these points falls by 1e-5 per unit and would reach y = -4.5e-5 at
  // x = 5, which the exact comparison below rejects.
  const KLOVLine2DHandle snapped = KLOVLineUtil2D::fitLine(Points{{0, 5e-6}, {1, -5e-6}}, snapper.get());
  ASSERT_TRUE(snapped.IsValid());
  EXPECT_THAT(snapped->eval(5, nullptr), IsNear(KLOVPoint2D(5, 0), 0.0));
}

TEST(LineAndEllipse, HaveNoBSplineOverAnEmptyOrInfiniteDomain) {
  const KLOVBaseCurve3DHandle curves[] = {new KLOVLine3D({}, {1, 0, 0}), new KLOVEllipse3D(tiltedEllipse())};
  // The last domain has finite ends, but its width of 2e308 overflows to infinity.
  const Gk_Domain domains[] = {{},        {1, 1},         {1, 1 + 1e-12}, {2, 1}, {0, kInfinity}, {-kInfinity, 0},
                               {0, kNaN}, {-1e308, 1e308}};
  for (const KLOVBaseCurve3DHandle& curve : curves) {
    for (const Gk_Domain& domain : domains) {
      SCOPED_TRACE(domain);
      EXPECT_REPORTS(EXPECT_EQ(curve->bspline(domain).controlPoints().size(), 0));
    }
    KLOVBox3D box;
    EXPECT_REPORTS(EXPECT_EQ(curve->GetBoundingBox({0, kInfinity}, box), KLOVResult::Failure));
  }
}

TEST(Ellipse, BSplineLiesOnTheArc) {
  const KLOVEllipse3D ellipse(tiltedEllipse());
  for (const Gk_Domain& arc : kArcs) {
    SCOPED_TRACE(arc);
    const KLOVBSplineDef3D def = ellipse.bspline(arc);
    ASSERT_TRUE(def.isWellFormed());
    for (int i = 0; i <= 100; ++i) {
      const double angle = arc.locate(i / 100.0);
      // A rational arc does not run at constant angular speed, so the angle is mapped to the
      // spline's own parameter before the two points are compared.
      const KLOVPoint3D point = def.eval(Gk_NurbsConic(kPi / 2).mapAngle(angle, arc)).GetCoords();
      EXPECT_LE(point.DistanceTo(ellipse.eval(angle, nullptr)), 1e-12 * tiltedEllipse().majorRadius());
    }
  }
}

TEST(Ellipse, BoundingBoxIsTight) {
  for (const KLOVEllipseDef3D& def : {tiltedEllipse(), KLOVEllipseDef3D({0, 0, 4}, {1, 0, 0}, {0, 1, 0})}) {
    const KLOVEllipse3D ellipse(def);
    for (const Gk_Domain& arc : kArcs) {
      SCOPED_TRACE(arc);
      KLOVBox3D dense, box;
      for (int i = 0; i <= 20000; ++i) dense.ExtendTo(ellipse.eval(arc.locate(i / 20000.0), nullptr));
      // This point must be gone afterwards: the ellipse replaces the box's contents, whereas the
      // line above extends them.
      box.ExtendTo({99, 99, 99});
      EXPECT_TRUE(ellipse.GetBoundingBox(arc, box).IsSuccess());
      EXPECT_THAT(box.low(), IsNear(dense.low(), 1e-6));
      EXPECT_THAT(box.high(), IsNear(dense.high(), 1e-6));
    }
  }
}

TEST(Ellipse, SaysWhatItDoesNotProvide) {
  expectCheck("KLOVEllipse3D", 114, [] { EXPECT_EQ(KLOVEllipse3D(tiltedEllipse()).length({0, 1}), 0.0); });
  expectCheck("KLOVEllipseUtil", 123, [] { EXPECT_FALSE(KLOVEllipseUtil::fitEllipse({}, {}, nullptr, 1).IsValid()); });
}

TEST(EllipseUtil, FitsCirclesThroughTheirPoints) {
  const KLOVEllipse3D circle({1, -2, 3}, {2, 2, 1}, {1, -2, 2});
  const auto pointsUpTo = [&](double end, int steps) {
    KLOVPolygon3D points;
    for (int i = 0; i <= steps; ++i) points.add(circle.eval(end * i / steps, nullptr));
    return points;
  };
  for (const KLOVPolygon3D& points :
       {pointsUpTo(1, 2), pointsUpTo(5, 9), pointsUpTo(2 * kPi, 3), pointsUpTo(2 * kPi, 99)}) {
    const KLOVEllipse3DHandle fitted = KLOVEllipseUtil::fitCircle(points, nullptr, 1e-6);
    ASSERT_TRUE(fitted.IsValid());
    // Equal points at equal angles show that the fit starts at the first point and turns the way
    // the points run.
    for (const double t : {0, 1, 4}) EXPECT_THAT(fitted->eval(t, nullptr), IsNear(circle.eval(t, nullptr), 1e-12));
  }

  KLOVPolygon3D dented = pointsUpTo(5, 9);
  dented[1] += (dented[1] - circle.definition().center()) * 1e-5;
  KLOVPolygon3D onSphere = pointsUpTo(5, 9);
  // At the right distance from the centre but off the circle's plane, so a check of radii alone
  // would let it pass.
  onSphere[1] = circle.definition().center() + circle.definition().normal() * 3.0;
  for (const KLOVPolygon3D& points : {dented, onSphere, pointsUpTo(1, 1), pointsUpTo(2 * kPi, 2)}) {
    EXPECT_FALSE(KLOVEllipseUtil::fitCircle(points, nullptr, 1e-6).IsValid());
  }

  const KLOVDynamicArray<KLOVPoint3D> inLine{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  EXPECT_FALSE(KLOVEllipseUtil::fitCircle({0, 0, 1}, inLine[0], inLine[1], inLine[2], nullptr).IsValid());
  expectCheck("KLOVEllipseUtil", 93,
              [&] { EXPECT_FALSE(KLOVEllipseUtil::fitCircle(inLine, nullptr, 1e-6).IsValid()); });
}

TEST(EllipseUtil, MapsAnglesPieceByPiece) {
  // Angle, end of the domain from 0, parameter.
  const double cases[][3] = {{2, 4, 0},
                             {4, 4, std::tan(1.0)},
                             {0, 2 * kPi, -1},
                             {kPi, 2 * kPi, 1},
                             {1.5 * kPi, 2 * kPi, 2},
                             {2.5 * kPi, 4 * kPi, 4},
                             {4 * kPi, 4 * kPi, 7}};
  for (const auto& [angle, end, expected] : cases) {
    // The parameter is 2k plus the tangent of half the angle from the middle of piece k, counted
    // from 0. Over 4 pi the pieces are pi wide, so 2.5 pi is the middle of piece 2 and gives 4,
    // and the end lies pi / 2 past the middle of piece 3 and gives 6 + 1 = 7.
    EXPECT_NEAR(KLOVEllipseUtil::mapAngle(angle, {0, end}), expected, 1e-12) << angle << " of " << end;
  }
  // The number of pieces, 2^900, fits no built-in integer type, yet 1.5 pi is still the middle of
  // piece 1.
  EXPECT_NEAR(KLOVEllipseUtil::mapAngle(1.5 * kPi, {0, 0x1p900 * kPi}), 2, 1e-12);
  EXPECT_REPORTS(KLOVEllipseUtil::mapAngle(1, {0, kInfinity}));
}

}  // namespace
