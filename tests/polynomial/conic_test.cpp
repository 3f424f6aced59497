#include <algorithm>
#include <cmath>
#include <numbers>

#include "curves/KLOVCurveDerivatives.h"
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

/// The distance from `q` to the curve over [0, 1]: the nearest of many samples, then narrowed down around it.
double distanceToCurve(const KLOVBSCurve3DHandle& curve, const KLOVPoint3D& q) {
  constexpr int kSamples = 2000;
  const auto distanceAt = [&](double u) { return curve->eval(u, nullptr).DistanceTo(q); };
  int best = 0;
  for (int i = 1; i <= kSamples; ++i) {
    if (distanceAt(1.0 * i / kSamples) < distanceAt(1.0 * best / kSamples)) best = i;
  }
  double low = std::max(0.0, (best - 1.0) / kSamples);
  double high = std::min(1.0, (best + 1.0) / kSamples);
  for (int step = 0; step < 200; ++step) {
    const double a = low + (high - low) / 3, b = high - (high - low) / 3;
    (distanceAt(a) < distanceAt(b) ? high : low) = distanceAt(a) < distanceAt(b) ? b : a;
  }
  return distanceAt(0.5 * (low + high));
}

/// The sine of the angle between two directions.
double sineBetween(const KLOVPoint3D& a, const KLOVPoint3D& b) {
  return KLOVPoint3D::VectorProduct(a.Normalize(), b.Normalize()).Length();
}

TEST(ConicThroughFivePoints, KeepsFlatCircularArcsOfAnyRadiusOnAllFiveConstraints) {
  Random random;
  constexpr double kDegree = std::numbers::pi / 180;
  for (const double radius : {1.0, 10.0, 1e3, 1e4}) {
    for (const double sweep : {90 * kDegree, 10 * kDegree, 0.2 * kDegree, 1e-3 * kDegree, 1e-5, 1e-7, 1e-9, 1e-12}) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << ", sweep " << sweep);
      // A circle in a random plane about a centre up to its radius away from the origin.
      const KLOVPoint3D centre = random.point(radius);
      const KLOVPoint3D normal = random.point(1).Normalize();
      const KLOVPoint3D x = KLOVPoint3D::VectorProduct(normal, random.point(1)).Normalize();
      const KLOVPoint3D y = KLOVPoint3D::VectorProduct(normal, x);
      const double from = random.uniform(0, 2 * std::numbers::pi);
      const auto at = [&](double angle) { return centre + (x * std::cos(angle) + y * std::sin(angle)) * radius; };
      const auto tangentAt = [&](double angle) { return y * std::cos(angle) - x * std::sin(angle); };
      const KLOVPoint3D start = at(from), end = at(from + sweep), through = at(from + random.uniform(0.1, 0.9) * sweep);

      const KLOVBSCurve3DHandle curve = Bola_2_Spline(start, tangentAt(from), end, tangentAt(from + sweep), through);

      // The coordinates hold the circle to their rounding, some 1e-16 of their size, and no better.
      const double tolerance = 1e-13 * (centre.Length() + radius);
      const double chord = start.DistanceTo(end);
      EXPECT_LT(curve->eval(0, nullptr).DistanceTo(start), tolerance);
      EXPECT_LT(curve->eval(1, nullptr).DistanceTo(end), tolerance);
      KLOVCurveDerivatives3D derivatives(2);
      curve->eval(0, &derivatives);
      EXPECT_LT(sineBetween(derivatives.derivative(1), tangentAt(from)), tolerance / chord);
      curve->eval(1, &derivatives);
      EXPECT_LT(sineBetween(derivatives.derivative(1), tangentAt(from + sweep)), tolerance / chord);
      EXPECT_LT(distanceToCurve(curve, through), tolerance);
      for (int i = 0; i <= 100; ++i) {
        const KLOVPoint3D point = curve->eval(i / 100.0, nullptr) - centre;
        EXPECT_LT(std::abs(point.Length() - radius), tolerance) << i;
        EXPECT_LT(std::abs(point * normal), tolerance) << i;
      }
      // The straight segment only where the arc departs from its chord by less than the rounding.
      if (radius * (1 - std::cos(sweep / 2)) > tolerance) {
        EXPECT_EQ(curve->definition().degree(), 2);
      }
    }
  }
}

