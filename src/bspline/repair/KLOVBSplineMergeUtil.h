#pragma once

#include "bspline/editing/KLOVBSpline.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// Joins two curves that meet at an end. It never changes the curves it was given, but `merge` clamps, elevates and may
/// reverse its own copies, and a later call starts from those. One thread at a time may use it.
template <int N>
class CurveMerger {
 public:
  CurveMerger(const BSplineOf<N>& first, const BSplineOf<N>& second) : _first(first), _second(second) {}

  /// An independent, clamped curve of the higher degree, periodic if its ends are within `tolerance`. The second curve
  /// is shifted in parameter to abut the first, and the joint is the mean of the two ends, whether they touch or not.
  ///
  /// If `ordered`, the second follows the first as they are. Otherwise the nearest pair of ends, one of each curve, is
  /// the joint if it lies within `tolerance`, and the first curve is reversed and its weights scaled as that joint
  /// needs; so a curve shorter than `tolerance` joins at its end that meets the other. Ends that do not touch join as
  /// the curves are. A curve that is not well formed is a failed check and gives an empty one.
  BSplineOf<N> merge(bool ordered, double tolerance);

 private:
  bool makeCompatible();
  bool orient(double tolerance);

  BSplineOf<N> _first;
  BSplineOf<N> _second;
};

extern template class KLOV_GEOMETRY_API CurveMerger<2>;
extern template class KLOV_GEOMETRY_API CurveMerger<3>;

}  // namespace klov::detail

using KLOVBSplineMergeUtil2D = klov::detail::CurveMerger<2>;
using KLOVBSplineMergeUtil3D = klov::detail::CurveMerger<3>;
