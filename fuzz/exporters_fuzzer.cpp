// Every query of the three exporters, put to damaged geometry. Besides surviving, a query must keep its word: success
// comes with finite numbers, failure with no arrays, and nothing is thrown.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <tuple>

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVSPCurveDef.h"
#include "damaged_curves.h"
#include "damaged_surfaces.h"
#include "exporter/KLOVGkRedirectorGeometryExporter.h"
#include "exporter/KLOVGkScaledGeometryExporter.h"
#include "tests/exporter/foreign_geometry.h"

namespace klov::fuzz {
namespace {

using Exporter = KLOVGeometryExporter;

// Calls abort directly and not through assert, so the check also holds in builds that define
// NDEBUG.
void require(bool promise) {
  if (!promise) std::abort();
}

// A count of zero gives true without reading, so a null array is fine then. With a larger count
// the array must be there.
bool areFinite(const double* numbers, int count) {
  return std::all_of(numbers, numbers + count, [](double x) { return std::isfinite(x); });
}

/// A variable for one output of a query.
template <class Param>
struct Output {
  // Strips the reference from the parameter type, so there is a real object to bind to. The empty
  // braces start numbers at zero, which lets an output the query never touched pass the check.
  std::remove_reference_t<Param> value{};
  Param argument() { return value; }
  bool isFinite() const {
    // Only a plain double passed by reference is examined. Outputs of other types, points and
    // handles among them, count as finite without a look inside.
    if constexpr (std::is_same_v<Param, double&>) return std::isfinite(value);
    return true;
  }
};

template <>
struct Output<double*> {
  // Room for exactly three numbers. A query that writes more through a double pointer must not be
  // asked through this template, or it would run past the end.
  std::array<double, 3> values{};
  double* argument() { return values.data(); }
  bool isFinite() const { return areFinite(values.data(), 3); }
};

struct Interview {
  // The output types are deduced from the signature of the query, so a new query needs only its
  // name in one of the lists below, provided that each of its parameters after the identifier is
  // an output.
  template <class... Params>
  void ask(KLOVResult (Exporter::*query)(const KLOVIdentifier&, Params...)) const {
    const auto call = [&](auto&... out) {
      (exporter.*query)(id, out.argument()...);
      // The result of the query is not consulted, so a query that fails must leave finite numbers
      // too. The zeros it started with are good enough.
      require((out.isFinite() && ...));
    };
    // Made anew for each query, so no value left by an earlier one can hide or cause a failure.
    std::tuple<Output<Params>...> outputs;
    std::apply(call, outputs);
  }

  template <class... Queries>
  void askEach(Queries... queries) const {
    (ask(queries), ...);
  }

  // The questions do not depend on the kind of object: a surface is asked for its circle data and
  // a curve for its plane. A wrong kind has to be turned down by the exporter itself.
  void askDefinitions() const {
    askEach(&Exporter::GetCurveType, &Exporter::GetCurveParameterization, &Exporter::GetLinearCurveData,
            &Exporter::GetCircularCurveData, &Exporter::GetEllipticalCurveData,
            &Exporter::GetIntersectionCurveChartData, &Exporter::GetSPCurveData, &Exporter::GetCurveLimits,
            &Exporter::GetPCurveType, &Exporter::GetPCurveParameterization, &Exporter::GetIntersectionHelperSurfaces);
    askEach(&Exporter::GetSurfaceType, &Exporter::GetSurfaceParameterization, &Exporter::GetPlanarSurfaceData,
            &Exporter::GetSphericalSurfaceData, &Exporter::GetCylindricalSurfaceData, &Exporter::GetConicalSurfaceData,
            &Exporter::GetToroidalSurfaceData, &Exporter::GetRevolvedSurfaceData, &Exporter::GetExtrudedSurfaceData,
            &Exporter::GetOffsetSurfaceData, &Exporter::GetConstantRadiusRollingBallBlendSurfaceData,
            &Exporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData, &Exporter::GetCartesianPointData);
  }

