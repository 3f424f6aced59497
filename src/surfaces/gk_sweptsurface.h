#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVCurve.h"
#include "surfaces/gk_basesurf.h"

/// A curve and the vector it is moved along, as a value. Copies share the curve with all its other holders.
///
/// Without a curve, whatever needs one reports a failed check and gives a neutral result.
class KLOV_GEOMETRY_API Gk_SweptSurface3Def {
 public:
  Gk_SweptSurface3Def() = default;

  /// Holds the registered shared curve of a clone of `base`.
  Gk_SweptSurface3Def(const KLOVBaseCurve3DHandle& base, const KLOVPoint3D& direction);

  /// Holds `curve` itself.
  Gk_SweptSurface3Def(const KLOVCurve3DHandle& curve, const KLOVPoint3D& direction, const Gk_Domain& domain = {})
      : _curve(curve), _direction(direction), _domain(domain) {}

  /// The curve, whose parameter is the surface's u.
  const KLOVCurve3DHandle& SweptCurve() const { return _curve; }

  /// The curve inside it, without its parameter map.
  const KLOVBaseCurve3DHandle& sweepCurve() const;

  /// Its length is the distance that one unit of v covers.
  const KLOVPoint3D& direction() const { return _direction; }

  /// The part of the curve that is meant. It is kept for translators and does not bound the surface.
  Gk_Domain GetSweptCurveDomain() const { return _domain; }

  /// Does nothing: the handle already keeps the curve alive.
  void takeCharge() {}

  /// Transforms the curve for all its holders, and keeps both parameters.
  void apply(const KLOVMorph3D& morph);

  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVCurve3DHandle _curve;
  KLOVPoint3D _direction;
  Gk_Domain _domain;
};

/// The extruded surface curve(u) + v·direction. Any number of threads may read it while none changes it or its curve.
class KLOV_GEOMETRY_API Gk_SweptSurface3 : public Gk_BaseSurface3, public Gk_SweptSurface3Def {
 public:
  using Gk_SweptSurface3Def::Gk_SweptSurface3Def;
  Gk_SweptSurface3() = default;
  explicit Gk_SweptSurface3(const Gk_SweptSurface3Def& definition) : Gk_SweptSurface3Def(definition) {}

  /// The clone has a registered curve of its own, with the same parameter map, and the same domain.
  Gk_BaseSurface3Handle clone() const override;

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::Swept; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  /// That of the curve, so for a B-spline its domain even if it is open.
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override { return {}; }

  /// The exact net over the curve's B-spline form, which for a B-spline is the whole curve; at least cubic in u and
  /// cubic in v. It reads only the tolerance of `info` and writes no record.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_SweptSurface3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override { return nullptr; }
  void dump(KLOVStreamFormatter& out) const override { Gk_SweptSurface3Def::dump(out); }
};

using Gk_SweptSurface3Handle = KLOVHandle<Gk_SweptSurface3>;
