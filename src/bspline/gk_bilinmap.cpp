#include "bspline/gk_bilinmap.h"

#include <algorithm>
#include <cmath>

#include "base/gk_def.h"
#include "base/gk_func.h"

using klov::detail::check;

namespace {

bool isZero(double x) { return Gk_Func::equal(x, 0.0, Gk_Def::FuzzReal); }

/// `row` applied to the result of `inner`.
Gk_LinMapExt after(const Gk_LinMapExt& row, const Gk_BiLinMap& inner) {
  const Gk_LinMapExt& u = inner.getUMap();
  const Gk_LinMapExt& v = inner.getVMap();
  return {row.uSlope() * u.uSlope() + row.vSlope() * v.uSlope(), row.uSlope() * u.vSlope() + row.vSlope() * v.vSlope(),
          row.apply({u.abscissa(), v.abscissa()})};
}

}  // namespace

bool Gk_LinMapExt::isUMap() const { return !isZero(_uSlope) && isZero(_vSlope); }

bool Gk_LinMapExt::isVMap() const { return isZero(_uSlope) && !isZero(_vSlope); }

bool Gk_LinMapExt::operator==(const Gk_LinMapExt& other) const {
  return isZero(_uSlope - other._uSlope) && isZero(_vSlope - other._vSlope) && isZero(_abscissa - other._abscissa);
}

KLOVPoint2D Gk_BiLinMap::invert(const KLOVPoint2D& mapped) const {
  const double det = checkedDeterminant();
  const double du = mapped[0] - _uRow.abscissa();
  const double dv = mapped[1] - _vRow.abscissa();
  // Noise is judged in the result as well: under a map of small slopes, a small numerator is a real parameter.
  const auto divide = [det](double x) { return isZero(x) && (isZero(det) || isZero(x / det)) ? 0.0 : x / det; };
  return {divide(_vRow.vSlope() * du - _uRow.vSlope() * dv), divide(_uRow.uSlope() * dv - _vRow.uSlope() * du)};
}

Gk_BiLinMap Gk_BiLinMap::inverse() const {
  const double det = checkedDeterminant();
  // As in invert(), a small slope is noise only when what it adds to the result is small as well: it multiplies a
  // mapped coordinate, which changes by as much as that coordinate's own row of slopes, so the inverse of a map of
  // huge slopes keeps its tiny ones.
  const auto reach = [](const Gk_LinMapExt& row) { return std::max(std::abs(row.uSlope()), std::abs(row.vSlope())); };
  const auto denoised = [](double x, double reach) { return isZero(x) && isZero(x * reach) ? 0.0 : x; };
  const auto rowOf = [&](double uSlope, double vSlope) {
    return Gk_LinMapExt(denoised(uSlope / det, reach(_uRow)), denoised(vSlope / det, reach(_vRow)),
                        (0.0 - uSlope * _uRow.abscissa() - vSlope * _vRow.abscissa()) / det);
  };
  return {rowOf(_vRow.vSlope(), -_uRow.vSlope()), rowOf(-_vRow.uSlope(), _uRow.uSlope())};
}

Gk_BiLinMap& Gk_BiLinMap::compose(const Gk_BiLinMap& other, bool afterThis) {
  const Gk_BiLinMap& outer = afterThis ? other : *this;
  const Gk_BiLinMap& inner = afterThis ? *this : other;
  return *this = Gk_BiLinMap(after(outer._uRow, inner), after(outer._vRow, inner));
}

bool Gk_BiLinMap::isCross() const {
  if (_uRow.isUMap() && _vRow.isVMap()) return false;
  return check(_uRow.isVMap() && _vRow.isUMap());
}

double Gk_BiLinMap::checkedDeterminant() const {
  const double det = _uRow.uSlope() * _vRow.vSlope() - _uRow.vSlope() * _vRow.uSlope();
  check(std::abs(det) > Gk_Def::FuzzReal);
  return det;
}

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_BiLinMap&) {
  klov::detail::fail();
  return out;
}
