#include "base/KLOVReferenceCount.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// The objects that were lent a reference on this thread, once for each reference not yet taken over.
std::vector<const KLOVReferenceCount*>& lentHere() {
  thread_local std::vector<const KLOVReferenceCount*> lent;
  return lent;
}

}  // namespace

KLOVReferenceCount::~KLOVReferenceCount() = default;

void KLOVReferenceCount::RaiseReference() {
  std::vector<const KLOVReferenceCount*>& lent = lentHere();
  if (const auto found = std::find(lent.rbegin(), lent.rend(), this); found != lent.rend()) {
    lent.erase(std::next(found).base());
    return;
  }
  _references.fetch_add(1, std::memory_order_relaxed);
}

void KLOVReferenceCount::LowerReference() {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void KLOVReferenceCount::LendReference() {
  _references.fetch_add(1, std::memory_order_relaxed);
  lentHere().push_back(this);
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
