// The library's own allocation functions. They are not exported, so loading the library leaves the host's alone.

#include <cstddef>
#include <new>

#include "base/KLOVMemoryManager.h"

void* operator new(std::size_t size) { return KLOVMemoryManager::Allocate(size == 0 ? 1 : size); }

void operator delete(void* block) noexcept {
  if (block) KLOVMemoryManager::Deallocate(block);
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete[](void* block) noexcept { operator delete(block); }

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
