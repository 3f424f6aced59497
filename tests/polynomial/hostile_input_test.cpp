/*
 * Feeds sizes and angles far out of range to the construction of arcs and of curves on a sphere,
 * and expects a report together with a small or empty result.
 */
#include <gmock/gmock.h>

#include <functional>
#include <limits>

#include "polynomial/glib_crv_2dto3d.h"
#include "polynomial/glib_pp_arc.h"
#include "support/reports.h"

namespace klov::test {
namespace {

constexpr int kHuge = std::numeric_limits<int>::max();

// The parameter curve is a straight line from (0, 0) to (angle, 0) on a unit sphere, so `angle` is
// the sweep in u, in radians, at v = 0. A null handle means that no curve was made.
KLOVCurve3DHandle latitudeThrough(double angle) {
  const double points[] = {0.0, 0.0, angle, 0.0};
  const double breaks[] = {0.0, 1.0};
  const int mults[] = {1, 1};
  const Gk_Ellipsoid3Def sphere({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  KLOVSnapper3D snapper;
  return ConstructCurve(KLOVBSplineDef2D(1, 2, points, 2, breaks, mults, nullptr, false), sphere, snapper, 0.0,
                        nullptr);
}

TEST(PolynomialHostileInput, IsReportedAndGivesANeutralResult) {
  const struct {
    const char* name;
    std::function<bool()> isNeutral;
  } cases[] = {
      {"an arc of a huge dimension", [] { return GLIB_PP_Arc(3, 0.0, 1.0, false, kHuge, nullptr).GetDim() <= 4; }},
      {"a huge degree without coordinates",
       [] { return GLIB_PP_Arc(kHuge - 1, 0.0, 1.0, false, 0, nullptr).GetDegree() == 1; }},
      {"an angle of 100,000 turns", [] { return !latitudeThrough(1e5 * KLOV2PI); }},
  };
  for (const auto& [name, isNeutral] : cases) {
    SCOPED_TRACE(name);
    EXPECT_REPORTS(EXPECT_TRUE(isNeutral()));
  }
}

}  // namespace
}  // namespace klov::test
