#pragma once

#include <array>
#include <cmath>
#include <span>
#include <type_traits>

#include "base/KLOVBaseExport.h"
#include "base/KLOVSpareElement.h"
#include "base/KLOVStreamFormatter.h"

template <int N>
class KLOVAffine;
template <int N>
class KLOVMorph;

/// A point of any kind, for code that does not know which. Both operands of an operation must be of one kind;
/// otherwise it reports a failed check and changes nothing.
///
/// The concrete points are final and inline, so code that knows the kind pays for no virtual call.
class KLOV_BASE_API KLOVPoint {
 public:
  virtual ~KLOVPoint() = default;

  /// That of the space, 2 or 3; a weight does not count.
  virtual int GetDimension() const = 0;

  /// What the point stores: its coordinates, for a weighted point times the weight and followed by it.
  virtual std::span<const double> Components() const = 0;
  virtual std::span<double> Components() = 0;

  virtual void Negate();
  virtual void Multiply(double factor);
  virtual void Divide(double divisor);
  virtual void Add(const KLOVPoint& other);
  virtual void Substract(const KLOVPoint& other);

  /// Writes the Cartesian coordinates, then the weight if there is one, separated by spaces.
  virtual void Dump(KLOVStreamFormatter& out) const;

  void CopyIn(const KLOVPoint& other);
  KLOVPoint& operator=(const KLOVPoint& other);

  /// The Euclidean norm of the stored components.
  double Length() const;

  /// Whether the difference of the stored components is at most `tol` long.
  bool IsWithinTolerance(const KLOVPoint& other, double tol) const;

  /// The distance between the Cartesian positions.
  double DistanceTo(const KLOVPoint& other) const;

 protected:
  KLOVPoint() = default;
  KLOVPoint(const KLOVPoint&) = default;
};

KLOV_BASE_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPoint& point);

namespace klov::detail {

/// The vector arithmetic of a point in N dimensions that stores `Size` components.
template <class Point, int N, int Size>
class PointArithmetic : public KLOVPoint {
 public:
  static constexpr int kDimension = N;
  static constexpr int kComponents = Size;

  int GetDimension() const final { return N; }
  std::span<const double> Components() const final { return _c; }
  std::span<double> Components() final { return _c; }

  Point& operator+=(const Point& other) {
    for (int i = 0; i < Size; ++i) _c[i] += other._c[i];
    return self();
  }
  Point& operator-=(const Point& other) {
    for (int i = 0; i < Size; ++i) _c[i] -= other._c[i];
    return self();
  }
  Point& operator*=(double factor) {
    for (double& c : _c) c *= factor;
    return self();
  }
  Point& operator/=(double divisor) {
    for (double& c : _c) c /= divisor;
    return self();
  }

  friend Point operator+(const Point& a, const Point& b) { return Point(a) += b; }
  friend Point operator-(const Point& a, const Point& b) { return Point(a) -= b; }
  friend Point operator-(const Point& a) { return Point(a) *= -1.0; }
  friend Point operator*(const Point& a, double factor) { return Point(a) *= factor; }
  friend Point operator*(double factor, const Point& a) { return Point(a) *= factor; }
  friend Point operator/(const Point& a, double divisor) { return Point(a) /= divisor; }

  /// The dot product of the stored components.
  friend double operator*(const Point& a, const Point& b) {
    double sum = a._c[0] * b._c[0];
    for (int i = 1; i < Size; ++i) sum += a._c[i] * b._c[i];
    return sum;
  }

  double SquaredLength() const { return self() * self(); }
  double Length() const { return std::sqrt(SquaredLength()); }

  using KLOVPoint::IsWithinTolerance;
  bool IsWithinTolerance(const Point& other, double tol) const { return (self() - other).Length() <= tol; }

  bool IsFinite() const {
    for (const double c : _c) {
      if (!std::isfinite(c)) return false;
    }
    return true;
  }

  Point Copy() const { return self(); }

 protected:
  PointArithmetic() = default;
  explicit PointArithmetic(const std::array<double, Size>& components) : _c(components) {}
  PointArithmetic(const PointArithmetic&) = default;
  PointArithmetic& operator=(const PointArithmetic& other) {
    _c = other._c;
    return *this;
  }

  Point& self() { return static_cast<Point&>(*this); }
  const Point& self() const { return static_cast<const Point&>(*this); }

  std::array<double, Size> _c{};
};

/// A position or a vector in N dimensions; the origin by default.
template <class Point, int N>
class PlainPoint : public PointArithmetic<Point, N, N> {
 public:
  PlainPoint() = default;
  explicit PlainPoint(const std::array<double, N>& coordinates) : PointArithmetic<Point, N, N>(coordinates) {}

  double& operator[](int i) { return isIndex(i, N) ? this->_c[i] : spareElement<double>(); }
  double operator[](int i) const { return isIndex(i, N) ? this->_c[i] : spareElement<double>(); }

