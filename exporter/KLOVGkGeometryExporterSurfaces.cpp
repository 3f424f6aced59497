// The exporter's surface and point queries.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/KLOVCheckWatch.h"
#include "bspline/repair/gk_bsplnetdiscutil.h"
#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVCurve.h"
#include "exporter/KLOVGkGeometryExporter.h"
#include "surfaces/KLOVGkSurfCallBack.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_surface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

using namespace klov::detail;

namespace {

using Collector = KLOVGkSurfCallBack;

// The exported kind steers later work: GetSurfaceParameterization, GetSurfaceSpan and
// GetNurbsSurfaceDef branch on this result, so moving a case here also changes which definition
// they read. Spheres and ellipsoids share one kind because a single query,
// GetSphericalSurfaceData, answers for both.
KLOVSurfaceType exportedType(Gk_SurfaceType3::Enum kind) {
  switch (kind) {
    case Gk_SurfaceType3::Plane:
      return KLOVSurfaceType::Plane;
    case Gk_SurfaceType3::Cylinder:
      return KLOVSurfaceType::Cylinder;
    case Gk_SurfaceType3::Cone:
      return KLOVSurfaceType::Cone;
    case Gk_SurfaceType3::Sphere:
    case Gk_SurfaceType3::Ellipsoid:
      return KLOVSurfaceType::Sphere;
    case Gk_SurfaceType3::Torus:
      return KLOVSurfaceType::Torus;
    case Gk_SurfaceType3::Spun:
      return KLOVSurfaceType::Revolved;
    case Gk_SurfaceType3::Offset:
      return KLOVSurfaceType::Offset;
    case Gk_SurfaceType3::Swept:
      return KLOVSurfaceType::Extruded;
    case Gk_SurfaceType3::BSpline:
      return KLOVSurfaceType::Nurbs;
    case Gk_SurfaceType3::ConstRadiusRBBlend:
      return KLOVSurfaceType::RollingBallBlend;
    case Gk_SurfaceType3::ConstRadiusRBBlendFromFillet:
      return KLOVSurfaceType::RollingBallFillet;
    // A kind with no case above ends as Unknown, the same answer that GetSurfaceType gives for an
    // identifier with no face.
    default:
      return KLOVSurfaceType::Unknown;
  }
}

// The kind comes from the torus definition's own type. The two radii are not compared here, so
// they cannot contradict it.
KLOVToroidalSurfaceType exportedType(Gk_Torus3Def::Type kind) {
  switch (kind) {
    case Gk_Torus3Def::Ordinary:
      return KLOVToroidalSurfaceType::Donut;
    case Gk_Torus3Def::InnerPart:
      return KLOVToroidalSurfaceType::Lemon;
    case Gk_Torus3Def::OuterPart:
      return KLOVToroidalSurfaceType::Apple;
    default:
      return KLOVToroidalSurfaceType::Unknown;
  }
}

/// The lengths that one unit of u and of v covers, for the kinds whose exported data has only unit axes.
KLOVPoint2D parameterLengths(const Gk_Plane3Def* plane, const Gk_Cone3Def* cone) {
  // A plane's axes need not have unit length, yet GetPlanarSurfaceData exports the u axis
  // normalized. The lengths lost there are returned here, so that GetSurfaceParameterization can
  // multiply them into its slopes.
  if (plane) return {plane->uAxis().Length(), plane->vAxis().Length()};
  // A factor of 1 leaves a slope as it is. For a cone only u is scaled, and with neither
  // definition both factors are 1.
  return {cone ? cone->inclineScale() : 1.0, 1.0};
}

// GetNurbsSurfaceData asks this before its first allocation, so a net refused here leaves no
// arrays to free. The counts are tested first, then the knots in both directions, then the control
// points row by row.
bool isExportable(const KLOVBSplineNetDef3D& net) {
  bool isSound = net.isWellFormed() && hasFiniteKnots(net.uKnots()) && hasFiniteKnots(net.vKnots());
  // The flag is part of the loop condition: a net that is not well formed has none of its rows
  // read, and the first row with a bad point ends the loop.
  for (int i = 0; isSound && i < net.uSize(); ++i) isSound = hasFinitePoints(net.controlPoint(i));
  return isSound;
}

}  // namespace

