#pragma once

#include <cstdint>

#include "base/KLOVMutex.h"
#include "base/KLOVString.h"
#include "base/KLOVUnit.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHashMap.h"
#include "exporter/KLOVGeometryKernelUtils.h"

/// Loads kernel-utilities libraries by name and shares one object for each unit and kernel type. Any thread may call
/// in; the libraries' entry points run under the factory's lock.
///
/// A library is called KLOVVuskGeometryKernelUtils, KLOVZRKGeometryKernelUtils (for `ZRK` and `ZRKIC`) or, for any
/// other type, KLOVGeometryKernelUtils. Once loaded it stays. With NAME for its name, it exports:
///
///     extern "C" KLOVGeometryKernelUtils* NAME_Create(const KLOVUnit&);  // NAME_CreateZRKIC for the type `ZRKIC`
///     extern "C" void NAME_Release(KLOVGeometryKernelUtils*&);
class KLOV_GEOMETRY_API KLOVGeometryKernelUtilsFactory {
 public:
  using KernelType = KLOVGeometryKernelUtils::KLOVGeometryKernelType;

  /// The shared object, to be given back through `Release`. Null if the library or its entry point is missing, and
  /// null with a warning if the entry point makes no object; the next call tries again.
  static KLOVGeometryKernelUtils* Create(const KLOVUnit& unit, KernelType type);

  /// Gives back one reference; the last goes to the library's release entry point. `utils` is left as it is. Null and
  /// objects that the factory does not know are ignored.
  static void Release(KLOVGeometryKernelUtils*& utils, KernelType type);

  KLOVGeometryKernelUtilsFactory(const KLOVGeometryKernelUtilsFactory&) = delete;
  KLOVGeometryKernelUtilsFactory& operator=(const KLOVGeometryKernelUtilsFactory&) = delete;

  /// Releases no object: by then the libraries may be gone.
  ~KLOVGeometryKernelUtilsFactory();

 private:
  struct Key {
    bool operator==(const Key&) const = default;
    std::uint32_t HashSeed() const { return static_cast<std::uint32_t>(unit) * 10 + static_cast<std::uint32_t>(type); }

    KLOVUnit unit;
    KernelType type;
  };

  /// Holds an object exactly while it has references.
  struct Record {
    KLOVGeometryKernelUtils* utils = nullptr;
    unsigned references = 0;
  };

  KLOVGeometryKernelUtilsFactory() = default;

  KLOVGeometryKernelUtils* Get(const KLOVUnit& unit, KernelType type);
  void Relinquish(KLOVGeometryKernelUtils*& utils, KernelType type);
  static KLOVString GetLibraryName(KernelType type);
  static KLOVGeometryKernelUtils* Load(const KLOVUnit& unit, KernelType type);

  static KLOVGeometryKernelUtilsFactory s_singleton;

  KLOVHashMap<Key, Record*> _recordsByKey;  ///< Owns the records.
  KLOVHashMap<KLOVGeometryKernelUtils*, Record*> _recordsByObject;
  KLOVMutex _mutex;
};
