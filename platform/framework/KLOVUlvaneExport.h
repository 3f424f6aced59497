/*
 * Picks export while KLOVUlvane_EXPORTS is defined and import otherwise.
 */
#pragma once

#include "base/KLOVBaseExport.h"

#ifdef KLOVUlvane_EXPORTS
#define KLOV_ULVANE_API KLOV_EXPORT
#else
#define KLOV_ULVANE_API KLOV_IMPORT
#endif
