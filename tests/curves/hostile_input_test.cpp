/*
 * Gives curves input that has no meaningful answer and expects a report together with a fixed,
 * neutral result. The cases are parameter maps that cannot be inverted, B-splines whose knots all
 * coincide, and points whose offset from an ellipse's centre is not a finite number. The result
 * depends on the case and the query, and callers may rely on it, so the tests compare exact
 * values.
 */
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
    // The result is 0 and not the start 0.5, unlike a curve without domain, which hands the start
    // back.
    EXPECT_REPORTS(EXPECT_EQ(curve->invertNewton({1, 1, 1}, nullptr, 0.5), 0.0));
  }
}

/// Expects every query of a curve without domain to report, not to throw, and to give a neutral answer.
template <int N>
void expectEveryQueryRefused(klov::detail::BaseCurveOf<N>& curve) {
  using Point = klov::detail::PointOf<N>;
  Point near;
  near[0] = 1.0;
  // Size 0 stands for a null record; the others vary how many derivatives are asked for.
  for (const int size : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(::testing::Message() << "derivatives " << size);
    klov::detail::CurveDerivativesOf<N> record(std::max(size, 1));
    klov::detail::CurveDerivativesOf<N>* derivatives = size == 0 ? nullptr : &record;
    // Evaluation gives the origin, inversion −1 and the Newton search its own start, whatever the
    // record.
    EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_THAT(curve.eval(5.0, derivatives), IsNear(Point(), 0.0))));
    EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_EQ(curve.invert(near, derivatives), -1.0)));
    EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_EQ(curve.invertNewton(near, derivatives, 5.0), 5.0)));
  }
  EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_FALSE(curve.snapToPoint(near, 5.0))));
}

TEST(HostileInput, ACurveWhoseKnotsAllCoincideReportsEveryQuery) {
  for (const auto& [name, def] : curvesWithoutDomain()) {
    SCOPED_TRACE(name);
    KLOVBSCurve3D curve(def);
    expectEveryQueryRefused<3>(curve);
    KLOVBSCurve2D flat(flatten(def));
    expectEveryQueryRefused<2>(flat);
  }
}

TEST(HostileInput, AnEllipseReportsAPointItCannotMeasureAndGivesZero) {
  const Named<KLOVEllipseDef3D> cases[] = {
      {"ellipse", tiltedEllipse()},
      {"circle", {{1, 2, 3}, {2, 0, 0}, {0, 2, 0}}},
      {"ellipse at the end of the numbers", {{-1e308, 0, 0}, {2, 0, 0}, {0, 1, 0}}}};
  for (const auto& [name, def] : cases) {
    SCOPED_TRACE(name);
    const KLOVEllipse3D ellipse(def);
    // Beyond the end of the numbers, the point's offset from the centre.
    const double far = def.center()[0] < 0 ? 1e308 : kInfinity;
    for (const KLOVPoint3D& p : {KLOVPoint3D(kNaN, 0, 0), KLOVPoint3D(far, 0, 0), KLOVPoint3D(far, far, -far)}) {
      KLOVCurveDerivatives3D record(2);
      EXPECT_REPORTS(EXPECT_EQ(ellipse.invert(p, &record), 0.0));
      // The record must agree with the returned parameter, so it holds the point at 0.
      EXPECT_THAT(record.location(), IsNear(ellipse.eval(0.0, nullptr), 0.0));
    }
  }
}

}  // namespace
