/*
 * Stores a document's type name and unit, which the getters copy out, and keeps one set of direct
 * type names for all callers. Lookups and edits of that set hold the same mutex, so threads take
 * turns.
 */
#include "framework/KLOVDocument.h"

#include <set>
#include <utility>

#include "base/KLOVMutex.h"

namespace {

KLOVMutex directTypesMutex;
std::set<KLOVString> directTypes;

}  // namespace

KLOVDocument::KLOVDocument(KLOVString typeName, KLOVUnit unit) : _typeName(std::move(typeName)), _unit(unit) {}

KLOVResult KLOVDocument::GetTypeName(KLOVString& typeName) const {
  typeName = _typeName;
  return KLOVResult::Success;
}

KLOVResult KLOVDocument::GetUnit(KLOVUnit& unit) const {
  unit = _unit;
  return KLOVResult::Success;
}

void KLOVDirectConfig::SetDirectDocType(const KLOVString& typeName, bool isDirect) {
  const KLOVMutex::LockGuard_t lock(directTypesMutex);
  if (isDirect) {
    directTypes.insert(typeName);
  } else {
    // Erasing a name that is not in the set changes nothing.
    directTypes.erase(typeName);
  }
}

bool KLOVDirectConfig::IsDirectDocType(const KLOVString& typeName) {
  const KLOVMutex::LockGuard_t lock(directTypesMutex);
  return directTypes.contains(typeName);
}
