#include "surfaces/gk_isoparametricrect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/gk_func.h"
#include "surfaces/gk_isoparametricline.h"

using klov::detail::check;

namespace {

constexpr int kEdgeCount = 4;

/// The edge of a parameter rectangle from one corner to the next.
struct Edge {
  Edge(const Gk_Span& span, int corner)
      : runsInU(corner % 2 == 0),
        runsBackwards(corner >= 2),
        constant(span.corner(corner)[runsInU ? 1 : 0]),
        range((runsInU ? span.uDomain() : span.vDomain()).low(), (runsInU ? span.uDomain() : span.vDomain()).high()) {}

  bool liesOn(const Gk_SurfacePole& pole, double period) const {
    const double gap = std::remainder(pole.getStartParam()[runsInU ? 1 : 0] - constant, period);
    return pole.uOrVFlag() == runsInU && Gk_Func::equal(gap, 0.0, Gk_Def::FuzzReal);
  }

  bool runsInU;
  bool runsBackwards;
  double constant;
  Gk_Domain range;
};

/// The step in the caller's parameter after which a torus meets its poles again. No other surface needs one, as none
/// makes a curve at a pole.
double periodOfPoles(const Gk_BaseSurface3& surface) {
  if (surface.GetGkSurfaceType3() != Gk_SurfaceType3::Torus) return std::numeric_limits<double>::infinity();
  Gk_SurfaceType3Callback visitor;
  surface.traverse(&visitor);
  return KLOV2PI * std::abs(visitor.getMap().getLinVMap().scale());
}

/// In the surface's own parameter, so the ends of an arc need no inversion, which a closed curve would make ambiguous.
KLOVCurve3DHandle curveAlong(const Gk_BaseSurface3& surface, const Edge& edge) {
  Gk_IsoParamLineCallback visitor(edge.constant, !edge.runsInU, Gk_IsoParamLineCallback::Parameter::OfSurface);
  surface.traverse(&visitor);
  return visitor.getResult();
}

}  // namespace

Gk_IsoParametricRect::Gk_IsoParametricRect(const Gk_BoundedSurface3Handle& surface) : _surface(surface) {
  if (!check(surface.IsValid())) return;
  const Gk_Span span(surface->uSpan(), surface->vSpan());
  if (!check(span.isProper()) || surface->GetGkSurfaceType3() == Gk_SurfaceType3::Offset) return;

  const KLOVDynamicArray<Gk_SurfacePole> poles = surface->getPoles();
  const double period = periodOfPoles(*surface);
  for (int corner = 0; corner < kEdgeCount; ++corner) {
    const Edge edge(span, corner);
    const auto holdsEdge = [&](const Gk_SurfacePole& pole) { return edge.liesOn(pole, period); };
    if (std::any_of(poles.begin(), poles.end(), holdsEdge)) continue;
    const KLOVCurve3DHandle curve = curveAlong(*surface, edge);
    if (!curve.IsValid()) continue;
    Gk_Arc3 arc(curve, edge.range);
    if (edge.runsBackwards) arc.negate();
    _boundary.Add(arc);
  }
}
