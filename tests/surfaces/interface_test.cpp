// The defaults of the surface interface, the bounded surface and the nets of circular sweeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVBSCurve.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/surface_checks.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

namespace {

using namespace klov::test;

// Radius 2 about the z axis, straight in u and periodic in v. Points have z = −u, as the conic
// nets below confirm.
Gk_BaseSurface3Handle cylinder() { return new Gk_Cone3({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 0, 1, true); }
Gk_BaseSurface3Handle sphere(double r) { return new Gk_Ellipsoid3({0, 0, 0}, {r, 0, 0}, {0, r, 0}, {0, 0, r}); }

TEST(Newton, DescendsFromTheFarSideAcrossTheSeamAndFromAPole) {
  for (const double radius : {1e-3, 1.0, 1e5}) {
    const Gk_BaseSurface3Handle surface = sphere(radius);
    const KLOVPoint3D foot = surface->eval({0.2, 0.3});
    for (const KLOVPoint2D& guess : {KLOVPoint2D(3.2, -0.2), KLOVPoint2D(6.1, 0.3), KLOVPoint2D(1.0, kPi / 2)}) {
      // The sphere is centred on the origin, so doubling the foot moves it straight out along the
      // normal, and the foot stays the nearest point. From the guess at 6.1 the expected angle is
      // 0.2 + 2π ≈ 6.48, across the seam.
      const KLOVPoint2D uv = surface->invertNewton(foot * 2.0, nullptr, guess);
      EXPECT_LE(surface->eval(uv).DistanceTo(foot), 1e-9 * radius) << guess;
      // The nearest turn of the foot's angle, as a step that never turns by more than half a period reaches it. At the
      // pole every angle is as near.
      if (guess[1] != kPi / 2) {
        EXPECT_LE(std::abs(uv[0] - guess[0]), kPi) << guess;
      }
    }
  }
}

TEST(Newton, ReturnsAGuessThatHitsUnchanged) {
  // 7.0 lies beyond a full turn of about 6.28. Bringing it back into the principal range would
  // give about 0.72, the same point but not the caller's parameters.
  const KLOVPoint2D guess(7.0, 0.3);
  EXPECT_THAT(sphere(1)->invertNewton(sphere(1)->eval(guess), nullptr, guess), IsNear(guess, 0.0));
}

Gk_BaseSurface3Handle torus() { return new Gk_Torus3(Gk_Torus3Def({{1, 2, 3}, {3, 0, 0}, {0, 0, 3}}, 1, true)); }

/// The net's u is periodic.
Gk_BaseSurface3Handle periodicNet() {
  return new Gk_BSSurface3(makeNet({3, 6, Ends::Periodic}, {2, 3, Ends::Clamped}, true));
}

/// v′ = v + 10.
Gk_BaseSurface3Handle shiftedFace(const Gk_BaseSurface3Handle& base) {
  // The base must not have a face yet, because Create would return that one and drop this map. The
  // callers here pass a freshly made torus.
  return Gk_Surface3::Create(base, true, {Gk_LinMap(), Gk_LinMap(1, 10), false});
}

/// Passes everything to another surface and lists where it was evaluated.
class Recording : public Gk_BaseSurface3 {
 public:
  struct Visit {
    KLOVPoint2D uv;
    KLOVPoint3D point;
    // Tells the evaluations of the descent, which need derivatives, from those that only compare
    // points to see whether the surface repeats itself.
    bool hasFrame;
  };

  explicit Recording(const Gk_BaseSurface3Handle& inner) : _inner(inner) {}

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return _inner->GetGkSurfaceType3(); }
  // invertNewton is not overridden here, so the interface's own descent runs and does its
  // evaluations through this method, which is what makes them countable.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const override {
    const KLOVPoint3D point = _inner->eval(uv, frame);
    visits.push_back({uv, point, frame != nullptr});
    return point;
  }
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame) const override { return _inner->invert(p, frame); }
  // The ranges have to come from the inner surface too, since the descent finds the periods
  // through them.
  Gk_Domain uPrincipalRange() const override { return _inner->uPrincipalRange(); }
  Gk_Domain vPrincipalRange() const override { return _inner->vPrincipalRange(); }
  void apply(const KLOVMorph3D& morph) override { _inner->apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override { _inner->traverse(callback); }
  KLOVSnapper3D* getSnapper() const override { return nullptr; }

  /// A probe, so it writes even in its const operations.
  mutable std::vector<Visit> visits;

 private:
  Gk_BaseSurface3Handle _inner;
};

