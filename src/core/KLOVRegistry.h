#pragma once

#include <cstdint>

#include "base/KLOVMutex.h"
#include "core/KLOVHashMap.h"

namespace klov::detail {

/// Finds live objects by their persistent identifier, for any number of threads. It holds no reference: an object
/// takes itself out when it dies, and lets go of its last reference through `release`, so that a lookup never finds it
/// dying.
template <class T>
class Registry {
 public:
  /// Null if nothing is registered under `id`.
  T* find(std::uint64_t id) const {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* const* entry = _objects.Find(id);
    return entry ? *entry : nullptr;
  }

  /// The object registered under `id`; if there is none, the one that `make()` returns, which is then registered. It
  /// comes with a reference lent to the handle that the caller takes it into.
  template <class Make>
  T* findOrAdd(std::uint64_t id, Make make) {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* object = find(id);
    if (!object) {
      object = make();
      _objects.Add(id, object);
    }
    object->LendReference();
    return object;
  }

  /// Lets go of one reference on the object registered under `id`. The last one takes the entry out under the lock,
  /// so that no lookup finds the object dying, and deletes the object after the lock is free: the object's members
  /// may hold objects of other registries.
  void release(T& object, std::uint64_t id) {
    if (object.LowerReferenceUnlessLast()) return;
    {
      const KLOVMutex::LockGuard_t lock(_mutex);
      // A lookup may have lent it a reference meanwhile.
      if (object.LowerReferenceUnlessLast()) return;
      remove(id, &object);
    }
    object.KLOVReferenceCount::LowerReference();
  }

  /// Removes the entry of `id` only if it is `object`'s: after `clear()` it may belong to a newer one.
  void remove(std::uint64_t id, const T* object) {
    const KLOVMutex::LockGuard_t lock(_mutex);
    if (find(id) == object) _objects.Remove(id);
  }

  /// Forgets every entry and leaves the objects alive.
  void clear() {
    const KLOVMutex::LockGuard_t lock(_mutex);
    _objects.Clear();
  }

  /// For registering elsewhere under the same lock.
  KLOVMutex& mutex() const { return _mutex; }

 private:
  mutable KLOVMutex _mutex;
  KLOVHashMap<std::uint64_t, T*> _objects;
};

}  // namespace klov::detail
