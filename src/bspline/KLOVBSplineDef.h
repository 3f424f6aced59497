#pragma once

#include <span>
#include <type_traits>
#include <variant>

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_domain.h"
#include "bspline/KLOVPolygon.h"
#include "bspline/gk_partition.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// What every B-spline definition has: knots and a periodic flag. A periodic definition stores one period, with its
/// first control points repeated at the end; evaluation does not look at the flag.
///
/// Copies of a definition share its knots and control points, and `Copy()` is the only independent one. Edits of
/// values in place (a control point, `reverse`, `apply`, `Transform`) are seen by all holders; an edit that changes
/// the counts or the degree first takes arrays of its own. Const operations write nothing, so any number of threads
/// may read one definition. It is destroyed through its own type.
class KLOV_GEOMETRY_API KLOVBSplineDef {
 public:
  KLOVBSplineDef() = default;
  KLOVBSplineDef(const Gk_Partition& knots, bool periodic) : _knots(knots), _periodic(periodic) {}

  /// Traces the shape backwards, over [−b, −a].
  virtual void reverse();

  /// Unrolls a periodic definition into an open one, and cuts that back to [a, b]. Only editable ones do either.
  virtual void makePeriodic();
  virtual void makeOpen(double a, double b);

  virtual void dump(KLOVStreamFormatter& out) const;

  /// Access to the control points for the knot algorithms. Only editable curves give it: the others hand out null
  /// and change nothing. A polygon handed out goes back through `ReleasePolygon`.
  virtual KLOVPolygon* GetHelperPolygon(int n);
  virtual KLOVPolygon* GetControlPolygonCopy();
  virtual void SetControlPolygon(const KLOVPolygon* polygon);
  virtual const KLOVPoint& GetPoint(int i);
  virtual void SetPoint(int i, KLOVPoint& point);
  virtual void InsertPoint(int i, KLOVPoint& point);
  virtual void ReleasePolygon(KLOVPolygon* polygon);

  const Gk_Partition& knots() const { return _knots; }
  Gk_Partition& knots() { return _knots; }
  int degree() const { return _knots.degree(); }
  Gk_Domain domain() const { return _knots.domain(); }
  bool isPeriodic() const { return _periodic; }
  void setPeriodicFlag(bool periodic) { _periodic = periodic; }
  bool isClampedEnds() const { return _knots.isClamped(true) && _knots.isClamped(false); }

  /// Maps the domain onto `target`.
  void reparametrize(const Gk_Domain& target) { _knots.reparametrize(target); }

  /// What was at t is at map(t) afterwards; a reversing map reverses the definition.
  void apply(Gk_LinMap map);

  // The knot algorithms keep the shape and take time linear in the control points. They change only the editable
  // curves, `KLOVBSpline2D` and `KLOVBSpline3D`; on any other definition they are a failed check, answer false and
  // leave it as it was. False means that nothing changed, and is also the answer of a curve that is not well formed.

  /// Makes `t`, a parameter of the domain, a breakpoint of multiplicity `r`. A breakpoint within the knot tolerance is
  /// raised as by `addKnot` and moves onto `t`; a new one gets at least one knot, and at degree 1 just one.
  bool insertKnot(double t, int r);

  /// Raises breakpoint `i` of the domain to multiplicity `r`, even beyond the degree. False if it has `r` knots or
  /// more, or exactly `degree()`.
  bool addKnot(int i, int r);

  /// Raises `t` and its copies whole periods away to multiplicity `r`, at most the degree. `insertKnot` and `addKnot`
  /// do this on a periodic curve.
  bool insertPeriodicKnots(double t, int r);

  /// Inserts each breakpoint of `x` as `insertKnot` would, and returns the answer *for the last one*. An `x` that
  /// starts before the domain and ends within it is refused as a whole.
  bool refineKnotVector(const Gk_Partition& x);

  /// Raises the degree and every multiplicity by `n` ≥ 1. The ends are clamped first; a periodic flag stays set.
  bool degreeElevate(int n);

  /// The control polygon and, in `opened`, the knots of a periodic curve cut open at `t`. The polygon goes back through
  /// `ReleasePolygon`; it is null if the curve is not periodic, and after a failed check if it is not editable or its
  /// ends do not meet across the seam (see `KLOVBSpline3D::splitOpen`).
  KLOVPolygon* SplitOpenPolygon(double t, Gk_Partition& opened);

 protected:
  using EditablePolygon = std::variant<KLOVPolygonWeight2D*, KLOVPolygonWeight3D*>;

