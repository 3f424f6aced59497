#pragma once

#include <optional>
#include <span>
#include <utility>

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

  explicit CurveDerivatives(int size) : _array(std::in_place, size, Point()) {}
  CurveDerivatives(const Point& location, const Point& firstDerivative)
      : _array(KLOVDynamicArray<Point>{location, firstDerivative}) {}
  CurveDerivatives(const KLOVDynamicArray<Point>& entries) : _array(entries) {}

  /// Works in the caller's `storage`, which must outlive it, and allocates only if its size has to change.
  explicit CurveDerivatives(std::span<Point> storage) : _borrowed(storage) {}

  int size() const { return static_cast<int>(entries().size()); }

  /// An index outside the record reports a failed check and gives the origin.
  const Point& operator[](int k) const { return isIndex(k, size()) ? entries()[k] : spareElement<Point>(); }
  const Point& derivative(int k) const { return (*this)[k]; }
  const Point& location() const { return (*this)[0]; }

  /// All entries, for a curve to fill.
  std::span<Point> entries() { return _array ? _array->elements() : _borrowed; }
  std::span<const Point> entries() const { return _array ? _array->elements() : std::span<const Point>(_borrowed); }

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
  std::optional<KLOVDynamicArray<Point>> _array;
  std::span<Point> _borrowed;  ///< The entries while there is no array.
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
