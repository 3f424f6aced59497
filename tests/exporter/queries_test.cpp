// Puts every query to every kind of object: plainly, in inches and through the redirector.

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVLine.h"
#include "curves/KLOVSPCurveDef.h"
#include "exporter/KLOVGkRedirectorGeometryExporter.h"
#include "exporter/KLOVGkScaledGeometryExporter.h"
#include "foreign_geometry.h"
#include "support/reports.h"
#include "support/samples.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"
#include "translator.h"

namespace klov::test {
namespace {

using Exporter = KLOVGeometryExporter;
using Numbers = std::vector<double>;

/// What each successful query wrote, in the order of its outputs.
using Answers = std::map<std::string, Numbers>;

constexpr double kUnwritten = -77;
constexpr double kAbsent = -1;

/// A variable for one output of a query.
template <class Param, class Value = std::remove_reference_t<Param>>
struct Output {
  Value value = std::is_same_v<Value, bool> ? Value() : static_cast<Value>(kUnwritten);
  Value& argument() { return value; }
  void appendTo(Numbers& numbers, bool success) const {
    if (std::is_same_v<Value, bool> ? success : value != Output().value) numbers.push_back(static_cast<double>(value));
  }
};

template <>
struct Output<double*> {
  std::array<double, 3> values{kUnwritten, kUnwritten, kUnwritten};
  double* argument() { return values.data(); }
  void appendTo(Numbers& numbers, bool) const {
    std::copy_if(values.begin(), values.end(), std::back_inserter(numbers), [](double x) { return x != kUnwritten; });
  }
};

template <>
struct Output<KLOVIdentifier&> {
  KLOVIdentifier id;
  KLOVIdentifier& argument() { return id; }
  void appendTo(Numbers& numbers, bool) const {
    if (id.representation) numbers.push_back(static_cast<double>(id.GetPersistentIdentifier()));
  }
};

class Interview {
 public:
  Interview(Exporter& exporter, const KLOVIdentifier& id) : _exporter(exporter), _id(id) {
#define ASK(name) ask(#name, &Exporter::Get##name)
    ASK(CurveType), ASK(CurveParameterization), ASK(CurveDomain), ASK(CurveLimits), ASK(LinearCurveData);
    ASK(CircularCurveData), ASK(EllipticalCurveData), ASK(IntersectionCurveChartData), ASK(SPCurveData);
    ASK(IntersectionHelperSurfaces), ASK(PCurveType), ASK(PCurveParameterization), ASK(PCurveDomain);
    ASK(SurfaceType), ASK(SurfaceParameterization), ASK(SurfaceSpan), ASK(PlanarSurfaceData);
    ASK(SphericalSurfaceData), ASK(CylindricalSurfaceData), ASK(ConicalSurfaceData), ASK(ToroidalSurfaceData);
    ASK(RevolvedSurfaceData), ASK(ExtrudedSurfaceData), ASK(OffsetSurfaceData), ASK(CartesianPointData);
#undef ASK
    ask("Blend", &Exporter::GetConstantRadiusRollingBallBlendSurfaceData);
    ask("SpineExtents", &Exporter::GetConstantRadiusRollingBallBlendSurfaceSpineExtentsData);
    double uv[] = {2, 0};
    call<double*, double*>("CurveEval", [&](auto... out) { return exporter.GetCurveEvalAtParam(id, 2, out...); });
    call<double*, double*>("SurfaceEval", [&](auto... out) { return exporter.GetSurfaceEvalAtParam(id, uv, out...); });
    askIntersection();
    if (readCurve<3>(exporter, id)) answers["NurbsCurve"];
    if (readCurve<2>(exporter, id)) answers["NurbsPCurve"];
    const ReportLog conversionIsNotProvided;
    if (readNet(exporter, id)) answers["NurbsSurface"];
  }

  Answers answers;

 private:
  template <class... Params>
  void ask(const char* name, KLOVResult (Exporter::*query)(const KLOVIdentifier&, Params...)) {
    call<Params...>(name, [&](Params... out) { return (_exporter.*query)(_id, out...); });
  }

  template <class... Params, class Query>
  void call(const std::string& name, Query query) {
    std::tuple<Output<Params>...> outputs;
    const KLOVResult result = std::apply([&](auto&... out) { return query(out.argument()...); }, outputs);
    Numbers numbers;
    std::apply([&](auto&... out) { (out.appendTo(numbers, result.IsSuccess()), ...); }, outputs);
    note(name, result, numbers);
  }

