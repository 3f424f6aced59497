#pragma once

#include <cstddef>

#include "base/KLOVBaseExport.h"

#ifdef klov_memory_probe_EXPORTS
#define KLOV_PROBE_API KLOV_EXPORT
#else
#define KLOV_PROBE_API KLOV_IMPORT
#endif

// No caller can name the geometry library's memory operators. This small library is linked with them in the same
// way, and calls them on request.
namespace klov::test {

KLOV_PROBE_API void* allocateInLibrary(std::size_t size, bool asArray);
KLOV_PROBE_API void freeInLibrary(void* block, bool asArray);

}  // namespace klov::test
