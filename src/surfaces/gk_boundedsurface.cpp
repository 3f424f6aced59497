#include "surfaces/gk_boundedsurface.h"

#include <array>
#include <cmath>

#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_surfnewton.h"

using klov::detail::check;

namespace {

Gk_Domain rangeWithin(const Gk_Domain& bounds, const Gk_Domain& baseRange) {
  const bool isWhole =
      baseRange.isProper() && bounds.isBoundary(baseRange.low()) && bounds.isBoundary(baseRange.high());
  return isWhole ? bounds : Gk_Domain();
}

/// Of the parameters a whole number of periods from `t`, one within `bounds` or else the nearest to them.
double shiftTowards(const Gk_Domain& bounds, double t, double period) {
  const double edge = bounds.stick(t);
  const double past = t + period * (t < edge ? std::ceil((edge - t) / period) : std::floor((edge - t) / period));
  const double before = t < edge ? past - period : past + period;
  const auto gap = [&](double x) { return std::abs(x - bounds.stick(x)); };
  return gap(past) < gap(before) ? past : before;
}

}  // namespace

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
  return bringIntoBounds(base().invert(p, frame), frame);
}

KLOVPoint2D Gk_BoundedSurface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  return bringIntoBounds(base().invertNewton(p, frame, guess), frame);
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

KLOVPoint2D Gk_BoundedSurface3::bringIntoBounds(KLOVPoint2D uv, Gk_Flat3* frame) const {
  const std::array<Gk_Domain, 2> bounds{uSpan(), vSpan()};
  const auto isOutside = [&](int i) { return bounds[i].isSet() && !bounds[i].isContained(uv[i]); };
  if (isOutside(0) || isOutside(1)) {
    const klov::detail::ParameterLimits limits = klov::detail::principalLimits(base(), uv);
    for (int i = 0; i < 2; ++i) {
      if (isOutside(i) && limits[i].periodic) uv[i] = shiftTowards(bounds[i], uv[i], limits[i].range.length());
    }
  }
  uv = _bounds.stick(uv);
  if (frame) eval(uv, frame);
  return uv;
}
