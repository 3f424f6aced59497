#pragma once

#include "base/gk_domain.h"
#include "bspline/editing/KLOVBSpline.h"
#include "bspline/editing/KLOVBSplinePolygon3D.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// Cuts pieces out of a B-spline. The pieces are independent, keep its parameters and are clamped where they were cut.
///
/// The utility collects the knots of its cuts, so it belongs to one thread at a time; the B-spline that it was made
/// from never changes.
template <class Spline>
class SplitUtil {
 public:
  explicit SplitUtil(const Spline& spline) : _spline(spline) {}

  /// Assigns the piece below `t` to `first` and the piece above it to `second`, and returns 1. At or beyond an end of
  /// the domain one of them receives the whole and the other is left alone. Returns 0 and does nothing for a B-spline
  /// that is periodic or not well formed, and for NaN.
  int split(double t, Spline& first, Spline& second);

  /// The open piece over `domain`; empty if there is none. A curve over its whole domain comes back as it is, periodic
  /// or not. A `domain` that is not finite or reaches beyond the B-spline's is a failed check, after which an open
  /// B-spline gives what it has there and a periodic one goes on across its seam. A periodic B-spline whose ends do not
  /// meet within the tolerance of positions cannot be cut across its seam: that is a failed check, and gives nothing.
  Spline subset(const Gk_Domain& domain);

 private:
  Spline periodicSubset(const Gk_Domain& domain);
  int cutAt(double t);
  Spline piece(int first, int last) const;
  Spline pieceBelow(double t);
  Spline pieceAbove(double t);
  Spline pieceBetween(const Gk_Domain& domain);

  Spline _spline;
};

extern template class KLOV_GEOMETRY_API SplitUtil<KLOVBSpline2D>;
extern template class KLOV_GEOMETRY_API SplitUtil<KLOVBSpline3D>;
extern template class KLOV_GEOMETRY_API SplitUtil<KLOVBSplinePolygon3D>;

}  // namespace klov::detail

using KLOVBSplineSplitUtilWeight2D = klov::detail::SplitUtil<KLOVBSpline2D>;
using KLOVBSplineSplitUtilWeight3D = klov::detail::SplitUtil<KLOVBSpline3D>;

/// Cuts the u direction of a surface.
using KLOVBSplineSplitUtilPolygonWeight3D = klov::detail::SplitUtil<KLOVBSplinePolygon3D>;
