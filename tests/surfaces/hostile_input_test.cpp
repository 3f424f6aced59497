// What damaged files give the surfaces.

#include <gtest/gtest.h>

#include "support/matchers.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_torus.h"

namespace klov::test {
namespace {

// Bad input must do two things at once: leave a report and still return parameters that a caller
// can go on computing with. The last check pairs a good point with a bad guess.
TEST(HostileSurfaceInput, APointThatIsNotFiniteIsReportedAndGivesFiniteParameters) {
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    SCOPED_TRACE(c.name);
    for (const KLOVPoint3D& p : {KLOVPoint3D(kNaN, 0, 0), KLOVPoint3D(0, 0, kInfinity)}) {
      EXPECT_REPORTS(EXPECT_TRUE(c.surface->invert(p).IsFinite()));
      EXPECT_REPORTS(EXPECT_TRUE(c.surface->invertNewton(p, nullptr, c.span.low()).IsFinite()));
    }
    EXPECT_REPORTS(EXPECT_TRUE(c.surface->invertNewton({}, nullptr, {kNaN, 0}).IsFinite()));
  }
}

TEST(HostileSurfaceInput, ASurfaceOfBoundedParametersAnswersWithinThemWhatItCannotInvert) {
  // Parameters that leave out the origin: a net over [2, 3]², and a part of a plane.
  const double knots[] = {2, 2, 2, 2.45, 3, 3, 3};
  // Degree 3 with seven knots, the end knots repeated three times, needs 7 − 3 + 1 = 5 control
  // points, which is the size of the net in each direction.
  const Gk_Partition cubic(3, knots, 7, false, Gk_Def::FuzzKnot);
  KLOVPolynetWeightPoint3D points(5, 5);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) points[i][j] = {{1.0 * i, 1.0 * j, 0.1 * i * j}, 1, true};
  }
  const Gk_Span part(Gk_Domain(1, 2), Gk_Domain(3, 4));
  const struct {
    const char* name;
    Gk_BaseSurface3Handle surface;
    Gk_Span span;
  } cases[] = {{"net", new Gk_BSSurface3(cubic, cubic, points, false, false), {Gk_Domain(2, 3), Gk_Domain(2, 3)}},
               {"part of a plane", new Gk_BoundedSurface3(new Gk_Plane3({}, {1, 0, 0}, {0, 1, 0}), part), part}};
  for (const auto& [name, surface, span] : cases) {
    SCOPED_TRACE(name);
    for (const KLOVPoint3D& p : {KLOVPoint3D(kNaN, 0, 0), KLOVPoint3D(0, 0, kInfinity)}) {
      KLOVPoint2D uv;
      EXPECT_REPORTS(uv = surface->invert(p));
      // `stick` moves parameters into the span, so leaving them unchanged at zero tolerance proves
      // that they were inside. A fallback to (0, 0) would fail for either surface.
      EXPECT_THAT(span.stick(uv), IsNear(uv, 0.0));
      EXPECT_REPORTS(uv = surface->invertNewton(p, nullptr, span.high()));
      EXPECT_THAT(span.stick(uv), IsNear(uv, 0.0));
    }
  }
}

TEST(HostileSurfaceInput, ANetWhoseKnotsAllCoincideInOneDirectionReportsEveryQuery) {
  for (const auto& [name, net] : netsWithoutDomain()) {
    SCOPED_TRACE(name);
    Gk_BSSurface3 surface(net);
    const KLOVPoint3D p(1, 0.5, 0.5);
    for (const int size : {0, 1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "frame " << size);
      // A size of 0 stands for passing no frame at all, yet the local frame still needs room for
      // at least one entry.
      Gk_Flat3 frame(std::max(size, 1));
      Gk_Flat3* asked = size == 0 ? nullptr : &frame;
      EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_THAT(surface.eval({5, 5}, asked), IsNear(KLOVPoint3D(), 0.0))));
      EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_TRUE(surface.invert(p, asked).IsFinite())));
      EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_TRUE(surface.invertNewton(p, asked, {5, 0.5}).IsFinite())));
    }
    EXPECT_NO_THROW(EXPECT_REPORTS(EXPECT_FALSE(surface.snapToPoint(p, {5, 0.5}))));
  }
}

TEST(HostileSurfaceInput, ASpanOfCountlessTurnsHasTheBoxOfOne) {
  KLOVBox3D box;
  const Gk_Domain turns(-1e5, 1e9);
  ASSERT_TRUE(Gk_Torus3({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 1, true).GetBoundingBox({turns, turns}, box).IsSuccess());
  // The interval covers more than a full turn in both directions, so the box is that of the whole
  // torus: 2 + 1 = 3 across and 1 along the axis.
  EXPECT_THAT(box.high(), IsNear(KLOVPoint3D(3, 3, 1), 1e-12));
  EXPECT_THAT(box.low(), IsNear(KLOVPoint3D(-3, -3, -1), 1e-12));
}

TEST(HostileSurfaceInput, ASpanOfCountlessTurnsHasNoNet) {
  const Gk_Torus3 torus({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 1, true);
  // The first span is long in one direction only. The second is about 318 turns in each, so it is
  // the product of the two that makes its net too large.
  for (const Gk_Span& span : {Gk_Span({0, 1e5}, Gk_Domain(0, 1)), Gk_Span({0, 2e3}, Gk_Domain(0, 2e3))}) {
    EXPECT_REPORTS(EXPECT_EQ(torus.bspline(span).uSize(), 0));
  }
}

TEST(HostileSurfaceInput, NestedOffsetsLookOnlyOnceForAMissingNormal) {
  struct CollapsedPlane : Gk_Plane3 {
    KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const override {
      ++evaluations;
      return Gk_Plane3::eval(uv, frame);
    }
    mutable int evaluations = 0;
  };
  const KLOVHandle<CollapsedPlane> plane = new CollapsedPlane;
  Gk_BaseSurface3Handle surface = plane;
  for (int depth = 0; depth < 6; ++depth) surface = new Gk_OffsetSurface3(surface, 1);
  surface->eval({});
  // If each of the six offsets evaluated its base just twice, the plane would be reached 2 to the
  // 6th = 64 times. The bound rules out such doubling from level to level.
  EXPECT_LT(plane->evaluations, 10);
}

}  // namespace
}  // namespace klov::test