  void askWhatIsNotProvided() const {
    askEach(&Exporter::GetNurbCurveAuxiliaryCheckFlag, &Exporter::GetNurbCurveAuxiliaryHelixData,
            &Exporter::GetSurfaceExtendedSpan, &Exporter::GetNurbSurfaceAuxiliaryCheckFlag,
            &Exporter::GetNurbSurfaceAuxiliaryOriginalLimits, &Exporter::GetNurbSurfaceAuxiliaryExtendedLimits,
            &Exporter::GetNurbSurfaceAuxiliaryHelixData, &Exporter::GetRevolvedSurfaceProfileLimitsData,
            &Exporter::GetDataFromConstantRadiusRollingBallFilletSurface);
    int count = 0;
    // All four start as null and are released whatever the query answered, so the release must
    // accept null when nothing was provided.
    double *first = nullptr, *second = nullptr, *third = nullptr, *scalars = nullptr;
    exporter.GetConstantRadiusRollingBallFilletSurfaceCreationData(id, 1, count, first, second, third, scalars);
    exporter.ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(first, second, third, scalars);
  }

  void askPoints(DamagedFile& file) const {
    // Zeros stand in where a query writes nothing. If no domain is provided, u stays 0, 0 and the
    // parameter is drawn from that empty range.
    double u[2] = {}, v[2] = {}, point[3] = {}, direction[3] = {};
    exporter.GetCurveDomain(id, u);
    // Writes to the same two numbers as the query before it, as does the surface span. Whichever
    // of them answers last decides the range of the first parameter.
    exporter.GetPCurveDomain(id, u);
    exporter.GetSurfaceSpan(id, u, v);
    double uv[] = {file.parameter(Gk_Domain(u[0], u[1])), file.parameter(Gk_Domain(v[0], v[1]))};
    exporter.GetCurveEvalAtParam(id, uv[0], point, direction);
    exporter.GetSurfaceEvalAtParam(id, uv, point, direction);
    // Checked once, after both evaluations. Where the surface query writes nothing, the numbers of
    // the curve are the ones examined; where it writes, they have been replaced.
    require(areFinite(point, 3) && areFinite(direction, 3));
  }

  // The multiplicities must add up to points plus degree minus one, two fewer than in the
  // convention that repeats an end knot degree plus one times. A cubic with 4 points and the knots
  // 0 and 1, each of multiplicity 3, fits: 3 + 3 = 4 + 3 - 1.
  static void requireKnots(int degree, int nPoints, int nKnots, const double* knots, const int* mults) {
    require(degree > 0 && areFinite(knots, nKnots) &&
            std::accumulate(mults, mults + nKnots, 0) == nPoints + degree - 1);
  }

  // A dimension of 3 selects the curve queries, and other values select the parameter curve. The
  // query and its release are picked by the same test, so arrays go back through the function that
  // matches their origin.
  void askNurbsCurve(int dimension) const {
    const auto query = dimension == 3 ? &Exporter::GetNurbsCurveData : &Exporter::GetNurbsPCurveData;
    const auto release = dimension == 3 ? &Exporter::DeleteNurbsCurveData : &Exporter::DeleteNurbsPCurveData;
    int degree = 0, nPoints = 0, nKnots = 0;
    double *points = nullptr, *knots = nullptr, *weights = nullptr;
    int* mults = nullptr;
    KLOVParamClosureType closure{};
    // Arrays that came with a failure show as leaks.
    if (!(exporter.*query)(id, degree, nPoints, points, nKnots, knots, mults, weights, closure).IsSuccess()) return;
    // Points are packed without weights, so 5 points in the plane are 10 numbers. A null weight
    // array is accepted as a curve without weights.
    require(areFinite(points, dimension * nPoints) && (!weights || areFinite(weights, nPoints)));
    requireKnots(degree, nPoints, nKnots, knots, mults);
    (exporter.*release)(points, knots, mults, weights);
  }

