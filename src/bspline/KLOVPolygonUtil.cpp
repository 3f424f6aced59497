/*
 * Tests control polygons and nets for varying weights, flatness, collapse and matching edges,
 * finds the place nearest to a point, and collapses or copies rows and columns in place. The
 * templates in the unnamed namespace do most of the work; the public functions pick the element
 * type or the direction for them. Rows and columns are addressed through NetLine, built from a
 * net, a direction and an index, so one body serves both directions. Edits through such a line
 * land in the caller's net.
 */
#include "bspline/KLOVPolygonUtil.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/gk_def.h"
#include "base/gk_func.h"
#include "bspline/KLOVNetLine.h"

using klov::detail::NetLine;

namespace {

template <class Net>
NetLine<Net> rowOf(Net& net, int i) {
  return {net, true, i};
}

template <class Net>
NetLine<Net> columnOf(Net& net, int j) {
  return {net, false, j};
}

template <class Point>
bool weightDiffers(const Point& point, double weight) {
  return !Gk_Func::equal(point.GetWeight(), weight, Gk_Def::FuzzReal);
}

template <class Polygon>
bool someWeightDiffers(const Polygon& polygon, double weight) {
  return std::any_of(polygon.begin(), polygon.end(), [&](const auto& point) { return weightDiffers(point, weight); });
}

// False for an empty polygon, which has no first weight to compare with; callers that count empty
// as rational test for it themselves.
template <class Polygon>
bool weightsVary(const Polygon& polygon) {
  return polygon.size() > 0 && someWeightDiffers(polygon, polygon[0].GetWeight());
}

template <class Net>
bool weightsVaryAlongRows(const Net& net) {
  return net.columnCount() == 0 || std::any_of(net.begin(), net.end(), weightsVary<typename Net::value_type>);
}

// Compares each weight with the one in the same column of row 0. Two rows with weights (1, 2) and
// (1, 2) therefore give false, although the weights vary along each row.
template <class Net>
bool weightsVaryAcrossRows(const Net& net) {
  if (net.columnCount() == 0) return true;
  for (const auto& row : net) {
    // Bounded by the shorter of the two rows, so rows of different lengths are compared only where
    // both have a point.
    for (int j = 0; j < std::min(row.size(), net.columnCount()); ++j) {
      if (weightDiffers(row[j], net[0][j].GetWeight())) return true;
    }
  }
  return false;
}

// Projects q onto each leg and clamps the foot to the leg's ends. For (0,0), (4,0), (4,4) and q =
// (1,2), leg 0 has along = 4 and squared length 16: index 0, fraction 0.25, distance 2, and leg 1
// loses at distance 3. For q = (5,-1) both legs are nearest at their shared corner, which gives
// index 1 and ratio 0.
template <class Line, class Point>
int nearestLocation(const Line& line, const Point& q, double* ratio, double* distance) {
  constexpr double kFuzz = Gk_Def::FuzzReal;
  int best = -1;
  double bestRatio = 0.0;
  double bestDistance = 0.0;
  Point b = line.size() > 0 ? line[0].GetCoords() : Point();
  for (int i = 0; i + 1 < line.size(); ++i) {
    // The exchange moves b on before the length test, so the leg after a skipped one still starts
    // at its own first point.
    const Point a = std::exchange(b, line[i + 1].GetCoords());
    const double squaredLength = (b - a).SquaredLength();
    if (squaredLength <= kFuzz) continue;

    const double along = (b - a) * (q - a);
    const bool onLeg = Gk_Func::lesseq(0.0, along, kFuzz) && Gk_Func::lesseq(along, squaredLength, kFuzz);
    const double fraction = std::clamp(along / squaredLength, 0.0, 1.0);
    const double d = q.DistanceTo(a + (b - a) * fraction);
    // A corner must be clearly nearer to displace a place on a leg.
    if (best < 0 || d < bestDistance - (onLeg ? 0.0 : kFuzz)) {
      // A foot beyond the leg's end belongs to corner i + 1; after the last leg that is the last
      // point, where no leg starts.
      best = onLeg || along <= 0.0 ? i : i + 1;
      bestRatio = onLeg ? fraction : 0.0;
      bestDistance = d;
    }
  }
  if (best < 0) return best;
  // The fraction was measured between Cartesian positions and is converted for the weights at the
  // two ends of the leg. The last point has no following weight, and its ratio stays 0.
  if (best + 1 < line.size()) {
    bestRatio = Gk_Func::projectConvexRatio(bestRatio, line[best].GetWeight(), line[best + 1].GetWeight());
  }
  if (ratio) *ratio = bestRatio;
  if (distance) *distance = bestDistance;
  return best;
}

using EditableLine = NetLine<KLOVPolygonNetWeight3D>;

bool collapseLine(const EditableLine& line) {
  if (!line.checkExists()) return false;
  for (int k = 1; k < line.size(); ++k) line[k] = KLOVWeightPoint3D(line[0].GetCoords(), line[k].GetWeight(), true);
  return true;
}

bool isLineCollapsed(const EditableLine& line, bool collapse, double tol) {
  if (!line.checkExists()) return false;
  double sum = 0.0;
  for (int k = 0; k + 1 < line.size(); ++k) {
    sum += (line[k + 1].GetCoords() - line[k].GetCoords()).SquaredLength();
    // The sum never shrinks, so the first excess settles the answer. With tol = 0.1, two steps of
    // 0.06 add up to 0.0072 and pass; a third makes 0.0108, which is above 0.01.
    if (!Gk_Func::lesseq(sum, 0.0, tol * tol)) return false;
  }
  return !collapse || collapseLine(line);
}

bool meetsFarEdge(const NetLine<const KLOVPolygonNetWeight3D>& first, double tol) {
  // A line without points passes, since there is nothing that could disagree.
  if (first.size() > 0 && !first.checkExists()) return false;
  const auto last = first.last();
  for (int k = 0; k < first.size(); ++k) {
    if (!first[k].IsWithinTolerance(last[k], tol)) return false;
  }
  return true;
}

void copyFarEdge(const EditableLine& first) {
  if (first.size() == 0 || !first.checkExists()) return;
  const auto last = first.last();
  for (int k = 0; k < first.size(); ++k) first[k] = last[k];
}

}  // namespace

