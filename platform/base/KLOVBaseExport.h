#pragma once

// KLOV_EXPORT marks what a library hands out while it is being built, KLOV_IMPORT the same declaration for its users.
#ifdef _WIN32
#define KLOV_EXPORT __declspec(dllexport)
#define KLOV_IMPORT __declspec(dllimport)
#else
#define KLOV_EXPORT __attribute__((visibility("default")))
#define KLOV_IMPORT KLOV_EXPORT
#endif

#ifdef KLOVBase_EXPORTS
#define KLOV_BASE_API KLOV_EXPORT
#else
#define KLOV_BASE_API KLOV_IMPORT
#endif
