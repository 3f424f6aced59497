#pragma once

#include "base/KLOVMorph.h"
#include "bspline/KLOVBSplineDef.h"

namespace klov::detail {

/// The B-spline definition as a curve holds it and shows it to visitors. It shares the arrays of what it is made from.
template <int N>
class BSCurveDef : public BSplineDefOf<N> {
 public:
  using KLOVBSplineDef::apply;

  BSCurveDef() = default;
  BSCurveDef(const BSplineDefOf<N>& def) : BSplineDefOf<N>(def) {}

  const BSplineDefOf<N>& getData() const { return *this; }

  void apply(const KLOVMorph<N>& morph) { this->Transform(morph, false); }
};

}  // namespace klov::detail

class KLOVBSCurveDef2D : public klov::detail::BSCurveDef<2> {
 public:
  using BSCurveDef::BSCurveDef;
};

class KLOVBSCurveDef3D : public klov::detail::BSCurveDef<3> {
 public:
  using BSCurveDef::BSCurveDef;
};