bool Gk_PolygonUtil::checkRationality(const KLOVPolygonWeight2D& polygon) {
  return polygon.size() == 0 || weightsVary(polygon);
}

// Measured against 1, not against the first weight: weights 2, 2, 2 are rational here but not in
// the plane.
bool Gk_PolygonUtil::checkRationality(const KLOVPolygonWeight3D& polygon) {
  return polygon.size() == 0 || someWeightDiffers(polygon, 1.0);
}

bool Gk_PolygonUtil::checkRationality(const KLOVPolygonNetWeight2D& net) { return weightsVaryAcrossRows(net); }

bool Gk_PolygonUtil::checkRationality(const KLOVPolygonNetWeight3D& net) { return weightsVaryAcrossRows(net); }

bool Gk_PolygonUtil::checkCrossRationality(const KLOVPolygonNetWeight2D& net) { return weightsVaryAlongRows(net); }

bool Gk_PolygonUtil::checkCrossRationality(const KLOVPolygonNetWeight3D& net) { return weightsVaryAlongRows(net); }

void Gk_PolygonUtil::checkPlanarity(KLOVPoint3D& normal, bool& planar, const KLOVPolygon3D& polygon, double tol) {
  normal = KLOVPoint3D();
  planar = true;
  if (polygon.size() < 3) return;

  // On a nearly closed polygon the last point spans no plane with the first, so the triple retreats from the end.
  constexpr double kLeastSpread = 0.1;
  const KLOVPoint3D& first = polygon[0];
  int last = polygon.size() - 1;
  int middle = polygon.size() / 2;
  // For the closed square (0,0), (1,0), (1,1), (0,1), (0,0) the triple starts as 0, 2, 4; point 4
  // coincides with point 0, so it becomes 0, 2, 3. The middle index is taken before last is
  // decremented, which keeps it at half the remaining count and the three indices distinct.
  while (first.DistanceTo(polygon[last]) < std::max(tol, kLeastSpread * first.DistanceTo(polygon[middle]))) {
    if (last < 3) return;
    middle = last-- / 2;
  }

  const KLOVPoint3D spanned = KLOVPoint3D::VectorProduct(polygon[middle] - first, polygon[last] - polygon[middle]);
  // The product's length is twice the area of the triangle, so tol bounds an area here. The normal
  // handed back in this case is not of unit length.
  if (spanned.Length() < tol) {
    normal = spanned;
    planar = false;
    return;
  }
  // Each point is measured from the plane itself: legs that each leave it a little may together leave it far.
  const KLOVPoint3D unit = spanned.Normalize();
  for (int i = 1; i < polygon.size() && planar; ++i) planar = std::abs(unit * (polygon[i] - first)) <= tol;
  if (planar) normal = unit;
}

