#include "base/KLOVReferenceCount.h"

#include <utility>

KLOVReferenceCount::~KLOVReferenceCount() = default;

void KLOVReferenceCount::RaiseReference() { _references.fetch_add(1, std::memory_order_relaxed); }

void KLOVReferenceCount::LowerReference() {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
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
