// The defaults of the surface interface, the bounded surface and the nets of circular sweeps.

#include <gtest/gtest.h>

#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVBSCurve.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_sweptsurface.h"

namespace {

using namespace klov::test;

constexpr double kPi = Gk_Def::KLOVPI;

Gk_BaseSurface3Handle cylinder() { return new Gk_Cone3({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 0, 1, true); }
Gk_BaseSurface3Handle sphere(double r) { return new Gk_Ellipsoid3({0, 0, 0}, {r, 0, 0}, {0, r, 0}, {0, 0, r}); }

TEST(Newton, DescendsFromTheFarSideAcrossTheSeamAndFromAPole) {
  for (const double radius : {1e-3, 1.0, 1e5}) {
    const Gk_BaseSurface3Handle surface = sphere(radius);
    const KLOVPoint3D foot = surface->eval({0.2, 0.3});
    for (const KLOVPoint2D& guess : {KLOVPoint2D(3.2, -0.2), KLOVPoint2D(6.1, 0.3), KLOVPoint2D(1.0, kPi / 2)}) {
      const KLOVPoint2D uv = surface->invertNewton(foot * 2.0, nullptr, guess);
      EXPECT_LE(surface->eval(uv).DistanceTo(foot), 1e-9 * radius) << guess;
      EXPECT_TRUE(surface->uPrincipalRange().isContained(uv[0]));
    }
  }
}

TEST(Newton, ReturnsAGuessThatHitsUnchanged) {
  const KLOVPoint2D guess(7.0, 0.3);
  EXPECT_THAT(sphere(1)->invertNewton(sphere(1)->eval(guess), nullptr, guess), IsNear(guess, 0.0));
}

TEST(BoundedSurface, ShiftsByWholePeriodsBeforeItClamps) {
  const struct {
    Gk_Domain bounds;
    double angle, expected;
  } cases[] = {{{0, 2 * kPi}, 1.5 * kPi, 1.5 * kPi},
               {{20, 22}, 21 - 6 * kPi, 21},
               {{-9, -8}, -8.5, -8.5},
               {{3, 5}, 5.2, 5},
               {{3, 5}, 2.8, 3},
               {{0, 1}, -0.1, 0}};
  for (const auto& [bounds, angle, expected] : cases) {
    const Gk_BoundedSurface3 bounded(cylinder(), {{0, 1}, bounds});
    const KLOVPoint3D p = cylinder()->eval({4, angle});
    Gk_Flat3 frame(2);
    EXPECT_THAT(bounded.invert(p, &frame), IsNear(KLOVPoint2D(1, expected), 1e-12));
    EXPECT_THAT(frame.location(), IsNear(cylinder()->eval({1, expected}), 1e-12));
    EXPECT_THAT(bounded.invertNewton(p, nullptr, {0, angle + 0.1}), IsNear(KLOVPoint2D(1, expected), 1e-12));
    EXPECT_THAT(bounded.eval({-1, 99}), IsNear(cylinder()->eval({0, bounds.high()}), 0.0));
  }
}

TEST(BoundedSurface, TakesNoOpenProfilesDomainForAPeriod) {
  const KLOVBaseCurve3DHandle profile = new KLOVBSCurve3D(curveAlongX(1, {0, 1}, {0, 10}));
  const Gk_BoundedSurface3 bounded(new Gk_SweptSurface3(Gk_SweptSurface3Def(profile, {0, 1, 0})),
                                   {{0.1, 0.3}, Gk_Domain(0, 1)});
  EXPECT_THAT(bounded.invert({9.5, 0.5, 0}), IsNear(KLOVPoint2D(0.3, 0.5), 1e-12));
}

TEST(BoundedSurface, HasAPrincipalRangeOnlyWhereItKeepsTheWholeOfItsBases) {
  const Gk_BoundedSurface3 whole(cylinder(), {{0, 1}, Gk_Domain(0, 2 * kPi)});
  EXPECT_FALSE(whole.uPrincipalRange().isSet());
  EXPECT_THAT(whole.vPrincipalRange(), IsDomain(0, 2 * kPi));
  EXPECT_FALSE(Gk_BoundedSurface3(cylinder(), {{0, 1}, Gk_Domain(0, kPi)}).vPrincipalRange().isSet());
  EXPECT_THAT(whole.clone()->eval({5, 1}), IsNear(cylinder()->eval({5, 1}), 0.0));
}

TEST(BoundedSurface, LetsAFaceAboveItAndOneBelowItKeepTheirMapsInACopy) {
  const Gk_Surface3Handle below = Gk_Surface3::Create(cylinder(), false, crossingMap());
  const Gk_Surface3Handle above = Gk_Surface3::Create(new Gk_BoundedSurface3(below, {}), true, reversingMap());
  EXPECT_THAT(above->Copy()->eval({1, 2}), IsNear(above->eval({1, 2}), 1e-15));
}

TEST(BoundedSurface, WithoutABaseReportsAndAnswersNeutrally) {
  const ReportLog log;
  Gk_BoundedSurface3 bounded({}, {{0, 1}, Gk_Domain(0, 1)});
  bounded.apply(KLOVMorph3D(2.0));
  EXPECT_THAT(bounded.eval(bounded.invert({1, 2, 3})), IsNear(KLOVPoint3D(), 0.0));
  EXPECT_EQ(bounded.bspline({{0, 1}, Gk_Domain(0, 1)}).uSize(), 0);
  EXPECT_FALSE(bounded.clone().IsValid());
  EXPECT_GE(log.entries().size(), 6U);
}

TEST(SurfaceDefaults, ReportWhatIsNotProvided) {
  const ReportLog log;
  KLOVBox3D box;
  const Gk_Surface3Handle face = Gk_Surface3::Create(cylinder(), true, crossingMap());
  EXPECT_EQ(face->bspline(nullptr, nullptr).uSize(), 0);
  EXPECT_EQ(face->Gk_BaseSurface3::GetBoundingBox({}, box), KLOVResult::Failure);
  ASSERT_EQ(log.entries().size(), 2U);
  EXPECT_EQ(log.entries()[0].source, "gk_basesurf");
  EXPECT_EQ(log.entries()[1].message, "GetBoundingBox not implemented");
}

TEST(SurfaceDefaults, DoNotConvertASurfaceThatProvidesNoForm) {
  struct Formless : Gk_Cone3 {
    using Gk_Cone3::bspline;
    KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                Gk_SurfApproxInfoHandle* record) const override {
      return Gk_BaseSurface3::bspline(span, info, record);
    }
  };
  EXPECT_REPORTS(EXPECT_EQ(Formless().bspline(Gk_Span()).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(Formless().bspline({}, nullptr, nullptr).uSize(), 0));
}

TEST(ConicNets, AreExactInEitherDirection) {
  const Gk_NurbsConic conic(kPi / 2);
  const Gk_Surface3Handle crossed = Gk_Surface3::Create(cylinder(), true, {{}, {}, true});
  const Gk_Span span({0, kPi}, Gk_Domain(0, kPi));
  const double heights[] = {-1, 0.5, 1, 4};
  const KLOVBSplineNetDef3D aroundU = conic.bsplineUConic(crossed, span, heights, 4);
  const KLOVBSplineNetDef3D aroundV = conic.bsplineVConic(cylinder(), span, heights, 4, {-1, 1});
  EXPECT_EQ(std::pair(aroundU.uSize(), aroundU.vSize()), std::pair(9, 6));
  EXPECT_THAT(aroundV.eval(aroundV.span().high()).GetCoords(), IsNear(cylinder()->eval({4, 1 - kPi}), 1e-14));
  for (const KLOVBSplineNetDef3D& net : {aroundU.transpose(), aroundV}) {
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      const KLOVPoint3D p = net.eval(uv).GetCoords();
      EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-13);
      EXPECT_NEAR(p[2], -uv[0], 1e-13);
    }
  }
}

TEST(ConicNets, AreEmptyForBadInput) {
  const Gk_NurbsConic conic(kPi / 2);
  const Gk_Span span({0, 1}, Gk_Domain(0, 1));
  const double falling[] = {1, 0};
  EXPECT_EQ(conic.bsplineUVConic(nullptr, span).uSize(), 0);
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUConic(cylinder(), span, falling, 2).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUConic(cylinder(), span, falling, 1).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineVConic(cylinder(), span, nullptr, 2, {}).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUVConic(sphere(1), {{0, 1e4}, Gk_Domain(0, 1e4)}).uSize(), 0));
}

}  // namespace