  void note(const std::string& name, KLOVResult result, const Numbers& numbers) {
    if (!result.IsSuccess()) {
      EXPECT_TRUE(result == KLOVResult::Failure || name == "CurveLimits") << name;
      EXPECT_EQ(numbers, Numbers()) << name << " failed, yet wrote";
    } else if (!name.ends_with("Type") || numbers != Numbers{0}) {
      answers[name] = numbers;
    }
  }

  /// The plain outputs; then of each point its position, its parameter and its tangent's y.
  void askIntersection() {
    int n = kRubbish;
    double *points = nullptr, **params = nullptr, **tangents = nullptr;
    call<KLOVIdentifier&, KLOVIdentifier&, bool&, bool&, double&, double&, int&, bool&, bool&, int&>(
        "Intersection", [&](auto& left, auto& right, auto&... rest) {
          return _exporter.GetIntersectionCurveData(_id, left, right, n, points, params, tangents, rest...);
        });
    if (answers.contains("Intersection")) {
      for (int i = 0; i < n; ++i) {
        Numbers& samples = answers["Samples"];
        samples.insert(samples.end(), points + 3 * i, points + 3 * i + 3);
        for (const double* entry : {params[i], tangents[3 * i + 1]}) samples.push_back(entry ? *entry : kAbsent);
      }
      _exporter.DeleteIntersectionCurveData(n, points, params, tangents);
    }
    EXPECT_FALSE(points || params || tangents);
  }

  Exporter& _exporter;
  const KLOVIdentifier& _id;
};

/// An object with the answers expected of it. Only the queries in `unchecked` may succeed besides.
struct Case {
  std::string name;
  KLOVIdentifier id;
  Answers expected;
  std::vector<std::string> unchecked;
};

/// Objects of every kind, named by `owner`, whose lengths are expected times `s`.
class Model {
 public:
  Model(Exporter& owner, double scale) : s(scale), _owner(owner) {
    addCurves();
    addIntersections();
    addCurvesOnSurfaces();
    addQuadrics();
    addTori();
    addProceduralSurfaces();
    addBlends();
    addOthers();
  }

  std::vector<Case> cases;

 private:
  template <class Handle>
  static double number(const Handle& object) {
    return static_cast<double>(object->GetPersistentIdentifier());
  }

  template <class Handle>
  void add(const char* name, const Handle& object, const Answers& expected) {
    std::vector<std::string> unchecked;
    if (std::is_same_v<Handle, KLOVCurve3DHandle>)
      unchecked = {"CurveParameterization", "CurveDomain", "CurveEval", "CurveLimits"};
    if (std::is_same_v<Handle, Gk_Surface3Handle>) unchecked = {"SurfaceParameterization", "SurfaceEval"};
    cases.push_back({name, idOf(object, _owner), expected, unchecked});
    _alive.push_back(object);
  }

  void addCurves() {
    add("line", share(new KLOVLine3D(_centre, {0, 3, 4}), {-2, 9}),
        {{"CurveType", {1}},
         {"CurveParameterization", {-2, 9, 1}},
         {"LinearCurveData", {s, 2 * s, 3 * s, 0, 0.6, 0.8}},
         {"CurveEval", {s, 5 * s, 7 * s, 0, -0.6, -0.8}}});
    add("ellipse", share(new KLOVEllipse3D(_centre, {0, 3, 0}, {0, 0, 2})),
        {{"CurveType", {3}},
         {"CircularCurveData", {3 * s, s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}},
         {"EllipticalCurveData", {3 * s, 2 * s, s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}},
         {"NurbsCurve", {}}});
    add("B-spline", share(curveAlongX(1, {1, 4}, {0, 6})),
        {{"CurveType", {4}}, {"CurveDomain", {1, 4}}, {"NurbsCurve", {}}});
    add("foreign circle", share(new ForeignCurve(3)), {{"CurveType", {2}}, {"CurveLimits", {s, 0, 0, 2 * s, 0, 0}}});
    add("throwing curve", share(new ThrowingCurve), {{"CurveType", {1}}});
    cases.back().unchecked = {"CurveParameterization"};
  }

