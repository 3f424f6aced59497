#include "exporter/KLOVGeometryKernelUtils.h"

KLOVGeometryKernelUtils::~KLOVGeometryKernelUtils() = default;

KLOVResult KLOVGeometryKernelUtils::GetObjectW(unsigned long key, KLOVIdentifier& object) const {
  const KLOVIdentifier* stored = _objects.Find(key);
  if (!stored) return KLOVResult::Failure;
  object = *stored;
  return object.IsValid() ? KLOVResult::Success : KLOVResult::Failure;
}

KLOVResult KLOVGeometryKernelUtils::CalculateKernelTangents(const KLOVIdentifier&, bool, const KLOVIdentifier&, bool,
                                                            const KLOVDynamicArray<KLOVPoint3D>&,
                                                            KLOVDynamicArray<KLOVVector>&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::ConvertCurveToBSpline(const KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::ConvertSurfaceToRBBlendFromFillet(const KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateBSplineByInterpolation(unsigned long, KLOVDynamicArray<KLOVPoint3D>&,
                                                                 KLOVDynamicArray<KLOVVector>&,
                                                                 KLOVDynamicArray<double>&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateBSplineSurface(unsigned long, bool, int, int, int, KLOVBSplineNetDef3D*&,
                                                         const KLOVSurfaceAuxiliaryData&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateBlendSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&, KLOVVector&,
                                                       KLOVPoint3D*, KLOVPoint3D*, KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateBlendSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&, KLOVVector&,
                                                       KLOVPoint3D*, KLOVPoint3D*, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateCircle(unsigned long, const KLOVPoint3D&, const KLOVVector&,
                                                 const KLOVVector&, double, double*, double*, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateIntersectionCurve(unsigned long, KLOVIdentifier&, KLOVIdentifier&, int,
                                                            double*, double*, double*, double*, double*, double*,
                                                            KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateNurbsMultiSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreatePeriodicCurveFromInterpolatedPointsAndKnots(int, double*, double*, int&,
                                                                                      double*&, int&, double*&,
                                                                                      double*&, int&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateSplineSurfaceFromFilletWith3Curves(Gk_Domain&, Gk_Domain&, KLOVBSplineDef3D&,
                                                                             KLOVBSplineDef3D&, KLOVBSplineDef3D&,
                                                                             double, KLOVBSplineNetDef3D&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateSpringCurve(unsigned long, KLOVIdentifier&, int, double*, double*, double*,
                                                      double*, double*, double*, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateSupportCurve(const KLOVIdentifier&, double, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::CreateSupportSurface(const KLOVIdentifier&, double, bool, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::DeleteCurveData(double*&, double*&, double*&) { return KLOVResult::NotProvided; }

KLOVResult KLOVGeometryKernelUtils::FitEllipseOnPointsArray(const KLOVPolygon3D&, double, KLOVPoint3D&, KLOVPoint3D&,
                                                            KLOVPoint3D&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetBSplineCurveFromTwoPoints(double*, double*, KLOVBSplineDef3D&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetBSplineData(const KLOVIdentifier&, short&, short&,
                                                   KLOVDynamicArray<KLOVBSplineNetDef3D>&, bool&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetBlendBoundCurve(unsigned long, const KLOVIdentifier&, KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetBlendCreationData(const KLOVIdentifier&, int, int&, double*&, double*&, double*&,
                                                         double*&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetBlendData(const KLOVIdentifier&, KLOVIdentifier&, KLOVIdentifier&,
                                                 KLOVIdentifier&, double&, short&, short&, short&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetConeData(const KLOVIdentifier&, double&, double&, double&, double*, double*,
                                                double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetCylinderData(const KLOVIdentifier&, double&, double*, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetHelpPositionForBlendEllipticalSpine(KLOVIdentifier&, bool, KLOVPoint3D*,
                                                                           KLOVPoint3D*, KLOVPoint3D&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetPlaneData(const KLOVIdentifier&, double*, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetSphereData(const KLOVIdentifier&, double&, double*, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetSurfaceParameterization(const KLOVIdentifier&, double&, double&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetSurfaceType(const KLOVIdentifier&, KLOVSurfaceType&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::GetTorusData(const KLOVIdentifier&, double&, double&, KLOVToroidalSurfaceType&,
                                                 double*, double*, double*) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::IsBSplineSelfIntersecting(const KLOVIdentifier&, bool&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::JoinBsplineSurfaces(const KLOVIdentifier&, const KLOVIdentifier&, bool,
                                                        KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::ReleaseBlendCreationData(double*&, double*&, double*&, double*&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::RemapPCurveOnOffsetSurface(unsigned long, unsigned long, double, KLOVIdentifier&,
                                                               KLOVIdentifier&) {
  return KLOVResult::NotProvided;
}

KLOVResult KLOVGeometryKernelUtils::SetNewProceduralAPIMode(const int&) { return KLOVResult::NotAvailable; }
