// The NURBS arrays: round trips, repair, the caches, and the redirector's copies.

#include <gtest/gtest.h>

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVPeriodicCurve3D.h"
#include "exporter/KLOVGkRedirectorGeometryExporter.h"
#include "exporter/KLOVGkScaledGeometryExporter.h"
#include "foreign_geometry.h"
#include "support/matchers.h"
#include "support/models.h"
#include "translator.h"

namespace klov::test {
namespace {

struct Arrays : testing::Test {
  // The members below are built before this body runs, so both documents exist by the time the
  // type is set.
  Arrays() { KLOVDirectConfig::SetDirectDocType("direct", true); }

  /// Exports `source` in all three ways, and holds what is rebuilt against it.
  template <class Def, class Read>
  void expectRoundTrip(const Def& source, Read read) {
    const auto object = share(source);
    const struct {
      KLOVGeometryExporter &asked, &owner;
      // `asked` does the reading and `owner` makes the identifier. They differ only for the
      // redirector, which has to pass the request on to `plain`.
      double scale;
    } routes[] = {{plain, plain, 1}, {scaled, scaled, 1e-3}, {redirector, plain, 1}};
    for (const auto& route : routes) {
      const Rebuilt<Def> rebuilt = read(route.asked, idOf(object, route.owner));
      ASSERT_TRUE(rebuilt);
      EXPECT_EQ(rebuilt->isPeriodic(), source.isPeriodic());
      if constexpr (std::is_same_v<Def, KLOVBSplineNetDef3D>) {
        EXPECT_EQ(rebuilt->isVPeriodic(), source.isVPeriodic());
      }
      // Plane curves keep their size on every route. For the rest the tolerance shrinks with the
      // geometry, to 1e-12 on the scaled route.
      const double scale = std::is_same_v<Def, KLOVBSplineDef2D> ? 1 : route.scale;
      for (const auto& at : sampleParameters(source)) {
        ASSERT_LE(rebuilt->eval(at).GetCoords().DistanceTo(source.eval(at).GetCoords() * scale), 1e-9 * scale);
      }
    }
  }

