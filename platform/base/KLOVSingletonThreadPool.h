#pragma once

#include "base/KLOVBaseExport.h"

/// Numbers the host's threads as they first call in. It starts no thread itself.
struct KLOV_BASE_API KLOVSingletonThreadPool {
  /// 0 on the thread that loaded the library; on any other a small number, fixed for its life and never reused.
  static int GetCurrentThreadID();

  /// How many threads have been numbered so far, the loading thread included.
  static int GetThreadCount();
};
