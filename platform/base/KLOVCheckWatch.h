#pragma once

#include "base/KLOVBaseExport.h"

namespace klov::detail {

/// Tells a neutral result from a real one: it notices the checks that fail on its own thread after it is made. The
/// host's handler still receives them.
class KLOV_BASE_API CheckWatch {
 public:
  CheckWatch();

  bool sawFailure() const;

 private:
  unsigned _failuresBefore;
};

}  // namespace klov::detail
