#include "base/KLOVSingletonThreadPool.h"

#include <atomic>

namespace {

std::atomic<int> threadCount = 0;

// Asking while the library loads gives the loading thread the number 0.
[[maybe_unused]] const int loadingThread = KLOVSingletonThreadPool::GetCurrentThreadID();

}  // namespace

int KLOVSingletonThreadPool::GetCurrentThreadID() {
  thread_local const int id = threadCount++;
  return id;
}

int KLOVSingletonThreadPool::GetThreadCount() { return threadCount; }
