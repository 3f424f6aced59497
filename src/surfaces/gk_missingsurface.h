#pragma once

#include "surfaces/gk_basesurf.h"

namespace klov::detail {

/// Reports a failed check and returns a surface that gives a neutral answer to every query.
KLOV_GEOMETRY_API const Gk_BaseSurface3& missingSurface();

/// Lets a surface that wraps another one forward its queries without asking each time whether there is one.
inline const Gk_BaseSurface3& surfaceOrMissing(const Gk_BaseSurface3* surface) {
  return surface ? *surface : missingSurface();
}

}  // namespace klov::detail
