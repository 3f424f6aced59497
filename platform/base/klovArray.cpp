/*
 * Manages the slots of a shared array whose header and first elements sit in one block. Growth
 * moves the elements to a block of their own while the header stays put, so every holder's pointer
 * to it remains valid. Only the holder count is atomic; count, capacity and elements have no guard
 * here against concurrent edits.
 */
#include "base/klovArray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "base/KLOVMemoryManager.h"

namespace {

static_assert(sizeof(KLOVArrayHeader) % alignof(std::max_align_t) == 0, "the first elements follow the header");

std::size_t bytesFor(int count, int elementSize) { return static_cast<std::size_t>(count) * elementSize; }

std::byte* slot(const KLOVArrayHeader* header, int index) {
  return static_cast<std::byte*>(header->elements) + bytesFor(index, header->elementSize);
}

void moveElements(const KLOVArrayHeader* header, void* to, void* from, int count) {
  if (count == 0) return;
  if (header->relocate) {
    header->relocate(to, from, count);
  } else {
    std::memmove(to, from, bytesFor(count, header->elementSize));
  }
}

void freeGrownStorage(KLOVArrayHeader* header) {
  // The first elements lie right behind the header, in its own block, and go when that block is
  // freed.
  if (header->elements != header + 1) KLOVMemoryManager::Deallocate(header->elements);
}

}  // namespace

KLOVArrayHeader* klovArrayAllocate(int capacity, int elementSize, KLOVArrayRelocator relocate) {
  capacity = std::max(capacity, 1);
  void* block = KLOVMemoryManager::Allocate(sizeof(KLOVArrayHeader) + bytesFor(capacity, elementSize));
  return new (block) KLOVArrayHeader{static_cast<KLOVArrayHeader*>(block) + 1, 0, capacity, 1, elementSize, relocate};
}

void klovArrayFree(KLOVArrayHeader* header, KLOVArrayFreeCallback* callback) {
  // A sole holder has nobody to race with, and spares itself the locked instruction.
  const bool sole = header->holders.load(std::memory_order_acquire) == 1;
  // Another holder may let go after the load above, so the value returned here decides: a previous
  // count of 1 makes this the last holder.
  if (!sole && header->holders.fetch_sub(1, std::memory_order_acq_rel) > 1) return;
  if (callback) callback->FreeElements(header);
  freeGrownStorage(header);
  KLOVMemoryManager::Deallocate(header);
}

void klovArrayReallocSize(KLOVArrayHeader* header, int capacity) {
  if (capacity <= header->capacity) return;
  void* grown = KLOVMemoryManager::Allocate(bytesFor(capacity, header->elementSize));
  moveElements(header, grown, header->elements, header->count);
  freeGrownStorage(header);
  header->elements = grown;
  header->capacity = capacity;
}

void* klovArrayInsertAt(KLOVArrayHeader* header, int index, int count) {
  constexpr std::int64_t kMostElements = std::numeric_limits<int>::max();
  // Adding and doubling in 64 bits cannot overflow. A full array of 4 grows to 8 for one more
  // element, but to 14 for ten more.
  const std::int64_t needed = std::int64_t{header->count} + count;
  if (needed > kMostElements) throw std::bad_alloc();
  if (needed > header->capacity) {
    klovArrayReallocSize(header,
                         static_cast<int>(std::clamp(2 * std::int64_t{header->capacity}, needed, kMostElements)));
  }
  // The slots are computed after any growth, which replaces the elements pointer, and the count is
  // still the old one, so the difference is the length of the tail.
  moveElements(header, slot(header, index + count), slot(header, index), header->count - index);
  header->count += count;
  return slot(header, index);
}

void klovArrayRemoveAt(KLOVArrayHeader* header, int index, int count) {
  // The count drops first, so that count − index is the tail behind the gap: removing 2 of 5
  // elements at index 1 leaves 3 − 1 = 2 to move.
  header->count -= count;
  moveElements(header, slot(header, index), slot(header, index + count), header->count - index);
}
