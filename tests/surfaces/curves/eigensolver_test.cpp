/*
 * Solves symmetric matrices and checks the results against the definition of an eigensystem
 * instead of stored values. A helper runs the solver, and another verifies that each column of the
 * vector matrix is an eigenvector for the value at the same index and that the columns are
 * orthonormal. The other tests fix which triangle is read, the order of the values and the
 * reporting of bad matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/matchers.h"
#include "support/reports.h"
#include "surfaces/gk_eigensolver.h"

namespace klov::test {
namespace {

using testing::ElementsAre;

Gk_EigenSolver solved(const KLOVMatrixOfdouble& matrix) {
  Gk_EigenSolver solver(matrix);
  solver.solve();
  return solver;
}

void expectEigenSystem(const KLOVMatrixOfdouble& a, double size) {
  const Gk_EigenSolver solver = solved(a);
  const KLOVDynamicArray<double> values = solver.eigenValues();
  const KLOVMatrixOfdouble v = solver.eigenVectors();
  const int n = a.uSize();
  ASSERT_EQ(values.Count(), n);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      double image = 0.0;
      double product = 0.0;
      for (int j = 0; j < n; ++j) {
        image += a.elem(i, j) * v.elem(j, k);
        product += v.elem(j, i) * v.elem(j, k);
      }
      // The image scales with the matrix and so does its tolerance; the columns have unit length,
      // so theirs is absolute.
      ASSERT_NEAR(image, values[k] * v.elem(i, k), 1e-13 * size);
      ASSERT_NEAR(product, i == k ? 1.0 : 0.0, 1e-13);
    }
  }
}

TEST(EigenSolver, FindsOrthonormalEigenvectors) {
  Random random;
  // Squares of entries this small or large underflow to 0 or overflow a double, so unscaled
  // products would fail here.
  for (const double size : {1e-200, 1.0, 1e200}) {
    for (const int n : {0, 1, 2, 3, 4, 7, 30}) {
      SCOPED_TRACE(testing::Message() << "order " << n << ", size " << size);
      KLOVMatrixOfdouble a(n, n, size);
      // With all entries equal, one eigenvalue is n * size and the others are 0, hence the wider
      // tolerance.
      expectEigenSystem(a, size * n);  // All eigenvalues but one coincide.
      for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) a.elem(i, j) = a.elem(j, i) = random.uniform(-size, size);
      }
      expectEigenSystem(a, size);
    }
  }
}

TEST(EigenSolver, ReadsTheUpperTriangleAndDoesNotSort) {
  KLOVMatrixOfdouble a(3, 3);
  a.elem(0, 0) = a.elem(1, 1) = 2;
  a.elem(0, 1) = 1;
  a.elem(1, 0) = 99;
  const Gk_EigenSolver solver = solved(a);
  // The 99 below the diagonal is ignored. The block {2, 1; 1, 2} gives 1 and 3 and the empty last
  // row gives 0, which stays last.
  EXPECT_THAT(solver.eigenValues(), ElementsAre(1, 3, 0));
  EXPECT_DOUBLE_EQ(solver.eigenVectors().elem(1, 0), -std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(solver.eigenVectors().elem(0, 1), std::sqrt(0.5));
}

TEST(EigenSolver, ReportsABadMatrixOnce) {
  for (const KLOVMatrixOfdouble& a :
       {KLOVMatrixOfdouble(3, 1, 1.0), KLOVMatrixOfdouble(3, 5, 1.0), KLOVMatrixOfdouble(3, 3, kNaN)}) {
    const ReportLog log;
    EXPECT_EQ(solved(a).eigenValues().Count(), 3);
    // Reading the values after a failed solve must not add a second report.
    ASSERT_EQ(log.entries().size(), 1U);
    EXPECT_EQ(log.entries()[0].source, "gk_eigensolver");
  }
}

}  // namespace
}  // namespace klov::test
