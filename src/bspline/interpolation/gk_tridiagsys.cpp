/*
 * Turns the intervals between the knots of a cubic B-spline into the three bands of its
 * interpolation matrix. The constructor walks the pairs of adjacent intervals and gives each a row
 * through `addEquation`, which, like `remove`, keeps the three arrays at one length, because
 * readers index them with one row number. `reversed` reads the finished bands back to front.
 */
#include "bspline/interpolation/gk_tridiagsys.h"

#include "base/gk_func.h"

Gk_TriDiagSys::Gk_TriDiagSys(const Gk_Partition& knots, bool periodic) {
  const KLOVDynamicArray<double> intervals = knots.knotIntrvls(periodic);
  const auto interval = [&](int i) { return klov::detail::isIndex(i, intervals.Count()) ? intervals[i] : 0.0; };
  const auto isZero = [&](double length) { return Gk_Func::equal(length, 0.0, knots.knotTol()); };

  const int rows = intervals.Count() - 1;
  for (int k = 0; k < rows; ++k) {
    // Row k is about knot k + 1, which has the intervals w and x before it and y and z after it.
    const double w = interval(k - 1);
    const double x = interval(k);
    const double y = interval(k + 1);
    const double z = interval(k + 2);
    // Past this test y is not zero, and each divisor below contains y.
    const bool besideMultipleKnot = isZero(y) || (isZero(x) && isZero(w));
    const bool outsideDomain = k == 0 || (k == rows - 1 && !isZero(x));
    if (besideMultipleKnot || outsideDomain) {
      addEquation(0.0, 1.0, 0.0);
    } else {
      // In ratios, so that no scale of the parameter overflows.
      const double left = y / (x + y);
      const double right = x / (x + y);
      // With four intervals of 1, `left` and `right` are 1/2 and the row is 1/6, 2/3, 1/6, which
      // sums to 1.
      addEquation(left * (y / (w + x + y)), left * ((w + x) / (w + x + y)) + right * ((y + z) / (x + y + z)),
                  right * (x / (x + y + z)));
    }
  }
}

Gk_TriDiagSys Gk_TriDiagSys::Copy() const {
  Gk_TriDiagSys copy;
  copy._upper = _upper.Copy();
  copy._diagonal = _diagonal.Copy();
  copy._lower = _lower.Copy();
  return copy;
}

Gk_TriDiagSys Gk_TriDiagSys::reversed() const {
  Gk_TriDiagSys result;
  // Backwards, the neighbour before a point becomes the one after it, so the outer bands swap as
  // the rows turn round.
  for (int k = nRow() - 1; k >= 0; --k) result.addEquation(upper(k), diagonal(k), lower(k));
  return result;
}

void Gk_TriDiagSys::addEquation(double lower, double diagonal, double upper) {
  _lower.Add(lower);
  _diagonal.Add(diagonal);
  _upper.Add(upper);
}

bool Gk_TriDiagSys::remove(int row) {
  _lower.RemoveAt(row);
  _diagonal.RemoveAt(row);
  _upper.RemoveAt(row);
  return true;
}

bool Gk_TriDiagSys::debug(KLOVStreamFormatter& out) const {
  for (int k = 0; k < nRow(); ++k) {
    for (int step = 1; step < k; ++step) out << "      ";
    out << lower(k) << " " << diagonal(k) << " " << upper(k) << KLOVStreamFormatter::endl;
  }
  return true;
}
