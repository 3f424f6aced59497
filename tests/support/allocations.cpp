#include "support/allocations.h"

#include <cstdlib>
#include <new>

#ifdef KLOV_NO_ALLOCATION_COUNT

std::optional<long> klov::test::countAllocations(const std::function<void()>& action) {
  action();
  return std::nullopt;
}

#else

namespace {
thread_local long allocations = 0;
}

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  return block;
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

std::optional<long> klov::test::countAllocations(const std::function<void()>& action) {
  const long before = allocations;
  action();
  return allocations - before;
}

#endif
