// A library with the name of a kernel-utilities library and none of its entry points.

#include "base/KLOVBaseExport.h"

extern "C" KLOV_EXPORT void somethingElse() {}