// The face reports its definition, parameter map and sense to the visitor, which the caller then
// questions. Success means that the traversal ran, not that the visitor holds a definition of the
// kind the caller hopes for.
KLOVResult KLOVGkGeometryExporter::GetSurfaceCallback(const KLOVIdentifier& id, KLOVGkSurfCallBack* visitor) {
  return ask(faceOf(id), [&](const Gk_Surface3& face) {
    face.traverse(visitor);
    return KLOVResult::Success;
  });
}

KLOVResult KLOVGkGeometryExporter::GetSurfaceType(const KLOVIdentifier& id, KLOVSurfaceType& type) {
  // Set first, so that the output has a defined value on every path, including a failing one.
  type = KLOVSurfaceType::Unknown;
  const Gk_Surface3* found = faceOf(id);
  // A missing face counts as success here, so a caller that branches on the type must be ready for
  // Unknown. GetSurfaceSpan refuses it, and GetNurbsSurfaceDef passes it to approximateSurface,
  // which looks the face up again and fails.
  if (!found) return KLOVResult::Success;
  return ask(found, [&](const Gk_Surface3& face) {
    type = exportedType(face.GetGkSurfaceType3());
    return KLOVResult::Success;
  });
}

// The outputs form two rows: uu, uv and uShift are the slopes and the shift of the u map, and vu,
// vv and vShift are those of the v map. The visitor supplies both, whether it was filled by
// traversing the face or by hand from a converted net.
KLOVResult KLOVGkGeometryExporter::GetSurfaceParameterization(const KLOVIdentifier& id, double& uu, double& uv,
                                                              double& uShift, double& vu, double& vv, double& vShift,
                                                              bool& sense) {
  const Gk_Surface3* face = faceOf(id);
  if (!face || !GetDocument()) return KLOVResult::Failure;
  KLOVSurfaceType type{};
  Collector visitor;
  // GetSurfaceType stands first in the condition because it also fills `type`, which the code
  // after the branches needs whichever branch is taken. Fillet blends have a kind of their own and
  // go through the ordinary traversal.
  if (GetSurfaceType(id, type).IsSuccess() && type == KLOVSurfaceType::RollingBallBlend && !isDirect()) {
    // Such a blend is read as its net, which is in the face's own parameters.
    KLOVBSplineNetDef3D net;
    if (!approximateSurface(id, net).IsSuccess()) return KLOVResult::Failure;
    // Handing the net to the visitor directly takes the place of the traversal, so the map and the
    // sense can be read below in one way for both branches.
    visitor.doCallback(Gk_BSSurface3Def(net), face->isForward());
  } else if (!GetSurfaceCallback(id, &visitor).IsSuccess()) {
    return KLOVResult::Failure;
  }

  // Cylinders and cones share one definition class, so both take the incline scale and the
  // zero-radius rule below.
  const bool isConical = type == KLOVSurfaceType::Cylinder || type == KLOVSurfaceType::Cone;
  const Gk_Cone3Def* cone = isConical ? visitor.getConeDef() : nullptr;
  const Gk_Plane3Def* plane = type == KLOVSurfaceType::Plane ? visitor.getPlaneDef() : nullptr;
  const Gk_BiLinMap& map = visitor.getMap();
  // The lengths belong to the diagonal slopes uu and vv. When the map exchanges u and v, the
  // parameters are carried by uv and vu, which are written unscaled, so both lengths stay at 1.
  const KLOVPoint2D lengths = map.isCross() ? KLOVPoint2D(1.0, 1.0) : parameterLengths(plane, cone);
  // The last output has two meanings, and a reader must look at the cone to know which one
  // applies. With a zero radius and a half angle of 60 degrees it is 0.5, whatever the shift of
  // the v map.
  const double sixth = cone && cone->WasConeRadiusZero() ? cone->halfCosine() : map.getVMap().abscissa();
  // Only the diagonal slopes take a length: a u slope of 2 on a plane whose u axis is 10 long
  // gives uu = 20, while uv is passed on as it is.
  const KLOVResult result = writeAll({{map.getUMap().uSlope() * lengths[0], uu},
                                      {map.getUMap().vSlope(), uv},
                                      {map.getUMap().abscissa(), uShift},
                                      {map.getVMap().uSlope(), vu},
                                      {map.getVMap().vSlope() * lengths[1], vv},
                                      {sixth, vShift}});
  // The sense is written only after the six numbers were accepted, so a failure there leaves the
  // caller's flag alone.
  if (result.IsSuccess()) sense = visitor.isForward();
  return result;
}

