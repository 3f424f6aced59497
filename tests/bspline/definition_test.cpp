/*
 * Checks the map between parameter planes, the parameter span, and the curve and net definitions
 * that are moved by them. The map list kMaps is reused for nets, so straight, reversed and crossed
 * maps are tried on the sample shapes too. Definitions share their arrays when they are copied
 * plainly and stop sharing through Copy, and several tests rest on that: they edit one holder and
 * compare it with an independent copy. Input that does not fit together must be reported and leave
 * an empty definition.
 */
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Net = KLOVBSplineNetDef3D;

// The last argument crosses the directions: the new u is 2v + 1 and the new v is 3u. So (2, 1)
// goes to (3, 6), and the map that acts on the old u has scale 3.
const Gk_BiLinMap kCrossed(Gk_LinMap(2, 1), Gk_LinMap(3, 0), true);
const Gk_BiLinMap kMaps[] = {
    {}, kCrossed, {{-2, 1}, {0.5, 4}, false}, {{2, 1}, {-3, 2}, false}, {{-1, 5}, {-7, 0}, true}};

TEST(BiLinMap, InvertsAndComposes) {
  const KLOVPoint2D uv(0.3, 0.7);
  EXPECT_THAT(kCrossed.apply({2, 1}), IsNear(KLOVPoint2D(3, 6), 0.0));
  EXPECT_TRUE(kCrossed.isCross() && !kCrossed.isForward());
  EXPECT_EQ(kCrossed.getLinUMap().scale(), 3.0);
  for (const Gk_BiLinMap& map : kMaps) {
    EXPECT_THAT(map.invert(map.apply(uv)), IsNear(uv, 1e-14));
    // With false the argument is applied first, so this is the map followed by its inverse.
    EXPECT_EQ(map.inverse().compose(map, false), Gk_BiLinMap());
    EXPECT_THAT(Gk_BiLinMap(map).compose(kCrossed, false).apply(uv), IsNear(map.apply(kCrossed.apply(uv)), 1e-14));
    EXPECT_THAT(Gk_BiLinMap(map).compose(kCrossed, true).apply(uv), IsNear(kCrossed.apply(map.apply(uv)), 1e-14));
  }
  // The determinant is only 1e-10, yet this map is regular and must be inverted.
  const Gk_BiLinMap shrinking({1e-5, 0}, {1e-5, 0}, false);
  EXPECT_THAT(shrinking.invert(shrinking.apply({0.005, 0.5})), IsNear(KLOVPoint2D(0.005, 0.5), 1e-15));

  // Slopes far from 1 in either direction are no noise, in the inverse as in the inverted point.
  const Gk_BiLinMap steep[] = {{{1e13, 2}, {1e-13, 0}, false},
                               {{1e-13, 0}, {1e13, -1}, true},
                               {{1e-14, 0}, {1e14, 5}, false},
                               Gk_BiLinMap(Gk_LinMapExt(1e13, 1, 0), Gk_LinMapExt(0, 1e-13, 0)),
                               Gk_BiLinMap(Gk_LinMapExt(1e-13, 0, 0), Gk_LinMapExt(1, 1e13, 0))};
  // The determinants have size 1, while the slopes lie 26 or more powers of ten apart. A cut-off
  // relative to the largest slope would wipe out the small one and make the map singular.
  for (const Gk_BiLinMap& map : steep) {
    EXPECT_EQ(map.inverse().compose(map, false), Gk_BiLinMap());
    EXPECT_EQ(Gk_BiLinMap(map).compose(map.inverse(), false), Gk_BiLinMap());
    EXPECT_THAT(map.apply(map.inverse().apply({4, 0.25})), IsNear(KLOVPoint2D(4, 0.25), 1e-14));
  }
  // Beside a slope near 1, a tiny one is noise and goes.
  EXPECT_EQ(Gk_BiLinMap({2, 1e-17, 0}, {0, 4, 0}).inverse().getUMap().vSlope(), 0.0);
  // Here u' = 2v and v' = 4u - 1e-17 v, so the exact inverse would hold a u slope near 1e-18
  // beside slopes of 0.5 and 0.25.
  EXPECT_EQ(Gk_BiLinMap({0, 2, 0}, {4, -1e-17, 0}).inverse().getUMap().uSlope(), 0.0);

  // With u' = u + v the map is neither straight nor crossed, so the question itself is reported
  // and answered with false.
  EXPECT_REPORTS(EXPECT_FALSE(Gk_BiLinMap({1, 1, 0}, {0, 1, 0}).isCross()));
  EXPECT_REPORTS(Gk_BiLinMap({0, 0}, {1, 0}, false).inverse());
}

