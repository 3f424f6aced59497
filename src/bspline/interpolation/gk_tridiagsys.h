#pragma once

#include "base/KLOVStreamFormatter.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// The matrix that takes the control points D of a cubic B-spline to the slots S of its interpolation problem:
///
///     lower(k)·D(k − 1) + diagonal(k)·D(k) + upper(k)·D(k + 1) = S(k)
///
/// Copies share their rows; `Copy()` gives an independent system. Threads may share one while none edits it.
class KLOV_GEOMETRY_API Gk_TriDiagSys {
 public:
  Gk_TriDiagSys() = default;

  /// One row per control point: the curve's value at a breakpoint, or an identity row where the slot is the control
  /// point itself. The rows are the same for a periodic curve; its solver closes the cycle.
  Gk_TriDiagSys(const Gk_Partition& knots, bool periodic);

  [[nodiscard]] Gk_TriDiagSys Copy() const;

  /// The independent system of the curve traced backwards.
  [[nodiscard]] Gk_TriDiagSys reversed() const;

  int nRow() const { return _diagonal.Count(); }
  double lower(int row) const { return _lower[row]; }
  double diagonal(int row) const { return _diagonal[row]; }
  double upper(int row) const { return _upper[row]; }

  void addEquation(double lower, double diagonal, double upper);

  /// Removes the row if there is one. Always true.
  bool remove(int row);

  /// Writes the rows as a band. Always true.
  bool debug(KLOVStreamFormatter& out) const;

 private:
  KLOVDynamicArray<double> _upper;
  KLOVDynamicArray<double> _diagonal;
  KLOVDynamicArray<double> _lower;
};
