// How costs grow with the size of a curve and with the number of registered curves.

#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "bspline/interpolation/KLOVBInterp.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVLine.h"
#include "exporter/KLOVGkGeometryExporter.h"
#include "jobs.h"
#include "polynomial/glib_pp_crv.h"
#include "support/samples.h"

namespace {

using namespace klov::test;

/// Ten times the spans would take ten times as long if the caches held them all, and a hundred times if the work were
/// quadratic.
template <class Work>
void addLinearJob(const std::string& name, Work work) {
  // Each list holds a single curve, so a batch is one call of `work` and the reported time is that
  // of one whole curve.
  const auto curveOf = [](int spans) {
    return std::vector{KLOVBSpline3D(makeCurve({3, spans, Ends::Clamped}, false))};
  };
  const std::string shorter = name + ", 10,000 spans";
  addJob({shorter}, curveOf(10'000), work);
  // The limit of 30 allows three times the tenfold cost of linear work, yet stays well below the
  // hundredfold cost of quadratic work.
  addJob({name + ", 100,000 spans", shorter, 30.0}, curveOf(100'000), work);
}

// Inserts one break and adds one point at a time. If either call copied all that was already
// there, the loop would turn quadratic and the ratio would show it.
KLOVBSplineDef3D buildPieceByPiece(const KLOVBSpline3D& curve) {
  Gk_Partition knots(curve.degree());
  for (const Gk_BreakPt& b : curve.knots().breaks()) knots.insert(b.value, b.mult);
  KLOVPolygonWeight3D points;
  for (const KLOVWeightPoint3D& point : curve.controlPoints()) points.add(point);
  return {knots, points, false};
}

// Collects the middle of every span first and refines once with them all: breaks 0, 1 and 3 give
// 0.5 and 2. The loop reads the break at `i + 1`, so `end()` has to be the index of a break
// itself. The refinement works on a `Copy()`, because the same curve serves every iteration.
bool halveEverySpan(const KLOVBSpline3D& curve) {
  const Gk_Partition& knots = curve.knots();
  Gk_Partition middles(1);
  for (int i = knots.begin(); i < knots.end(); ++i) middles.insert(0.5 * (knots.brk(i) + knots.brk(i + 1)), 1);
  return curve.Copy().refineKnotVector(middles);
}

KLOVBSpline3D cutOutTheMiddle(const KLOVBSpline3D& curve) {
  // The bounds are fractions of the domain and not a number of spans, so the piece grows with the
  // curve.
  return KLOVBSplineSplitUtilWeight3D(curve).subset({curve.domain().locate(0.25), curve.domain().locate(0.75)});
}

int exportArrays(const KLOVBSpline3D& curve) {
  // The document, the exporter and the curve object are new in each call, so their construction is
  // part of the time.
  KLOVDocument document("benchmark", KLOVUnit::Millimetre);
  KLOVGkGeometryExporter exporter(&document);
  const KLOVCurve3DHandle shared = KLOVCurve3D::Create(new KLOVBSCurve3D(curve), nullptr);
  KLOVIdentifier id;
  shared->GetIdentifier(&exporter, id);

  int degree = 0, nPoints = 0, nKnots = 0;
  double *points = nullptr, *knots = nullptr, *weights = nullptr;
  int* mults = nullptr;
  KLOVParamClosureType closure{};
  // The exporter hands out arrays through these pointers and takes them back in the next call;
  // without that, every iteration would leave four arrays behind.
  exporter.GetNurbsCurveData(id, degree, nPoints, points, nKnots, knots, mults, weights, closure);
  exporter.DeleteNurbsCurveData(points, knots, mults, weights);
  return nPoints;
}

/// Looks up a thousand curves, spread over all `registered`, so that the time shows the probing and not the caches.
void lookUpAmong(int registered, benchmark::State& state) {
  constexpr int kSought = 1000;
  std::vector<KLOVCurve3DHandle> curves(registered);
  for (KLOVCurve3DHandle& curve : curves) curve = KLOVCurve3D::Create(new KLOVLine3D({}, {1.0, 0.0, 0.0}), nullptr);
  std::vector<std::uint64_t> ids;
  // The step is 1 for 1,000 curves and 1,000 for 1,000,000, which gives `kSought` ids both times.
  // `registered` has to be a multiple of `kSought`: a smaller number makes the step zero and the
  // loop endless.
  for (int i = 0; i < registered; i += registered / kSought) ids.push_back(curves[i]->GetPersistentIdentifier());
  // One pass counts as `kSought` iterations, so the reported time is that of a single lookup.
  while (state.KeepRunningBatch(kSought)) {
    for (const std::uint64_t id : ids) benchmark::DoNotOptimize(KLOVCurve3D::Get(id));
  }
}

}  // namespace

void addGrowthJobs() {
  addLinearJob("build", buildPieceByPiece);
  addLinearJob("refine", halveEverySpan);
  addLinearJob("raise the degree", [](const KLOVBSpline3D& curve) { return curve.Copy().degreeElevate(1); });
  addLinearJob("subset", cutOutTheMiddle);
  addLinearJob("interpolate", [](const KLOVBSpline3D& curve) { return KLOVBInterpWeightPoint3D(curve).bspline(); });
  addLinearJob("export", exportArrays);
  addLinearJob("decompose", [](const KLOVBSpline3D& curve) { return GLIB_PP_Crv(curve); });

  const std::string few = "lookup among 1,000 curves";
  addJob({few}, [](benchmark::State& state) { lookUpAmong(1000, state); });
  // The fixed count, 2,000 passes over the ids, spares the library its trial runs to find one,
  // each of which would create the million curves anew.
  addJob({"lookup among 1,000,000 curves", few, 2.0}, [](benchmark::State& state) {
    lookUpAmong(1'000'000, state);
  })->Iterations(2'000'000);
}
