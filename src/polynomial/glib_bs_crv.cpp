/*
 * Carries a B-spline curve between a definition and flat arrays, and removes knots from those
 * arrays. Both ways in end in `hold`, which needs `_dim` set beforehand because it sizes the point
 * array. For a removal, `_knots` walks its breakpoints together with the points and calls back,
 * through `remover`, into `RemoveCurveKnot`. The number of control points is kept in `_knots`
 * alone, so knots and points have to change together.
 */
#include "polynomial/glib_bs_crv.h"

#include <cstddef>

#include "polynomial/glib_flat_points.h"

using klov::detail::check;
using klov::detail::FlatKnots;
using klov::detail::KnotRemoval;

namespace {

constexpr const char* kSource = "glib_bs_crv";

}  // namespace

template <int N>
void GLIB_BS_Crv::read(const klov::detail::BSplineCurveDef<N>& def) {
  if (!check(def.isWellFormed(), kSource)) return;
  _rational = def.isRational();
  _periodic = def.isPeriodic();
  _dim = _rational ? N + 1 : N;
  std::vector<double> values;
  for (const auto& point : def.controlPoints()) {
    for (int c = 0; c < _dim; ++c) values.push_back(_rational ? point.Components()[c] : point[c]);
  }
  hold(FlatKnots(def.knots()), values.data());
}

template <int N>
klov::detail::BSplineDefOf<N> GLIB_BS_Crv::definition() const {
  if (!check(!_knots.isEmpty() && _dim == (_rational ? N + 1 : N), kSource)) return {};
  klov::detail::WeightPolygonOf<N> polygon;
  polygon.array().Reserve(_knots.count());
  for (std::size_t i = 0; i < _ctrlPts.size(); i += _dim) {
    polygon.add(klov::detail::readFlatPoint<N>(&_ctrlPts[i], _rational));
  }
  return {_knots.partition(Gk_Def::FuzzKnot), polygon, _periodic};
}

GLIB_BS_Crv::GLIB_BS_Crv(const KLOVBSplineDef2D& def) { read(def); }

GLIB_BS_Crv::GLIB_BS_Crv(const KLOVBSplineDef3D& def) { read(def); }

GLIB_BS_Crv::GLIB_BS_Crv(int degree, int numCtrlPts, int dim, bool rational, int numKnots, const double* ctrlPts,
                         const int* mults, const double* knots, bool closed, bool periodic)
    : _dim(dim), _periodic(closed || periodic), _rational(rational) {
  hold(FlatKnots(degree, numCtrlPts, numKnots, mults, knots), ctrlPts);
}

KLOVBSplineDef2D GLIB_BS_Crv::GetGkBs2() const { return definition<2>(); }

KLOVBSplineDef3D GLIB_BS_Crv::GetGkBs3() const { return definition<3>(); }

double* GLIB_BS_Crv::GetKnotVector(bool full) const { return _knots.newKnotVector(full); }

void GLIB_BS_Crv::RemoveAllExtraKnots() { _knots.removeAll(1, _periodic, _ctrlPts, remover()); }

void GLIB_BS_Crv::RemoveIthKnotJtimes(int i, int j) { _knots.removeOne(i, j, _periodic, _ctrlPts, remover(), kSource); }

int GLIB_BS_Crv::RemoveCurveKnot(int dim, KnotRemoval removal, double tolerance) {
  // The walk over the breakpoints leaves `dim` and `lanes` at 0, which `removeKnot` would refuse.
  removal.dim = dim;
  removal.lanes = 1;
  return klov::detail::removeKnot(removal, tolerance, kSource);
}

void GLIB_BS_Crv::hold(const FlatKnots& knots, const double* ctrlPts) {
  // The knots are taken over only if there are points to go with them, so testing `_knots` for
  // emptiness is enough elsewhere.
  _ctrlPts = klov::detail::copyOfPoints(ctrlPts, knots.count(), _dim);
  if (check(!_ctrlPts.empty(), kSource)) _knots = knots;
}

FlatKnots::Remover GLIB_BS_Crv::remover() const {
  // Measured once, before the edit, and captured by value: the removals of one pass share this
  // bound although `_ctrlPts` changes meanwhile.
  const double tolerance = klov::detail::removalTolerance(_ctrlPts, _dim, _rational);
  return [dim = _dim, tolerance](const KnotRemoval& removal) { return RemoveCurveKnot(dim, removal, tolerance); };
}
