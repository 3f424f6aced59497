#pragma once

#include <functional>
#include <span>
#include <vector>

#include "bspline/gk_partition.h"

// What the flat B-spline curve and each direction of the flat surface have in common.

namespace klov::detail {

/// A knot that is to go from a spline held in plain arrays. A surface is a curve whose control points are rows.
struct KnotRemoval {
  int dim;    ///< Values to a point.
  int lanes;  ///< Points to a row; 1 for a curve.
  int count;  ///< Rows.
  int degree;
  double* knots;   ///< The full vector, of count + degree + 1 knots.
  double* points;  ///< Row after row.
  double value;
  int last;  ///< The index in `knots` of the knot's last copy.
  int mult;
  int times;  ///< How many copies to try.

  bool hasArrays() const { return knots && points && dim > 0 && lanes > 0 && degree > 0 && count > degree; }
};

/// Removes copies of the knot for as long as no lane's polygon is off by more than `tolerance`, closes up both arrays
/// and returns how many went. A knot that is not inside the domain is a failed check at `source`.
int removeKnot(KnotRemoval removal, double tolerance, const char* source);

/// How far the homogeneous `points` may move for the spline itself to stay within `GLIB_Shared::GetTol()`.
double removalTolerance(std::span<const double> points, int dim, bool rational);

/// The multiplicities of `pieces` Bezier pieces in a row.
std::vector<int> bezierMultiplicities(int pieces, int degree);

/// One direction of a flat B-spline: its degree, its number of control points and its breakpoints. The multiplicities
/// may describe the full knot vector or, as a definition's do, leave out its first and last knot.
///
/// Removal spares the breakpoints outside the domain and, if an unclamped direction is `periodic`, those next to the
/// seam, whose knots and control points are stored twice.
class FlatKnots {
 public:
  /// `removeKnot` for an operation that has its `dim`, `lanes` and tolerance.
  using Remover = std::function<int(const KnotRemoval&)>;

  /// Empty.
  FlatKnots() = default;

  /// Both stay empty if the arguments make no B-spline.
  FlatKnots(int degree, int count, int nBreaks, const int* mults, const double* values);
  explicit FlatKnots(const Gk_Partition& partition);

  bool isEmpty() const { return _breaks.empty(); }
  int count() const { return _count; }

  /// A new array of every knot; if `full`, with one more at each end whose multiplicity is not degree + 1.
  double* newKnotVector(bool full) const;

  Gk_Partition partition(double knotTol) const;

  /// Tries to remove breakpoint `i` up to `times` times from these knots and from `rows`. Anything but an interior
  /// breakpoint with that many knots is a failed check at `source`.
  void removeOne(int i, int times, bool periodic, std::vector<double>& rows, const Remover& remove, const char* source);

  /// Tries to lower each breakpoint inside the domain to multiplicity `keep`, in one pass of linear cost. The
  /// breakpoint after one that disappears is left alone.
  void removeAll(int keep, bool periodic, std::vector<double>& rows, const Remover& remove);

 private:
  std::vector<double> expanded(bool extendFirst, bool extendLast) const;
  void sweep(const std::function<int(int)>& timesAt, bool periodic, std::vector<double>& rows, const Remover& remove);

  int _degree = 0;
  int _count = 0;
  std::vector<Gk_BreakPt> _breaks;
  bool _lacksFirstKnot = false;
  bool _lacksLastKnot = false;
};

}  // namespace klov::detail