TEST(Span, FollowsAMapAndLeavesAnUnsetDomainUnset) {
  Gk_Span span({0, 1}, {2, 5});
  // The corners run round the rectangle from the low one, so corner 1 is at high u and low v, and
  // corner 3 at low u and high v.
  EXPECT_EQ(dumpOf(span.corner(1)) + ", " + dumpOf(span.corner(3)), "1 2, 0 5");
  span.apply(kCrossed);
  // The new u comes from v: 2 to 5 becomes 5 to 11. The new v comes from u: 0 to 1 becomes 0 to 3.
  EXPECT_TRUE(span.IsSameAs({{5, 11}, {0, 3}}, 0.0));
  EXPECT_TRUE(span.extend(KLOVPoint2D(4, 4)));
  EXPECT_TRUE(span.IsSameAs({{4, 11}, {0, 4}}, 0.0));

  Gk_Span strip({0, 1}, Gk_Domain());
  strip.apply({{2, 1}, {-3, 0}, true});
  // Crossing moves the unset v domain to u, where scale and offset must not give it bounds.
  EXPECT_FALSE(strip.uDomain().isSet());
  EXPECT_THAT(strip.vDomain(), IsDomain(-3, 0));
}

// A valid clamped quadratic as plain arrays. The counts are fields of their own, so a test can
// make a count disagree with its array by replacing a single field.
struct FlatCurve {
  int degree = 2;
  int nPoints = 3;
  std::vector<double> points = {0, 0, 0, 1, 2, 3, 4, 0, 0};
  std::vector<double> weights = {1, 2, 1};
  std::vector<double> breaks = {0, 1};
  std::vector<int> mults = {2, 2};
  int nBreaks = 2;

  // An empty vector need not return null from data(), so the missing array is passed as null
  // explicitly.
  const double* coordinates() const { return points.empty() ? nullptr : points.data(); }
  KLOVBSplineDef3D curve() const {
    return {degree, nPoints, coordinates(), nBreaks, breaks.data(), mults.data(), weights.data(), false};
  }
};

TEST(CurveDefinition, ReadsFlatArraysAndDumps) {
  const FlatCurve flat;
  const double knots[] = {0, 0, 0, 1, 1, 1};
  // Six knots with triple ends and two breakpoints of multiplicity 2 must give the same curve,
  // because the outermost knot at either end is not stored.
  EXPECT_EQ(dumpOf(KLOVBSplineDef3D(2, 3, flat.points.data(), 6, knots, flat.weights.data(), false)),
            dumpOf(flat.curve()));
  // In 2D the same numbers are read in pairs, and null weights count as 1.
  EXPECT_EQ(dumpOf(KLOVBSplineDef2D(2, 3, flat.points.data(), 2, flat.breaks.data(), flat.mults.data(), nullptr, true)),
            "#KLOVBSplineDef2D :\n  #Periodicity : 1\n  #Gk_Partition : 2\n#     0 2\n#     1 2\n\n"
            "#  KLOVPolygonWeight2D : 3\n    0 0 1\n    0 1 1\n    2 3 1\n");
  // The basis values are 0.25, 0.5 and 0.25, and the weights make the divisor 1.5. The weighted
  // sum (2, 2, 3) divided by it is (4, 4, 6) / 3.
  EXPECT_THAT(flat.curve().eval(0.5).GetCoords(), IsNear(KLOVPoint3D(4, 4, 6) / 3.0, 1e-15));
}

TEST(CurveDefinition, StaysEmptyOnDamagedArrays) {
  // Of these, 300 points would run far past the array. The four knots of a quadratic allow three
  // points, so the count can be refused before the coordinates are read.
  const FlatCurve damaged[] = {{.degree = -1},     {.degree = 3},       {.nPoints = -3},
                               {.nPoints = 300},   {.points = {}},      {.weights = {1, kNaN, 1}},
                               {.breaks = {1, 0}}, {.mults = {2, 200}}, {.nBreaks = -2}};
  for (const FlatCurve& flat : damaged) {
    EXPECT_REPORTS(EXPECT_EQ(dumpOf(flat.curve()), dumpOf(KLOVBSplineDef3D())));
  }
}

