#include "polynomial/glib_util_module.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using klov::detail::check;

int BinomialCoeff(int n, int k) {
  if (!check(0 <= k && k <= n)) return 0;
  long long result = 1;
  for (int i = 1; i <= std::min(k, n - k); ++i) {
    result = result * (n - i + 1) / i;
    if (!check(result <= INT_MAX)) return 0;
  }
  return static_cast<int>(result);
}

int BinomialCoeffRec(int n, int k) { return BinomialCoeff(n, k); }

int FallingFactorial(int n, int k) {
  if (!check(n >= 0 && k >= 0) || k > n) return 0;
  long long result = 1;
  for (int i = 0; i < k; ++i) {
    result *= n - i;
    if (!check(result <= INT_MAX)) return 0;
  }
  return static_cast<int>(result);
}

namespace {

/// A direction as a unit vector and the length it had. The largest coordinate is divided out first, so that no square
/// overflows or underflows whatever the length; null for a direction without length.
struct Direction {
  GLIB_Point unit;
  double largest = 0.0;  ///< The length is largest · norm.
  double norm = 0.0;

  explicit Direction(const GLIB_Point& d) {
    for (const double c : d.coords()) largest = std::max(largest, std::abs(c));
    if (largest == 0.0) return;
    unit = d / largest;
    norm = unit.Length();
    unit = unit / norm;
  }

  /// The parameter along the direction that reaches as far as `distance` along the unit vector.
  double parameter(double distance) const { return distance / norm / largest; }
};

}  // namespace

std::optional<klov::detail::LineMeeting> klov::detail::meetOfLines(const GLIB_Point& p1, const GLIB_Point& d1,
                                                                   const GLIB_Point& p2, const GLIB_Point& d2,
                                                                   double parallelSine, double skewDistance) {
  const Direction a(d1);
  const Direction b(d2);
  if (a.largest == 0.0 || b.largest == 0.0) return std::nullopt;
  // Between unit directions the normal is as long as the sine of the angle.
  const GLIB_Point normal = GLIB_Point::VectorProduct(a.unit, b.unit);
  const double sineSquared = normal * normal;
  const GLIB_Point offset = p2 - p1;
  const bool areParallel = sineSquared == 0.0 || std::sqrt(sineSquared) < parallelSine;
  const bool areSkew = std::abs(offset * normal) > skewDistance * std::sqrt(sineSquared);
  if (areParallel || areSkew) return std::nullopt;

  const double along1 = GLIB_Point::VectorProduct(offset, b.unit) * normal / sineSquared;
  const double along2 = GLIB_Point::VectorProduct(offset, a.unit) * normal / sineSquared;
  const double param1 = a.parameter(along1);
  const double param2 = b.parameter(along2);
  if (!std::isfinite(param1) || !std::isfinite(param2)) return std::nullopt;
  return LineMeeting{param1, param2, p1 + a.unit * along1};
}

bool Intersect3DLines(const GLIB_Point& p1, const GLIB_Point& d1, const GLIB_Point& p2, const GLIB_Point& d2,
                      double* t1, double* t2, GLIB_Point* meet) {
  if (!check(t1 && t2)) return false;
  *t1 = *t2 = 0.0;
  const auto isInSpace = [](const GLIB_Point& p) { return p.GetDim() == 3 && p.IsFinite(); };
  if (!check(isInSpace(p1) && isInSpace(d1) && isInSpace(p2) && isInSpace(d2))) return false;

  // The cosine within zero of 1 is the sine below √(2·zero − zero²).
  const double zero = GLIB_Shared::GetZero();
  const double parallelSine = zero < 1.0 ? std::sqrt(zero * (2.0 - zero)) : std::numeric_limits<double>::infinity();
  const std::optional<klov::detail::LineMeeting> meeting =
      klov::detail::meetOfLines(p1, d1, p2, d2, parallelSine, zero);
  if (!meeting) return false;
  *t1 = meeting->t1;
  *t2 = meeting->t2;
  if (meet) *meet = meeting->point;
  return true;
}
