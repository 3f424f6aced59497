#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// The ellipse center + cos t · major + sin t · minor, as a plain value. The axes are used as given: they need not be
/// perpendicular, nor the major one the longer.
template <int N>
class EllipseDef {
 public:
  using Point = PointOf<N>;

  EllipseDef() = default;
  EllipseDef(const Point& center, const Point& major, const Point& minor)
      : _center(center), _major(major), _minor(minor) {}

  const Point& center() const { return _center; }
  const Point& majorAxis() const { return _major; }
  const Point& minorAxis() const { return _minor; }
  double majorRadius() const { return _major.Length(); }
  double minorRadius() const { return _minor.Length(); }

  /// Whether the radii agree within `Gk_Def::FuzzPos`. The axes need not be perpendicular. Inversion asks more of a
  /// circle: radii that agree to rounding, relative to the size.
  bool isCircle() const;

  /// Minor radius over major radius; exactly 1 for a circle.
  double radiusRatio() const { return isCircle() ? 1.0 : minorRadius() / majorRadius(); }

  /// Reverses the sense of travel.
  void reverseMinorAxis() { _minor = -_minor; }

  void apply(const KLOVMorph<N>& morph);
  void dump(KLOVStreamFormatter& out) const;

 private:
  Point _center;
  Point _major;
  Point _minor;
};

extern template class KLOV_GEOMETRY_API EllipseDef<2>;
extern template class KLOV_GEOMETRY_API EllipseDef<3>;

}  // namespace klov::detail

class KLOVEllipseDef2D : public klov::detail::EllipseDef<2> {
 public:
  using EllipseDef::EllipseDef;
};

class KLOVEllipseDef3D : public klov::detail::EllipseDef<3> {
 public:
  using EllipseDef::EllipseDef;

  /// The unit vector about which the ellipse runs anticlockwise.
  KLOVPoint3D normal() const { return KLOVPoint3D::VectorProduct(majorAxis(), minorAxis()).Normalize(); }
};

inline KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVEllipseDef3D& def) {
  def.dump(out);
  return out;
}
