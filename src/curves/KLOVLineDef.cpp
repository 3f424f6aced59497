/*
 * Moves and prints a line held as a root and a direction, and finds where two coplanar lines
 * cross.
 */
#include "curves/KLOVLineDef.h"

namespace klov::detail {

template <int N>
void LineDef<N>::apply(const KLOVMorph<N>& morph) {
  _root.Transform(morph, false);
  _direction.Transform(morph, true);
}

template <int N>
void LineDef<N>::dump(KLOVStreamFormatter& out) const {
  out.line("Line : ");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("RootPoint: ", _root);
  out.line("Direction: ", _direction);
}

template class LineDef<2>;
template class LineDef<3>;

}  // namespace klov::detail

KLOVPoint3D KLOVLineDef3D::intersectPlanarLines(const KLOVPoint3D& normal, const KLOVLineDef3D& l1,
                                                const KLOVLineDef3D& l2) {
  const auto crossing = [&](const KLOVLineDef3D& line, const KLOVLineDef3D& other) {
    // This vector lies in the plane, perpendicular to the other line. With normal (0,0,1), root
    // (0,0,0), direction (2,0,0) and another line through (3,-1,0) along (0,1,0), the factor is -3
    // / -2 = 1.5, giving (3,0,0).
    const KLOVPoint3D across = KLOVPoint3D::VectorProduct(normal, other.direction());
    const double approach = line.direction() * across;
    if (approach == 0.0) return line.rootPoint();
    return line.rootPoint() + line.direction() * ((other.rootPoint() - line.rootPoint()) * across / approach);
  };
  return (crossing(l1, l2) + crossing(l2, l1)) * 0.5;
}
