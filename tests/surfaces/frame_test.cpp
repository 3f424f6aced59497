/*
 * Checks that frames and poles stay consistent when parameters are remapped or space is
 * transformed. Frames are filled, mapped and compared with derivatives worked out by hand; poles
 * are asked whether mapped points still lie on their segment.
 */
#include <gtest/gtest.h>

#include "support/matchers.h"
#include "support/reports.h"
#include "surfaces/gk_flat.h"
#include "surfaces/gk_surfpole.h"

namespace {

using namespace klov::test;

TEST(Frame, FollowsTheChainRuleThroughAMap) {
  const auto entry = [](int i, int j) { return KLOVPoint3D(i, j, i + j > 1 ? 1 : 0); };
  Gk_Flat3 frame(3);
  frame.fill(entry);
  frame.apply(Gk_BiLinMap({2, 5}, {3, 7}, true));  // u′ = 2v + 5, v′ = 3u + 7
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Since u′ = 2v + 5, a derivative by u′ is half the one by v. Entry (i, j) thus comes from
      // the old (j, i), divided by 2 to the i and 3 to the j.
      EXPECT_THAT(frame.derivative(i, j), IsNear(entry(j, i) / (std::pow(2, i) * std::pow(3, j)), 1e-15));
    }
  }
  EXPECT_THAT(frame.normal(), IsNear(KLOVPoint3D(0, 0, -1), 0.0));
  // Two reversals cancel, so the normal stays.
  frame.apply(Gk_BiLinMap({-1, 0}, {-1, 0}, false));
  EXPECT_THAT(frame.normal(), IsNear(KLOVPoint3D(0, 0, -1), 0.0));
}

TEST(Frame, KeepsAUnitNormalUnderAScaling) {
  Gk_Flat3 frame({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  frame.apply(KLOVMorph3D({}, {0, 0, 5}, 3.0));
  EXPECT_EQ(dumpOf(frame), "Gk_Flat3 : 2\n  3 0 5; 0 3 0; \n  3 0 0; 0 0 0; \n  Normal: 0 0 1\n");
}

TEST(Frame, TakesOnlyTheHomogeneousDerivativesThatItHasRoomFor) {
  const KLOVMatrixOfKLOVWeightPoint3D homogeneous(3, 3, {{2, 4, 6}, 2.0, false});
  Gk_Flat3 frame(2);
  const ReportLog log;
  frame.extractDeriv(homogeneous);
  ASSERT_EQ(log.entries().size(), 1U);
  EXPECT_EQ(log.entries()[0].source, "gk_surfdir");
  // All entries are equal, so (2, 4, 6) over weight 2 gives the location, and the derivative is
  // ((2, 4, 6) − 2 · (1, 2, 3)) / 2 = 0.
  EXPECT_THAT(frame.location(), IsNear(KLOVPoint3D(1, 2, 3), 0.0));
  EXPECT_THAT(frame.uDeriv(), IsNear(KLOVPoint3D(), 0.0));
}

TEST(Pole, HoldsItsSegmentThroughReversingAndCrossingMaps) {
  const KLOVPoint2D tolerance(1e-9, 1e-9);
  for (const Gk_BiLinMap& map :
       {Gk_BiLinMap(), Gk_BiLinMap({-2, 1}, {1, 4}, false), Gk_BiLinMap({2, 1}, {-3, 0}, true)}) {
    Gk_SurfacePole pole({}, {0, 1}, {2, 1});
    pole.apply(map);
    EXPECT_EQ(pole.uOrVFlag(), !map.isCross());
    EXPECT_TRUE(pole.isElement(map.apply({1, 1}), tolerance));
    EXPECT_FALSE(pole.isElement(map.apply({3, 1}), tolerance));
    EXPECT_FALSE(pole.isElement(map.apply({1, 1.1}), tolerance));
  }
  EXPECT_REPORTS(Gk_SurfacePole({}, {0, 0}, {1, 1}));
}

}  // namespace
