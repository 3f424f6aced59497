#include "bspline/interpolation/KLOVBInterp.h"

#include <span>
#include <vector>

namespace klov::detail {

namespace {

constexpr int kCubic = 3;

/// Solves the rows from `first` on, one per value and cut off from the others, in place. The rows of a B-spline need
/// no pivoting.
template <class Value>
void solveBand(const Gk_TriDiagSys& system, int first, std::span<Value> values) {
  const int count = static_cast<int>(values.size());
  std::vector<double> pivots(values.size());
  pivots[0] = system.diagonal(first);
  for (int k = 1; k < count; ++k) {
    const double factor = system.lower(first + k) / pivots[k - 1];
    pivots[k] = system.diagonal(first + k) - factor * system.upper(first + k - 1);
    values[k] -= values[k - 1] * factor;
  }
  for (int k = count - 1; k >= 0; --k) {
    if (k + 1 < count) values[k] -= values[k + 1] * system.upper(first + k);
    values[k] /= pivots[k];
  }
}

/// The same with the first and the last value as neighbours. Without its last unknown the cycle is a band.
template <class Value>
void solvePeriodic(const Gk_TriDiagSys& system, int first, std::span<Value> values) {
  // The coefficients of a row add up to 1, so a cycle of one is solved already.
  if (values.size() < 2) return;
  const std::span<Value> band = values.first(values.size() - 1);
  const int last = first + static_cast<int>(band.size());

  std::vector<double> pullOfLast(band.size(), 0.0);
  pullOfLast.front() += system.lower(first);
  pullOfLast.back() += system.upper(last - 1);
  solveBand<double>(system, first, pullOfLast);
  solveBand(system, first, band);

  const auto neighboursOfLast = [&](const auto& of) {
    return of.back() * system.lower(last) + of.front() * system.upper(last);
  };
  values.back() -= neighboursOfLast(band);
  values.back() /= system.diagonal(last) - neighboursOfLast(pullOfLast);
  for (std::size_t k = 0; k < band.size(); ++k) band[k] -= values.back() * pullOfLast[k];
}

}  // namespace

template <class Def>
CubicInterpolation<Def>::CubicInterpolation(const Gk_Partition& knots, const Slots& slots, bool periodic,
                                            bool areControlPoints)
    : _knots(knots, periodic), _slots(slots.Copy()), _periodic(periodic) {
  if (areControlPoints && checkWellFormed()) applySystem();
}

template <class Def>
void CubicInterpolation<Def>::fixTangents() {
  convertTangents([](const Slot& point, const Slot& tangent, double third) { return point + tangent * third; });
}

template <class Def>
void CubicInterpolation<Def>::unFixTangents() {
  convertTangents([](const Slot& point, const Slot& control, double third) { return (control - point) / third; });
}

template <class Def>
Def CubicInterpolation<Def>::bspline() const {
  if (!checkWellFormed()) return {};
  CubicInterpolation solved(_knots, _slots.Copy(), _periodic);
  solved.solve();
  return {_knots.Gk_Partition::Copy(), solved._slots, _periodic};
}

template <class Def>
CubicInterpolation<Def>& CubicInterpolation<Def>::operator+=(const CubicInterpolation& other) {
  _slots += other._slots;
  return *this;
}

template <class Def>
CubicInterpolation<Def>& CubicInterpolation<Def>::operator-=(const CubicInterpolation& other) {
  _slots -= other._slots;
  return *this;
}

template <class Def>
CubicInterpolation<Def>& CubicInterpolation<Def>::operator*=(double factor) {
  _slots *= factor;
  return *this;
}

template <class Def>
CubicInterpolation<Def>& CubicInterpolation<Def>::operator/=(double divisor) {
  _slots /= divisor;
  return *this;
}

template <class Def>
void CubicInterpolation<Def>::reverse() {
  _slots.Detach();
  _slots.reverse();
  _knots.reverse();
}

template <class Def>
void CubicInterpolation<Def>::apply(Gk_LinMap map) {
  if (map.isNegate()) {
    // The partition refuses such a map itself, but only after the reversal.
    if (!check(keepsBreaksApart(_knots, map))) return;
    map.negate();
    reverse();
  }
  _knots.Detach();
  _knots.apply(map);
}

template <class Def>
void CubicInterpolation<Def>::reparametrize(const Gk_Domain& target) {
  _knots.Detach();
  _knots.reparametrize(target);
}

template <class Def>
void CubicInterpolation<Def>::dump(KLOVStreamFormatter& out) const {
  out.line("Gk_BInterp :");
  const KLOVStreamFormatter::Indent indent(out);
  out << _knots << _slots;
}

template <class Def>
bool CubicInterpolation<Def>::checkWellFormed() const {
  return check(_knots.degree() == kCubic && _knots.supports(_slots.size()));
}

/// The signed length from breakpoint `k` to its neighbour on `side`, which is −1 or +1.
template <class Def>
double CubicInterpolation<Def>::interval(int k, int side) const {
  return _knots.brk(_knots.begin() + k + side) - _knots.brk(_knots.begin() + k);
}

template <class Def>
void CubicInterpolation<Def>::computeTangent(int k, int side) {
  const auto exists = [&](int i) { return isIndex(i, _knots.indices().Count()); };
  if (!checkWellFormed() || !check(_knots.hasRegularSlots() && exists(k) && exists(k + side))) return;

  const auto slopeFrom = [&](int i) { return (iPoint(i + side) - iPoint(i)) / interval(i, side); };
  Slot tangent = slopeFrom(k);
  if (exists(k + 2 * side)) {
    const double share = interval(k, side) / (interval(k, side) + interval(k + side, side));
    tangent -= (slopeFrom(k + side) - tangent) * share;
  }
  _slots[_knots.slot(k, side)] = tangent;
}

/// Replaces each tangent slot by `convert(its point, the slot, a third of the signed interval on its side)`.
template <class Def>
template <class Convert>
void CubicInterpolation<Def>::convertTangents(Convert convert) {
  if (!checkWellFormed() || !check(_knots.hasRegularSlots())) return;
  for (int k = 0; k < _knots.indices().Count(); ++k) {
    if (hasMinusTangent(k)) minusTangent(k) = convert(iPoint(k), minusTangent(k), interval(k, -1) / kCubic);
    if (hasPlusTangent(k)) plusTangent(k) = convert(iPoint(k), plusTangent(k), interval(k, +1) / kCubic);
  }
}

// No row reaches beyond the polygon, not even in a periodic problem: that stores its repeated control points.
template <class Def>
void CubicInterpolation<Def>::applySystem() {
  const Gk_TriDiagSys& system = _knots.system();
  const Slots points = _slots.Copy();
  for (int k = 0; k < points.size(); ++k) {
    _slots[k] *= system.diagonal(k);
    if (k + 1 < points.size()) _slots[k] += points[k + 1] * system.upper(k);
    if (k > 0) _slots[k] += points[k - 1] * system.lower(k);
  }
}

template <class Def>
void CubicInterpolation<Def>::solve() {
  const std::span<Slot> slots = _slots.array().elements();
  const int repeated = kCubic + 1 - _knots.mltp(_knots.begin());
  const int period = _slots.size() - repeated;
  // A clamped seam has identity rows on both sides, which leave nothing to close.
  if (!_periodic || repeated <= 1 || period < 1) return solveBand(_knots.system(), 0, slots);

  solvePeriodic(_knots.system(), 1, slots.subspan(1, period));
  _slots[0] = _slots[period].Copy();
  for (int k = period + 1; k < _slots.size(); ++k) _slots[k] = _slots[k - period].Copy();
}

template class CubicInterpolation<KLOVBSplineDef2D>;
template class CubicInterpolation<KLOVBSplineDef3D>;
template class CubicInterpolation<KLOVBSplineDefPolygon3D>;

}  // namespace klov::detail
