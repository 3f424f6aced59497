#pragma once

#include <mutex>

/// A lock that its holder may take again: code called back under a registry's lock may release registered objects.
class KLOVMutex {
 public:
  using LockGuard_t = std::lock_guard<KLOVMutex>;

  void lock() { _mutex.lock(); }
  void unlock() { _mutex.unlock(); }

 private:
  std::recursive_mutex _mutex;
};
