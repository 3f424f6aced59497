/*
 * Keeps the state that a visitor gathers on its way through faces: the map, the sense and the
 * span, which is stored in the caller's parameters. The span functions convert through the map, so
 * their answers change with each apply. The second visitor records just the kind of the definition
 * it reaches.
 */
#include "surfaces/gk_surfcallback.h"

#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_bssurface.h"

Gk_SurfaceCallback3::~Gk_SurfaceCallback3() = default;

void Gk_SurfaceCallback3::doCallback(const KLOVConstRadiusRBBlendDefFromFillet&, bool) {}

void Gk_SurfaceCallback3::doCallback(const KLOVConstRadiusRBBlendDef&, bool) {}

void Gk_SurfaceCallback3::doDefaultCallback(const Gk_BaseSurface3* surface) {
  if (!surface) return;
  const Gk_ApproxInfo info;
  const KLOVBSplineNetDef3D net = surface->bspline(getSpanAtThisLevel(), &info, &_approxInfo);
  // The net may cover another rectangle than was asked for, so its span is stored before the
  // handler runs and can read it.
  setSpanAtThisLevel(net.span());
  doCallback(Gk_BSSurface3Def(net), true);
}

void Gk_SurfaceCallback3::apply(const Gk_BiLinMap& map, bool forward) {
  _map.compose(map, false);
  // Two reversed faces cancel: the sense goes from true to false and back to true.
  if (!forward) _forward = !_forward;
}

Gk_Span Gk_SurfaceCallback3::getSpanAtThisLevel() const {
  Gk_Span span = _span;
  // With a map that doubles u, a caller's range of 0 to 4 becomes 0 to 2 here.
  span.apply(_map.inverse());
  return span;
}

void Gk_SurfaceCallback3::setSpanAtThisLevel(const Gk_Span& span) {
  _span = span;
  _span.apply(_map);
}

void Gk_SurfaceType3Callback::doCallback(const KLOVConstRadiusRBBlendDefFromFillet&, bool) {
  type = Gk_SurfaceType3::ConstRadiusRBBlendFromFillet;
}

void Gk_SurfaceType3Callback::doCallback(const KLOVConstRadiusRBBlendDef&, bool) {
  type = Gk_SurfaceType3::ConstRadiusRBBlend;
}

void Gk_SurfaceType3Callback::doCallback(const Gk_OffsetSurface3Def&, bool) { type = Gk_SurfaceType3::Offset; }

void Gk_SurfaceType3Callback::doCallback(const Gk_SweptSurface3Def&, bool) { type = Gk_SurfaceType3::Swept; }

void Gk_SurfaceType3Callback::doCallback(const Gk_SpunSurface3Def&, bool) { type = Gk_SurfaceType3::Spun; }

void Gk_SurfaceType3Callback::doCallback(const Gk_Torus3Def&, bool) { type = Gk_SurfaceType3::Torus; }

void Gk_SurfaceType3Callback::doCallback(const Gk_Cone3Def&, bool) { type = Gk_SurfaceType3::Cone; }

void Gk_SurfaceType3Callback::doCallback(const Gk_Ellipsoid3Def&, bool) { type = Gk_SurfaceType3::Ellipsoid; }

void Gk_SurfaceType3Callback::doCallback(const Gk_BSSurface3Def&, bool) { type = Gk_SurfaceType3::BSpline; }

void Gk_SurfaceType3Callback::doCallback(const Gk_Plane3Def&, bool) { type = Gk_SurfaceType3::Plane; }

// Skips the conversion to a net that the base visitor would make; Gk_BaseSurface3::clone relies on
// NoType here to return an empty handle.
void Gk_SurfaceType3Callback::doDefaultCallback(const Gk_BaseSurface3*) { type = Gk_SurfaceType3::NoType; }