  KLOVDocument metres{"indirect", KLOVUnit::Metre};
  KLOVDocument directDocument{"direct", KLOVUnit::Metre};
  KLOVGkGeometryExporter plain{&metres};
  KLOVGkGeometryExporter direct{&directDocument};
  KLOVGkScaledGeometryExporter scaled{&metres};
  KLOVGkRedirectorGeometryExporter redirector{nullptr, nullptr};
};

TEST_F(Arrays, RebuildEveryKindOfBSpline) {
  for (const auto& sample : sampleCurves()) {
    SCOPED_TRACE(sample.name);
    expectRoundTrip(sample.shape, readCurve<3>);
    expectRoundTrip(flatten(sample.shape), readCurve<2>);
  }
  for (const auto& sample : sampleNets()) {
    SCOPED_TRACE(sample.name);
    expectRoundTrip(sample.shape, readNet);
  }
}

TEST_F(Arrays, RebuildTheRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& curve : models().curves) expectRoundTrip(curve.def, readCurve<3>);
  for (const ModelSurface& surface : models().surfaces) expectRoundTrip(surface.def, readNet);
}

TEST_F(Arrays, KeepWeightsThatVaryInOneDirectionOnly) {
  KLOVBSplineNetDef3D net = makeNet({2, 2, Ends::Clamped}, {2, 1, Ends::Clamped}, false);
  // Touches one column of the net, so the weights differ along v and stay constant along u; the
  // transposed net covers the opposite case.
  for (int i = 0; i < net.uSize(); ++i) net.controlPoint(i, 1) *= 3;
  expectRoundTrip(net, readNet);
  expectRoundTrip(net.transpose(), readNet);
}

TEST_F(Arrays, AreRefusedWhenCountsDisagree) {
  KLOVBSplineDef3D curve = makeCurve({3, 4, Ends::Clamped}, false);
  // One control point more than the knots and the degree allow.
  curve.controlPoints().add(KLOVWeightPoint3D());
  const KLOVCurve3DHandle shared = share(curve);
  EXPECT_FALSE(readCurve<3>(plain, idOf(shared, plain)));

  KLOVBSplineNetDef3D net = makeNet({2, 2, Ends::Clamped}, {2, 1, Ends::Clamped}, false);
  // Lengthens a single row, so the rows no longer agree with each other.
  net.controlPoint(1).add(KLOVWeightPoint3D());
  const Gk_Surface3Handle face = share(net);
  EXPECT_FALSE(readNet(plain, idOf(face, plain)));
}

TEST_F(Arrays, OfACurveCloseJumpsOnACopyAndOnlyIfTheSecondKnotIsOne) {
  const struct {
    std::vector<double> knots;
    // At degree 2 a knot held three times lets the curve jump. In the first case that is knot 1,
    // the second distinct one, and it is exported with multiplicity 2. In the second case it is
    // knot 2, the third distinct one, and it keeps all three.
    Breaks exported;
  } cases[] = {{{0, 0, 1, 1, 1, 2, 3, 3}, {{0, 2}, {1, 2}, {2, 1}, {3, 2}}},
               {{0, 0, 1, 2, 2, 2, 3, 3}, {{0, 2}, {1, 1}, {2, 3}, {3, 2}}}};
  for (const auto& c : cases) {
    const KLOVCurve3DHandle curve = share(curveAlongX(2, c.knots, {0, 1, 2, 2, 4, 5, 7}));
    const std::string before = dumpOf(*curve);
    const auto first = readCurve<3>(plain, idOf(curve, plain)).value();
    EXPECT_EQ(breaksOf(first.knots()), c.exported);
    // Reading again must give the same result, and the shared curve must still hold its triple
    // knot.
    EXPECT_EQ(dumpOf(readCurve<3>(plain, idOf(curve, plain)).value()), dumpOf(first));
    EXPECT_EQ(dumpOf(*curve), before);
  }
}

TEST_F(Arrays, OfANetCloseJumpsOnACopyAndNotWhenScaled) {
  const double knots[] = {0, 1, 2};
  const int mults[] = {2, 3, 2};
  std::vector<double> points;
  // The doubled 2 here and the doubled 3 below make neighbouring rows and columns equal where the
  // middle knot is triple, so the surface has no real gap there.
  for (const double x : {0, 1, 2, 2, 4, 5}) {
    for (const double y : {0, 2, 3, 3, 4, 7}) points.insert(points.end(), {x, y, x * y * y});
  }
  const KLOVBSplineNetDef3D net(2, 2, 6, 6, points.data(), nullptr, 3, knots, mults, 3, knots, mults, false, false,
                                false);
  const Gk_Surface3Handle face = share(net.Copy());
  const auto first = readNet(plain, idOf(face, plain)).value();
  // Closing the jump drops one of the six rows and one of the six columns, which leaves 5 * 5 = 25
  // points. The scaled exporter below still gives six.
  EXPECT_EQ(first.uSize() * first.vSize(), 25);
  EXPECT_THAT(first, HasShapeOf(net, 1e-12));
  EXPECT_EQ(dumpOf(readNet(plain, idOf(face, plain)).value()), dumpOf(first));
  EXPECT_EQ(dumpOf(*face->getBase()), dumpOf(Gk_BSSurface3(net)));
  EXPECT_EQ(readNet(scaled, idOf(face, scaled)).value().uSize(), 6);
}

TEST_F(Arrays, OfOtherCurvesCoverThePrincipalRange) {
  const KLOVCurve3DHandle ellipse = share(new KLOVEllipse3D({0, 0, 0}, {3, 0, 0}, {0, 2, 0}), {-1, 0});
  const auto arcs = readCurve<3>(plain, idOf(ellipse, plain)).value();
  double swept = 0;
  // Starts where the ellipse starts, so an export that began elsewhere would add its offset to the
  // sum.
  KLOVPoint3D last(3, 0, 0);
  for (int i = 0; i <= 40; ++i) {
    const KLOVPoint3D p = arcs.eval(arcs.domain().locate(i / 40.0)).GetCoords();
    EXPECT_NEAR(std::hypot(p[0] / 3, p[1] / 2), 1, 1e-12);
    // Adds the signed angle between neighbouring samples. With 40 steps each angle stays far below
    // half a turn, so atan2 is unambiguous. The total is negative because the map {-1, 0} reverses
    // the ellipse.
    swept += std::atan2(KLOVPoint3D::VectorProduct(last, p)[2], last * p);
    last = p;
  }
  EXPECT_NEAR(swept, -KLOV2PI, 1e-12);

  const KLOVCurve3DHandle segment = share(new KLOVPeriodicCurve3D(new KLOVLine3D({0, 0, 0}, {1, 0, 0}), {2, 5}));
  EXPECT_THAT(readCurve<3>(plain, idOf(segment, plain)).value().domain(), IsDomain(2, 5));
}

TEST_F(Arrays, OfCurvesAreCachedUnscaledUnlessEmptyOrDirect) {
  // Owned by `curve` from the next line on; the raw pointer serves to set the result and count the
  // conversions.
  auto* base = new ForeignCurve(KLOVCurveType::Intersection);
  const KLOVCurve3DHandle curve = share(base);
  const KLOVIdentifier id = idOf(curve, scaled);
  // Nothing has been set to convert to yet. This failure must not be remembered, or the reads
  // below would fail too.
  EXPECT_FALSE(readCurve<3>(scaled, id));

  base->converted = curveAlongX(1, {0, 1}, {0, 1000});
  base->conversions = 0;
  double scale = 0, shift = 0;
  bool flag = false;
  // Asking for the parameterization already converts the curve, and both reads below must reuse
  // that result.
  scaled.GetCurveParameterization(id, scale, shift, flag);
  EXPECT_EQ(base->conversions, 1);
  // The point at 1000 comes out as 1 under the scale 1e-3. If the scaled array were cached, the
  // second read would scale it again to 0.001.
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(readCurve<3>(scaled, id).value().controlPoint(1)[0], 1);
  EXPECT_EQ(base->conversions, 1);

  EXPECT_EQ(scaled.RemoveCurveFromApproxCache({}), KLOVResult::Failure);
  EXPECT_EQ(scaled.RemoveCurveFromApproxCache(id), KLOVResult::Success);
  EXPECT_TRUE(readCurve<3>(scaled, id));
  EXPECT_EQ(base->conversions, 2);

  // An exporter for a direct document converts on each read, which takes the count from 2 to 4.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(readCurve<3>(direct, id));
  EXPECT_EQ(base->conversions, 4);
}

TEST_F(Arrays, OfSurfacesAreCachedForEveryDocument) {
  auto* base = new ForeignSurface(Gk_SurfaceType3::ConstRadiusRBBlend, KLOVConstRadiusRBBlendDef());
  base->converted = makeNet({2, 2, Ends::Clamped}, {3, 1, Ends::Clamped}, true);
  const Gk_Surface3Handle face = share(base, false, {{2, 0}, {1, 0}, false});
  const KLOVIdentifier id = idOf(face, plain);
  double uu = 0, other = 0;
  bool sense = true;

  plain.GetSurfaceParameterization(id, uu, other, other, other, other, other, sense);
  EXPECT_EQ(base->conversions, 1);
  // The map doubles u, yet the scale reported is 1 because the exported net is already twice as
  // long; reporting 2 would apply the map twice.
  EXPECT_EQ(uu, 1) << "the net carries the map";
  EXPECT_FALSE(sense);
  EXPECT_DOUBLE_EQ(readNet(plain, id).value().domain().length(), 2 * base->converted.domain().length());
  EXPECT_EQ(base->conversions, 1);

  // Unlike curves, surfaces are cached for a direct document too: two reads add one conversion.
  // That it adds one at all shows that the result held by `plain` is not shared.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(readNet(direct, id));
  EXPECT_EQ(base->conversions, 2);
  EXPECT_EQ(direct.RemoveSurfaceFromApproxCache(id), KLOVResult::Success);
  EXPECT_TRUE(readNet(direct, id));
  EXPECT_EQ(base->conversions, 3);
}

/// Hands out arrays that no other exporter could free.
struct ForeignExporter : KLOVGkGeometryExporter {
  ForeignExporter() : KLOVGkGeometryExporter(nullptr) {}

