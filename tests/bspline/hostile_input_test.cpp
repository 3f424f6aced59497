/*
 * Feeds overflowing, infinite, NaN and degenerate input to curve and net definitions and expects a
 * report and unchanged data each time. The first test runs a table of edits and queries on one
 * curve and one net. The others take definitions whose knots leave no domain, where expectRefused
 * wraps each query, and a knot index far past the end.
 */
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
         // Near 1e17 neighbouring doubles are 16 apart, so knots a few units from one another land
         // on the same value after the shift.
         curve.apply({1, 1e17});
       }},
      {"knots reversed and rounded onto one another",
       [&] {
         curve.apply({-1, 1e17});
       }},
      {"net knots rounded onto one another",
       [&] {
         // The u knots are mapped onto themselves and only v fails, yet the net must stay whole in
         // both directions.
         net.apply({{1, 0}, {-1, 1e17}, true});
       }},
  };
  for (const auto& [name, attempt] : cases) {
    SCOPED_TRACE(name);
    EXPECT_REPORTS(attempt());
    EXPECT_EQ(dumpOf(curve) + dumpOf(net), before);
  }
}

/// Runs `query` and expects it to report, not to throw, and to leave `object` as it was.
template <class Object, class Query>
void expectRefused(const Object& object, const char* name, Query query) {
  SCOPED_TRACE(name);
  const std::string before = dumpOf(object);
  EXPECT_NO_THROW(EXPECT_REPORTS(query()));
  EXPECT_EQ(dumpOf(object), before);
}

template <int N>
void expectCurveRefusesEveryQuery(detail::BSplineDefOf<N> curve) {
  using WeightPoint = detail::WeightPointOf<N>;
  const WeightPoint origin;
  EXPECT_FALSE(curve.isWellFormed());
  for (const double t : {5.0, 4.0}) {
    expectRefused(curve, "point", [&] { EXPECT_THAT(curve.eval(t), IsNear(origin, 0.0)); });
    expectRefused(curve, "derivatives", [&] {
      const auto derivatives = curve.evalDeriv(t, 3);
      ASSERT_EQ(derivatives.Count(), 4);
      EXPECT_THAT(derivatives[0], IsNear(origin, 0.0));
      // Past order 0 the fallback is a zero vector with weight 0, not the origin that stands for
      // the point itself.
      for (int k = 1; k < 4; ++k) EXPECT_THAT(derivatives[k], IsNear(WeightPoint(0.0), 0.0));
    });
    expectRefused(curve, "correction", [&] { curve.adjustError(t, WeightPoint(0.1)); });
  }
}

TEST(HostileInput, KnotsThatAllCoincideMakeNoWellFormedDefinition) {
  for (const auto& [name, curve] : curvesWithoutDomain()) {
    SCOPED_TRACE(name);
    // With points present, the refusals below must come from the knots and not from an empty
    // definition.
    ASSERT_GT(curve.controlPoints().size(), 0);
    expectCurveRefusesEveryQuery<3>(curve);
    expectCurveRefusesEveryQuery<2>(flatten(curve));
  }
  for (auto [name, net] : netsWithoutDomain()) {
    SCOPED_TRACE(name);
    ASSERT_GT(net.uSize() * net.vSize(), 0);
    EXPECT_FALSE(net.isWellFormed());
    for (const KLOVPoint2D& uv : {KLOVPoint2D(5, 5), KLOVPoint2D(0.5, 5), KLOVPoint2D(5, 0.5)}) {
      expectRefused(net, "point", [&] { EXPECT_THAT(net.eval(uv), IsNear(KLOVWeightPoint3D(), 0.0)); });
      expectRefused(net, "derivatives", [&] {
        const KLOVMatrixOfKLOVWeightPoint3D derivatives = net.evalDeriv(uv, 2);
        ASSERT_EQ(derivatives.elements().size(), 9u);
        EXPECT_THAT(derivatives.elem(0, 0), IsNear(KLOVWeightPoint3D(), 0.0));
        for (std::size_t k = 1; k < 9; ++k) EXPECT_THAT(derivatives.elements()[k], IsNear(KLOVWeightPoint3D(0.0), 0.0));
      });
      expectRefused(net, "correction", [&] { net.adjustError(uv, KLOVWeightPoint3D(0.1)); });
    }
  }
}

TEST(HostileInput, AKnotFarBeyondTheEndHasAPositiveOffset) {
  int offset = 0;
  // An empty partition puts the index INT_MAX wholly beyond the end; the distance must not wrap
  // round to a negative number.
  Gk_Partition(3).breakIndex(INT_MAX, &offset);
  EXPECT_GT(offset, 0);
}

}  // namespace
}  // namespace klov::test
