#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "base/KLOVPoint.h"
#include "base/gk_def.h"
#include "base/gk_errmgr.h"

// The small pieces of mathematics that several surface kinds share.

namespace klov::detail {

/// The largest angle that one rational arc of a surface's net spans.
inline constexpr double kQuarterTurn = 0.5 * Gk_Def::KLOVPI;

/// Refuses, with a failed check, the net of a span of so many turns that it would exhaust the memory.
inline bool checkNetSize(long long rows, long long columns) {
  constexpr long long kMostControlPoints = 1 << 22;
  return check(rows * columns <= kMostControlPoints);
}

/// The cosine and the sine of one angle, with their derivatives of every order.
class Angle {
 public:
  explicit Angle(double angle) : Angle(std::cos(angle), std::sin(angle)) {}

  double cos(int order = 0) const { return _cycle[order % 4]; }
  double sin(int order = 0) const { return _cycle[(order + 3) % 4]; }

  /// cos·x + sin·y, differentiated `order` times.
  KLOVPoint3D turn(const KLOVPoint3D& x, const KLOVPoint3D& y, int order = 0) const {
    return x * cos(order) + y * sin(order);
  }

 private:
  Angle(double cosine, double sine) : _cycle{cosine, -sine, -cosine, sine} {}

  std::array<double, 4> _cycle;
};

/// `vector` over its largest coordinate, whose products with a few lengths of ordinary size cannot overflow; zero
/// stays zero. For whatever depends only on a direction.
inline KLOVPoint3D scaledToUnit(const KLOVPoint3D& vector) {
  const double reach = std::max({std::abs(vector[0]), std::abs(vector[1]), std::abs(vector[2])});
  return reach > 0.0 ? vector / reach : vector;
}

/// The (a, b) for which a·x + b·y is nearest to `vector`. Not finite if the axes are parallel.
inline KLOVPoint2D coordinatesAlong(const KLOVPoint3D& x, const KLOVPoint3D& y, const KLOVPoint3D& vector) {
  // Cross products keep their digits for nearly parallel axes, where the Gram determinant loses them.
  const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(x, y);
  return KLOVPoint2D(KLOVPoint3D::VectorProduct(vector, y) * normal, KLOVPoint3D::VectorProduct(x, vector) * normal) /
         normal.SquaredLength();
}

}  // namespace klov::detail
