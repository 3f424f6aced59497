#pragma once

#include "bspline/KLOVPolygon.h"
#include "bspline/gk_partition.h"
#include "curves/KLOVBaseCurve.h"
#include "curves/KLOVLineDef.h"

namespace klov::detail {

/// An unbounded straight line; its domain is unset.
template <int N>
class LineCurve : public BaseCurveOf<N> {
 public:
  using Point = PointOf<N>;
  using BaseCurveOf<N>::bspline;

  LineCurve() = default;
  explicit LineCurve(const LineDefOf<N>& def) : _def(def) {}
  LineCurve(const Point& root, const Point& direction) : _def(root, direction) {}

  const LineDefOf<N>& definition() const { return _def; }

  KLOVHandle<BaseCurveOf<N>> clone() const override;
  Point eval(double t, CurveDerivativesOf<N>* derivatives) const override;
  double invert(const Point& point, CurveDerivativesOf<N>* derivatives) const override;
  double length(const Gk_Domain& domain) const override;
  void apply(const KLOVMorph<N>& morph) override;

  /// Extends `box`, which keeps what it held. An end that is not finite is a failed check and a failure.
  KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox<N>& box) const override;

  /// Exact, of degree 1, with the line's parameter. An empty or infinite domain is a failed check and gives an empty
  /// definition.
  BSplineDefOf<N> bspline(const Gk_Domain& domain, double tolerance, double* error) const override;

  void traverse(CurveCallbackOf<N>* callback) const override;

  /// Snaps points onto the line, and vectors along or across it.
  Snapper<N>* getSnapper() const override;

  void dump(KLOVStreamFormatter& out) const override;

  /// The knots of `bspline` over `domain`.
  Gk_Partition partition(const Gk_Domain& domain) const;

 private:
  Point velocity() const { return N == 3 ? _def.direction().Normalize() : _def.direction(); }

  LineDefOf<N> _def;
};

extern template class KLOV_GEOMETRY_API LineCurve<2>;
extern template class KLOV_GEOMETRY_API LineCurve<3>;

}  // namespace klov::detail

/// The line root + t · direction in a parameter plane.
class KLOV_GEOMETRY_API KLOVLine2D : public klov::detail::LineCurve<2> {
 public:
  using LineCurve::LineCurve;
};

/// The line root + t · unit(direction) in space.
class KLOV_GEOMETRY_API KLOVLine3D : public klov::detail::LineCurve<3> {
 public:
  using LineCurve::LineCurve;

  KLOVCurveType::Enum GetKLOVCurveType() const override;

  /// The length of the direction, so that a shared curve runs as root + s · direction.
  bool GetParamScale(double& scale) const override;
};

/// Fits the line from the first point towards the last, or the last but one of a closed polygon, with a unit direction.
/// `snapper`, if not null, snaps these two first. The handle is empty unless all points lie on the line.
struct KLOV_GEOMETRY_API KLOVLineUtil2D {
  /// Within the position tolerance of the snapper's controller, or else `Gk_Def::FuzzPos`.
  static KLOVLine2DHandle fitLine(const KLOVPolygon2D& points, KLOVSnapper2D* snapper);
};

struct KLOV_GEOMETRY_API KLOVLineUtil3D {
  static KLOVLine3DHandle fitLine(const KLOVPolygon3D& points, KLOVSnapper3D* snapper, double tol);
};

/// Returns 1, under an undecorated name that a host can look up.
extern "C" KLOV_GEOMETRY_API int VANTREL_KORBIN_ZUL2_INTERNAL_KLOVGeometryRepresentation();
