#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVSnapper.h"
#include "surfaces/gk_basesurf.h"

/// An ellipsoid or a sphere, as a value: a centre and three semi-axis vectors, of which Z is the polar one. The
/// vectors carry their lengths and need not be perpendicular.
class KLOV_GEOMETRY_API Gk_Ellipsoid3Def {
 public:
  Gk_Ellipsoid3Def() = default;
  Gk_Ellipsoid3Def(const KLOVPoint3D& centre, const KLOVPoint3D& x, const KLOVPoint3D& y, const KLOVPoint3D& z)
      : _centre(centre), _x(x), _y(y), _z(z) {}

  const KLOVPoint3D& cen() const { return _centre; }
  const KLOVPoint3D& X() const { return _x; }
  const KLOVPoint3D& Y() const { return _y; }
  const KLOVPoint3D& Z() const { return _z; }

  void apply(const KLOVMorph3D& morph);
  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVPoint3D _centre;
  KLOVPoint3D _x;
  KLOVPoint3D _y;
  KLOVPoint3D _z;
};

/// The surface centre + cos v·(cos u·X + sin u·Y) + sin v·Z, of longitude u and latitude v. `getPoles` does not list
/// the tips of Z. Any number of threads may read it while none calls `apply`.
class KLOV_GEOMETRY_API Gk_Ellipsoid3 : public Gk_BaseSurface3, public Gk_Ellipsoid3Def {
 public:
  using Gk_Ellipsoid3Def::Gk_Ellipsoid3Def;
  Gk_Ellipsoid3() = default;
  explicit Gk_Ellipsoid3(const Gk_Ellipsoid3Def& definition) : Gk_Ellipsoid3Def(definition) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::Ellipsoid; }
  bool isAnalytic() const override { return true; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// u lies in (−π, π] and v in [−π/2, π/2].
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  Gk_Domain uPrincipalRange() const override { return {0.0, KLOV2PI}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  /// From pole to pole. The latitude has no principal range, yet it ends at the poles: beyond them the surface comes
  /// back over the other side with its normal turned round, so a descent slides along a pole as along an edge.
  static Gk_Domain latitudes() { return {-0.5 * Gk_Def::KLOVPI, 0.5 * Gk_Def::KLOVPI}; }

  /// An exact net in the parameters of `Gk_NurbsConic`, not in angles. It writes no record.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_Ellipsoid3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;

  /// Snaps points onto the centre and, off the polar axis, onto the surface. The caller owns the snapper, and the
  /// ellipsoid must outlive it.
  KLOVSnapper3D* getSnapper() const override;

  void dump(KLOVStreamFormatter& out) const override { Gk_Ellipsoid3Def::dump(out); }
};

using Gk_Ellipsoid3Handle = KLOVHandle<Gk_Ellipsoid3>;

namespace klov::detail {

/// Whether the three semi-axes are perpendicular and equally long up to rounding, whatever their size.
bool isSphere(const Gk_Ellipsoid3Def& ellipsoid);

/// The least radius of curvature of the ellipsoid, the square of its shortest principal semi-axis over its longest:
/// offset inwards by more, it folds over itself. Zero where it is so flat that it is nearly a disc or a segment.
double leastRadiusOfCurvature(const Gk_Ellipsoid3Def& ellipsoid);

}  // namespace klov::detail

/// Snaps points onto the centre of an ellipsoid, which must outlive it, and, off its polar axis, onto the surface.
class KLOV_GEOMETRY_API KLOVEllipsoidSnapper3D : public KLOVSnapper3D {
 public:
  explicit KLOVEllipsoidSnapper3D(const Gk_Ellipsoid3* ellipsoid) : _ellipsoid(ellipsoid) {}

  bool snapPoint(KLOVPoint3D* point) override;

 private:
  const Gk_Ellipsoid3* _ellipsoid;
};
