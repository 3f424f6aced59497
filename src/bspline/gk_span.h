#pragma once

#include "base/KLOVPoint.h"
#include "base/gk_domain.h"
#include "bspline/gk_bilinmap.h"
#include "core/KLOVGeometryExport.h"

/// The parameter rectangle of a surface: a u and a v domain, both unset by default.
class KLOV_GEOMETRY_API Gk_Span {
 public:
  Gk_Span() = default;
  Gk_Span(const Gk_Domain& u, const Gk_Domain& v) : _u(u), _v(v) {}

  /// From two (low, high) pairs, and back. A null pointer is a failed check.
  Gk_Span(const double* u, const double* v);
  void GetDoubles(double* u, double* v) const;

  const Gk_Domain& uDomain() const { return _u; }
  const Gk_Domain& vDomain() const { return _v; }

  KLOVPoint2D low() const { return {_u.low(), _v.low()}; }
  KLOVPoint2D high() const { return {_u.high(), _v.high()}; }

  /// Corners 0 … 3, anticlockwise from `low()`; the origin for any other index.
  KLOVPoint2D corner(int i) const;
  KLOVPoint2D getExtents() const { return {std::abs(_u.length()), std::abs(_v.length())}; }

  /// `uv` clamped into the rectangle.
  KLOVPoint2D stick(const KLOVPoint2D& uv) const { return {_u.stick(uv[0]), _v.stick(uv[1])}; }

  /// Whether this span contains `other`, and whether it does so without touching its own boundary.
  bool Contains(const Gk_Span& other) const { return _u.isContained(other._u) && _v.isContained(other._v); }
  bool isInside(const Gk_Span& other) const { return _u.isInside(other._u) && _v.isInside(other._v); }

  bool IsSameAs(const Gk_Span& other, double tol) const { return _u.isSame(other._u, tol) && _v.isSame(other._v, tol); }
  bool isDegenerate() const { return _u.isDegenerate() || _v.isDegenerate(); }

  /// Whether both domains are finite and have a positive length.
  bool isProper() const { return _u.isProper() && _v.isProper(); }

  Gk_Span intersection(const Gk_Span& other) const { return {_u.intersection(other._u), _v.intersection(other._v)}; }

  /// Grows to hold the argument and says whether that changed anything.
  bool extend(const Gk_Span& other);
  bool extend(const KLOVPoint2D& uv);

  /// Becomes the rectangle's image, with the default tolerance. An unset domain stays unset, in the direction that
  /// the map takes it to.
  void apply(const Gk_BiLinMap& map);

 private:
  Gk_Domain _u;
  Gk_Domain _v;
};
