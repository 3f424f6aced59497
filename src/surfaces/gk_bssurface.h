#pragma once

#include "bspline/KLOVBSplineNetDef3D.h"
#include "surfaces/gk_basesurf.h"

/// The definition of a B-spline surface. Like every net, it shares the arrays that it is made from.
class KLOV_GEOMETRY_API Gk_BSSurface3Def : public KLOVBSplineNetDef3D {
 public:
  Gk_BSSurface3Def() = default;
  Gk_BSSurface3Def(const KLOVBSplineNetDef3D& net) : KLOVBSplineNetDef3D(net) {}
  Gk_BSSurface3Def(const Gk_Partition& uKnots, const Gk_Partition& vKnots, const KLOVPolynetWeightPoint3D& net,
                   bool uPeriodic, bool vPeriodic)
      : KLOVBSplineNetDef3D(uKnots, vKnots, net, uPeriodic, vPeriodic) {}

  using KLOVBSplineNetDef3D::apply;
  void apply(const KLOVMorph3D& transform) { Transform(transform, false); }

  Gk_Span defSpan() const { return span(); }
  bool isDefined() const { return vSize() != 0; }
};

/// A rational B-spline surface. It shares the arrays of the definition that it is made from until it is changed
/// itself, so a change to one surface reaches neither that definition nor another surface.
class KLOV_GEOMETRY_API Gk_BSSurface3 : public Gk_BaseSurface3, public Gk_BSSurface3Def {
 public:
  Gk_BSSurface3() = default;
  explicit Gk_BSSurface3(const Gk_BSSurface3Def& def) : Gk_BSSurface3Def(def) {}
  Gk_BSSurface3(const Gk_Partition& uKnots, const Gk_Partition& vKnots, const KLOVPolynetWeightPoint3D& net,
                bool uPeriodic, bool vPeriodic)
      : Gk_BSSurface3Def(uKnots, vKnots, net, uPeriodic, vPeriodic) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override;
  bool isDefined() const override;

  /// Outside the net's span a periodic direction repeats and an open one continues its last patch. Entries of the frame
  /// whose total order is not below its size are zero.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// The result lies within the net's span, and the frame comes back with size 3. A point more than a million sizes of
  /// the net away is taken at that distance along its line to the net, which leaves its answer within about a millionth
  /// of the size of the nearest.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  /// The interface's descent, inside the span where a direction does not repeat: there it slides along the edge, and
  /// a guess beyond the edge starts on it. A periodic direction follows the guess across the seam.
  KLOVPoint2D invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const override;

  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  /// The whole net, and the box of all its control points, whatever the span.
  using Gk_BaseSurface3::bspline;
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;

  void apply(const KLOVMorph3D& transform) override;
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override;

  /// Moves the control points so that the surface passes through `p` at `uv`; a periodic net stays closed. False, after
  /// a failed check, for bad data. This hides the interface's operation, which moves nothing and would otherwise win
  /// for every `uv` that is not const.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  bool snapToPoint(const KLOVPoint3D& p, const KLOVPoint2D& uv);
#pragma GCC diagnostic pop

  /// One for each collapsed edge: first and last in u, then first and last in v.
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;
  void dump(KLOVStreamFormatter& out) const override;

 private:
  KLOVPoint2D withinPeriods(const KLOVPoint2D& uv) const;
  KLOVPoint2D invertNewtonBounded(const KLOVPoint3D& p, Gk_Flat3* frame, const KLOVPoint2D& guess) const;
};

using Gk_BSSurface3Handle = KLOVHandle<Gk_BSSurface3>;
