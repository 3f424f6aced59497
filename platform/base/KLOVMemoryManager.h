#pragma once

#include <cstddef>

#include "base/KLOVBaseExport.h"

/// The product's heap. It is the C++ runtime's own, so a block may be freed on either side of a library boundary.
struct KLOV_BASE_API KLOVMemoryManager {
  /// Throws `std::bad_alloc` when no memory is left.
  static void* Allocate(std::size_t size);
  static void Deallocate(void* block) noexcept;
};
