/*
 * Turns the lengths reported by the base exporter into the document's unit. The constructor reads
 * the unit once and keeps the inverse factor in `_morph`, which both conversion routes use. One
 * route lets the base fill the outputs and then multiplies the lengths among them with `scale`;
 * the other fetches a definition, applies `_morph` to it and lets the base write out the result. A
 * length must take exactly one of the routes, since taking both would convert it twice.
 */
#include "exporter/KLOVGkScaledGeometryExporter.h"

#include "base/KLOVUnit.h"
#include "curves/KLOVEllipseDef.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_torus.h"

namespace {

// The `&&` chain stops at the first step that fails, so a null document is not dereferenced and an
// unread unit is not looked up.
double millimetresPerUnit(const KLOVDocument* document) {
  KLOVUnit unit{};
  double factor = 1.0;
  const bool isKnown = document && document->GetUnit(unit).IsSuccess() && GetUnitScaleFactor(unit, factor).IsSuccess();
  // Chooses 1.0 again instead of returning `factor` directly, so whatever a failed lookup may have
  // left in `factor` is not used.
  return isKnown ? factor : 1.0;
}

}  // namespace

// The inverse is stored because lengths are multiplied by it: a factor of 25.4 gives 1/25.4, and a
// length of 50.8 becomes 2. The unit is read only here, so a document whose unit changes later
// needs a new exporter.
KLOVGkScaledGeometryExporter::KLOVGkScaledGeometryExporter(KLOVDocument* document)
    : Base(document), _morph(1.0 / millimetresPerUnit(document)) {}

KLOVGkScaledGeometryExporter::~KLOVGkScaledGeometryExporter() = default;

// Multiplies in place, and `count` is a number of doubles, not of points. A position can be
// treated coordinate by coordinate because the scaling is uniform about the origin. With a count
// of 0 the pointer is not touched.
void KLOVGkScaledGeometryExporter::scale(double* lengths, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) lengths[i] *= _morph.scaleFactor();
}

KLOVResult KLOVGkScaledGeometryExporter::GetLinearCurveData(const KLOVIdentifier& id, double* point,
                                                            double* direction) {
  const KLOVResult result = Base::GetLinearCurveData(id, point, direction);
  // Waits for success because a failed call may have left `point` unset, and scaling would then
  // read values that nobody wrote.
  if (result.IsSuccess()) scale(point, 3);
  return result;
}

// Leaves `def` scaled on return, and `GetEllipticalCurveData` relies on this when it reads the
// radii afterwards. The two local radii exist only because the base overload has to write them
// somewhere.
KLOVResult KLOVGkScaledGeometryExporter::SetOriginXAxisAndZAxisDataForCircleAndEllipse(KLOVEllipseDef3D& def,
                                                                                       double* origin, double* xAxis,
                                                                                       double* zAxis) const {
  def.apply(_morph);
  double majorRadius = 0.0;
  double minorRadius = 0.0;
  // The `Base::` prefix is required: this class declares the same name for identifiers, which
  // hides the base overload that takes a definition.
  return Base::GetEllipticalCurveData(def, majorRadius, minorRadius, origin, xAxis, zAxis);
}

KLOVResult KLOVGkScaledGeometryExporter::GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre,
                                                              double* xAxis, double* normal) {
  double minorRadius = 0.0;
  // A circle is handled as an ellipse with equal radii, so the major one is its radius and the
  // minor one is dropped. The qualified name bypasses virtual dispatch, so an ellipse override in
  // a derived class does not alter circles.
  return KLOVGkScaledGeometryExporter::GetEllipticalCurveData(id, radius, minorRadius, centre, xAxis, normal);
}

