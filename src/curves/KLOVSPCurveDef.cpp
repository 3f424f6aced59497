/*
 * Holds the one out-of-line definition of the record's virtual destructor.
 */
#include "curves/KLOVSPCurveDef.h"

KLOVSPCurveDef3D::~KLOVSPCurveDef3D() = default;
