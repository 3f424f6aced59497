#pragma once

#include <latch>
#include <thread>
#include <vector>

namespace klov::test {

/// Runs `work(index)` on eight threads that start together, and waits for them.
template <class Work>
void onEightThreads(Work work) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([&, index] {
      start.arrive_and_wait();
      work(index);
    });
  }
}

}  // namespace klov::test
