// The default clone stands apart from the interface because it needs every kind of surface.

#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_surfacexltr.h"

Gk_BaseSurface3Handle Gk_BaseSurface3::clone() const {
  // The translator would answer a surface of no kind with a net, which is no copy of it.
  Gk_SurfaceType3Callback kind;
  traverse(&kind);
  if (kind.type.getType() == Gk_SurfaceType3::NoType) return {};

  Gk_SurfaceXltr translator({}, 0.0, {});
  traverse(&translator);
  const Gk_Surface3Handle face = translator.getSurface();
  if (!face.IsValid()) return {};
  const bool passedFace = !face->GetFaceSense() || face->getMap() != Gk_BiLinMap();
  // The translator's face is registered, so a face made over the copy would be that one again, without its own map.
  return passedFace ? face->clone() : face->getBase();
}
