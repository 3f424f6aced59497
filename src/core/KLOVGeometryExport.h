#pragma once

#include "base/KLOVBaseExport.h"

/// Marks every public class and function of the geometry library. A class template whose members are defined in a
/// source file is exported by instance:
///
///     extern template class KLOV_GEOMETRY_API Algorithm<2>;  // header, before any use of the instance
///     template class Algorithm<2>;                           // source
#ifdef KLOVGeometryRepresentation_EXPORTS
#define KLOV_GEOMETRY_API KLOV_EXPORT
#else
#define KLOV_GEOMETRY_API KLOV_IMPORT
#endif
