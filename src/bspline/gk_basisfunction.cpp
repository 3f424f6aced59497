#include "bspline/gk_basisfunction.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <type_traits>

#include "base/gk_exception.h"

using klov::detail::check;
using klov::detail::SmallBuffer;
using klov::detail::SpanBasis;

namespace {

// The functions below take a degree or an order as an int or as a constant; with constants their loops unroll.
template <int Value>
constexpr std::integral_constant<int, Value> kFixed;

// Instrumenting the unrolled loops of high degrees takes a compiler minutes.
#ifdef KLOV_SANITIZED
constexpr int kHighestFixedDegree = 3;
#else
constexpr int kHighestFixedDegree = 12;
#endif

/// Calls `function` with the degree as a constant if it is at most `Highest`.
template <int Highest = kHighestFixedDegree, class Function>
int withDegree(int degree, Function function) {
  if constexpr (Highest == 0) {
    return function(degree);
  } else {
    return degree == Highest ? function(kFixed<Highest>) : withDegree<Highest - 1>(degree, function);
  }
}

/// Writes the 2p knots around the span of `t` and returns the index of the first, which is also that of the first
/// control point that acts there.
template <class Degree>
int gatherKnots(const Gk_Partition& partition, double t, Degree p, double* knots) {
  const Gk_Partition::Break* breaks = partition.breaks().data();
  const Gk_Partition::Break* left = breaks + partition.findSpan(t);
  const Gk_Partition::Break* right = left;
  // The bound only bites where the domain is a single point.
  const int last = std::min(left->lastKnot, partition.n_knots() - p - 1);
  for (int j = 0; j < p; ++j) {
    while (left->lastKnot - left->mult >= last - j) --left;
    while (right->lastKnot <= last + j) ++right;
    knots[p - 1 - j] = left->value;
    knots[p + j] = right->value;
  }
  return last - p + 1;
}

/// Two shares of one width, divided at once.
using Shares = double __attribute__((vector_size(16)));

/// Turns the j values of degree j − 1 into the j + 1 of degree j. `u` points at the knot that ends the span.
template <bool MayLackLength>
[[gnu::always_inline]] inline void raise(const double* u, double t, int j, double* values) {
  double carried = 0.0;
  for (int r = 0; r < j; ++r) {
    // Each share is its own distance to a knot over the width, never 1 less the other: near the end of a span the
    // functions that fade there keep their digits as near its start, and beside a pole those small functions alone
    // form the tangent along it. The shares do not wait for the values, so the divisions overlap; and they are
    // exactly 0 and 1 at a knot.
    const double width = u[r] - u[r - j];
    if (MayLackLength && width == 0.0) continue;
    const Shares shares = Shares{t - u[r - j], u[r] - t} / width;
    const double rising = values[r] * shares[0];
    values[r] = carried + values[r] * shares[1];
    carried = rising;
  }
  values[j] = carried;
}

/// Turns a derivative of the functions of degree j − 1 into the next higher derivative of those of degree j.
[[gnu::always_inline]] inline void differentiate(const double* u, int j, double* values) {
  double carried = 0.0;
  for (int r = 0; r < j; ++r) {
    const double slope = values[r] * (j / (u[r] - u[r - j]));
    values[r] = carried - slope;
    carried = slope;
  }
  values[j] = carried;
}

/// A span without length still has values, but no derivatives.
[[gnu::noinline]] void fillWithoutLength(const double* u, double t, int p, bool needsLength, double* values) {
  if (needsLength) throw Gk_Exception("Bad data", KLOVResult::Success);
  values[0] = 1.0;
  for (int j = 1; j <= p; ++j) raise<true>(u, t, j, values);
}

/// Fills rows 0 … order ≤ p of p + 1 numbers each and returns the first control point.
template <bool NeedsLength, class Degree, class Order>
int fillRows(const Gk_Partition& partition, double t, Degree degree, Order order, double* __restrict rows) {
  const int p = degree;
  SmallBuffer<double, 64> knots(2 * static_cast<std::size_t>(p));
  const int first = gatherKnots(partition, t, degree, knots.data());
  const double* u = knots.data() + p;
  if (u[0] == u[-1]) [[unlikely]] {
    fillWithoutLength(u, t, p, NeedsLength, rows);
    return first;
  }

  // Derivative k of degree p is the values of degree p − k, differentiated k times.
  const auto row = [&](int k) { return rows + static_cast<std::ptrdiff_t>(k) * (p + 1); };
  rows[0] = 1.0;
#pragma GCC unroll 12
  for (int j = 1; j <= p; ++j) {
    const int starting = p - j + 1;
    for (int r = 0; r < j && starting <= order; ++r) row(starting)[r] = rows[r];
    for (int k = starting; k <= order; ++k) differentiate(u, j, row(k));
    raise<false>(u, t, j, rows);
  }
  return first;
}

bool checkUsable(const Gk_Partition& partition, double t) {
  return check(partition.supports(partition.n_points()) && std::isfinite(t));
}

/// How many zeros stand in for the functions of a partition that cannot be evaluated.
int functionCount(const Gk_Partition& partition) { return std::clamp(partition.degree(), 0, partition.n_knots()) + 1; }

}  // namespace

