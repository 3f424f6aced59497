#pragma once

#include <cstdint>
#include <optional>

#include "base/KLOVMutex.h"
#include "core/KLOVHashMap.h"

namespace klov::detail {

/// Finds live objects by their persistent identifier, for any number of threads. It holds no reference, and a lookup
/// raises no count. An object lets go of its last reference through `release`, which takes its entry out first, so
/// that no lookup finds an object whose count has reached zero.
///
/// A plain pointer from a lookup is safe only while a handle held elsewhere keeps the object. Where no such handle can
/// be counted on, ask for the result as a handle: it is taken before the lock is let go, and a release on another
/// thread, which checks the count again under the lock, then finds the object still held.
template <class T>
class Registry {
 public:
  /// The identifier under which an object stands in the registry, which the object keeps from its registration on:
  /// what it wraps may answer with another identifier later. Empty for an object that was never registered.
  using Entry = std::optional<std::uint64_t>;

  /// Null if nothing is registered under `id`.
  T* find(std::uint64_t id) const {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* const* entry = _objects.Find(id);
    return entry ? *entry : nullptr;
  }

  /// The object registered under `id`; if there is none, the one that `make()` returns, which is then registered.
  /// `Result` is `T*` or a handle on `T`, made under the lock.
  template <class Result, class Make>
  Result findOrAdd(std::uint64_t id, Make make) {
    const KLOVMutex::LockGuard_t lock(_mutex);
    T* object = find(id);
    if (!object) {
      object = make();
      _objects.Add(id, object);
    }
    return Result(object);
  }

  /// What `findOrAdd` gives as a handle, except that an object registered under `id` that no handle holds yet is
  /// left alone and the result is empty: it is what `Create` has just handed to a caller who has still to take it, and
  /// a handle taken and dropped here would free it under that caller.
  template <class Handle, class Make>
  Handle findHeldOrAdd(std::uint64_t id, Make make) {
    const KLOVMutex::LockGuard_t lock(_mutex);
    if (T* found = find(id)) return found->GetReferenceCount() > 0 ? Handle(found) : Handle();
    return findOrAdd<Handle>(id, make);
  }

  /// Lets go of one reference on `object`. The last one on an object that stands at `entry` takes the entry out under
  /// the lock, so that no lookup finds the object dying, and deletes the object after the lock is free: the object's
  /// members may hold objects of other registries. An object that no lookup can reach needs no lock.
  void release(T& object, const Entry& entry) {
    if (!entry) {
      object.KLOVReferenceCount::LowerReference();
      return;
    }
    if (object.LowerReferenceUnlessLast()) return;
    {
      const KLOVMutex::LockGuard_t lock(_mutex);
      // A handle taken meanwhile keeps it.
      if (object.LowerReferenceUnlessLast()) return;
      // After `clear()` the entry may belong to a newer object.
      if (T* const* found = _objects.Find(*entry); found && *found == &object) _objects.Remove(*entry);
    }
    object.KLOVReferenceCount::LowerReference();
  }

  /// Forgets every entry and leaves the objects alive.
  void clear() {
    const KLOVMutex::LockGuard_t lock(_mutex);
    _objects.Clear();
  }

  /// For work that has to happen under the same lock as a lookup.
  KLOVMutex& mutex() const { return _mutex; }

 private:
  mutable KLOVMutex _mutex;
  KLOVHashMap<std::uint64_t, T*> _objects;
};

}  // namespace klov::detail