KLOVResult KLOVGkScaledGeometryExporter::GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius,
                                                                double& minorRadius, double* centre, double* majorAxis,
                                                                double* normal) {
  KLOVEllipseDef3D def;
  KLOVResult result = GetEllipticalCurveDef(id, def);
  if (!result.IsSuccess()) return result;
  result &= SetOriginXAxisAndZAxisDataForCircleAndEllipse(def, centre, majorAxis, normal);
  if (!result.IsSuccess()) return result;
  // Read after the helper has applied `_morph`, so these are already converted and must not go
  // through `scale`. A failure returns earlier and leaves both radii as the caller had them.
  majorRadius = def.majorRadius();
  minorRadius = def.minorRadius();
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints,
                                                           double*& points, int& nKnots, double*& knots, int*& mults,
                                                           double*& weights, KLOVParamClosureType& closure) {
  const KLOVResult result =
      Base::GetNurbsCurveData(id, degree, nPoints, points, nKnots, knots, mults, weights, closure);
  // `std::size_t{3}` makes the product a `std::size_t` instead of an `int`, which large counts
  // could overflow. Four points give 12 doubles. The array is changed in place, so its address
  // stays the one that the base returned.
  if (result.IsSuccess()) scale(points, std::size_t{3} * nPoints);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetIntersectionCurveData(
    const KLOVIdentifier& id, KLOVIdentifier& left, KLOVIdentifier& right, int& nPoints, double*& points,
    double**& params, double**& tangents, bool& hasStartLimit, bool& hasEndLimit, double& startTolerance,
    double& endTolerance, int& blendBoundIndex, bool& curveSense, bool& spineCurveSense, int& blendIndex) {
  const KLOVResult result = Base::GetIntersectionCurveData(id, left, right, nPoints, points, params, tangents,
                                                           hasStartLimit, hasEndLimit, startTolerance, endTolerance,
                                                           blendBoundIndex, curveSense, spineCurveSense, blendIndex);
  if (!result.IsSuccess()) return result;
  scale(points, std::size_t{3} * nPoints);
  // A tolerance that was never set is −1 in every unit.
  if (startTolerance > 0.0) scale(&startTolerance, 1);
  // Each end is tested by itself, since one may be set without the other. With a factor of 25.4, a
  // tolerance of 0.254 becomes 0.01 while −1 stays −1; 0 is skipped, which changes nothing.
  if (endTolerance > 0.0) scale(&endTolerance, 1);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point,
                                                             double* tangent) {
  // `t` goes to the base unchanged because parameters are not converted, so a value from the
  // curve's domain can be used here directly.
  const KLOVResult result = Base::GetCurveEvalAtParam(id, t, point, tangent);
  if (result.IsSuccess()) scale(point, 3);
  return result;
}

// `start` and `end` need separate buffers: if they were the same one, its three values would be
// scaled twice.
KLOVResult KLOVGkScaledGeometryExporter::GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) {
  const KLOVResult result = Base::GetCurveLimits(id, start, end);
  if (!result.IsSuccess()) return result;
  scale(start, 3);
  scale(end, 3);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point,
                                                               double* normal) {
  const KLOVResult result = Base::GetSurfaceEvalAtParam(id, uv, point, normal);
  if (result.IsSuccess()) scale(point, 3);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetPlanarSurfaceData(const KLOVIdentifier& id, double* root,
                                                              double* uDirection, double* normal) {
  Gk_Plane3Def def;
  const KLOVResult result = GetPlanarSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  // Changes the local definition before the base writes it out, so the root arrives converted. A
  // call to `scale` afterwards would turn 50.8 into 2 and then into about 0.079.
  def.apply(_morph);
  return Base::GetPlanarSurfaceData(def, root, uDirection, normal);
}

KLOVResult KLOVGkScaledGeometryExporter::GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                                 double* centre, double* xAxis, double* zAxis) {
  Gk_Ellipsoid3Def def;
  const KLOVResult result = GetSphericalSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  def.apply(_morph);
  // The radius and the centre both come from the scaled definition, so they stay in proportion
  // without a separate step for each.
  return Base::GetSphericalSurfaceData(def, radius, centre, xAxis, zAxis);
}

KLOVResult KLOVGkScaledGeometryExporter::GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                                   double* origin, double* xAxis, double* axis) {
  Gk_Cone3Def def;
  // Cylinders are fetched through the conical definition, as in `GetConicalSurfaceData`; only the
  // base call at the end differs. A change to how that definition is fetched or scaled concerns
  // both methods.
  const KLOVResult result = GetConicalSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  def.apply(_morph);
  return Base::GetCylindricalSurfaceData(def, radius, origin, xAxis, axis);
}

