#include "curve_fixtures.h"
#include "support/threads.h"

using namespace klov::test;

namespace {

TEST(SharedCurve, ServesEightThreads) {
  const KLOVBSplineDef3D def = wavyCurve();
  const KLOVBaseCurve3DHandle base = new KLOVBSCurve3D(def);
  const KLOVCurve3DHandle common = KLOVCurve3D::Create(base, nullptr);

  onEightThreads([&](int thread) {
    KLOVCurveDerivatives3D record(3);
    for (int round = 0; round < 300; ++round) {
      const KLOVCurve3DHandle own = KLOVCurve3D::Create(new KLOVBSCurve3D(def), nullptr);
      const KLOVCurve2DHandle flat = KLOVCurve2D::Create(new KLOVLine2D({}, {1, 0}), {});
      ASSERT_EQ(KLOVCurve3D::Get(own->GetPersistentIdentifier()), own.get());
      ASSERT_EQ(KLOVCurve2D::Get(flat->GetPersistentIdentifier()), flat.get());
      ASSERT_EQ(KLOVCurve3DHandle(KLOVCurve3D::Create(base, nullptr)).get(), common.get());
      own->apply(KLOVMorph3D(2.0));

      // A search that moved a knot onto a parameter beside it would show here.
      const double beside = def.knots().brk(round % def.knots().n_brk()) + thread * 1e-12;
      const double t = round % 2 == 0 ? def.domain().locate(round / 300.0) : beside;
      ASSERT_NEAR(common->invert(common->eval(t, &record), &record), t, 1e-9);
      ASSERT_EQ(common->bspline(def.domain()).degree(), def.degree());
    }
  });
  EXPECT_EQ(dumpOf(def), dumpOf(wavyCurve()));
}

TEST(SharedCurve, OutlivesEveryOtherHandleUntilItsCreatorTakesIt) {
  const KLOVBaseCurve3DHandle base = new KLOVLine3D({}, {2, 0, 0});
  KLOVCurve3DHandle first = KLOVCurve3D::Create(base, nullptr);
  Rendezvous step(2);
  std::jthread creator([&] {
    KLOVCurve3D* const found = KLOVCurve3D::Create(base, nullptr);
    step.arriveAndWait();
    step.arriveAndWait();
    const KLOVCurve3DHandle taken = found;
    EXPECT_EQ(taken->eval(1, nullptr)[0], 2);
  });

  // Another thread's handles come and go while the creator has not taken its curve yet.
  step.arriveAndWait();
  KLOVCurve3DHandle copy = first;
  first = nullptr;
  copy = nullptr;
  step.arriveAndWait();
  creator.join();
  EXPECT_EQ(KLOVCurve3D::Get(base->GetPersistentIdentifier()), nullptr);
}

TEST(SharedCurve, IsNeverFoundDying) {
  // No handle outlives a round, so the last release of one thread races the lookup of another.
  const KLOVBaseCurve3DHandle base = new KLOVLine3D({}, {2, 0, 0});
  const KLOVBaseCurve2DHandle flatBase = new KLOVLine2D({}, {2, 0});
  onEightThreads([&](int) {
    for (int round = 0; round < 2000; ++round) {
      const KLOVCurve3DHandle curve = KLOVCurve3D::Create(base, nullptr);
      const KLOVCurve2DHandle flat = KLOVCurve2D::Create(flatBase, {});
      ASSERT_EQ(curve->eval(1, nullptr)[0], 2);
      ASSERT_EQ(flat->eval(1, nullptr)[0], 2);
    }
  });
  EXPECT_EQ(KLOVCurve3D::Get(base->GetPersistentIdentifier()), nullptr);
  EXPECT_EQ(KLOVCurve2D::Get(flatBase->GetPersistentIdentifier()), nullptr);
}

}  // namespace
