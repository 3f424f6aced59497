/*
 * Answers geometry queries about identifiers from several exporters by passing each call on to the
 * exporter that the identifier names. Two private lookups turn an identifier into its owner, and
 * the owner's answer then fills the caller's outputs. The release methods take no identifier and
 * so cannot find an owner that way, which is why returned arrays have to be the redirector's own
 * copies. The only field added here is the address of the attribute exporter, which depends on no
 * identifier.
 */
#pragma once

#include "core/KLOVGeometryExport.h"
#include "exporter/KLOVGeometryExporter.h"

/// One exporter for the identifiers of many: it hands each query to the exporter that owns the identifier.
///
/// A query fails, with nothing written, unless that owner is another geometry exporter and the identifier is valid;
/// `GetCurveType`, `GetSurfaceSpan` and `GetCartesianPointData` leave validity to the owner. Owners must outlive the
/// queries, which run under their rules for threads.
///
/// Arrays come back as copies, whichever library made the owner's, and are released through the redirector. A pointer
/// whose count is 0 is not written.
class KLOV_GEOMETRY_API KLOVGkRedirectorGeometryExporter : public KLOVGeometryExporter {
 public:
  /// Either may be null, and neither is owned.
  KLOVGkRedirectorGeometryExporter(KLOVDocument* document, KLOVAttributeExporter* const& attributes);
  ~KLOVGkRedirectorGeometryExporter() override;

  // Takes no identifier, so the owner lookups play no part here; `_attributes` is the one source
  // the class holds for it.
  KLOVResult GetAttributeExporter(KLOVAttributeExporter*& attributes) override;

