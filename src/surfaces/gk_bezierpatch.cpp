#include "surfaces/gk_bezierpatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bspline/gk_bezierform.h"
#include "core/KLOVSmallBuffer.h"

namespace klov::detail {

namespace {

using Weighted = Homogeneous<4>;
using Position = std::array<double, 3>;

/// Enough for ordinary degrees; higher ones take the heap.
constexpr std::size_t kInlinePoints = 16;

double dot(const Position& a, const Position& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double squaredDistance(const Position& a, const Position& b) {
  const Position d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return dot(d, d);
}

/// Gives `visit` the terms that the tangent of a rational patch sums with factors never negative, until `visit` says
/// false; then false. `at(k, line)` is the Cartesian point k along the tangent on a line across it, `weight` its
/// weight. For S = H / w, the tangent's direction is that of Hu·w − H·wu, which sums the terms
///   w_ij·w_kl·B_j·B_l·(B_i′·B_k − B_i·B_k′)·(P_ij − P_kl),   i > k along the tangent, j and l across it,
/// whose middle factor is never negative, since B_i / B_k grows. The terms of (j, l) and (l, j) share their factors,
/// and together step along the tangent even where one of them steps mostly across.
template <class At, class Weight, class Visit>
bool eachRationalGenerator(int degree, int lines, const At& at, const Weight& weight, const Visit& visit) {
  for (int i = 1; i <= degree; ++i) {
    for (int k = 0; k < i; ++k) {
      for (int j = 0; j < lines; ++j) {
        for (int l = j; l < lines; ++l) {
          const Position& toFirst = at(i, j);
          const Position& fromFirst = at(k, l);
          const Position& toSecond = at(i, l);
          const Position& fromSecond = at(k, j);
          const double a = weight(i, j) * weight(k, l);
          const double b = weight(i, l) * weight(k, j);
          Position term;
          for (int c = 0; c < 3; ++c) term[c] = a * (toFirst[c] - fromFirst[c]) + b * (toSecond[c] - fromSecond[c]);
          if (!visit(term)) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

BezierPatch::BezierPatch(int uDegree, int vDegree, const Gk_Span& span)
    : _uDegree(uDegree),
      _vDegree(vDegree),
      _span(span),
      _points(static_cast<std::size_t>(uDegree + 1) * (vDegree + 1)) {}

BezierPatch::BezierPatch(const KLOVBSplineNetDef3D& net, int i, int j)
    : BezierPatch(net.uDegree(), net.vDegree(),
                  {{net.uKnots().brk(i), net.uKnots().brk(i + 1)}, {net.vKnots().brk(j), net.vKnots().brk(j + 1)}}) {
  const int firstRow = net.uKnots().knotIndex(i) - _uDegree + 1;
  const int firstColumn = net.vKnots().knotIndex(j) - _vDegree + 1;
  for (int a = 0; a <= _uDegree; ++a) {
    for (int b = 0; b <= _vDegree; ++b) {
      const std::span<const double> components = net.controlPoint(firstRow + a, firstColumn + b).Components();
      std::copy(components.begin(), components.end(), _points[index(a, b)].weighted.begin());
    }
  }
  for (const bool alongU : {true, false}) {
    const int degree = alongU ? _uDegree : _vDegree;
    SmallBuffer<Weighted, kInlinePoints> line(degree + 1);
    for (int other = 0; other <= (alongU ? _vDegree : _uDegree); ++other) {
      for (int k = 0; k <= degree; ++k) line[k] = _points[along(alongU, k, other)].weighted;
      toBezier<4>(alongU ? net.uKnots() : net.vKnots(), alongU ? i : j, line.elements());
      for (int k = 0; k <= degree; ++k) _points[along(alongU, k, other)].weighted = line[k];
    }
  }
  place();
}

KLOVPoint3D BezierPatch::corner(int k) const {
  const Position& position = _points[index(k == 1 || k == 2 ? _uDegree : 0, k >= 2 ? _vDegree : 0)].position;
  return {position[0], position[1], position[2]};
}

std::array<BezierPatch, 2> BezierPatch::split(bool alongU) const {
  const Gk_Domain& cut = alongU ? _span.uDomain() : _span.vDomain();
  const double middle = cut.locate(0.5);
  const auto spanOf = [&](double low, double high) {
    return alongU ? Gk_Span({low, high}, _span.vDomain()) : Gk_Span(_span.uDomain(), {low, high});
  };
  std::array<BezierPatch, 2> halves{BezierPatch(_uDegree, _vDegree, spanOf(cut.low(), middle)),
                                    BezierPatch(_uDegree, _vDegree, spanOf(middle, cut.high()))};

  const int degree = alongU ? _uDegree : _vDegree;
  SmallBuffer<Weighted, kInlinePoints> work(degree + 1);
  SmallBuffer<Weighted, kInlinePoints> low(degree + 1);
  SmallBuffer<Weighted, kInlinePoints> high(degree + 1);
  for (int line = 0; line <= (alongU ? _vDegree : _uDegree); ++line) {
    for (int k = 0; k <= degree; ++k) work[k] = _points[along(alongU, k, line)].weighted;
    halveBezier(work.elements(), low.elements(), high.elements());
    for (int k = 0; k <= degree; ++k) {
      halves[0]._points[along(alongU, k, line)].weighted = low[k];
      halves[1]._points[along(alongU, k, line)].weighted = high[k];
    }
  }
  for (BezierPatch& half : halves) half.place();
  return halves;
}

double BezierPatch::distanceFloor(const KLOVPoint3D& p, std::span<const KLOVPoint3D> directions) const {
  if (!_isPositive) return 0.0;
  Position low = _points[0].position;
  Position high = low;
  for (const Point& point : _points) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], point.position[i]);
      high[i] = std::max(high[i], point.position[i]);
    }
  }
  Position gap;
  for (int i = 0; i < 3; ++i) gap[i] = std::max({low[i] - p[i], p[i] - high[i], 0.0});
  double floor = std::sqrt(dot(gap, gap));
  for (const KLOVPoint3D& direction : directions) {
    const Position toward{direction[0], direction[1], direction[2]};
    double beyond = std::numeric_limits<double>::infinity();
    for (const Point& point : _points) beyond = std::min(beyond, dot(toward, point.position));
    floor = std::max(floor, beyond - dot(toward, {p[0], p[1], p[2]}));
  }
  return floor;
}

double BezierPatch::distanceCeiling(const KLOVPoint3D& p) const {
  if (!_isPositive) return std::numeric_limits<double>::infinity();
  double farthest = 0.0;
  for (const Point& point : _points) farthest = std::max(farthest, squaredDistance(point.position, {p[0], p[1], p[2]}));
  return std::sqrt(farthest);
}

std::optional<std::pair<KLOVPoint3D, double>> BezierPatch::tangentCone(bool alongU) const {
  const int degree = alongU ? _uDegree : _vDegree;
  const int lines = (alongU ? _vDegree : _uDegree) + 1;
  if (!_isPositive || degree == 0) return std::nullopt;
  const auto at = [&](int k, int line) -> const Position& { return _points[along(alongU, k, line)].position; };
  const auto difference = [](const Position& a, const Position& b) -> Position {
    return {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  };
  Position axis{0.0, 0.0, 0.0};
  for (int line = 0; line < lines; ++line) {
    const Position chord = difference(at(0, line), at(degree, line));
    for (int i = 0; i < 3; ++i) axis[i] += chord[i];
  }
  const double length = std::sqrt(dot(axis, axis));
  if (!(length > 0.0)) return std::nullopt;
  for (double& component : axis) component /= length;

  double leastSquaredCosine = 1.0;
  const auto widen = [&](const Position& generator) {
    const double squaredLength = dot(generator, generator);
    if (squaredLength == 0.0) return true;
    const double forward = dot(generator, axis);
    leastSquaredCosine = std::min(leastSquaredCosine, forward * forward / squaredLength);
    return forward > 0.0;
  };
  if (_isPolynomial) {
    // The tangent is a sum, with factors that are never negative, of the differences of neighbours on a line.
    for (int k = 0; k < degree; ++k) {
      for (int line = 0; line < lines; ++line) {
        if (!widen(difference(at(k, line), at(k + 1, line)))) return std::nullopt;
      }
    }
  } else {
    const auto weight = [&](int k, int line) { return _points[along(alongU, k, line)].weighted[3]; };
    if (!eachRationalGenerator(degree, lines, at, weight, widen)) return std::nullopt;
  }
  return std::pair(KLOVPoint3D(axis[0], axis[1], axis[2]), std::sqrt((1.0 - leastSquaredCosine) / leastSquaredCosine));
}

std::optional<BezierPatch::NormalCone> BezierPatch::normalCone() const {
  const auto u = tangentCone(true);
  const auto v = tangentCone(false);
  if (!u || !v) return std::nullopt;
  // With the tangents scaled to x = a + r and y = b + s, r and s across the axes a and b and no longer than the
  // tangents of the cones' half angles, x × y strays from a × b by at most |r| + |s| + |r|·|s|.
  const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(u->first, v->first);
  const double sine = normal.Length();
  const double stray = u->second + v->second + u->second * v->second;
  if (!(stray < sine)) return std::nullopt;
  return NormalCone{normal / sine, stray / sine};
}

void BezierPatch::place() {
  for (Point& point : _points) {
    _isPositive = _isPositive && point.weighted[3] > 0.0;
    _isPolynomial = _isPolynomial && point.weighted[3] == _points[0].weighted[3];
    const double scale = 1.0 / point.weighted[3];
    point.position = {point.weighted[0] * scale, point.weighted[1] * scale, point.weighted[2] * scale};
  }
}

double BezierPatch::thickness(bool alongU) const {
  const int degree = alongU ? _uDegree : _vDegree;
  const auto at = [&](int k, int line) -> const Position& { return _points[along(alongU, k, line)].position; };
  double thickest = 0.0;
  for (int line = 0; line <= (alongU ? _vDegree : _uDegree); ++line) {
    for (int k = 1; k < degree; ++k) {
      const Position onChord = mix(at(0, line), at(degree, line), static_cast<double>(k) / degree);
      thickest = std::max(thickest, squaredDistance(at(k, line), onChord));
    }
  }
  return std::sqrt(thickest);
}

}  // namespace klov::detail