  KLOVResult GetConstantRadiusRollingBallFilletSurfaceCreationData(const KLOVIdentifier&, int request, int& count,
                                                                   double*& first, double*&, double*& third,
                                                                   double*& scalars) override {
    if (request < 0) return KLOVResult::NotAvailable;
    // The request doubles as the count. The three arrays overlap in `numbers`, starting at 0, 1
    // and 2, and the second pointer is never set.
    count = request;
    first = numbers;
    third = numbers + 1;
    scalars = numbers + 2;
    return result;
  }

  KLOVResult ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(double*& first, double*&, double*&,
                                                                       double*&) override {
    // Counts only when the very pointer that was handed out comes back, not a copy.
    releases += first == numbers ? 1 : 0;
    return KLOVResult::Success;
  }

  double numbers[7] = {0, 1, 2, 3, 4, 5, 6};
  KLOVResult result;
  int releases = 0;
};

TEST_F(Arrays, OfAnotherLibraryAreCopiedAndGivenBackAtOnce) {
  ForeignExporter owner;
  const KLOVIdentifier id(&owner, "", &owner, "");
  double stale = 0;
  double *first = &stale, *second = &stale, *third = &stale, *scalars = &stale;
  int count = kRubbish;
  const auto query = [&](int request) {
    return redirector.GetConstantRadiusRollingBallFilletSurfaceCreationData(id, request, count, first, second, third,
                                                                            scalars);
  };
  EXPECT_EQ(query(-1), KLOVResult::NotAvailable);
  // With a count of 0 there is nothing to copy, and the caller's four pointers must stay as they
  // were.
  EXPECT_EQ(query(0), KLOVResult::Success);
  EXPECT_THAT((std::vector{first, second, third, scalars}), testing::Each(&stale));

  for (const long result : {KLOVResult::Success, KLOVResult::Failure}) {
    owner.result = result;
    owner.releases = 0;
    EXPECT_EQ(query(2), result);
    // The owner's arrays go back within the query itself, even when the owner reports failure.
    EXPECT_EQ(owner.releases, 1);
    ASSERT_EQ(second, nullptr);
    // A count of 2 means six coordinates in each point array: first[5] is numbers[5] = 5, third[5]
    // is numbers[6] = 6 and scalars[1] is numbers[3] = 3. The reads come after the release, so
    // they need the redirector's own copies.
    EXPECT_EQ((std::vector{first[5], third[5], scalars[1]}), (std::vector{5.0, 6.0, 3.0}));
    redirector.ReleaseConstantRadiusRollingBallFilletSurfaceCreationData(first, second, third, scalars);
    EXPECT_FALSE(first || third || scalars);
  }
}

}  // namespace
}  // namespace klov::test
