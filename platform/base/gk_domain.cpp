#include "base/gk_domain.h"

#include <algorithm>
#include <utility>

#include "base/gk_func.h"

bool Gk_Domain::isContained(const Gk_Domain& other) const {
  return other.isSet() && isContained(other._low) && isContained(other._high);
}

bool Gk_Domain::isInside(const Gk_Domain& other) const {
  return other.isSet() && isInside(other._low) && isInside(other._high);
}

bool Gk_Domain::isSame(const Gk_Domain& other, double tol) const {
  if (tol < 0.0) tol = _tolerance;
  const auto agree = [tol](double a, double b) { return a == b || Gk_Func::equal(a, b, tol); };
  return _endCondition == other._endCondition && agree(_low, other._low) && agree(_high, other._high);
}

double Gk_Domain::principalParam(double x) const {
  if (isContained(x) || !isProper() || !std::isfinite(x - _low)) return x;
  const double offset = std::fmod(x - _low, length());
  return stick(_low + (offset < 0.0 ? offset + length() : offset));
}

Gk_LinMap Gk_Domain::mapTo(const Gk_Domain& other) const {
  const double scale = length() == 0.0 ? 1.0 : other.length() / length();
  return {scale, other._low - scale * _low};
}

Gk_Domain Gk_Domain::intersection(const Gk_Domain& other) const {
  const double low = std::max(_low, other._low);
  const double high = std::min(_high, other._high);
  const bool meet = isSet() && other.isSet() && Gk_Func::lesseq(low, high, _tolerance);
  return {meet ? Bounded : Unset, low, std::max(low, high), _tolerance};
}

Gk_Domain Gk_Domain::operator-() const { return {_endCondition, -_high, -_low, _tolerance}; }

Gk_Domain& Gk_Domain::apply(const Gk_LinMap& map) {
  if (!isSet()) return *this;
  _low = map.apply(_low);
  _high = map.apply(_high);
  if (map.isNegate()) std::swap(_low, _high);
  return *this;
}

bool Gk_Domain::extend(double x) {
  if (isSet() && !(x < _low) && !(x > _high)) return false;
  *this = isSet() ? Gk_Domain(std::min(_low, x), std::max(_high, x), _tolerance) : Gk_Domain(x, x, _tolerance);
  return true;
}

bool Gk_Domain::extend(const Gk_Domain& other) {
  if (!other.isSet()) return false;
  const bool byLow = extend(other._low);
  return extend(other._high) || byLow;
}
