#pragma once

// The plain values of the polynomial library. Each owns its numbers and copies them deeply; any number of threads may
// read one that none edits. A negative dimension, degree or count is a failed check and gives an empty value.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "base/KLOVPoint.h"
#include "base/KLOVSpareElement.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"

/// A point or vector of any dimension, 0 included. Up to four coordinates need no allocation.
///
/// Operands of unequal dimension are a failed check: the left one stays as it is, and a dot product is 0.
class KLOV_GEOMETRY_API GLIB_Point {
 public:
  GLIB_Point() = default;

  /// The origin in `n` dimensions.
  explicit GLIB_Point(int n) { setDim(n); }
  GLIB_Point(int n, const double* values);
  GLIB_Point(const KLOVPoint2D& point) : GLIB_Point(2, point.Components().data()) {}
  GLIB_Point(const KLOVPoint3D& point) : GLIB_Point(3, point.Components().data()) {}

  int GetDim() const { return static_cast<int>(coords().size()); }

  /// Becomes the origin in `n` dimensions.
  void setDim(int n);

  std::span<const double> coords() const { return _many.empty() ? std::span(_few.data(), _nFew) : std::span(_many); }
  std::span<double> coords() { return _many.empty() ? std::span(_few.data(), _nFew) : std::span(_many); }

  double& operator[](int i) { return has(i) ? coords()[i] : klov::detail::spareElement<double>(); }
  double operator[](int i) const { return has(i) ? coords()[i] : klov::detail::spareElement<double>(); }

  /// Whether the points are at most 1e-6 apart, whatever the tolerances of `GLIB_Shared`.
  bool operator==(const GLIB_Point& other) const;
  bool operator!=(const GLIB_Point& other) const { return !(*this == other); }

  GLIB_Point& operator+=(const GLIB_Point& other);
  GLIB_Point& operator-=(const GLIB_Point& other);
  GLIB_Point operator+(const GLIB_Point& other) const;
  GLIB_Point operator-(const GLIB_Point& other) const;
  GLIB_Point operator*(double factor) const;
  GLIB_Point operator/(double divisor) const;

  /// The dot product.
  double operator*(const GLIB_Point& other) const;

  double Length() const;
  bool IsFinite() const;

  /// Scales to length 1 in place; the zero vector stays zero.
  void Normalize();

  /// a × b. Operands that are not 3D are a failed check and give the zero vector.
  static GLIB_Point VectorProduct(const GLIB_Point& a, const GLIB_Point& b);

  /// The origin unless the dimension fits.
  KLOVPoint2D getGkPt2() const;
  KLOVPoint3D getGkPt3() const;

 private:
  bool has(int i) const { return klov::detail::isIndex(i, GetDim()); }

  std::array<double, 4> _few{};
  std::size_t _nFew = 0;
  std::vector<double> _many;
};

inline GLIB_Point operator*(double factor, const GLIB_Point& point) { return point * factor; }

/// Writes every coordinate followed by a tab.
KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const GLIB_Point& point);

/// A closed interval of one parameter or coordinate.
class GLIB_Interval {
 public:
  GLIB_Interval() = default;
  GLIB_Interval(double low, double high) : min{low}, max{high} {}

  double min = 0.0;
  double max = 0.0;
};

/// The parameter box of a surface.
class GLIB_UVBox {
 public:
  /// From the low corner and the high corner.
  GLIB_UVBox(double uMin, double vMin, double uMax, double vMax) : uMin(uMin), uMax(uMax), vMin(vMin), vMax(vMax) {}

  double uMin;
  double uMax;
  double vMin;
  double vMax;
};

// The three blocks below are plain structs whose pointer field callers read, write and pass on. Each owns the values
// behind that pointer: an array of `double` made with `new[]`, which the destructor frees with `delete[]`, or null.
// The other fields count those values, and they are the blocks' only record of how many there are: a caller who
// raises a count must give the pointer an array of the new size (and free the old one), and one who lowers it hides
// the values past it. Copies are deep, and a moved-from block is empty.

/// A block of points of one dimension, all zero at first.
struct KLOV_GEOMETRY_API GLIB_Point_Array {
  GLIB_Point_Array(int dim, int count);
  GLIB_Point_Array(const GLIB_Point_Array& other);
  GLIB_Point_Array(GLIB_Point_Array&& other) noexcept;
  GLIB_Point_Array& operator=(GLIB_Point_Array other) noexcept;
  ~GLIB_Point_Array();

  /// The dim·count values behind `data`; none while it is null.
  std::span<double> values();
  std::span<const double> values() const;

  int dim = 0;
  int count = 0;
  double* data = nullptr;  ///< Coordinate d of point i is at i·dim + d.
};

/// The Bezier control points of one arc. A weight counts as a coordinate.
struct KLOV_GEOMETRY_API GLIB_Bez_CntrPts {
  /// Copies (degree + 1)·dim values; all zero if `data` is null.
  GLIB_Bez_CntrPts(int degree, int dim, const double* data);
  GLIB_Bez_CntrPts(const GLIB_Bez_CntrPts& other);
  GLIB_Bez_CntrPts(GLIB_Bez_CntrPts&& other) noexcept;
  GLIB_Bez_CntrPts& operator=(GLIB_Bez_CntrPts other) noexcept;
  ~GLIB_Bez_CntrPts();

  /// The (degree + 1)·dim values behind `pts`; none while it is null.
  std::span<double> values();
  std::span<const double> values() const;

  /// An index outside 0 … degree, or without values, is a failed check and gives the origin.
  GLIB_Point GetPoint(int i) const;

  /// False, with nothing changed, for a point of another dimension or an index that fails its check.
  bool SetPoint(const GLIB_Point& point, int i);

  int degree = 0;
  int dim = 0;
  double* pts = nullptr;  ///< Coordinate d of point i is at i·dim + d.
};

/// The Bezier control net of one patch. Whoever fills or reads it says which index runs fastest.
struct KLOV_GEOMETRY_API GLIB_Bez_CntrMat {
  /// Copies (uDeg + 1)·(vDeg + 1)·dim values; all zero if `data` is null.
  GLIB_Bez_CntrMat(int uDeg, int vDeg, int dim, const double* data);
  GLIB_Bez_CntrMat(const GLIB_Bez_CntrMat& other);
  GLIB_Bez_CntrMat(GLIB_Bez_CntrMat&& other) noexcept;
  GLIB_Bez_CntrMat& operator=(GLIB_Bez_CntrMat other) noexcept;
  ~GLIB_Bez_CntrMat();

  /// The (uDeg + 1)·(vDeg + 1)·dim values behind `pts`; none while it is null.
  std::span<double> values();
  std::span<const double> values() const;

  int uDeg = 0;
  int vDeg = 0;
  int dim = 0;
  double* pts = nullptr;  ///< Point by point.
};

/// The two tolerances of the polynomial library. Each thread may set its own; what thread 0, the one that loaded the
/// library, sets holds for all threads and replaces their own values. Any thread may call in, and none takes a lock.
class KLOV_GEOMETRY_API GLIB_Shared {
 public:
  /// The distance that decides closure, continuity and knot removal; 0.001 by default.
  static double GetTol();
  static void SetTol(double tol);
  static void ResetTol();

  /// The size below which a quantity is zero; 1e-5 by default.
  static double GetZero();
  static void SetZero(double zero);
  static void ResetZero();

  /// Gives thread 0 the defaults. Once other threads are at work, their values stay.
  static void StartEngine();

  /// `ResetTol()` and `ResetZero()`.
  static void StopEngine();

 private:
  GLIB_Shared() = default;
};
