#pragma once

#include "base/KLOVPoint.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVBSCurve.h"
#include "polynomial/glib_utilities.h"

/// The conic arc from `start` to `end` that has the given tangent lines there and passes through `through`: a new,
/// unregistered rational quadratic over [0, 1]. The tangents may have any length and either sense.
///
/// The arc lies in the plane of its ends and the apex where the tangent lines meet; a fifth point off that plane is
/// taken for its foot on it. Tangents are parallel only up to the rounding of the coordinates over the chord's length,
/// so arcs of any radius and of sweeps down to that rounding keep their fifth point; the tangent lines meet within
/// `GLIB_Shared::GetZero()` of the chord's length.
///
/// Where no such arc exists the result is the straight segment of degree 1: for tangents that are parallel or skew,
/// for ends that coincide, and for a fifth point on the chord or on no finite arc between the ends, as well as for an
/// arc that departs from its chord by no more than the rounding. Points that are not 3D or not finite are a failed
/// check and give that segment too, with the origin for such an end. Any thread may call in.
KLOV_GEOMETRY_API KLOVBSCurve3DHandle Bola_2_Spline(const GLIB_Point& start, const GLIB_Point& startTangent,
                                                    const GLIB_Point& end, const GLIB_Point& endTangent,
                                                    const GLIB_Point& through);
KLOV_GEOMETRY_API KLOVBSCurve3DHandle Bola_2_Spline(const KLOVPoint3D& start, const KLOVPoint3D& startTangent,
                                                    const KLOVPoint3D& end, const KLOVPoint3D& endTangent,
                                                    const KLOVPoint3D& through);
