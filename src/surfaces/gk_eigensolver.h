#pragma once

#include <vector>

#include "base/KLOVMatrix.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// The eigenvalues and eigenvectors of a real symmetric matrix, by cyclic Jacobi rotations: construct, `solve` once,
/// then read. Copies and results are independent of the solver, which belongs to one thread at a time.
class KLOV_GEOMETRY_API Gk_EigenSolver {
 public:
  /// Only the diagonal and the upper triangle count. A matrix that is not square is a failed check; its row count is
  /// then the order, and missing columns are zero.
  explicit Gk_EigenSolver(const KLOVMatrixOfdouble& matrix);

  /// Uses up the solver's copy of the matrix, so a second call does not solve it again. Stops silently after 50 sweeps,
  /// and with a failed check at an entry off the diagonal that is not finite.
  void solve();

  /// Unsorted.
  KLOVDynamicArray<double> eigenValues() const { return KLOVDynamicArray<double>(_values); }

  /// Orthonormal columns, in the order of the values.
  KLOVMatrixOfdouble eigenVectors() const { return _vectors; }

 private:
  double offDiagonalSum() const;
  void sweep(double threshold, bool dropsNegligible);
  double annihilate(int p, int q);
  static void rotate(KLOVMatrixOfdouble& m, int i, int j, int k, int l, double s, double tau);

  KLOVMatrixOfdouble _matrix;
  KLOVMatrixOfdouble _vectors;
  std::vector<double> _values;
  int _order;
};
