#pragma once

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"

class GLIB_PP_Arc;
class GLIB_PP_Patch;

// These cut the domain of a B-spline into its polynomial pieces, at a cost linear in the control points. The pieces are
// exact, except that a rational B-spline is first approximated (see glib_nonrational.h). The source is left as it is.
//
// The caller receives a new array, to `delete[]`, of new pieces, to `delete`. Where there is no piece the array is null
// and the counts are 0; for a source that is not well formed or not finite that is a failed check as well, unless it
// is a curve of degree 0 or without control points.

/// One arc for each knot span, over that span.
KLOV_GEOMETRY_API void GetPPFromGkBs2(const KLOVBSplineDef2D& curve, GLIB_PP_Arc*** arcs, int* count);
KLOV_GEOMETRY_API void GetPPFromGkBs3(const KLOVBSplineDef3D& curve, GLIB_PP_Arc*** arcs, int* count);

/// One patch for each pair of spans: that of u span i and v span j is element i·nV + j.
KLOV_GEOMETRY_API void GetPPFromGkBs3(const KLOVBSplineNetDef3D& net, GLIB_PP_Patch*** patches, int* nU, int* nV);
