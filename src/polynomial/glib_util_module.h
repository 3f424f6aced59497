#pragma once

// Small functions of the polynomial library. Any thread may call them.

#include <optional>

#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_utilities.h"

/// "n choose k". A `k` outside 0 … n, or a result that no int holds, is a failed check and gives 0.
KLOV_GEOMETRY_API int BinomialCoeff(int n, int k);

/// The same as `BinomialCoeff`.
KLOV_GEOMETRY_API int BinomialCoeffRec(int n, int k);

/// n (n − 1) … (n − k + 1), the factor that the k-th derivative brings to sⁿ. A negative argument, or a result that no
/// int holds, is a failed check and gives 0.
KLOV_GEOMETRY_API int FallingFactorial(int n, int k);

/// Intersects the 3D lines p1 + t1·d1 and p2 + t2·d2, whose directions may have any length.
///
/// With z = `GLIB_Shared::GetZero()`, lines are parallel if the cosine of their angle is within z of 1 (an angle below
/// about √(2z), 4.5e-3 for the default z), and skew if they pass each other at more than z; then the answer is false
/// and both parameters are 0. A direction without length makes no line. `meet`, which may be null, receives
/// p1 + t1·d1.
KLOV_GEOMETRY_API bool Intersect3DLines(const GLIB_Point& p1, const GLIB_Point& d1, const GLIB_Point& p2,
                                        const GLIB_Point& d2, double* t1, double* t2, GLIB_Point* meet);

namespace klov::detail {

/// Where two lines meet: the parameter along each and the point p1 + t1·d1.
struct LineMeeting {
  double t1;
  double t2;
  GLIB_Point point;
};

/// `Intersect3DLines` with limits of the caller's own: lines are parallel where the sine of their angle is below
/// `parallelSine`, or 0, and skew where they pass each other farther than `skewDistance`. The points and directions
/// are taken to be finite and 3D.
std::optional<LineMeeting> meetOfLines(const GLIB_Point& p1, const GLIB_Point& d1, const GLIB_Point& p2,
                                       const GLIB_Point& d2, double parallelSine, double skewDistance);

}  // namespace klov::detail
