/*
 * Projects a point onto the control polygon and translates the leg and the ratio found there into
 * a start parameter, with the matching polygon point on request.
 */
#include "bspline/repair/KLOVBSplineUtil.h"

#include <algorithm>

#include "base/gk_func.h"
#include "bspline/KLOVPolygonUtil.h"

namespace klov::detail {

namespace {

template <int N>
constexpr CheckSite kBeyondLastPoint = N == 2 ? CheckSite{"KLOVBSplineUtil2D", 43} : CheckSite{"KLOVBSplineUtil3D", 58};

}  // namespace

template <int N>
double InversionStart<N>::guessParameter(const PointOf<N>& point, WeightPointOf<N>* foot) const {
  const WeightPolygonOf<N>& polygon = _curve.controlPoints();
  if (!check(polygon.size() > 0)) return 0.0;

  double ratio = 0.0;
  // A negative leg is raised to 0, so that it can index the polygon.
  const int leg = std::max(PolygonSearch<N>(polygon).findLocation(point, &ratio, nullptr), 0);
  if (foot && leg + 1 < polygon.size()) {
    *foot = polygon[leg] * (1.0 - ratio) + polygon[leg + 1] * ratio;
  } else if (foot) {
    // The last point starts no leg, so a ratio other than 0 has nothing to run along.
    check(Gk_Func::equal(ratio, 0.0, Gk_Def::FuzzReal), kBeyondLastPoint<N>);
    *foot = polygon[leg];
  }
  return _curve.knots().guessKnotCPData(leg, ratio);
}

template class InversionStart<2>;
template class InversionStart<3>;

}  // namespace klov::detail
