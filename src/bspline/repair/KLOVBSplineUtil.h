#pragma once

#include "base/KLOVPoint.h"
#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// Finds where the inversion of a point onto a B-spline curve should start. It shares the curve's arrays, allocates
/// nothing and writes nothing, so threads may share it.
template <int N>
class InversionStart {
 public:
  explicit InversionStart(const BSplineCurveDef<N>& curve) : _curve(curve) {}

  /// The parameter that belongs to the place on the control polygon nearest to `point`; `foot`, if not null, receives
  /// that place. A curve without control points is a failed check and gives 0.
  double guessParameter(const PointOf<N>& point, WeightPointOf<N>* foot) const;

 private:
  BSplineCurveDef<N> _curve;
};

extern template class KLOV_GEOMETRY_API InversionStart<2>;
extern template class KLOV_GEOMETRY_API InversionStart<3>;

}  // namespace klov::detail

using KLOVBSplineUtil2D = klov::detail::InversionStart<2>;
using KLOVBSplineUtil3D = klov::detail::InversionStart<3>;
