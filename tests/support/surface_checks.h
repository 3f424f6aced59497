#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bspline/interpolation/gk_nurbsconic.h"
#include "support/matchers.h"
#include "support/samples.h"
#include "support/surfaces.h"

namespace klov::test {

inline constexpr double kPi = Gk_Def::KLOVPI;

/// Points of the surface over `span` invert to themselves, and points up to `size` away from it to no farther a point
/// than a dense search of `span` finds.
inline void expectInvertsToNearest(const Gk_BaseSurface3& surface, const Gk_Span& span, double size) {
  std::vector<KLOVPoint3D> dense;
  for (const KLOVPoint2D& uv : gridOver(span, 51)) dense.push_back(surface.eval(uv));

  Random random;
  std::vector<KLOVPoint2D> parameters = gridOver(span, 5);
  for (int i = 0; i < 40; ++i) parameters.emplace_back(random.in(span.uDomain()), random.in(span.vDomain()));
  for (const KLOVPoint2D& uv : parameters) {
    ASSERT_LE(distanceTo(surface, surface.eval(uv)), 1e-10 * size) << "at " << uv;

    const KLOVPoint3D p = surface.eval(uv) + random.point(size);
    double nearest = kInfinity;
    for (const KLOVPoint3D& q : dense) nearest = std::min(nearest, q.DistanceTo(p));
    ASSERT_LE(distanceTo(surface, p), nearest + 1e-10 * size) << "for " << p;
  }
}

/// The point `height` along the normal at `uv`.
inline KLOVPoint3D above(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, double height) {
  Gk_Flat3 frame(2);
  const KLOVPoint3D foot = surface.eval(uv, &frame);
  return foot + frame.normal() * height;
}

/// The distance from `p` of a point of `surface` that is locally nearest to it within `bounds`, found on the surface's
/// own points: from `start`, a move to the nearest of the eight neighbours at the current steps while one is nearer,
/// else a halving of the steps. An unset domain of `bounds` leaves its parameter free.
inline double patternSearch(const Gk_BaseSurface3& surface, const Gk_Span& bounds, const KLOVPoint3D& p,
                            KLOVPoint2D start, KLOVPoint2D steps) {
  start = bounds.stick(start);
  double nearest = surface.eval(start).DistanceTo(p);
  const KLOVPoint2D least = steps * 1e-13;
  while (steps[0] > least[0] || steps[1] > least[1]) {
    KLOVPoint2D next = start;
    for (int a = -1; a <= 1; ++a) {
      for (int b = -1; b <= 1; ++b) {
        const KLOVPoint2D trial = bounds.stick(KLOVPoint2D(start[0] + a * steps[0], start[1] + b * steps[1]));
        const double distance = surface.eval(trial).DistanceTo(p);
        if (distance < nearest) {
          nearest = distance;
          next = trial;
        }
      }
    }
    if (next[0] == start[0] && next[1] == start[1]) steps *= 0.5;
    start = next;
  }
  return nearest;
}

/// How a net's parameter follows from the surface's.
enum class Along { Same, Arcs };

/// `net` is the surface over `span`, point for point.
inline void expectNetOf(const KLOVBSplineNetDef3D& net, const Gk_BaseSurface3& surface, const Gk_Span& span, Along u,
                        Along v) {
  const auto onNet = [](Along along, double t, const Gk_Domain& domain) {
    return along == Along::Arcs ? Gk_NurbsConic(kPi / 2).mapAngle(t, domain) : t;
  };
  ASSERT_TRUE(net.isWellFormed());
  for (const KLOVPoint2D& uv : gridOver(span, 14)) {
    const KLOVPoint2D st(onNet(u, uv[0], span.uDomain()), onNet(v, uv[1], span.vDomain()));
    ASSERT_TRUE(net.span().uDomain().isContained(st[0]) && net.span().vDomain().isContained(st[1])) << "at " << uv;
    ASSERT_THAT(net.eval(st).GetCoords(), IsNear(surface.eval(uv), 1e-12)) << "at " << uv;
  }
}

/// A rotation, a scaling by 2 and a translation in one.
inline KLOVMorph3D similarity() { return {KLOVAffine3D({1, 2, -1}, 0.7), {3, -4, 5}, 2.0}; }

}  // namespace klov::test