  void addIntersections() {
    const double param = 5;
    const KLOVVector tangent(0, 1, 0);
    const KLOVIntersectionCurvePoint full(_centre, &param, &tangent);
    KLOVIntersectionCurveDef3D def;
    def.AddPoint({{4, 0, 0}, nullptr, &tangent});
    def.AddPoint({{6, 0, 0}, &param, nullptr});
    def.SetLeftSurface(_floor);
    Answers expected = {{"CurveType", {5}}, {"IntersectionCurveChartData", {1, 0}}};
    const auto addCurve = [&](const char* name) { add(name, share(new ForeignCurve(5, def)), expected); };
    addCurve("intersection without a right surface");

    def.SetRightSurface(_wall);
    def.SetSecondHelperSurface(_wall);
    def.SetStartLimit({'T', full, &full});
    def.SetEndLimit({'T', full, nullptr});
    def.SetParamInfo(8, 9);
    def.SetBlendIndex(6);
    def.SetSpineCurveSense(false);
    expected["IntersectionCurveChartData"] = {8, 9};
    expected["IntersectionHelperSurfaces"] = {number(_wall)};
    expected["Intersection"] = {number(_floor), number(_wall), 1, 0, -1, -1, -1, 1, 0, 6};
    expected["Samples"] = {s, 2 * s, 3 * s, 5, kAbsent, 4 * s, 0, 0, kAbsent, 1, 6 * s, 0, 0, 5, kAbsent};
    addCurve("intersection with a start point");

    def.SetStartEndPointsTolerance(0.1, 0.2);
    expected["Intersection"][4] = 0.1 * s;
    expected["Intersection"][5] = 0.2 * s;
    def.SetStartLimit({'L', full, &full});
    def.SetEndLimit({'T', full, &full});
    std::swap(expected["Intersection"][2], expected["Intersection"][3]);
    std::rotate(expected["Samples"].begin(), expected["Samples"].begin() + 5, expected["Samples"].end());
    addCurve("intersection with an end point");
  }

  void addCurvesOnSurfaces() {
    const KLOVCurve2DHandle pCurve = share(flatten(curveAlongX(1, {1, 4}, {0, 6})), {2, 7});
    add("parameter curve", pCurve,
        {{"PCurveType", {1}}, {"PCurveParameterization", {2, 7, 1}}, {"PCurveDomain", {1, 4}}, {"NurbsPCurve", {}}});
    KLOVSPCurveDef3D def;
    def.SetPCurve(pCurve);
    add("curve on no surface", share(new ForeignCurve(6, def)),
        {{"CurveType", {6}}, {"SPCurveData", {number(pCurve)}}});
    def.SetSurface(_floor);
    add("curve on a surface", share(new ForeignCurve(6, def)),
        {{"CurveType", {6}}, {"SPCurveData", {number(_floor), number(pCurve)}}});
  }

  void addQuadrics() {
    const Gk_Plane3Def plane(_centre, {0, 2, 0}, {0, 0, 3});
    Answers expected = {{"SurfaceType", {1}}, {"PlanarSurfaceData", {s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}}};
    expected["SurfaceParameterization"] = {0, 5, 6, 7, 0, 8, 1};
    add("crossed plane", share(new Gk_Plane3(plane), true, {{5, 6}, {7, 8}, true}), expected);
    expected["SurfaceParameterization"] = {4, 0, 0, 0, 3, 1, 0};
    expected["SurfaceEval"] = {s, 4 * s, 0, -1, 0, 0};
    add("reversed plane", share(new Gk_Plane3(plane), false, {{2, 0}, {1, 1}, false}), expected);

    add("ellipsoid", share(new Gk_Ellipsoid3(_centre, {0, 4, 0}, {0, 0, 5}, {6, 0, 0})),
        {{"SurfaceType", {4}}, {"SphericalSurfaceData", {4 * s, s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}}});

    const auto addCone = [&](const char* name, const Gk_Cone3Def& def, double type, double angle, double vShift) {
      add(name, share(new Gk_Cone3(def)),
          {{"SurfaceType", {type}},
           {"SurfaceParameterization", {9, 0, 0, 0, 1, vShift, 1}},
           {"CylindricalSurfaceData", {4 * s, s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}},
           {"ConicalSurfaceData", {4 * s, angle, std::sin(angle), s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}}});
    };
    addCone("cylinder", {_circle, 1, 0, 9, true}, 2, 0, 0);
    addCone("slim cone", {_circle, 1, 1e-9, 9, false}, 3, 1e-9, 0);
    addCone("cone with a rounded cosine", {_circle, 1 + 3e-16, 1e-9, 9, false}, 3, 1e-9, 0);
    Gk_Cone3Def cone(_circle, 0.8, 0.6, 9, false);
    addCone("cone", cone, 3, std::atan(0.75), 0);
    cone.SetConeRadiusZeroFlag(true);
    addCone("cone that had no radius", cone, 3, std::atan(0.75), 0.8);
  }