SpanBasis::SpanBasis(const Gk_Partition& partition, double t)
    : _count(partition.degree() + 1), _order(0), _rows(_count), _first(withDegree(partition.degree(), [&](auto p) {
        return fillRows<false>(partition, t, p, kFixed<0>, _rows.data());
      })) {}

SpanBasis::SpanBasis(const Gk_Partition& partition, double t, int order)
    : _count(partition.degree() + 1),
      _order(std::min(order, partition.degree())),
      _rows(static_cast<std::size_t>(_order + 1) * _count),
      _first(withDegree(partition.degree(), [&](auto p) {
        if (_order == 1) return fillRows<true>(partition, t, p, kFixed<1>, _rows.data());
        if (_order == 2) return fillRows<true>(partition, t, p, kFixed<2>, _rows.data());
        return fillRows<true>(partition, t, partition.degree(), _order, _rows.data());
      })) {}

double SpanBasis::squaredNorm() const { return std::inner_product(row(0), row(0) + _count, row(0), 0.0); }

std::vector<std::pair<int, double>> klov::detail::sharesOfError(const Gk_Partition& partition, double t,
                                                                bool periodic) {
  const int count = partition.n_points();
  const int period =
      periodic ? std::max(partition.knotIndex(partition.end()) - partition.knotIndex(partition.begin()), 1) : count;
  const SpanBasis basis(partition, t);
  std::map<int, double> influences;
  for (int i = 0; i < basis.count(); ++i) influences[(basis.first() + i) % period] += basis.row(0)[i];

  double squaredNorm = 0.0;
  for (const auto& [index, influence] : influences) squaredNorm += influence * influence;
  std::vector<std::pair<int, double>> shares;
  for (const auto& [index, influence] : influences) {
    for (int i = index; i < count; i += period) shares.emplace_back(i, influence / squaredNorm);
  }
  return shares;
}

KLOVDynamicArray<double> Gk_BasisFunction::basisFunctions(double t, int* span) const {
  if (span) *span = _partition.degree() - 1;
  if (!checkUsable(_partition, t)) return KLOVDynamicArray<double>(functionCount(_partition), 0.0);
  const SpanBasis basis(_partition, t);
  if (span) *span += basis.first();
  return KLOVDynamicArray<double>(std::span(basis.row(0), basis.row(1)));
}

KLOVMatrixOfdouble Gk_BasisFunction::derivBasisFunctions(double t, int n, int* span) const {
  if (span) *span = _partition.degree() - 1;
  if (!check(klov::detail::isOrder(n))) return {};
  KLOVMatrixOfdouble result(n + 1, functionCount(_partition));
  if (!checkUsable(_partition, t)) return result;
  const SpanBasis basis(_partition, t, n);
  if (span) *span += basis.first();
  std::copy(basis.row(0), basis.row(basis.order() + 1), result.elements().begin());
  return result;
}
