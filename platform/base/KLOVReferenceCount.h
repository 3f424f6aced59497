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

  /// Takes a reference now for the next handle on this thread that takes this object, which then adds none of its own.
  /// A registry lends one under its lock with every pointer it hands out, so that the object cannot die before the
  /// caller's handle holds it. A reference that no handle on this thread takes over is never given back.
  void LendReference();

  /// Lowers the count unless this is the last reference, and says whether it did.
  bool LowerReferenceUnlessLast();

  /// A name for diagnostics.
  virtual const char* GetName() const;

  int GetReferenceCount() const { return _references; }

 private:
  std::atomic<int> _references = 0;
  /// How many of the references were lent and are still to be taken over, on any thread: while none are, raising a
  /// reference need not look at the thread's record.
  std::atomic<int> _lent = 0;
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