// `uv` is input although it is not const: two parameters are read from it. The position is the
// return value of the evaluation, and the normal comes from the frame that the same call fills.
KLOVResult KLOVGkGeometryExporter::GetSurfaceEvalAtParam(const KLOVIdentifier& id, double* uv, double* point,
                                                         double* normal) {
  return ask(faceOf(id), [&](const Gk_Surface3& face) -> KLOVResult {
    const KLOVPoint2D params(uv[0], uv[1]);
    // Tested before the evaluation, so that no infinite or undefined parameter reaches the face.
    if (!params.IsFinite()) return KLOVResult::Failure;
    // The watch must exist before the evaluation starts, since it is asked afterwards whether a
    // check failed meanwhile. If one did, the computed position is dropped and neither output is
    // written.
    const CheckWatch checks;
    Gk_Flat3 frame(2);
    const KLOVPoint3D position = face.eval(params, &frame);
    if (checks.sawFailure()) return KLOVResult::Failure;
    return writeAll({{position, point}, {frame.normal(), normal}});
  });
}

// Revolved surfaces take u from the domain of the profile curve and v from the angle about the
// axis. Extruded ones have a range only along the swept curve.
KLOVResult KLOVGkGeometryExporter::GetSurfaceSpan(const KLOVIdentifier& id, double* uRange, double* vRange) {
  KLOVSurfaceType type{};
  if (!GetSurfaceType(id, type).IsSuccess()) return KLOVResult::Failure;
  if (type == KLOVSurfaceType::Revolved) {
    return askDefinition<Collector>(faceOf(id), &Collector::getSpunSurfaceDef, [&](const auto& def) {
      const KLOVResult result = writeRange(def.getSpinCurveDomain(), uRange);
      // The angle range is a full turn, from 0 to about 6.283, whatever the definition says. It is
      // written only if the profile's domain was accepted.
      return result.IsSuccess() ? writeRange({0.0, KLOV2PI}, vRange) : result;
    });
  }
  Gk_SweptSurface3Def def;
  // The type is tested first, so the definition is fetched only for an extruded surface. This line
  // also turns away the Unknown type of an identifier with no face.
  if (type != KLOVSurfaceType::Extruded || !GetExtrudedSurfaceDef(id, def).IsSuccess()) return KLOVResult::Failure;
  if (def.GetSweptCurveDomain().isDegenerate()) return KLOVResult::Failure;
  return writeRange(def.GetSweptCurveDomain(), uRange);
}

// The getter passed here selects which definition is taken from the visitor, and assignTo stores
// it in `def`. The other definition queries follow the same pattern, each with its own getter.
KLOVResult KLOVGkGeometryExporter::GetPlanarSurfaceDef(const KLOVIdentifier& id, Gk_Plane3Def& def) {
  return askDefinition<Collector>(faceOf(id), &Collector::getPlaneDef, assignTo(def));
}

KLOVResult KLOVGkGeometryExporter::GetPlanarSurfaceData(const Gk_Plane3Def& def, double* root, double* uDirection,
                                                        double* normal) {
  // An axis of length 10 leaves here as a unit direction. The 10 reaches the caller as a factor of
  // uu in GetSurfaceParameterization, so the two answers belong together.
  return writeAll({{def.rootPoint(), root}, {def.uAxis().Normalize(), uDirection}, {def.normal(), normal}});
}

KLOVResult KLOVGkGeometryExporter::GetPlanarSurfaceData(const KLOVIdentifier& id, double* root, double* uDirection,
                                                        double* normal) {
  Gk_Plane3Def def;
  const KLOVResult result = GetPlanarSurfaceDef(id, def);
  return result.IsSuccess() ? GetPlanarSurfaceData(def, root, uDirection, normal) : result;
}

KLOVResult KLOVGkGeometryExporter::GetSphericalSurfaceDef(const KLOVIdentifier& id, Gk_Ellipsoid3Def& def) {
  return askDefinition<Collector>(faceOf(id), &Collector::getEllipsoidDef, assignTo(def));
}

