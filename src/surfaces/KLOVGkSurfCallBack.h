#pragma once

#include <memory>

#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_surfcallback.h"

/// The visitor that keeps a copy of the visited definition. The copy shares arrays, curves and faces with its source,
/// as every copy of a definition does, and copies of the visitor share it. `isForward()` gives the sense of the faces
/// passed, combined with the handler's.
class KLOV_GEOMETRY_API KLOVGkSurfCallBack : public Gk_SurfaceCallback3 {
 public:
  enum Kind {
    Plane = 14,
    Cylinder = 15,
    Cone = 16,
    Ellipsoid = 17,
    Torus = 18,
    BSpline = 19,
    Swept = 20,
    Spun = 21,
    Offset = 22,
    NoKind = 23,
    ConstRadiusRBBlend = 24,
    ConstRadiusRBBlendFromFillet = 25,
  };

  void doCallback(const KLOVConstRadiusRBBlendDefFromFillet& def, bool forward) override;
  void doCallback(const KLOVConstRadiusRBBlendDef& def, bool forward) override;
  void doCallback(const Gk_OffsetSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SweptSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SpunSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Torus3Def& def, bool forward) override;
  void doCallback(const Gk_Cone3Def& def, bool forward) override;
  void doCallback(const Gk_Ellipsoid3Def& def, bool forward) override;
  void doCallback(const Gk_BSSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Plane3Def& def, bool forward) override;

  Kind kind() const { return _kind; }

  /// The captured definition, lent until the visitor captures another or dies; null if it is of another kind.
  Gk_Plane3Def* getPlaneDef() const { return defIf<Gk_Plane3Def>(Plane); }
  Gk_Cone3Def* getConeDef() const { return defIf<Gk_Cone3Def>(_kind == Cylinder ? Cylinder : Cone); }
  Gk_Ellipsoid3Def* getEllipsoidDef() const { return defIf<Gk_Ellipsoid3Def>(Ellipsoid); }
  Gk_Torus3Def* getTorusDef() const { return defIf<Gk_Torus3Def>(Torus); }
  Gk_BSSurface3Def* getBSSurfaceDef() const { return defIf<Gk_BSSurface3Def>(BSpline); }
  Gk_SweptSurface3Def* getSweptSurfaceDef() const { return defIf<Gk_SweptSurface3Def>(Swept); }
  Gk_SpunSurface3Def* getSpunSurfaceDef() const { return defIf<Gk_SpunSurface3Def>(Spun); }
  Gk_OffsetSurface3Def* getOffsetSurfaceDef() const { return defIf<Gk_OffsetSurface3Def>(Offset); }
  KLOVConstRadiusRBBlendDef* getConstRadiusRBBlendDef() const {
    return defIf<KLOVConstRadiusRBBlendDef>(ConstRadiusRBBlend);
  }
  KLOVConstRadiusRBBlendDefFromFillet* getConstRadiusRBBlendDefFromFillet() const {
    return defIf<KLOVConstRadiusRBBlendDefFromFillet>(ConstRadiusRBBlendFromFillet);
  }

 private:
  template <class Def>
  Def* defIf(Kind kind) const {
    return _kind == kind ? static_cast<Def*>(_def.get()) : nullptr;
  }

  template <class Def>
  void capture(const Def& def, Kind kind, bool forward);

  std::shared_ptr<void> _def;
  Kind _kind = NoKind;
};
