// The exporter's lookups and its curve queries.

#include "exporter/KLOVGkGeometryExporter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/KLOVCheckWatch.h"
#include "bspline/repair/KLOVBSplineDiscUtil.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVCurveDefCallback.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVSPCurveDef.h"
#include "surfaces/gk_surface.h"

using namespace klov::detail;

namespace {

using Collector = KLOVCurveDefCallback3D;

/// A kind that only curves of other libraries report.
constexpr int kCircleKind = 3;

KLOV3DCurveType exportedType(int kind) {
  switch (kind) {
    case KLOVCurveType::Line:
      return KLOV3DCurveType::Line;
    case KLOVCurveType::Ellipse:
      return KLOV3DCurveType::Ellipse;
    case kCircleKind:
      return KLOV3DCurveType::Circle;
    case KLOVCurveType::BSpline:
      return KLOV3DCurveType::Nurbs;
    case KLOVCurveType::Intersection:
      return KLOV3DCurveType::Intersection;
    case KLOVCurveType::SPCurve:
      return KLOV3DCurveType::OnSurface;
    default:
      return KLOV3DCurveType::Unknown;
  }
}

KLOVResult writeMap(const Gk_LinMap& map, double& scale, double& shift, bool& flag) {
  const KLOVResult result = writeAll({{map.scale(), scale}, {map.shift(), shift}});
  if (result.IsSuccess()) flag = true;
  return result;
}

/// The definition of a B-spline curve, if its counts fit together.
template <class Visitor, class Curve, class Def>
KLOVResult captureBSpline(const Curve* curve, Def& target) {
  return askDefinition<Visitor>(curve, &Visitor::GetBSplineDef, [&](const Def& def) {
    return def.isWellFormed() ? assignTo(target)(def) : KLOVResult::Failure;
  });
}

/// Empty for a curve that needs a range and has none.
KLOVBSplineDef3D convert(const KLOVCurve3D& curve) {
  const KLOVBSplineDef3D whole = curve.bspline(Gk_Def::FuzzPos, nullptr);
  if (whole.isWellFormed()) return whole;
  const Gk_Domain range = curve.principalRange();
  return range.isProper() ? curve.bspline(range, Gk_Def::FuzzPos, nullptr) : KLOVBSplineDef3D();
}

template <int N>
KLOVResult flatten(const BSplineCurveDef<N>& def, int& degree, int& nPoints, double*& points, int& nKnots,
                   double*& knots, int*& mults, double*& weights, KLOVParamClosureType& closure) {
  if (!hasFiniteKnots(def.knots()) || !hasFinitePoints(def.controlPoints())) return KLOVResult::Failure;
  degree = def.degree();
  nPoints = def.controlPoints().size();
  closure = closureOf(def.isPeriodic());
  points = new double[std::size_t{N} * nPoints];
  weights = def.isRational() ? new double[nPoints] : nullptr;
  writeControlPoints(def.controlPoints(), points, weights);
  exportKnots(def.knots(), nKnots, knots, mults);
  return KLOVResult::Success;
}

bool addsPoint(const KLOVIntersectionCurveLimit& limit) {
  return limit.GetType() == KLOVIntersectionCurveLimit::kTerminal && limit.GetPoint();
}

/// The samples between the terminal points, which go without their tangents.
std::vector<KLOVIntersectionCurvePoint> pointsOf(const KLOVIntersectionCurveDef3D& def) {
  std::vector<KLOVIntersectionCurvePoint> points;
  const auto addLimit = [&](const KLOVIntersectionCurveLimit& limit) {
    if (addsPoint(limit)) points.emplace_back(limit.GetPoint()->GetPosition(), limit.GetPoint()->GetParam(), nullptr);
  };
  addLimit(def.GetStartLimit());
  for (int i = 0; i < def.GetNumPoints(); ++i) points.push_back(def.GetPointAt(i));
  addLimit(def.GetEndLimit());
  return points;
}

bool isFinite(const KLOVIntersectionCurvePoint& sample) {
  const double* param = sample.GetParam();
  const KLOVVector* tangent = sample.GetTangent();
  return sample.GetPosition().IsFinite() && (!param || std::isfinite(*param)) &&
         (!tangent || KLOVPoint3D((*tangent)[0], (*tangent)[1], (*tangent)[2]).IsFinite());
}

KLOVResult flatten(const std::vector<KLOVIntersectionCurvePoint>& samples, int& nPoints, double*& points,
                   double**& params, double**& tangents) {
  if (!std::all_of(samples.begin(), samples.end(), isFinite)) return KLOVResult::Failure;
  nPoints = static_cast<int>(samples.size());
  if (samples.empty()) return KLOVResult::Failure;
  points = new double[3 * samples.size()];
  params = new double*[samples.size()]();
  tangents = new double*[3 * samples.size()]();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    writePoint(samples[i].GetPosition(), points + 3 * i);
    if (const double* param = samples[i].GetParam()) params[i] = new double(*param);
    if (const KLOVVector* tangent = samples[i].GetTangent()) {
      for (int c = 0; c < 3; ++c) tangents[3 * i + c] = new double((*tangent)[c]);
    }
  }
  return KLOVResult::Success;
}

}  // namespace

