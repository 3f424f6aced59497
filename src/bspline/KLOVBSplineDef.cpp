/*
 * Evaluates and edits B-spline curves in two and three dimensions. Evaluation checks the
 * definition and the parameter, builds the basis of the span at t, and blends the control points
 * from the basis's first index on with its rows. The base class holds the knots and gives
 * do-nothing defaults for what only editable curves can do; the curve template adds the control
 * points and keeps them in step with the knots.
 */
#include "bspline/KLOVBSplineDef.h"

#include <algorithm>
#include <cmath>

#include "bspline/KLOVControlPoints.h"
#include "bspline/KLOVPolygonUtil.h"
#include "bspline/gk_basisfunction.h"

void KLOVBSplineDef::reverse() { _knots.reverse(); }

void KLOVBSplineDef::makePeriodic() {}

void KLOVBSplineDef::makeOpen(double, double) {}

void KLOVBSplineDef::dump(KLOVStreamFormatter& out) const {
  out.line("#Periodicity : ", _periodic ? 1 : 0);
  out << _knots;
}

KLOVPolygon* KLOVBSplineDef::GetHelperPolygon(int) { return nullptr; }

KLOVPolygon* KLOVBSplineDef::GetControlPolygonCopy() { return nullptr; }

void KLOVBSplineDef::SetControlPolygon(const KLOVPolygon*) {}

// A reference has to refer to something, so a spare element stands in for the control point.
const KLOVPoint& KLOVBSplineDef::GetPoint(int) { return klov::detail::spareElement<KLOVWeightPoint3D>(); }

void KLOVBSplineDef::SetPoint(int, KLOVPoint&) {}

void KLOVBSplineDef::InsertPoint(int, KLOVPoint&) {}

void KLOVBSplineDef::ReleasePolygon(KLOVPolygon*) {}

void KLOVBSplineDef::apply(Gk_LinMap map) {
  // A reversing map runs in two steps: reverse() takes t to −t, then the negated map takes that to
  // its place. For x ↦ −2x + 3, t = 1 goes to −1 and then to 2·(−1) + 3 = 1, as the map itself
  // gives. The call is virtual, so a curve's control points turn too.
  if (map.isNegate()) {
    // The partition refuses such a map itself, but only after the reversal.
    if (!klov::detail::check(klov::detail::keepsBreaksApart(_knots, map))) return;
    map.negate();
    reverse();
  }
  _knots.apply(map);
}

namespace klov::detail {

template <int N>
BSplineCurveDef<N>::BSplineCurveDef(int degree, int nPoints, const double* points, int nBreaks, const double* breaks,
                                    const int* mults, const double* weights, bool periodic)
    : BSplineCurveDef(Gk_Partition(degree, breaks, nBreaks, mults, nBreaks, false, Gk_Def::FuzzKnot), nPoints, points,
                      weights, periodic) {}

template <int N>
BSplineCurveDef<N>::BSplineCurveDef(const Gk_Partition& knots, int nPoints, const double* points, const double* weights,
                                    bool periodic) {
  // Nothing is assigned until both checks have passed, so a failure leaves the definition as
  // default-constructed.
  if (!check(points && fitsKnots(knots, nPoints))) return;
  const std::optional<Polygon> polygon = readPolygon<N>(points, weights, 0, nPoints);
  if (check(polygon.has_value())) *this = BSplineCurveDef(knots, *polygon, periodic);
}

template <int N>
bool BSplineCurveDef<N>::isRational() const {
  return Gk_PolygonUtil::checkRationality(_points);
}

template <int N>
void BSplineCurveDef<N>::Detach() {
  knots().Detach();
  _points.Detach();
}

template <int N>
WeightPointOf<N> BSplineCurveDef<N>::eval(double t) const {
  if (!check(isWellFormed() && std::isfinite(t))) return {};
  const SpanBasis basis(knots(), t);
  return blend(_points.begin() + basis.first(), basis.row(0), basis.count());
}

template <int N>
KLOVDynamicArray<WeightPointOf<N>> BSplineCurveDef<N>::evalDeriv(double t, int n) const {
  // The order is checked before it sizes the array; a refused one gives an empty array.
  if (!check(isOrder(n))) return {};
  KLOVDynamicArray<WeightPoint> derivatives(n + 1, WeightPoint());
  evalDeriv(t, derivatives.elements());
  return derivatives;
}

template <int N>
void BSplineCurveDef<N>::evalDeriv(double t, std::span<WeightPoint> derivatives) const {
  if (derivatives.empty()) return;
  int order = 0;
  if (check(isWellFormed() && std::isfinite(t))) {
    const SpanBasis basis(knots(), t, static_cast<int>(derivatives.size()) - 1);
    const WeightPoint* points = _points.begin() + basis.first();
    // Orders above the one that the basis supplies are left to the fill at the end, which sets
    // them to zero.
    order = basis.order();
    derivatives[0] = blend(points, basis.row(0), basis.count());
    // The derivatives of the basis add up to zero, so offsets from one control point may stand for the points: they
    // keep the digits that large coordinates would take, and equal weights give a weight of exactly 0.
    const bool isPlain = areOfWeight(points, basis.count(), points[0].GetWeight());
    for (int k = 1; k <= order; ++k) {
      WeightPoint sum(0.0);
      // Starts at 1, since the offset of point 0 from itself is 0.
      for (int i = 1; i < basis.count(); ++i) sum += (points[i] - points[0]) * basis.row(k)[i];
      if (isPlain) sum.SetWeight(0.0);
      derivatives[k] = sum;
    }
  } else {
    derivatives[0] = WeightPoint();
  }
  std::fill(derivatives.begin() + order + 1, derivatives.end(), WeightPoint(0.0));
}

template <int N>
void BSplineCurveDef<N>::adjustError(double t, const WeightPoint& error) {
  if (!check(isWellFormed() && std::isfinite(t))) return;
  const SpanBasis basis(knots(), t);
  const double squaredNorm = basis.squaredNorm();
  // Each point moves by error · bᵢ / Σb², so the curve at t moves by error · Σb² / Σb² = error.
  // With two basis values of 0.5 the squared norm is 0.5, and both points move by the whole error.
  const WeightPoint step = error / squaredNorm;
  // Tested before the first point is written. An infinite norm would give a finite step of 0, so
  // the norm needs a test of its own.
  if (!check(std::isfinite(squaredNorm) && step.IsFinite())) return;
  for (int i = 0; i < basis.count(); ++i) _points[basis.first() + i] += step * basis.row(0)[i];
}

template <int N>
void BSplineCurveDef<N>::reverse() {
  _points.reverse();
  // The qualified call turns the knots; an unqualified one would call this override again.
  KLOVBSplineDef::reverse();
}

template <int N>
void BSplineCurveDef<N>::dump(KLOVStreamFormatter& out) const {
  out.line(N == 2 ? "#KLOVBSplineDef2D :" : "#KLOVBSplineDef3D :");
  const KLOVStreamFormatter::Indent indent(out);
  KLOVBSplineDef::dump(out);
  _points.Dump(out);
}

// The member templates are defined in this source only, and the header declares these two
// instantiations extern.
template class BSplineCurveDef<2>;
template class BSplineCurveDef<3>;

}  // namespace klov::detail
