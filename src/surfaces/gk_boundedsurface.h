#pragma once

#include "surfaces/gk_basesurf.h"

/// A shared surface, restricted to a parameter rectangle.
///
/// The bounds act on evaluation, inversion and the principal ranges alone. Nets, boxes, poles and visitors see the
/// whole base surface, so a clone is an unbounded copy of it.
class KLOV_GEOMETRY_API Gk_BoundedSurface3 : public Gk_BaseSurface3 {
 public:
  /// A null base is a failed check, here and in every operation that needs it.
  Gk_BoundedSurface3(const Gk_BaseSurface3Handle& base, const Gk_Span& bounds);

  Gk_Domain uSpan() const { return _bounds.uDomain(); }
  Gk_Domain vSpan() const { return _bounds.vDomain(); }

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override;
  bool IsRightHandedUV() const override;

  /// Clamps `uv` into the bounds first.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// The base's answer, shifted by whole periods towards the bounds and then clamped into them.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const override;

  /// The bounds where they coincide with the base's principal range; else unset.
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  using Gk_BaseSurface3::bspline;
  KLOVBSplineNetDef3D bspline(const Gk_Span& span) const override;
  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;

  /// Transforms the shared base.
  void apply(const KLOVMorph3D& morph) override;
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override;
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;

 private:
  const Gk_BaseSurface3& base() const;
  KLOVPoint2D bringIntoBounds(KLOVPoint2D uv, Gk_Flat3* frame) const;

  Gk_BaseSurface3Handle _base;
  Gk_Span _bounds;
};

using Gk_BoundedSurface3Handle = KLOVHandle<Gk_BoundedSurface3>;
