/*
 * Holds a B-spline surface in flat arrays, turns it into a definition and removes knots in either
 * direction. Removal in u works on the net as stored, whose rows are the control points of a curve
 * in u; removal in v transposes the net, does the same and transposes it back. The two public
 * single-removal routines follow the same scheme on the caller's arrays and take from the object
 * only whether it is rational.
 */
#include "polynomial/glib_bs_surf.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

constexpr const char* kSource = "glib_bs_surf";

/// Unlike a curve, a surface refuses a removal that is off by exactly the tolerance.
double strictTolerance(std::span<const double> points, int dim, bool rational) {
  // The shared test accepts a deviation equal to its tolerance, so passing the next smaller double
  // turns it into a strict comparison.
  return std::nextafter(removalTolerance(points, dim, rational), -HUGE_VAL);
}

}  // namespace

GLIB_BS_Surf::GLIB_BS_Surf(int uDeg, int vDeg, int numU, int numV, int dim, bool rational, const double* ctrlPts,
                           int numUKnots, int numVKnots, const int* uMults, const int* vMults, const double* uKnots,
                           const double* vKnots, bool uClosed, bool vClosed, bool uPeriodic, bool vPeriodic)
    : _uKnots(uDeg, numU, numUKnots, uMults, uKnots),
      _vKnots(vDeg, numV, numVKnots, vMults, vKnots),
      _dim(dim),
      _rational(rational),
      _ctrlPts(copyOfPoints(ctrlPts, std::ptrdiff_t{_uKnots.count()} * _vKnots.count(), dim)),
      _uPeriodic(uClosed || uPeriodic),
      _vPeriodic(vClosed || vPeriodic) {
  // Clears both directions, so that a valid one is not left beside a refused one.
  if (!check(!_ctrlPts.empty(), kSource)) _uKnots = _vKnots = FlatKnots();
}

GLIB_BS_Surf::~GLIB_BS_Surf() = default;

KLOVBSplineNetDef3D GLIB_BS_Surf::GetGkBsSurf(double knotTol) const {
  if (!check(!_ctrlPts.empty() && _dim == (_rational ? 4 : 3), kSource)) return {};
  KLOVPolynetWeightPoint3D net(_uKnots.count(), _vKnots.count());
  const double* values = _ctrlPts.data();
  for (KLOVPolygonWeight3D& row : net) {
    for (KLOVWeightPoint3D& point : row) {
      point = readFlatPoint<3>(values, _rational);
      values += _dim;
    }
  }
  return {_uKnots.partition(knotTol), _vKnots.partition(knotTol), net, _uPeriodic, _vPeriodic};
}

double* GLIB_BS_Surf::GetUKnotVector(bool full) const { return _uKnots.newKnotVector(full); }

double* GLIB_BS_Surf::GetVKnotVector(bool full) const { return _vKnots.newKnotVector(full); }

/// Hands `edit` the surface as a curve of rows that runs in the given direction.
template <class Edit>
void GLIB_BS_Surf::editDirection(bool inU, const Edit& edit) {
  // Taken from the whole net before the edit, so one bound serves every row and every removal of
  // the pass.
  const double tolerance = strictTolerance(_ctrlPts, _dim, _rational);
  const auto remove = [&](KnotRemoval removal) {
    removal.dim = _dim;
    removal.lanes = (inU ? _vKnots : _uKnots).count();
    return removeKnot(removal, tolerance, kSource);
  };
  if (inU) return edit(_uKnots, _uPeriodic, _ctrlPts, remove);
  std::vector<double> columns = transposedPoints(_ctrlPts.data(), _uKnots.count(), _vKnots.count(), _dim);
  edit(_vKnots, _vPeriodic, columns, remove);
  // `edit` has lowered the v count by now, and the transposition needs that new count to read the
  // shortened columns.
  _ctrlPts = transposedPoints(columns.data(), _vKnots.count(), _uKnots.count(), _dim);
}

void GLIB_BS_Surf::removeAll(bool inU) {
  editDirection(inU, [](FlatKnots& knots, bool periodic, std::vector<double>& rows, const FlatKnots::Remover& remove) {
    knots.removeAll(0, periodic, rows, remove);
  });
}

void GLIB_BS_Surf::removeOne(bool inU, int i, int times) {
  editDirection(inU, [=](FlatKnots& knots, bool periodic, std::vector<double>& rows, const FlatKnots::Remover& remove) {
    knots.removeOne(i, times, periodic, rows, remove, kSource);
  });
}

void GLIB_BS_Surf::RemoveAllExtraKnots() {
  // The v pass works on the net that the u pass has already reduced, and measures its tolerance
  // anew.
  RemoveAllExtraUKnots();
  RemoveAllExtraVKnots();
}

void GLIB_BS_Surf::RemoveAllExtraUKnots() { removeAll(true); }

void GLIB_BS_Surf::RemoveAllExtraVKnots() { removeAll(false); }

void GLIB_BS_Surf::RemoveIthUKnotJtimes(int i, int j) { removeOne(true, i, j); }

void GLIB_BS_Surf::RemoveIthVKnotJtimes(int i, int j) { removeOne(false, i, j); }

int GLIB_BS_Surf::RemoveSurfUKnot(int dim, int numU, int numV, int degree, double* U, double* Pw, double u, int r,
                                  int num, int s, int* t) {
  // The rows run along u, so `numV` is the number of lanes. The copies present, `s`, come before
  // the copies to try, `num`, the reverse of the parameter order.
  const KnotRemoval removal{dim, numV, numU, degree, U, Pw, u, r, s, num};
  if (t) *t = 0;
  if (!check(t && removal.hasArrays(), kSource)) return kDone;
  const std::span<const double> points(Pw, static_cast<std::size_t>(numU) * numV * dim);
  *t = removeKnot(removal, strictTolerance(points, dim, _rational), kSource);
  return kDone;
}

int GLIB_BS_Surf::RemoveSurfVKnot(int dim, int numU, int numV, int degree, double* U, double* Pw, double u, int r,
                                  int num, int s, int* t) {
  if (t) *t = 0;
  // Checked here as well, because the transposition reads `Pw` before the u routine makes its own
  // check.
  if (!check(t && Pw && dim > 0 && numU > 0 && numV > 0, kSource)) return kDone;
  std::vector<double> columns = transposedPoints(Pw, numU, numV, dim);
  RemoveSurfUKnot(dim, numV, numU, degree, U, columns.data(), u, r, num, s, t);
  // The net comes back with rows of `numV - *t` points, packed at the front of `Pw`. With 2 rows
  // of 5 points and one copy removed, 8 points are written and the last 2 keep their old values.
  const std::vector<double> rows = transposedPoints(columns.data(), numV - *t, numU, dim);
  std::copy(rows.begin(), rows.end(), Pw);
  return kDone;
}
