/*
 * Cuts by knot insertion: a knot of multiplicity `degree` makes the B-spline pass through a
 * control point, so it can be parted there without changing shape. `cutAt` raises the knot in the
 * utility's own `_spline`, and `piece` then copies out a range of breakpoints. `subset` picks the
 * ends that need a cut, and a periodic B-spline is first made open.
 */
#include "bspline/editing/KLOVBSplineSplitUtil.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "bspline/editing/KLOVKnotEditor.h"

namespace klov::detail {

template <class Spline>
int SplitUtil<Spline>::split(double t, Spline& first, Spline& second) {
  if (_spline.isPeriodic() || std::isnan(t) || !editorOf(_spline).isSound()) return 0;
  const int cut = cutAt(t);
  const Gk_Partition& knots = _spline.knots();
  if (cut > knots.begin()) first = piece(knots.begin(), cut);
  if (cut < knots.end()) second = piece(cut, knots.end());
  return 1;
}

template <class Spline>
Spline SplitUtil<Spline>::subset(const Gk_Domain& domain) {
  const Gk_Domain own = _spline.domain();
  check(domain.isFinite());
  check(own.isContained(domain));
  if (!std::is_same_v<Spline, KLOVBSplinePolygon3D> && own.isSame(domain)) return _spline.Copy();
  // Negated so that NaN limits also end here.
  if (!(domain.low() < domain.high())) return {};

  if (_spline.isPeriodic()) return periodicSubset(domain);
  if (own.isLow(domain.low())) return pieceBelow(domain.high());
  if (own.isHigh(domain.high())) return pieceAbove(domain.low());
  return pieceBetween(domain);
}

template <class Spline>
Spline SplitUtil<Spline>::periodicSubset(const Gk_Domain& domain) {
  if (!_spline.domain().isContained(domain)) {
    // With domain [0, 10], a request for [8, 13] opens the period as [8, 18] and keeps the part
    // below 13; one for [8, 20] stops at 18.
    return SplitUtil(_spline.splitOpen(domain.low())).pieceBelow(domain.high());
  }
  // Within one period the seam plays no part, so a gap there bends nothing.
  Spline open = _spline;
  open.setPeriodicFlag(false);
  // Both ends are cut, even at the domain's own limits, since periodic end knots may lack full
  // multiplicity.
  return SplitUtil(open).pieceBetween(domain);
}

/// Gives `t` full multiplicity and returns its breakpoint, or that of an end if `t` lies outside the domain.
template <class Spline>
int SplitUtil<Spline>::cutAt(double t) {
  const Gk_Domain domain = _spline.domain();
  Gk_Partition& knots = _spline.knots();
  if (domain.isBelow(t)) return knots.begin();
  if (domain.isAbove(t)) return knots.end();

  // In a cubic a simple knot rises from 1 to 3. Where the multiplicity is already `degree` the
  // call is refused, so its answer is ignored.
  _spline.insertKnot(domain.stick(t), _spline.degree());
  // The pieces end exactly at t also where no knot had to be added.
  int cut = 0;
  knots.Detach();
  knots.bsearch(t, &cut);
  return std::clamp(cut, knots.begin(), knots.end());
}

template <class Spline>
Spline SplitUtil<Spline>::piece(int first, int last) const {
  // `keepBetween` detaches the copy's arrays before trimming, so `_spline` stays whole for a
  // second piece.
  Spline result = _spline;
  editorOf(result).keepBetween(first, last);
  return result;
}

template <class Spline>
Spline SplitUtil<Spline>::pieceBelow(double t) {
  if (!editorOf(_spline).isSound()) return {};
  const int cut = cutAt(t);
  return cut > _spline.knots().begin() ? piece(_spline.knots().begin(), cut) : Spline();
}

template <class Spline>
Spline SplitUtil<Spline>::pieceAbove(double t) {
  if (!editorOf(_spline).isSound()) return {};
  const int cut = cutAt(t);
  return cut < _spline.knots().end() ? piece(cut, _spline.knots().end()) : Spline();
}

template <class Spline>
Spline SplitUtil<Spline>::pieceBetween(const Gk_Domain& domain) {
  return SplitUtil(pieceAbove(domain.low())).pieceBelow(domain.high());
}

template class SplitUtil<KLOVBSpline2D>;
template class SplitUtil<KLOVBSpline3D>;
template class SplitUtil<KLOVBSplinePolygon3D>;

}  // namespace klov::detail
