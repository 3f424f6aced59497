#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVSnapper.h"
#include "surfaces/gk_basesurf.h"

/// A plane, as a value: a root point and two axes, which may be oblique and of any length but never parallel.
class KLOV_GEOMETRY_API Gk_Plane3Def {
 public:
  Gk_Plane3Def() = default;
  Gk_Plane3Def(const KLOVPoint3D& root, const KLOVPoint3D& uAxis, const KLOVPoint3D& vAxis)
      : _rootPoint(root), _uAxis(uAxis), _vAxis(vAxis) {}

  /// Chooses perpendicular axes: u of unit length, v as long as `normal`.
  Gk_Plane3Def(const KLOVPoint3D& root, const KLOVPoint3D& normal);

  const KLOVPoint3D& rootPoint() const { return _rootPoint; }
  const KLOVPoint3D& uAxis() const { return _uAxis; }
  const KLOVPoint3D& vAxis() const { return _vAxis; }

  /// The unit vector of `uAxis()` × `vAxis()`.
  KLOVPoint3D normal() const { return KLOVPoint3D::VectorProduct(_uAxis, _vAxis).Normalize(); }

  /// The transform that takes (u, v, height above the plane) to space.
  KLOVMorph3D fetchMorph() const;

  void apply(const KLOVMorph3D& morph);
  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVPoint3D _rootPoint;
  KLOVPoint3D _uAxis;
  KLOVPoint3D _vAxis;
};

/// The surface root + u·uAxis + v·vAxis. Any number of threads may read it while none calls `apply`.
class KLOV_GEOMETRY_API Gk_Plane3 : public Gk_BaseSurface3, public Gk_Plane3Def {
 public:
  using Gk_Plane3Def::Gk_Plane3Def;
  Gk_Plane3() = default;
  explicit Gk_Plane3(const Gk_Plane3Def& definition) : Gk_Plane3Def(definition) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::Plane; }
  bool isAnalytic() const override { return true; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// Parallel axes are a failed check and give (0, 0).
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  /// The bilinear net of the span's corners, in the plane's own parameters.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_Plane3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;

  /// Snaps points onto the plane, and unit vectors onto its axes and normal. The caller owns the snapper, and the
  /// plane must outlive it.
  KLOVSnapper3D* getSnapper() const override;

  void dump(KLOVStreamFormatter& out) const override { Gk_Plane3Def::dump(out); }
};

using Gk_Plane3Handle = KLOVHandle<Gk_Plane3>;

/// Snaps points onto a plane, which must outlive it, and unit vectors onto its axes and normal.
class KLOV_GEOMETRY_API KLOVPlaneSnapper3D : public KLOVSnapperStack3D {
 public:
  explicit KLOVPlaneSnapper3D(const Gk_Plane3* plane);

  bool snapPoint(KLOVPoint3D* point) override;

 private:
  const Gk_Plane3* _plane;
};
