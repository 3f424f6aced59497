#include "surfaces/gk_boundedsurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_offsetsearch.h"
#include "surfaces/gk_partsearch.h"
#include "surfaces/gk_surfnewton.h"

using klov::detail::check;
using klov::detail::ParameterLimits;

namespace {

Gk_Domain rangeWithin(const Gk_Domain& bounds, const Gk_Domain& baseRange) {
  const bool isWhole =
      baseRange.isProper() && bounds.isBoundary(baseRange.low()) && bounds.isBoundary(baseRange.high());
  return isWhole ? bounds : Gk_Domain();
}

/// What the descents within the bounds walk on: the base's own point and derivatives. An offset within the base,
/// through faces and further bounds, puts its point into the frames of the surface it offsets, which keep that
/// surface's derivatives; a descent on those would model the distance with tangents and curvatures off by the ratio of
/// the radii about the two, and stop short of the foot. The offset's own derivatives are taken from them.
class OwnFrames {
 public:
  explicit OwnFrames(const Gk_BaseSurface3& surface) : _surface(surface) {
    if (klov::detail::framesAlongNormal(surface) != 0.0) _offset.emplace(surface, 0.0);
  }

  /// Whether the base's evaluation fills a frame as this does.
  bool areEvaluated() const { return !_offset; }

  KLOVPoint3D operator()(const KLOVPoint2D& uv, Gk_Flat3& frame) {
    return _offset ? (*_offset)(uv, frame) : _surface.eval(uv, &frame);
  }

 private:
  const Gk_BaseSurface3& _surface;
  std::optional<klov::detail::OffsetDerivatives> _offset;
};

}  // namespace

namespace klov::detail {

double shiftTowards(const Gk_Domain& bounds, double t, double period) {
  const double edge = bounds.stick(t);
  if (edge == t || !(period > 0.0)) return t;
  const double past = t + period * (t < edge ? std::ceil((edge - t) / period) : std::floor((edge - t) / period));
  const double before = t < edge ? past - period : past + period;
  const auto gap = [&](double x) { return std::abs(x - bounds.stick(x)); };
  return gap(past) < gap(before) ? past : before;
}

}  // namespace klov::detail

Gk_BoundedSurface3::Gk_BoundedSurface3(const Gk_BaseSurface3Handle& base, const Gk_Span& bounds)
    : _base(base), _bounds(bounds) {
  check(_base.IsValid());
}

Gk_SurfaceType3::Enum Gk_BoundedSurface3::GetGkSurfaceType3() const { return base().GetGkSurfaceType3(); }

bool Gk_BoundedSurface3::IsRightHandedUV() const { return base().IsRightHandedUV(); }

KLOVPoint3D Gk_BoundedSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  return base().eval(_bounds.stick(uv), frame);
}

KLOVPoint2D Gk_BoundedSurface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  const KLOVPoint2D foot = towardsBounds(base().invert(p));
  const auto finish = [&](const KLOVPoint2D& uv) {
    if (frame) eval(uv, frame);
    return uv;
  };
  // The base's nearest point, where the part holds it, is the part's; the base has reported a point it cannot invert.
  if (!p.IsFinite() || isWithin(foot)) return finish(_bounds.stick(foot));

  // Else the part's nearest point lies on an edge, or inside at a hollow of the distance that is not the deepest.
  const Gk_BaseSurface3& whole = base();
  OwnFrames own(whole);
  const klov::detail::FrameAt frameAt = std::ref(own);
  klov::detail::PartSearch search(frameAt, whole, p, klov::detail::domainOf(*this));
  search.descendFrom(_bounds.stick(foot));
  search.searchEdges();
  return finish(search.best());
}

KLOVPoint2D Gk_BoundedSurface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  if (!klov::detail::checkOrClear(p.IsFinite() && guess.IsFinite(), frame)) return _bounds.stick({});
  const Gk_BaseSurface3& whole = base();
  OwnFrames own(whole);
  const klov::detail::FrameAt frameAt = std::ref(own);
  // Over bounds of a whole turn the descent crosses the seam and comes back into the bounds. The caller's frame is the
  // descent's own where the base's evaluation would fill it alike; else it is filled as the evaluation fills it.
  Gk_Flat3* const shared = own.areEvaluated() ? frame : nullptr;
  const KLOVPoint2D uv = klov::detail::descendToNearest(frameAt, whole, p, shared, towardsBounds(guess),
                                                        klov::detail::domainOf(*this), klov::detail::Turn::Any);
  if (frame && !shared) {
    *frame = Gk_Flat3(klov::detail::kNewtonFrameSize);
    eval(uv, frame);
  }
  return uv;
}

Gk_Domain Gk_BoundedSurface3::uPrincipalRange() const { return rangeWithin(uSpan(), base().uPrincipalRange()); }

Gk_Domain Gk_BoundedSurface3::vPrincipalRange() const { return rangeWithin(vSpan(), base().vPrincipalRange()); }

KLOVBSplineNetDef3D Gk_BoundedSurface3::bspline(const Gk_Span& span) const {
  return base().bspline(span, nullptr, nullptr);
}

KLOVResult Gk_BoundedSurface3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return base().GetBoundingBox(span, box);
}

void Gk_BoundedSurface3::apply(const KLOVMorph3D& morph) {
  if (check(_base.IsValid())) _base->apply(morph);
}

void Gk_BoundedSurface3::traverse(Gk_SurfaceCallback3* callback) const { base().traverse(callback); }

KLOVSnapper3D* Gk_BoundedSurface3::getSnapper() const { return base().getSnapper(); }

KLOVDynamicArray<Gk_SurfacePole> Gk_BoundedSurface3::getPoles() const { return base().getPoles(); }

const Gk_BaseSurface3& Gk_BoundedSurface3::base() const { return klov::detail::surfaceOrMissing(_base); }

bool Gk_BoundedSurface3::isWithin(const KLOVPoint2D& uv) const {
  const std::array<Gk_Domain, 2> bounds{uSpan(), vSpan()};
  return std::ranges::all_of(std::array{0, 1},
                             [&](int i) { return !bounds[i].isSet() || bounds[i].isContained(uv[i]); });
}

KLOVPoint2D Gk_BoundedSurface3::towardsBounds(KLOVPoint2D uv) const {
  if (isWithin(uv)) return uv;
  const std::array<Gk_Domain, 2> bounds{uSpan(), vSpan()};
  const ParameterLimits limits = klov::detail::principalLimits(base(), uv);
  for (int i = 0; i < 2; ++i) {
    const bool isOutside = bounds[i].isSet() && !bounds[i].isContained(uv[i]);
    if (isOutside && limits[i].periodic) uv[i] = klov::detail::shiftTowards(bounds[i], uv[i], limits[i].range.length());
  }
  return uv;
}
