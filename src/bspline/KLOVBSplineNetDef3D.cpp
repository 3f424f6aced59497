#include "bspline/KLOVBSplineNetDef3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <type_traits>

#include "bspline/KLOVControlPoints.h"
#include "bspline/KLOVPolygonUtil.h"
#include "bspline/gk_basisfunction.h"

using klov::detail::areOfWeight;
using klov::detail::blend;
using klov::detail::check;
using klov::detail::keepsBreaksApart;
using klov::detail::SpanBasis;

namespace {

using Pole = KLOVBSplineNetDef3D::Pole;

Pole poleOf(bool first, bool last) {
  return static_cast<Pole>((first ? Pole::FirstPole : Pole::NoPole) | (last ? Pole::LastPole : Pole::NoPole));
}

Pole reversed(Pole pole) {
  return pole == Pole::UndeterminedPole ? pole : poleOf((pole & Pole::LastPole) != 0, (pole & Pole::FirstPole) != 0);
}

bool rowsSharePoints(const KLOVPolygonNetWeight3D& net) {
  klov::detail::SmallBuffer<const void*, 64> buffer(net.size());
  const auto starts = buffer.elements();
  std::transform(net.begin(), net.end(), starts.begin(), [](const KLOVPolygonWeight3D& row) { return row.begin(); });
  std::sort(starts.begin(), starts.end(), std::less<>());
  return std::adjacent_find(starts.begin(), starts.end()) != starts.end();
}

/// How the control points of a patch are moved before they are blended: by `shift` for each unit of their weight,
/// and lightened by `lighter`, whose weighted coordinates are 0.
struct Move {
  KLOVWeightPoint3D shift;
  KLOVWeightPoint3D lighter;

  KLOVWeightPoint3D of(const KLOVWeightPoint3D& point) const { return point - shift * point.GetWeight() - lighter; }
};

/// Blends each of `rows`, its points moved by `move`, along v for the orders 0 … `Orders` − 1 into `columns`, one
/// order after another. A fixed count of orders keeps the sums of a row at hand.
template <std::size_t Orders>
void blendMovedRowsOf(std::span<const KLOVPolygonWeight3D> rows, const SpanBasis& v, const Move& move,
                      std::span<KLOVWeightPoint3D> columns) {
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    const KLOVWeightPoint3D* row = rows[i].begin() + v.first();
    std::array<KLOVWeightPoint3D, Orders> sums;
    sums.fill(KLOVWeightPoint3D(0.0));
    for (int j = 0; j < v.count(); ++j) {
      const KLOVWeightPoint3D moved = move.of(row[j]);
      for (std::size_t l = 0; l < Orders; ++l) sums[l] += moved * v.row(static_cast<int>(l))[j];
    }
    for (std::size_t l = 0; l < Orders; ++l) columns[l * count + i] = sums[l];
  }
}

/// The same for every order of `v`.
void blendMovedRows(std::span<const KLOVPolygonWeight3D> rows, const SpanBasis& v, const Move& move,
                    std::span<KLOVWeightPoint3D> columns) {
  switch (v.order()) {
    case 0:
      return blendMovedRowsOf<1>(rows, v, move, columns);
    case 1:
      return blendMovedRowsOf<2>(rows, v, move, columns);
    case 2:
      return blendMovedRowsOf<3>(rows, v, move, columns);
    default:
      break;
  }
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    const KLOVWeightPoint3D* row = rows[i].begin() + v.first();
    for (int l = 0; l <= v.order(); ++l) columns[l * count + i] = KLOVWeightPoint3D(0.0);
    for (int j = 0; j < v.count(); ++j) {
      const KLOVWeightPoint3D moved = move.of(row[j]);
      for (int l = 0; l <= v.order(); ++l) columns[l * count + i] += moved * v.row(l)[j];
    }
  }
}

}  // namespace

void KLOVBSplineDefPolygon3D::Detach() {
  knots().Detach();
  _rows.Detach();
}