TEST(Newton, EvaluatesOnceAtTheGuessAndOnceForEachStepItTries) {
  const struct {
    const char* name;
    Gk_BaseSurface3Handle surface;
    KLOVPoint2D foot, guess;
    int tests;  ///< Evaluations that only show how the surface repeats itself.
  } cases[] = {
      {"plane", new Gk_Plane3({1, 2, 3}, {1, 0.5, 0}, {0, 2, 1}), {0.3, 0.4}, {2.5, -3}, 0},
      {"cylinder", cylinder(), {0.5, 0.7}, {0.6, 0.75}, 0},
      {"torus", torus(), {0.5, 0.7}, {0.45, 0.8}, 0},
      {"sphere", sphere(1), {0.2, 0.3}, {0.3, 0.2}, 0},
      {"periodic net", periodicNet(), {0.4, 0.5}, {0.45, 0.52}, 0},
      {"face whose v is shifted", shiftedFace(torus()), {0.5, 10.7}, {0.45, 10.8}, 0},
      {"cylinder, guess in another turn", cylinder(), {0.5, 0.7}, {0.6, 0.75 + 4 * kPi}, 1},
      // One evaluation a period away shows that the torus repeats itself in both directions.
      {"torus, guess in other turns", torus(), {0.5, 0.7}, {0.45 - 2 * kPi, 0.8 + 2 * kPi}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Recording recording(c.surface);
    const KLOVPoint3D p = above(recording, c.foot, 0.3);
    // `above` has just evaluated the surface through the recorder to place the target. Without
    // clearing, that visit would be counted and taken for the one at the guess.
    recording.visits.clear();
    const KLOVPoint2D uv = recording.invertNewton(p, nullptr, c.guess);
    // Compares points, not parameters, because from a guess in another turn the answer stays in
    // that turn.
    EXPECT_LE(c.surface->eval(uv).DistanceTo(above(*c.surface, c.foot, 0.0)), 1e-12);

    const std::vector<Recording::Visit>& visits = recording.visits;
    ASSERT_FALSE(visits.empty());
    EXPECT_THAT(visits[0].uv, IsNear(c.guess, 0.0));
    EXPECT_EQ(std::count_if(visits.begin(), visits.end(), [](const auto& visit) { return !visit.hasFrame; }), c.tests);
    // From a guess this near, every step is taken, and no point is evaluated twice.
    double nearest = kInfinity;
    for (std::size_t k = 0; k < visits.size(); ++k) {
      if (!visits[k].hasFrame) continue;
      const double distance = visits[k].point.DistanceTo(p);
      // The distance may not grow from one evaluation to the next beyond rounding. A rejected
      // trial step would show up here as a larger one.
      EXPECT_LE(distance, nearest + 1e-15) << "evaluation " << k;
      nearest = std::min(nearest, distance);
      for (std::size_t l = 0; l < k; ++l) EXPECT_GT(relativeError(visits[l].uv, visits[k].uv), 0.0) << l << ", " << k;
    }
  }
  const Recording plane(new Gk_Plane3({1, 2, 3}, {1, 0.5, 0}, {0, 2, 1}));
  plane.invertNewton({4, -1, 7}, nullptr, {20, 30});
  // A plane is linear in its parameters, so the first step lands on the foot: one evaluation at
  // the guess and one there, however far off the guess is.
  EXPECT_EQ(plane.visits.size(), 2U);
}

// The angle that the base finds may differ by whole turns from the one within the bounds. For 21 −
// 6π ≈ 2.15 and bounds [20, 22], three periods are added to give 21. Clamping first would give 20.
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
    // eval clamps without turning: for the bounds [0, 2π], 99 goes to the upper end, although 99
    // less fifteen turns, about 4.75, would lie inside.
    EXPECT_THAT(bounded.eval({-1, 99}), IsNear(cylinder()->eval({0, bounds.high()}), 0.0));
  }
}

TEST(BoundedSurface, TakesNoOpenProfilesDomainForAPeriod) {
  const KLOVBaseCurve3DHandle profile = new KLOVBSCurve3D(curveAlongX(1, {0, 1}, {0, 10}));
  const Gk_BoundedSurface3 bounded(new Gk_SweptSurface3(Gk_SweptSurface3Def(profile, {0, 1, 0})),
                                   {{0.1, 0.3}, Gk_Domain(0, 1)});
  // x = 9.5 lies at 0.95 on the profile, so the nearest bound is 0.3. Taking the open domain's
  // length 1 for a period would shift it to −0.05 and clamp to the wrong end, 0.1.
  EXPECT_THAT(bounded.invert({9.5, 0.5, 0}), IsNear(KLOVPoint2D(0.3, 0.5), 1e-12));
}

TEST(BoundedSurface, HasAPrincipalRangeOnlyWhereItKeepsTheWholeOfItsBases) {
  const Gk_BoundedSurface3 whole(cylinder(), {{0, 1}, Gk_Domain(0, 2 * kPi)});
  // The cylinder has no range in u, and the bounds do not create one. In v the range survives
  // because the bounds keep the full turn; half a turn, below, loses it.
  EXPECT_FALSE(whole.uPrincipalRange().isSet());
  EXPECT_THAT(whole.vPrincipalRange(), IsDomain(0, 2 * kPi));
  EXPECT_FALSE(Gk_BoundedSurface3(cylinder(), {{0, 1}, Gk_Domain(0, kPi)}).vPrincipalRange().isSet());
  // With the bounds kept, u = 5 would be clamped to 1. The clone answers as the cylinder does at
  // 5, so it comes without the bounds.
  EXPECT_THAT(whole.clone()->eval({5, 1}), IsNear(cylinder()->eval({5, 1}), 0.0));
}

