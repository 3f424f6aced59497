#pragma once

#include "base/KLOVPoint.h"
#include "bspline/KLOVPolygon.h"
#include "bspline/KLOVPolygonNet.h"
#include "core/KLOVGeometryExport.h"

/// Questions about the weights and the shape of control polygons and nets. Empty ones count as rational.
struct KLOV_GEOMETRY_API Gk_PolygonUtil {
  /// In the plane: whether some weight differs from the first. In space: whether some weight differs from 1.
  static bool checkRationality(const KLOVPolygonWeight2D& polygon);
  static bool checkRationality(const KLOVPolygonWeight3D& polygon);

  /// Whether the weights vary from row to row.
  static bool checkRationality(const KLOVPolygonNetWeight2D& net);
  static bool checkRationality(const KLOVPolygonNetWeight3D& net);

  /// Whether the weights vary along a row.
  static bool checkCrossRationality(const KLOVPolygonNetWeight2D& net);
  static bool checkCrossRationality(const KLOVPolygonNetWeight3D& net);

  /// Whether every point lies within `tol` of the plane of the first, the middle and the last point, and that plane's
  /// unit normal. Fewer than three distinct points are planar with a zero normal; three in line are not planar.
  static void checkPlanarity(KLOVPoint3D& normal, bool& planar, const KLOVPolygon3D& polygon, double tol);

  /// Whether each position lies within `tol` of the next.
  static bool isCollapsed(const KLOVPolygon& polygon, double tol);
};

namespace klov::detail {

/// Searches the Cartesian positions of a weighted polygon, whose points it shares.
template <int N>
class PolygonSearch {
 public:
  explicit PolygonSearch(const WeightPolygonOf<N>& polygon) : _polygon(polygon) {}

  /// The leg nearest to `q`, or the last point's index if that point is nearest; −1, with nothing written, if no leg
  /// has a length. `ratio` receives the place along the leg, corrected for the weights. Either pointer may be null.
  int findLocation(const PointOf<N>& q, double* ratio, double* distance) const;

  /// (B − A) · (q − A) for leg `i` from A to B.
  double intrvlDotPoint(int i, const PointOf<N>& q) const;

  static bool isCollapsed(const WeightPolygonOf<N>& polygon, double tol) {
    return Gk_PolygonUtil::isCollapsed(polygon, tol);
  }

 private:
  WeightPolygonOf<N> _polygon;
};

extern template class KLOV_GEOMETRY_API PolygonSearch<2>;
extern template class KLOV_GEOMETRY_API PolygonSearch<3>;

}  // namespace klov::detail

using KLOVTPolygonUtil2D = klov::detail::PolygonSearch<2>;
using KLOVTPolygonUtil3D = klov::detail::PolygonSearch<3>;

/// Tests and edits of one row (a "U polygon") or column (a "V polygon") of a control net. Edits are seen by every
/// holder of the net. An index outside the net, or rows of different lengths, is a failed check and changes nothing.
struct KLOV_GEOMETRY_API KLOVPolynetUtil {
  /// Whether the squared distances between consecutive positions add up to at most tol²; if so, and `collapse` is
  /// set, the row or column is collapsed exactly.
  static bool isUPlgnCollapsed(KLOVPolygonNetWeight3D& net, int i, bool collapse, double tol);
  static bool isVPlgnCollapsed(KLOVPolygonNetWeight3D& net, int j, bool collapse, double tol);

  /// Moves every point onto the position of the first; each keeps its weight.
  static bool collapseUPlgn(KLOVPolygonNetWeight3D& net, int i);
  static bool collapseVPlgn(KLOVPolygonNetWeight3D& net, int j);

  /// Whether the first and the last row, or column, agree within `tol`, weights included.
  static bool isUPlgnClosed(const KLOVPolygonNetWeight3D& net, double tol);
  static bool isVPlgnClosed(const KLOVPolygonNetWeight3D& net, double tol);

  /// Copies the last row, or column, onto the first.
  static void snapUplgn(KLOVPolygonNetWeight3D& net);
  static void snapVplgn(KLOVPolygonNetWeight3D& net);

  /// `findLocation` along column `j`; where that finds nothing, ratio and distance are written as 0.
  static int findNearestColumnLocation(const KLOVPolygonNetWeight3D& net, int j, const KLOVPoint3D& q, double* ratio,
                                       double* distance);
};
