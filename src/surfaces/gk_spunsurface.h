#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVLineDef.h"
#include "surfaces/gk_basesurf.h"

/// A profile curve and the axis it turns about, as a value. Copies share the profile with all its other holders.
///
/// Without a profile, whatever needs one reports a failed check and gives a neutral result.
class KLOV_GEOMETRY_API Gk_SpunSurface3Def {
 public:
  Gk_SpunSurface3Def() = default;

  /// Holds `KLOVCurve3D::CreateAsIs(profile)`: the profile in its own parameters, whatever shared curve of it is
  /// registered. `direction` may have any length.
  Gk_SpunSurface3Def(const KLOVBaseCurve3DHandle& profile, const KLOVPoint3D& root, const KLOVPoint3D& direction,
                     const KLOVPoint3D& xDirection, const Gk_Domain& domain = {});

  /// Holds `profile` itself.
  Gk_SpunSurface3Def(const KLOVCurve3DHandle& profile, const KLOVPoint3D& root, const KLOVPoint3D& direction,
                     const KLOVPoint3D& xDirection, const Gk_Domain& domain);

  /// The profile, whose parameter is the surface's u.
  KLOVCurve3DHandle RevolvedCurve() const { return _profile; }

  /// The curve inside the profile, without the profile's parameter map.
  KLOVBaseCurve3DHandle spinCurve() const;

  /// The part of the profile that is meant. Poles are looked for at its ends, and inversion prefers its side of the
  /// axis; it does not bound the surface.
  Gk_Domain getSpinCurveDomain() const { return _domain; }

  /// Its direction is a unit vector.
  const KLOVLineDef3D& axis() const { return _axis; }

  /// Kept for translators; angles are measured from the profile, not from this direction.
  const KLOVPoint3D& GetXAxisDirection() const { return _xDirection; }

  /// Transforms the profile for all its holders, and keeps u. A mirror reverses v.
  void apply(const KLOVMorph3D& morph);

  void dump(KLOVStreamFormatter& out) const;

 protected:
  /// The profile without the cost of a handle, which threads would contend for.
  const KLOVCurve3D* profile() const { return _profile; }

 private:
  KLOVCurve3DHandle _profile;
  Gk_Domain _domain;
  KLOVLineDef3D _axis;
  KLOVPoint3D _xDirection;
};

/// A surface of revolution: the profile's point at u, turned right-handedly about the axis by the angle v. Any number
/// of threads may read it while none changes it or its profile.
class KLOV_GEOMETRY_API Gk_SpunSurface3 : public Gk_BaseSurface3, public Gk_SpunSurface3Def {
 public:
  using Gk_SpunSurface3Def::Gk_SpunSurface3Def;
  Gk_SpunSurface3() = default;
  explicit Gk_SpunSurface3(const Gk_SpunSurface3Def& definition) : Gk_SpunSurface3Def(definition) {}

  /// The clone has a registered profile of its own, with the same parameter map.
  Gk_BaseSurface3Handle clone() const override;

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::Spun; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  /// That of the profile, so for a B-spline its domain even if it is open.
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override { return {0.0, KLOV2PI, Gk_Def::FuzzReal}; }

  /// The exact net over the profile's B-spline form, which for a B-spline is the whole curve. Its v is the parameter
  /// of `Gk_NurbsConic`, not the angle. It reads only the tolerance of `info` and writes no record.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_SpunSurface3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override { return nullptr; }

  /// The ends of `getSpinCurveDomain()` at which the profile touches the axis, the low one first.
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;

  /// Writes nothing; `Gk_SpunSurface3Def::dump` writes the definition.
  using Gk_BaseSurface3::dump;

 private:
  bool fetchPole(double t, Gk_SurfacePole& pole) const;
};

using Gk_SpunSurface3Handle = KLOVHandle<Gk_SpunSurface3>;
