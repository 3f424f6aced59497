/*
 * Measures a circular arc as radius times the angle spanned.
 */
#include "curves/KLOVLengthApproximator.h"

void KLOVLengthApproximator::doCallback(const KLOVEllipseDef3D& def) {
  if (def.isCircle()) _length = def.majorRadius() * _angles.length();
}
