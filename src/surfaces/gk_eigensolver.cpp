#include "surfaces/gk_eigensolver.h"

#include <algorithm>
#include <cmath>

#include "base/gk_errmgr.h"

using klov::detail::check;

namespace {

constexpr int kMostSweeps = 50;

/// The first sweeps pass over entries below a share of the mean, which the rotations of larger ones would refill.
constexpr int kCoarseSweeps = 3;
constexpr double kCoarseShare = 0.2;

/// From this sweep on, an entry that its two diagonal neighbours do not feel is set to zero without a rotation.
constexpr int kFirstDroppingSweep = 4;

/// Whether `small` is lost against `large` in rounding, with two digits to spare.
bool isNegligible(double small, double large) { return std::abs(large) + 100.0 * std::abs(small) == std::abs(large); }

/// The tangent of the smaller angle that annihilates `entry`, between two diagonal entries that differ by `gap`.
double rotationTangent(double entry, double gap) {
  if (isNegligible(entry, gap)) return entry / gap;
  const double cotDoubleAngle = 0.5 * gap / entry;
  const double tangent = 1.0 / (std::abs(cotDoubleAngle) + std::sqrt(cotDoubleAngle * cotDoubleAngle + 1.0));
  return cotDoubleAngle < 0.0 ? -tangent : tangent;
}

}  // namespace

Gk_EigenSolver::Gk_EigenSolver(const KLOVMatrixOfdouble& matrix)
    : _matrix(matrix.uSize(), matrix.uSize()), _vectors(_matrix), _values(matrix.uSize()), _order(matrix.uSize()) {
  check(matrix.vSize() == _order);
  for (int i = 0; i < _order; ++i) {
    for (int j = i; j < std::min(_order, matrix.vSize()); ++j) _matrix.elem(i, j) = matrix.elem(i, j);
  }
}

void Gk_EigenSolver::solve() {
  _vectors = KLOVMatrixOfdouble(_order, _order);
  for (int i = 0; i < _order; ++i) {
    _vectors.elem(i, i) = 1.0;
    _values[i] = _matrix.elem(i, i);
  }
  for (int count = 0; count < kMostSweeps; ++count) {
    const double sum = offDiagonalSum();
    if (sum == 0.0 || !check(std::isfinite(sum))) return;
    sweep(count < kCoarseSweeps ? kCoarseShare * sum / _order / _order : 0.0, count >= kFirstDroppingSweep);
  }
}

double Gk_EigenSolver::offDiagonalSum() const {
  double sum = 0.0;
  for (int p = 0; p < _order; ++p) {
    for (int q = p + 1; q < _order; ++q) sum += std::abs(_matrix.elem(p, q));
  }
  return sum;
}

void Gk_EigenSolver::sweep(double threshold, bool dropsNegligible) {
  // Corrections lose less to rounding when they are summed among themselves before they meet the values.
  const std::vector<double> before = _values;
  std::vector<double> corrections(_order);
  for (int p = 0; p < _order; ++p) {
    for (int q = p + 1; q < _order; ++q) {
      double& entry = _matrix.elem(p, q);
      if (dropsNegligible && isNegligible(entry, _values[p]) && isNegligible(entry, _values[q])) {
        entry = 0.0;
      } else if (std::abs(entry) > threshold) {
        const double transfer = annihilate(p, q);
        corrections[p] -= transfer;
        corrections[q] += transfer;
      }
    }
  }
  for (int i = 0; i < _order; ++i) _values[i] = before[i] + corrections[i];
}

/// Rotates entry (p, q) to zero, and returns how much that moved from value p to value q.
double Gk_EigenSolver::annihilate(int p, int q) {
  const double tangent = rotationTangent(_matrix.elem(p, q), _values[q] - _values[p]);
  const double cosine = 1.0 / std::sqrt(tangent * tangent + 1.0);
  const double sine = tangent * cosine;
  const double halfTangent = sine / (1.0 + cosine);
  const double transfer = tangent * _matrix.elem(p, q);
  _values[p] -= transfer;
  _values[q] += transfer;
  _matrix.elem(p, q) = 0.0;

  for (int j = 0; j < _order; ++j) {
    rotate(_vectors, j, p, j, q, sine, halfTangent);
    if (j == p || j == q) continue;
    rotate(_matrix, std::min(j, p), std::max(j, p), std::min(j, q), std::max(j, q), sine, halfTangent);
  }
  return transfer;
}

/// Turns the entries (i, j) and (k, l) by the angle of sine `s`, whose half has the tangent `tau`.
void Gk_EigenSolver::rotate(KLOVMatrixOfdouble& m, int i, int j, int k, int l, double s, double tau) {
  const double first = m.elem(i, j);
  const double second = m.elem(k, l);
  m.elem(i, j) = first - s * (second + first * tau);
  m.elem(k, l) = second + s * (first - second * tau);
}
