#include "bspline/gk_span.h"

using klov::detail::check;

namespace {

/// The values that `row` takes between the low and the high corner of `span`.
Gk_Domain imageOf(const Gk_Span& span, const Gk_LinMapExt& row) {
  // A row that reads one coordinate must not touch the other, which may be unset or infinite.
  const Gk_Domain u = row.isVMap() ? Gk_Domain(0.0, 0.0) : span.uDomain();
  const Gk_Domain v = row.isUMap() ? Gk_Domain(0.0, 0.0) : span.vDomain();
  if (!u.isSet() || !v.isSet()) return {};
  const double fromLow = row.apply({u.low(), v.low()});
  const double fromHigh = row.apply({u.high(), v.high()});
  return fromLow <= fromHigh ? Gk_Domain(fromLow, fromHigh) : Gk_Domain(fromHigh, fromLow);
}

}  // namespace

Gk_Span::Gk_Span(const double* u, const double* v) {
  if (check(u && v)) *this = {Gk_Domain(u[0], u[1]), Gk_Domain(v[0], v[1])};
}

void Gk_Span::GetDoubles(double* u, double* v) const {
  if (!check(u && v)) return;
  u[0] = _u.low();
  u[1] = _u.high();
  v[0] = _v.low();
  v[1] = _v.high();
}

KLOVPoint2D Gk_Span::corner(int i) const {
  if (!klov::detail::isIndex(i, 4)) return {};
  return {i == 1 || i == 2 ? _u.high() : _u.low(), i >= 2 ? _v.high() : _v.low()};
}

bool Gk_Span::extend(const Gk_Span& other) {
  const bool inU = _u.extend(other._u);
  return _v.extend(other._v) || inU;
}

bool Gk_Span::extend(const KLOVPoint2D& uv) { return extend(Gk_Span({uv[0], uv[0]}, Gk_Domain(uv[1], uv[1]))); }

void Gk_Span::apply(const Gk_BiLinMap& map) { *this = {imageOf(*this, map.getUMap()), imageOf(*this, map.getVMap())}; }
