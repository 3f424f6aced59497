// What holds for every kind of surface, bare and as a face, tiny and huge.

#include <gtest/gtest.h>

#include "support/allocations.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_surfacexltr.h"

namespace {

using namespace klov::test;

// Two calls with the same span and count give points in the same order, so largestGap can compare
// them index by index.
std::vector<KLOVPoint3D> pointsOf(const Gk_BaseSurface3& surface, const Gk_Span& span, int count = 4) {
  std::vector<KLOVPoint3D> points;
  for (const KLOVPoint2D& uv : gridOver(span, count)) points.push_back(surface.eval(uv));
  return points;
}

/// The largest of the measures, or NaN if one of them is.
template <class Items, class Measure>
double worstOf(const Items& items, Measure measure) {
  // Starting at zero means that an empty list and purely negative measures both give 0.
  // LiesInItsBox relies on this, because points well inside a box measure negative there.
  double worst = 0.0;
  for (const auto& item : items) {
    const double value = measure(item);
    // No comparison with NaN is true, so once worst is NaN no ordinary value can replace it. The
    // EXPECT_LE around the result then fails instead of overlooking the broken value.
    if (value > worst || std::isnan(value)) worst = value;
  }
  return worst;
}

// The index of p is found from its address, so worstOf must hand over references to the elements
// of a, never copies. The list b needs at least as many points as a.
double largestGap(const std::vector<KLOVPoint3D>& a, const std::vector<KLOVPoint3D>& b) {
  return worstOf(a, [&](const KLOVPoint3D& p) { return p.DistanceTo(b[&p - a.data()]); });
}

KLOVPoint2D placeIn(const Gk_Span& span, double u, double v) {
  return {span.uDomain().locate(u), span.vDomain().locate(v)};
}

// The tests read derivative(i, j) from a frame of this size only where i + j is below size: size 3
// serves second derivatives and size 4 third ones.
Gk_Flat3 frameAt(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, int size) {
  Gk_Flat3 frame(size);
  surface.eval(uv, &frame);
  return frame;
}

TEST(EverySurface, HasTheDerivativesOfFiniteDifferences) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    if (c.isOffset()) continue;
    SCOPED_TRACE(c.name);
    // With a definition, derivatives of total order up to three are checked, otherwise only the
    // first ones. Each is compared with the slope of the derivative one order below it.
    const int orders = c.hasDefinition() ? 3 : 1;
    for (const KLOVPoint2D& uv : {placeIn(c.span, 0.13, 0.71), placeIn(c.span, 0.83, 0.29)}) {
      const Gk_Flat3 frame = frameAt(*c.surface, uv, 4);
      EXPECT_LE(frame.location().DistanceTo(c.surface->eval(uv)), 1e-13 * c.size);
      for (const KLOVPoint2D& along : {KLOVPoint2D(1, 0), KLOVPoint2D(0, 1)}) {
        // The product with the extents picks out the width of the span in the chosen direction, so
        // the step is a millionth of that width: a width of 2 gives h = 2e-6.
        const double h = 1e-6 * (along * c.span.getExtents());
        const Gk_Flat3 before = frameAt(*c.surface, uv - along * h, 3);
        const Gk_Flat3 after = frameAt(*c.surface, uv + along * h, 3);
        for (int i = 0; i < orders; ++i) {
          for (int j = 0; i + j < orders; ++j) {
            // This is a central difference, whose error shrinks with the square of h. Dividing by
            // the size as well makes one tolerance fit tiny and huge surfaces alike.
            const KLOVPoint3D slope = (after.derivative(i, j) - before.derivative(i, j)) / (2 * h * c.size);
            EXPECT_THAT((along[0] > 0 ? frame.derivative(i + 1, j) : frame.derivative(i, j + 1)) / c.size,
                        IsNear(slope, 1e-6));
          }
        }
      }
    }
  }
}

