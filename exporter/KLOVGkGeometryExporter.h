#pragma once

#include <cstdint>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurveFwd.h"
#include "exporter/KLOVExportSupport.h"
#include "exporter/KLOVGeometryExporter.h"

class Gk_Cone3Def;
class Gk_Ellipsoid3Def;
class Gk_Plane3Def;
class Gk_Surface3;
class Gk_SweptSurface3Def;
class Gk_Torus3Def;
class KLOVGkSurfCallBack;

/// The exporter of this library's own geometry, in millimetres: the registered `KLOVCurve3D`, `KLOVCurve2D` and
/// `Gk_Surface3` objects, named by their `GetIdentifier`. A handle must keep an object alive while it is asked about.
///
/// An unknown identifier, an object of another kind and bad data all give `KLOVResult::Failure` with nothing allocated;
/// only `GetCurveType` and `GetSurfaceType` answer an unknown identifier, with `Unknown`. Data is bad if its counts
/// disagree, a handle in it is empty, a number of the answer is not finite, or a check fails in its evaluation.
///
/// No query changes the geometry, so any number of threads may read one model, each through an exporter of its own.
///
/// Conversions to B-splines are cached by identifier. Remove an object from the cache when it changes or dies, since a
/// new object may get the same identifier.
class KLOV_GEOMETRY_API KLOVGkGeometryExporter : public KLOVGeometryExporter {
 public:
  /// `document` must outlive the exporter. Without one, the parameter maps of curves and surfaces are not given.
  explicit KLOVGkGeometryExporter(KLOVDocument* document);
  ~KLOVGkGeometryExporter() override;

