/*
 * Samples a torus into B-spline nets that follow conics in one direction and interpolate given
 * parameters in the other. One test compares both kinds of net with the torus, taking each angle
 * through mapAngle to get the net's parameter. The other expects a net of size 0 for input that
 * cannot be sampled.
 */
#include "support/reports.h"
#include "support/surface_checks.h"
#include "surfaces/gk_torus.h"

namespace klov::test {
namespace {

const Gk_NurbsConic kConic(kPi / 2);
const Gk_Torus3 kTorus({1, 2, 3}, {0, 1, 1}, {3, 0, 0}, 1, true);

TEST(ConicNets, HoldTheWholeCircleAtEachGivenParameter) {
  const Gk_Span span({-1, 2.5}, {0.5, 2.5});
  const std::vector<double> parameters{0.1, 0.4, 1.2, 1.5, 2.7};
  const Gk_LinMap vMap(-1, 0.3);
  const KLOVBSplineNetDef3D uConic = kConic.bsplineUConic(&kTorus, span, parameters.data(), 5);
  const KLOVBSplineNetDef3D vConic = kConic.bsplineVConic(&kTorus, span, parameters.data(), 5, vMap);
  // Five parameters give 7 points. Spans of 3.5 and 2 radians take three and two pieces of at most
  // kPi / 2, which fits 4 * 3 + 1 = 13 and 4 * 2 + 1 = 9.
  EXPECT_EQ(std::pair(uConic.uSize(), uConic.vSize()), std::pair(13, 7));
  EXPECT_EQ(std::pair(vConic.uSize(), vConic.vSize()), std::pair(7, 9));
  for (const double t : parameters) {
    for (const KLOVPoint2D& angles : gridOver(span, 6)) {
      const double s = kConic.mapAngle(angles[0], span.uDomain());
      EXPECT_THAT(uConic.eval({s, t}).GetCoords(), IsNear(kTorus.eval({angles[0], t}), 1e-13));
      const double r = kConic.mapAngle(angles[1], span.vDomain());
      EXPECT_THAT(vConic.eval({t, r}).GetCoords(), IsNear(kTorus.eval({t, vMap.apply(angles[1])}), 1e-13));
    }
  }
}

TEST(ConicNets, AreEmptyForWhatCannotBeSampled) {
  const Gk_Span span({0, 1}, {0, 1});
  // The last value repeats the one before it, so a count of 3 is refused. A count of 1 is refused
  // too.
  const double repeated[] = {0, 1, 1};
  EXPECT_EQ(kConic.bsplineUVConic(nullptr, span).uSize(), 0);
  EXPECT_REPORTS(EXPECT_EQ(kConic.bsplineUVConic(&kTorus, {{0, 1e5}, {0, 1e5}}).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(kConic.bsplineUConic(&kTorus, span, repeated, 3).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(kConic.bsplineUConic(&kTorus, span, repeated, 1).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(kConic.bsplineVConic(&kTorus, span, nullptr, 2, {}).uSize(), 0));
}

}  // namespace
}  // namespace klov::test
