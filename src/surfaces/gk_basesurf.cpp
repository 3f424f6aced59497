#include "surfaces/gk_basesurf.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "surfaces/gk_surfnewton.h"

namespace {

/// Marks the surface whose default conversion is running on this thread, so that the two defaults, which call each
/// other, notice when a surface provides neither.
class DefaultConversion {
 public:
  explicit DefaultConversion(const Gk_BaseSurface3* surface) : _outer(std::exchange(_current, surface)) {}
  DefaultConversion(const DefaultConversion&) = delete;
  DefaultConversion& operator=(const DefaultConversion&) = delete;
  ~DefaultConversion() { _current = _outer; }

  static bool isRunningFor(const Gk_BaseSurface3* surface) { return _current == surface; }

 private:
  static inline thread_local const Gk_BaseSurface3* _current = nullptr;
  const Gk_BaseSurface3* _outer;
};

}  // namespace

Gk_BaseSurface3::~Gk_BaseSurface3() = default;

bool Gk_BaseSurface3::IsRightHandedUV() const { return true; }

bool Gk_BaseSurface3::isDefined() const { return true; }

bool Gk_BaseSurface3::isAnalytic() const { return false; }

KLOVPoint2D Gk_BaseSurface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  if (!klov::detail::checkOrClear(p.IsFinite() && guess.IsFinite(), frame)) return {};
  // Callers follow a curve with the last answer as the guess, so the answer must not jump by a period.
  return klov::detail::descendToNearest(*this, p, frame, guess, klov::detail::principalLimits(*this),
                                        klov::detail::Turn::Any);
}

KLOVBSplineNetDef3D Gk_BaseSurface3::bspline(const Gk_Span& span) const {
  const DefaultConversion running(this);
  const Gk_SurfApproxInfo info;
  Gk_SurfApproxInfoHandle record;
  return bspline(span, &info, &record);
}

KLOVBSplineNetDef3D Gk_BaseSurface3::bspline(const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const {
  klov::detail::fail();
  return {};
}

KLOVBSplineNetDef3D Gk_BaseSurface3::bspline(const Gk_Span& span, const Gk_ApproxInfo*,
                                             Gk_SurfApproxInfoHandle*) const {
  return klov::detail::check(!DefaultConversion::isRunningFor(this)) ? bspline(span) : KLOVBSplineNetDef3D();
}

KLOVResult Gk_BaseSurface3::GetBoundingBox(const Gk_Span&, KLOVBox3D& box) const {
  KLOVAssert(false, "GetBoundingBox not implemented");
  box.Reset();
  return KLOVResult::Failure;
}

bool Gk_BaseSurface3::snapToPoint(const KLOVPoint3D&, KLOVPoint2D&) { return false; }

KLOVDynamicArray<Gk_SurfacePole> Gk_BaseSurface3::getPoles() const { return {}; }

void Gk_BaseSurface3::dump(KLOVStreamFormatter&) const {}

std::uint64_t Gk_BaseSurface3::GetPersistentIdentifier() const { return reinterpret_cast<std::uintptr_t>(this); }

Gk_Span Gk_BaseSurface3::GetSpan() const { return {}; }

Gk_Span Gk_BaseSurface3::getSpanForAllFaces() const { return {}; }

bool Gk_BaseSurface3::IsMappingHandledByNativeSystem() const { return false; }

bool Gk_BaseSurface3::AddToNativeMap(std::uint64_t, Gk_BaseSurface3Handle) const { return false; }

bool Gk_BaseSurface3::RemoveFromNativeMap(std::uint64_t) const { return false; }

bool Gk_BaseSurface3::GetFromNativeMap(std::uint64_t, Gk_BaseSurface3Handle&) const { return false; }

namespace klov::detail {

namespace {

/// A domain without length has no net, but a slightly longer one has.
Gk_Domain withLength(const Gk_Domain& domain) {
  if (!domain.isFinite() || !domain.isDegenerate()) return domain;
  // Wide enough to stay a range after the small scale of a profile's parameter map.
  constexpr double kLeastMargin = 1e-4;
  const double margin = std::max({kLeastMargin, domain.tolerance(), Gk_Def::FuzzKnot * std::abs(domain.low())});
  return {domain.low() - margin, domain.high() + margin};
}

/// Further turns would add nothing to a box, only to the net behind it.
Gk_Domain withinOnePeriod(const Gk_Domain& domain, const ParameterLimit& limit) {
  return limit.periodic && domain.length() > limit.range.length() ? limit.range : domain;
}

KLOVResult failToBox(KLOVBox3D& box) {
  box.Reset();
  return KLOVResult::Failure;
}

}  // namespace

KLOVResult boxOfControlPoints(const KLOVBSplineNetDef3D& net, KLOVBox3D& box) {
  if (net.vSize() == 0) return failToBox(box);
  const KLOVPoint3D first = net.controlPoint(0, 0).GetCoords();
  box.Set(first, first, Gk_Def::FuzzKnot);
  for (const KLOVPolygonWeight3D& row : net.controlNet()) {
    for (const KLOVWeightPoint3D& point : row) {
      const KLOVPoint3D position = point.GetCoords();
      if (!position.IsFinite()) return failToBox(box);
      box.ExtendTo(position);
    }
  }
  return KLOVResult::Success;
}

KLOVResult boxOfExactNet(const Gk_BaseSurface3& surface, const Gk_Span& span, KLOVBox3D& box) {
  const Gk_Span covered(withLength(span.uDomain()), withLength(span.vDomain()));
  if (!covered.isProper()) return failToBox(box);
  const ParameterLimits limits = principalLimits(surface, covered.low());
  const Gk_Span needed(withinOnePeriod(covered.uDomain(), limits[0]), withinOnePeriod(covered.vDomain(), limits[1]));
  return boxOfControlPoints(surface.bspline(needed), box);
}

}  // namespace klov::detail