bool KLOVBSplineDefPolygon3D::isRational() const { return Gk_PolygonUtil::checkRationality(_rows); }

void KLOVBSplineDefPolygon3D::reverse() {
  _rows.reverse();
  KLOVBSplineDef::reverse();
}

void KLOVBSplineDefPolygon3D::dump(KLOVStreamFormatter& out) const {
  out.line("#KLOVBSplineDefPolygon3D :");
  const KLOVStreamFormatter::Indent indent(out);
  KLOVBSplineDef::dump(out);
  _rows.Dump(out);
}

KLOVBSplineNetDef3D::KLOVBSplineNetDef3D(const Gk_Partition& u, const Gk_Partition& v,
                                         const KLOVPolynetWeightPoint3D& net, bool uPeriodic, bool vPeriodic,
                                         Pole uPole, Pole vPole, bool collapse)
    : KLOVBSplineDefPolygon3D(u, net, uPeriodic),
      _vPeriodic(vPeriodic),
      _vKnots(v.SharesWith(u) ? v.Copy() : v),
      _uPole(uPole),
      _vPole(vPole) {
  // A net that is closed by adding its first row again would have those points reversed and transformed twice.
  if (rowsSharePoints(net)) Detach();
  if (uDegree() != 0 && vDegree() != 0) setPoles(collapse, Gk_Def::FuzzPos);
}

KLOVBSplineNetDef3D::KLOVBSplineNetDef3D(const KLOVBSplineDefPolygon3D& uDef, bool vPeriodic, const Gk_Partition& v)
    : KLOVBSplineNetDef3D(uDef.knots(), v, uDef.controlPoints(), uDef.isPeriodic(), vPeriodic) {}

KLOVBSplineNetDef3D::KLOVBSplineNetDef3D(int uDegree, int vDegree, int uCount, int vCount, const double* points,
                                         const double* weights, int nUBreaks, const double* uBreaks, const int* uMults,
                                         int nVBreaks, const double* vBreaks, const int* vMults, bool uPeriodic,
                                         bool vPeriodic, bool collapse) {
  const Gk_Partition u(uDegree, uBreaks, nUBreaks, uMults, nUBreaks, false, Gk_Def::FuzzKnot);
  const Gk_Partition v(vDegree, vBreaks, nVBreaks, vMults, nVBreaks, false, Gk_Def::FuzzKnot);
  if (!check(points && klov::detail::fitsKnots(u, uCount) && klov::detail::fitsKnots(v, vCount))) return;

  KLOVPolynetWeightPoint3D net;
  for (std::ptrdiff_t i = 0; i < uCount; ++i) {
    const auto row = klov::detail::readPolygon<3>(points, weights, i * vCount, vCount);
    if (!check(row.has_value())) return;
    net.add(*row);
  }
  *this = KLOVBSplineNetDef3D(u, v, net, uPeriodic, vPeriodic, UndeterminedPole, UndeterminedPole, collapse);
}

KLOVBSplineNetDef3D KLOVBSplineNetDef3D::Copy() const {
  return {KLOVBSplineDefPolygon3D::Copy(), _vPeriodic, _vKnots.Copy()};
}

void KLOVBSplineNetDef3D::Detach() {
  KLOVBSplineDefPolygon3D::Detach();
  _vKnots.Detach();
}

bool KLOVBSplineNetDef3D::isVRational() const { return Gk_PolygonUtil::checkCrossRationality(controlNet()); }

void KLOVBSplineNetDef3D::reverse() {
  KLOVBSplineDefPolygon3D::reverse();
  _uPole = reversed(_uPole);
}

void KLOVBSplineNetDef3D::reverseV() {
  for (KLOVPolygonWeight3D& row : controlNet()) row.reverse();
  _vKnots.reverse();
  _vPole = reversed(_vPole);
}

KLOVBSplineNetDef3D KLOVBSplineNetDef3D::transpose() const {
  const KLOVPolynetWeightPoint3D net = KLOVPolynetWeightPoint3D(controlNet()).transpose();
  return {_vKnots.Copy(), uKnots().Copy(), net, _vPeriodic, isUPeriodic(), _vPole, _uPole, false};
}