// Semi-axes of 3, 4 and 5 along X, Y and Z give a radius of 3. The other two lengths are not
// reported, and Z serves only as a direction.
KLOVResult KLOVGkGeometryExporter::GetSphericalSurfaceData(const Gk_Ellipsoid3Def& def, double& radius, double* centre,
                                                           double* xAxis, double* zAxis) {
  return writeAll(
      {{def.X().Length(), radius}, {def.cen(), centre}, {def.X().Normalize(), xAxis}, {def.Z().Normalize(), zAxis}});
}

KLOVResult KLOVGkGeometryExporter::GetSphericalSurfaceData(const KLOVIdentifier& id, double& radius, double* centre,
                                                           double* xAxis, double* zAxis) {
  Gk_Ellipsoid3Def def;
  const KLOVResult result = GetSphericalSurfaceDef(id, def);
  return result.IsSuccess() ? GetSphericalSurfaceData(def, radius, centre, xAxis, zAxis) : result;
}

KLOVResult KLOVGkGeometryExporter::GetConicalSurfaceDef(const KLOVIdentifier& id, Gk_Cone3Def& def) {
  return askDefinition<Collector>(faceOf(id), &Collector::getConeDef, assignTo(def));
}

// The base ellipse supplies the whole answer: its centre, major axis and normal become the origin,
// x axis and axis. A base with radii 5 and 3 gives a radius of 5, and the 3 is dropped.
// GetConicalSurfaceData relies on this for its own frame and radius.
KLOVResult KLOVGkGeometryExporter::GetCylindricalSurfaceData(const Gk_Cone3Def& def, double& radius, double* origin,
                                                             double* xAxis, double* axis) {
  double minorRadius = 0.0;
  return GetEllipticalCurveData(def.base(), radius, minorRadius, origin, xAxis, axis);
}

KLOVResult KLOVGkGeometryExporter::GetCylindricalSurfaceData(const KLOVIdentifier& id, double& radius, double* origin,
                                                             double* xAxis, double* axis) {
  Gk_Cone3Def def;
  const KLOVResult result = GetConicalSurfaceDef(id, def);
  return result.IsSuccess() ? GetCylindricalSurfaceData(def, radius, origin, xAxis, axis) : result;
}

KLOVResult KLOVGkGeometryExporter::GetConicalSurfaceData(const Gk_Cone3Def& def, double& radius, double& halfAngle,
                                                         double& sine, double* origin, double* xAxis, double* axis) {
  // This must come before the clamp, which lets an undefined cosine through unchanged, and before
  // the first output is written.
  if (!std::isfinite(def.halfSine()) || !std::isfinite(def.halfCosine())) return KLOVResult::Failure;
  if (!GetCylindricalSurfaceData(def, radius, origin, xAxis, axis).IsSuccess()) return KLOVResult::Failure;

  // A very slim cone's cosine rounds to 1, or just above, and only its sine still tells the angle.
  const double cosine = std::clamp(def.halfCosine(), -1.0, 1.0);
  // For a half angle of 1e-9 the cosine differs from 1 by about 5e-19, less than a double can show
  // there, so acos would return 0. The sine is still 1e-9, and asin recovers the angle. A sine of
  // exactly 0 is not slim and gives an angle of 0.
  const bool isSlim = cosine == 1.0 && 0.0 < def.halfSine() && def.halfSine() < 1.0;
  // Outside the slim case the angle lies between 0 and pi: a cosine of -0.5 gives 120 degrees. The
  // sine is then computed from that angle, about 0.866 here, so the two outputs agree.
  halfAngle = isSlim ? std::asin(def.halfSine()) : std::acos(cosine);
  sine = isSlim ? def.halfSine() : std::sin(halfAngle);
  return KLOVResult::Success;
}

KLOVResult KLOVGkGeometryExporter::GetConicalSurfaceData(const KLOVIdentifier& id, double& radius, double& halfAngle,
                                                         double& sine, double* origin, double* xAxis, double* axis) {
  Gk_Cone3Def def;
  const KLOVResult result = GetConicalSurfaceDef(id, def);
  return result.IsSuccess() ? GetConicalSurfaceData(def, radius, halfAngle, sine, origin, xAxis, axis) : result;
}

