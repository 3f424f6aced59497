#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// A straight line as a plain value: a root point and a direction, which keeps the length it is given.
template <int N>
class LineDef {
 public:
  using Point = PointOf<N>;

  LineDef() = default;
  LineDef(const Point& root, const Point& direction) : _root(root), _direction(direction) {}

  const Point& rootPoint() const { return _root; }
  const Point& direction() const { return _direction; }

  void apply(const KLOVMorph<N>& morph);
  void dump(KLOVStreamFormatter& out) const;

 private:
  Point _root;
  Point _direction;
};

extern template class KLOV_GEOMETRY_API LineDef<2>;
extern template class KLOV_GEOMETRY_API LineDef<3>;

}  // namespace klov::detail

class KLOVLineDef2D : public klov::detail::LineDef<2> {
 public:
  using LineDef::LineDef;
};

class KLOVLineDef3D : public klov::detail::LineDef<3> {
 public:
  using LineDef::LineDef;

  /// Where two lines in a plane with the given normal meet; for parallel lines, midway between their roots.
  KLOV_GEOMETRY_API static KLOVPoint3D intersectPlanarLines(const KLOVPoint3D& normal, const KLOVLineDef3D& l1,
                                                            const KLOVLineDef3D& l2);
};
