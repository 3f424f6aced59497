#pragma once

#include "base/KLOVBaseExport.h"
#include "base/KLOVResult.h"
#include "base/KLOVString.h"

/// A dynamic library, loaded by name from where the system keeps libraries and never from the working directory.
class KLOV_BASE_API KLOVUlvaneLibrary {
 public:
  /// Any entry point; cast it to its true type before calling it.
  using Function = void (*)();

  /// The file is `name` + `suffix`, in `folder` if that is not empty; with `decorate` it takes the platform's form,
  /// `libNAME.so` or `NAME.dll`.
  KLOVUlvaneLibrary(const KLOVString& name, const KLOVString& folder, const KLOVString& suffix, bool decorate);
  KLOVUlvaneLibrary(const KLOVUlvaneLibrary&) = delete;
  KLOVUlvaneLibrary& operator=(const KLOVUlvaneLibrary&) = delete;

  /// Unloads the library, unless it was told not to.
  ~KLOVUlvaneLibrary();

  void SetUnloadable(bool unloadable) { _unloadable = unloadable; }

  KLOVResult Load();

  /// Fails, with `function` null, if the library is not loaded or has no such entry point.
  KLOVResult GetFunction(const KLOVString& name, Function& function) const;

 private:
  KLOVString _file;
  void* _module = nullptr;
  bool _unloadable = true;
};
