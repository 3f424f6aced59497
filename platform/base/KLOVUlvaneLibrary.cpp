#include "base/KLOVUlvaneLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Function = KLOVUlvaneLibrary::Function;

#ifdef _WIN32

KLOVString fileNameOf(const KLOVString& name) { return name + ".dll"; }

// The default folders are the program's, the system's and those that the host has added.
void* openModule(const char* file) { return LoadLibraryExA(file, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); }

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

Function findFunction(void* module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(module), name));
}

#else

KLOVString fileNameOf(const KLOVString& name) { return "lib" + name + ".so"; }

void* openModule(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

void closeModule(void* module) { dlclose(module); }

Function findFunction(void* module, const char* name) { return reinterpret_cast<Function>(dlsym(module, name)); }

#endif

}  // namespace

KLOVUlvaneLibrary::KLOVUlvaneLibrary(const KLOVString& name, const KLOVString& folder, const KLOVString& suffix,
                                     bool decorate)
    : _file((folder.empty() ? folder : folder + "/") + (decorate ? fileNameOf(name + suffix) : name + suffix)) {}

KLOVUlvaneLibrary::~KLOVUlvaneLibrary() {
  if (_module && _unloadable) closeModule(_module);
}

KLOVResult KLOVUlvaneLibrary::Load() {
  if (!_module) _module = openModule(_file.c_str());
  return _module ? KLOVResult::Success : KLOVResult::Failure;
}

KLOVResult KLOVUlvaneLibrary::GetFunction(const KLOVString& name, Function& function) const {
  function = _module ? findFunction(_module, name.c_str()) : nullptr;
  return function ? KLOVResult::Success : KLOVResult::Failure;
}
