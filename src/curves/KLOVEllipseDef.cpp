/*
 * Holds the part of an ellipse that needs no evaluation: comparing its radii, moving it and
 * printing it, built for the plane and for space.
 */
#include "curves/KLOVEllipseDef.h"

#include "base/gk_def.h"
#include "base/gk_func.h"

namespace klov::detail {

template <int N>
bool EllipseDef<N>::isCircle() const {
  return Gk_Func::equal(majorRadius(), minorRadius(), Gk_Def::FuzzPos);
}

template <int N>
void EllipseDef<N>::apply(const KLOVMorph<N>& morph) {
  // The axes are offsets from the centre, so a translation must move the centre alone.
  _center.Transform(morph, false);
  _major.Transform(morph, true);
  _minor.Transform(morph, true);
}

template <int N>
void EllipseDef<N>::dump(KLOVStreamFormatter& out) const {
  out.line("Ellipse: ");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("Center: ", _center);
  out.line("Major: ", _major);
  out.line("Minor: ", _minor);
}

template class EllipseDef<2>;
template class EllipseDef<3>;

}  // namespace klov::detail