TEST(ConicThroughFivePoints, TakesAFifthPointOffThePlaneForItsFootOnIt) {
  Random random;
  for (const double size : {1.0, 1e4}) {
    for (const double off : {1e-3, 0.3}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", off " << off);
      const KLOVPoint3D start(size, 0, 0), end(0, size, 0);
      const KLOVPoint3D foot = KLOVPoint3D(1, 1, 0) * (size * std::numbers::sqrt2 / 2);
      const KLOVBSCurve3DHandle curve =
          Bola_2_Spline(start, KLOVPoint3D(0, 1, 0), end, KLOVPoint3D(-1, 0, 0), foot + KLOVPoint3D(0, 0, off * size));
      EXPECT_EQ(curve->definition().degree(), 2);
      EXPECT_LT(distanceToCurve(curve, foot), 1e-14 * size);
      for (const double u : {0.1, 0.5, 0.9}) {
        EXPECT_NEAR(curve->eval(u, nullptr).Length(), size, 1e-14 * size);
        EXPECT_EQ(curve->eval(u, nullptr)[2], 0.0);
      }
    }
  }
}

/// Flat arcs of a circle, a parabola and a hyperbola in a random plane, with a fifth point off that plane: the apex
/// then stands little above the chord, and the arc must still keep to its plane and pass through the fifth point's
/// foot.
TEST(ConicThroughFivePoints, KeepsAFlatArcInItsPlaneForAFifthPointOffIt) {
  struct Conic {
    const char* name;
    KLOVPoint2D (*at)(double);
    KLOVPoint2D (*tangentAt)(double);
    double (*offCurve)(const KLOVPoint2D&);  ///< about the distance from the conic, for points near it
  };
  const Conic conics[] = {
      {"circle", [](double t) { return KLOVPoint2D(std::cos(t), std::sin(t)); },
       [](double t) { return KLOVPoint2D(-std::sin(t), std::cos(t)); },
       [](const KLOVPoint2D& p) { return p.Length() - 1; }},
      {"parabola", [](double t) { return KLOVPoint2D(t, t * t / 4); }, [](double t) { return KLOVPoint2D(1, t / 2); },
       [](const KLOVPoint2D& p) { return p[1] - p[0] * p[0] / 4; }},
      {"hyperbola", [](double t) { return KLOVPoint2D(std::cosh(t), std::sinh(t)); },
       [](double t) { return KLOVPoint2D(std::sinh(t), std::cosh(t)); },
       [](const KLOVPoint2D& p) { return (p[0] * p[0] - p[1] * p[1] - 1) / 2; }},
  };
  Random random;
  for (const Conic& conic : conics) {
    for (const double size : {1.0, 1e4}) {
      for (const double sweep : {1e-2, 1e-3, 1e-4}) {
        SCOPED_TRACE(testing::Message() << conic.name << " of size " << size << ", sweep " << sweep);
        const KLOVPoint3D origin = random.point(size);
        const KLOVPoint3D normal = random.point(1).Normalize();
        const KLOVPoint3D x = KLOVPoint3D::VectorProduct(normal, random.point(1)).Normalize();
        const KLOVPoint3D y = KLOVPoint3D::VectorProduct(normal, x);
        const auto lift = [&](const KLOVPoint2D& p) { return x * p[0] + y * p[1]; };
        const double from = random.uniform(-1, 1);
        const auto at = [&](double t) { return origin + lift(conic.at(t)) * size; };
        const KLOVPoint3D foot = at(from + random.uniform(0.2, 0.8) * sweep);

        const KLOVBSCurve3DHandle curve =
            Bola_2_Spline(at(from), lift(conic.tangentAt(from)), at(from + sweep), lift(conic.tangentAt(from + sweep)),
                          foot + normal * (1e-3 * size));
        ASSERT_EQ(curve->definition().degree(), 2);
        EXPECT_LT(distanceToCurve(curve, foot), 1e-12 * size);
        for (int i = 0; i <= 20; ++i) {
          const KLOVPoint3D point = curve->eval(i / 20.0, nullptr) - origin;
          EXPECT_LT(std::abs(point * normal), 1e-12 * size) << i;
          EXPECT_LT(std::abs(conic.offCurve(KLOVPoint2D(point * x, point * y) / size)), 1e-12) << i;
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
  expectChord({0, -1, 0}, {0.7, 0.7, 0});  // parallel tangents
  // Tangents count as parallel only up to the rounding, whatever their lengths.
  for (const double length : {1e-3, 1.0, 1e3}) expectChord(KLOVPoint3D(1e-15, -1, 0) * length, {0.7, 0.7, 0});
  expectChord({-1, 0, 1}, {0.7, 0.7, 0});            // skew tangents
  expectChord({-1, 0, 1e-4}, {0.7, 0.7, 0});         // the end tangent passes the start one by 1e-4
  expectChord(left, {0.5 + 1e-15, 0.5 + 1e-15, 0});  // within the rounding of the chord

  EXPECT_REPORTS(expectChord(left, {kNaN, 0.7, 0}));
}

}  // namespace
}  // namespace klov::test