KLOVGkGeometryExporter::KLOVGkGeometryExporter(KLOVDocument* document) : KLOVGeometryExporter(document) {}

KLOVGkGeometryExporter::~KLOVGkGeometryExporter() = default;

KLOVCurve3D* KLOVGkGeometryExporter::GetCurve(std::uint64_t id, bool) { return KLOVCurve3D::Get(id); }

Gk_Surface3* KLOVGkGeometryExporter::GetSurface(std::uint64_t id, bool) { return Gk_Surface3::Get(id); }

KLOVCurve2D* KLOVGkGeometryExporter::GetPCurve(std::uint64_t id, bool) { return KLOVCurve2D::Get(id); }

bool KLOVGkGeometryExporter::isDirect() const {
  KLOVString typeName;
  if (const KLOVDocument* document = GetDocument()) document->GetTypeName(typeName);
  return KLOVDirectConfig::IsDirectDocType(typeName);
}

KLOVResult KLOVGkGeometryExporter::GetCurveType(const KLOVIdentifier& id, KLOV3DCurveType& type) {
  type = KLOV3DCurveType::Unknown;
  const KLOVCurve3D* found = curveOf(id);
  if (!found) return KLOVResult::Success;
  return ask(found, [&](const KLOVCurve3D& curve) {
    type = exportedType(curve.GetKLOVCurveType());
    return KLOVResult::Success;
  });
}

KLOVResult KLOVGkGeometryExporter::GetCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift,
                                                            bool& flag) {
  const KLOVCurve3D* curve = curveOf(id);
  if (!curve || !GetDocument()) return KLOVResult::Failure;
  // An intersection curve's arrays are asked for next, so they are made ready.
  KLOV3DCurveType type{};
  if (GetCurveType(id, type).IsSuccess() && type == KLOV3DCurveType::Intersection && !isDirect()) {
    KLOVBSplineDef3D cached;
    if (!approximateCurve(id, cached).IsSuccess()) return KLOVResult::Failure;
  }
  return writeMap(curve->getMap(), scale, shift, flag);
}

KLOVResult KLOVGkGeometryExporter::GetCurveDomain(const KLOVIdentifier& id, double* range) {
  return ask(curveOf(id), [&](const KLOVCurve3D& curve) { return writeRange(curve.getDomain(), range); });
}

KLOVResult KLOVGkGeometryExporter::GetCurveEvalAtParam(const KLOVIdentifier& id, double t, double* point,
                                                       double* tangent) {
  if (!std::isfinite(t)) return KLOVResult::Failure;
  return ask(curveOf(id), [&](const KLOVCurve3D& curve) -> KLOVResult {
    const CheckWatch checks;
    KLOVCurveDerivatives3D derivatives(2);
    const KLOVPoint3D position = curve.eval(t, &derivatives);
    if (checks.sawFailure()) return KLOVResult::Failure;
    return writeAll({{position, point}, {derivatives[1].Normalize(), tangent}});
  });
}

