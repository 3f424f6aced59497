#include "curves/KLOVBSCurve.h"

#include <algorithm>
#include <cmath>

#include "bspline/KLOVControlPoints.h"
#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "bspline/gk_basisfunction.h"
#include "bspline/repair/KLOVBSplineUtil.h"
#include "core/KLOVSmallBuffer.h"
#include "curves/KLOVFootSearch.h"

namespace klov::detail {

namespace {

template <int N>
constexpr const char* kClassName = N == 2 ? "KLOVBSCurve2D" : "KLOVBSCurve3D";

constexpr double kNoParameter = -1.0;
constexpr double kFarthestSnap = 0.1;

template <int N>
bool checkUsable(const BSplineCurveDef<N>& def, double t = 0.0) {
  return check(def.isWellFormed() && std::isfinite(t), kClassName<N>);
}

double principalParam(const KLOVBSplineDef& def, double t) {
  return def.isPeriodic() ? def.domain().principalParam(t) : t;
}

SearchRange searchRangeOf(const KLOVBSplineDef& def) { return {def.domain(), !def.isPeriodic()}; }

/// The point and two derivatives, which is what most callers ask for, without the loops of the general case.
template <int N>
CurveJet<N> jetAt(const BSplineCurveDef<N>& def, double t) {
  const SpanBasis basis(def.knots(), principalParam(def, t), 2);
  const WeightPointOf<N>* points = def.controlPoints().begin() + basis.first();
  const WeightPointOf<N> h0 = blend(points, basis.row(0), basis.count());

  // The derivatives of the basis add up to zero, so offsets from one control point may stand for the points. Short
  // spans far from the origin would otherwise lose most of their digits.
  WeightPointOf<N> h1(0.0);
  WeightPointOf<N> h2(0.0);
  for (int i = 1; i < basis.count(); ++i) {
    const WeightPointOf<N> offset = points[i] - points[0];
    h1 += offset * basis.row(1)[i];
    if (basis.order() >= 2) h2 += offset * basis.row(2)[i];
  }

  const double reciprocal = 1.0 / h0.GetWeight();
  const PointOf<N> point = h0.GetCoords();
  const PointOf<N> first = (h1.GetWeightedCoords() - point * h1.GetWeight()) * reciprocal;
  const PointOf<N> second = h2.GetWeightedCoords() - first * (2.0 * h1.GetWeight()) - point * h2.GetWeight();
  return {point, first, second * reciprocal};
}

template <int N>
auto searchOn(const BSplineCurveDef<N>& def, const PointOf<N>& target) {
  return searchFoot<N>(target, [&def](double t) { return jetAt(def, t); });
}

/// A lower bound for the distance from `target` to the span that starts at breakpoint `span`.
template <int N>
double leastDistance(const BSplineCurveDef<N>& def, int span, const PointOf<N>& target) {
  const int first = def.knots().knotIndex(span) - def.degree() + 1;
  KLOVBox<N> hull;
  for (int i = first; i <= first + def.degree(); ++i) {
    // Only positive weights keep a span among its control points.
    if (!(def.controlPoint(i).GetWeight() > 0.0)) return 0.0;
    hull.ExtendTo(def.controlPoint(i).GetCoords());
  }
  return hull.DistanceTo(target);
}

/// The parameters that the span's own polynomial serves: those at its upper knot belong to the next span, whose
/// derivatives differ at a corner.
SearchRange spanRange(const Gk_Partition& knots, int span) {
  const double low = knots.brk(span);
  const double high = knots.brk(span + 1);
  const double shortOfHigh = std::nextafter(high - 2.0 * knots.knotTol(), low);
  return {{low, span + 1 == knots.end() ? high : std::clamp(shortOfHigh, low, std::max(low, high))}, true};
}

template <int N>
Foot<N> nearestFoot(const BSplineCurveDef<N>& def, const PointOf<N>& target) {
  const auto search = searchOn(def, target);
  const SearchRange whole = searchRangeOf(def);
  const double guess = InversionStart<N>(def).guessParameter(target, nullptr);
  Foot<N> best = search.descend(std::isfinite(guess) ? guess : whole.domain.low(), whole);
  if (search.hasLanded(best)) return best;

  const Gk_Partition& knots = def.knots();
  const int samples = 2 * def.degree() + 3;
  const int end = knots.end();
  for (int span = knots.begin(); span < end && !search.hasLanded(best); ++span) {
    if (leastDistance(def, span, target) < best.distance) search.improve(best, spanRange(knots, span), samples);
  }
  const int span = knots.findSpan(principalParam(def, best.t));
  search.zoomIn(best, whole, (knots.brk(span + 1) - knots.brk(span)) / (samples - 1));

  // The nearest point may lie in the sliver that a span's range leaves out.
  return search.descend(best.t, whole);
}

}  // namespace

template <int N>
BSCurveDefOf<N>& BSCurve<N>::edit() {
  _def.Detach();
  return _def;
}

template <int N>
KLOVHandle<BaseCurveOf<N>> BSCurve<N>::clone() const {
  return new BSCurveOf<N>(_def.Copy());
}

template <int N>
PointOf<N> BSCurve<N>::eval(double t, Derivatives* derivatives) const {
  if (!checkUsable(_def, t)) return {};
  const int count = derivatives ? derivatives->size() : 0;
  if (count <= 1) {
    const SpanBasis basis(_def.knots(), principalParam(_def, t));
    const Point point = blend(_def.controlPoints().begin() + basis.first(), basis.row(0), basis.count()).GetCoords();
    if (derivatives) derivatives->setDerivative(0, point);
    return point;
  }

  const std::span<Point> entries = derivatives->entries();
  if (count <= 3) {
    const CurveJet<N> jet = jetAt(_def, t);
    entries[0] = jet.point;
    entries[1] = jet.first;
    if (count == 3) entries[2] = jet.second;
  } else {
    SmallBuffer<WeightPointOf<N>, 16> homogeneous(count);
    _def.evalDeriv(principalParam(_def, t), homogeneous.elements());
    derivatives->extractDeriv(homogeneous.elements());
  }
  return entries[0];
}

template <int N>
double BSCurve<N>::invert(const Point& point, Derivatives* derivatives) const {
  if (!checkUsable(_def)) return kNoParameter;
  if (!check(point.IsFinite(), kClassName<N>)) return _def.domain().low();
  const Foot<N> foot = nearestFoot(_def, point);
  foot.writeTo(derivatives);
  return _def.isPeriodic() ? _def.domain().stick(principalParam(_def, foot.t)) : foot.t;
}

template <int N>
double BSCurve<N>::invertNewton(const Point& point, Derivatives* derivatives, double start) const {
  if (!checkUsable(_def, start)) return start;
  const Foot<N> foot = searchOn(_def, point).descend(start, searchRangeOf(_def));
  foot.writeTo(derivatives);
  return foot.t;
}

template <int N>
bool BSCurve<N>::snapToPoint(const Point& point, double t) {
  if (!checkUsable(_def, t)) return false;
  t = principalParam(_def, t);
  const WeightPointOf<N> present = _def.eval(t);
  const WeightPointOf<N> error = WeightPointOf<N>(point, present.GetWeight(), true) - present;
  if (!(error.Length() <= kFarthestSnap)) return false;
  BSCurveDefOf<N>& def = edit();
  for (const auto& [i, share] : sharesOfError(def.knots(), t, def.isPeriodic())) def.controlPoint(i) += error * share;
  return true;
}

template <int N>
double BSCurve<N>::length(const Gk_Domain& domain) const {
  const Point middle = eval((domain.low() + domain.high()) * 0.5, nullptr);
  return middle.DistanceTo(eval(domain.low(), nullptr)) + middle.DistanceTo(eval(domain.high(), nullptr));
}

template <int N>
Gk_Domain BSCurve<N>::principalRange() const {
  return _def.domain();
}

template <int N>
void BSCurve<N>::apply(const KLOVMorph<N>& morph) {
  edit().apply(morph);
}

template <int N>
KLOVResult BSCurve<N>::GetBoundingBox(const Gk_Domain&, KLOVBox<N>& box) const {
  box.Reset();
  for (const WeightPointOf<N>& point : _def.controlPoints()) box.ExtendTo(point.GetCoords());
  return KLOVResult::Success;
}

template <int N>
BSplineDefOf<N> BSCurve<N>::bspline(const Gk_Domain&, double, double* error) const {
  if (error) *error = 0.0;
  return _def.Copy();
}

template <int N>
Gk_Domain BSCurve<N>::getDomain() const {
  return _def.domain();
}

template <int N>
void BSCurve<N>::traverse(CurveCallbackOf<N>* callback) const {
  if (callback) callback->doCallback(_def);
}

template <int N>
Snapper<N>* BSCurve<N>::getSnapper() const {
  return new Snapper<N>();
}

template <int N>
void BSCurve<N>::dump(KLOVStreamFormatter& out) const {
  _def.dump(out);
}

template <int N>
void BSCurve<N>::subset(const Gk_Domain& domain) {
  const BSplineOf<N> piece = SplitUtil<BSplineOf<N>>(BSplineOf<N>(_def)).subset(domain);
  if (checkUsable(piece)) _def = BSCurveDefOf<N>(piece);
}

template <int N>
Gk_Partition BSCurve<N>::partition(const Gk_Domain&) const {
  return _def.knots().Copy();
}

template class BSCurve<2>;
template class BSCurve<3>;

}  // namespace klov::detail

void KLOVBSCurve2D::Apply(const Gk_LinMap& map) { edit().apply(map); }

KLOVCurveType::Enum KLOVBSCurve3D::GetKLOVCurveType() const { return KLOVCurveType::BSpline; }

bool KLOVBSCurve3D::GetParamScale(double&) const { return false; }