KLOVResult KLOVGkGeometryExporter::GetToroidalSurfaceDef(const KLOVIdentifier& id, Gk_Torus3Def& def) {
  return askDefinition<Collector>(faceOf(id), &Collector::getTorusDef, assignTo(def));
}

KLOVResult KLOVGkGeometryExporter::GetToroidalSurfaceData(const Gk_Torus3Def& def, double& majorRadius,
                                                          double& minorRadius, KLOVToroidalSurfaceType& kind,
                                                          double* centre, double* xAxis, double* axis) {
  // Tested ahead of the ellipse query, which writes outputs, so that a bad tube radius fails with
  // nothing written.
  if (!std::isfinite(def.minorRadius())) return KLOVResult::Failure;
  // This is the second radius of the base ellipse, which is not exported. The torus's minor radius
  // is a separate number of the definition.
  double secondRadius = 0.0;
  const KLOVResult result = GetEllipticalCurveData(def.base(), majorRadius, secondRadius, centre, xAxis, axis);
  if (!result.IsSuccess()) return result;
  minorRadius = def.minorRadius();
  kind = exportedType(def.type());
  return result;
}

KLOVResult KLOVGkGeometryExporter::GetToroidalSurfaceData(const KLOVIdentifier& id, double& majorRadius,
                                                          double& minorRadius, KLOVToroidalSurfaceType& kind,
                                                          double* centre, double* xAxis, double* axis) {
  Gk_Torus3Def def;
  const KLOVResult result = GetToroidalSurfaceDef(id, def);
  return result.IsSuccess() ? GetToroidalSurfaceData(def, majorRadius, minorRadius, kind, centre, xAxis, axis) : result;
}

// The conversion is made once for each identifier and then answered from the cache. Success does
// not promise a usable net, because an empty one is stored and returned in the same way.
KLOVResult KLOVGkGeometryExporter::approximateSurface(const KLOVIdentifier& id, KLOVBSplineNetDef3D& def) {
  return ask(faceOf(id), [&](const Gk_Surface3& face) {
    // The lookup happens inside `ask`, after the face was found, so a net still cached for a face
    // that is no longer registered is not handed out.
    if (GetCachedSurfaceApproximation(id, def)) return KLOVResult::Success;
    // The conversion works to the library's position tolerance and may use weights.
    const Gk_ApproxInfo info(Gk_Def::FuzzPos, Gk_ApproxInfo::Rational);
    Gk_SurfApproxInfoHandle record;
    def = face.bspline(&info, &record);
    // An empty net is kept too, so that a face that cannot convert reports that only once.
    UpdateSurfaceApproximationCache(id, def);
    return KLOVResult::Success;
  });
}

// Until this is called, approximateSurface goes on answering from the stored net, even an empty
// one. The next query after it converts the face anew.
KLOVResult KLOVGkGeometryExporter::RemoveSurfaceFromApproxCache(const KLOVIdentifier& id) {
  return _surfaceCache.remove(id);
}

KLOVResult KLOVGkGeometryExporter::GetNurbsSurfaceDef(const KLOVIdentifier& id, KLOVBSplineNetDef3D& def) {
  KLOVSurfaceType type{};
  // Only a B-spline face has a net of its own to read; any other kind takes the converted one,
  // which may be empty. The caller therefore still has to test the net.
  if (GetSurfaceType(id, type).IsSuccess() && type != KLOVSurfaceType::Nurbs) return approximateSurface(id, def);
  return askDefinition<Collector>(faceOf(id), &Collector::getBSSurfaceDef, assignTo(def));
}

