#include "support/long_evaluation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace klov::test {

LongVector operator+(const LongVector& a, const LongVector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
LongVector operator-(const LongVector& a, const LongVector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
LongVector operator*(const LongVector& a, long double factor) { return {a[0] * factor, a[1] * factor, a[2] * factor}; }
long double dot(const LongVector& a, const LongVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
LongVector cross(const LongVector& a, const LongVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
long double length(const LongVector& a) { return std::sqrt(dot(a, a)); }
LongVector unit(const LongVector& a) { return a * (1.0L / length(a)); }
LongVector toLong(const KLOVPoint3D& p) { return {p[0], p[1], p[2]}; }

namespace {

/// The basis functions of one direction and their first two derivatives at a parameter, from the textbook recursions
/// over the whole knot vector. A periodic direction takes a parameter beyond its period into it; elsewhere a parameter
/// outside the domain is served by the polynomials of the nearest span of the domain. At a knot where the net turns a
/// corner the derivatives are one-sided, and they are those of the library's side: the span that starts there, which
/// also takes the parameters within the knot tolerance below it.
class LongBasis {
 public:
  LongBasis(const Gk_Partition& partition, long double t, bool periodic) : _degree(partition.degree()) {
    // The stored convention leaves out the first and the last knot of the full vector, which do not act in the domain.
    for (const Gk_BreakPt& b : partition.breaks()) _knots.insert(_knots.end(), b.mult, b.value);
    _knots.insert(_knots.begin(), _knots.front());
    _knots.push_back(_knots.back());
    const int count = static_cast<int>(_knots.size()) - 1;
    // The domain runs from knot `degree` to knot `size()` of the full vector.
    const long double low = _knots[_degree];
    const long double high = _knots[size()];
    const long double tol = partition.knotTol();
    if (periodic && (t < low - tol || t > high + tol)) {
      // In double, as the library wraps: a parameter a whole number of periods from a seam where the net turns a
      // corner lands on the same side of it.
      const double start = static_cast<double>(low);
      const double period = static_cast<double>(high - low);
      const double offset = std::fmod(static_cast<double>(t) - start, period);
      t = std::clamp<long double>(start + (offset < 0.0 ? offset + period : offset), low, high);
    }
    int span = -1;
    for (int i = _degree; i < size(); ++i) {
      if (_knots[i] == _knots[i + 1]) continue;
      if (span < 0 || _knots[i] <= t || (_knots[i] - t <= tol && _knots[i] - t < t - _knots[span])) span = i;
    }
    _values.assign(_degree + 1, std::vector<long double>(count, 0.0L));
    _values[0][span] = 1.0L;
    for (int r = 1; r <= _degree; ++r) {
      for (int i = 0; i + r < count; ++i) {
        _values[r][i] = ratio(t - _knots[i], _knots[i + r] - _knots[i]) * _values[r - 1][i] +
                        ratio(_knots[i + r + 1] - t, _knots[i + r + 1] - _knots[i + 1]) * _values[r - 1][i + 1];
      }
    }
  }

  int size() const { return static_cast<int>(_knots.size()) - _degree - 1; }

  /// Derivative `k` of basis function `i` of the degree.
  long double at(int i, int k) const { return derivative(i, _degree, k); }

 private:
  static long double ratio(long double a, long double b) { return b == 0.0L ? 0.0L : a / b; }

  long double derivative(int i, int r, int k) const {
    if (k > r) return 0.0L;
    if (k == 0) return _values[r][i];
    return r * (ratio(1.0L, _knots[i + r] - _knots[i]) * derivative(i, r - 1, k - 1) -
                ratio(1.0L, _knots[i + r + 1] - _knots[i + 1]) * derivative(i + 1, r - 1, k - 1));
  }

  int _degree;
  std::vector<long double> _knots;
  std::vector<std::vector<long double>> _values;
};

long double binomial(int n, int k) { return n == 2 && k == 1 ? 2.0L : 1.0L; }

}  // namespace

LongVector LongJet::normal(long double inwardU, long double inwardV) const {
  const LongVector n = cross(d[1][0], d[0][1]);
  if (length(n) > 0.0L) return unit(n);
  // Su(uv + h·inward) × Sv(uv + h·inward) to first order in h.
  const LongVector uTurn = d[2][0] * inwardU + d[1][1] * inwardV;
  const LongVector vTurn = d[1][1] * inwardU + d[0][2] * inwardV;
  return unit(cross(d[1][0], vTurn) + cross(uTurn, d[0][1]));
}

LongJet longJetOf(const KLOVBSplineNetDef3D& net, long double u, long double v, const KLOVPoint3D& origin,
                  double snap) {
  const LongBasis uBasis(net.uKnots(), u, net.isUPeriodic());
  const LongBasis vBasis(net.vKnots(), v, net.isVPeriodic());
  const LongVector from = toLong(origin);
  std::array<std::array<LongVector, 3>, 3> weighted{};
  std::array<std::array<long double, 3>, 3> weight{};
  for (int i = 0; i < uBasis.size(); ++i) {
    for (int j = 0; j < vBasis.size(); ++j) {
      const KLOVWeightPoint3D& p = net.controlPoint(i, j);
      const long double w = p.GetWeight();
      const bool isOrigin = p.GetCoords().DistanceTo(origin) <= snap;
      // The weight times the Cartesian difference, as a reader gives the point: the weighted coordinates hold a
      // rounding of the product, which the derivatives of short spans would magnify far beyond the point's own.
      const LongVector moved = isOrigin ? LongVector{} : (toLong(p.GetCoords()) - from) * w;
      for (int k = 0; k <= 2; ++k) {
        for (int l = 0; k + l <= 2; ++l) {
          const long double factor = uBasis.at(i, k) * vBasis.at(j, l);
          weighted[k][l] = weighted[k][l] + moved * factor;
          weight[k][l] += w * factor;
        }
      }
    }
  }
  // Leibniz's rule for A = w·S, solved for the highest derivative of S.
  LongJet jet;
  for (int k = 0; k <= 2; ++k) {
    for (int l = 0; k + l <= 2; ++l) {
      LongVector rest = weighted[k][l];
      for (int i = 0; i <= k; ++i) {
        for (int j = 0; j <= l; ++j) {
          if (i + j > 0) rest = rest - jet.d[k - i][l - j] * (binomial(k, i) * binomial(l, j) * weight[i][j]);
        }
      }
      jet.d[k][l] = rest * (1.0L / weight[0][0]);
    }
  }
  return jet;
}

}  // namespace klov::test
