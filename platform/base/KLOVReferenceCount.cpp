#include "base/KLOVReferenceCount.h"

#include <utility>

KLOVReferenceCount::~KLOVReferenceCount() = default;

void KLOVReferenceCount::RaiseReference() { _references.fetch_add(1, std::memory_order_relaxed); }

void KLOVReferenceCount::LowerReference() {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool KLOVReferenceCount::LowerReferenceUnlessLast() {
  for (int count = _references.load(std::memory_order_relaxed); count > 1;) {
    if (_references.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

const char* KLOVReferenceCount::GetName() const { return "KLOVReferenceCount"; }

KLOVReferenceHandle::KLOVReferenceHandle(KLOVReferenceCount* object) : _object(object) {
  if (_object) _object->RaiseReference();
}

KLOVReferenceHandle& KLOVReferenceHandle::operator=(const KLOVReferenceHandle& other) {
  // The old object may own `other`, so it goes last.
  KLOVReferenceHandle taken(other);
  std::swap(_object, taken._object);
  return *this;
}

KLOVReferenceHandle::~KLOVReferenceHandle() {
  if (_object) _object->LowerReference();
}
