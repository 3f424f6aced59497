#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "surfaces/gk_basesurf.h"

/// The unit sphere over the stereographic plane, as a value: (u, v) goes to (2u, 2v, 1 − u² − v²) / (1 + u² + v²).
/// No parameter reaches the south pole (0, 0, −1).
class KLOV_GEOMETRY_API Gk_NurbsUnitSphere {
 public:
  /// The numbers of evenly spaced breakpoints that nets have in u and in v.
  explicit Gk_NurbsUnitSphere(int nu = 3, int nv = 3) : _nu(nu), _nv(nv) {}

  /// Provides first derivatives only; the frame's other entries become zero.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const;

  /// The projection from the south pole. A point at that pole's height is a failed check and gives a parameter so far
  /// out that it evaluates to the pole within `Gk_Def::FuzzReal`.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const;

  /// An exact bicubic net in the sphere's own parameters. A span so wide that some weight would not be positive gets
  /// further breakpoints at −1, 0 and 1. Fewer than two breakpoints are a failed check and give an empty net.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span) const;

 private:
  Gk_Partition paramPrtn(const Gk_Domain& domain, bool isU) const;

  int _nu;
  int _nv;
};

/// A `Gk_NurbsUnitSphere` placed in space. It has no definition type, so `traverse` is a failed check and `clone`
/// gives an empty handle; the copy constructor copies it. Any number of threads may read it while none calls `apply`.
class KLOV_GEOMETRY_API Gk_StreoGraphicSphere : public Gk_BaseSurface3 {
 public:
  /// `axis`, a unit vector, points from the centre to the point at (0, 0).
  Gk_StreoGraphicSphere(const KLOVPoint3D& centre, double radius, const KLOVPoint3D& axis);

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::NoType; }
  bool isAnalytic() const override { return true; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  /// The unit sphere's net, placed. It writes no record.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override;
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override { return nullptr; }

 private:
  KLOVMorph3D _placement;
  KLOVMorph3D _inverse;
};

using Gk_StreoGraphicSphereHandle = KLOVHandle<Gk_StreoGraphicSphere>;
