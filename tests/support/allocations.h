#pragma once

#include <functional>
#include <optional>

namespace klov::test {

/// How often `action` allocates on this thread; nothing where the test program cannot see the libraries' allocations
/// (under a sanitizer, and on Windows).
std::optional<long> countAllocations(const std::function<void()>& action);

}  // namespace klov::test