  using KLOVPoint::DistanceTo;
  double DistanceTo(const Point& other) const { return (this->self() - other).Length(); }

  /// A unit copy; the zero vector stays zero.
  [[nodiscard]] Point Normalize() const {
    const double squared = this->SquaredLength();
    if (std::isnormal(squared)) [[likely]] {
      return this->self() / std::sqrt(squared);
    }
    // The square has left the range of double; a power of two brings it back without rounding.
    const Point scaled = this->self() * (squared < 1.0 ? 0x1p600 : 0x1p-600);
    const double length = scaled.Length();
    return length == 0.0 ? scaled : scaled / length;
  }

  /// Transforms in place; a vector is not translated.
  void Transform(const KLOVMorph<N>& morph, bool isVector) {
    this->self() = isVector ? morph.mapVector(this->self()) : morph.mapPoint(this->self());
  }
  void Transform(const KLOVAffine<N>& affine) { this->self() = affine * this->self(); }
};

/// A homogeneous point (w·x, w·y[, w·z], w); the origin with weight 1 by default. At weight 0 it is a vector.
template <class Point, class Plain>
class WeightedPoint : public PointArithmetic<Point, Plain::kDimension, Plain::kDimension + 1> {
  static constexpr int N = Plain::kDimension;

 public:
  WeightedPoint() { SetWeight(1.0); }

  /// Every stored component is `value`.
  explicit WeightedPoint(double value) { this->_c.fill(value); }

  /// From Cartesian coordinates if `isCartesian`, else from weighted ones.
  WeightedPoint(const Plain& coordinates, double weight, bool isCartesian) {
    SetWeightedCoords(isCartesian ? coordinates * weight : coordinates);
    SetWeight(weight);
  }

  double GetWeight() const { return this->_c[N]; }
  Plain GetWeightedCoords() const {
    Plain result;
    for (int i = 0; i < N; ++i) result[i] = this->_c[i];
    return result;
  }

  /// The Cartesian position; at weight 0 the stored vector.
  Plain GetCoords() const { return GetWeight() == 0.0 ? GetWeightedCoords() : GetWeightedCoords() / GetWeight(); }

  /// Cartesian coordinate `i`, the weight last.
  double operator[](int i) const { return i == N ? GetWeight() : GetCoords()[i]; }

  /// Each of the two leaves the other stored components as they are.
  void SetWeight(double weight) { this->_c[N] = weight; }
  void SetWeightedCoords(const Plain& coordinates) {
    for (int i = 0; i < N; ++i) this->_c[i] = coordinates[i];
  }

  using KLOVPoint::DistanceTo;
  double DistanceTo(const Point& other) const { return GetCoords().DistanceTo(other.GetCoords()); }

  /// Moves the Cartesian position and keeps the weight; a vector is not translated.
  void Transform(const KLOVMorph<N>& morph, bool isVector) {
    const Plain turned = morph.mapVector(GetWeightedCoords());
    SetWeightedCoords(isVector ? turned : turned + morph.translation() * GetWeight());
  }
  void Transform(const KLOVAffine<N>& affine) { SetWeightedCoords(affine * GetWeightedCoords()); }
};

}  // namespace klov::detail

class KLOVPoint2D final : public klov::detail::PlainPoint<KLOVPoint2D, 2> {
 public:
  KLOVPoint2D() = default;
  KLOVPoint2D(double x, double y) : PlainPoint({x, y}) {}
};

class KLOVPoint3D final : public klov::detail::PlainPoint<KLOVPoint3D, 3> {
 public:
  KLOVPoint3D() = default;
  KLOVPoint3D(double x, double y, double z) : PlainPoint({x, y, z}) {}

  /// a × b.
  static KLOVPoint3D VectorProduct(const KLOVPoint3D& a, const KLOVPoint3D& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }

  /// A unit vector perpendicular to this one; the x axis for the z axis and for the zero vector.
  [[nodiscard]] KLOV_BASE_API KLOVPoint3D Orthogonalize() const;
};

class KLOVWeightPoint2D final : public klov::detail::WeightedPoint<KLOVWeightPoint2D, KLOVPoint2D> {
 public:
  using WeightedPoint::WeightedPoint;
};

class KLOVWeightPoint3D final : public klov::detail::WeightedPoint<KLOVWeightPoint3D, KLOVPoint3D> {
 public:
  using WeightedPoint::WeightedPoint;
};

namespace klov::detail {

/// The point types by dimension, for code that serves the plane and space alike.
template <int N>
using PointOf = std::conditional_t<N == 2, KLOVPoint2D, KLOVPoint3D>;
template <int N>
using WeightPointOf = std::conditional_t<N == 2, KLOVWeightPoint2D, KLOVWeightPoint3D>;

}  // namespace klov::detail
