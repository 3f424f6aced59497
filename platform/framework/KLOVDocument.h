#pragma once

#include "base/KLOVResult.h"
#include "base/KLOVString.h"
#include "base/KLOVUnit.h"
#include "framework/KLOVUlvaneExport.h"

/// The file that a translator reads or writes, as far as geometry cares: its format and its length unit.
class KLOV_ULVANE_API KLOVDocument {
 public:
  KLOVDocument(KLOVString typeName, KLOVUnit unit);

  KLOVResult GetTypeName(KLOVString& typeName) const;
  KLOVResult GetUnit(KLOVUnit& unit) const;

 private:
  KLOVString _typeName;
  KLOVUnit _unit;
};

/// Knows which document types the host reads directly; none by default. Any thread may call in.
struct KLOV_ULVANE_API KLOVDirectConfig {
  static void SetDirectDocType(const KLOVString& typeName, bool isDirect);
  static bool IsDirectDocType(const KLOVString& typeName);
};