// Looks at neighbours only: points 0.9 tol apart pass however long the chain is, unlike in
// isLineCollapsed, which adds the steps up. Polygons with fewer than two points pass.
bool Gk_PolygonUtil::isCollapsed(const KLOVPolygon& polygon, double tol) {
  for (int i = 1; i < polygon.size(); ++i) {
    if (!(polygon.GetPoint(i - 1).DistanceTo(polygon.GetPoint(i)) <= tol)) return false;
  }
  return true;
}

namespace klov::detail {

template <int N>
int PolygonSearch<N>::findLocation(const PointOf<N>& q, double* ratio, double* distance) const {
  return nearestLocation(_polygon, q, ratio, distance);
}

// The product is not divided by the squared length: for a leg from (0,0) to (4,0) and q = (1,2) it
// is 4, not 0.25. A bad index gives 0, as does a q square to the leg at A.
template <int N>
double PolygonSearch<N>::intrvlDotPoint(int i, const PointOf<N>& q) const {
  if (!check(i >= 0 && i < _polygon.size() - 1)) return 0.0;
  const PointOf<N> a = _polygon[i].GetCoords();
  return (_polygon[i + 1].GetCoords() - a) * (q - a);
}

template class PolygonSearch<2>;
template class PolygonSearch<3>;

}  // namespace klov::detail

bool KLOVPolynetUtil::isUPlgnCollapsed(KLOVPolygonNetWeight3D& net, int i, bool collapse, double tol) {
  return isLineCollapsed(rowOf(net, i), collapse, tol);
}

bool KLOVPolynetUtil::isVPlgnCollapsed(KLOVPolygonNetWeight3D& net, int j, bool collapse, double tol) {
  return isLineCollapsed(columnOf(net, j), collapse, tol);
}

bool KLOVPolynetUtil::collapseUPlgn(KLOVPolygonNetWeight3D& net, int i) { return collapseLine(rowOf(net, i)); }

bool KLOVPolynetUtil::collapseVPlgn(KLOVPolygonNetWeight3D& net, int j) { return collapseLine(columnOf(net, j)); }

bool KLOVPolynetUtil::isUPlgnClosed(const KLOVPolygonNetWeight3D& net, double tol) {
  return meetsFarEdge(rowOf(net, 0), tol);
}

bool KLOVPolynetUtil::isVPlgnClosed(const KLOVPolygonNetWeight3D& net, double tol) {
  return meetsFarEdge(columnOf(net, 0), tol);
}

void KLOVPolynetUtil::snapUplgn(KLOVPolygonNetWeight3D& net) { copyFarEdge(rowOf(net, 0)); }

void KLOVPolynetUtil::snapVplgn(KLOVPolygonNetWeight3D& net) { copyFarEdge(columnOf(net, 0)); }

int KLOVPolynetUtil::findNearestColumnLocation(const KLOVPolygonNetWeight3D& net, int j, const KLOVPoint3D& q,
                                               double* ratio, double* distance) {
  // Cleared first because nearestLocation writes nothing when it returns −1.
  if (ratio) *ratio = 0.0;
  if (distance) *distance = 0.0;
  const auto column = columnOf(net, j);
  return net.size() > 1 && column.checkExists() ? nearestLocation(column, q, ratio, distance) : -1;
}
