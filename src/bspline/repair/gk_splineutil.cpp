/*
 * Pulls bunched control points apart and closes periodic directions on copies of the definitions,
 * and offers the same distance test for single points. Curves and surfaces are both separated line
 * by line through `separateRuns`, which edits in place and can give up after some points have
 * moved, so its callers then drop the working copy for a fresh one. A surface whose net was
 * processed is rebuilt by `withPolesDetected` before it is returned.
 */
#include "bspline/repair/gk_splineutil.h"

#include <cmath>

#include "bspline/KLOVNetLine.h"
#include "bspline/repair/KLOVJoints.h"

using klov::detail::check;
using klov::detail::forEachLine;

namespace {

template <class Point>
bool coincide(const Point& a, const Point& b, double radius) {
  const Point gap = a - b;
  for (const double component : gap.Components()) {
    // Also makes a negative radius match nothing, although its square below is positive.
    if (std::abs(component) > radius) return false;
  }
  return gap.SquaredLength() <= radius * radius;
}

/// Moves the points between `fixed` and `neighbour` by 1, 2, … times `step`, counted from `fixed`.
template <class Line, class Point>
void spread(Line& line, int fixed, int neighbour, const Point& step) {
  const int side = neighbour > fixed ? 1 : -1;
  for (int m = 1; fixed + side * m != neighbour; ++m) {
    auto& point = line[fixed + side * m];
    // Each point is shifted from its own place, not from that of `fixed`, so small differences
    // within a run remain. Three equal points with a step of length 0.1 end up at 0, 0.1 and 0.2.
    klov::detail::moveTo(point, point.GetCoords() + step * m);
  }
}

/// False if the whole line is one run, which leaves no direction to spread it in.
template <class Line>
bool separateRuns(Line& line, double tolerance) {
  const int count = line.size();
  for (int start = 0, after = 0; start + 1 < count; start = after) {
    const auto anchor = line[start].GetCoords();
    const auto stepTowards = [&](int i) { return (line[i].GetCoords() - anchor).Normalize() * tolerance; };

    // The run is what lies between `before` and `after`. Its reach grows with it, as its spread will.
    int before = start - 1;
    after = start + 1;
    // The radius is the present size of the run times `tolerance`: at 0.1 the second point joins
    // within 0.1 of the anchor, the third within 0.2.
    const auto joins = [&](int i) { return coincide(line[i].GetCoords(), anchor, (after - before - 1) * tolerance); };
    while (after < count && joins(after)) ++after;
    if (after < count) {
      if (after > start + 1) spread(line, start, after, stepTowards(after));
      continue;
    }
    while (before >= 0 && joins(before)) --before;
    if (before < 0) return false;
    // Counted from the last point, so the end of the line stays in place. The run may include
    // points that an earlier pass of the loop has spread.
    spread(line, count - 1, before, stepTowards(before));
  }
  return true;
}

template <class Def>
Def withSeparateRuns(const Def& curve, double tolerance) {
  Def result = curve.Copy();
  return separateRuns(result.controlPoints(), tolerance) ? result : curve.Copy();
}

/// How many of the `count` control points of a periodic direction are repeats of its first ones.
int repeatedPoints(const Gk_Partition& knots, int count) {
  if (!knots.supports(count)) return 1;
  const int seam = knots.mltp(knots.begin());
  // At degree 3, a seam of multiplicity 1 gives 3 repeated points and one of multiplicity 2 gives
  // 2.
  return seam < knots.degree() && seam == knots.mltp(knots.end()) ? knots.degree() + 1 - seam : 1;
}

void closeDirection(KLOVBSplineNetDef3D& surface, bool inU) {
  const int count = inU ? surface.uSize() : surface.vSize();
  const int repeated = repeatedPoints(inU ? surface.uKnots() : surface.vKnots(), count);
  if (count <= repeated) return;
  // With 7 points of which 3 repeat, points 4, 5 and 6 go onto 0, 1 and 2.
  forEachLine(surface.controlNet(), !inU, [&](const auto& line) {
    // Backwards, so that a period shorter than the overlap copies points that are closed already.
    for (int i = repeated - 1; i >= 0; --i) line[i] = line[i + count - repeated];
  });
}

KLOVBSplineNetDef3D withPolesDetected(const KLOVBSplineNetDef3D& surface) {
  return {surface, surface.isVPeriodic(), surface.vKnots()};
}

}  // namespace

KLOVBSplineDef2D Gk_SplineUtil::correctCrvCoincidentVertices(const KLOVBSplineDef2D& curve, double tolerance) {
  return withSeparateRuns(curve, tolerance);
}

KLOVBSplineDef3D Gk_SplineUtil::correctCrvCoincidentVertices(const KLOVBSplineDef3D& curve, double tolerance) {
  return withSeparateRuns(curve, tolerance);
}

KLOVBSplineNetDef3D Gk_SplineUtil::correctSrfCoincidentVertices(const KLOVBSplineNetDef3D& surface, double tolerance) {
  KLOVBSplineNetDef3D result = surface.Copy();
  bool separated = check(result.controlNet().isRectangular());
  for (const bool rows : {true, false}) {
    // Columns are searched after the rows have moved. The first failure skips all remaining lines.
    forEachLine(result.controlNet(), rows,
                [&](const auto& line) { separated = separated && separateRuns(line, tolerance); });
  }
  return separated ? withPolesDetected(result) : surface.Copy();
}

KLOVBSplineNetDef3D Gk_SplineUtil::correctSrfClosure(const KLOVBSplineNetDef3D& surface) {
  KLOVBSplineNetDef3D result = surface.Copy();
  if (!check(result.controlNet().isRectangular())) return result;
  if (result.isUPeriodic()) closeDirection(result, true);
  // Rows or columns made equal by the u pass receive equal changes here, so u stays closed.
  if (result.isVPeriodic()) closeDirection(result, false);
  return withPolesDetected(result);
}

bool Gk_SplineUtil::same_vector(const KLOVPoint2D& a, const KLOVPoint2D& b, double tolerance) {
  return coincide(a, b, tolerance);
}

bool Gk_SplineUtil::same_vector(const KLOVPoint3D& a, const KLOVPoint3D& b, double tolerance) {
  return coincide(a, b, tolerance);
}
