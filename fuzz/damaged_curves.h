#pragma once

#include "curves/KLOVCurve.h"
#include "damaged_file.h"

namespace klov::fuzz {

/// A line, an ellipse or a B-spline curve: bare, or inside periodic and shared curves. Never an empty handle.
KLOVBaseCurve3DHandle damagedCurve(DamagedFile& file);

/// A line or a B-spline curve in the plane, bare or shared. Never an empty handle.
KLOVBaseCurve2DHandle damagedCurve2D(DamagedFile& file);

/// The registered shared curve over such a curve, as callers hold it.
KLOVCurve3DHandle damagedSharedCurve(DamagedFile& file);
KLOVCurve2DHandle damagedSharedCurve2D(DamagedFile& file);

}  // namespace klov::fuzz
