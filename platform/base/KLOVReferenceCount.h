#pragma once

#include <atomic>
#include <functional>

#include "base/KLOVBaseExport.h"

/// The base of objects that handles keep alive. The count is atomic and starts at 0, in a copy too; an object that
/// no handle ever takes may live on the stack. Any number of threads may raise and lower it.
class KLOV_BASE_API KLOVReferenceCount {
 public:
  KLOVReferenceCount() = default;
  KLOVReferenceCount(const KLOVReferenceCount&) {}
  KLOVReferenceCount& operator=(const KLOVReferenceCount&) { return *this; }
  virtual ~KLOVReferenceCount();

  virtual void RaiseReference();

  /// Deletes the object when this was its last reference.
  virtual void LowerReference();

  /// Lowers the count unless this is the last reference, and says whether it did.
  bool LowerReferenceUnlessLast();

  /// A name for diagnostics.
  virtual const char* GetName() const;

  int GetReferenceCount() const { return _references; }

 private:
  std::atomic<int> _references = 0;
};

/// Holds one reference on an object, or nothing. Handles compare by the address of their object.
class KLOV_BASE_API KLOVReferenceHandle {
 public:
  KLOVReferenceHandle() = default;
  explicit KLOVReferenceHandle(KLOVReferenceCount* object);
  KLOVReferenceHandle(const KLOVReferenceHandle& other) : KLOVReferenceHandle(other._object) {}
  KLOVReferenceHandle& operator=(const KLOVReferenceHandle& other);
  virtual ~KLOVReferenceHandle();

  virtual bool IsValid() const { return _object != nullptr; }

  bool operator==(const KLOVReferenceHandle& other) const { return _object == other._object; }
  bool operator<(const KLOVReferenceHandle& other) const { return std::less<>()(_object, other._object); }

 protected:
  KLOVReferenceCount* object() const { return _object; }

 private:
  KLOVReferenceCount* _object = nullptr;
};
