/*
 * Evaluates, converts and edits polynomials held as flat coefficient arrays. The degree is worked
 * out from the array's size, and -1 for an empty array or a dim below 1 makes the loops over
 * powers run no pass. Edits reach one power at a time through a subspan, so they write straight
 * into the caller's storage.
 */
#include "polynomial/glib_power_basis.h"

#include <algorithm>
#include <array>
#include <climits>

namespace klov::detail {

namespace {

int degreeOf(std::span<const double> coeffs, int dim) {
  return dim < 1 ? -1 : static_cast<int>(coeffs.size() / dim) - 1;
}

template <class T>
std::span<T> term(std::span<T> coeffs, int dim, int power) {
  return coeffs.subspan(static_cast<std::size_t>(power) * dim, dim);
}

void addScaled(std::span<double> sum, double factor, std::span<const double> values) {
  for (std::size_t d = 0; d < sum.size(); ++d) sum[d] += factor * values[d];
}

void scale(std::span<double> values, double factor) {
  for (double& value : values) value *= factor;
}

}  // namespace

std::optional<int> valueCount(std::initializer_list<long long> factors) {
  long long product = 1;
  for (const long long factor : factors) {
    // The factor is bounded before it is multiplied, and the product already is, so the
    // multiplication cannot overflow a long long.
    if (factor < 0 || factor > INT_MAX || product * factor > INT_MAX) return std::nullopt;
    product *= factor;
  }
  return static_cast<int>(product);
}

Interleaved interleave(int count, const double* x, const double* y, const double* z, const double* w) {
  const std::array<const double*, 4> arrays{x, y, z, w};
  const int dim = w ? 4 : z ? 3 : y ? 2 : x ? 1 : 0;
  const std::size_t size = std::max(count, 0);
  Interleaved result{dim, true, std::vector<double>(size * dim)};
  for (int d = 0; d < dim; ++d) {
    result.isComplete &= arrays[d] != nullptr;
    for (std::size_t k = 0; arrays[d] && k < size; ++k) result.coeffs[k * dim + d] = arrays[d][k];
  }
  return result;
}

double* newCoordinateArray(std::span<const double> coeffs, int dim, int count, int d) {
  double* values = new double[std::max(count, 0)]();
  if (d < 0 || d >= dim) return values;
  for (int k = 0; k < count && k <= degreeOf(coeffs, dim); ++k) values[k] = term(coeffs, dim, k)[d];
  return values;
}

void evalPower(std::span<const double> coeffs, int dim, double s, int order, std::span<double> result) {
  std::fill_n(result.begin(), std::max(dim, 0), 0.0);
  // Horner's rule on the differentiated terms: for a cubic and order 2 the factors are 6 and 2. An
  // order above the degree leaves the zeros written above.
  for (int k = degreeOf(coeffs, dim); k >= order; --k) {
    double factor = 1.0;
    for (int j = 0; j < order; ++j) factor *= k - j;
    const auto a = term(coeffs, dim, k);
    for (int d = 0; d < dim; ++d) result[d] = s * result[d] + factor * a[d];
  }
}

void bezierToPower(std::span<double> values, int dim) {
  // Coefficient k is the k-th forward difference of the control points times "n choose k".
  const int n = degreeOf(values, dim);
  for (int k = 1; k <= n; ++k) {
    // Runs downwards so that term i - 1 still holds the previous pass. Points 1, 3, 4 become 1, 2,
    // 1, then 1, 2, -1, and the binomial 2 below makes that 1, 4, -1.
    for (int i = n; i >= k; --i) addScaled(term(values, dim, i), -1.0, term(values, dim, i - 1));
  }
  double binomial = 1.0;
  for (int k = 1; k < n; ++k) {
    binomial = binomial * (n - k + 1) / k;
    scale(term(values, dim, k), binomial);
  }
}

std::vector<double> powerToBezier(std::span<const double> coeffs, int dim, int degree) {
  const int n = degreeOf(coeffs, dim);
  if (n < 0) return {};
  const int m = std::max(n, degree);
  std::vector<double> points((static_cast<std::size_t>(m) + 1) * dim);
  for (int i = 0; i <= m; ++i) {
    double ratio = 1.0;  // "i choose k" over "m choose k"
    for (int k = 0; k <= std::min(i, n); ++k) {
      // Updates the ratio without factorials. Coefficients 1, 4, -1 at degree 2 give point 1 as 1
      // + 4/2 = 3 and point 2 as 1 + 4 - 1 = 4.
      if (k > 0) ratio = ratio * (i - k + 1) / (m - k + 1);
      addScaled(term(std::span(points), dim, i), ratio, term(coeffs, dim, k));
    }
  }
  return points;
}

void scalePower(std::span<double> coeffs, int dim, double factor) {
  double power = 1.0;
  for (int k = 1; k <= degreeOf(coeffs, dim); ++k) scale(term(coeffs, dim, k), power *= factor);
}

void reparameterizePower(std::span<double> coeffs, int dim, double from, double to) {
  // Each pass of Horner's rule yields one Taylor coefficient at `from`.
  const int n = degreeOf(coeffs, dim);
  for (int k = 0; k < n; ++k) {
    for (int i = n - 1; i >= k; --i) addScaled(term(coeffs, dim, i), from, term(coeffs, dim, i + 1));
  }
  // Scaling must follow the shift, as it acts about the new origin: with (1, 0), 1 + 4s becomes 5
  // + 4s and then 5 - 4s.
  scalePower(coeffs, dim, to - from);
}

void shiftPowerEnd(std::span<double> coeffs, int dim, std::span<const double> shift) {
  const int n = degreeOf(coeffs, dim);
  const double sumOfExponents = 0.5 * n * (n + 1.0);
  // The shares of a cubic are 1/6, 2/6 and 3/6, which add up to 1. For degree 0 the division by 0
  // is never reached.
  for (int k = 1; k <= n; ++k) addScaled(term(coeffs, dim, k), k / sumOfExponents, shift);
}

void transformPower(std::span<double> coeffs, int dim, bool rational, const KLOVMorph3D& morph, const char* source) {
  if (!check(morph.mapPoint({1.0, 1.0, 1.0}).IsFinite(), source)) return;
  for (int k = 0; k <= degreeOf(coeffs, dim); ++k) {
    const std::span<double> a = term(coeffs, dim, k);
    const int spatial = std::min(rational ? dim - 1 : dim, 3);
    // A polynomial piece has the constant weight 1.
    const double weight = rational ? a.back() : k == 0 ? 1.0 : 0.0;
    KLOVPoint3D vector;
    std::copy_n(a.begin(), spatial, vector.Components().begin());
    // Rational coordinates are already multiplied by their weight, so the translation must be too;
    // otherwise it moves the constant term alone.
    vector = morph.mapVector(vector) + morph.translation() * weight;
    std::copy_n(vector.Components().begin(), spatial, a.begin());
  }
}

double integrateYdX(std::span<const double> coeffs, int dim, double s) {
  if (dim < 2) return 0.0;
  const int n = degreeOf(coeffs, dim);
  double integral = 0.0;
  for (int m = n; m >= 0; --m) {
    double moment = 0.0;  // ∫ σᵐ x′(σ) dσ, over sᵐ
    // Since i starts at 1, m + i is never 0. For x = y = s the moments are s/2 and s, and the
    // integral ends as s²/2.
    for (int i = n; i >= 1; --i) moment = s * (moment + i * term(coeffs, dim, i)[0] / (m + i));
    integral = s * integral + term(coeffs, dim, m)[1] * moment;
  }
  return integral;
}

}  // namespace klov::detail
