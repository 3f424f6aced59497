#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVEllipseDef.h"
#include "surfaces/gk_basesurf.h"

/// A cone or a cylinder over a base ellipse, as a value. A cone narrows towards the side of the base's normal.
class KLOV_GEOMETRY_API Gk_Cone3Def {
 public:
  Gk_Cone3Def() = default;

  /// A half sine within `Gk_Def::FuzzReal` of 0 makes a cylinder whatever `isCylinder` says. That holds for a
  /// constructed copy too, but not for an assigned one.
  Gk_Cone3Def(const KLOVEllipseDef3D& base, double halfCosine, double halfSine, double inclineScale, bool isCylinder);
  Gk_Cone3Def(const Gk_Cone3Def& other);
  Gk_Cone3Def& operator=(const Gk_Cone3Def&) = default;

  const KLOVEllipseDef3D& base() const { return _base; }

  /// Of the half angle, measured at the end of the base's major axis. Neither may be negative.
  double halfCosine() const { return _halfCosine; }
  double halfSine() const { return _halfSine; }

  /// The length of one unit of u along a generator of a circular cone.
  double inclineScale() const { return _inclineScale; }

  bool isCylinder() const { return _isCylinder; }

  /// A marker that is kept for translators; the geometry does not depend on it.
  bool WasConeRadiusZero() const { return _coneRadiusWasZero; }
  void SetConeRadiusZeroFlag(bool wasZero) { _coneRadiusWasZero = wasZero; }

  /// A failed check for a cylinder.
  KLOVPoint3D getApex() const;

  /// Transforms the base and keeps the three numbers, so a scaling changes which u names a point. A mirror reverses v.
  void apply(const KLOVMorph3D& morph);

  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVEllipseDef3D _base;
  double _halfCosine = 0.0;
  double _halfSine = 0.0;
  double _inclineScale = 1.0;
  bool _isCylinder = false;
  bool _coneRadiusWasZero = false;
};

/// A cone, with both its nappes, or a cylinder. v is the angle on the base ellipse; u runs along the generators, from
/// 0 on the base and away from the apex. Any number of threads may read it while none calls `apply`.
class KLOV_GEOMETRY_API Gk_Cone3 : public Gk_BaseSurface3, public Gk_Cone3Def {
 public:
  using Gk_Cone3Def::Gk_Cone3Def;
  Gk_Cone3() = default;
  explicit Gk_Cone3(const Gk_Cone3Def& definition) : Gk_Cone3Def(definition) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override {
    return isCylinder() ? Gk_SurfaceType3::Cylinder : Gk_SurfaceType3::Cone;
  }
  bool isAnalytic() const override { return true; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// v lies in [−π, π] where the nearest point is on the base's side of the apex, and in [0, 2π] beyond it, so not
  /// always inside the principal range.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {0.0, KLOV2PI}; }

  /// An exact net whose v is the parameter of `Gk_NurbsConic`, not the angle; the record's span gives its range.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_Cone3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override { return nullptr; }

  /// The apex, unless the half sine is exactly 0.
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;

  /// Writes nothing; `Gk_Cone3Def::dump` writes the definition.
  using Gk_BaseSurface3::dump;
};

using Gk_Cone3Handle = KLOVHandle<Gk_Cone3>;
