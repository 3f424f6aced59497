/*
 * Turns each visited definition into a temporary surface, clones it and hands the clone to
 * setResult, which wraps it in a face with the map and sense gathered by the base visitor. Faces
 * passed on the way must therefore be applied before a handler runs. A later callback replaces the
 * earlier result.
 */
#include "surfaces/gk_surfacexltr.h"

#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

// A surface made from a definition shares that definition's arrays, curves and faces; its clone does not.

void Gk_SurfaceXltr::doCallback(const Gk_OffsetSurface3Def& def, bool forward) {
  setResult(Gk_OffsetSurface3(def).clone(), forward);
}

void Gk_SurfaceXltr::doCallback(const Gk_SweptSurface3Def& def, bool forward) {
  setResult(Gk_SweptSurface3(def).clone(), forward);
}

void Gk_SurfaceXltr::doCallback(const Gk_SpunSurface3Def& def, bool forward) {
  setResult(Gk_SpunSurface3(def).clone(), forward);
}

void Gk_SurfaceXltr::doCallback(const Gk_Torus3Def& def, bool forward) { setResult(Gk_Torus3(def).clone(), forward); }

void Gk_SurfaceXltr::doCallback(const Gk_Cone3Def& def, bool forward) { setResult(Gk_Cone3(def).clone(), forward); }

void Gk_SurfaceXltr::doCallback(const Gk_Ellipsoid3Def& def, bool forward) {
  setResult(Gk_Ellipsoid3(def).clone(), forward);
}

void Gk_SurfaceXltr::doCallback(const Gk_BSSurface3Def& def, bool forward) {
  setResult(Gk_BSSurface3(def).clone(), forward);
}

void Gk_SurfaceXltr::doCallback(const Gk_Plane3Def& def, bool forward) { setResult(Gk_Plane3(def).clone(), forward); }

Gk_Surface3Handle Gk_SurfaceXltr::getSurface() const {
  return _result.IsValid() && _result->isDefined() ? _result : Gk_Surface3Handle();
}

// Equal senses give a forward face, so two reversals cancel. A null surface clears any earlier
// result. The map and sense take effect because the clone is new: CreateHandle ignores both for a
// base that already has a face.
void Gk_SurfaceXltr::setResult(const Gk_BaseSurface3Handle& surface, bool forward) {
  _result = surface.IsValid() ? Gk_Surface3::CreateHandle(surface, forward == _forward, _map) : nullptr;
}
