/*
 * Keeps copies of the two definition kinds that only space curves have; the constructor and
 * destructor sit here because unique_ptr needs complete types to delete.
 */
#include "curves/KLOVCurveDefCallback.h"

#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVSPCurveDef.h"

KLOVCurveDefCallback3D::KLOVCurveDefCallback3D() = default;

KLOVCurveDefCallback3D::~KLOVCurveDefCallback3D() = default;

void KLOVCurveDefCallback3D::doCallback(const KLOVSPCurveDef3D& def) { keep(_spCurve, def); }

void KLOVCurveDefCallback3D::doCallback(const KLOVIntersectionCurveDef3D& def) { keep(_intersection, def); }
