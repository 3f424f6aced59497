#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace klov::test {

/// Holds threads until `count` of them have arrived, round after round. The standard latch and barrier wait on
/// atomics, which lose wake-ups in some runtimes.
class Rendezvous {
 public:
  explicit Rendezvous(int count) : _count(count) {}

  void arriveAndWait() {
    std::unique_lock lock(_mutex);
    const long round = _round;
    if (++_arrived == _count) {
      _arrived = 0;
      ++_round;
      _next.notify_all();
      return;
    }
    _next.wait(lock, [&] { return _round != round; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _next;
  const int _count;
  int _arrived = 0;
  long _round = 0;
};

/// Runs `work(index)` on `count` threads that start together, and waits for them.
template <class Work>
void onThreads(int count, Work work) {
  Rendezvous start(count);
  std::vector<std::jthread> threads;
  threads.reserve(count);
  for (int index = 0; index < count; ++index) {
    threads.emplace_back([&, index] {
      start.arriveAndWait();
      work(index);
    });
  }
}

template <class Work>
void onEightThreads(Work work) {
  onThreads(8, work);
}

}  // namespace klov::test
