#pragma once

#include <functional>
#include <optional>

namespace klov::test {

/// How often `action` allocates on this thread; nothing where the test program cannot see the libraries' allocations
/// (under a sanitizer, and on Windows).
std::optional<long> countAllocations(const std::function<void()>& action);

/// How often `action` allocates on this thread past the libraries' memory routing, which replaces only the plain and
/// array forms of operator new: through the forms that take std::nothrow or an alignment, as the standard library's
/// temporary buffers do. Nothing where `countAllocations` gives nothing.
std::optional<long> countUnroutedAllocations(const std::function<void()>& action);

}  // namespace klov::test
