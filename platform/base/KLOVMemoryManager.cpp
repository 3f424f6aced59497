/*
 * Forwards to the global operators new and delete, so deallocating null does nothing.
 */
#include "base/KLOVMemoryManager.h"

#include <new>

void* KLOVMemoryManager::Allocate(std::size_t size) { return ::operator new(size); }

void KLOVMemoryManager::Deallocate(void* block) noexcept { ::operator delete(block); }
