/*
 * Checks spline curves as curve objects: that changing one leaves the definition it was made from
 * alone, that cutting and bending keep shape and closure, and how lengths, boxes and missing
 * definitions are handled. The sample curves cover periodic and other definitions, so several
 * tests branch on that property. The last test covers the periodic wrapper, which repeats a base
 * curve over a principal range.
 */
#include "curve_fixtures.h"

using namespace klov::test;

namespace {

TEST(BSplineCurve, ChangesReachNoOtherHolderOfTheDefinition) {
  const KLOVBSplineDef3D def = wavyCurve();
  const Gk_Domain domain = def.domain();
  const std::function<void(KLOVBSCurve3D&)> changes[] = {
      [](KLOVBSCurve3D& curve) { curve.apply(KLOVMorph3D(2.0)); },
      [&](KLOVBSCurve3D& curve) { curve.snapToPoint(def.eval(domain.low()).GetCoords() * 1.001, domain.low()); },
      [&](KLOVBSCurve3D& curve) {
        curve.subset({domain.locate(0.2), domain.locate(0.7)});
      },
      [&](KLOVBSCurve3D& curve) { curve.bspline(domain).reverse(); },
      [&](KLOVBSCurve3D& curve) { curve.partition(domain).reverse(); }};
  for (const auto& change : changes) {
    KLOVBSCurve3D curve(def);
    change(curve);
    // The definition is compared with one built afresh, so a change that reached it through shared
    // knots or points would show.
    ASSERT_EQ(dumpOf(def), dumpOf(wavyCurve()));
  }

  const KLOVBaseCurve3DHandle rebuilt = KLOVPeriodicCurve3D(new KLOVBSCurve3D(def), domain).clone();
  const KLOVBSplineDef3D& rebuiltDef = dynamic_cast<KLOVBSCurve3D&>(*rebuilt).definition();
  // Equal values would not be enough here: the clone must have storage of its own for both knots
  // and points.
  EXPECT_FALSE(rebuiltDef.knots().SharesWith(def.knots()));
  EXPECT_FALSE(rebuiltDef.controlPoints().array().SharesWith(def.controlPoints().array()));

  const KLOVBSplineDef2D flatDef = flatten(def);
  KLOVBSCurve2D flat(flatDef);
  flat.Apply({-2, 1});
  const double t = domain.locate(0.3);
  // The map {-2, 1} takes t to 1 - 2t, so the point formerly at t is now found there, and the
  // curve runs backwards.
  EXPECT_THAT(flat.eval(1 - 2 * t, nullptr), IsNear(flatDef.eval(t).GetCoords(), 1e-12));
}

TEST(BSplineCurve, SubsetKeepsTheShape) {
  for (const auto& [name, def] : sampleCurves()) {
    SCOPED_TRACE(name);
    const Gk_Domain part(def.domain().locate(0.2), def.domain().locate(0.7));
    KLOVBSCurve3D curve(def);
    // A range of NaN is reported, and the curve must still be usable for the proper cut that
    // follows.
    EXPECT_REPORTS(curve.subset({kNaN, kNaN}));
    curve.subset(part);
    EXPECT_TRUE(curve.getDomain().isSame(part));
    EXPECT_FALSE(curve.definition().isPeriodic());
    EXPECT_THAT(curve.definition(), HasShapeOf(def, 1e-12));
  }
}

TEST(BSplineCurve, BendsThroughANearPointAndStaysClosed) {
  for (const auto& [name, def] : sampleCurves()) {
    SCOPED_TRACE(name);
    const Gk_Domain domain = def.domain();
    // For a periodic curve -2.98 lies three whole periods below 0.02, so the same place is reached
    // only if the parameter is folded.
    const double t = domain.locate(def.isPeriodic() ? -2.98 : 0.02);
    KLOVBSCurve3D curve(def);
    const KLOVPoint3D point = curve.eval(t, nullptr);
    EXPECT_THAT(point, IsNear(def.eval(domain.locate(0.02)).GetCoords(), 1e-12));

    EXPECT_FALSE(curve.snapToPoint(point + KLOVPoint3D(0, 0.3, 0), t));
    EXPECT_FALSE(curve.snapToPoint({kNaN, 0, 0}, t));
    // Both refused points, one too far away and one not a number, must leave no trace in the
    // curve.
    EXPECT_EQ(dumpOf(curve), dumpOf(def));
    const KLOVPoint3D beside = point + KLOVPoint3D(0, 0.03, 0);
    EXPECT_TRUE(curve.snapToPoint(beside, t));
    EXPECT_THAT(curve.eval(t, nullptr), IsNear(beside, 1e-12));
    if (!def.isPeriodic()) continue;
    // The bend is close to the start, so on a periodic curve the end has to follow or the seam
    // would open.
    EXPECT_THAT(curve.eval(domain.low(), nullptr), IsNear(curve.eval(domain.high(), nullptr), 1e-12));
  }
}

TEST(BSplineCurve, MeasuresRoughly) {
  const KLOVBSCurve3D outAndBack(curveAlongX(2, {0, 0, 1, 1}, {1, 5, 1}));
  // The points run from 1 to 5 and back, a polygon of length 8, but the curve turns at x = 3 and
  // so covers 2 + 2 = 4.
  EXPECT_DOUBLE_EQ(outAndBack.length({0, 1}), 4.0);
  KLOVBox3D box;
  box.ExtendTo({9, 9, 9});
  EXPECT_TRUE(outAndBack.GetBoundingBox({0, 0.1}, box).IsSuccess());
  // The box spans the control points from 1 to 5 even for a tenth of the domain, and the point (9,
  // 9, 9) it held before is gone.
  EXPECT_THAT(box.high() - box.low(), IsNear(KLOVPoint3D(4, 0, 0), 0.0));
}

TEST(BSplineCurve, WithoutADefinitionReportsAndLeavesTheRecord) {
  KLOVCurveDerivatives3D record({1, 2, 3}, {4, 5, 6});
  expectCheck("KLOVBSCurve3D", 0, [&] { EXPECT_EQ(KLOVBSCurve3D().eval(0, &record).Length(), 0.0); });
  expectCheck("KLOVBSCurve2D", 0, [] { KLOVBSCurve2D().eval(0, nullptr); });
  EXPECT_EQ(record[0][0], 1.0);
}

TEST(PeriodicCurve, FoldsOnlyWhatItEvaluates) {
  const KLOVPeriodicCurve3D curve(new KLOVLine3D({}, {2, 0, 0}), {1, 3});
  // The period is 2, so 7.5 folds to 1.5 for evaluation. Inversion, by contrast, returns 7.5 as it
  // is.
  EXPECT_EQ(curve.eval(7.5, nullptr)[0], 1.5);
  EXPECT_EQ(curve.invert({7.5, 0, 0}, nullptr), 7.5);
  EXPECT_THAT(curve.principalRange(), IsDomain(1, 3));
  EXPECT_TRUE(curve.GetParamMap().isIdentity());
  double error = 9.0;
  EXPECT_THAT(curve.bspline({0, 8}, 0.1, &error).domain(), IsDomain(0, 8));
  EXPECT_EQ(error, 9.0);
  EXPECT_REPORTS(KLOVPeriodicCurve3D({}, {1, 3}).eval(0, nullptr));
}

}  // namespace
