/*
 * Replaces global allocation operators of the test program so that allocations can be counted per
 * thread. Plain new adds to one counter, the nothrow and aligned forms to another, and the two
 * count functions return how far a counter moved while the action ran. The blocks come from malloc
 * or aligned_alloc, so std::free releases them whichever delete is called. With
 * KLOV_NO_ALLOCATION_COUNT nothing is replaced and no number is given.
 */
#include "support/allocations.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef KLOV_NO_ALLOCATION_COUNT

// The action still runs, so its own effects and checks do not depend on counting.
std::optional<long> klov::test::countAllocations(const std::function<void()>& action) {
  action();
  return std::nullopt;
}

std::optional<long> klov::test::countUnroutedAllocations(const std::function<void()>& action) {
  action();
  return std::nullopt;
}

#else

namespace {

// Being thread_local, the counters need no locking, and allocations on threads that the action
// starts are left out.
thread_local long allocations = 0;
thread_local long unrouted = 0;

// Returns null on failure. A size of 20 at alignment 16 becomes (20 + 15) / 16 · 16 = 32, and a
// size of 0 becomes one whole alignment.
void* allocateUnrouted(std::size_t size, std::size_t alignment) noexcept {
  ++unrouted;
  // The size of an aligned block must be a multiple of its alignment.
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded);
}

void* allocateUnroutedOrThrow(std::size_t size, std::size_t alignment) {
  void* block = allocateUnrouted(size, alignment);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  // malloc(0) may return null, which would be taken for exhausted memory here.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  return block;
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

// The forms that the libraries do not replace, so that their allocations here show that they bypassed the routing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateUnrouted(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateUnrouted(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateUnroutedOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateUnroutedOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateUnrouted(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateUnrouted(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

std::optional<long> klov::test::countAllocations(const std::function<void()>& action) {
  // The counter is never reset, so only the difference matters, and calls may be nested.
  const long before = allocations;
  action();
  return allocations - before;
}

std::optional<long> klov::test::countUnroutedAllocations(const std::function<void()>& action) {
  const long before = unrouted;
  action();
  return unrouted - before;
}

#endif
