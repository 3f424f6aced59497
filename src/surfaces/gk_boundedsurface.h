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

  /// The whole surface, shared.
  const Gk_BaseSurface3Handle& getBase() const { return _base; }

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override;
  bool IsRightHandedUV() const override;

  /// Clamps `uv` into the bounds first.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// The nearest point within the bounds. That is the base's nearest point where the bounds hold it in some turn of a
  /// direction that repeats, found at the base's cost. Elsewhere it lies on an edge or at a hollow of the distance
  /// inside: the best of a descent from the base's point clamped into the bounds and of a search of each edge, which
  /// samples it 25 times and descends from each sample nearer than its neighbours, along the edge and then within the
  /// bounds.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  /// Newton's descent from the guess, shifted by whole periods towards the bounds, that never leaves them: at an edge
  /// it slides along the edge.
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
  /// Whether `uv` lies within every bound that is set.
  bool isWithin(const KLOVPoint2D& uv) const;
  /// `uv`, each coordinate outside its bound moved by whole periods to the turn nearest to it where the base repeats.
  KLOVPoint2D towardsBounds(KLOVPoint2D uv) const;

  Gk_BaseSurface3Handle _base;
  Gk_Span _bounds;
};

using Gk_BoundedSurface3Handle = KLOVHandle<Gk_BoundedSurface3>;

namespace klov::detail {

/// Of the parameters a whole number of periods from `t`, one within `bounds` or else the nearest to them; `t` itself
/// where it lies within them or the period is not positive.
double shiftTowards(const Gk_Domain& bounds, double t, double period);

}  // namespace klov::detail
