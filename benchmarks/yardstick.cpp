/*
 * Evaluates rational B-splines from flat arrays of knots and homogeneous points. The constructors
 * copy the definition into these arrays, and `eval` then only reads them. `basisAt` finds the span
 * and its basis values, `accumulate` adds up the weighted points, and `project` divides by the
 * weight once at the end.
 */
#include "yardstick.h"

#include <algorithm>

namespace yardstick {
namespace {

// The arrays on the stack hold degree + 1 values, so the degree may be at most 31.
constexpr int kMaxOrder = 32;

/// Fills the degree + 1 basis values at `t` and returns the first control point that they weigh.
int basisAt(const Direction& direction, double t, double* values) {
  const int p = direction.degree;
  const double* u = direction.knots.data();
  // Searching only the inner knots keeps the span between `p` and `count - 1`. With degree 3, five
  // points and knots 0 0 0 0 1 2 2 2 2, both t = 1 and t = 2 give span 4, so the end of the domain
  // belongs to the last span.
  const int span = static_cast<int>(std::upper_bound(u + p + 1, u + direction.count, t) - u) - 1;

  double left[kMaxOrder];
  double right[kMaxOrder];
  values[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - u[span + 1 - j];
    right[j] = u[span + j] - t;
    double saved = 0.0;
    // Raises the degree in place, with `saved` carrying the part of each old value that belongs to
    // the next new one. In a span from 0 to 1, t = 0.25 gives 0.75 and 0.25 for degree 1.
    for (int r = 0; r < j; ++r) {
      const double share = values[r] / (right[r + 1] + left[j - r]);
      values[r] = saved + right[r + 1] * share;
      saved = left[j - r] * share;
    }
    values[j] = saved;
  }
  return span - p;
}

void accumulate(Homogeneous& sum, const Homogeneous& point, double factor) {
  for (int c = 0; c < 4; ++c) sum[c] += factor * point[c];
}

Point project(const Homogeneous& point) { return {point[0] / point[3], point[1] / point[3], point[2] / point[3]}; }

void append(std::vector<Homogeneous>& points, const KLOVPolygonWeight3D& polygon) {
  for (const KLOVWeightPoint3D& point : polygon) {
    std::copy_n(point.Components().begin(), 4, points.emplace_back().begin());
  }
}

}  // namespace

Direction::Direction(const Gk_Partition& partition) : degree(partition.degree()), count(partition.n_points()) {
  const KLOVDynamicArray<double> full = partition.knotList(true);
  knots.assign(full.begin(), full.end());
}

Curve::Curve(const KLOVBSplineDef3D& def) : _t(def.knots()) { append(_points, def.controlPoints()); }

Point Curve::eval(double t) const {
  double basis[kMaxOrder];
  const int first = basisAt(_t, t, basis);
  Homogeneous sum{};
  for (int i = 0; i <= _t.degree; ++i) accumulate(sum, _points[first + i], basis[i]);
  return project(sum);
}

Surface::Surface(const KLOVBSplineNetDef3D& def) : _u(def.uKnots()), _v(def.vKnots()) {
  // Rows lie end to end, so each needs `_v.count` points for the index in `eval` to hold.
  for (const KLOVPolygonWeight3D& row : def.controlNet()) append(_points, row);
}

Point Surface::eval(double u, double v) const {
  double uBasis[kMaxOrder];
  double vBasis[kMaxOrder];
  const int uFirst = basisAt(_u, u, uBasis);
  const int vFirst = basisAt(_v, v, vBasis);
  Homogeneous sum{};
  for (int i = 0; i <= _u.degree; ++i) {
    // With five columns, `uFirst` 1 and `vFirst` 2, the rows start at 7, 12 and so on.
    const int rowStart = (uFirst + i) * _v.count + vFirst;
    Homogeneous row{};
    for (int j = 0; j <= _v.degree; ++j) accumulate(row, _points[rowStart + j], vBasis[j]);
    accumulate(sum, row, uBasis[i]);
  }
  return project(sum);
}

}  // namespace yardstick
