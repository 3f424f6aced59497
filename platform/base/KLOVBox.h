#pragma once

#include <algorithm>

#include "base/KLOVPoint.h"
#include "base/KLOVResult.h"
#include "base/gk_def.h"

/// An axis-parallel box. A new box is empty, and both corners of an empty box read as the origin.
template <int N>
class KLOVBox {
 public:
  using Point = klov::detail::PointOf<N>;

  /// Empties the box.
  virtual KLOVResult Reset() {
    _low = _high = Point();
    _isEmpty = true;
    return KLOVResult::Success;
  }

  KLOVBox() = default;
  KLOVBox(const KLOVBox&) = default;
  KLOVBox& operator=(const KLOVBox&) = default;
  virtual ~KLOVBox() = default;

  /// Becomes the box spanned by the two corners; `Contains` then allows for `tolerance`.
  KLOVResult Set(const Point& low, const Point& high, double tolerance) {
    _isEmpty = true;
    _tolerance = tolerance;
    ExtendTo(low);
    ExtendTo(high);
    return KLOVResult::Success;
  }

  void ExtendTo(const Point& point) {
    for (int i = 0; i < N; ++i) {
      _low[i] = _isEmpty ? point[i] : std::min(_low[i], point[i]);
      _high[i] = _isEmpty ? point[i] : std::max(_high[i], point[i]);
    }
    _isEmpty = false;
  }

  bool IsEmpty() const { return _isEmpty; }
  const Point& low() const { return _low; }
  const Point& high() const { return _high; }

  bool Contains(const Point& point) const {
    for (int i = 0; i < N; ++i) {
      if (!(_low[i] - _tolerance <= point[i] && point[i] <= _high[i] + _tolerance)) return false;
    }
    return !_isEmpty;
  }

  /// The distance to the nearest point of the box: 0 inside it.
  double DistanceTo(const Point& point) const {
    Point gap;
    for (int i = 0; i < N; ++i) gap[i] = std::max({_low[i] - point[i], point[i] - _high[i], 0.0});
    return gap.Length();
  }

 private:
  Point _low;
  Point _high;
  double _tolerance = Gk_Def::FuzzPos;
  bool _isEmpty = true;
};

using KLOVBox2D = KLOVBox<2>;
using KLOVBox3D = KLOVBox<3>;
