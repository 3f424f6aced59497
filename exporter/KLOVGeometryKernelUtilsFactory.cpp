#include "exporter/KLOVGeometryKernelUtilsFactory.h"

#include <memory>

#include "base/gk_errmgr.h"

namespace {

using CreateEntry = KLOVGeometryKernelUtils*(const KLOVUnit&);
using ReleaseEntry = void(KLOVGeometryKernelUtils*&);

/// Null if the library has no such entry point.
template <class Entry>
Entry* findEntry(const KLOVUlvaneLibrary& library, const KLOVString& name) {
  KLOVUlvaneLibrary::Function function = nullptr;
  return library.GetFunction(name, function).IsSuccess() ? reinterpret_cast<Entry*>(function) : nullptr;
}

}  // namespace

KLOVGeometryKernelUtilsFactory KLOVGeometryKernelUtilsFactory::s_singleton;

KLOVGeometryKernelUtilsFactory::~KLOVGeometryKernelUtilsFactory() {
  for (int slot = 0; slot < _recordsByKey.Capacity(); ++slot) {
    if (_recordsByKey.IsUsed(slot)) delete _recordsByKey.ValueAt(slot);
  }
}

KLOVGeometryKernelUtils* KLOVGeometryKernelUtilsFactory::Create(const KLOVUnit& unit, KernelType type) {
  return s_singleton.Get(unit, type);
}

void KLOVGeometryKernelUtilsFactory::Release(KLOVGeometryKernelUtils*& utils, KernelType type) {
  if (utils) s_singleton.Relinquish(utils, type);
}

KLOVGeometryKernelUtils* KLOVGeometryKernelUtilsFactory::Get(const KLOVUnit& unit, KernelType type) {
  const KLOVMutex::LockGuard_t lock(_mutex);
  const Key key{unit, type};
  if (!_recordsByKey.Find(key)) _recordsByKey.Add(key, new Record);
  Record* record = *_recordsByKey.Find(key);
  if (record->references == 0) {
    record->utils = Load(unit, type);
    if (!record->utils) return nullptr;
    _recordsByObject.Add(record->utils, record);
  }
  ++record->references;
  return record->utils;
}

void KLOVGeometryKernelUtilsFactory::Relinquish(KLOVGeometryKernelUtils*& utils, KernelType type) {
  const KLOVMutex::LockGuard_t lock(_mutex);
  Record* const* entry = _recordsByObject.Find(utils);
  if (!entry) return;
  Record* record = *entry;
  if (--record->references > 0) return;

  _recordsByObject.Remove(utils);
  if (utils->_library) {
    auto* release = findEntry<ReleaseEntry>(*utils->_library, GetLibraryName(type) + "_Release");
    if (release) release(record->utils);
  }
  record->utils = nullptr;
}

KLOVString KLOVGeometryKernelUtilsFactory::GetLibraryName(KernelType type) {
  KLOVString family;
  if (type == KernelType::Vusk) family = "Vusk";
  if (type == KernelType::ZRK || type == KernelType::ZRKIC) family = "ZRK";
  return "KLOV" + family + "GeometryKernelUtils";
}

KLOVGeometryKernelUtils* KLOVGeometryKernelUtilsFactory::Load(const KLOVUnit& unit, KernelType type) {
  const KLOVString name = GetLibraryName(type);
  const auto library = std::make_shared<KLOVUlvaneLibrary>(name, "", "", true);
  // The loader goes with the object, whose destructor is still running the library's code at that moment.
  library->SetUnloadable(false);
  if (!library->Load().IsSuccess()) return nullptr;

  auto* create = findEntry<CreateEntry>(*library, name + "_Create" + (type == KernelType::ZRKIC ? "ZRKIC" : ""));
  if (!create) return nullptr;

  KLOVGeometryKernelUtils* utils = create(unit);
  if (!utils) {
    KLOVWarningEvent::Fire(
        KLOVStringAsciiCharUtil("Can not load GeometryKernelUtils from " + name, false, '_').c_str());
    return nullptr;
  }
  utils->_library = library;
  return utils;
}
