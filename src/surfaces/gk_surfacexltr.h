#pragma once

#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_surface.h"
#include "surfaces/gk_surfcallback.h"

/// The visitor that builds a new registered face from the visited definition, with the map and the sense gathered on
/// the way. The face is independent of what was visited. The span and the morph are not used.
class KLOV_GEOMETRY_API Gk_SurfaceXltr : public Gk_SurfaceCallback3 {
 public:
  Gk_SurfaceXltr(const Gk_Span& span, double tolerance, const KLOVMorph3D& morph)
      : Gk_SurfaceCallback3(span, tolerance, morph) {}

  using Gk_SurfaceCallback3::doCallback;
  void doCallback(const Gk_OffsetSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SweptSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SpunSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Torus3Def& def, bool forward) override;
  void doCallback(const Gk_Cone3Def& def, bool forward) override;
  void doCallback(const Gk_Ellipsoid3Def& def, bool forward) override;
  void doCallback(const Gk_BSSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Plane3Def& def, bool forward) override;

  /// Empty before a traversal and after that of a blend.
  Gk_Surface3Handle getSurface() const;

 protected:
  /// Makes the face of `surface` the result; a null surface gives none.
  void setResult(const Gk_BaseSurface3Handle& surface, bool forward);

  Gk_Surface3Handle _result;
};
