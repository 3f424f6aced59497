/*
 * Runs surfaces and the registry of shared faces and curves from several threads at once. Some
 * tests only read one surface in parallel and compare the answers. The others create and drop
 * faces, offsets and spun surfaces of a common base, where the registry has to return the one live
 * object while another thread may be releasing its last hold. Afterwards they check that the
 * threads agreed on the object or that nothing outlived its handles.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>

#include "support/matchers.h"
#include "support/registry_checks.h"
#include "support/surfaces.h"
#include "support/threads.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_torus.h"

namespace {

using namespace klov::test;

// The answers of many queries are joined into one text, so a single comparison reveals a
// difference in any of them.
std::string answersOf(const SurfaceCase& c) {
  Gk_Flat3 frame(3);
  const KLOVPoint3D p = c.surface->eval((c.span.low() + c.span.high()) * 0.5, &frame);
  std::string text = dumpOf(frame) + dumpOf(c.surface->invert(p * 1.01)) + dumpOf(c.surface->bspline(c.span));
  KLOVBox3D box;
  c.surface->GetBoundingBox(c.span, box);
  if (c.hasDefinition()) text += dumpOf(c.surface->clone()->eval(c.span.low()));
  return text + dumpOf(box.high()) + std::to_string(c.surface->getPoles().Count());
}

TEST(SurfaceThreads, EightReadOneSurface) {
  for (const SurfaceCase& bare : bareSurfaces(1.0)) {
    const SurfaceCase face = asFace(bare, false, crossingMap(), "crossing");
    std::array<std::string, 8> answers;
    // Each thread writes only the element with its own index, so the array needs no lock.
    onEightThreads([&](int index) { answers[index] = answersOf(face); });
    EXPECT_EQ(std::count(answers.begin(), answers.end(), answersOf(face)), 8) << face.name;
  }
}

TEST(SurfaceThreads, EightShareOneFaceWhileOthersComeAndGo) {
  const auto newPlane = [] { return Gk_BaseSurface3Handle(new Gk_Plane3({0, 0, 0}, {0, 0, 1})); };
  const Gk_BaseSurface3Handle shared = newPlane();
  std::array<Gk_Surface3Handle, 8> faces;
  onEightThreads([&](int index) {
    faces[index] = Gk_Surface3::Create(shared, true, {});
    for (int i = 0; i < 200; ++i) {
      // The handle ends with each pass, so every thread adds 200 faces to the registry and drops
      // them again while the common face stays in use.
      const Gk_Surface3Handle own = Gk_Surface3::Create(newPlane(), true, {});
      EXPECT_EQ(Gk_Surface3::Get(own->GetPersistentIdentifier()), own.get());
    }
  });
  for (const Gk_Surface3Handle& face : faces) EXPECT_EQ(face.get(), faces[0].get());
}

TEST(SurfaceThreads, AFaceIsHeldBeforeAnotherThreadCanLetGoOfIt) {
  expectHandlesForOneBaseOnTwoThreadsThatComeAndGo<Faces>();
}

TEST(SurfaceThreads, ABaseWithItsOwnMapHasOneFaceWhenEightThreadsAskAtOnce) {
  // Whether the threads really collide is a matter of timing, so the attempt is repeated up to 100
  // times and stops at the first failure.
  for (int trial = 0; trial < 100 && !HasFailure(); ++trial) {
    expectOneObjectForOneBaseOnEightThreads<FacesInTheirBasesMaps>();
    expectOneObjectForOneBaseOnEightThreads<FacesInMapsThatKeepTheLast>();
  }
}

// Each thread's surface shares the face of the plane, or the shared curve of the profile, with the other thread's, so
// that one often makes its surface while the other drops what was the last hold on that face or curve.
TEST(SurfaceThreads, OffsetsAndSpunSurfacesOfOneBaseComeAndGoOnTwoThreads) {
  constexpr int kRounds = 5000;
  const std::vector<Gk_BaseSurface3Handle> plane{new Gk_Plane3({0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
  const std::vector<KLOVBaseCurve3DHandle> profile{new KLOVLine3D(KLOVPoint3D(2, 0, 0), KLOVPoint3D(0, 0, 1))};
  const std::uint64_t planeId = plane[0]->GetPersistentIdentifier();
  const std::uint64_t profileId = profile[0]->GetPersistentIdentifier();

  const std::function<void(double distance)> loops[] = {
      [&](double distance) {
        for (int round = 0; round < kRounds; ++round) {
          const KLOVHandle<Gk_OffsetSurface3> offset = new Gk_OffsetSurface3(plane[0], distance);
          // While the offset lives it holds its face, so a lookup by the identifier of the plane
          // must find that same object.
          ASSERT_EQ(Gk_Surface3::Get(planeId), offset->ReferenceSurface().get());
          ASSERT_THAT(offset->eval({0.5, 0.25}), IsNear(KLOVPoint3D(0.5, 0.25, distance), 1e-15));
        }
      },
      [&](double distance) {
        for (int round = 0; round < kRounds; ++round) {
          const KLOVHandle<Gk_SpunSurface3> spun =
              new Gk_SpunSurface3(Gk_SpunSurface3Def(profile[0], {}, {0, 0, 1}, {1, 0, 0}, {0, 1}));
          ASSERT_EQ(KLOVCurve3D::Get(profileId), spun->RevolvedCurve().get());
          // The profile is the line x = 2 parallel to the z axis. Its point at u = distance is (2,
          // 0, distance), and a quarter turn takes it to (0, 2, distance).
          ASSERT_THAT(spun->eval({distance, Gk_Def::KLOVPI / 2}), IsNear(KLOVPoint3D(0, 2, distance), 1e-15));
        }
      },
  };
  // The threads use the distances 1 and 2, so their surfaces differ while sharing one face or
  // curve. One loop finishes on both threads before the next begins.
  for (const auto& loop : loops) onThreads(2, [&](int thread) { loop(1.0 + thread); });

  expectNoneSurvive<Faces>(plane);
  expectNoneSurvive<CurvesInSpace>(profile);
}

// One thread keeps registering a reversed face of the torus and a reversed shared curve of the profile and dropping
// them, while the other builds offsets and spun surfaces of the two.
TEST(SurfaceThreads, OffsetsAndSpunSurfacesOfABaseDoNotDependOnWhatAnotherThreadRegistersOfIt) {
  constexpr int kRounds = 3000;
  const Gk_BaseSurface3Handle torus = new Gk_Torus3(Gk_Torus3Def(circle(3), 1, true));
  const KLOVBaseCurve3DHandle profile = new KLOVLine3D(KLOVPoint3D(2, 0, 0), KLOVPoint3D(0, 0, 1));
  const KLOVPoint2D uv(0.4, 1.3);
  // The expected points are worked out before the threads start, while no reversed face or curve
  // is registered.
  const KLOVPoint3D offsetPoint = Gk_OffsetSurface3(torus, 0.5).eval(uv);
  const KLOVPoint3D spunPoint = Gk_SpunSurface3(profile, {}, {0, 0, 1}, {1, 0, 0}).eval(uv);
  std::atomic<int> wrong = 0;
  onThreads(2, [&](int thread) {
    Gk_LinMap reversing(-1, 0);
    for (int round = 0; round < kRounds; ++round) {
      if (thread == 0) {
        // The face and the curve are dropped at the end of the pass, so the other thread meets the
        // registry sometimes with them and sometimes without.
        const Gk_Surface3Handle face = Gk_Surface3::CreateHandle(torus, false, {});
        const KLOVCurve3DHandle curve = KLOVCurve3D::CreateHandle(profile, &reversing);
        continue;
      }
      // The points must agree exactly. Had the spun surface taken up the reversed curve, u = 0.4
      // would land at height -0.4 instead of 0.4.
      const bool isRight = Gk_OffsetSurface3(torus, 0.5).eval(uv).DistanceTo(offsetPoint) == 0.0 &&
                           Gk_SpunSurface3(profile, {}, {0, 0, 1}, {1, 0, 0}).eval(uv).DistanceTo(spunPoint) == 0.0;
      wrong += isRight ? 0 : 1;
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  // Only the local handle may still hold the torus. A higher count would mean that some face or
  // offset had kept its hold.
  EXPECT_EQ(torus->GetReferenceCount(), 1);
  EXPECT_EQ(profile->GetReferenceCount(), 1);
}

TEST(SurfaceThreads, FacesComeAndGoOnSevenWhileAnEighthEmptiesTheRegistry) { expectServesThreadsWhileEmptied<Faces>(); }

}  // namespace
