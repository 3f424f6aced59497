#include <gtest/gtest.h>

#include <array>

#include "support/matchers.h"
#include "support/registry_checks.h"
#include "support/surfaces.h"
#include "support/threads.h"
#include "surfaces/gk_plane.h"

namespace {

using namespace klov::test;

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
      const Gk_Surface3Handle own = Gk_Surface3::Create(newPlane(), true, {});
      EXPECT_EQ(Gk_Surface3::Get(own->GetPersistentIdentifier()), own.get());
    }
  });
  for (const Gk_Surface3Handle& face : faces) EXPECT_EQ(face.get(), faces[0].get());
}

TEST(SurfaceThreads, FacesComeAndGoOnSevenWhileAnEighthEmptiesTheRegistry) { expectServesThreadsWhileEmptied<Faces>(); }

}  // namespace
