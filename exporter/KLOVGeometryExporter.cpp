/*
 * Holds the fallback answers of the exporter interface. Each query below leaves its arguments as
 * it found them and returns one fixed code, so a caller must check the result or set its outputs
 * beforehand. The queries that the header declares pure have no fallback, and a concrete exporter
 * must supply them. The others can be overridden one at a time, except that a query that hands out
 * arrays needs its releasing partner overridden with it.
 */
#include "exporter/KLOVGeometryExporter.h"

// Both the pointers and the characters are constant, and literals need no code to run at start-up,
// so these names can be used even while other files' static objects are being constructed.
const char* const KLOVGeometryExporter::KLOVGeometryTypeSurface = "KLOVGeometryTypeSurface";
const char* const KLOVGeometryExporter::KLOVGeometryTypeCurve = "KLOVGeometryTypeCurve";
const char* const KLOVGeometryExporter::KLOVGeometryTypePCurve = "KLOVGeometryTypePCurve";
const char* const KLOVGeometryExporter::KLOVGeometryTypePoint = "KLOVGeometryTypePoint";

// Defined here rather than in the class, which makes it an ordinary out-of-line function.
// Compilers that place a class's virtual table beside its first such virtual function therefore
// emit the table with this file.
KLOVGeometryExporter::~KLOVGeometryExporter() = default;

const KLOVRepType& KLOVGeometryExporter::GetType() const { return KLOVRepTypeGeometry; }

// scale and shift are not set to the identity map, 1 and 0; a caller that wants that map as a
// fallback must put it there first.
KLOVResult KLOVGeometryExporter::GetCurveParameterization(const KLOVIdentifier&, double&, double&, bool&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetCurveDomain(const KLOVIdentifier&, double*) { return KLOVResult::NotProvided; }

// status is not set to Unchecked either, so only the returned code tells that nothing is known.
KLOVResult KLOVGeometryExporter::GetNurbCurveAuxiliaryCheckFlag(const KLOVIdentifier&,
                                                                KLOVGeometrySelfIntersectionCheckStatus&) {
  return KLOVResult::NotAvailable;
}

KLOVResult KLOVGeometryExporter::GetNurbCurveAuxiliaryHelixData(const KLOVIdentifier&, double*, double*, double*,
                                                                double*, int&, double&, double&) {
  return KLOVResult::NotAvailable;
}

// The count and the array pointers keep their old values: pointers that start out null are still
// null afterwards, and there is nothing to release.
KLOVResult KLOVGeometryExporter::GetIntersectionCurveData(const KLOVIdentifier&, KLOVIdentifier&, KLOVIdentifier&, int&,
                                                          double*&, double**&, double**&, bool&, bool&, double&,
                                                          double&, int&, bool&, bool&, int&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetIntersectionCurveChartData(const KLOVIdentifier&, double&, double&) {
  return KLOVResult::NotProvided;
}

// Frees nothing and nulls nothing. An override needs the point count because params and tangents
// point to single numbers: 4 points mean up to 4 numbers behind params and 12 behind tangents, to
// be freed before the arrays themselves.
KLOVResult KLOVGeometryExporter::DeleteIntersectionCurveData(int, double*&, double**&, double**&) {
  return KLOVResult::NotProvided;
}

// An identifier used before still names its earlier object after this call.
KLOVResult KLOVGeometryExporter::GetSPCurveData(const KLOVIdentifier&, KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetCurveEvalAtParam(const KLOVIdentifier&, double, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetCurveLimits(const KLOVIdentifier&, double*, double*) {
  return KLOVResult::NotProvided;
}

// An override cannot reuse the formula for curves in space, since this map is the inverse: where
// that one would be 2·t + 3, this one has scale 0.5 and shift −1.5.
KLOVResult KLOVGeometryExporter::GetPCurveParameterization(const KLOVIdentifier&, double&, double&, bool&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetPCurveDomain(const KLOVIdentifier&, double*) { return KLOVResult::NotProvided; }

// An override must keep the order of the six numbers, which the compiler cannot check; the
// identity map is 1, 0, 0, 0, 1, 0.
KLOVResult KLOVGeometryExporter::GetSurfaceParameterization(const KLOVIdentifier&, double&, double&, double&, double&,
                                                            double&, double&, bool&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetSurfaceEvalAtParam(const KLOVIdentifier&, double*, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetSurfaceExtendedSpan(const KLOVIdentifier&, double*, double*) {
  return KLOVResult::NotAvailable;
}

KLOVResult KLOVGeometryExporter::GetNurbSurfaceAuxiliaryCheckFlag(const KLOVIdentifier&,
                                                                  KLOVGeometrySelfIntersectionCheckStatus&) {
  return KLOVResult::NotAvailable;
}

KLOVResult KLOVGeometryExporter::GetNurbSurfaceAuxiliaryOriginalLimits(const KLOVIdentifier&, double*, double*,
                                                                       KLOVParamClosureType&, KLOVParamClosureType&,
                                                                       KLOVParamClosureType&, KLOVParamClosureType&) {
  return KLOVResult::NotAvailable;
}

KLOVResult KLOVGeometryExporter::GetNurbSurfaceAuxiliaryExtendedLimits(const KLOVIdentifier&, double*, double*,
                                                                       KLOVParamClosureType&, KLOVParamClosureType&,
                                                                       KLOVParamClosureType&, KLOVParamClosureType&) {
  return KLOVResult::NotAvailable;
}

// Takes three arrays where the helix query for curves takes four, so the two argument lists are
// not interchangeable.
KLOVResult KLOVGeometryExporter::GetNurbSurfaceAuxiliaryHelixData(const KLOVIdentifier&, double*, double*, double*,
                                                                  int&, double&, double&) {
  return KLOVResult::NotAvailable;
}

KLOVResult KLOVGeometryExporter::GetRevolvedSurfaceProfileLimitsData(const KLOVIdentifier&, bool&, double*, double&,
                                                                     bool&, double*, double&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier&, KLOVIdentifier&,
                                                                              KLOVIdentifier&, KLOVIdentifier&, double*,
                                                                              KLOVBlendConvexity&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier&,
                                                                                          double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetDataFromConstantRadiusRollingBallFilletSurface(const KLOVIdentifier&,
                                                                                   KLOVIdentifier&, KLOVIdentifier&,
                                                                                   KLOVIdentifier&, double&, short&,
                                                                                   short&, short&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetConstantRadiusRollingBallFilletSurfaceCreationData(const KLOVIdentifier&, int, int&,
                                                                                       double*&, double*&, double*&,
                                                                                       double*&) {
  return KLOVResult::NotProvided;
}

// No count is passed, unlike for intersection curves: these four arrays hold plain numbers, with
// nothing further to free behind them.
KLOVResult KLOVGeometryExporter::ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(double*&, double*&, double*&,
                                                                                           double*&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryExporter::GetIntersectionHelperSurfaces(const KLOVIdentifier&, KLOVIdentifier&,
                                                               KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}
