/*
 * Declares an exporter that replaces selected queries of the plain one to convert the lengths in
 * their answers. Queries not overridden here go straight to the base, so a new base query that
 * returns a length needs an override as well, or callers would get mixed units. The overrides
 * share one private morph, set in the constructor and changed by none of the methods. Returned
 * arrays are scaled in place, which is why no release method has to be overridden.
 */
#pragma once

#include <cstddef>

#include "base/KLOVMorph.h"
#include "core/KLOVGeometryExport.h"
#include "exporter/KLOVGkGeometryExporter.h"

/// A `KLOVGkGeometryExporter` that gives every position and length in its document's unit. Directions, angles,
/// parameters, parameter maps, knots and weights stay as they are. Threads and arrays are as for the plain exporter.
class KLOV_GEOMETRY_API KLOVGkScaledGeometryExporter : public KLOVGkGeometryExporter {
 public:
  /// Without a document, or with an unknown unit, nothing is scaled.
  explicit KLOVGkScaledGeometryExporter(KLOVDocument* document);
  ~KLOVGkScaledGeometryExporter() override;

  KLOVResult GetLinearCurveData(const KLOVIdentifier& id, double* point, double* direction) override;
  // Runs through `GetEllipticalCurveData` of this class, so a change to the ellipse query also
  // reaches circles.
  KLOVResult GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                  double* normal) override;
  KLOVResult GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius, double* centre,
                                    double* majorAxis, double* normal) override;
  KLOVResult GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints, double*& points, int& nKnots,
                               double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) override;
  // The two tolerances are lengths and are converted only when above zero; the index and flag
  // outputs pass through untouched.
  KLOVResult GetIntersectionCurveData(const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right,
                                      int& nPoints, double*& points, double**& params, double**& tangents,
                                      bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
                                      double& endTolerance, int& blendBoundIndex, bool& curveSense,
                                      bool& spineCurveSense, int& blendIndex) override;
  KLOVResult GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point, double* tangent) override;
  KLOVResult GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) override;
  KLOVResult GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point, double* normal) override;
  KLOVResult GetPlanarSurfaceData(const KLOVIdentifier& id, double* root, double* uDirection, double* normal) override;
  KLOVResult GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius, double* centre, double* xAxis,
                                     double* zAxis) override;
  // Starts from the same conical definition as `GetConicalSurfaceData`, so the two should be
  // changed together.
  KLOVResult GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius, double* origin, double* xAxis,
                                       double* axis) override;
  KLOVResult GetConicalSurfaceData(const KLOVIdentifier& id, double& radius, double& halfAngle, double& sine,
                                   double* origin, double* xAxis, double* axis) override;
  KLOVResult GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius, double& minorRadius,
                                    KLOVToroidalSurfaceType& kind, double* centre, double* xAxis,
                                    double* axis) override;

  /// Unlike the plain exporter, leaves the net's jumps as they are.
  KLOVResult GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree, int& nU, int& nV,
                                 double*& points, double*& weights, int& nUKnots, double*& uKnots, int*& uMults,
                                 int& nVKnots, double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                 KLOVParamClosureType& vClosure) override;

  KLOVResult GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot, double* axisDirection,
                                    double* xDirection, KLOVIdentifier& profile) override;
  KLOVResult GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance, KLOVIdentifier& base) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                          KLOVIdentifier& second, KLOVIdentifier& spine, double* radii,
                                                          KLOVBlendConvexity& convexity) override;
  KLOVResult GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier& id, double* start,
                                                                      double* end) override;
  KLOVResult GetCartesianPointData(const KLOVIdentifier& id, double* point) override;

 private:
  using Base = KLOVGkGeometryExporter;

  // Must run once per returned length, and only after the base call has succeeded. It writes
  // through the caller's pointer although it is `const`, since the exporter itself does not
  // change.
  void scale(double* lengths, std::size_t count) const;

  /// Scales `def` in place and writes its frame.
  KLOVResult SetOriginXAxisAndZAxisDataForCircleAndEllipse(KLOVEllipseDef3D& def, double* origin, double* xAxis,
                                                           double* zAxis) const;

  // Kept as a morph and not as a bare number because definitions take it whole in `apply`, while
  // `scale` reads just its factor. With one source for both, a radius from a definition and a
  // point from an array agree in unit. It holds the inverse of the unit's factor, so lengths are
  // multiplied by it.
  KLOVMorph3D _morph;
};