TEST(BoundedSurface, LetsAFaceAboveItAndOneBelowItKeepTheirMapsInACopy) {
  const Gk_Surface3Handle below = Gk_Surface3::Create(cylinder(), false, crossingMap());
  const Gk_Surface3Handle above = Gk_Surface3::Create(new Gk_BoundedSurface3(below, {}), true, reversingMap());
  // The copy has to carry both maps, the crossing one below the bounded surface and the reversing
  // one above it. Losing either would move the point.
  EXPECT_THAT(above->Copy()->eval({1, 2}), IsNear(above->eval({1, 2}), 1e-15));
}

TEST(BoundedSurface, WithoutABaseReportsAndAnswersNeutrally) {
  const ReportLog log;
  Gk_BoundedSurface3 bounded({}, {{0, 1}, Gk_Domain(0, 1)});
  bounded.apply(KLOVMorph3D(2.0));
  EXPECT_THAT(bounded.eval(bounded.invert({1, 2, 3})), IsNear(KLOVPoint3D(), 0.0));
  EXPECT_EQ(bounded.bspline({{0, 1}, Gk_Domain(0, 1)}).uSize(), 0);
  EXPECT_FALSE(bounded.clone().IsValid());
  // Five calls are made on the surface, yet at least six reports are expected, so the construction
  // or one of the calls accounts for more.
  EXPECT_GE(log.entries().size(), 6U);
}

TEST(SurfaceDefaults, ReportWhatIsNotProvided) {
  const ReportLog log;
  KLOVBox3D box;
  const Gk_Surface3Handle face = Gk_Surface3::Create(cylinder(), true, crossingMap());
  EXPECT_EQ(face->bspline(nullptr, nullptr).uSize(), 0);
  // The qualified name bypasses the overrides and reaches the interface's default, which reports
  // and fails without filling the box.
  EXPECT_EQ(face->Gk_BaseSurface3::GetBoundingBox({}, box), KLOVResult::Failure);
  // Ends the test on a wrong count, since the next lines index into the entries.
  ASSERT_EQ(log.entries().size(), 2U);
  EXPECT_EQ(log.entries()[0].source, "gk_basesurf");
  EXPECT_EQ(log.entries()[1].message, "GetBoundingBox not implemented");
}

TEST(SurfaceDefaults, DoNotConvertASurfaceThatProvidesNoForm) {
  struct Formless : Gk_Cone3 {
    using Gk_Cone3::bspline;
    KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                Gk_SurfApproxInfoHandle* record) const override {
      // Skips the cone's own conversion and goes back to the interface's default, which has to
      // report and return an empty net when the surface supplies no form.
      return Gk_BaseSurface3::bspline(span, info, record);
    }
  };
  EXPECT_REPORTS(EXPECT_EQ(Formless().bspline(Gk_Span()).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(Formless().bspline({}, nullptr, nullptr).uSize(), 0));
}

TEST(ConicNets, AreExactInEitherDirection) {
  const Gk_NurbsConic conic(kPi / 2);
  // Swaps the cylinder's parameters so that its circles run along u, the direction in which
  // bsplineUConic expects them.
  const Gk_Surface3Handle crossed = Gk_Surface3::Create(cylinder(), true, {{}, {}, true});
  const Gk_Span span({0, kPi}, Gk_Domain(0, kPi));
  const double heights[] = {-1, 0.5, 1, 4};
  const KLOVBSplineNetDef3D aroundU = conic.bsplineUConic(crossed, span, heights, 4);
  const KLOVBSplineNetDef3D aroundV = conic.bsplineVConic(cylinder(), span, heights, 4, {-1, 1});
  EXPECT_EQ(std::pair(aroundU.uSize(), aroundU.vSize()), std::pair(9, 6));
  // The map {-1, 1} turns the net's v into the angle 1 − v, so the upper end π gives 1 − π. The
  // last height, 4, is the upper end of u.
  EXPECT_THAT(aroundV.eval(aroundV.span().high()).GetCoords(), IsNear(cylinder()->eval({4, 1 - kPi}), 1e-14));
  // Transposing the first net puts its circles along v as well, so one loop checks both.
  for (const KLOVBSplineNetDef3D& net : {aroundU.transpose(), aroundV}) {
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      const KLOVPoint3D p = net.eval(uv).GetCoords();
      // The samples also lie between the heights and inside the arcs, so this shows that the
      // rational net is the circle itself and does not merely touch it at a few points.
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
  // Heights must rise strictly enough to interpolate through. The next cases pass a single height,
  // no heights at all, and a span of 1e4 both ways that would need too large a net.
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUConic(cylinder(), span, falling, 2).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUConic(cylinder(), span, falling, 1).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineVConic(cylinder(), span, nullptr, 2, {}).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(conic.bsplineUVConic(sphere(1), {{0, 1e4}, Gk_Domain(0, 1e4)}).uSize(), 0));
}

}  // namespace
