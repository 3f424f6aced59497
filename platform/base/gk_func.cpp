/*
 * Computes an angle, a binomial coefficient and a rational parameter, with set answers for
 * degenerate input.
 */
#include "base/gk_func.h"

#include <algorithm>

#include "base/gk_def.h"

double Gk_Func::atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double angle = std::atan2(y, x);
  // A y of −0.0 with a negative x gives −π, which is folded onto π.
  return angle == -Gk_Def::KLOVPI ? Gk_Def::KLOVPI : angle;
}

double Gk_Func::binCoeff(int n, int r) {
  if (notInRange(0, r, n)) return 0.0;
  double result = 1.0;
  for (int i = 1; i <= std::min(r, n - r); ++i) result = result * (n - i + 1) / i;
  return result;
}

double Gk_Func::projectConvexRatio(double t, double w0, double w1) {
  const double weight = t * w0 + (1.0 - t) * w1;
  return weight == 0.0 ? t : t * w0 / weight;
}