TEST(EverySurface, KeepsNothingInAReusedFrameAndAllocatesNothing) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    const KLOVPoint2D uv = placeIn(c.span, 0.3, 0.6);
    for (int size = 0; size <= 4; ++size) {
      // The frame starts with a conspicuous value in each derivative and a false normal. Whatever
      // eval fails to overwrite then differs from the fresh frame below.
      Gk_Flat3 reused(KLOVMatrixOfKLOVPoint3D(size, size, {7, 8, 9}), {1, 0, 0});
      // Where countAllocations has no count to give, value_or(0) lets the check pass.
      EXPECT_EQ(countAllocations([&] { c.surface->eval(uv, &reused); }).value_or(0), 0);
      const Gk_Flat3 fresh = frameAt(*c.surface, uv, size);
      EXPECT_THAT(reused.normal(), IsNear(fresh.normal(), 0.0));
      EXPECT_EQ(dumpOf(reused), dumpOf(fresh));
      // A normal needs both first derivatives, which frames of size 0 and 1 do not hold, so there
      // it must be zero rather than the old (1, 0, 0).
      EXPECT_NEAR(reused.normal().Length(), size < 2 ? 0.0 : 1.0, 1e-14);
    }
  }
}

TEST(EverySurface, InvertsItsOwnPoints) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    const auto miss = [&](const KLOVPoint3D& p) {
      Gk_Flat3 frame(2);
      const KLOVPoint2D uv = c.surface->invert(p, &frame);
      // Both answers of invert are checked, the parameters and the frame filled along with them.
      // The parameters are not compared with those of the grid, so a point that has several may
      // come back with any of them.
      return c.surface->eval(uv).DistanceTo(p) + frame.location().DistanceTo(p);
    };
    EXPECT_LE(worstOf(pointsOf(*c.surface, c.span, 9), miss), 1e-10 * c.size);
  }
}

TEST(EverySurface, DescendsFromANearbyGuessToTheFootOfAPoint) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    const Gk_Flat3 foot = frameAt(*c.surface, placeIn(c.span, 0.4, 0.7), 2);
    // The point lies on the surface, then 2% of the size to either side of it along the normal, so
    // its foot stays the same for all three heights.
    for (const double height : {0.0, 0.02, -0.02}) {
      Gk_Flat3 frame(1);
      const KLOVPoint3D p = foot.location() + foot.normal() * (height * c.size);
      const KLOVPoint2D uv = c.surface->invertNewton(p, &frame, placeIn(c.span, 0.43, 0.66));
      EXPECT_LE(c.surface->eval(uv).DistanceTo(foot.location()), 1e-8 * c.size);
      // The frame goes in with size 1, so the 3 can only come from invertNewton resizing it.
      EXPECT_EQ(frame.size(), 3);
      EXPECT_THAT(frame.normal(), IsNear(foot.normal(), 1e-7));
    }
  }
}

TEST(EverySurface, HasANetThatLiesOnItAndCoversTheSpan) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    const Gk_BSSurface3 net(c.surface->bspline(c.span));
    ASSERT_TRUE(net.isWellFormed());
    const auto fromSurface = [&](const KLOVPoint3D& p) { return distanceTo(*c.surface, p); };
    const auto fromNet = [&](const KLOVPoint3D& p) { return distanceTo(net, p); };
    // Both directions are needed. This one alone would accept a net that covers just part of the
    // span, and the next one alone a net that reaches beyond it.
    EXPECT_LE(worstOf(pointsOf(net, net.span(), 8), fromSurface), c.netError * c.size);
    EXPECT_LE(worstOf(pointsOf(*c.surface, c.span, 8), fromNet), c.netError * c.size);
  }
}

TEST(EverySurface, LiesInItsBox) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    // The v domain is collapsed to a single value, so the second span is a curve on the surface
    // with no width in v.
    const Gk_Span edge(c.span.uDomain(), {c.span.vDomain().low(), c.span.vDomain().low()});
    for (const Gk_Span& span : {c.span, edge}) {
      KLOVBox3D box;
      // The box already holds a point a thousand sizes away. Its diagonal can stay below 30 sizes
      // only if GetBoundingBox replaces the old content rather than extending it.
      box.ExtendTo(KLOVPoint3D(1e3, 0, 0) * c.size);
      ASSERT_TRUE(c.surface->GetBoundingBox(span, box).IsSuccess());
      EXPECT_LT(box.low().DistanceTo(box.high()), 30 * c.size);
      const auto outside = [&](const KLOVPoint3D& p) {
        // For each axis this is how far p lies below the low or above the high side. With sides at
        // 0 and 2, p = 2.5 gives max(-2.5, 0.5) = 0.5, and p = 1 gives -1.
        return worstOf(std::array{0, 1, 2}, [&](int i) { return std::max(box.low()[i] - p[i], p[i] - box.high()[i]); });
      };
      EXPECT_LE(worstOf(pointsOf(*c.surface, span, 12), outside), 1e-13 * c.size);
    }
  }
}

