#include "exporter/KLOVGkRedirectorGeometryExporter.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "exporter/KLOVExportSupport.h"

using klov::detail::releaseArrays;
using klov::detail::releaseIntersectionArrays;

namespace {

using Exporter = KLOVGeometryExporter;

template <class Query, class... Outputs>
KLOVResult forward(Exporter* owner, Query query, const KLOVIdentifier& id, Outputs&... outputs) {
  return klov::detail::ask(owner, [&](Exporter& found) { return (found.*query)(id, outputs...); });
}

/// An array that an owner may hand out, until it goes back.
template <class T>
struct Lent {
  /// Copies as many entries as the product of `counts`, if all are positive; no array gives null. An entry that is a
  /// pointer is null or leads to one number.
  template <class... Counts>
  void copyTo(T*& target, Counts... counts) const {
    if (((counts <= 0) || ...)) return;
    const std::size_t size = (static_cast<std::size_t>(counts) * ...);
    target = array ? new T[size] : nullptr;
    if (array) std::transform(array, array + size, target, copyOf);
  }

  static T copyOf(T entry) {
    if constexpr (std::is_pointer_v<T>) {
      return entry ? new double(*entry) : nullptr;
    } else {
      return entry;
    }
  }

  T* array = nullptr;
};

/// Whether a query failed without handing out an array. Its counts then hold whatever the caller left in them.
template <class... T>
bool nothingCameOf(KLOVResult result, const Lent<T>&... lent) {
  return !result.IsSuccess() && (!lent.array && ...);
}

KLOVResult forwardNurbsCurve(Exporter* owner, decltype(&Exporter::GetNurbsCurveData) query,
                             decltype(&Exporter::DeleteNurbsCurveData) release, int dimension, const KLOVIdentifier& id,
                             int& degree, int& nPoints, double*& points, int& nKnots, double*& knots, int*& mults,
                             double*& weights, KLOVParamClosureType& closure) {
  Lent<double> itsPoints, itsKnots, itsWeights;
  Lent<int> itsMults;
  const KLOVResult result = forward(owner, query, id, degree, nPoints, itsPoints.array, nKnots, itsKnots.array,
                                    itsMults.array, itsWeights.array, closure);
  if (nothingCameOf(result, itsPoints, itsKnots, itsMults, itsWeights)) return result;
  itsPoints.copyTo(points, nPoints, dimension);
  itsWeights.copyTo(weights, nPoints);
  itsKnots.copyTo(knots, nKnots);
  itsMults.copyTo(mults, nKnots);
  (owner->*release)(itsPoints.array, itsKnots.array, itsMults.array, itsWeights.array);
  return result;
}

}  // namespace

KLOVGkRedirectorGeometryExporter::KLOVGkRedirectorGeometryExporter(KLOVDocument* document,
                                                                   KLOVAttributeExporter* const& attributes)
    : KLOVGeometryExporter(document), _attributes(attributes) {}

KLOVGkRedirectorGeometryExporter::~KLOVGkRedirectorGeometryExporter() = default;

KLOVResult KLOVGkRedirectorGeometryExporter::GetAttributeExporter(KLOVAttributeExporter*& attributes) {
  attributes = _attributes;
  return KLOVResult::Success;
}

Exporter* KLOVGkRedirectorGeometryExporter::namedOwnerOf(const KLOVIdentifier& id) const {
  KLOVRepresentation* owner = id.representation;
  if (!owner || owner == this || owner->GetType() != KLOVRepTypeGeometry) return nullptr;
  return dynamic_cast<Exporter*>(owner);
}

