#pragma once

#include "damaged_file.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_surface.h"

namespace klov::fuzz {

/// A surface of any kind: bare, or inside faces, offsets and bounds. Never an empty handle.
Gk_BaseSurface3Handle damagedSurface(DamagedFile& file);

/// The registered face over such a surface, as callers hold it.
Gk_Surface3Handle damagedFace(DamagedFile& file);

Gk_SpunSurface3Handle damagedSpunSurface(DamagedFile& file);

/// A rectangle around which the surface's parameters are worth drawing.
Gk_Span usualSpan(const Gk_BaseSurface3& surface);

}  // namespace klov::fuzz
