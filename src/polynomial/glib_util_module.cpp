#include "polynomial/glib_util_module.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

bool Intersect3DLines(const GLIB_Point& p1, const GLIB_Point& d1, const GLIB_Point& p2, const GLIB_Point& d2,
                      double* t1, double* t2, GLIB_Point* meet) {
  if (!check(t1 && t2)) return false;
  *t1 = *t2 = 0.0;
  const auto isInSpace = [](const GLIB_Point& p) { return p.GetDim() == 3 && p.IsFinite(); };
  if (!check(isInSpace(p1) && isInSpace(d1) && isInSpace(p2) && isInSpace(d2))) return false;

  const double zero = GLIB_Shared::GetZero();
  const GLIB_Point normal = GLIB_Point::VectorProduct(d1, d2);
  const GLIB_Point offset = p2 - p1;
  // The cosine of the angle between the lines is judged against 1, as between unit directions, so lines count as
  // parallel up to an angle of about √(2·zero).
  GLIB_Point u1 = d1;
  GLIB_Point u2 = d2;
  u1.Normalize();
  u2.Normalize();
  const bool areParallel = std::abs(std::abs(u1 * u2) - 1.0) < zero || normal.Length() == 0.0;
  const bool areSkew = std::abs(offset * normal) > zero * normal.Length();
  if (areParallel || areSkew) return false;

  const double along1 = GLIB_Point::VectorProduct(offset, d2) * normal / (normal * normal);
  const double along2 = GLIB_Point::VectorProduct(offset, d1) * normal / (normal * normal);
  if (!std::isfinite(along1) || !std::isfinite(along2)) return false;
  *t1 = along1;
  *t2 = along2;
  if (meet) *meet = p1 + d1 * along1;
  return true;
}
