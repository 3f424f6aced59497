/*
 * Puts shared curves under load from several threads at once. The first test works inline: each
 * thread creates, looks up and changes curves of its own while all of them evaluate and invert one
 * common curve. The other tests run shared helper templates, once for each kind of curve named as
 * the template argument.
 */
#include "curve_fixtures.h"
#include "support/registry_checks.h"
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
      // Changes only this thread's curve; had it reached `def`, the dump compared after the
      // threads end would differ.
      own->apply(KLOVMorph3D(2.0));

      // A search that moved a knot onto a parameter beside it would show here.
      const double beside = def.knots().brk(round % def.knots().n_brk()) + thread * 1e-12;
      // Even rounds walk the domain, so round 150 asks for locate(0.5). Odd rounds sit next to a
      // knot: thread 0 exactly on it, thread 7 at 7e-12 above.
      const double t = round % 2 == 0 ? def.domain().locate(round / 300.0) : beside;
      ASSERT_NEAR(common->invert(common->eval(t, &record), &record), t, 1e-9);
      ASSERT_EQ(common->bspline(def.domain()).degree(), def.degree());
    }
  });
  EXPECT_EQ(dumpOf(def), dumpOf(wavyCurve()));
}

TEST(SharedCurve, IsOneForOneBaseWhenEightThreadsAskAtOnce) {
  expectOneObjectForOneBaseOnEightThreads<CurvesInSpace>();
  expectOneObjectForOneBaseOnEightThreads<CurvesInThePlane>();
}

TEST(SharedCurve, IsHeldBeforeAnotherThreadCanLetGoOfIt) {
  expectHandlesForOneBaseOnTwoThreadsThatComeAndGo<CurvesInSpace>();
  expectHandlesForOneBaseOnTwoThreadsThatComeAndGo<CurvesInThePlane>();
}

TEST(SharedCurve, IsOneForABaseWithItsOwnMapWhenEightThreadsAskAtOnce) {
  // One trial may miss the race, hence up to 100; the first failure ends the loop so that it isn't
  // reported again and again.
  for (int trial = 0; trial < 100 && !HasFailure(); ++trial) {
    expectOneObjectForOneBaseOnEightThreads<CurvesInTheirBasesMaps>();
    expectOneObjectForOneBaseOnEightThreads<CurvesInMapsThatKeepTheLast>();
  }
}

TEST(SharedCurve, ComesAndGoesOnSevenThreadsWhileAnEighthEmptiesTheRegistry) {
  expectServesThreadsWhileEmptied<CurvesInSpace>();
  expectServesThreadsWhileEmptied<CurvesInThePlane>();
}

}  // namespace
