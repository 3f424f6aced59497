#pragma once

#include "base/KLOVBaseExport.h"
#include "base/KLOVResult.h"

/// The length unit of a document. Geometry itself is stored in millimetres.
enum class KLOVUnit : int { Unknown, Millimetre, Centimetre, Metre, Kilometre, Micrometre, Inch, Foot };

/// Writes the millimetres in one `unit`; fails and writes nothing for an unknown unit.
KLOV_BASE_API KLOVResult GetUnitScaleFactor(KLOVUnit unit, double& factor);
