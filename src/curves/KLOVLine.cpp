/*
 * Evaluates, inverts, measures and converts straight lines in the plane and in space, and fits
 * them to points. Evaluation and inversion carry most of it: the snapper and the fit both project
 * a point by inverting it and evaluating at the result, while the box and the spline come from
 * evaluating the ends of a domain. Both fits share one routine and differ in their tolerances.
 */
#include "curves/KLOVLine.h"

#include <cmath>
#include <type_traits>

namespace klov::detail {

namespace {

template <int N>
class LineSnapper : public SnapperStack<N> {
 public:
  explicit LineSnapper(const LineCurve<N>& line) : _line(line) {
    this->push(new UnitVectorSnapper<N>(line.definition().direction().Normalize()));
  }

  bool snapPoint(PointOf<N>* point) override {
    return point && this->snapOnto(_line.eval(_line.invert(*point, nullptr), nullptr), point);
  }

 private:
  // A reference, not a copy: the line must outlive the snapper.
  const LineCurve<N>& _line;
};

using KLOVLineSnapper2D = LineSnapper<2>;
using KLOVLineSnapper3D = LineSnapper<3>;

/// No line is shorter than `leastLength`.
template <int N>
KLOVHandle<LineOf<N>> lineThrough(const PolygonOf<N>& points, Snapper<N>* snapper, double tol, double leastLength) {
  const int count = points.size();
  if (count < 2) return {};
  // A last point that repeats the first cannot serve as the end, so the one before it does: A, B,
  // A gives the line from A to B. Two points that coincide leave nothing to fit.
  const bool isClosed = points[0].DistanceTo(points[count - 1]) < tol;
  if (isClosed && count < 3) return {};

  PointOf<N> start = points[0];
  PointOf<N> end = points[count - (isClosed ? 2 : 1)];
  if (snapper) {
    snapper->snapPoint(&start);
    snapper->snapPoint(&end);
  }
  const double length = start.DistanceTo(end);
  // Measured after snapping, which may have drawn the ends together. The test for zero still
  // matters when `leastLength` is 0, since a null vector has no direction.
  if (length < leastLength || length == 0.0) return {};

  const LineOf<N> line(start, (end - start).Normalize());
  // Tests the points as given against the snapped line, so snapping that shifts it too far makes
  // the fit fail.
  for (const PointOf<N>& point : points) {
    if (!line.eval(line.invert(point, nullptr), nullptr).IsWithinTolerance(point, tol)) return {};
  }
  return new LineOf<N>(line);
}

}  // namespace

template <int N>
KLOVHandle<BaseCurveOf<N>> LineCurve<N>::clone() const {
  return new LineOf<N>(_def);
}

template <int N>
PointOf<N> LineCurve<N>::eval(double t, CurveDerivativesOf<N>* derivatives) const {
  const Point first = velocity();
  const Point point = _def.rootPoint() + first * t;
  for (int k = 0; derivatives && k < derivatives->size(); ++k) {
    derivatives->entries()[k] = k == 0 ? point : k == 1 ? first : Point();
  }
  return point;
}

template <int N>
double LineCurve<N>::invert(const Point& point, CurveDerivativesOf<N>* derivatives) const {
  const Point first = velocity();
  const double squaredSpeed = first.SquaredLength();
  // Projects onto the line: with the root at the origin and velocity (2, 0), the point (6, 5)
  // gives 12 / 4 = 3, which evaluates to (6, 0). A line without velocity gives 0.
  const double t = squaredSpeed == 0.0 ? 0.0 : (point - _def.rootPoint()) * first / squaredSpeed;
  if (derivatives) eval(t, derivatives);
  return t;
}

template <int N>
double LineCurve<N>::length(const Gk_Domain& domain) const {
  return velocity().Length() * std::abs(domain.length());
}

template <int N>
void LineCurve<N>::apply(const KLOVMorph<N>& morph) {
  _def.apply(morph);
}

template <int N>
KLOVResult LineCurve<N>::GetBoundingBox(const Gk_Domain& domain, KLOVBox<N>& box) const {
  if (!check(std::isfinite(domain.length()))) return KLOVResult::Failure;
  // The two ends suffice, as a straight segment lies within the box of its ends.
  box.ExtendTo(eval(domain.low(), nullptr));
  box.ExtendTo(eval(domain.high(), nullptr));
  return KLOVResult::Success;
}

template <int N>
BSplineDefOf<N> LineCurve<N>::bspline(const Gk_Domain& domain, double, double* error) const {
  if (error) *error = 0.0;
  const Gk_Partition knots = partition(domain);
  if (!check(std::isfinite(domain.length()) && domain.length() > 0.0 && knots.n_brk() == 2)) return {};
  WeightPolygonOf<N> points;
  for (const double t : {domain.low(), domain.high()}) points.add(WeightPointOf<N>(eval(t, nullptr), 1.0, true));
  return {knots, points, false};
}

template <int N>
void LineCurve<N>::traverse(CurveCallbackOf<N>* callback) const {
  if (callback) callback->doCallback(_def);
}

template <int N>
Snapper<N>* LineCurve<N>::getSnapper() const {
  using Line = std::conditional_t<N == 2, KLOVLineSnapper2D, KLOVLineSnapper3D>;
  return new Line(*this);
}

template <int N>
void LineCurve<N>::dump(KLOVStreamFormatter& out) const {
  _def.dump(out);
}

template <int N>
Gk_Partition LineCurve<N>::partition(const Gk_Domain& domain) const {
  return Gk_Partition::oneSpan(1, domain);
}

template class LineCurve<2>;
template class LineCurve<3>;

}  // namespace klov::detail

KLOVCurveType::Enum KLOVLine3D::GetKLOVCurveType() const { return KLOVCurveType::Line; }

bool KLOVLine3D::GetParamScale(double& scale) const {
  scale = definition().direction().Length();
  return true;
}

KLOVLine2DHandle KLOVLineUtil2D::fitLine(const KLOVPolygon2D& points, KLOVSnapper2D* snapper) {
  const KLOVSnapController2D* controller = snapper ? snapper->getCntl() : nullptr;
  // The snapper's tolerance, if it has one, governs closure and fit, but not the least length.
  const double tol = controller ? controller->getPosTol() : Gk_Def::FuzzPos;
  return klov::detail::lineThrough<2>(points, snapper, tol, Gk_Def::FuzzPos);
}

KLOVLine3DHandle KLOVLineUtil3D::fitLine(const KLOVPolygon3D& points, KLOVSnapper3D* snapper, double tol) {
  return klov::detail::lineThrough<3>(points, snapper, tol, tol);
}

int VANTREL_KORBIN_ZUL2_INTERNAL_KLOVGeometryRepresentation() { return 1; }