KLOVBSplineNetDef3D KLOVBSplineNetDef3D::apply(const Gk_BiLinMap& map) {
  const bool cross = map.isCross();
  const Gk_LinMap uMap = cross ? map.getUMap().getVMap() : map.getUMap().getUMap();
  Gk_LinMap vMap = cross ? map.getVMap().getUMap() : map.getVMap().getVMap();
  if (!check(keepsBreaksApart(cross ? _vKnots : uKnots(), uMap) &&
             keepsBreaksApart(cross ? uKnots() : _vKnots, vMap))) {
    return *this;
  }
  if (cross) *this = transpose();
  KLOVBSplineDef::apply(uMap);
  if (vMap.isNegate()) {
    vMap.negate();
    reverseV();
  }
  _vKnots.apply(vMap);
  return *this;
}

void KLOVBSplineNetDef3D::setPoles(bool collapse, double tol) {
  _uPole = _vPole = NoPole;
  if (vSize() == 0 || !controlNet().isRectangular()) return;
  const auto detect = [&](auto isCollapsed, int count) {
    const bool first = isCollapsed(controlNet(), 0, collapse, tol);
    return poleOf(first, isCollapsed(controlNet(), count - 1, collapse, tol));
  };
  if (isVClampedEnds()) _vPole = detect(KLOVPolynetUtil::isVPlgnCollapsed, vSize());
  if (isUClampedEnds()) _uPole = detect(KLOVPolynetUtil::isUPlgnCollapsed, uSize());
}

KLOVWeightPoint3D KLOVBSplineNetDef3D::eval(const KLOVPoint2D& uv) const {
  if (!checkEvaluable(uv)) return {};
  const SpanBasis u(uKnots(), uv[0]);
  const SpanBasis v(_vKnots, uv[1]);
  if (!checkRowLengths(u.first(), u.count())) return {};

  const KLOVPolygonWeight3D* rows = controlNet().begin() + u.first();
  KLOVWeightPoint3D sum(0.0);
  for (int i = 0; i < u.count(); ++i) sum += blend(rows[i].begin() + v.first(), v.row(0), v.count()) * u.row(0)[i];
  return sum;
}

KLOVMatrixOfKLOVWeightPoint3D KLOVBSplineNetDef3D::evalDeriv(const KLOVPoint2D& uv, int n) const {
  if (!check(klov::detail::isOrder(n))) return {};
  KLOVMatrixOfKLOVWeightPoint3D derivatives(n + 1, n + 1);
  evalDeriv(uv, n, derivatives.elements());
  return derivatives;
}

void KLOVBSplineNetDef3D::evalDeriv(const KLOVPoint2D& uv, int n, std::span<KLOVWeightPoint3D> derivatives) const {
  KLOVPoint3D origin;
  evalDerivAbout(uv, n, derivatives, origin);
  if (derivatives.size() != (static_cast<std::size_t>(n) + 1) * (static_cast<std::size_t>(n) + 1)) return;
  // Moving the net by origin adds origin · w to w·S, and so origin times the weight's derivative to each derivative.
  for (KLOVWeightPoint3D& derivative : derivatives) {
    derivative.SetWeightedCoords(derivative.GetWeightedCoords() + origin * derivative.GetWeight());
  }
}

