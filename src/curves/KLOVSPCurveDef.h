#pragma once

#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"

class Gk_Surface3;
class KLOVCurve2D;
using Gk_Surface3Handle = KLOVHandle<Gk_Surface3>;
using KLOVCurve2DHandle = KLOVHandle<KLOVCurve2D>;

/// A curve on a surface, given by the surface and a curve in its parameter plane; either may be missing. Copies share
/// both. Any number of threads may read one record.
class KLOV_GEOMETRY_API KLOVSPCurveDef3D {
 public:
  KLOVSPCurveDef3D() = default;
  KLOVSPCurveDef3D(const KLOVSPCurveDef3D&) = default;
  KLOVSPCurveDef3D& operator=(const KLOVSPCurveDef3D&) = default;
  virtual ~KLOVSPCurveDef3D();

  void GetSurface(Gk_Surface3Handle& surface) const { surface = _surface; }
  void GetPCurve(KLOVCurve2DHandle& pCurve) const { pCurve = _pCurve; }
  void SetSurface(const Gk_Surface3Handle& surface) { _surface = surface; }
  void SetPCurve(const KLOVCurve2DHandle& pCurve) { _pCurve = pCurve; }

 private:
  Gk_Surface3Handle _surface;
  KLOVCurve2DHandle _pCurve;
};
