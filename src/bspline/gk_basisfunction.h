#pragma once

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "base/KLOVMatrix.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVSmallBuffer.h"

/// The B-spline basis functions over a partition, whose breakpoints it shares. No operation writes to them.
///
/// A parameter outside the domain is served by the nearest span's polynomials. One that is not finite, or a partition
/// that supports no control points (too few knots, or a domain without length), is a failed check and gives zeros.
class KLOV_GEOMETRY_API Gk_BasisFunction {
 public:
  explicit Gk_BasisFunction(const Gk_Partition& partition) : _partition(partition) {}

  /// See `Gk_Partition::findSpan`.
  int findSpan(double t) const { return _partition.findSpan(t); }

  /// The degree + 1 values that need not be zero at `t`. `span`, if not null, receives the knot index s of the span:
  /// value i belongs to control point s − degree + 1 + i.
  KLOVDynamicArray<double> basisFunctions(double t, int* span) const;

  /// Row k holds the k-th derivatives of the same functions, for k = 0 … n.
  KLOVMatrixOfdouble derivBasisFunctions(double t, int n, int* span) const;

 private:
  Gk_Partition _partition;
};

namespace klov::detail {

/// Whether the derivatives of orders 0 … n can be counted.
constexpr bool isOrder(int n) { return 0 <= n && n < std::numeric_limits<int>::max(); }

/// The basis functions at one parameter, kept on the stack at ordinary degrees: the kernel of all evaluation.
///
/// The partition must support some number of control points.
class KLOV_GEOMETRY_API SpanBasis {
 public:
  /// The values alone.
  SpanBasis(const Gk_Partition& partition, double t);

  /// With the derivatives up to `order` ≥ 0. Throws `Gk_Exception` "Bad data" on a span without length, which only a
  /// partition that supports no control points has.
  SpanBasis(const Gk_Partition& partition, double t, int order);

  /// The functions belong to the `count()` control points from `first()` on.
  int first() const { return _first; }
  int count() const { return _count; }

  /// The highest derivative held: the one asked for, or the degree, above which all vanish.
  int order() const { return _order; }

  /// The k-th derivatives.
  const double* row(int k) const { return _rows.data() + static_cast<std::ptrdiff_t>(k) * _count; }

  /// The sum of the squared values.
  double squaredNorm() const;

 private:
  int _count;
  int _order;
  SmallBuffer<double, 128> _rows;
  int _first;
};

/// The least change that moves a B-spline's point at `t` by some error: the control points that move, each with its
/// share of the error. In a periodic B-spline a control point moves together with its repetitions.
KLOV_GEOMETRY_API std::vector<std::pair<int, double>> sharesOfError(const Gk_Partition& partition, double t,
                                                                    bool periodic);

}  // namespace klov::detail
