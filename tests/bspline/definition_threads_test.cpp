/*
 * Runs shared objects on eight threads: copying and evaluating one net must leave it unchanged,
 * and thread numbers must differ from each other and from the 0 of the calling thread.
 */
#include <set>

#include "base/KLOVSingletonThreadPool.h"
#include "support/matchers.h"
#include "support/threads.h"

namespace klov::test {
namespace {

TEST(Threads, CopyAndEvaluateOneNetBesideItsKnots) {
  const KLOVBSplineNetDef3D net = makeNet({3, 5, Ends::Periodic}, {2, 4, Ends::Clamped}, true);
  const std::string before = dumpOf(net);
  onEightThreads([&](int index) {
    for (const Gk_BreakPt& knot : net.uKnots().breaks()) {
      // The index shifts the parameters by steps of 1e-11, so the threads ask for close but
      // different places beside a knot.
      const KLOVPoint2D uv(knot.value + index * 1e-11, net.vKnots().brk(1) - index * 1e-11);
      EXPECT_THAT(KLOVBSplineNetDef3D(net).eval(uv), IsNear(net.evalDeriv(uv, 2).elem(0, 0), 1e-14));
    }
  });
  EXPECT_EQ(dumpOf(net), before);
}

TEST(Threads, HaveNumbersOfTheirOwn) {
  std::array<int, 8> ids{};
  onEightThreads([&](int index) { ids[index] = KLOVSingletonThreadPool::GetCurrentThreadID(); });
  EXPECT_EQ(KLOVSingletonThreadPool::GetCurrentThreadID(), 0);
  const std::set<int> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), ids.size());
  EXPECT_THAT(distinct,
              testing::Each(testing::AllOf(testing::Gt(0), testing::Lt(KLOVSingletonThreadPool::GetThreadCount()))));
}

}  // namespace
}  // namespace klov::test