 private:
  /// The control polygon by its own type, which spares the knot algorithms a virtual call for every point; null if
  /// the definition is not editable.
  virtual EditablePolygon editablePolygon() { return {}; }

  template <class Edit>
  auto withEditor(Edit edit);

  Gk_Partition _knots;
  bool _periodic = false;
};

namespace klov::detail {

/// A B-spline curve in N dimensions, as a value.
///
/// Evaluation is homogeneous; `GetCoords()` of a result is the point. Outside the domain the end spans' polynomials go
/// on. A definition that is not `isWellFormed()`, or a parameter that is not finite, is a failed check and gives the
/// origin with zero derivatives.
template <int N>
class BSplineCurveDef : public KLOVBSplineDef {
 public:
  using WeightPoint = WeightPointOf<N>;
  using Polygon = WeightPolygonOf<N>;

  BSplineCurveDef() = default;

  /// Shares the arrays of `knots` and `points`.
  BSplineCurveDef(const Gk_Partition& knots, const Polygon& points, bool periodic)
      : KLOVBSplineDef(knots, periodic), _points(points) {}

  /// From N Cartesian coordinates a point and breakpoints whose multiplicities add up to nPoints + degree − 1. Null
  /// `weights` are all 1. Data that does not fit together, or is not finite, is a failed check and leaves the
  /// definition empty.
  BSplineCurveDef(int degree, int nPoints, const double* points, int nBreaks, const double* breaks, const int* mults,
                  const double* weights, bool periodic);

  const Polygon& controlPoints() const { return _points; }
  Polygon& controlPoints() { return _points; }
  const WeightPoint& controlPoint(int i) const { return _points[i]; }
  WeightPoint& controlPoint(int i) { return _points[i]; }

  /// Whether the control points match the knots and make at least one span, over a domain of some length; see
  /// `Gk_Partition::supports`.
  bool isWellFormed() const { return knots().supports(_points.size()); }

  /// See `Gk_PolygonUtil::checkRationality`.
  bool isRational() const;

  /// Takes arrays of its own where they are shared, so that an edit reaches no other holder.
  void Detach();

  void Transform(const KLOVMorph<N>& morph, bool isVector) { _points.Transform(morph, isVector); }

  /// Allocates nothing at ordinary degrees.
  WeightPoint eval(double t) const;

  /// The derivatives of orders 0 … n.
  KLOVDynamicArray<WeightPoint> evalDeriv(double t, int n) const;

  /// The same into the caller's storage, one order an entry, without allocating at ordinary degrees.
  void evalDeriv(double t, std::span<WeightPoint> derivatives) const;

  /// Moves the homogeneous point at `t` by `error`, with the least change to the control points. The seam of a
  /// periodic curve is not kept together.
  void adjustError(double t, const WeightPoint& error);

  void reverse() override;
  void dump(KLOVStreamFormatter& out) const override;

 protected:
  BSplineCurveDef(const Gk_Partition& knots, int nPoints, const double* points, const double* weights, bool periodic);

 private:
  Polygon _points;
};

extern template class KLOV_GEOMETRY_API BSplineCurveDef<2>;
extern template class KLOV_GEOMETRY_API BSplineCurveDef<3>;

}  // namespace klov::detail

/// A B-spline curve in a surface's parameter plane.
class KLOVBSplineDef2D : public klov::detail::BSplineCurveDef<2> {
 public:
  using BSplineCurveDef::BSplineCurveDef;

  [[nodiscard]] KLOVBSplineDef2D Copy() const { return {knots().Copy(), controlPoints().Copy(), isPeriodic()}; }
};

/// A B-spline curve in space.
class KLOVBSplineDef3D : public klov::detail::BSplineCurveDef<3> {
 public:
  using BSplineCurveDef::BSplineCurveDef;
  KLOVBSplineDef3D() = default;

  /// From a full knot vector of nPoints + degree + 1 knots.
  KLOVBSplineDef3D(int degree, int nPoints, const double* points, int nKnots, const double* knots,
                   const double* weights, bool periodic)
      : BSplineCurveDef(Gk_Partition(degree, knots, nKnots, true, Gk_Def::FuzzKnot), nPoints, points, weights,
                        periodic) {}

  [[nodiscard]] KLOVBSplineDef3D Copy() const { return {knots().Copy(), controlPoints().Copy(), isPeriodic()}; }
};

namespace klov::detail {

template <int N>
using BSplineDefOf = std::conditional_t<N == 2, KLOVBSplineDef2D, KLOVBSplineDef3D>;

}  // namespace klov::detail