  void addTori() {
    const auto addTorus = [&](const char* name, double radius, bool isOuter, double kind) {
      add(name, share(new Gk_Torus3(Gk_Torus3Def(_circle, radius, isOuter))),
          {{"SurfaceType", {5}},
           {"ToroidalSurfaceData", {4 * s, radius * s, kind, s, 2 * s, 3 * s, 0, 1, 0, 1, 0, 0}}});
    };
    addTorus("torus", 1, true, 1);
    addTorus("outer part of a torus", 5, true, 2);
    addTorus("inner part of a torus", 5, false, 3);
  }

  void addProceduralSurfaces() {
    add("B-spline surface", share(makeNet({2, 2, Ends::Clamped}, {1, 1, Ends::Clamped}, false)),
        {{"SurfaceType", {6}}, {"NurbsSurface", {}}});
    add("revolved", share(new Gk_SpunSurface3(_profile, _centre, {0, 0, 2}, {0, 1, 0}, {4, 5})),
        {{"SurfaceType", {7}},
         {"SurfaceSpan", {4, 5, 0, KLOV2PI}},
         {"RevolvedSurfaceData", {s, 2 * s, 3 * s, 0, 0, 1, 0, 1, 0, number(_profile)}}});
    Answers extruded = {{"SurfaceType", {8}}, {"ExtrudedSurfaceData", {0, 0, 1, number(_profile)}}};
    add("extruded without a range", share(new Gk_SweptSurface3(_profile, {0, 0, 2})), extruded);
    extruded["SurfaceSpan"] = {4, 5};
    add("extruded", share(new Gk_SweptSurface3(_profile, {0, 0, 2}, {4, 5})), extruded);
    add("offset", share(new Gk_OffsetSurface3(Gk_OffsetSurface3Def(_floor, -3))),
        {{"SurfaceType", {9}}, {"OffsetSurfaceData", {-3 * s, number(_floor)}}});

    using Kind = Gk_SurfaceType3;
    add("no profile to revolve", share(new ForeignSurface(Kind::Spun, Gk_SpunSurface3Def())),
        {{"SurfaceType", {7}}, {"SurfaceSpan", {0, 0, 0, KLOV2PI}}});
    add("no profile to extrude", share(new ForeignSurface(Kind::Swept, Gk_SweptSurface3Def())), {{"SurfaceType", {8}}});
    add("nothing to offset", share(new ForeignSurface(Kind::Offset, Gk_OffsetSurface3Def())), {{"SurfaceType", {9}}});
    add("no definition", share(new ForeignSurface(Kind::Torus)), {{"SurfaceType", {5}}});
    add("throwing surface", share(new ThrowingSurface), {{"SurfaceType", {1}}});
    cases.back().unchecked.clear();
  }

  void addBlends() {
    const double radii[] = {2, 3};
    constexpr auto kConcave = KLOVConstRadiusRBBlendType::Concave;
    const auto addBlend = [&](const char* name, const KLOVConstRadiusRBBlendDef& def, Answers expected) {
      expected["SurfaceType"] = {10};
      add(name, share(new ForeignSurface(Gk_SurfaceType3::ConstRadiusRBBlend, def)), expected);
    };
    addBlend("blend without a first support", {{}, _wall, _profile, radii, kConcave}, {});
    addBlend("blend without a second support", {_floor, {}, _profile, radii, kConcave}, {});
    addBlend("blend without a spine", {_floor, _wall, {}, radii, kConcave}, {});
    KLOVConstRadiusRBBlendDef def(_floor, _wall, _profile, radii, kConcave);
    def.SetSpineExtents(_centre, {4, 5, 6});
    addBlend("blend", def,
             {{"Blend", {number(_floor), number(_wall), number(_profile), 2 * s, 3 * s, 1}},
              {"SpineExtents", {s, 2 * s, 3 * s, 4 * s, 5 * s, 6 * s}}});
    add("fillet",
        share(new ForeignSurface(Gk_SurfaceType3::ConstRadiusRBBlendFromFillet, KLOVConstRadiusRBBlendDefFromFillet())),
        {{"SurfaceType", {11}}});
  }

