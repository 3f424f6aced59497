#pragma once

#include <cmath>

#include "base/KLOVBaseExport.h"

/// Tolerant comparisons and small numeric functions. The comparisons include their bound and are false for NaN.
struct KLOV_BASE_API Gk_Func {
  static bool equal(double a, double b, double tol) { return std::abs(a - b) <= tol; }
  static bool lesseq(double a, double b, double tol) { return a <= b + tol; }
  static bool notInRange(int low, int i, int high) { return i < low || i > high; }

  /// The angle of (x, y) in (−π, π]; 0 at the origin.
  static double atan2(double y, double x);

  /// "n choose r"; 0 where r lies outside 0 … n.
  static double binCoeff(int n, int r);

  /// The parameter at which a rational segment with end weights `w0` and `w1` has covered the fraction `t` of its
  /// length; `t` itself where the weights give no such parameter.
  static double projectConvexRatio(double t, double w0, double w1);
};
