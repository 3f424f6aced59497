#include "base/KLOVReferenceCount.h"

#include <algorithm>
#include <utility>

namespace {

/// The objects that were lent a reference on this thread, once for each reference not yet taken over, the newest last.
/// A thread has few at a time; past `kMost` the oldest is forgotten, and its object outlives its handles. Plain
/// storage, because not every Windows runtime destroys thread-local objects safely.
struct Lent {
  static constexpr int kMost = 16;
  KLOVReferenceCount* objects[kMost];
  int count;
};

constinit thread_local Lent lentHere{};

}  // namespace

KLOVReferenceCount::~KLOVReferenceCount() = default;

void KLOVReferenceCount::RaiseReference() {
  if (_lent.load(std::memory_order_relaxed) > 0) {
    Lent& lent = lentHere;
    for (int i = lent.count - 1; i >= 0; --i) {
      if (lent.objects[i] != this) continue;
      std::copy(lent.objects + i + 1, lent.objects + lent.count, lent.objects + i);
      --lent.count;
      _lent.fetch_sub(1, std::memory_order_relaxed);
      return;
    }
  }
  _references.fetch_add(1, std::memory_order_relaxed);
}

void KLOVReferenceCount::LowerReference() {
  if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void KLOVReferenceCount::LendReference() {
  _references.fetch_add(1, std::memory_order_relaxed);
  _lent.fetch_add(1, std::memory_order_relaxed);
  Lent& lent = lentHere;
  if (lent.count == Lent::kMost) {
    // The forgotten reference stays with its object, which the reference keeps alive.
    lent.objects[0]->_lent.fetch_sub(1, std::memory_order_relaxed);
    std::copy(lent.objects + 1, lent.objects + lent.count, lent.objects);
    --lent.count;
  }
  lent.objects[lent.count++] = this;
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
