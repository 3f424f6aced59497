/*
 * Copies a visited surface definition into shared storage, with a tag for its kind. The overloads
 * choose the tag and capture() does the rest. The copy sits behind an untyped pointer, so the
 * getters rely on the tag to cast it back, and a tag paired with the wrong type would make that
 * cast invalid.
 */
#include "surfaces/KLOVGkSurfCallBack.h"

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

template <class Def>
void KLOVGkSurfCallBack::capture(const Def& def, Kind kind, bool forward) {
  // Most definitions have virtual operations but no virtual destructor, and are destroyed as part of a plain holder.
  struct Holder {
    Def def;
  };
  const auto holder = std::make_shared<Holder>(Holder{def});
  // Shares the holder's count but points at the definition inside, so the last owner destroys the
  // holder by its real type.
  _def = std::shared_ptr<void>(holder, &holder->def);
  _kind = kind;
  // Equal senses give true. The result carries into the next capture: from true, two visits with
  // false give false, then true.
  _forward = forward == _forward;
}

void KLOVGkSurfCallBack::doCallback(const KLOVConstRadiusRBBlendDefFromFillet& def, bool forward) {
  capture(def, ConstRadiusRBBlendFromFillet, forward);
}

void KLOVGkSurfCallBack::doCallback(const KLOVConstRadiusRBBlendDef& def, bool forward) {
  capture(def, ConstRadiusRBBlend, forward);
}

void KLOVGkSurfCallBack::doCallback(const Gk_OffsetSurface3Def& def, bool forward) { capture(def, Offset, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_SweptSurface3Def& def, bool forward) { capture(def, Swept, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_SpunSurface3Def& def, bool forward) { capture(def, Spun, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_Torus3Def& def, bool forward) { capture(def, Torus, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_Cone3Def& def, bool forward) {
  // Both kinds use one definition type, so getConeDef() accepts either tag.
  capture(def, def.isCylinder() ? Cylinder : Cone, forward);
}

void KLOVGkSurfCallBack::doCallback(const Gk_Ellipsoid3Def& def, bool forward) { capture(def, Ellipsoid, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_BSSurface3Def& def, bool forward) { capture(def, BSpline, forward); }

void KLOVGkSurfCallBack::doCallback(const Gk_Plane3Def& def, bool forward) { capture(def, Plane, forward); }
