#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "base/gk_errmgr.h"

namespace klov::detail {

/// What element access gives for an index outside its container: reports a failed check and returns a default value
/// that belongs to no container, one per thread, so that the caller may read or write it without harm.
template <class T>
[[gnu::cold, gnu::noinline]] T& spareElement(const char* source = __builtin_FILE(), int line = __builtin_LINE()) {
  fail(source, line);
  // Raw storage, because not every Windows runtime destroys thread-local objects safely.
  alignas(T) thread_local std::byte storage[sizeof(T)];
  thread_local T* spare = nullptr;
  if (spare) std::destroy_at(spare);
  spare = new (storage) T();
  return *spare;
}

/// Whether 0 ≤ `index` < `count`, for a count that is not negative.
constexpr bool isIndex(int index, int count) { return static_cast<unsigned>(index) < static_cast<unsigned>(count); }

}  // namespace klov::detail
