#pragma once

#include "base/KLOVStreamFormatter.h"

/// The affine map x ↦ scale·x + shift of one parameter.
class Gk_LinMap {
 public:
  /// The identity.
  Gk_LinMap() = default;
  Gk_LinMap(double scale, double shift) : _scale(scale), _shift(shift) {}

  double scale() const { return _scale; }
  double shift() const { return _shift; }
  bool isIdentity() const { return _scale == 1.0 && _shift == 0.0; }

  /// Whether the map reverses the direction.
  bool isNegate() const { return _scale < 0.0; }

  double apply(double x) const { return _scale * x + _shift; }
  double invert(double y) const { return (y - _shift) / _scale; }
  Gk_LinMap inverse() const { return {1.0 / _scale, (0.0 - _shift) / _scale}; }

  /// Turns the map m into x ↦ m(−x).
  void negate() { _scale = -_scale; }

  /// Becomes this ∘ other (`other` runs first), or with `afterThis` other ∘ this.
  Gk_LinMap& compose(const Gk_LinMap& other, bool afterThis) {
    return *this = Gk_LinMap(_scale * other._scale, afterThis ? other.apply(_shift) : apply(other._shift));
  }

 private:
  double _scale = 1.0;
  double _shift = 0.0;
};

inline KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_LinMap& map) {
  out.line("Gk_LinMap : ", map.scale(), " ", map.shift());
  return out;
}