// The caller owns the arrays and returns them through DeleteNurbsSurfaceData. The degrees are
// written before the net is tested, so they are set even on failure, while the other outputs are
// not touched until it has passed.
KLOVResult KLOVGkGeometryExporter::GetNurbsSurfaceData(const KLOVBSplineNetDef3D& def, int& uDegree, int& vDegree,
                                                       int& nU, int& nV, double*& points, double*& weights,
                                                       int& nUKnots, double*& uKnots, int*& uMults, int& nVKnots,
                                                       double*& vKnots, int*& vMults, KLOVParamClosureType& uClosure,
                                                       KLOVParamClosureType& vClosure) {
  uDegree = def.uDegree();
  vDegree = def.vDegree();
  if (!isExportable(def)) return KLOVResult::Failure;
  nU = def.uSize();
  nV = def.vSize();
  uClosure = closureOf(def.isUPeriodic());
  vClosure = closureOf(def.isVPeriodic());

  // The wide type keeps the sizes below out of int arithmetic: 40000 by 40000 points need 4.8
  // billion coordinates, more than a 32-bit int can hold.
  const std::size_t rowLength = nV;
  points = new double[3 * rowLength * nU];
  // One rational direction is enough to give every point a weight. A null array tells the caller
  // that the net has none.
  weights = def.isURational() || def.isVRational() ? new double[rowLength * nU] : nullptr;
  for (int i = 0; i < nU; ++i) {
    // Points are stored row by row, with v running fastest. In a net of 2 by 3, row 1 starts at
    // point 3, so its last point is number 5, with coordinates 15 to 17 and weight 5.
    const std::size_t first = rowLength * i;
    writeControlPoints(def.controlPoint(i), points + 3 * first, weights ? weights + first : nullptr);
  }
  exportKnots(def.uKnots(), nUKnots, uKnots, uMults);
  exportKnots(def.vKnots(), nVKnots, vKnots, vMults);
  return KLOVResult::Success;
}

KLOVResult KLOVGkGeometryExporter::GetNurbsSurfaceData(const KLOVIdentifier& id, int& uDegree, int& vDegree, int& nU,
                                                       int& nV, double*& points, double*& weights, int& nUKnots,
                                                       double*& uKnots, int*& uMults, int& nVKnots, double*& vKnots,
                                                       int*& vMults, KLOVParamClosureType& uClosure,
                                                       KLOVParamClosureType& vClosure) {
  KLOVBSplineNetDef3D def;
  const KLOVResult result = GetNurbsSurfaceDef(id, def);
  if (!result.IsSuccess()) return result;
  // A net that is not well formed skips the closing step and is refused by isExportable in the
  // call below. Jumps are closed before the export, so sizes, knots and points are all read from
  // the resulting net.
  if (def.isWellFormed() && !closeJumps<Gk_BSplNetDiscUtil>(def).IsSuccess()) return KLOVResult::Failure;
  return GetNurbsSurfaceData(def, uDegree, vDegree, nU, nV, points, weights, nUKnots, uKnots, uMults, nVKnots, vKnots,
                             vMults, uClosure, vClosure);
}

KLOVResult KLOVGkGeometryExporter::DeleteNurbsSurfaceData(double*& points, double*& weights, double*& uKnots,
                                                          int*& uMults, double*& vKnots, int*& vMults) {
  // The arrays were allocated with new[] inside this library and should be released here rather
  // than by the caller. The weights are null for a net without any.
  return releaseArrays(points, weights, uKnots, uMults, vKnots, vMults);
}

KLOVResult KLOVGkGeometryExporter::GetRevolvedSurfaceData(const KLOVIdentifier& id, double* axisRoot,
                                                          double* axisDirection, double* xDirection,
                                                          KLOVIdentifier& profile) {
  return askDefinition<Collector>(faceOf(id), &Collector::getSpunSurfaceDef, [&](const auto& def) -> KLOVResult {
    // An empty profile handle fails before anything is written, and the profile is identified
    // last, once the axis data has been accepted.
    if (!def.RevolvedCurve()) return KLOVResult::Failure;
    const KLOVResult result = writeAll({{def.axis().rootPoint(), axisRoot},
                                        {def.axis().direction(), axisDirection},
                                        {def.GetXAxisDirection(), xDirection}});
    if (result.IsSuccess()) def.RevolvedCurve()->GetIdentifier(this, profile, nullptr);
    return result;
  });
}

KLOVResult KLOVGkGeometryExporter::GetExtrudedSurfaceDef(const KLOVIdentifier& id, Gk_SweptSurface3Def& def) {
  return askDefinition<Collector>(faceOf(id), &Collector::getSweptSurfaceDef, assignTo(def));
}

