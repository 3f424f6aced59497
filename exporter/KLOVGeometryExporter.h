#pragma once

#include "base/KLOVResult.h"
#include "core/KLOVGeometryExport.h"
#include "framework/KLOVRepresentation.h"

enum class KLOV3DCurveType : int {
  Unknown = 0,
  Line = 1,
  Circle = 2,  ///< This library's circles are ellipses.
  Ellipse = 3,
  Nurbs = 4,
  Intersection = 5,
  OnSurface = 6,
};

enum class KLOV2DCurveType : int { Unknown = 0, Nurbs = 1 };

enum class KLOVSurfaceType : int {
  Unknown = 0,
  Plane = 1,
  Cylinder = 2,
  Cone = 3,
  Sphere = 4,  ///< An ellipsoid too.
  Torus = 5,
  Nurbs = 6,
  Revolved = 7,
  Extruded = 8,
  Offset = 9,
  RollingBallBlend = 10,
  RollingBallFillet = 11,
};

/// Of a torus whose tube crosses the axis, `Apple` is the outer part and `Lemon` the inner.
enum class KLOVToroidalSurfaceType : int { Unknown = 0, Donut = 1, Apple = 2, Lemon = 3 };

enum class KLOVParamClosureType : int { Open = 0, Periodic = 3 };

enum class KLOVBlendConvexity : int { Convex = 0, Concave = 1, Unknown = 2 };

enum class KLOVGeometrySelfIntersectionCheckStatus : int { Unchecked = 0 };

/// How a translator reads the geometry of a model, one identified object at a time.
///
/// Every query answers with a result code and never throws. Its outputs come in three forms:
/// - `double*` is the caller's array: three numbers for a point or a unit direction, two for a range.
/// - `double*&`, `int*&` and `double**&` receive arrays that the exporter allocates. They go back through the matching
///   `Delete…` or `Release…` operation of the same exporter, and through nothing else.
/// - `KLOVIdentifier&` receives a related object, owned by the exporter that answered.
///
/// Knots leave out the first and the last of the full vector: multiplicities add up to nPoints + degree − 1, and a
/// clamped end has the multiplicity `degree`.
///
/// A query that an exporter does not override writes nothing and answers `KLOVResult::NotProvided`; the auxiliary
/// queries and the extended span answer `KLOVResult::NotAvailable`. An exporter belongs to one thread at a time.
class KLOV_GEOMETRY_API KLOVGeometryExporter : public KLOVExportRepresentation {
 public:
  /// The type names that identifiers of geometry carry.
  static const char* const KLOVGeometryTypeSurface;
  static const char* const KLOVGeometryTypeCurve;
  static const char* const KLOVGeometryTypePCurve;
  static const char* const KLOVGeometryTypePoint;

  ~KLOVGeometryExporter() override;

  /// `KLOVRepTypeGeometry`.
  const KLOVRepType& GetType() const override;

  // Curves in space.

  virtual KLOVResult GetCurveType(const KLOVIdentifier& id, KLOV3DCurveType& type) = 0;