  void addOthers() {
    const auto named = [&](void* object, const char* type) { return KLOVIdentifier(object, type, &_owner, ""); };
    cases.push_back(
        {"point", named(&_centre, Exporter::KLOVGeometryTypePoint), {{"CartesianPointData", {s, 2 * s, 3 * s}}}, {}});
    cases.push_back({"no point", named(nullptr, Exporter::KLOVGeometryTypePoint), {}, {}});
    cases.push_back({"unknown", named(KLOVIdentifier::ObjectOf(12345), Exporter::KLOVGeometryTypeCurve), {}, {}});
  }

  const double s;
  Exporter& _owner;
  KLOVPoint3D _centre{1, 2, 3};
  const KLOVEllipseDef3D _circle{_centre, {0, 4, 0}, {0, 0, 4}};
  const KLOVCurve3DHandle _profile = share(new KLOVLine3D({5, 0, 0}, {0, 1, 1}));
  const Gk_Surface3Handle _floor = share(new Gk_Plane3({0, 0, 0}, {0, 0, 1}));
  const Gk_Surface3Handle _wall = share(new Gk_Plane3({0, 0, 0}, {0, 1, 0}));
  std::vector<KLOVReferenceHandle> _alive;
};

void expectAnswers(Exporter& exporter, Exporter& owner, double scale) {
  const Model model(owner, scale);
  for (const Case& c : model.cases) {
    SCOPED_TRACE(c.name);
    Answers answers = Interview(exporter, c.id).answers;
    for (const auto& [query, numbers] : c.expected) {
      EXPECT_TRUE(answers.contains(query)) << query;
      EXPECT_THAT(answers[query], testing::Pointwise(testing::DoubleNear(1e-12), numbers)) << query;
      answers.erase(query);
    }
    for (const std::string& query : c.unchecked) answers.erase(query);
    EXPECT_EQ(answers, Answers()) << "unexpected successes";
  }
}

struct Queries : testing::Test {
  Queries() { KLOVDirectConfig::SetDirectDocType("direct", true); }

