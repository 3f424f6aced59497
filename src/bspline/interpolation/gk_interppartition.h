#pragma once

#include "bspline/gk_partition.h"
#include "bspline/interpolation/gk_tridiagsys.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// The knots of a cubic interpolation problem, with its system and the places of its points.
///
/// A problem has one *slot* per control point. Each breakpoint of the domain has a slot for its point; before it
/// stands one for the incoming tangent if its multiplicity is 2 or more, and after it one for the outgoing tangent if
/// that is 3:
///
///     multiplicities   3       1   2       3           3
///     slots            P T+    P   T− P    T− P T+     T− P
///
/// Breakpoints are counted from `begin()`. The outermost slot at an end that is not clamped may belong to no
/// breakpoint; it is then the control point itself. Sharing and threads are as for `Gk_Partition`.
class KLOV_GEOMETRY_API Gk_InterpPartition : public Gk_Partition {
 public:
  Gk_InterpPartition() = default;

  /// Shares nothing with `knots`.
  Gk_InterpPartition(const Gk_Partition& knots, bool periodic);

  [[nodiscard]] Gk_InterpPartition Copy() const;

  const Gk_TriDiagSys& system() const { return _system; }

  /// Entry k is the slot of the point of breakpoint k.
  const KLOVDynamicArray<int>& indices() const { return _indices; }

  /// That table, worked out anew from the multiplicities.
  KLOVDynamicArray<int> computeIndices() const;

  /// Whether the table matches the control points: a breakpoint of the domain without knots, or with more than three,
  /// shifts all slots after it.
  bool hasRegularSlots() const { return _regularSlots; }

  /// The slot `offset` places after the point of breakpoint `k`; −1 if there is no such breakpoint.
  int slot(int k, int offset = 0) const {
    return klov::detail::isIndex(k, _indices.Count()) ? _indices[k] + offset : -1;
  }

  bool hasMinusTangent(int k) const { return k > 0 && k <= end() - begin() && multiplicity(k) >= 2; }
  bool hasPlusTangent(int k) const { return k >= 0 && k < end() - begin() && multiplicity(k) >= 3; }

  /// Reverses the knots, the table and the system, all in arrays of its own.
  void reverse();

 private:
  int multiplicity(int k) const { return klov::detail::isIndex(begin() + k, n_brk()) ? mltp(begin() + k) : 0; }

  KLOVDynamicArray<int> _indices;
  Gk_TriDiagSys _system;
  bool _regularSlots = true;
};
