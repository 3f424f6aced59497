/*
 * Cuts a face along a constant parameter with a visitor: the face passes it down to a definition,
 * and the callback for that definition's type calls `build`. There the inherited map, which the
 * traversal has to have set by then, turns the caller's value into the definition's. The curve
 * waits in the visitor until `getResult`, and stays empty if nothing could be built.
 */
#include "surfaces/gk_isoparametricline.h"

#include <cmath>

#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_isoparamcurves.h"

using klov::detail::check;

KLOVCurve3DHandle Gk_IsoParametricLine::curveAt(double value, bool isU) const {
  if (!check(_surface.IsValid())) return {};
  Gk_IsoParamLineCallback visitor(value, isU);
  _surface->traverse(&visitor);
  return visitor.getResult();
}

Gk_LinMap Gk_IsoParamLineCallback::mapFromDefinition(bool toU) const {
  // A crossing map swaps the parameters: with `toU` true and a cross, true != true gives the V
  // map, as the caller's u then depends on the definition's v.
  return toU != _map.isCross() ? _map.getLinUMap() : _map.getLinVMap();
}

template <class Surface>
void Gk_IsoParamLineCallback::build(const Surface& surface) {
  _result = {};
  const double value = mapToDefParam(_value);
  if (!check(std::isfinite(value))) return;
  klov::detail::IsoCurve iso = klov::detail::isoCurve(surface, _isU != _map.isCross(), value);
  if (!iso.curve.IsValid()) return;

  auto* shared = dynamic_cast<KLOVCurve3D*>(iso.curve.get());
  if (_parameter == Parameter::OfCurve) {
    _result = shared ? KLOVCurve3DHandle(shared) : KLOVCurve3D::CreateHandle(iso.curve, nullptr);
    return;
  }
  // `!_isU` names the parameter that varies along the curve; the map is inverted because it leads
  // from the definition to the caller.
  Gk_LinMap map = iso.parameter.compose(mapFromDefinition(!_isU).inverse(), false);
  if (shared) {
    // A base has one registered curve, so that of a profile's copy has to die before one with another map is made.
    map.compose(shared->getMap(), true);
    // This may release the last handle on `shared`, so its map has to be read before.
    iso.curve = KLOVBaseCurve3DHandle(shared->getBase());
  }
  _result = KLOVCurve3D::CreateHandle(iso.curve, &map);
}

void Gk_IsoParamLineCallback::doCallback(const Gk_OffsetSurface3Def&, bool) { klov::detail::fail(); }

void Gk_IsoParamLineCallback::doCallback(const Gk_SweptSurface3Def& def, bool) { build(Gk_SweptSurface3(def)); }

void Gk_IsoParamLineCallback::doCallback(const Gk_SpunSurface3Def& def, bool) { build(Gk_SpunSurface3(def)); }

void Gk_IsoParamLineCallback::doCallback(const Gk_Torus3Def& def, bool) { build(Gk_Torus3(def)); }

void Gk_IsoParamLineCallback::doCallback(const Gk_Cone3Def& def, bool) { build(Gk_Cone3(def)); }

void Gk_IsoParamLineCallback::doCallback(const Gk_Ellipsoid3Def& def, bool) { build(Gk_Ellipsoid3(def)); }

void Gk_IsoParamLineCallback::doCallback(const Gk_BSSurface3Def& def, bool) { build(def); }

void Gk_IsoParamLineCallback::doCallback(const Gk_Plane3Def& def, bool) { build(Gk_Plane3(def)); }
