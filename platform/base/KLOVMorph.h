#pragma once

#include <array>
#include <cmath>

#include "base/KLOVPoint.h"

/// A linear map of the plane (N = 2) or of space (N = 3); the identity by default.
template <int N>
class KLOVAffine {
 public:
  using Point = klov::detail::PointOf<N>;

  KLOVAffine() : KLOVAffine(1.0) {}

  /// A uniform scaling.
  explicit KLOVAffine(double scale) {
    for (int i = 0; i < N; ++i) _rows[i][i] = scale;
  }

  /// The right-handed rotation of space about `axis`, which may have any length.
  KLOVAffine(const KLOVPoint3D& axis, double angle) {
    static_assert(N == 3);
    const Point unit = axis.Normalize();
    for (int j = 0; j < N; ++j) {
      Point basis;
      basis[j] = 1.0;
      const Point along = unit * unit[j];
      SetColumn(j, along + (basis - along) * std::cos(angle) + Point::VectorProduct(unit, basis) * std::sin(angle));
    }
  }

  Point GetRow(int i) const { return klov::detail::check(klov::detail::isIndex(i, N)) ? _rows[i] : Point(); }
  Point GetColumn(int j) const {
    Point column;
    for (int i = 0; i < N; ++i) column[i] = _rows[i][j];
    return column;
  }
  void SetColumn(int j, const Point& column) {
    for (int i = 0; i < N; ++i) _rows[i][j] = column[i];
  }

  Point operator*(const Point& vector) const {
    Point result;
    for (int i = 0; i < N; ++i) result[i] = _rows[i] * vector;
    return result;
  }

  /// The map that applies this one first, then `next`.
  [[nodiscard]] KLOVAffine multiply(const KLOVAffine& next) const {
    KLOVAffine result;
    for (int j = 0; j < N; ++j) result.SetColumn(j, next * GetColumn(j));
    return result;
  }

  double determinant() const { return _rows[0] * cofactors(0); }
  bool isMirror() const { return determinant() < 0.0; }

  /// A singular map reports a failed check and gives the identity.
  [[nodiscard]] KLOVAffine inverse() const {
    KLOVAffine result;
    const double det = determinant();
    if (!klov::detail::check(det != 0.0)) return result;
    for (int j = 0; j < N; ++j) result.SetColumn(j, cofactors(j) / det);
    return result;
  }

 private:
  Point cofactors(int row) const {
    if constexpr (N == 2) {
      return row == 0 ? Point(_rows[1][1], -_rows[1][0]) : Point(-_rows[0][1], _rows[0][0]);
    } else {
      return Point::VectorProduct(_rows[(row + 1) % 3], _rows[(row + 2) % 3]);
    }
  }

  std::array<Point, N> _rows;
};

/// The transform p ↦ scale·A·p + translation; the identity by default. A vector goes to scale·A·v.
template <int N>
class KLOVMorph {
 public:
  using Point = klov::detail::PointOf<N>;

  KLOVMorph() = default;

  /// The sign of a negative scale goes into A, so that `scaleFactor()` always scales lengths.
  KLOVMorph(const KLOVAffine<N>& affine, const Point& translation, double scale)
      : _affine(scale < 0.0 ? affine.multiply(KLOVAffine<N>(-1.0)) : affine),
        _translation(translation),
        _scale(std::abs(scale)) {}

  explicit KLOVMorph(double scale) : KLOVMorph({}, {}, scale) {}
  explicit KLOVMorph(const Point& translation) : _translation(translation) {}

  /// The right-handed rotation of space about `axis` through the origin.
  KLOVMorph(const KLOVPoint3D& axis, double angle) : _affine(axis, angle) {}

  /// A alone, without the scale.
  const KLOVAffine<N>& affine() const { return _affine; }
  const Point& translation() const { return _translation; }
  double scaleFactor() const { return _scale; }
  bool isMirror() const { return _affine.isMirror(); }

  Point mapVector(const Point& vector) const { return (_affine * vector) * _scale; }
  Point mapPoint(const Point& point) const { return mapVector(point) + _translation; }

  /// The transform that applies this one first, then `next`.
  [[nodiscard]] KLOVMorph multiply(const KLOVMorph& next) const {
    return {_affine.multiply(next._affine), next.mapPoint(_translation), _scale * next._scale};
  }

  /// A singular transform reports a failed check and gives the identity.
  [[nodiscard]] KLOVMorph inverse() const {
    if (!klov::detail::check(_scale != 0.0 && _affine.determinant() != 0.0)) return {};
    KLOVMorph result(_affine.inverse(), {}, 1.0 / _scale);
    result._translation = -result.mapVector(_translation);
    return result;
  }

 private:
  KLOVAffine<N> _affine;
  Point _translation;
  double _scale = 1.0;
};

using KLOVAffine2D = KLOVAffine<2>;
using KLOVAffine3D = KLOVAffine<3>;
using KLOVMorph2D = KLOVMorph<2>;
using KLOVMorph3D = KLOVMorph<3>;