KLOVResult KLOVGkScaledGeometryExporter::GetConicalSurfaceData(const KLOVIdentifier& id, double& radius,
                                                               double& halfAngle, double& sine, double* origin,
                                                               double* xAxis, double* axis) {
  Gk_Cone3Def def;
  const KLOVResult result = GetConicalSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  def.apply(_morph);
  // Uniform scaling preserves angles, so `halfAngle` and `sine` come out as before while `radius`
  // and `origin` change.
  return Base::GetConicalSurfaceData(def, radius, halfAngle, sine, origin, xAxis, axis);
}

KLOVResult KLOVGkScaledGeometryExporter::GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius,
                                                                double& minorRadius, KLOVToroidalSurfaceType& kind,
                                                                double* centre, double* xAxis, double* axis) {
  Gk_Torus3Def def;
  const KLOVResult result = GetToroidalSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  // Both radii shrink or grow by the same factor, so their ratio is kept: 76.2 and 25.4 become 3
  // and 1.
  def.apply(_morph);
  return Base::GetToroidalSurfaceData(def, majorRadius, minorRadius, kind, centre, xAxis, axis);
}

KLOVResult KLOVGkScaledGeometryExporter::GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree,
                                                             int& nU, int& nV, double*& points, double*& weights,
                                                             int& nUKnots, double*& uKnots, int*& uMults, int& nVKnots,
                                                             double*& vKnots, int*& vMults,
                                                             KLOVParamClosureType& uClosure,
                                                             KLOVParamClosureType& vClosure) {
  KLOVBSplineNetDef3D def;
  KLOVResult result = GetNurbsSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  result = Base::GetNurbsSurfaceData(def, uDegree, vDegree, nU, nV, points, weights, nUKnots, uKnots, uMults, nVKnots,
                                     vKnots, vMults, uClosure, vClosure);
  // Here the definition is not morphed, so the points must be scaled after the base has written
  // them. The product runs from left to right and is a `std::size_t` throughout: a 4 by 5 net
  // gives 60 doubles.
  if (result.IsSuccess()) scale(points, std::size_t{3} * nU * nV);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot,
                                                                double* axisDirection, double* xDirection,
                                                                KLOVIdentifier& profile) {
  const KLOVResult result = Base::GetRevolvedSurfaceData(id, axisRoot, axisDirection, xDirection, profile);
  // Only the root is a position. The profile is an identifier, and its lengths are converted when
  // it is queried through this exporter.
  if (result.IsSuccess()) scale(axisRoot, 3);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance,
                                                              KLOVIdentifier& base) {
  const KLOVResult result = Base::GetOffsetSurfaceData(id, distance, base);
  // There is no sign test as there is for tolerances, so a negative distance is converted too:
  // −25.4 becomes −1 with a factor of 25.4.
  if (result.IsSuccess()) scale(&distance, 1);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(
    const KLOVIdentifier& id, KLOVIdentifier& first, KLOVIdentifier& second, KLOVIdentifier& spine, double* radii,
    KLOVBlendConvexity& convexity) {
  const KLOVResult result =
      Base::GetConstantRadiusRollingBallBlendSurfaceData(id, first, second, spine, radii, convexity);
  // Touches exactly two doubles, so the caller's array needs room for both.
  if (result.IsSuccess()) scale(radii, 2);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(
    const KLOVIdentifier& id, double* start, double* end) {
  const KLOVResult result = Base::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(id, start, end);
  if (!result.IsSuccess()) return result;
  scale(start, 3);
  scale(end, 3);
  return result;
}

KLOVResult KLOVGkScaledGeometryExporter::GetCartesianPointData(const KLOVIdentifier& id, double* point) {
  const KLOVResult result = Base::GetCartesianPointData(id, point);
  if (result.IsSuccess()) scale(point, 3);
  return result;
}
