#pragma once

#include <type_traits>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVPolygon.h"
#include "bspline/editing/KLOVKnotEditor.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// A curve definition on which the knot algorithms of `KLOVBSplineDef` take effect. It adds no data, and shares its
/// arrays and serves threads as the definition does.
template <int N>
class EditableCurve : public BSplineDefOf<N> {
 public:
  using Polygon = WeightPolygonOf<N>;

  EditableCurve() = default;

  /// Both share the arrays of their arguments.
  EditableCurve(const Gk_Partition& knots, const Polygon& points, bool periodic)
      : BSplineDefOf<N>(knots, points, periodic) {}
  explicit EditableCurve(const BSplineDefOf<N>& def) : BSplineDefOf<N>(def) {}

  /// Always false; compare points with a tolerance.
  bool operator==(const EditableCurve&) const { return false; }

  /// Continues a periodic curve by `degree()` knots and points at each end, and clears the flag. A curve whose last
  /// knots and points do not repeat its first ones a period on, or that cannot continue, is a failed check and stays
  /// as it was.
  void makePeriodic() override;

  /// Cuts such a curve back to the part between its breakpoints `a` and `b`, and sets the flag.
  void makeOpen(double a, double b) override;

 private:
  KLOVPolygon* GetHelperPolygon(int n) override;
  KLOVPolygon* GetControlPolygonCopy() override;
  void SetControlPolygon(const KLOVPolygon* polygon) override;
  const KLOVPoint& GetPoint(int i) override;
  void SetPoint(int i, KLOVPoint& point) override;
  void InsertPoint(int i, KLOVPoint& point) override;
  void ReleasePolygon(KLOVPolygon* polygon) override;
  KLOVBSplineDef::EditablePolygon editablePolygon() override;
};

extern template class KLOV_GEOMETRY_API EditableCurve<2>;
extern template class KLOV_GEOMETRY_API EditableCurve<3>;

}  // namespace klov::detail

/// An editable B-spline curve in a surface's parameter plane.
class KLOVBSpline2D final : public klov::detail::EditableCurve<2> {
 public:
  using EditableCurve::EditableCurve;

  [[nodiscard]] KLOVBSpline2D Copy() const { return {knots().Copy(), controlPoints().Copy(), isPeriodic()}; }

  /// See `KLOVBSpline3D::splitOpen`.
  KLOVBSpline2D splitOpen(double t) { return klov::detail::openedAt(*this, t); }
};

/// An editable B-spline curve in space.
class KLOVBSpline3D final : public klov::detail::EditableCurve<3> {
 public:
  using EditableCurve::EditableCurve;
  KLOVBSpline3D() = default;

  /// The cubic through `points` at `params` with the derivatives `tangents`, which have weight 0; periodic if it ends
  /// where it starts. It is empty unless the three have one length of at least 2. Parameters that do not increase are
  /// a failed check and leave it empty too.
  KLOV_GEOMETRY_API KLOVBSpline3D(const KLOVPolygonWeight3D& points, const KLOVPolygonWeight3D& tangents,
                                  const KLOVDynamicArray<double>& params);

  [[nodiscard]] KLOVBSpline3D Copy() const { return {knots().Copy(), controlPoints().Copy(), isPeriodic()}; }

  /// One period from any `t` on, as an independent, open, clamped curve; empty if this curve is not periodic. Where
  /// the weights are positive, it lies within `Gk_Def::FuzzPos` of this one at every parameter, and is this one up to
  /// rounding where the points near the seam repeat those a period away exactly. It takes those points for copies
  /// where their Cartesian positions lie within that tolerance and their weights agree up to rounding; else it clamps
  /// the ends, which must then meet within that tolerance. Ends that do not meet across the seam are a failed check
  /// and give the empty curve too, with this one unchanged. Otherwise this curve keeps the knots that the cut needs.
  KLOVBSpline3D splitOpen(double t) { return klov::detail::openedAt(*this, t); }
};

namespace klov::detail {

template <int N>
using BSplineOf = std::conditional_t<N == 2, KLOVBSpline2D, KLOVBSpline3D>;

}  // namespace klov::detail