TEST(CurveDefinition, EditsInPlaceReachEveryHolderButNoCopy) {
  for (auto& [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSplineDef3D before = curve.Copy();
    const KLOVBSplineDef3D holder = curve;
    const Gk_LinMap map(-2.0, 3.0);
    const double t = before.domain().locate(0.37);
    const KLOVWeightPoint3D error({0.1, 0.2, 0.3}, 0.05, false);
    curve.apply(map);
    // The curve is already mapped, so the correction needs the mapped parameter: 0.37 would become
    // 2.26.
    curve.adjustError(map.apply(t), error);
    EXPECT_THAT(holder.eval(map.apply(t)), IsNear(before.eval(t) + error, 1e-13));
  }
}

TEST(NetDefinition, ReadsFlatArraysWithVRunningFastest) {
  const double points[] = {0, 0, 0, 0, 1, 0, 0, 2, 0, 1, 0, 0, 1, 1, 5, 1, 2, 0};
  const double weights[] = {1, 2, 1, 1, 2, 1};
  const double breaks[] = {0, 1};
  const int uMults[] = {1, 1};
  const int vMults[] = {2, 2};
  const auto read = [&](int uCount, const double* coordinates) {
    return Net(1, 2, uCount, 3, coordinates, weights, 2, breaks, uMults, 2, breaks, vMults, false, true, false);
  };
  const Net net = read(2, points);
  // Point (1, 1) is number 1 * 3 + 1 = 4 from zero, hence the triple 1 1 5 with weight 2. The
  // weights vary along a row but not between rows, so the net is rational in v and not in u.
  EXPECT_EQ(dumpOf(net.controlPoint(1, 1)), "1 1 5 2");
  EXPECT_TRUE(net.isVRational() && !net.isURational() && net.isVPeriodic());
  EXPECT_THAT(dumpOf(net), testing::StartsWith("#KLOVBSplineNetDef3D :\n  #Periodicity : 1\n  #Gk_Partition : 2\n"));
  EXPECT_REPORTS(EXPECT_EQ(read(3, points).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(read(2, nullptr).uPole(), Net::UndeterminedPole));
}

TEST(NetDefinition, FollowsAParameterMapAndTakesACorrection) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    for (const Gk_BiLinMap& map : kMaps) {
      Net mapped = net.Copy().apply(map);
      Gk_Span span = net.span();
      span.apply(map);
      EXPECT_TRUE(mapped.span().IsSameAs(span, 1e-12));
      // A crossing map must carry the periodic flags along with the knots.
      EXPECT_EQ(mapped.isUPeriodic(), map.isCross() ? net.isVPeriodic() : net.isUPeriodic());

      const KLOVPoint2D uv(net.span().uDomain().locate(0.3), net.span().vDomain().locate(0.8));
      const KLOVWeightPoint3D error({0.1, 0.2, 0.3}, 0.05, false);
      mapped.adjustError(map.apply(uv), error);
      EXPECT_THAT(mapped.eval(map.apply(uv)), IsNear(net.eval(uv) + error, 1e-13));
    }
  }
}

TEST(NetDefinition, PoleCodesFollowTheirEdges) {
  const auto pinched = [](Ends ends, bool collapse) {
    Net net = makeNet({2, 2, ends}, {2, 2, Ends::Clamped}, true);
    // The first row shrinks to almost one point, with steps of 1e-8, while its weights stay
    // different. Collapsing joins the positions and keeps the weights.
    for (int j = 0; j < net.vSize(); ++j) net.controlPoint(0, j) = {{1e-8 * j, 0, 0}, 1.0 + j, true};
    return Net(net.uKnots(), net.vKnots(), net.controlNet(), false, false, Net::LastPole, Net::LastPole, collapse);
  };
  const auto poles = [](const Net& net) { return std::pair<int, int>(net.uPole(), net.vPole()); };
  EXPECT_EQ(poles(pinched(Ends::Unclamped, false)), std::pair(0, 0));
  EXPECT_EQ(dumpOf(pinched(Ends::Clamped, false).controlPoint(0, 1)), "1e-08 0 0 2");

  Net net = pinched(Ends::Clamped, true);
  EXPECT_EQ(dumpOf(net.controlPoint(0, 1)), "0 0 0 2");
  // LastPole was handed in for both directions, yet the result is a first pole in u and none in v:
  // the codes follow from the edges. Reversing u turns 1 into 2.
  EXPECT_EQ(poles(net), std::pair(1, 0));
  net.reverseU();
  EXPECT_EQ(poles(net), std::pair(2, 0));
  for (const Gk_BiLinMap& map : kMaps) {
    net.apply(map);
    EXPECT_EQ(poles(net), poles(net.Copy()));
  }
}

TEST(NetDefinition, EditsARepeatedRowOnce) {
  const Net open = makeNet({1, 2, Ends::Clamped}, {2, 2, Ends::Clamped}, true);
  KLOVPolynetWeightPoint3D rows = open.controlNet();
  rows.endShrink(1);
  // The last row becomes the first row itself, not a copy. An edit that ran over row indices would
  // treat it twice: reversal would cancel out and the scale 2 would become 4. Copy gives the
  // expected net separate rows.
  rows.add(rows[0]);
  Net closed(open.uKnots(), open.vKnots(), rows, false, false);
  Net expected = closed.Copy();
  for (Net* net : {&closed, &expected}) {
    net->reverseV();
    net->morph(KLOVMorph3D(2.0), false);
  }
  EXPECT_EQ(dumpOf(closed), dumpOf(expected));
}

TEST(NetDefinition, KeepsItsDirectionsApartWhenBuiltFromOnePartition) {
  const Gk_Partition knots = partitionOf(1, {{0, 1}, {1, 1}});
  Net net(knots, knots, KLOVPolynetWeightPoint3D(2, 2), false, false);
  // Both directions start from one partition object, so reversing u in shared storage would turn v
  // as well.
  net.reverseU();
  EXPECT_TRUE(net.span().IsSameAs({{-1, 0}, {0, 1}}, 0.0));
}

}  // namespace
}  // namespace klov::test
