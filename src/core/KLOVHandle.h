#pragma once

#include <type_traits>

#include "base/KLOVReferenceCount.h"

/// Keeps a reference-counted `T` alive, or holds nothing. Every `…Handle` of the library is an instance:
///
///     class KLOVLine3D;
///     using KLOVLine3DHandle = KLOVHandle<KLOVLine3D>;
///
/// A handle can be default-constructed, copied, compared and destroyed where `T` is only declared. Threads may hold
/// handles of their own on one object.
template <class T>
class KLOVHandle : public KLOVReferenceHandle {
 public:
  KLOVHandle() = default;
  KLOVHandle(T* object) : KLOVReferenceHandle(object) {}

  template <class Derived, class = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
  KLOVHandle(const KLOVHandle<Derived>& other) : KLOVReferenceHandle(other) {}

  /// Null for an empty handle.
  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }
};
