#pragma once

#include <memory>

#include "base/KLOVUlvaneLibrary.h"
#include "base/KLOVVector.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHashMap.h"
#include "exporter/KLOVGeometryExporter.h"

/// Defined by the kernels that use it.
class KLOVSurfaceAuxiliaryData;

/// The services of a geometry kernel, implemented by a library that `KLOVGeometryKernelUtilsFactory` loads.
///
/// This library calls none of the operations; what their arguments mean is agreed between a translator and its
/// kernel. One that a kernel does not override writes nothing and answers `KLOVResult::NotProvided`. The factory hands
/// the same object to all callers and does not guard its use by several threads.
class KLOV_GEOMETRY_API KLOVGeometryKernelUtils {
 public:
  /// Any other value selects the library without a family name.
  enum KLOVGeometryKernelType : int { Vusk = 1, ZRK = 2, ZRKIC = 3 };

  /// Copies share the loader, which goes with the last of them.
  KLOVGeometryKernelUtils(const KLOVGeometryKernelUtils&) = default;
  KLOVGeometryKernelUtils& operator=(const KLOVGeometryKernelUtils&) = default;
  virtual ~KLOVGeometryKernelUtils();

  /// Writes the identifier that the kernel keeps under `key`, if any. Fails unless there is one and it is valid.
  KLOVResult GetObjectW(unsigned long key, KLOVIdentifier& object) const;

  virtual KLOVResult CalculateKernelTangents(const KLOVIdentifier&, bool, const KLOVIdentifier&, bool,
                                             const KLOVDynamicArray<KLOVPoint3D>&, KLOVDynamicArray<KLOVVector>&);
  virtual KLOVResult ConvertCurveToBSpline(const KLOVIdentifier&, KLOVIdentifier&);
  virtual KLOVResult ConvertSurfaceToRBBlendFromFillet(const KLOVIdentifier&, KLOVIdentifier&);
  virtual KLOVResult CreateBSplineByInterpolation(unsigned long, KLOVDynamicArray<KLOVPoint3D>&,
                                                  KLOVDynamicArray<KLOVVector>&, KLOVDynamicArray<double>&,
                                                  KLOVIdentifier&);
  virtual KLOVResult CreateBSplineSurface(unsigned long, bool, int, int, int, KLOVBSplineNetDef3D*&,
                                          const KLOVSurfaceAuxiliaryData&, KLOVIdentifier&);
  virtual KLOVResult CreateBlendSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&, KLOVVector&, KLOVPoint3D*,
                                        KLOVPoint3D*, KLOVIdentifier&, KLOVIdentifier&);
  virtual KLOVResult CreateBlendSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&, KLOVVector&, KLOVPoint3D*,
                                        KLOVPoint3D*, KLOVIdentifier&);
  virtual KLOVResult CreateCircle(unsigned long, const KLOVPoint3D&, const KLOVVector&, const KLOVVector&, double,
                                  double*, double*, KLOVIdentifier&);
  virtual KLOVResult CreateIntersectionCurve(unsigned long, KLOVIdentifier&, KLOVIdentifier&, int, double*, double*,
                                             double*, double*, double*, double*, KLOVIdentifier&);
  virtual KLOVResult CreateNurbsMultiSurface(unsigned long, KLOVIdentifier&, KLOVIdentifier&);
  virtual KLOVResult CreatePeriodicCurveFromInterpolatedPointsAndKnots(int, double*, double*, int&, double*&, int&,
                                                                       double*&, double*&, int&);
  virtual KLOVResult CreateSplineSurfaceFromFilletWith3Curves(Gk_Domain&, Gk_Domain&, KLOVBSplineDef3D&,
                                                              KLOVBSplineDef3D&, KLOVBSplineDef3D&, double,
                                                              KLOVBSplineNetDef3D&);
  virtual KLOVResult CreateSpringCurve(unsigned long, KLOVIdentifier&, int, double*, double*, double*, double*, double*,
                                       double*, KLOVIdentifier&);
  virtual KLOVResult CreateSupportCurve(const KLOVIdentifier&, double, KLOVIdentifier&);
  virtual KLOVResult CreateSupportSurface(const KLOVIdentifier&, double, bool, KLOVIdentifier&);
  virtual KLOVResult DeleteCurveData(double*&, double*&, double*&);
  virtual KLOVResult FitEllipseOnPointsArray(const KLOVPolygon3D&, double, KLOVPoint3D&, KLOVPoint3D&, KLOVPoint3D&);
  virtual KLOVResult GetBSplineCurveFromTwoPoints(double*, double*, KLOVBSplineDef3D&);
  virtual KLOVResult GetBSplineData(const KLOVIdentifier&, short&, short&, KLOVDynamicArray<KLOVBSplineNetDef3D>&,
                                    bool&);
  virtual KLOVResult GetBlendBoundCurve(unsigned long, const KLOVIdentifier&, KLOVIdentifier&);
  virtual KLOVResult GetBlendCreationData(const KLOVIdentifier&, int, int&, double*&, double*&, double*&, double*&);
  virtual KLOVResult GetBlendData(const KLOVIdentifier&, KLOVIdentifier&, KLOVIdentifier&, KLOVIdentifier&, double&,
                                  short&, short&, short&);
  virtual KLOVResult GetConeData(const KLOVIdentifier&, double&, double&, double&, double*, double*, double*);
  virtual KLOVResult GetCylinderData(const KLOVIdentifier&, double&, double*, double*, double*);
  virtual KLOVResult GetHelpPositionForBlendEllipticalSpine(KLOVIdentifier&, bool, KLOVPoint3D*, KLOVPoint3D*,
                                                            KLOVPoint3D&);
  virtual KLOVResult GetPlaneData(const KLOVIdentifier&, double*, double*, double*);
  virtual KLOVResult GetSphereData(const KLOVIdentifier&, double&, double*, double*, double*);
  virtual KLOVResult GetSurfaceParameterization(const KLOVIdentifier&, double&, double&);
  virtual KLOVResult GetSurfaceType(const KLOVIdentifier&, KLOVSurfaceType&);
  virtual KLOVResult GetTorusData(const KLOVIdentifier&, double&, double&, KLOVToroidalSurfaceType&, double*, double*,
                                  double*);
  virtual KLOVResult IsBSplineSelfIntersecting(const KLOVIdentifier&, bool&);
  virtual KLOVResult JoinBsplineSurfaces(const KLOVIdentifier&, const KLOVIdentifier&, bool, KLOVIdentifier&);
  virtual KLOVResult ReleaseBlendCreationData(double*&, double*&, double*&, double*&);
  virtual KLOVResult RemapPCurveOnOffsetSurface(unsigned long, unsigned long, double, KLOVIdentifier&, KLOVIdentifier&);

  /// Answers `KLOVResult::NotAvailable` by default.
  virtual KLOVResult SetNewProceduralAPIMode(const int& mode);

 protected:
  KLOVGeometryKernelUtils() = default;

  /// For the kernel to fill.
  KLOVHashMap<unsigned long, KLOVIdentifier> _objects;

 private:
  friend class KLOVGeometryKernelUtilsFactory;

  std::shared_ptr<KLOVUlvaneLibrary> _library;
};