  void askNurbsSurface() const {
    int uDegree = 0, vDegree = 0, nU = 0, nV = 0, nUKnots = 0, nVKnots = 0;
    double *points = nullptr, *weights = nullptr, *uKnots = nullptr, *vKnots = nullptr;
    int *uMults = nullptr, *vMults = nullptr;
    KLOVParamClosureType uClosure{}, vClosure{};
    const KLOVResult result = exporter.GetNurbsSurfaceData(id, uDegree, vDegree, nU, nV, points, weights, nUKnots,
                                                           uKnots, uMults, nVKnots, vKnots, vMults, uClosure, vClosure);
    if (!result.IsSuccess()) return;
    // The net is one array of three numbers per point, so 4 by 5 points make 60 numbers and 20
    // weights.
    require(areFinite(points, 3 * nU * nV) && (!weights || areFinite(weights, nU * nV)));
    // Each direction has to satisfy the knot count by itself, with its own degree and number of
    // points.
    requireKnots(uDegree, nU, nUKnots, uKnots, uMults);
    requireKnots(vDegree, nV, nVKnots, vKnots, vMults);
    exporter.DeleteNurbsSurfaceData(points, weights, uKnots, uMults, vKnots, vMults);
  }

  void askIntersection() const {
    KLOVIdentifier face;
    int nPoints = 0, index = 0;
    double *points = nullptr, **params = nullptr, **tangents = nullptr, tolerance = 0;
    bool flag = false;
    // The face, flag, tolerance and index variables are each passed for several outputs, so their
    // values mean nothing afterwards. Only the arrays are examined.
    const KLOVResult result = exporter.GetIntersectionCurveData(id, face, face, nPoints, points, params, tangents, flag,
                                                                flag, tolerance, tolerance, index, flag, flag, index);
    if (!result.IsSuccess()) return;
    require(areFinite(points, 3 * nPoints));
    // An array of pointers, one for each point; null marks a point without a parameter.
    for (int i = 0; i < nPoints; ++i) require(!params[i] || std::isfinite(*params[i]));
    // One pointer for each coordinate, so 2 points have 6 entries, and again each may be null.
    for (int i = 0; i < 3 * nPoints; ++i) require(!tangents[i] || std::isfinite(*tangents[i]));
    // The count goes along with the arrays, so it must still be the one the query gave.
    exporter.DeleteIntersectionCurveData(nPoints, points, params, tangents);
  }

  /// An exception ends the run here.
  void askEverything(DamagedFile& file) const noexcept {
    askDefinitions();
    askWhatIsNotProvided();
    askPoints(file);
    askNurbsCurve(3);
    askNurbsCurve(2);
    askNurbsSurface();
    askIntersection();
  }

