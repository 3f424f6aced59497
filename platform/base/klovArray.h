#pragma once

#include <atomic>
#include <cstddef>

#include "base/KLOVBaseExport.h"

// Untyped, shared, growable storage. These functions manage slots; the typed layer above constructs and destroys the
// elements in them and keeps its indices in range.

/// Moves `count` elements to raw slots at `to`, leaving their old slots raw. The two ranges may overlap.
using KLOVArrayRelocator = void (*)(void* to, void* from, int count);

/// What all holders of one array share.
struct KLOVArrayHeader {
  void* elements;
  int count;
  int capacity;
  std::atomic<int> holders;
  int elementSize;
  KLOVArrayRelocator relocate;  ///< Null where moving the bytes will do.
};

/// Destroys an array's elements when its last holder lets go.
class KLOVArrayFreeCallback {
 public:
  virtual void FreeElements(KLOVArrayHeader* header) = 0;

 protected:
  ~KLOVArrayFreeCallback() = default;
};

/// An empty array with one holder and room for `capacity` elements, in a single block.
KLOV_BASE_API KLOVArrayHeader* klovArrayAllocate(int capacity, int elementSize, KLOVArrayRelocator relocate);

/// Releases one holder; the last one runs `callback` and frees the storage.
KLOV_BASE_API void klovArrayFree(KLOVArrayHeader* header, KLOVArrayFreeCallback* callback);

/// Makes room for at least `capacity` elements.
KLOV_BASE_API void klovArrayReallocSize(KLOVArrayHeader* header, int capacity);

/// Opens `count` raw slots at `index` and returns the first. The capacity grows geometrically.
KLOV_BASE_API void* klovArrayInsertAt(KLOVArrayHeader* header, int index, int count = 1);

/// Closes the `count` raw slots at `index`.
KLOV_BASE_API void klovArrayRemoveAt(KLOVArrayHeader* header, int index, int count = 1);

/// Opens a raw slot at the end.
inline void* klovArrayAdd(KLOVArrayHeader* header) {
  if (header->count == header->capacity) return klovArrayInsertAt(header, header->count);
  return static_cast<std::byte*>(header->elements) + std::ptrdiff_t{header->count++} * header->elementSize;
}

/// Adds a holder.
inline KLOVArrayHeader* klovArrayCopy(KLOVArrayHeader* header) {
  header->holders.fetch_add(1, std::memory_order_relaxed);
  return header;
}

inline int klovArrayCount(const KLOVArrayHeader* header) { return header->count; }

/// Forgets all slots, which must be raw.
inline void klovArrayClear(KLOVArrayHeader* header) { header->count = 0; }
