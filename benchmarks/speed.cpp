// What single operations cost, on the real models if KLOV_MODELS names them and on generated shapes otherwise.

#include <memory>

#include "bspline/editing/KLOVBSpline.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "jobs.h"
#include "support/models.h"
#include "support/samples.h"
#include "yardstick.h"

namespace {

using namespace klov::test;

/// Every shape is visited equally often, at scattered parameters, a few times in a row as a translator would.
constexpr int kVisits = 16;

struct CurveVisit {
  std::shared_ptr<yardstick::Curve> plain;
  std::shared_ptr<KLOVBSplineDef3D> def;
  KLOVCurve3DHandle curve;
  double t = 0.0;
  KLOVPoint3D point = {};
};

struct SurfaceVisit {
  std::shared_ptr<yardstick::Surface> plain;
  std::shared_ptr<KLOVBSplineNetDef3D> def;
  KLOVPoint2D uv;
};

void addVisits(std::vector<CurveVisit>& visits, const KLOVBSplineDef3D& def, int count, Random& random) {
  CurveVisit visit{std::make_shared<yardstick::Curve>(def), std::make_shared<KLOVBSplineDef3D>(def),
                   KLOVCurve3D::Create(new KLOVBSCurve3D(def), nullptr)};
  for (int i = 0; i < count; ++i) {
    visit.t = random.in(def.domain());
    visit.point = visit.curve->eval(visit.t, nullptr);
    visits.push_back(visit);
  }
}

void addVisits(std::vector<SurfaceVisit>& visits, const KLOVBSplineNetDef3D& def, int count, Random& random) {
  SurfaceVisit visit{std::make_shared<yardstick::Surface>(def), std::make_shared<KLOVBSplineNetDef3D>(def), {}};
  for (int i = 0; i < count; ++i) {
    visit.uv = {random.in(def.span().uDomain()), random.in(def.span().vDomain())};
    visits.push_back(visit);
  }
}

template <class Visit, class Real, class Generated>
std::vector<Visit> visitsOf(const Real& real, const Generated& generated) {
  Random random;
  std::vector<Visit> visits;
  for (const auto& model : real) addVisits(visits, model.def, kVisits, random);
  if (real.empty()) {
    for (const auto& sample : generated) addVisits(visits, sample.shape, kVisits, random);
  }
  return visits;
}

void addCurveJobs() {
  const auto plainPoint = [](const CurveVisit& at) { return at.plain->eval(at.t); };
  const auto point = [](const CurveVisit& at) { return at.curve->eval(at.t, nullptr); };
  const auto visits = visitsOf<CurveVisit>(models().curves, sampleCurves());
  const std::string yardstick = "yardstick: curve point";
  addJob({yardstick}, visits, plainPoint);
  addJob({"curve point", yardstick, 1.2}, visits, point);
  addJob({"Copy() and insert one knot", yardstick, 12.0}, visits, [](const CurveVisit& at) {
    return KLOVBSpline3D(at.def->knots().Copy(), at.def->controlPoints().Copy(), at.def->isPeriodic())
        .insertKnot(at.t, 1);
  });
  addJob({"Copy() and raise the degree by one", yardstick, 40.0}, visits, [](const CurveVisit& at) {
    return KLOVBSpline3D(at.def->knots().Copy(), at.def->controlPoints().Copy(), at.def->isPeriodic()).degreeElevate(1);
  });
  addJob({"curve point with two derivatives", yardstick, 2.2}, visits,
         [record = KLOVCurveDerivatives3D(3)](const CurveVisit& at) mutable { return at.curve->eval(at.t, &record); });
  addJob({"inversion of a point on a curve", yardstick, 40.0}, visits,
         [](const CurveVisit& at) { return at.curve->invert(at.point, nullptr); });

  Random random;
  std::vector<CurveVisit> onLongCurve;
  addVisits(onLongCurve, makeCurve({3, 100'000, Ends::Clamped}, false), 20'000, random);
  const std::string longYardstick = "yardstick: point of 100,000 spans";
  addJob({longYardstick}, onLongCurve, plainPoint);
  addJob({"curve point, 100,000 spans", longYardstick, 2.0}, onLongCurve, point);
}

void addSurfaceJobs() {
  const auto visits = visitsOf<SurfaceVisit>(models().surfaces, sampleNets());
  const std::string yardstick = "yardstick: surface point";
  addJob({yardstick}, visits, [](const SurfaceVisit& at) { return at.plain->eval(at.uv[0], at.uv[1]); });
  addJob({"surface point", yardstick, 1.2}, visits,
         [](const SurfaceVisit& at) { return at.def->eval(at.uv).GetCoords(); });
}

}  // namespace

void addSpeedJobs() {
  addCurveJobs();
  addSurfaceJobs();
}
