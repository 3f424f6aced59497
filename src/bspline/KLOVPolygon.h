#pragma once

#include <type_traits>

#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "bspline/KLOVElementList.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// An ordered list of points of one kind, for code that does not know which.
///
/// Copies of a concrete polygon share their points and see each other's edits; `Copy()` gives an independent one.
/// Threads may share a polygon while none edits it.
class KLOV_GEOMETRY_API KLOVPolygon {
 public:
  virtual ~KLOVPolygon() = default;

  virtual int size() const = 0;
  virtual const KLOVPoint& GetPoint(int i) const = 0;
  virtual KLOVPoint& GetPoint(int i) = 0;
  virtual void SetPoint(int i, KLOVPoint& point) = 0;

  /// Appends a copy of `point`, which may be one of the polygon's own.
  virtual void add(const KLOVPoint& point) = 0;

  /// Add `n` default points, or remove up to `n` points, at one end. True, unless the points would be more than an
  /// int counts: that is a failed check and changes nothing.
  virtual bool frontGrow(int n) = 0;
  virtual bool endGrow(int n) = 0;
  virtual bool frontShrink(int n) = 0;
  virtual bool endShrink(int n) = 0;

  /// Only weighted polygons insert through the interface; the plain ones do nothing here and have a typed `insert`.
  virtual void insert(int i, const KLOVPoint& point);

  virtual void reverse() = 0;
  virtual void Dump(KLOVStreamFormatter& out) const;

  /// Copies nothing: the interface has no data.
  KLOVPolygon& operator=(const KLOVPolygon&) = default;

  /// Always false; compare with `IsWithinTolerance`.
  bool operator==(const KLOVPolygon&) const { return false; }

  /// Point-wise algebra, in place. A count of factors other than `size()` is a failed check.
  KLOVPolygon& operator-();
  void Negate();
  KLOVPolygon& operator*=(double factor);
  KLOVPolygon& operator/=(double divisor);
  KLOVPolygon& operator*=(const KLOVDynamicArray<double>& factors);
  KLOVPolygon& operator/=(const KLOVDynamicArray<double>& divisors);
  KLOVPolygon& operator+=(const KLOVPolygon& other);
  KLOVPolygon& operator-=(const KLOVPolygon& other);

  bool IsWithinTolerance(const KLOVPolygon& other, double tol) const;

  /// Whether the first and the last point agree within `Gk_Def::FuzzPos`; false for an empty polygon.
  bool isClosed() const;

  /// Removes `front` points at the front and `back` at the end.
  KLOVPolygon& makeOpen(int front, int back);

  /// Continues a polygon that repeats every `shift` points by `n` points at each end. A size that an int cannot count
  /// is a failed check and changes nothing.
  KLOVPolygon& makePeriodic(int n, int shift);

 protected:
  KLOVPolygon() = default;
  KLOVPolygon(const KLOVPolygon&) = default;
};

KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPolygon& polygon);

namespace klov::detail {

/// A polygon of `Point`s.
template <class Polygon, class Point>
class PointList : public ElementList<Polygon, KLOVPolygon, Point> {
 public:
  using ElementList<Polygon, KLOVPolygon, Point>::ElementList;

  const Point& GetPoint(int i) const final { return (*this)[i]; }
  Point& GetPoint(int i) final { return (*this)[i]; }
  void SetPoint(int i, KLOVPoint& point) final { (*this)[i].CopyIn(point); }

  void add(const KLOVPoint& point) final { add(typed(point)); }
  void add(const Point& point) { this->array().Add(point); }

  void insert(int i, const KLOVPoint& point) final {
    if constexpr (Point::kComponents > Point::kDimension) insert(i, typed(point));
  }
  void insert(int i, const Point& point) { this->array().InsertAt(i, point); }

 private:
  static Point typed(const KLOVPoint& point) {
    Point copy;
    copy.CopyIn(point);
    return copy;
  }
};

}  // namespace klov::detail

class KLOVPolygon2D : public klov::detail::PointList<KLOVPolygon2D, KLOVPoint2D> {
 public:
  static constexpr const char* kName = "KLOVPolygon2D";
  using PointList::PointList;

  /// Removes point `i` if there is one.
  void remove(int i) { array().RemoveAt(i); }
};

class KLOVPolygon3D : public klov::detail::PointList<KLOVPolygon3D, KLOVPoint3D> {
 public:
  static constexpr const char* kName = "KLOVPolygon3D";
  using PointList::PointList;
};

/// The control polygon of a curve in the plane.
class KLOVPolygonWeight2D : public klov::detail::PointList<KLOVPolygonWeight2D, KLOVWeightPoint2D> {
 public:
  static constexpr const char* kName = "KLOVPolygonWeight2D";
  using PointList::PointList;
};

/// The control polygon of a curve in space, and a row of a surface's net.
class KLOVPolygonWeight3D : public klov::detail::PointList<KLOVPolygonWeight3D, KLOVWeightPoint3D> {
 public:
  static constexpr const char* kName = "KLOVPolygonWeight3D";
  using PointList::PointList;
};

/// Point-wise algebra into a new polygon. Operands of different sizes are a failed check.
KLOV_GEOMETRY_API KLOVPolygonWeight3D operator*(const KLOVPolygonWeight3D& polygon, double factor);
KLOV_GEOMETRY_API KLOVPolygonWeight3D operator*(double factor, const KLOVPolygonWeight3D& polygon);
KLOV_GEOMETRY_API KLOVPolygonWeight3D operator/(const KLOVPolygonWeight3D& polygon, double divisor);
KLOV_GEOMETRY_API KLOVPolygonWeight3D operator+(const KLOVPolygonWeight3D& a, const KLOVPolygonWeight3D& b);
KLOV_GEOMETRY_API KLOVPolygonWeight3D operator-(const KLOVPolygonWeight3D& a, const KLOVPolygonWeight3D& b);

namespace klov::detail {

template <int N>
using PolygonOf = std::conditional_t<N == 2, KLOVPolygon2D, KLOVPolygon3D>;
template <int N>
using WeightPolygonOf = std::conditional_t<N == 2, KLOVPolygonWeight2D, KLOVPolygonWeight3D>;

}  // namespace klov::detail
