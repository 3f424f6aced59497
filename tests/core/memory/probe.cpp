/*
 * Calls the global memory operators from inside this library, in the single or array form asked
 * for.
 */
#include "probe.h"

#include <new>

void* klov::test::allocateInLibrary(std::size_t size, bool asArray) {
  return asArray ? operator new[](size) : operator new(size);
}

void klov::test::freeInLibrary(void* block, bool asArray) {
  asArray ? operator delete[](block) : operator delete(block);
}