  /// The map from the curve's parameter t to its definition's, scale·t + shift.
  virtual KLOVResult GetCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag);

  virtual KLOVResult GetCurveDomain(const KLOVIdentifier& id, double* range);
  virtual KLOVResult GetLinearCurveData(const KLOVIdentifier& id, double* point, double* direction) = 0;
  virtual KLOVResult GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                          double* normal) = 0;
  virtual KLOVResult GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius,
                                            double* centre, double* majorAxis, double* normal) = 0;

  /// `points` holds x, y, z of each control point, not multiplied by its weight. `weights` is null for a curve that is
  /// not rational. `knots` and `mults` hold the distinct knots and their multiplicities.
  virtual KLOVResult GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points,
                                       int& nKnots, double*& knots, int*& mults, double*& weights,
                                       KLOVParamClosureType& closure) = 0;

  virtual KLOVResult GetNurbCurveAuxiliaryCheckFlag(const KLOVIdentifier& id,
                                                    KLOVGeometrySelfIntersectionCheckStatus& status);
  virtual KLOVResult GetNurbCurveAuxiliaryHelixData(const KLOVIdentifier& id, double*, double*, double*, double*, int&,
                                                    double&, double&);
  virtual KLOVResult DeleteNurbsCurveData(double*& points, double*& knots, int*& mults, double*& weights) = 0;

  /// `points` holds x, y, z of each point; the first and the last are the limits' own where the flags say so. Entry i
  /// of `params` and entries 3i … 3i + 2 of `tangents` each point to one number, or are null where point i has none.
  virtual KLOVResult GetIntersectionCurveData(const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right,
                                              int& nPoints, double*& points, double**& params, double**& tangents,
                                              bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
                                              double& endTolerance, int& blendBoundIndex, bool& curveSense,
                                              bool& spineCurveSense, int& blendIndex);

  virtual KLOVResult GetIntersectionCurveChartData(const KLOVIdentifier& id, double& first, double& second);
  virtual KLOVResult DeleteIntersectionCurveData(int nPoints, double*& points, double**& params, double**& tangents);

  /// The surface and the parameter curve of a curve on a surface.
  virtual KLOVResult GetSPCurveData(const KLOVIdentifier& id, KLOVIdentifier& surface, KLOVIdentifier& pCurve);

  virtual KLOVResult GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point, double* tangent);
  virtual KLOVResult GetCurveLimits(const KLOVIdentifier& id, double* start, double* end);

  // Curves in a surface's parameter plane; their control points have two coordinates.

  virtual KLOVResult GetPCurveType(const KLOVIdentifier& id, KLOV2DCurveType& type) = 0;

  /// The map runs the other way than in space: from the definition's parameter to the curve's.
  virtual KLOVResult GetPCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift, bool& flag);
  virtual KLOVResult GetPCurveDomain(const KLOVIdentifier& id, double* range);
  virtual KLOVResult GetNurbsPCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points,
                                        int& nKnots, double*& knots, int*& mults, double*& weights,
                                        KLOVParamClosureType& closure) = 0;
  virtual KLOVResult DeleteNurbsPCurveData(double*& points, double*& knots, int*& mults, double*& weights) = 0;

  // Surfaces.

  virtual KLOVResult GetSurfaceType(const KLOVIdentifier& id, KLOVSurfaceType& type) = 0;

  /// The map from a definition's (u, v) to the face's, (uu·u + uv·v + uShift, vu·u + vv·v + vShift). `sense` is false
  /// for a reversed face.
  virtual KLOVResult GetSurfaceParameterization(const KLOVIdentifier& id, double& uu, double& uv, double& uShift,
                                                double& vu, double& vv, double& vShift, bool& sense);

  /// Reads two parameters from `uv`.
  virtual KLOVResult GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point, double* normal);

  virtual KLOVResult GetSurfaceSpan(const KLOVIdentifier& id, double* uRange, double* vRange) = 0;
  virtual KLOVResult GetSurfaceExtendedSpan(const KLOVIdentifier& id, double* uRange, double* vRange);
  virtual KLOVResult GetPlanarSurfaceData(const KLOVIdentifier& id, double* root, double* uDirection,
                                          double* normal) = 0;
  virtual KLOVResult GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                             double* zAxis) = 0;
  virtual KLOVResult GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius, double* origin, double* xAxis,
                                               double* axis) = 0;
  virtual KLOVResult GetConicalSurfaceData(const KLOVIdentifier& id, double& radius, double& halfAngle, double& sine,
                                           double* origin, double* xAxis, double* axis) = 0;
  virtual KLOVResult GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius,
                                            KLOVToroidalSurfaceType& kind, double* centre, double* xAxis,
                                            double* axis) = 0;

  /// Control point (i, j) is number i·nV + j. The arrays are otherwise those of a curve.
  virtual KLOVResult GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree, int& nU, int& nV,
                                         double*& points, double*& weights, int& nUKnots, double*& uKnots, int*& uMults,
                                         int& nVKnots, double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                         KLOVParamClosureType& vClosure) = 0;

  virtual KLOVResult GetNurbSurfaceAuxiliaryCheckFlag(const KLOVIdentifier& id,
                                                      KLOVGeometrySelfIntersectionCheckStatus& status);
  virtual KLOVResult GetNurbSurfaceAuxiliaryOriginalLimits(const KLOVIdentifier& id, double*, double*,
                                                           KLOVParamClosureType&, KLOVParamClosureType&,
                                                           KLOVParamClosureType&, KLOVParamClosureType&);
  virtual KLOVResult GetNurbSurfaceAuxiliaryExtendedLimits(const KLOVIdentifier& id, double*, double*,
                                                           KLOVParamClosureType&, KLOVParamClosureType&,
                                                           KLOVParamClosureType&, KLOVParamClosureType&);
  virtual KLOVResult GetNurbSurfaceAuxiliaryHelixData(const KLOVIdentifier& id, double*, double*, double*, int&,
                                                      double&, double&);
  virtual KLOVResult DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots, int*& uMults,
                                            double*& vKnots, int*& vMults) = 0;
  virtual KLOVResult GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot, double* axisDirection,
                                            double* xDirection, KLOVIdentifier& profile) = 0;
  virtual KLOVResult GetRevolvedSurfaceProfileLimitsData(const KLOVIdentifier& id, bool&, double*, double&, bool&,
                                                         double*, double&);
  virtual KLOVResult GetExtrudedSurfaceData(const KLOVIdentifier& id, double* direction, KLOVIdentifier& profile) = 0;
  virtual KLOVResult GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance, KLOVIdentifier& base) = 0;

  /// `radii` takes two numbers.
  virtual KLOVResult GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                                  KLOVIdentifier& second, KLOVIdentifier& spine,
                                                                  double* radii, KLOVBlendConvexity& convexity);

  virtual KLOVResult GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier& id, double* start,
                                                                              double* end);

  // Points, fillets and helper surfaces.

  virtual KLOVResult GetCartesianPointData(const KLOVIdentifier& id, double* point) = 0;
  virtual KLOVResult GetDataFromConstantRadiusRollingBallFilletSurface(const KLOVIdentifier& id, KLOVIdentifier&,
                                                                       KLOVIdentifier&, KLOVIdentifier&, double&,
                                                                       short&, short&, short&);

  /// Three arrays of 3·count numbers and one of count numbers, whose meaning lies with the exporter that makes them.
  virtual KLOVResult GetConstantRadiusRollingBallFilletSurfaceCreationData(const KLOVIdentifier& id, int request,
                                                                           int& count, double*& first, double*& second,
                                                                           double*& third, double*& scalars);

  virtual KLOVResult ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(double*& first, double*& second,
                                                                               double*& third, double*& scalars);
  virtual KLOVResult GetIntersectionHelperSurfaces(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                   KLOVIdentifier& second);

 protected:
  /// `document` must outlive the exporter; a pointer may be null.
  explicit KLOVGeometryExporter(KLOVDocument& document) : KLOVExportRepresentation(document) {}
  explicit KLOVGeometryExporter(KLOVDocument* document) : KLOVExportRepresentation(document) {}
};