  // Only references are kept. The exporter and the identifier must outlive the interview, as they
  // do in Reading::read.
  Exporter& exporter;
  const KLOVIdentifier& id;
};

Gk_Surface3Handle faceOrNone(DamagedFile& file) {
  return file.choice(8) == 0 ? Gk_Surface3Handle() : damagedFace(file);
}

KLOVIntersectionCurvePoint sample(DamagedFile& file) {
  const double param = file.real();
  const KLOVVector tangent{file.real(), file.real(), file.real()};
  // The pointers lead to locals of this function, so the point has to take over the values while
  // it is being built.
  return {file.point<3>(), file.flag() ? &param : nullptr, file.flag() ? &tangent : nullptr};
}

KLOVIntersectionCurveLimit limit(DamagedFile& file) {
  const KLOVIntersectionCurvePoint point = sample(file);
  // Indexing the literal picks one of its four characters, so 0 gives T and 3 gives the question
  // mark.
  return {"TLH?"[file.choice(4)], point, file.flag() ? &point : nullptr};
}

KLOVIntersectionCurveDef3D intersection(DamagedFile& file) {
  KLOVIntersectionCurveDef3D def;
  // Between none and three points, so the definition may be empty or too short to form a curve.
  for (int i = file.choice(4); i > 0; --i) def.AddPoint(sample(file));
  def.SetStartLimit(limit(file));
  def.SetEndLimit(limit(file));
  def.SetStartEndPointsTolerance(file.real(), 0.0);
  def.SetParamInfo(0.0, file.real());
  def.SetLeftSurface(faceOrNone(file));
  def.SetRightSurface(faceOrNone(file));
  def.SetSecondHelperSurface(faceOrNone(file));
  return def;
}

KLOVSPCurveDef3D curveOnSurface(DamagedFile& file) {
  KLOVSPCurveDef3D def;
  def.SetSurface(faceOrNone(file));
  // Without this the definition has no parameter curve, just as its surface may be missing.
  if (file.flag()) def.SetPCurve(damagedSharedCurve2D(file));
  return def;
}

/// Its kind need not be that of its record.
KLOVCurve3DHandle foreignCurve(DamagedFile& file) {
  const int kind = file.choice(8);
  const KLOVHandle<test::ForeignCurve> curve = file.flag() ? new test::ForeignCurve(kind, intersection(file))
                                                           : new test::ForeignCurve(kind, curveOnSurface(file));
  // Drawn independently of the record, so the converted curve and the definition need not describe
  // the same shape.
  curve->converted = file.curve<3>();
  Gk_LinMap map = file.linMap();
  return KLOVCurve3D::Create(curve, &map);
}

Gk_Surface3Handle blend(DamagedFile& file) {
  // Two separate draws, so the radii may differ in size and in sign.
  const double radii[] = {file.real(), file.real()};
  KLOVConstRadiusRBBlendDef def{faceOrNone(file), faceOrNone(file), damagedSharedCurve(file), radii,
                                static_cast<KLOVConstRadiusRBBlendType>(file.integer(2))};
  if (file.flag()) def.SetSpineExtents(file.point<3>(), {});
  const KLOVHandle<test::ForeignSurface> surface = new test::ForeignSurface(Gk_SurfaceType3::ConstRadiusRBBlend, def);
  surface->converted = file.net();
  // Drawn in a statement of its own because the order in which call arguments are evaluated is
  // unspecified; inside the call, it and the map could trade places in the input.
  const bool forward = file.flag();
  return Gk_Surface3::Create(surface, forward, file.biLinMap());
}

class Reading {
 public:
  explicit Reading(DamagedFile& file) : _file(file), _document(file.flag() ? "direct" : "other", KLOVUnit::Inch) {
    // This setting belongs to the class and not to the document, so it outlasts the reading. Only
    // a document of the first type name is affected by it.
    KLOVDirectConfig::SetDirectDocType("direct", true);
  }

  template <class Handle>
  void read(const Handle& object) {
    KLOVIdentifier id;
    object->GetIdentifier(nullptr, id);
    read(id);
  }

  /// The second round finds the caches filled.
  void read(KLOVIdentifier id) {
    KLOVGkGeometryExporter& owner = _file.flag() ? _plain : _scaled;
    // Must be set before any question is asked: the redirector receives the same identifier and
    // nothing else that names the chosen exporter.
    id.representation = &owner;
    Interview{owner, id}.askEverything(_file);
    // The two removals are drawn separately, so the round below may meet both caches, one or
    // neither.
    if (_file.flag()) owner.RemoveCurveFromApproxCache(id);
    if (_file.flag()) owner.RemoveSurfaceFromApproxCache(id);
    Interview{_redirector, id}.askEverything(_file);
  }

 private:
  DamagedFile& _file;
  // Declared ahead of the exporters, which take its address while they are initialised. Members
  // are destroyed in reverse order, so the document also outlives them.
  KLOVDocument _document;
  KLOVGkGeometryExporter _plain{&_document};
  KLOVGkScaledGeometryExporter _scaled{&_document};
  KLOVGkRedirectorGeometryExporter _redirector{&_document, nullptr};
};

}  // namespace

void exercise(DamagedFile& file) {
  Reading reading(file);
  switch (file.choice(8)) {
    case 0:
    case 1:
      // The temporary handle lives until the whole expression ends, so the geometry stays alive
      // through both rounds of questions.
      return reading.read(damagedSharedCurve(file));
    case 2:
      return reading.read(damagedSharedCurve2D(file));
    case 3:
      return reading.read(foreignCurve(file));
    case 4:
      return reading.read(blend(file));
    case 5: {
      // The identifier holds the address of this local, which therefore has to last until read
      // returns.
      KLOVPoint3D point = file.point<3>();
      return reading.read(KLOVIdentifier(&point, Exporter::KLOVGeometryTypePoint, nullptr, ""));
    }
    default:
      return reading.read(damagedFace(file));
  }
}

}  // namespace klov::fuzz
