#pragma once

#include "bspline/KLOVPolygon.h"
#include "curves/KLOVBaseCurve.h"
#include "curves/KLOVEllipseDef.h"
#include "curves/KLOVLine.h"

/// An ellipse or a circle in space, with the angle for its parameter. Its `getDomain()` is unset.
class KLOV_GEOMETRY_API KLOVEllipse3D : public KLOVBaseCurve3D {
 public:
  using KLOVBaseCurve3D::bspline;

  KLOVEllipse3D() = default;
  explicit KLOVEllipse3D(const KLOVEllipseDef3D& def) : _def(def) {}
  KLOVEllipse3D(const KLOVPoint3D& center, const KLOVPoint3D& major, const KLOVPoint3D& minor)
      : _def(center, major, minor) {}

  static const char* fetchName() { return "Gk_Ellipse"; }

  const KLOVEllipseDef3D& definition() const { return _def; }

  KLOVBaseCurve3DHandle clone() const override;
  KLOVCurveType::Enum GetKLOVCurveType() const override;
  bool GetParamScale(double& scale) const override;
  KLOVPoint3D eval(double t, KLOVCurveDerivatives3D* derivatives) const override;

  /// An angle from −π to π, so not always inside `principalRange()`. A point that is not finite, or whose offset from
  /// the centre is not, is a failed check and gives 0.
  double invert(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives) const override;

  /// Not provided: reports a failed check and gives 0. `KLOVLengthApproximator` measures circles.
  double length(const Gk_Domain& domain) const override;

  /// [0, 2π].
  Gk_Domain principalRange() const override;

  void apply(const KLOVMorph3D& morph) override;

  /// Sets `box` to that of the arc. An end that is not finite is a failed check and a failure.
  KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox3D& box) const override;

  /// Exact, rational and cubic. Its parameter is not the angle: `Gk_NurbsConic::mapAngle`, with arcs of a quarter turn,
  /// relates the two. An empty or infinite domain is a failed check and gives an empty definition.
  KLOVBSplineDef3D bspline(const Gk_Domain& domain, double tolerance, double* error) const override;

  void traverse(KLOVCurveCallback3D* callback) const override;
  KLOVSnapper3D* getSnapper() const override;
  void dump(KLOVStreamFormatter& out) const override;

 private:
  KLOVEllipseDef3D _def;
};

/// Snaps points onto the centre, else the axis, else the curve of an ellipse, which must outlive it; and vectors along
/// or across its three axes.
class KLOV_GEOMETRY_API KLOVEllipseSnapper3D : public KLOVSnapperStack3D {
 public:
  explicit KLOVEllipseSnapper3D(const KLOVEllipse3D* ellipse);

  bool snapPoint(KLOVPoint3D* point) override;

 private:
  const KLOVEllipse3D* _ellipse;
  KLOVLine3D _axis;
};

/// Circles through points. A `snapper`, if not null, snaps the normal and the centre. An empty handle means no fit.
struct KLOV_GEOMETRY_API KLOVEllipseUtil {
  /// The circle that starts at `a` and runs anticlockwise about the unit vector `normal`.
  static KLOVEllipse3DHandle fitCircle(const KLOVPoint3D& normal, const KLOVPoint3D& a, const KLOVPoint3D& b,
                                       const KLOVPoint3D& c, KLOVSnapper3D* snapper);

  /// The circle through the first, the middle and the last point, leaving out points that return to the start, if every
  /// point is within `tol` of their plane and of the radius from the centre. Three such points in line are a failed
  /// check.
  static KLOVEllipse3DHandle fitCircle(const KLOVPolygon3D& points, KLOVSnapper3D* snapper, double tol);

  /// Not provided: reports a failed check and gives an empty handle.
  static KLOVEllipse3DHandle fitEllipse(const KLOVPoint3D& normal, const KLOVPolygon3D& points, KLOVSnapper3D* snapper,
                                        double tol);

  /// The half-angle tangent about the middle of `domain`, which is halved until its pieces span at most 1.5π and
  /// continued from piece to piece. This is *not* the parameter of `KLOVEllipse3D::bspline`.
  static double mapAngle(double angle, const Gk_Domain& domain);
};
