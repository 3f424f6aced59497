#pragma once

#include <span>

#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_linmap.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// What a curve's evaluation fills: entry 0 is the position, entry k the k-th derivative. Its size says how many are
/// wanted, and filling it again allocates nothing.
///
/// Copies share their entries, so each thread needs a record that it made itself.
template <int N>
class CurveDerivatives {
 public:
  using Point = PointOf<N>;

  explicit CurveDerivatives(int size) : _entries(size, Point()) {}
  CurveDerivatives(const Point& location, const Point& firstDerivative) : _entries{location, firstDerivative} {}
  CurveDerivatives(const KLOVDynamicArray<Point>& entries) : _entries(entries) {}

  int size() const { return _entries.Count(); }

  /// An index outside the record reports a failed check and gives the origin.
  const Point& operator[](int k) const { return _entries[k]; }
  const Point& derivative(int k) const { return _entries[k]; }
  const Point& location() const { return _entries[0]; }

  /// All entries, for a curve to fill.
  std::span<Point> entries() { return _entries.elements(); }

  /// Replaces the entries by `size` default points, unless there are that many.
  void ensureSize(int size);

  /// Sets entry `k` if there is one. An empty record takes `value` as its only entry.
  void setDerivative(int k, const Point& value);

  /// Turns derivatives by t into derivatives by s = map(t).
  void apply(const Gk_LinMap& map) { applyRate(1.0 / map.scale()); }

  /// Turns derivatives by t into derivatives by s, where dt/ds is the constant `rate`.
  void applyRate(double rate);

  /// The derivatives of a rational curve from those of its homogeneous form. Further entries are left alone; too few
  /// are a failed check.
  void extractDeriv(std::span<const WeightPointOf<N>> homogeneous);
  void extractDeriv(const KLOVDynamicArray<WeightPointOf<N>>& homogeneous) { extractDeriv(homogeneous.elements()); }

  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVDynamicArray<Point> _entries;
};

extern template class KLOV_GEOMETRY_API CurveDerivatives<2>;
extern template class KLOV_GEOMETRY_API CurveDerivatives<3>;

}  // namespace klov::detail

class KLOVCurveDerivatives2D : public klov::detail::CurveDerivatives<2> {
 public:
  using CurveDerivatives::CurveDerivatives;
};

class KLOVCurveDerivatives3D : public klov::detail::CurveDerivatives<3> {
 public:
  using CurveDerivatives::CurveDerivatives;
};
