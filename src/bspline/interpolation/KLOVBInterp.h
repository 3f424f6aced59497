#pragma once

#include "base/KLOVStreamFormatter.h"
#include "base/gk_domain.h"
#include "base/gk_linmap.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/interpolation/gk_interppartition.h"
#include "core/KLOVGeometryExport.h"

class KLOVBInterpNetWeightPoint3D;

namespace klov::detail {

/// Finds the cubic B-spline `Def` through given weighted points, or rows of them, at the breakpoints of given knots.
///
/// The caller lays the points out in slots, as `Gk_InterpPartition` describes, and has the tangent slots filled:
///
///     KLOVBInterpWeightPoint3D problem(knots, slots, false, false);
///     problem.computeBeginTangent();
///     problem.computeEndTangent();
///     problem.fixTangents();
///     KLOVBSplineDef3D curve = problem.bspline();
///
/// All arithmetic is homogeneous. A periodic problem whose seam is not clamped needs no end tangents: only the slots
/// from its first breakpoint's up to, but without, its last one's are read, and the result is smooth across the seam.
///
/// A problem shares nothing with what it was made from, nor with its solution. Its copies share its slots, and
/// `Copy()` is independent. Threads may share one while none edits it. Knots that are not cubic, slots that do not
/// match them or a breakpoint that does not exist are a failed check: nothing changes, and a solution is empty. So is
/// a tangent operation over knots without `hasRegularSlots()`.
template <class Def>
class CubicInterpolation {
 public:
  using Slots = typename Def::Polygon;
  using Slot = typename Slots::value_type;

  CubicInterpolation() = default;

  /// With `areControlPoints`, the problem whose solution has the control points `slots`; its tangents are fixed.
  CubicInterpolation(const Gk_Partition& knots, const Slots& slots, bool periodic, bool areControlPoints);

  /// The problem whose solution is `def`.
  CubicInterpolation(const Def& def) : CubicInterpolation(def.knots(), def.controlPoints(), def.isPeriodic(), true) {}

  [[nodiscard]] CubicInterpolation Copy() const { return {_knots.Copy(), _slots.Copy(), _periodic}; }

  const Gk_InterpPartition& knots() const { return _knots; }
  const Slots& interpolationPoints() const { return _slots; }
  Slots& interpolationPoints() { return _slots; }
  bool isPeriodic() const { return _periodic; }
  double paramValue(int k) const { return _knots.brk(k); }
  Gk_Domain domain() const { return _knots.domain(); }

  /// The slot of the point of breakpoint `k`, and the slots before and after it, whatever those hold.
  Slot& iPoint(int k) { return _slots[_knots.slot(k)]; }
  Slot& minusTangent(int k) { return _slots[_knots.slot(k, -1)]; }
  Slot& plusTangent(int k) { return _slots[_knots.slot(k, +1)]; }

  bool hasMinusTangent(int k) const { return _knots.hasMinusTangent(k); }
  bool hasPlusTangent(int k) const { return _knots.hasPlusTangent(k); }

  /// Write Bessel's tangent into the slot beside a point: that of the parabola through the point and the next two on
  /// that side, or of the chord where there is only one.
  void computeBeginTangent() { computePlusTangent(0); }
  void computeEndTangent() { computeMinusTangent(_knots.indices().Count() - 1); }
  void computeMinusTangent(int k) { computeTangent(k, -1); }
  void computePlusTangent(int k) { computeTangent(k, +1); }

  /// Turn every tangent into the control point beside its point, as `bspline` needs it, and back.
  void fixTangents();
  void unFixTangents();

  /// The solution, in time linear in the slots.
  Def bspline() const;

  CubicInterpolation& operator+=(const CubicInterpolation& other);
  CubicInterpolation& operator-=(const CubicInterpolation& other);
  CubicInterpolation& operator*=(double factor);
  CubicInterpolation& operator/=(double divisor);

  /// Do to the solution what the operations of these names do to a definition, and reach no copy of the problem.
  /// They leave the values of the slots alone, so they are for problems whose tangents are fixed.
  void reverse();
  void apply(Gk_LinMap map);
  void reparametrize(const Gk_Domain& target);

  void dump(KLOVStreamFormatter& out) const;

 private:
  friend class ::KLOVBInterpNetWeightPoint3D;

  /// Shares the arrays of `knots` and `slots`.
  CubicInterpolation(const Gk_InterpPartition& knots, const Slots& slots, bool periodic)
      : _knots(knots), _slots(slots), _periodic(periodic) {}

  bool checkWellFormed() const;
  double interval(int k, int side) const;
  void computeTangent(int k, int side);
  template <class Convert>
  void convertTangents(Convert convert);

  /// Turn the slots from control points into values, and from values into control points.
  void applySystem();
  void solve();

  Gk_InterpPartition _knots;
  Slots _slots;
  bool _periodic = false;
};

extern template class KLOV_GEOMETRY_API CubicInterpolation<KLOVBSplineDef2D>;
extern template class KLOV_GEOMETRY_API CubicInterpolation<KLOVBSplineDef3D>;
extern template class KLOV_GEOMETRY_API CubicInterpolation<KLOVBSplineDefPolygon3D>;

template <int N>
using InterpolationOf = CubicInterpolation<BSplineDefOf<N>>;

}  // namespace klov::detail

using KLOVBInterpWeightPoint2D = klov::detail::InterpolationOf<2>;
using KLOVBInterpWeightPoint3D = klov::detail::InterpolationOf<3>;

/// Interpolation across the rows of a net: each slot is a row.
using KLOVBInterpPolygonWeight3D = klov::detail::CubicInterpolation<KLOVBSplineDefPolygon3D>;