KLOVResult KLOVGkGeometryExporter::GetCurveLimits(const KLOVIdentifier& id, double* start, double* end) {
  return ask(curveOf(id), [&](const KLOVCurve3D& curve) {
    return writeEnds([&](KLOVPoint3D& first, KLOVPoint3D& last) { return curve.GetLimits(first, last); }, start, end);
  });
}

KLOVResult KLOVGkGeometryExporter::GetLinearCurveDef(const KLOVIdentifier& id, KLOVLineDef3D& def) {
  return askDefinition<Collector>(curveOf(id), &Collector::GetLineDef, assignTo(def));
}

KLOVResult KLOVGkGeometryExporter::GetLinearCurveData(const KLOVIdentifier& id, double* point, double* direction) {
  KLOVLineDef3D def;
  const KLOVResult result = GetLinearCurveDef(id, def);
  return result.IsSuccess() ? writeAll({{def.rootPoint(), point}, {def.direction().Normalize(), direction}}) : result;
}

KLOVResult KLOVGkGeometryExporter::GetEllipticalCurveDef(const KLOVIdentifier& id, KLOVEllipseDef3D& def) {
  return askDefinition<Collector>(curveOf(id), &Collector::GetEllipseDef, assignTo(def));
}

KLOVResult KLOVGkGeometryExporter::GetEllipticalCurveData(const KLOVEllipseDef3D& def, double& majorRadius,
                                                          double& minorRadius, double* centre, double* majorAxis,
                                                          double* normal) {
  return writeAll({{def.majorRadius(), majorRadius},
                   {def.minorRadius(), minorRadius},
                   {def.center(), centre},
                   {def.majorAxis().Normalize(), majorAxis},
                   {def.normal(), normal}});
}

KLOVResult KLOVGkGeometryExporter::GetCircularCurveData(const KLOVIdentifier& id, double& radius, double* centre,
                                                        double* xAxis, double* normal) {
  KLOVEllipseDef3D def;
  double minorRadius = 0.0;
  const KLOVResult result = GetEllipticalCurveDef(id, def);
  return result.IsSuccess() ? GetEllipticalCurveData(def, radius, minorRadius, centre, xAxis, normal) : result;
}

KLOVResult KLOVGkGeometryExporter::GetEllipticalCurveData(const KLOVIdentifier& id, double& majorRadius,
                                                          double& minorRadius, double* centre, double* majorAxis,
                                                          double* normal) {
  KLOV3DCurveType type{};
  GetCurveType(id, type);
  if (type != KLOV3DCurveType::Ellipse) return KLOVResult::Failure;
  KLOVEllipseDef3D def;
  const KLOVResult result = GetEllipticalCurveDef(id, def);
  return result.IsSuccess() ? GetEllipticalCurveData(def, majorRadius, minorRadius, centre, majorAxis, normal) : result;
}

KLOVResult KLOVGkGeometryExporter::approximateCurve(const KLOVIdentifier& id, KLOVBSplineDef3D& def) {
  return ask(curveOf(id), [&](const KLOVCurve3D& curve) {
    const bool usesCache = !isDirect();
    if (usesCache && GetCachedCurveApproximation(id, def)) return KLOVResult::Success;
    def = convert(curve);
    if (usesCache && def.isWellFormed()) UpdateCurveApproximationCache(id, def);
    return KLOVResult::Success;
  });
}

KLOVResult KLOVGkGeometryExporter::RemoveCurveFromApproxCache(const KLOVIdentifier& id) {
  return _curveCache.remove(id);
}