  // An identifier that names this redirector has no other exporter behind it, so the query fails
  // instead of calling itself without end. `type` then keeps the caller's old value, so test the
  // result before branching on it.
  KLOVResult GetCurveType(const KLOVIdentifier& id, KLOV3DCurveType& type) override;
  KLOVResult GetCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag) override;
  KLOVResult GetCurveDomain(const KLOVIdentifier& id, double* range) override;
  // The caller provides the storage behind plain `double*` parameters. An owner such as the scaled
  // exporter touches three doubles behind `point`, so a shorter buffer would be overrun.
  KLOVResult GetLinearCurveData(const KLOVIdentifier& id, double* point, double* direction) override;
  KLOVResult GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                  double* normal) override;
  KLOVResult GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius, double* centre,
                                    double* majorAxis, double* normal) override;
  // Set the array pointers to null before the call. With a count of 0 the matching pointer is left
  // alone, and only a null start value lets the caller tell that from a returned array.
  KLOVResult GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points, int& nKnots,
                               double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) override;
  KLOVResult GetNurbCurveAuxiliaryCheckFlag(const KLOVIdentifier& id,
                                            KLOVGeometrySelfIntersectionCheckStatus& status) override;
  KLOVResult GetNurbCurveAuxiliaryHelixData(const KLOVIdentifier& id, double*, double*, double*, double*, int&, double&,
                                            double&) override;
  // Nothing in the arguments says which owner answered. Pass only arrays that this redirector
  // returned, not ones taken straight from an owner, and do not hand the redirector's arrays to an
  // owner's release method.
  KLOVResult DeleteNurbsCurveData(double*& points, double*& knots, int*& mults, double*& weights) override;
  KLOVResult GetIntersectionCurveData(const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right,
                                      int& nPoints, double*& points, double**& params, double**& tangents,
                                      bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
                                      double& endTolerance, int& blendBoundIndex, bool& curveSense,
                                      bool& spineCurveSense, int& blendIndex) override;
  KLOVResult GetIntersectionCurveChartData(const KLOVIdentifier& id, double& first, double& second) override;
  // Unlike the NURBS releases this one needs a count, so keep the `nPoints` that the query
  // returned together with its arrays until they are released.
  KLOVResult DeleteIntersectionCurveData(int nPoints, double*& points, double**& params, double**& tangents) override;
  // Gives two identifiers and no geometry. Each is then queried by itself, `surface` through the
  // surface queries and `pCurve` through the PCurve ones, and its owner is looked up afresh from
  // the exporter it names.
  KLOVResult GetSPCurveData(const KLOVIdentifier& id, KLOVIdentifier& surface, KLOVIdentifier& pCurve) override;
  KLOVResult GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point, double* tangent) override;
  KLOVResult GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) override;
  KLOVResult GetPCurveType(const KLOVIdentifier& id, KLOV2DCurveType& type) override;
  KLOVResult GetPCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag) override;
  KLOVResult GetPCurveDomain(const KLOVIdentifier& id, double* range) override;
  KLOVResult GetNurbsPCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points, int& nKnots,
                                double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) override;
  // Has the same parameter types as `DeleteNurbsCurveData`, so the compiler does not notice when
  // arrays are given to the wrong one of the two.
  KLOVResult DeleteNurbsPCurveData(double*& points, double*& knots, int*& mults, double*& weights) override;
  KLOVResult GetSurfaceType(const KLOVIdentifier& id, KLOVSurfaceType& type) override;
  KLOVResult GetSurfaceParameterization(const KLOVIdentifier& id, double& uu, double& uv, double& uShift, double& vu,
                                        double& vv, double& vShift, bool& sense) override;
  KLOVResult GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point, double* normal) override;
  KLOVResult GetSurfaceSpan(const KLOVIdentifier& id, double* uRange, double* vRange) override;
  // Differs from `GetSurfaceSpan` for an identifier that is not valid: here the query fails before
  // the owner is called, while there the caller gets whatever the owner answers.
  KLOVResult GetSurfaceExtendedSpan(const KLOVIdentifier& id, double* uRange, double* vRange) override;
  KLOVResult GetPlanarSurfaceData(const KLOVIdentifier& id, double* root, double* uDirection, double* normal) override;
  KLOVResult GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                     double* zAxis) override;
  KLOVResult GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius, double* origin, double* xAxis,
                                       double* axis) override;
  KLOVResult GetConicalSurfaceData(const KLOVIdentifier& id, double& radius, double& halfAngle, double& sine,
                                   double* origin, double* xAxis, double* axis) override;
  KLOVResult GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius,
                                    KLOVToroidalSurfaceType& kind, double* centre, double* xAxis,
                                    double* axis) override;
  // The net's size is the product of two counts. With three coordinates a point, `nU` = 4 and `nV`
  // = 5 mean 20 points and 60 doubles in `points`, while the knot arrays follow `nUKnots` and
  // `nVKnots` instead.
  KLOVResult GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree, int& nU, int& nV,
                                 double*& points, double*& weights, int& nUKnots, double*& uKnots, int*& uMults,
                                 int& nVKnots, double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                 KLOVParamClosureType& vClosure) override;
  KLOVResult GetNurbSurfaceAuxiliaryCheckFlag(const KLOVIdentifier& id,
                                              KLOVGeometrySelfIntersectionCheckStatus& status) override;
  KLOVResult GetNurbSurfaceAuxiliaryOriginalLimits(const KLOVIdentifier& id, double*, double*, KLOVParamClosureType&,
                                                   KLOVParamClosureType&, KLOVParamClosureType&,
                                                   KLOVParamClosureType&) override;
  KLOVResult GetNurbSurfaceAuxiliaryExtendedLimits(const KLOVIdentifier& id, double*, double*, KLOVParamClosureType&,
                                                   KLOVParamClosureType&, KLOVParamClosureType&,
                                                   KLOVParamClosureType&) override;
  KLOVResult GetNurbSurfaceAuxiliaryHelixData(const KLOVIdentifier& id, double*, double*, double*, int&, double&,
                                              double&) override;
  // The order differs from the curve releases: `weights` comes second here and last there. Four of
  // the six parameters are `double*&`, so swapped arguments still compile.
  KLOVResult DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots, int*& uMults, double*& vKnots,
                                    int*& vMults) override;
  KLOVResult GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot, double* axisDirection,
                                    double* xDirection, KLOVIdentifier& profile) override;
  KLOVResult GetRevolvedSurfaceProfileLimitsData(const KLOVIdentifier& id, bool&, double*, double&, bool&, double*,
                                                 double&) override;
  KLOVResult GetExtrudedSurfaceData(const KLOVIdentifier& id, double* direction, KLOVIdentifier& profile) override;
  KLOVResult GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance, KLOVIdentifier& base) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                          KLOVIdentifier& second, KLOVIdentifier& spine, double* radii,
                                                          KLOVBlendConvexity& convexity) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier& id, double* start,
                                                                      double* end) override;
  KLOVResult GetCartesianPointData(const KLOVIdentifier& id, double* point) override;
  KLOVResult GetDataFromConstantRadiusRollingBallFilletSurface(const KLOVIdentifier& id, KLOVIdentifier&,
                                                               KLOVIdentifier&, KLOVIdentifier&, double&, short&,
                                                               short&, short&) override;
  // One `count` is returned beside four arrays, so it has to be read before any of them is used.
  // The arrays go back through `ReleaseConstantRadiusRollingBallFilletSurfaceCreationData`, not
  // through a NURBS release.
  KLOVResult GetConstantRadiusRollingBallFilletSurfaceCreationData(const KLOVIdentifier& id, int request, int& count,
                                                                   double*& first, double*& second, double*& third,
                                                                   double*& scalars) override;
  KLOVResult ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(double*& first, double*& second, double*& third,
                                                                       double*& scalars) override;
  KLOVResult GetIntersectionHelperSurfaces(const KLOVIdentifier& id, KLOVIdentifier& first,
                                           KLOVIdentifier& second) override;

 private:
  /// The other geometry exporter that `id` names, or null.
  KLOVGeometryExporter* namedOwnerOf(const KLOVIdentifier& id) const;

  /// The same, but null for an identifier that is not valid.
  KLOVGeometryExporter* ownerOf(const KLOVIdentifier& id) const;

  // Holds the address itself, although the constructor takes a reference to a pointer. A caller
  // that later points its own variable elsewhere does not change this one. It may be null, so
  // check it before use.
  KLOVAttributeExporter* _attributes;
};
