/*
 * Keeps the segment as two end points and a flag for the coordinate that varies, which the
 * constructor derives, the map keeps in step and the containment test reads to tell the two
 * coordinates apart.
 */
#include "surfaces/gk_surfpole.h"

#include <algorithm>
#include <cmath>

#include "base/gk_domain.h"
#include "base/gk_func.h"

Gk_SurfacePole::Gk_SurfacePole(KLOVPoint3D point, const KLOVPoint2D& start, const KLOVPoint2D& end)
    : _point(point), _startParam(start), _endParam(end), _runsInU(std::abs(start[0] - end[0]) > Gk_Def::FuzzSnap) {
  // For a segment from (0, v) to (2π, v) u varies, so both ends must agree in v.
  const int fixed = _runsInU ? 1 : 0;
  klov::detail::check(std::abs(start[fixed] - end[fixed]) < Gk_Def::FuzzSnap);
}

void Gk_SurfacePole::apply(const Gk_BiLinMap& map) {
  _startParam = map.apply(_startParam);
  _endParam = map.apply(_endParam);
  if (map.isCross()) _runsInU = !_runsInU;
}

bool Gk_SurfacePole::isElement(const KLOVPoint2D& uv, const KLOVPoint2D& tol) const {
  const int along = _runsInU ? 0 : 1;
  const int fixed = 1 - along;
  // A reversing map leaves the start above the end.
  const Gk_Domain segment(std::min(_startParam[along], _endParam[along]),
                          std::max(_startParam[along], _endParam[along]), tol[along]);
  return Gk_Func::equal(uv[fixed], _startParam[fixed], tol[fixed]) && segment.isContained(uv[along]);
}
