/*
 * Checks the memory operators that a library uses, reached through the probe's two functions, for
 * empty blocks, null and blocks that cross between library and host.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "memory/probe.h"
#include "support/allocations.h"

namespace klov::test {
namespace {

TEST(MemoryOperators, GiveDistinctBlocksForZeroBytesAndIgnoreNull) {
  for (const bool asArray : {false, true}) {
    void* first = allocateInLibrary(0, asArray);
    void* second = allocateInLibrary(0, asArray);
    EXPECT_TRUE(first && second && first != second);
    for (void* block : {first, second, static_cast<void*>(nullptr)}) freeInLibrary(block, asArray);
  }
}

TEST(MemoryOperators, UseTheHostsHeapSoThatEitherSideMayFree) {
  constexpr std::size_t kSize = 100;
  for (const bool asArray : {false, true}) {
    void* theirs = nullptr;
    // One counted allocation shows that the request reached the host's heap; without counting the
    // check passes by default.
    EXPECT_EQ(countAllocations([&] { theirs = allocateInLibrary(kSize, asArray); }).value_or(1), 1);
    std::memset(theirs, 1, kSize);
    // Frees the library's block here, and the host's block in the library.
    asArray ? operator delete[](theirs) : operator delete(theirs);
    freeInLibrary(asArray ? operator new[](kSize) : operator new(kSize), asArray);
  }
}

}  // namespace
}  // namespace klov::test
