/*
 * Repairs kinks and gaps of a B-spline curve in place, either by dropping knots with their control
 * points or by moving control points. Public operations pass through `hasCurve` first, since the
 * code after it indexes neighbours without further tests. Removal computes a `Reduction` from the
 * old knots and then replaces both lists, while the tweak writes into the existing points and so
 * detaches them first.
 */
#include "bspline/repair/KLOVBSplineDiscUtil.h"

#include <algorithm>

#include "bspline/KLOVControlPoints.h"
#include "bspline/repair/KLOVJoints.h"

namespace klov::detail {

namespace {

template <int N>
constexpr CheckSite kDegenerateChord =
    N == 2 ? CheckSite{"KLOVBSplineDiscUtil2D", 41} : CheckSite{"KLOVBSplineDiscUtil3D", 36};

template <class Def>
void reduce(Def& curve, const Reduction& reduction) {
  curve.controlPoints() = reduction.keptOf(curve.controlPoints());
  curve.knots() = reduction.knots;
}

}  // namespace

template <int N>
void CurveSmoother<N>::makeG1() {
  // On a non-rational curve the removal takes a knot from each joint, which leaves only the seam
  // to the tweak. A rational curve keeps its joints, and the tweak moves them.
  makeG1KnotRemoval();
  makeG1BezFootTweak();
}

template <int N>
void CurveSmoother<N>::makeG1KnotRemoval() {
  removeKnots(G1);
}

template <int N>
void CurveSmoother<N>::makeG1BezFootTweak() {
  if (!hasCurve() || _definition->degree() < 1) return;
  _definition->Detach();
  WeightPolygonOf<N>& points = _definition->controlPoints();
  for (const Joint& joint : jointsOf(_definition->knots())) {
    const int i = joint.point;
    if (getDeviationRatio(points[i - 1], points[i], points[i + 1]) > _tolerance) smoothJoint(points, joint);
  }
  // Tested after the joints, since at degree 1 the seam's neighbours are joints that may just have
  // moved. With a last span of 1 and a first span of 3 the ratio is 1 / (1 + 3), a quarter of the
  // way from the last neighbour to the second point.
  if (isG1AtSeam()) smoothSeam(points, seamRatio(_definition->knots()));
}

template <int N>
bool CurveSmoother<N>::isG1AtSeam() const {
  if (!hasCurve() || !_definition->isPeriodic() || !_definition->isClampedEnds()) return false;
  const WeightPolygonOf<N>& points = _definition->controlPoints();
  return getDeviationRatio(points[points.size() - 2], points[0], points[1]) <= _tolerance;
}

template <int N>
void CurveSmoother<N>::removeFirstOrderKnots() {
  if (!hasCurve() || _definition->degree() > 1) return;
  reduce(*_definition, Reduction::toSegment(_definition->knots()));
  _definition->setPeriodicFlag(false);
}

template <int N>
bool CurveSmoother<N>::hasCurve() const {
  // An empty definition returns before `check` and reports no failure; a single breakpoint does
  // report one.
  if (!_definition || _definition->knots().n_brk() == 0) return false;
  return check(_definition->knots().n_brk() >= 2 &&
               fitsKnots(_definition->knots(), _definition->controlPoints().size()));
}

template <int N>
void CurveSmoother<N>::removeKnots(int continuity) {
  if (hasCurve() && !_definition->isRational()) {
    // A continuity other than 0 or 1 matches no breakpoint, and the same knots and points are
    // written back.
    reduce(*_definition, Reduction::toContinuity(_definition->knots(), continuity));
  }
}

template <int N>
double CurveSmoother<N>::getDeviationRatio(const WeightPointOf<N>& a, const WeightPointOf<N>& b,
                                           const WeightPointOf<N>& c) {
  const std::optional<double> ratio = deviationRatio(a, b, c);
  // The fallback 0 is within a tolerance of 0 or more, so a joint whose neighbours coincide counts
  // as smooth and is not moved.
  return check(ratio.has_value(), kDegenerateChord<N>) ? *ratio : 0.0;
}

template class CurveSmoother<2>;
template class CurveSmoother<3>;

}  // namespace klov::detail

void KLOVBSplineDiscUtil3D::makeG0KnotRemoval() { removeKnots(klov::detail::G0); }

bool KLOVBSplineDiscUtil3D::isG1AtAllKnotDegreeMultiplicities() const {
  // An empty definition has no joint that could fail and gives true; a null or malformed one gives
  // false.
  if (!hasCurve()) return definition() && definition()->knots().n_brk() == 0;
  const KLOVPolygonWeight3D& points = definition()->controlPoints();
  const std::vector<klov::detail::Joint> joints = klov::detail::jointsOf(definition()->knots());
  return std::all_of(joints.begin(), joints.end(), [&](const klov::detail::Joint& joint) {
    const KLOVWeightPoint3D& a = points[joint.point - 1];
    const KLOVWeightPoint3D& b = points[joint.point];
    const KLOVWeightPoint3D& c = points[joint.point + 1];
    // The deviation alone misses a curve that folds back: with a, b, c at 0, 3 and 1 on one line
    // it is 0, but the legs 3 and −2 oppose each other and the second test gives 1.
    return getDeviationRatio(a, b, c) <= tolerance() &&
           getAngDeviationRatio(a.GetCoords(), b.GetCoords(), c.GetCoords()) <= tolerance();
  });
}

void KLOVBSplineDiscUtil3D::fixKnotsMuliplicityAtEnds() {
  if (!hasCurve() || definition()->degree() < 1 || definition()->isRational()) return;
  const Gk_Partition& knots = definition()->knots();
  const int overFull = knots.degree() + 1;
  const int atStart = knots.mltp(0) - overFull;
  const int atEnd = knots.mltp(knots.n_brk() - 1) - overFull;
  // At degree 3 with multiplicities 3 and 5, `atStart` is −1 and `atEnd` is 1, so two steps bring
  // the end down to 3. With 4 at the start there is one step, and the end stays at 4.
  const int steps = std::max(atStart, atEnd) - std::min(atStart, 0);
  for (int step = 0; step < steps; ++step) UpdateKnotMultiplicityAtEnds();
}

void KLOVBSplineDiscUtil3D::UpdateKnotMultiplicityAtEnds() {
  Gk_Partition& knots = definition()->knots();
  const int last = knots.n_brk() - 1;
  if (knots.mltp(last) <= knots.degree() || knots.begin() == last) return;
  definition()->Detach();
  knots.raiseMltp(last, -1);
  // The last control point is the one whose basis function vanishes on the whole domain.
  definition()->controlPoints().endShrink(1);
}

/// The sine of the turn at b; 1 beyond a right angle, or where a leg is too short to have a direction.
double KLOVBSplineDiscUtil3D::getAngDeviationRatio(const KLOVPoint3D& a, const KLOVPoint3D& b,
                                                   const KLOVPoint3D& c) const {
  const KLOVPoint3D in = b - a;
  const KLOVPoint3D out = c - b;
  // The sine is the same for a turn of 10° and one of 170°, so turns beyond a right angle are
  // sorted out before it is taken.
  if (in.Length() <= tolerance() || out.Length() <= tolerance() || in * out < 0.0) return 1.0;
  return KLOVPoint3D::VectorProduct(in.Normalize(), out.Normalize()).Length();
}