KLOVResult KLOVGkGeometryExporter::GetNurbsCurveDef(const KLOVIdentifier& id, KLOVBSplineDef3D& def) {
  KLOV3DCurveType type{};
  if (!GetCurveType(id, type).IsSuccess() || type == KLOV3DCurveType::Nurbs) {
    return captureBSpline<Collector>(curveOf(id), def);
  }
  return approximateCurve(id, def).IsSuccess() && def.isWellFormed() ? KLOVResult::Success : KLOVResult::Failure;
}

KLOVResult KLOVGkGeometryExporter::GetNurbsCurveData(const KLOVBSplineDef3D& def, int& degree, int& nPoints,
                                                     double*& points, int& nKnots, double*& knots, int*& mults,
                                                     double*& weights, KLOVParamClosureType& closure) {
  return flatten(def, degree, nPoints, points, nKnots, knots, mults, weights, closure);
}

KLOVResult KLOVGkGeometryExporter::GetNurbsCurveData(const KLOVIdentifier& id, int& degree, int& nPoints,
                                                     double*& points, int& nKnots, double*& knots, int*& mults,
                                                     double*& weights, KLOVParamClosureType& closure) {
  KLOVBSplineDef3D def;
  const KLOVResult result = GetNurbsCurveDef(id, def);
  if (!result.IsSuccess()) return result;
  const bool jumpsAtSecondKnot = def.knots().n_brk() > 1 && def.knots().breaks()[1].mult > def.degree();
  if (jumpsAtSecondKnot && !closeJumps<KLOVBSplineDiscUtil3D>(def).IsSuccess()) return KLOVResult::Failure;
  return GetNurbsCurveData(def, degree, nPoints, points, nKnots, knots, mults, weights, closure);
}

KLOVResult KLOVGkGeometryExporter::DeleteNurbsCurveData(double*& points, double*& knots, int*& mults,
                                                        double*& weights) {
  return releaseArrays(points, knots, mults, weights);
}

KLOVResult KLOVGkGeometryExporter::GetIntersectionCurveData(const KLOVIdentifier& id, KLOVIdentifier& left,
                                                            KLOVIdentifier& right, int& nPoints, double*& points,
                                                            double**& params, double**& tangents, bool& hasStartLimit,
                                                            bool& hasEndLimit, double& startTolerance,
                                                            double& endTolerance, int& blendBoundIndex,
                                                            bool& curveSense, bool& spineCurveSense, int& blendIndex) {
  if (!isDirect()) return KLOVResult::Failure;
  const auto query = [&](const KLOVIntersectionCurveDef3D& def) -> KLOVResult {
    Gk_Surface3Handle leftFace;
    Gk_Surface3Handle rightFace;
    def.GetLeftSurface(leftFace);
    def.GetRightSurface(rightFace);
    if (!leftFace || !rightFace) return KLOVResult::Failure;
    if (!flatten(pointsOf(def), nPoints, points, params, tangents).IsSuccess()) return KLOVResult::Failure;
    leftFace->GetIdentifier(this, left);
    rightFace->GetIdentifier(this, right);
    hasStartLimit = addsPoint(def.GetStartLimit());
    hasEndLimit = addsPoint(def.GetEndLimit());
    def.GetStartEndPointsTolerance(startTolerance, endTolerance);
    def.GetBlendBoundIndex(blendBoundIndex);
    def.GetCurveSense(curveSense);
    def.GetSpineCurveSense(spineCurveSense);
    def.GetBlendIndex(blendIndex);
    return KLOVResult::Success;
  };
  return askDefinition<Collector>(curveOf(id), &Collector::GetIntersectionCurveDef, query);
}

KLOVResult KLOVGkGeometryExporter::GetIntersectionCurveChartData(const KLOVIdentifier& id, double& first,
                                                                 double& second) {
  return askDefinition<Collector>(curveOf(id), &Collector::GetIntersectionCurveDef, [&](const auto& def) {
    KLOVPoint2D info;
    def.GetParamInfo(info[0], info[1]);
    return writeAll({{info[0], first}, {info[1], second}});
  });
}