// Unlike the other queries from a definition, this one is not static, because the curve needs the
// exporter itself to give its identifier.
KLOVResult KLOVGkGeometryExporter::GetExtrudedSurfaceData(const Gk_SweptSurface3Def& def, double* direction,
                                                          KLOVIdentifier& profile) {
  if (!def.SweptCurve()) return KLOVResult::Failure;
  // Only the direction survives: a sweep vector of (0, 0, 5) is exported as (0, 0, 1).
  const KLOVResult result = writeAll({{def.direction().Normalize(), direction}});
  if (result.IsSuccess()) def.SweptCurve()->GetIdentifier(this, profile, nullptr);
  return result;
}

KLOVResult KLOVGkGeometryExporter::GetExtrudedSurfaceData(const KLOVIdentifier& id, double* direction,
                                                          KLOVIdentifier& profile) {
  Gk_SweptSurface3Def def;
  const KLOVResult result = GetExtrudedSurfaceDef(id, def);
  return result.IsSuccess() ? GetExtrudedSurfaceData(def, direction, profile) : result;
}

KLOVResult KLOVGkGeometryExporter::GetOffsetSurfaceData(const KLOVIdentifier& id, double& distance,
                                                        KLOVIdentifier& base) {
  return askDefinition<Collector>(faceOf(id), &Collector::getOffsetSurfaceDef, [&](const auto& def) {
    // Both the handle and the distance are tested before either output is written, so a failure
    // changes neither.
    if (!def.ReferenceSurface() || !std::isfinite(def.offset())) return KLOVResult::Failure;
    def.ReferenceSurface()->GetIdentifier(this, base);
    distance = def.offset();
    return KLOVResult::Success;
  });
}

KLOVResult KLOVGkGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceData(const KLOVIdentifier& id,
                                                                                KLOVIdentifier& first,
                                                                                KLOVIdentifier& second,
                                                                                KLOVIdentifier& spine, double* radii,
                                                                                KLOVBlendConvexity& convexity) {
  return askDefinition<Collector>(faceOf(id), &Collector::getConstRadiusRBBlendDef, [&](const auto& def) {
    // The blend needs both supports and its spine. A single empty handle refuses the whole answer,
    // before the radii or an identifier are written.
    if (!def.FirstSupportSurface() || !def.SecondSupportSurface() || !def.GetSpineCurve()) return KLOVResult::Failure;
    // The radii are read into a local pair first, so that the caller's array is written only
    // through writeAll.
    double both[2];
    def.GetRadii(both);
    if (!writeAll({{both[0], radii[0]}, {both[1], radii[1]}}).IsSuccess()) return KLOVResult::Failure;
    def.FirstSupportSurface()->GetIdentifier(this, first);
    def.SecondSupportSurface()->GetIdentifier(this, second);
    def.GetSpineCurve()->GetIdentifier(this, spine, "KLOVCurve3D_BLEND_SPINE");
    const auto code = static_cast<KLOVBlendConvexity>(def.GetType());
    // The cast accepts any number, so the range is tested afterwards. A code outside it leaves the
    // caller's convexity unchanged, and the query still succeeds. The test relies on Convex being
    // the lowest and Unknown the highest value of the enumeration.
    if (KLOVBlendConvexity::Convex <= code && code <= KLOVBlendConvexity::Unknown) convexity = code;
    return KLOVResult::Success;
  });
}

KLOVResult KLOVGkGeometryExporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData(const KLOVIdentifier& id,
                                                                                            double* start,
                                                                                            double* end) {
  return askDefinition<Collector>(faceOf(id), &Collector::getConstRadiusRBBlendDef, [&](const auto& def) {
    // The ends are points in space, not parameters on the spine, and the definition supplies both
    // in one call.
    return writeEnds([&](KLOVPoint3D& first, KLOVPoint3D& last) { return def.GetSpineExtents(first, last); }, start,
                     end);
  });
}

KLOVResult KLOVGkGeometryExporter::GetCartesianPointData(const KLOVIdentifier& id, double* point) {
  // The object of a curve or a surface is a number, which must not be followed as an address.
  const bool isNumber = id.typeName == KLOVGeometryTypeSurface || id.typeName == KLOVGeometryTypeCurve ||
                        id.typeName == KLOVGeometryTypePCurve;
  // Both tests must come before the cast below. Any other type name is taken to mean a point, so
  // the caller must pass the address of a living KLOVPoint3D.
  if (!id.IsValid() || isNumber) return KLOVResult::Failure;
  return writeAll({{*static_cast<const KLOVPoint3D*>(id.object), point}});
}
