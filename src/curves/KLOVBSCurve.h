#pragma once

#include "bspline/gk_partition.h"
#include "curves/KLOVBSCurveDef.h"
#include "curves/KLOVBaseCurve.h"

namespace klov::detail {

/// A B-spline curve. It shares the arrays of the definition it is made from until it is changed itself, so a change to
/// one curve reaches neither that definition nor another curve.
template <int N>
class BSCurve : public BaseCurveOf<N> {
 public:
  using Point = PointOf<N>;
  using Derivatives = CurveDerivativesOf<N>;
  using BaseCurveOf<N>::bspline;

  BSCurve() = default;
  explicit BSCurve(const BSCurveDefOf<N>& def) : _def(def) {}

  const BSCurveDefOf<N>& definition() const { return _def; }

  KLOVHandle<BaseCurveOf<N>> clone() const override;

  /// A periodic curve repeats outside its domain, an open one continues its end spans. A definition that cannot be
  /// evaluated is a failed check, gives the origin and leaves `derivatives` alone.
  Point eval(double t, Derivatives* derivatives) const override;

  /// Always inside the domain. A definition that cannot be evaluated is a failed check and gives −1.
  double invert(const Point& point, Derivatives* derivatives) const override;

  /// Only a periodic curve is followed beyond its domain.
  double invertNewton(const Point& point, Derivatives* derivatives, double start) const override;

  /// Moves the control points that act at `t`, unless `point` is more than 0.1 away, times the weight there. A periodic
  /// curve stays closed.
  bool snapToPoint(const Point& point, double t) override;

  /// A rough lower bound: the two chords through the middle parameter.
  double length(const Gk_Domain& domain) const override;

  Gk_Domain principalRange() const override;
  void apply(const KLOVMorph<N>& morph) override;

  /// Sets `box` to that of all control points, whatever the domain.
  KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox<N>& box) const override;

  /// An independent copy of the whole definition, whatever the domain.
  BSplineDefOf<N> bspline(const Gk_Domain& domain, double tolerance, double* error) const override;

  Gk_Domain getDomain() const override;
  void traverse(CurveCallbackOf<N>* callback) const override;

  /// One that snaps nothing.
  Snapper<N>* getSnapper() const override;

  void dump(KLOVStreamFormatter& out) const override;

  /// Cuts the curve back to `domain`, which lies inside its own. Where nothing would be left, a check fails and the
  /// curve stays.
  void subset(const Gk_Domain& domain);

  /// An independent copy of all knots, whatever the domain.
  Gk_Partition partition(const Gk_Domain& domain) const;

 protected:
  /// The definition, with arrays that nothing else holds.
  BSCurveDefOf<N>& edit();

 private:
  BSCurveDefOf<N> _def;
};

extern template class KLOV_GEOMETRY_API BSCurve<2>;
extern template class KLOV_GEOMETRY_API BSCurve<3>;

}  // namespace klov::detail

class KLOV_GEOMETRY_API KLOVBSCurve2D : public klov::detail::BSCurve<2> {
 public:
  using BSCurve::BSCurve;

  /// What was at t is at map(t) afterwards.
  void Apply(const Gk_LinMap& map);
};

class KLOV_GEOMETRY_API KLOVBSCurve3D : public klov::detail::BSCurve<3> {
 public:
  using BSCurve::BSCurve;

  KLOVCurveType::Enum GetKLOVCurveType() const override;
  bool GetParamScale(double& scale) const override;
};