  KLOVDocument inches{"direct", KLOVUnit::Inch};
  KLOVGkGeometryExporter plain{&inches};
  KLOVGkScaledGeometryExporter scaled{&inches};
  KLOVGkRedirectorGeometryExporter redirector{nullptr, nullptr};
};

TEST_F(Queries, Plain) { expectAnswers(plain, plain, 1); }

TEST_F(Queries, Scaled) { expectAnswers(scaled, scaled, 1 / 25.4); }

TEST_F(Queries, Redirected) { expectAnswers(redirector, scaled, 1 / 25.4); }

TEST_F(Queries, AnUnknownUnitScalesNothing) {
  KLOVDocument document("direct", KLOVUnit::Unknown);
  KLOVGkScaledGeometryExporter exporter(&document);
  expectAnswers(exporter, exporter, 1);
}

TEST_F(Queries, TypesOfUnknownObjectsAreZeroWithSuccess) {
  auto curveType = KLOV3DCurveType::Line;
  auto surfaceType = KLOVSurfaceType::Plane;
  const KLOVIdentifier invalid(nullptr, "", &plain, "");
  EXPECT_EQ(redirector.GetCurveType(invalid, curveType), KLOVResult::Success);
  EXPECT_EQ(redirector.GetSurfaceType(invalid, surfaceType), KLOVResult::Failure);
  EXPECT_EQ(plain.GetSurfaceType(invalid, surfaceType), KLOVResult::Success);
  EXPECT_EQ(curveType, KLOV3DCurveType::Unknown);
  EXPECT_EQ(surfaceType, KLOVSurfaceType::Unknown);
}

TEST_F(Queries, SomeNeedADocumentOrADirectOne) {
  KLOVDocument indirect("indirect", KLOVUnit::Millimetre);
  for (KLOVDocument* document : {&indirect, static_cast<KLOVDocument*>(nullptr)}) {
    KLOVGkScaledGeometryExporter exporter(document);
    const Model model(exporter, 1);
    for (const Case& c : model.cases) {
      const Answers answers = Interview(exporter, c.id).answers;
      EXPECT_FALSE(answers.contains("Intersection")) << c.name;
      for (const char* query : {"CurveParameterization", "SurfaceParameterization"}) {
        EXPECT_TRUE(!c.expected.contains(query) || answers.contains(query) == (document != nullptr)) << c.name;
      }
    }
  }
}

TEST_F(Queries, TheRedirectorAsksOnlyOtherGeometryExporters) {
  struct Mesher : KLOVGkGeometryExporter {
    using KLOVGkGeometryExporter::KLOVGkGeometryExporter;
    const KLOVRepType& GetType() const override { return KLOVRepTypeMesh; }
  } mesher(&inches);
  const Model model(plain, 1);
  for (Exporter* owner : std::initializer_list<Exporter*>{nullptr, &mesher, &redirector}) {
    for (Case c : model.cases) {
      c.id.representation = owner;
      EXPECT_EQ(Interview(redirector, c.id).answers, Answers()) << c.name;
    }
  }
}

TEST_F(Queries, ParametersMustBeFinite) {
  const KLOVCurve3DHandle line = share(new KLOVLine3D({0, 0, 0}, {1, 0, 0}));
  const Gk_Surface3Handle plane = share(new Gk_Plane3({0, 0, 0}, {0, 0, 1}));
  double uv[] = {0, std::nan("")};
  double point[3], direction[3];
  EXPECT_EQ(plain.GetCurveEvalAtParam(idOf(line, plain), uv[1], point, direction), KLOVResult::Failure);
  EXPECT_EQ(plain.GetSurfaceEvalAtParam(idOf(plane, plain), uv, point, direction), KLOVResult::Failure);
}

/// An offset or a spun surface built while a face or shared curve of its base with another sense or map is alive names
/// its base by the base's identifier, and that identifier goes on naming it after the other one is let go.
TEST(BaseQueries, NameTheBaseOfWhatIsBuiltOnItWhileThatLives) {
  KLOVDocument document{"bases", KLOVUnit::Metre};
  KLOVGkGeometryExporter exporter{&document};
  double uv[] = {0.2, 0.3};
  double point[3], normal[3];

  const Gk_BaseSurface3Handle plane = new Gk_Plane3(KLOVPoint3D(0, 0, 0), KLOVPoint3D(0, 0, 1));
  Gk_Surface3Handle reversed = Gk_Surface3::CreateHandle(plane, false, {});
  const Gk_Surface3Handle offset = Gk_Surface3::CreateHandle(new Gk_OffsetSurface3(plane, 1.0), true, {});
  reversed = nullptr;
  double distance = 0;
  KLOVIdentifier base;
  ASSERT_EQ(exporter.GetOffsetSurfaceData(idOf(offset, exporter), distance, base), KLOVResult::Success);
  EXPECT_EQ(base.GetPersistentIdentifier(), plane->GetPersistentIdentifier());
  EXPECT_EQ(distance, 1.0);
  KLOVSurfaceType surfaceType{};
  EXPECT_EQ(exporter.GetSurfaceType(base, surfaceType), KLOVResult::Success);
  EXPECT_EQ(surfaceType, KLOVSurfaceType::Plane);
  ASSERT_EQ(exporter.GetSurfaceEvalAtParam(base, uv, point, normal), KLOVResult::Success);
  EXPECT_EQ(std::abs(point[2]), 0.0);

  const KLOVBaseCurve3DHandle line = new KLOVLine3D(KLOVPoint3D(2, 0, 0), KLOVPoint3D(0, 0, 1));
  Gk_LinMap reversing(-1, 0);
  KLOVCurve3DHandle edge = KLOVCurve3D::CreateHandle(line, &reversing);
  const Gk_Surface3Handle spun =
      Gk_Surface3::CreateHandle(new Gk_SpunSurface3(line, {}, {0, 0, 1}, {1, 0, 0}), true, {});
  edge = nullptr;
  double root[3], axis[3], x[3];
  KLOVIdentifier profile;
  ASSERT_EQ(exporter.GetRevolvedSurfaceData(idOf(spun, exporter), root, axis, x, profile), KLOVResult::Success);
  EXPECT_EQ(profile.GetPersistentIdentifier(), line->GetPersistentIdentifier());
  KLOV3DCurveType curveType{};
  EXPECT_EQ(exporter.GetCurveType(profile, curveType), KLOVResult::Success);
  EXPECT_EQ(curveType, KLOV3DCurveType::Line);
}

}  // namespace
}  // namespace klov::test
