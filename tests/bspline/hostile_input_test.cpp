#include <climits>
#include <functional>

#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

TEST(HostileInput, IsReportedAndLeavesTheDefinitionAlone) {
  KLOVBSplineDef3D curve = makeCurve({3, 4, Ends::Clamped}, true);
  KLOVBSplineNetDef3D net = makeNet({3, 2, Ends::Clamped}, {2, 2, Ends::Clamped}, true);
  const std::string before = dumpOf(curve) + dumpOf(net);
  const KLOVWeightPoint3D error(0.1);
  const Named<std::function<void()>> cases[] = {
      {"curve corrected where its basis overflows", [&] { curve.adjustError(1e300, error); }},
      {"net corrected where its basis overflows",
       [&] {
         net.adjustError({1e300, 0.5}, error);
       }},
      {"curve corrected by NaN", [&] { curve.adjustError(0.5, error * kNaN); }},
      {"net corrected by NaN",
       [&] {
         net.adjustError({0.5, 0.5}, error * kNaN);
       }},
      {"curve derivatives beyond counting", [&] { curve.evalDeriv(0.5, INT_MAX); }},
      {"net derivatives beyond counting",
       [&] {
         net.evalDeriv({0.5, 0.5}, INT_MAX);
       }},
      {"knots mapped to infinity",
       [&] {
         curve.apply({kInfinity, 0});
       }},
      {"knots mapped onto one point",
       [&] {
         curve.reparametrize({1, 1});
       }},
      {"knots rounded onto one another",
       [&] {
         curve.apply({1, 1e17});
       }},
      {"knots reversed and rounded onto one another",
       [&] {
         curve.apply({-1, 1e17});
       }},
      {"net knots rounded onto one another",
       [&] {
         net.apply({{1, 0}, {-1, 1e17}, true});
       }},
  };
  for (const auto& [name, attempt] : cases) {
    SCOPED_TRACE(name);
    EXPECT_REPORTS(attempt());
    EXPECT_EQ(dumpOf(curve) + dumpOf(net), before);
  }
}

TEST(HostileInput, AKnotFarBeyondTheEndHasAPositiveOffset) {
  int offset = 0;
  Gk_Partition(3).breakIndex(INT_MAX, &offset);
  EXPECT_GT(offset, 0);
}

}  // namespace
}  // namespace klov::test