void KLOVBSplineNetDef3D::evalDerivAbout(const KLOVPoint2D& uv, int n, std::span<KLOVWeightPoint3D> derivatives,
                                         KLOVPoint3D& origin) const {
  origin = KLOVPoint3D();
  const std::size_t side = static_cast<std::size_t>(n) + 1;
  if (!check(n >= 0 && derivatives.size() == side * side)) return;
  std::fill(derivatives.begin(), derivatives.end(), KLOVWeightPoint3D(0.0));
  derivatives[0] = KLOVWeightPoint3D();
  if (!checkEvaluable(uv)) return;
  const SpanBasis u(uKnots(), uv[0], n);
  const SpanBasis v(_vKnots, uv[1], n);
  if (!checkRowLengths(u.first(), u.count())) return;

  // The patch is taken about the corner control point that weighs most at uv, each weight less that point's: since
  // the derivatives of the basis add up to zero, the differences stand for the points and keep their digits, and equal
  // weights give derivatives of weight exactly 0. Beside an edge collapsed to a point that corner is the point, which
  // then gives the edge differences of exactly 0, as long as its weighted coordinates are its weights times it.
  const auto nearer = [](const SpanBasis& basis) {
    return basis.row(0)[0] >= basis.row(0)[basis.count() - 1] ? 0 : basis.count() - 1;
  };
  const KLOVPolygonWeight3D* rows = controlNet().begin() + u.first();
  const KLOVWeightPoint3D& corner = rows[nearer(u)][v.first() + nearer(v)];
  const double cornerWeight = corner.GetWeight();
  origin = corner.GetCoords();

  // Each point is moved once and blended along v for every order at that; the moves act on all components alike.
  const int count = u.count();
  klov::detail::SmallBuffer<KLOVWeightPoint3D, 64> columns(static_cast<std::size_t>(v.order() + 1) * count);
  const Move move{KLOVWeightPoint3D(origin, 0.0, false), KLOVWeightPoint3D(KLOVPoint3D(), cornerWeight, false)};
  blendMovedRows({rows, static_cast<std::size_t>(count)}, v, move, columns.elements());
  for (int l = 0; l <= v.order(); ++l) {
    for (int k = 0; k <= std::min(n - l, u.order()); ++k) {
      derivatives[k * side + l] = blend(columns.data() + l * count, u.row(k), count);
    }
  }
  derivatives[0].SetWeight(derivatives[0].GetWeight() + cornerWeight);
  // Weights within rounding of each other give 0 too.
  bool isPlain = true;
  for (int i = 0; i < count && isPlain; ++i)
    isPlain = areOfWeight(rows[i].begin() + v.first(), v.count(), cornerWeight);
  if (!isPlain) return;
  for (std::size_t k = 1; k < derivatives.size(); ++k) derivatives[k].SetWeight(0.0);
}

void KLOVBSplineNetDef3D::adjustError(const KLOVPoint2D& uv, const KLOVWeightPoint3D& error) {
  if (!check(isWellFormed() && uv.IsFinite())) return;
  const SpanBasis u(uKnots(), uv[0]);
  const SpanBasis v(_vKnots, uv[1]);
  const double squaredNorm = u.squaredNorm() * v.squaredNorm();
  const KLOVWeightPoint3D step = error / squaredNorm;
  if (!check(std::isfinite(squaredNorm) && step.IsFinite())) return;
  for (int i = 0; i < u.count(); ++i) {
    for (int j = 0; j < v.count(); ++j) {
      controlPoint(u.first() + i, v.first() + j) += step * (u.row(0)[i] * v.row(0)[j]);
    }
  }
}

void KLOVBSplineNetDef3D::dump(KLOVStreamFormatter& out) const {
  out.line("#KLOVBSplineNetDef3D :");
  const KLOVStreamFormatter::Indent indent(out);
  KLOVBSplineDef(_vKnots, _vPeriodic).dump(out);
  KLOVBSplineDefPolygon3D::dump(out);
}

// Evaluation must not walk all rows, so it checks the counts here and the rows that it reads below.
bool KLOVBSplineNetDef3D::checkEvaluable(const KLOVPoint2D& uv) const {
  return check(uKnots().supports(uSize()) && _vKnots.supports(vSize()) && uv.IsFinite());
}

bool KLOVBSplineNetDef3D::checkRowLengths(int first, int count) const {
  const KLOVPolygonWeight3D* rows = controlNet().begin() + first;
  return check(std::all_of(rows, rows + count, [length = vSize()](const auto& row) { return row.size() == length; }));
}