  KLOVResult GetCurveType(const KLOVIdentifier& id, KLOV3DCurveType& type) override;
  KLOVResult GetCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag) override;

  /// The base curve's domain, not mapped.
  KLOVResult GetCurveDomain(const KLOVIdentifier& id, double* range) override;

  KLOVResult GetLinearCurveData(const KLOVIdentifier& id, double* point, double* direction) override;

  /// Takes any ellipse, and gives its major radius.
  KLOVResult GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                  double* normal) override;

  KLOVResult GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius, double* centre,
                                    double* majorAxis, double* normal) override;

  /// A B-spline's own definition, without the curve's parameter map; its jumps are closed if the second knot is one.
  /// Any other curve is converted with its map, over its principal range unless it converts without a range: an ellipse
  /// comes out exact, though not in angles, and a line fails.
  KLOVResult GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points, int& nKnots,
                               double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) override;
  KLOVResult DeleteNurbsCurveData(double*& points, double*& knots, int*& mults, double*& weights) override;

  /// For direct documents only. The tolerances are passed on as they are: −1 if they were never set.
  KLOVResult GetIntersectionCurveData(const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right,
                                      int& nPoints, double*& points, double**& params, double**& tangents,
                                      bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
                                      double& endTolerance, int& blendBoundIndex, bool& curveSense,
                                      bool& spineCurveSense, int& blendIndex) override;
  KLOVResult GetIntersectionCurveChartData(const KLOVIdentifier& id, double& first, double& second) override;
  KLOVResult DeleteIntersectionCurveData(int nPoints, double*& points, double**& params, double**& tangents) override;

  /// Writes those of the two that the curve has.
  KLOVResult GetSPCurveData(const KLOVIdentifier& id, KLOVIdentifier& surface, KLOVIdentifier& pCurve) override;

  KLOVResult GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point, double* tangent) override;
  KLOVResult GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) override;

  KLOVResult GetPCurveType(const KLOVIdentifier& id, KLOV2DCurveType& type) override;
  KLOVResult GetPCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag) override;
  KLOVResult GetPCurveDomain(const KLOVIdentifier& id, double* range) override;

  /// For B-splines only, and as they are.
  KLOVResult GetNurbsPCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points, int& nKnots,
                                double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) override;
  KLOVResult DeleteNurbsPCurveData(double*& points, double*& knots, int*& mults, double*& weights) override;

  KLOVResult GetSurfaceType(const KLOVIdentifier& id, KLOVSurfaceType& type) override;

  /// Unless the map exchanges u and v, `uu` and `vv` also carry the lengths of a plane's axes, and `uu` a cone's
  /// incline scale. For a cone whose radius was zero, `vShift` is the cosine of its half angle instead.
  KLOVResult GetSurfaceParameterization(const KLOVIdentifier& id, double& uu, double& uv, double& uShift, double& vu,
                                        double& vv, double& vShift, bool& sense) override;

  KLOVResult GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point, double* normal) override;

  /// For revolved and extruded surfaces only; the latter leave `vRange` as it is.
  KLOVResult GetSurfaceSpan(const KLOVIdentifier& id, double* uRange, double* vRange) override;

  KLOVResult GetPlanarSurfaceData(const KLOVIdentifier& id, double* root, double* uDirection, double* normal) override;

  /// Takes any ellipsoid, and gives its X semi-axis for the radius.
  KLOVResult GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                     double* zAxis) override;

  /// Each takes cylinders and cones alike.
  KLOVResult GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius, double* origin, double* xAxis,
                                       double* axis) override;
  KLOVResult GetConicalSurfaceData(const KLOVIdentifier& id, double& radius, double& halfAngle, double& sine,
                                   double* origin, double* xAxis, double* axis) override;

  KLOVResult GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius,
                                    KLOVToroidalSurfaceType& kind, double* centre, double* xAxis,
                                    double* axis) override;

  /// A B-spline's own net with its jumps closed, without the face's parameter map. Other surfaces would have to convert
  /// without a span, which none of this library does.
  KLOVResult GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree, int& nU, int& nV,
                                 double*& points, double*& weights, int& nUKnots, double*& uKnots, int*& uMults,
                                 int& nVKnots, double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                 KLOVParamClosureType& vClosure) override;
  KLOVResult DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots, int*& uMults, double*& vKnots,
                                    int*& vMults) override;

  KLOVResult GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot, double* axisDirection,
                                    double* xDirection, KLOVIdentifier& profile) override;
  KLOVResult GetExtrudedSurfaceData(const KLOVIdentifier& id, double* direction, KLOVIdentifier& profile) override;
  KLOVResult GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance, KLOVIdentifier& base) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                          KLOVIdentifier& second, KLOVIdentifier& spine, double* radii,
                                                          KLOVBlendConvexity& convexity) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier& id, double* start,
                                                                      double* end) override;

  /// The identifier's object is the address of a `KLOVPoint3D`.
  KLOVResult GetCartesianPointData(const KLOVIdentifier& id, double* point) override;

  /// Writes those of the two that the curve has, and fails if it has neither.
  KLOVResult GetIntersectionHelperSurfaces(const KLOVIdentifier& id, KLOVIdentifier& first,
                                           KLOVIdentifier& second) override;

  /// The registered object, or null. The flag is not read.
  virtual KLOVCurve3D* GetCurve(std::uint64_t id, bool);
  virtual Gk_Surface3* GetSurface(std::uint64_t id, bool);
  KLOVCurve2D* GetPCurve(std::uint64_t id, bool);

  /// Each fails only for an identifier that is not valid.
  KLOVResult RemoveCurveFromApproxCache(const KLOVIdentifier& id);
  KLOVResult RemoveSurfaceFromApproxCache(const KLOVIdentifier& id);

 protected:
  /// The definition of an object. It may share the object's arrays: take a `Copy()` before editing those.
  KLOVResult GetLinearCurveDef(const KLOVIdentifier& id, KLOVLineDef3D& def);
  KLOVResult GetEllipticalCurveDef(const KLOVIdentifier& id, KLOVEllipseDef3D& def);
  KLOVResult GetNurbsCurveDef(const KLOVIdentifier& id, KLOVBSplineDef3D& def);
  KLOVResult GetNurbsPCurveDef(const KLOVIdentifier& id, KLOVBSplineDef2D& def);
  KLOVResult GetSPCurveDef(const KLOVIdentifier& id, KLOVSPCurveDef3D& def);
  KLOVResult GetPlanarSurfaceDef(const KLOVIdentifier& id, Gk_Plane3Def& def);
  KLOVResult GetSphericalSurfaceDef(const KLOVIdentifier& id, Gk_Ellipsoid3Def& def);
  KLOVResult GetConicalSurfaceDef(const KLOVIdentifier& id, Gk_Cone3Def& def);
  KLOVResult GetToroidalSurfaceDef(const KLOVIdentifier& id, Gk_Torus3Def& def);
  KLOVResult GetExtrudedSurfaceDef(const KLOVIdentifier& id, Gk_SweptSurface3Def& def);
  KLOVResult GetNurbsSurfaceDef(const KLOVIdentifier& id, KLOVBSplineNetDef3D& def);

  /// The outputs of the query of the same name, from a definition.
  static KLOVResult GetEllipticalCurveData(const KLOVEllipseDef3D& def, double& majorRadius, double& minorRadius,
                                           double* centre, double* majorAxis, double* normal);
  static KLOVResult GetNurbsCurveData(const KLOVBSplineDef3D& def, int& degree, int& nPoints, double*& points,
                                      int& nKnots, double*& knots, int*& mults, double*& weights,
                                      KLOVParamClosureType& closure);
  static KLOVResult GetPlanarSurfaceData(const Gk_Plane3Def& def, double* root, double* uDirection, double* normal);
  static KLOVResult GetSphericalSurfaceData(const Gk_Ellipsoid3Def& def, double& radius, double* centre, double* xAxis,
                                            double* zAxis);
  static KLOVResult GetCylindricalSurfaceData(const Gk_Cone3Def& def, double& radius, double* origin, double* xAxis,
                                              double* axis);
  static KLOVResult GetConicalSurfaceData(const Gk_Cone3Def& def, double& radius, double& halfAngle, double& sine,
                                          double* origin, double* xAxis, double* axis);
  static KLOVResult GetToroidalSurfaceData(const Gk_Torus3Def& def, double& majorRadius, double& minorRadius,
                                           KLOVToroidalSurfaceType& kind, double* centre, double* xAxis, double* axis);
  KLOVResult GetExtrudedSurfaceData(const Gk_SweptSurface3Def& def, double* direction, KLOVIdentifier& profile);
  static KLOVResult GetNurbsSurfaceData(const KLOVBSplineNetDef3D& def, int& uDegree, int& vDegree, int& nU, int& nV,
                                        double*& points, double*& weights, int& nUKnots, double*& uKnots, int*& uMults,
                                        int& nVKnots, double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                        KLOVParamClosureType& vClosure);

 private:
  KLOVCurve3D* curveOf(const KLOVIdentifier& id) { return GetCurve(id.GetPersistentIdentifier(), false); }
  KLOVCurve2D* pCurveOf(const KLOVIdentifier& id) { return GetPCurve(id.GetPersistentIdentifier(), false); }
  Gk_Surface3* faceOf(const KLOVIdentifier& id) { return GetSurface(id.GetPersistentIdentifier(), false); }
  bool isDirect() const;

  KLOVResult GetSurfaceCallback(const KLOVIdentifier& id, KLOVGkSurfCallBack* visitor);

  /// Each succeeds with an empty definition if the object has no B-spline form.
  KLOVResult approximateCurve(const KLOVIdentifier& id, KLOVBSplineDef3D& def);
  KLOVResult approximateSurface(const KLOVIdentifier& id, KLOVBSplineNetDef3D& def);

  bool GetCachedCurveApproximation(const KLOVIdentifier& id, KLOVBSplineDef3D& def) const {
    return _curveCache.find(id, def);
  }
  bool GetCachedSurfaceApproximation(const KLOVIdentifier& id, KLOVBSplineNetDef3D& def) const {
    return _surfaceCache.find(id, def);
  }
  void UpdateCurveApproximationCache(const KLOVIdentifier& id, const KLOVBSplineDef3D& def) {
    _curveCache.store(id, def);
  }
  void UpdateSurfaceApproximationCache(const KLOVIdentifier& id, const KLOVBSplineNetDef3D& def) {
    _surfaceCache.store(id, def);
  }

  klov::detail::ApproximationCache<KLOVBSplineNetDef3D> _surfaceCache;
  klov::detail::ApproximationCache<KLOVBSplineDef3D> _curveCache;
};