KLOVResult KLOVGkGeometryExporter::GetIntersectionHelperSurfaces(const KLOVIdentifier& id, KLOVIdentifier& first,
                                                                 KLOVIdentifier& second) {
  return askDefinition<Collector>(curveOf(id), &Collector::GetIntersectionCurveDef, [&](const auto& def) {
    Gk_Surface3Handle firstFace;
    Gk_Surface3Handle secondFace;
    def.GetFirstHelperSurface(firstFace);
    def.GetSecondHelperSurface(secondFace);
    if (firstFace) firstFace->GetIdentifier(this, first);
    if (secondFace) secondFace->GetIdentifier(this, second);
    return firstFace || secondFace ? KLOVResult::Success : KLOVResult::Failure;
  });
}

KLOVResult KLOVGkGeometryExporter::DeleteIntersectionCurveData(int nPoints, double*& points, double**& params,
                                                               double**& tangents) {
  return releaseIntersectionArrays(nPoints, points, params, tangents);
}

KLOVResult KLOVGkGeometryExporter::GetSPCurveDef(const KLOVIdentifier& id, KLOVSPCurveDef3D& def) {
  return askDefinition<Collector>(curveOf(id), &Collector::GetSPCurveDef, assignTo(def));
}

KLOVResult KLOVGkGeometryExporter::GetSPCurveData(const KLOVIdentifier& id, KLOVIdentifier& surface,
                                                  KLOVIdentifier& pCurve) {
  KLOVSPCurveDef3D def;
  const KLOVResult result = GetSPCurveDef(id, def);
  if (!result.IsSuccess()) return result;
  Gk_Surface3Handle face;
  KLOVCurve2DHandle curve;
  def.GetSurface(face);
  def.GetPCurve(curve);
  if (face) face->GetIdentifier(this, surface);
  if (curve) curve->GetIdentifier(this, pCurve);
  return result;
}

KLOVResult KLOVGkGeometryExporter::GetPCurveType(const KLOVIdentifier& id, KLOV2DCurveType& type) {
  if (!pCurveOf(id)) return KLOVResult::Failure;
  type = KLOV2DCurveType::Nurbs;
  return KLOVResult::Success;
}

KLOVResult KLOVGkGeometryExporter::GetPCurveParameterization(const KLOVIdentifier& id, double& scale, double& shift,
                                                             bool& flag) {
  return ask(pCurveOf(id), [&](const KLOVCurve2D& curve) {
    KLOVCurveDefCallback2D collector;
    curve.traverse(&collector);
    return writeMap(collector.getMap(), scale, shift, flag);
  });
}

KLOVResult KLOVGkGeometryExporter::GetPCurveDomain(const KLOVIdentifier& id, double* range) {
  return ask(pCurveOf(id), [&](const KLOVCurve2D& curve) { return writeRange(curve.getDomain(), range); });
}

KLOVResult KLOVGkGeometryExporter::GetNurbsPCurveDef(const KLOVIdentifier& id, KLOVBSplineDef2D& def) {
  return captureBSpline<KLOVCurveDefCallback2D>(pCurveOf(id), def);
}

KLOVResult KLOVGkGeometryExporter::GetNurbsPCurveData(const KLOVIdentifier& id, int& degree, int& nPoints,
                                                      double*& points, int& nKnots, double*& knots, int*& mults,
                                                      double*& weights, KLOVParamClosureType& closure) {
  KLOVBSplineDef2D def;
  const KLOVResult result = GetNurbsPCurveDef(id, def);
  return result.IsSuccess() ? flatten(def, degree, nPoints, points, nKnots, knots, mults, weights, closure) : result;
}

KLOVResult KLOVGkGeometryExporter::DeleteNurbsPCurveData(double*& points, double*& knots, int*& mults,
                                                         double*& weights) {
  return DeleteNurbsCurveData(points, knots, mults, weights);
}
