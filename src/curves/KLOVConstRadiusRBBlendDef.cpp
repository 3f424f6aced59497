/*
 * Stores and returns the data of a rolling-ball blend, without computing any geometry from it.
 */
#include "curves/KLOVConstRadiusRBBlendDef.h"

#include <algorithm>

using klov::detail::check;

KLOVConstRadiusRBBlendDef::KLOVConstRadiusRBBlendDef(const Gk_Surface3Handle& first, const Gk_Surface3Handle& second,
                                                     const KLOVCurve3DHandle& spine, const double* radii,
                                                     KLOVConstRadiusRBBlendType type)
    : _first(first), _second(second), _spine(spine), _type(type) {
  // Null input leaves both radii at their initial zero; other input must hold two numbers.
  if (check(radii != nullptr)) _radii = {radii[0], radii[1]};
}

void KLOVConstRadiusRBBlendDef::GetRadii(double* radii) const {
  if (check(radii != nullptr)) std::copy(_radii.begin(), _radii.end(), radii);
}

KLOVResult KLOVConstRadiusRBBlendDef::GetSpineExtents(KLOVPoint3D& start, KLOVPoint3D& end) const {
  // The extents are set apart from the constructor, so a new record has none, even when it was
  // given a spine.
  if (!_spineExtents) return KLOVResult::Failure;
  start = _spineExtents->front();
  end = _spineExtents->back();
  return KLOVResult::Success;
}

KLOVResult KLOVConstRadiusRBBlendDef::GetBoundingBox(const Gk_Span&, KLOVBox3D&) const { return KLOVResult::Success; }
