#include "curve_fixtures.h"

using namespace klov::test;

namespace {

TEST(HostileInput, InversionThroughAMapWithoutInverseReportsAndGivesZero) {
  const auto wavy = [] { return KLOVBaseCurve3DHandle(new KLOVBSCurve3D(wavyCurve())); };
  const Named<KLOVCurve3DHandle> cases[] = {
      {"line without direction", KLOVCurve3D::Create(new KLOVLine3D({1, 2, 3}, {}), nullptr)},
      {"scale 0", share(wavy(), {0, 1})},
      {"shift not a number", share(wavy(), {1, kNaN})}};
  for (const auto& [name, curve] : cases) {
    SCOPED_TRACE(name);
    EXPECT_REPORTS(EXPECT_EQ(curve->invert({1, 1, 1}, nullptr), 0.0));
    EXPECT_REPORTS(EXPECT_EQ(curve->invertNewton({1, 1, 1}, nullptr, 0.5), 0.0));
  }
}

}  // namespace
