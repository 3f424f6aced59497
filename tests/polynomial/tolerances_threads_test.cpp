/*
 * Checks how the tolerances in GLIB_Shared behave across threads. A worker's setting stays its
 * own, while a setting by the test's main thread reaches the others, replacing even what they had
 * set. StopEngine and StartEngine bring back the defaults for the calling thread alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "polynomial/glib_utilities.h"
#include "support/threads.h"

namespace klov::test {
namespace {

class SharedTolerances : public testing::Test {
  // What a test sets on this thread outlasts it, so the defaults are restored for the next one.
  void TearDown() override { GLIB_Shared::StopEngine(); }
};

TEST_F(SharedTolerances, EachThreadHasItsOwnHoweverLateItStarts) {
  GLIB_Shared::SetTol(0.01);
  for (int wave = 0; wave < 3; ++wave) {
    onEightThreads([](int index) {
      EXPECT_EQ(GLIB_Shared::GetTol(), 0.01);
      GLIB_Shared::SetTol(index);
      EXPECT_EQ(GLIB_Shared::GetTol(), index);
      EXPECT_EQ(GLIB_Shared::GetZero(), 1e-5);
      GLIB_Shared::StopEngine();
      EXPECT_EQ(GLIB_Shared::GetTol(), 0.001);
    });
  }
  EXPECT_EQ(GLIB_Shared::GetTol(), 0.01);
}

TEST_F(SharedTolerances, TheFirstThreadSetsEveryonesButStartsOnlyItsOwn) {
  // The first meeting puts 0.005 before 0.002; the second holds the read back until this thread
  // has reset.
  Rendezvous step(2);
  const std::jthread other([&] {
    GLIB_Shared::SetZero(0.005);
    step.arriveAndWait();
    step.arriveAndWait();
    EXPECT_EQ(GLIB_Shared::GetZero(), 0.002);
  });
  step.arriveAndWait();
  GLIB_Shared::SetZero(0.002);
  GLIB_Shared::StartEngine();
  EXPECT_EQ(GLIB_Shared::GetZero(), 1e-5);
  step.arriveAndWait();
}

TEST_F(SharedTolerances, MayBeReadWhileTheFirstThreadSetsThem) {
  GLIB_Shared::SetTol(1.0);
  std::atomic<bool> done = false;
  const std::jthread readers([&] {
    onEightThreads([](int) {
      for (int i = 0; i < 2000; ++i) {
        const double tol = GLIB_Shared::GetTol();
        ASSERT_TRUE(tol == 1.0 || tol == 0.3);
      }
    });
    done = true;
  });
  for (bool odd = false; !done; odd = !odd) GLIB_Shared::SetTol(odd ? 1.0 : 0.3);
}

}  // namespace
}  // namespace klov::test
