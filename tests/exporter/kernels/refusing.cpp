// A kernel-utilities library that makes an object only for inches, and has no way to release it.

#include "exporter/KLOVGeometryKernelUtils.h"

namespace {

class Utils : public KLOVGeometryKernelUtils {};

}  // namespace

extern "C" KLOV_EXPORT KLOVGeometryKernelUtils* KLOVVuskGeometryKernelUtils_Create(const KLOVUnit& unit) {
  return unit == KLOVUnit::Inch ? new Utils : nullptr;
}
