#include <cmath>
#include <numbers>

#include "polynomial/glib_conic.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

TEST(ConicThroughFivePoints, RecoversAnyConicFromAnyOfItsPoints) {
  Random random;
  for (const double size : {0.002, 1.0, 5000.0}) {
    for (const double weight : {-0.6, 0.2, std::numbers::sqrt2 / 2, 1.0, 4.0}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", weight " << weight);
      const KLOVPoint3D start = random.point(size);
      const KLOVPoint3D apex = random.point(size);
      const KLOVPoint3D end = random.point(size);
      const auto conic = [&](double u) {
        const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * weight, b2 = u * u;
        return (start * b0 + apex * b1 + end * b2) / (b0 + b1 + b2);
      };
      const double fifth = random.uniform(0.1, 0.9);
      // Tangents of any length serve.
      for (const bool unit : {true, false}) {
        const KLOVPoint3D startTangent = unit ? (apex - start).Normalize() : apex - start;
        const KLOVPoint3D endTangent = unit ? (end - apex).Normalize() : end - apex;
        const KLOVBSCurve3DHandle curve = Bola_2_Spline(start, startTangent, end, endTangent, conic(fifth));
        EXPECT_EQ(breaksOf(curve->definition().knots()), (Breaks{{0, 2}, {1, 2}}));
        for (const double u : {0.0, fifth, 0.5, 1.0}) {
          EXPECT_LT(curve->eval(u, nullptr).DistanceTo(conic(u)), 1e-11 * size);
        }
      }
    }
  }
}

TEST(ConicThroughFivePoints, FallsBackOnTheChord) {
  const KLOVPoint3D start(1, 0, 0);
  const KLOVPoint3D end(0, 1, 0);
  const auto expectChord = [&](const KLOVPoint3D& endTangent, const KLOVPoint3D& through) {
    SCOPED_TRACE(testing::Message() << endTangent << through);
    const KLOVBSCurve3DHandle curve = Bola_2_Spline(start, KLOVPoint3D(0, 1, 0), end, endTangent, through);
    EXPECT_EQ(breaksOf(curve->definition().knots()), (Breaks{{0, 1}, {1, 1}}));
    EXPECT_THAT(curve->eval(0.25, nullptr), IsNear(KLOVPoint3D(0.75, 0.25, 0), 1e-15));
  };
  const KLOVPoint3D left(-1, 0, 0);
  expectChord(left, {0.5, 0.5, 0});        // on the chord
  expectChord(left, {1, 0.5, 0});          // on the start tangent
  expectChord(left, {0.5, 1, 0});          // on the end tangent
  expectChord(left, {1, 1, 0});            // the apex
  expectChord(left, {1.5, 0.2, 0});        // beside the triangle
  expectChord(left, {2, 2, 0});            // on the far branch of a hyperbola
  expectChord(left, {0.7, 0.7, 0.1});      // off the plane
  expectChord({0, -1, 0}, {0.7, 0.7, 0});  // parallel tangents
  // Tangents count as parallel up to an angle of √(2·1e-5), whatever their lengths.
  const KLOVPoint3D nearlyParallel(std::sin(1e-3), -std::cos(1e-3), 0);
  for (const double length : {1e-3, 1.0, 1e3}) expectChord(nearlyParallel * length, {0.7, 0.7, 0});
  expectChord({-1, 0, 1}, {0.7, 0.7, 0});  // skew tangents
  EXPECT_REPORTS(expectChord(left, {kNaN, 0.7, 0}));
}

}  // namespace
}  // namespace klov::test