TEST(EverySurface, RefusesASpanThatItNeedsAndCannotUse) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    if (c.size != 1.0 || c.surface->GetGkSurfaceType3() == Gk_SurfaceType3::BSpline) continue;
    SCOPED_TRACE(c.name);
    for (const Gk_Domain& bad : {Gk_Domain(), Gk_Domain(2, 1), Gk_Domain(0, kInfinity), Gk_Domain(kNaN, 1)}) {
      KLOVBox3D box;
      // The box must not start empty, or the check below could not tell that a failing call
      // empties it.
      box.ExtendTo({});
      EXPECT_EQ(c.surface->GetBoundingBox({bad, bad}, box), KLOVResult::Failure);
      EXPECT_TRUE(box.IsEmpty());
      if (c.name.starts_with("offset sheet")) continue;
      EXPECT_REPORTS(EXPECT_EQ(c.surface->bspline({bad, bad}).uSize(), 0));
    }
  }
}

TEST(EverySurface, IsClonedAndTranslatedIntoAnEqualIndependentOne) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    if (!c.hasDefinition()) continue;
    SCOPED_TRACE(c.name);
    const std::vector<KLOVPoint3D> before = pointsOf(*c.surface, c.span);
    const KLOVPoint2D uv = placeIn(c.span, 0.3, 0.6);
    Gk_SurfaceXltr translator({}, 0.0, {});
    c.surface->traverse(&translator);
    // The qualified call bypasses any override and runs the base class's own clone, so three
    // separate ways of copying are compared with the surface.
    for (const Gk_BaseSurface3Handle& copy :
         {c.surface->clone(), c.surface->Gk_BaseSurface3::clone(), Gk_BaseSurface3Handle(translator.getSurface())}) {
      ASSERT_TRUE(copy.IsValid());
      EXPECT_EQ(copy->GetGkSurfaceType3(), c.surface->GetGkSurfaceType3());
      EXPECT_LE(largestGap(pointsOf(*copy, c.span), before), 1e-13 * c.size);
      EXPECT_THAT(frameAt(*copy, uv, 2).normal(), IsNear(frameAt(*c.surface, uv, 2).normal(), 1e-13));
      // Once the copy is changed, the original must still give exactly the same points, which
      // fails if the two share a curve or any other state.
      copy->apply(KLOVMorph3D(KLOVPoint3D(c.size, 0, 0)));
      EXPECT_EQ(largestGap(pointsOf(*c.surface, c.span), before), 0.0);
    }
  }
}

TEST(EverySurface, IsChangedByNoQueryAndNoEditOfItsNet) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    SCOPED_TRACE(c.name);
    const std::vector<KLOVPoint3D> before = pointsOf(*c.surface, c.span);
    KLOVBSplineNetDef3D net = c.surface->bspline(c.span);
    const std::string firstNet = dumpOf(net);
    // The net is edited after its text was taken. Were it to share storage with the surface, the
    // comparisons at the end would show the edits.
    net.morph(KLOVMorph3D(2.0), false);
    net.apply(reversingMap());
    KLOVBox3D box;
    c.surface->GetBoundingBox(c.span, box);
    c.surface->invert(before[5] * 1.1);
    c.surface->getPoles();
    // The caller owns the snapper that getSnapper returns, so it is deleted here.
    delete c.surface->getSnapper();
    EXPECT_EQ(largestGap(pointsOf(*c.surface, c.span), before), 0.0);
    EXPECT_TRUE(dumpOf(c.surface->bspline(c.span)) == firstNet);
  }
}

TEST(EverySurface, GoesWhereATransformOrAMirrorTakesItsPoints) {
  for (const double scale : {1.5, -1.5}) {
    const KLOVMorph3D morph(KLOVAffine3D({2, -1, 1}, 1.1), {1, 2, 3}, scale);
    for (const SurfaceCase& c : bareSurfaces(1.0)) {
      // Bounds stay where they are, and a scaled cone has other parameters.
      if (c.name.starts_with("bounded")) continue;
      SCOPED_TRACE(c.name + (scale < 0 ? ", mirrored" : ""));
      const std::vector<KLOVPoint3D> before = pointsOf(*c.surface, c.span);
      // The surface is changed in place, so its points must be collected before this call.
      c.surface->apply(morph);
      EXPECT_LE(worstOf(before, [&](const KLOVPoint3D& p) { return distanceTo(*c.surface, morph.mapPoint(p)); }), 1e-9);
    }
  }
}

}  // namespace
