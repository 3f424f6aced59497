#pragma once

#include <cstddef>
#include <cstdint>

#include "base/KLOVString.h"

class KLOVRepresentation;

/// How an identifier's object is cast to its class. Geometry is found by number, so it needs only the null cast.
struct KLOVIdentifierCastHandle {
  explicit KLOVIdentifierCastHandle(std::nullptr_t = nullptr) {}
};

/// Names one object of a representation. It owns neither; a default identifier names nothing.
struct KLOVIdentifier {
  KLOVIdentifier() = default;
  KLOVIdentifier(void* object, const char* typeName, KLOVRepresentation* representation, const char* className,
                 KLOVIdentifierCastHandle = KLOVIdentifierCastHandle())
      : object(object),
        typeName(typeName ? typeName : ""),
        representation(representation),
        className(className ? className : "") {}

  /// The `object` that stands for a persistent identifier, and the way back.
  static void* ObjectOf(std::uint64_t id) { return reinterpret_cast<void*>(id); }  // NOLINT(*-no-int-to-ptr)
  std::uint64_t GetPersistentIdentifier() const { return reinterpret_cast<std::uint64_t>(object); }

  bool IsValid() const { return object != nullptr; }

  void* object = nullptr;  ///< A persistent identifier, or the address of a point.
  KLOVString typeName;
  KLOVRepresentation* representation = nullptr;  ///< The owner, which answers queries about the object.
  KLOVString className;
};
