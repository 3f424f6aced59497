// A kernel-utilities library whose objects tell how they were made.

#include "exporter/KLOVGeometryKernelUtils.h"

namespace {

// Not atomic, so that ThreadSanitizer sees it if the factory lets two threads into the entry points.
int alive = 0;

/// Keeps a valid identifier under the key of its unit, named after the entry point, and an invalid one under 0.
class Utils : public KLOVGeometryKernelUtils {
 public:
  Utils(KLOVUnit unit, const char* entry) {
    _objects.Add(static_cast<unsigned long>(unit), KLOVIdentifier(this, entry, nullptr, ""));
    _objects.Add(0, KLOVIdentifier());
    ++alive;
  }
  ~Utils() override { --alive; }
};

}  // namespace

extern "C" {

KLOV_EXPORT KLOVGeometryKernelUtils* KLOVZRKGeometryKernelUtils_Create(const KLOVUnit& unit) {
  return new Utils(unit, "plain");
}

KLOV_EXPORT KLOVGeometryKernelUtils* KLOVZRKGeometryKernelUtils_CreateZRKIC(const KLOVUnit& unit) {
  return new Utils(unit, "tagged");
}

KLOV_EXPORT void KLOVZRKGeometryKernelUtils_Release(KLOVGeometryKernelUtils*& utils) {
  delete utils;
  utils = nullptr;
}

KLOV_EXPORT int countLiveUtils() { return alive; }
}