Exporter* KLOVGkRedirectorGeometryExporter::ownerOf(const KLOVIdentifier& id) const {
  return id.IsValid() ? namedOwnerOf(id) : nullptr;
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCurveType(const KLOVIdentifier& id, KLOV3DCurveType& type) {
  return forward(namedOwnerOf(id), &Exporter::GetCurveType, id, type);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCurveParameterization(const KLOVIdentifier& id, double& scale,
                                                                      double& shift, bool& flag) {
  return forward(ownerOf(id), &Exporter::GetCurveParameterization, id, scale, shift, flag);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCurveDomain(const KLOVIdentifier& id, double* range) {
  return forward(ownerOf(id), &Exporter::GetCurveDomain, id, range);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetLinearCurveData(const KLOVIdentifier& id, double* point,
                                                                double* direction) {
  return forward(ownerOf(id), &Exporter::GetLinearCurveData, id, point, direction);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCircularCurveData(const KLOVIdentifier& id, double& radius,
                                                                  double* centre, double* xAxis, double* normal) {
  return forward(ownerOf(id), &Exporter::GetCircularCurveData, id, radius, centre, xAxis, normal);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius,
                                                                    double& minorRadius, double* centre,
                                                                    double* majorAxis, double* normal) {
  return forward(ownerOf(id), &Exporter::GetEllipticalCurveData, id, majorRadius, minorRadius, centre, majorAxis,
                 normal);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints,
                                                               double*& points, int& nKnots, double*& knots,
                                                               int*& mults, double*& weights,
                                                               KLOVParamClosureType& closure) {
  return forwardNurbsCurve(ownerOf(id), &Exporter::GetNurbsCurveData, &Exporter::DeleteNurbsCurveData, 3, id, degree,
                           nPoints, points, nKnots, knots, mults, weights, closure);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbCurveAuxiliaryCheckFlag(
    const KLOVIdentifier& id, KLOVGeometrySelfIntersectionCheckStatus& status) {
  return forward(ownerOf(id), &Exporter::GetNurbCurveAuxiliaryCheckFlag, id, status);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbCurveAuxiliaryHelixData(const KLOVIdentifier& id, double* a,
                                                                            double* b, double* c, double* d, int& n,
                                                                            double& x, double& y) {
  return forward(ownerOf(id), &Exporter::GetNurbCurveAuxiliaryHelixData, id, a, b, c, d, n, x, y);
}

KLOVResult KLOVGkRedirectorGeometryExporter::DeleteNurbsCurveData(double*& points, double*& knots, int*& mults,
                                                                  double*& weights) {
  return releaseArrays(points, knots, mults, weights);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetIntersectionCurveData(
    const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right, int& nPoints, double*& points,
    double**& params, double**& tangents, bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
    double& endTolerance, int& blendBoundIndex, bool& curveSense, bool& spineCurveSense, int& blendIndex) {
  Exporter* owner = ownerOf(id);
  if (!owner) return KLOVResult::Failure;
  Lent<double> itsPoints;
  Lent<double*> itsParams, itsTangents;
  const KLOVResult result =
      forward(owner, &Exporter::GetIntersectionCurveData, id, left, right, nPoints, itsPoints.array, itsParams.array,
              itsTangents.array, hasStartLimit, hasEndLimit, startTolerance, endTolerance, blendBoundIndex, curveSense,
              spineCurveSense, blendIndex);
  if (nothingCameOf(result, itsPoints, itsParams, itsTangents)) return result;
  left.representation = right.representation = owner;
  itsPoints.copyTo(points, nPoints, 3);
  itsParams.copyTo(params, nPoints);
  itsTangents.copyTo(tangents, nPoints, 3);
  owner->DeleteIntersectionCurveData(nPoints, itsPoints.array, itsParams.array, itsTangents.array);
  return result;
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetIntersectionCurveChartData(const KLOVIdentifier& id, double& first,
                                                                           double& second) {
  return forward(ownerOf(id), &Exporter::GetIntersectionCurveChartData, id, first, second);
}

KLOVResult KLOVGkRedirectorGeometryExporter::DeleteIntersectionCurveData(int nPoints, double*& points, double**& params,
                                                                         double**& tangents) {
  return releaseIntersectionArrays(nPoints, points, params, tangents);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSPCurveData(const KLOVIdentifier& id, KLOVIdentifier& surface,
                                                            KLOVIdentifier& pCurve) {
  return forward(ownerOf(id), &Exporter::GetSPCurveData, id, surface, pCurve);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point,
                                                                 double* tangent) {
  return forward(ownerOf(id), &Exporter::GetCurveEvalAtParam, id, t, point, tangent);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) {
  return forward(ownerOf(id), &Exporter::GetCurveLimits, id, start, end);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetPCurveType(const KLOVIdentifier& id, KLOV2DCurveType& type) {
  return forward(ownerOf(id), &Exporter::GetPCurveType, id, type);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetPCurveParameterization(const KLOVIdentifier& id, double& scale,
                                                                       double& shift, bool& flag) {
  return forward(ownerOf(id), &Exporter::GetPCurveParameterization, id, scale, shift, flag);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetPCurveDomain(const KLOVIdentifier& id, double* range) {
  return forward(ownerOf(id), &Exporter::GetPCurveDomain, id, range);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbsPCurveData(const KLOVIdentifier& id, int& degree, int& nPoints,
                                                                double*& points, int& nKnots, double*& knots,
                                                                int*& mults, double*& weights,
                                                                KLOVParamClosureType& closure) {
  return forwardNurbsCurve(ownerOf(id), &Exporter::GetNurbsPCurveData, &Exporter::DeleteNurbsPCurveData, 2, id, degree,
                           nPoints, points, nKnots, knots, mults, weights, closure);
}

KLOVResult KLOVGkRedirectorGeometryExporter::DeleteNurbsPCurveData(double*& points, double*& knots, int*& mults,
                                                                   double*& weights) {
  return releaseArrays(points, knots, mults, weights);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSurfaceType(const KLOVIdentifier& id, KLOVSurfaceType& type) {
  return forward(ownerOf(id), &Exporter::GetSurfaceType, id, type);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSurfaceParameterization(const KLOVIdentifier& id, double& uu,
                                                                        double& uv, double& uShift, double& vu,
                                                                        double& vv, double& vShift, bool& sense) {
  return forward(ownerOf(id), &Exporter::GetSurfaceParameterization, id, uu, uv, uShift, vu, vv, vShift, sense);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point,
                                                                   double* normal) {
  return forward(ownerOf(id), &Exporter::GetSurfaceEvalAtParam, id, uv, point, normal);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSurfaceSpan(const KLOVIdentifier& id, double* uRange, double* vRange) {
  return forward(namedOwnerOf(id), &Exporter::GetSurfaceSpan, id, uRange, vRange);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSurfaceExtendedSpan(const KLOVIdentifier& id, double* uRange,
                                                                    double* vRange) {
  return forward(ownerOf(id), &Exporter::GetSurfaceExtendedSpan, id, uRange, vRange);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetPlanarSurfaceData(const KLOVIdentifier& id, double* root,
                                                                  double* uDirection, double* normal) {
  return forward(ownerOf(id), &Exporter::GetPlanarSurfaceData, id, root, uDirection, normal);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                                     double* centre, double* xAxis, double* zAxis) {
  return forward(ownerOf(id), &Exporter::GetSphericalSurfaceData, id, radius, centre, xAxis, zAxis);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                                       double* origin, double* xAxis, double* axis) {
  return forward(ownerOf(id), &Exporter::GetCylindricalSurfaceData, id, radius, origin, xAxis, axis);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetConicalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                                   double& halfAngle, double& sine, double* origin,
                                                                   double* xAxis, double* axis) {
  return forward(ownerOf(id), &Exporter::GetConicalSurfaceData, id, radius, halfAngle, sine, origin, xAxis, axis);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius,
                                                                    double& minorRadius, KLOVToroidalSurfaceType& kind,
                                                                    double* centre, double* xAxis, double* axis) {
  return forward(ownerOf(id), &Exporter::GetToroidalSurfaceData, id, majorRadius, minorRadius, kind, centre, xAxis,
                 axis);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree,
                                                                 int& nU, int& nV, double*& points, double*& weights,
                                                                 int& nUKnots, double*& uKnots, int*& uMults,
                                                                 int& nVKnots, double*& vKnots, int*& vMults,
                                                                 KLOVParamClosureType& uClosure,
                                                                 KLOVParamClosureType& vClosure) {
  Exporter* owner = ownerOf(id);
  if (!owner) return KLOVResult::Failure;
  Lent<double> itsPoints, itsWeights, itsUKnots, itsVKnots;
  Lent<int> itsUMults, itsVMults;
  const KLOVResult result =
      forward(owner, &Exporter::GetNurbsSurfaceData, id, uDegree, vDegree, nU, nV, itsPoints.array, itsWeights.array,
              nUKnots, itsUKnots.array, itsUMults.array, nVKnots, itsVKnots.array, itsVMults.array, uClosure, vClosure);
  if (nothingCameOf(result, itsPoints, itsWeights, itsUKnots, itsUMults, itsVKnots, itsVMults)) return result;
  itsPoints.copyTo(points, nU, nV, 3);
  itsWeights.copyTo(weights, nU, nV);
  itsUKnots.copyTo(uKnots, nUKnots);
  itsUMults.copyTo(uMults, nUKnots);
  itsVKnots.copyTo(vKnots, nVKnots);
  itsVMults.copyTo(vMults, nVKnots);
  owner->DeleteNurbsSurfaceData(itsPoints.array, itsWeights.array, itsUKnots.array, itsUMults.array, itsVKnots.array,
                                itsVMults.array);
  return result;
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbSurfaceAuxiliaryCheckFlag(
    const KLOVIdentifier& id, KLOVGeometrySelfIntersectionCheckStatus& status) {
  return forward(ownerOf(id), &Exporter::GetNurbSurfaceAuxiliaryCheckFlag, id, status);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbSurfaceAuxiliaryOriginalLimits(
    const KLOVIdentifier& id, double* uRange, double* vRange, KLOVParamClosureType& a, KLOVParamClosureType& b,
    KLOVParamClosureType& c, KLOVParamClosureType& d) {
  return forward(ownerOf(id), &Exporter::GetNurbSurfaceAuxiliaryOriginalLimits, id, uRange, vRange, a, b, c, d);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbSurfaceAuxiliaryExtendedLimits(
    const KLOVIdentifier& id, double* uRange, double* vRange, KLOVParamClosureType& a, KLOVParamClosureType& b,
    KLOVParamClosureType& c, KLOVParamClosureType& d) {
  return forward(ownerOf(id), &Exporter::GetNurbSurfaceAuxiliaryExtendedLimits, id, uRange, vRange, a, b, c, d);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetNurbSurfaceAuxiliaryHelixData(const KLOVIdentifier& id, double* a,
                                                                              double* b, double* c, int& n, double& x,
                                                                              double& y) {
  return forward(ownerOf(id), &Exporter::GetNurbSurfaceAuxiliaryHelixData, id, a, b, c, n, x, y);
}

KLOVResult KLOVGkRedirectorGeometryExporter::DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots,
                                                                    int*& uMults, double*& vKnots, int*& vMults) {
  return releaseArrays(points, weights, uKnots, uMults, vKnots, vMults);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot,
                                                                    double* axisDirection, double* xDirection,
                                                                    KLOVIdentifier& profile) {
  return forward(ownerOf(id), &Exporter::GetRevolvedSurfaceData, id, axisRoot, axisDirection, xDirection, profile);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetRevolvedSurfaceProfileLimitsData(const KLOVIdentifier& id,
                                                                                 bool& hasStart, double* start,
                                                                                 double& startParam, bool& hasEnd,
                                                                                 double* end, double& endParam) {
  return forward(ownerOf(id), &Exporter::GetRevolvedSurfaceProfileLimitsData, id, hasStart, start, startParam, hasEnd,
                 end, endParam);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetExtrudedSurfaceData(const KLOVIdentifier& id, double* direction,
                                                                    KLOVIdentifier& profile) {
  return forward(ownerOf(id), &Exporter::GetExtrudedSurfaceData, id, direction, profile);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance,
                                                                  KLOVIdentifier& base) {
  return forward(ownerOf(id), &Exporter::GetOffsetSurfaceData, id, distance, base);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(
    const KLOVIdentifier& id, KLOVIdentifier& first, KLOVIdentifier& second, KLOVIdentifier& spine, double* radii,
    KLOVBlendConvexity& convexity) {
  return forward(ownerOf(id), &Exporter::GetConstantRadiusRollingBallBlendSurfaceData, id, first, second, spine, radii,
                 convexity);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(
    const KLOVIdentifier& id, double* start, double* end) {
  return forward(ownerOf(id), &Exporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData, id, start, end);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetCartesianPointData(const KLOVIdentifier& id, double* point) {
  return forward(namedOwnerOf(id), &Exporter::GetCartesianPointData, id, point);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetDataFromConstantRadiusRollingBallFilletSurface(
    const KLOVIdentifier& id, KLOVIdentifier& first, KLOVIdentifier& second, KLOVIdentifier& spine, double& radius,
    short& a, short& b, short& c) {
  return forward(ownerOf(id), &Exporter::GetDataFromConstantRadiusRollingBallFilletSurface, id, first, second, spine,
                 radius, a, b, c);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetConstantRadiusRollingBallFilletSurfaceCreationData(
    const KLOVIdentifier& id, int request, int& count, double*& first, double*& second, double*& third,
    double*& scalars) {
  Exporter* owner = ownerOf(id);
  if (!owner) return KLOVResult::Failure;
  Lent<double> itsFirst, itsSecond, itsThird, itsScalars;
  const KLOVResult result = forward(owner, &Exporter::GetConstantRadiusRollingBallFilletSurfaceCreationData, id,
                                    request, count, itsFirst.array, itsSecond.array, itsThird.array, itsScalars.array);
  if (nothingCameOf(result, itsFirst, itsSecond, itsThird, itsScalars)) return result;
  itsFirst.copyTo(first, count, 3);
  itsSecond.copyTo(second, count, 3);
  itsThird.copyTo(third, count, 3);
  itsScalars.copyTo(scalars, count);
  owner->ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(itsFirst.array, itsSecond.array, itsThird.array,
                                                                   itsScalars.array);
  return result;
}

KLOVResult KLOVGkRedirectorGeometryExporter::ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(
    double*& first, double*& second, double*& third, double*& scalars) {
  return releaseArrays(first, second, third, scalars);
}

KLOVResult KLOVGkRedirectorGeometryExporter::GetIntersectionHelperSurfaces(const KLOVIdentifier& id,
                                                                           KLOVIdentifier& first,
                                                                           KLOVIdentifier& second) {
  return forward(ownerOf(id), &Exporter::GetIntersectionHelperSurfaces, id, first, second);
}
