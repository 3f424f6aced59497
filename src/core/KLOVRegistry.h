#pragma once

#include <cstdint>

#include "base/KLOVMutex.h"
#include "core/KLOVHashMap.h"

namespace klov::detail {

/// Finds live objects by their persistent identifier, for any number of threads. It holds no reference, and a lookup
/// raises no count: a new object comes back with count 0, a found one with its count unchanged. An object lets go of
/// its last reference through `release`, which takes its entry out first, so that no lookup finds an object whose count
/// has reached zero.
///
/// An object that another thread may release is used only while a handle holds it: take a handle before that holder
/// may let go.
template <class T>
class Registry {
 public:
  /// Null if nothing is registered under `id`.
  T* find(std::uint64_t id) const {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* const* entry = _objects.Find(id);
    return entry ? *entry : nullptr;
  }

  /// The object registered under `id`; if there is none, the one that `make()` returns, which is then registered.
  template <class Make>
  T* findOrAdd(std::uint64_t id, Make make) {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* object = find(id);
    if (!object) {
      object = make();
      _objects.Add(id, object);
    }
    return object;
  }

  /// Lets go of one reference on the object registered under `id`. The last one takes the entry out under the lock,
  /// so that no lookup finds the object dying, and deletes the object after the lock is free: the object's members
  /// may hold objects of other registries.
  void release(T& object, std::uint64_t id) {
    if (object.LowerReferenceUnlessLast()) return;
    {
      const KLOVMutex::LockGuard_t lock(_mutex);
      // A handle taken meanwhile keeps it.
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
