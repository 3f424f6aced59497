#include "curves/KLOVBSCurve.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bspline/KLOVControlPoints.h"
#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "bspline/gk_basisfunction.h"
#include "bspline/repair/KLOVBSplineUtil.h"
#include "core/KLOVSmallBuffer.h"
#include "curves/KLOVBezierArc.h"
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

/// How often a part of a span may be halved, which leaves parts of about the rounding of its parameters; and how many
/// halvings one search may spend in all, which only a target at the centre of a circular stretch, from where the whole
/// stretch lies equally near, comes close to.
constexpr int kDeepestPart = 48;
constexpr int kMostHalvings = 1024;

/// Points nearer than the best by less than this share of its distance are not sought: the parts around a point on the
/// hollow side of the curve would otherwise be halved down to the rounding of their floors.
constexpr double kNegligibleShare = 1e-10;

/// Looks over the spans in Bezier form for a point nearer to the target than `best`. Of the two halves of a part, the
/// one whose control points may come nearer is searched first, and the search descends from each middle that is nearer
/// than the best point; a part halved as often as it may be is settled by a descent that stays within it. The floors of
/// the parts hold wherever the curve goes between its parameters, so a heavy weight that crowds a span's points into a
/// sliver of its parameters cannot hide a nearer point. Allocates nothing at ordinary degrees: the parts waiting for
/// their turn, at most one a depth, share one buffer of control points.
template <int N, class Search>
class ArcSearch {
 public:
  ArcSearch(const BSplineCurveDef<N>& def, const PointOf<N>& target, const Search& search, Foot<N>& best)
      : _def(def),
        _target(target),
        _search(search),
        _best(best),
        _count(def.degree() + 1),
        _points(static_cast<std::size_t>(kDeepestPart + 2) * _count) {}

  void run() {
    const Gk_Partition& knots = _def.knots();
    for (int span = knots.begin(); span < knots.end() && !_search.hasLanded(_best); ++span) {
      if (leastDistance(_def, span, _target) < toBeat()) searchSpan(span);
    }
  }

 private:
  using Arc = BezierArc<N>;

  struct Part {
    Gk_Domain domain;
    int depth;
  };

  /// The control points of the part waiting at `level` of the stack.
  std::span<typename Arc::Weighted> slot(int level) {
    return _points.elements().subspan(static_cast<std::size_t>(level) * _count, _count);
  }

  void searchSpan(int span) {
    std::array<Part, kDeepestPart + 2> waiting;
    int size = 0;
    waiting[size++] = {Arc(_def, span, slot(0)).domain(), 0};
    while (size > 0 && !_search.hasLanded(_best)) {
      const Part part = waiting[--size];
      Arc arc(part.domain, slot(size));
      if (!(floorOf(arc) < toBeat())) continue;
      if (part.depth < kDeepestPart && _halvings++ < kMostHalvings) {
        const Arc low = arc.splitOff(slot(size + 1));
        if (arc.end(false).DistanceTo(_target) < toBeat()) offer(_search.descend(arc.domain().low(), wholeRange()));
        // The nearer half goes on top, to be searched first.
        const bool isLowNearer = floorOf(low) <= floorOf(arc);
        if (isLowNearer) {
          waiting[size++] = {arc.domain(), part.depth + 1};
          waiting[size++] = {low.domain(), part.depth + 1};
        } else {
          std::swap_ranges(slot(size).begin(), slot(size).end(), slot(size + 1).begin());
          waiting[size++] = {low.domain(), part.depth + 1};
          waiting[size++] = {arc.domain(), part.depth + 1};
        }
      } else {
        const Gk_Domain within = part.domain.intersection(spanRange(_def.knots(), span).domain);
        offer(_search.descend(within.locate(0.5), {within, true}));
      }
    }
  }

  SearchRange wholeRange() const { return searchRangeOf(_def); }

  double toBeat() const { return _best.distance * (1.0 - kNegligibleShare); }

  /// Tightest along the directions from the target to the part's middle and to the best point.
  double floorOf(const Arc& arc) const {
    const PointOf<N> middle = (arc.end(false) + arc.end(true)) * 0.5;
    const std::array<PointOf<N>, 2> directions{(middle - _target).Normalize(), (_best.jet.point - _target).Normalize()};
    return arc.distanceFloor(_target, directions);
  }

  void offer(const Foot<N>& foot) {
    if (foot.distance < _best.distance) _best = foot;
  }

  const BSplineCurveDef<N>& _def;
  const PointOf<N>& _target;
  const Search& _search;
  Foot<N>& _best;
  std::size_t _count;  ///< Control points a part.
  SmallBuffer<typename Arc::Weighted, 8 * (kDeepestPart + 2)> _points;
  int _halvings = 0;
};

template <int N>
Foot<N> nearestFoot(const BSplineCurveDef<N>& def, const PointOf<N>& target) {
  const auto search = searchOn(def, target);
  const SearchRange whole = searchRangeOf(def);
  const double guess = InversionStart<N>(def).guessParameter(target, nullptr);
  Foot<N> best = search.descend(std::isfinite(guess) ? guess : whole.domain.low(), whole);
  if (search.hasLanded(best)) return best;
  ArcSearch<N, decltype(search)>(def, target, search, best).run();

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
