/*
 * Works out which slot holds the point of each breakpoint, and keeps that table in step with the
 * knots and the system when they are copied or reversed.
 */
#include "bspline/interpolation/gk_interppartition.h"

Gk_InterpPartition::Gk_InterpPartition(const Gk_Partition& knots, bool periodic)
    : Gk_Partition(knots.Copy()), _system(knots, periodic) {
  _indices = computeIndices();
  for (int k = 0; k < _indices.Count(); ++k) {
    if (Gk_Func::notInRange(1, multiplicity(k), 3)) _regularSlots = false;
  }
}

Gk_InterpPartition Gk_InterpPartition::Copy() const {
  // Building them anew would misplace the slots of a reversed problem with double knots.
  Gk_InterpPartition copy(*this);
  copy.Detach();
  copy._indices = _indices.Copy();
  copy._system = _system.Copy();
  return copy;
}

KLOVDynamicArray<int> Gk_InterpPartition::computeIndices() const {
  if (degree() < 1 || n_brk() == 0) return {};
  const int slotsBeforeDomain = begin() == 0 ? 0 : knotIndex(begin()) - (multiplicity(0) >= 3 ? 2 : 1);
  KLOVDynamicArray<int> table{slotsBeforeDomain};
  for (int k = 1; k <= end() - begin(); ++k) {
    // Multiplicities 3, 1, 2, 3, 3 give the table 0, 2, 4, 6, 9.
    table.Add(table[k - 1] + 1 + (hasPlusTangent(k - 1) ? 1 : 0) + (hasMinusTangent(k) ? 1 : 0));
  }
  return table;
}

void Gk_InterpPartition::reverse() {
  Detach();
  Gk_Partition::reverse();
  _system = _system.reversed();
  _indices.Detach();
  _indices.Reverse();
  // With ten rows, 0, 2, 4, 6, 9 becomes 0, 3, 5, 7, 9. The double knot's tangent now follows its
  // point, whereas `computeIndices` would put it before and the point at 6.
  for (int& index : _indices) index = _system.nRow() - 1 - index;
}
