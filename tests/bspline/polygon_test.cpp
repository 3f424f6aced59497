/*
 * Tests polygons and nets of control points along with the helpers that judge and repair them. The
 * first tests cover resizing, arithmetic and the sharing of points: a plain copy shares its
 * points, so in-place changes show through it. The others check rationality, planarity, nearest
 * location, and collapsed or closed edges, mostly on points along the x axis, which along builds
 * from positions and weights and netOf stacks into rows.
 */
#include "bspline/KLOVPolygonUtil.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

KLOVPolygonWeight3D along(const std::vector<double>& xs, const std::vector<double>& weights = {}) {
  KLOVPolygonWeight3D polygon;
  for (std::size_t i = 0; i < xs.size(); ++i) polygon.add({{xs[i], 0, 0}, weights.empty() ? 1.0 : weights[i], true});
  return polygon;
}

KLOVPolygonNetWeight3D netOf(std::initializer_list<KLOVPolygonWeight3D> rows) {
  return KLOVDynamicArray<KLOVPolygonWeight3D>(rows);
}

TEST(Polygon, GrowsShrinksAndInsertsThroughTheInterface) {
  KLOVPolygon2D plain(3, {1, 1});
  KLOVPolygonWeight2D weighted;
  static_cast<KLOVPolygon&>(plain).insert(0, KLOVPoint2D());
  static_cast<KLOVPolygon&>(weighted).insert(0, KLOVWeightPoint2D(2.0));
  EXPECT_EQ(weighted.size(), 1);
  plain.frontGrow(1);
  plain.endShrink(2);
  plain.endShrink(-1);
  EXPECT_EQ(dumpOf(plain), "#KLOVPolygon2D : 2\n  0 0\n  1 1\n");
  // Shrinking by more than the polygon holds empties it, and an empty polygon does not count as
  // closed.
  plain.frontShrink(5);
  EXPECT_EQ(plain.size(), 0);
  EXPECT_FALSE(plain.isClosed());
}

TEST(Polygon, RefusesToGrowPastTheLargestInt) {
  constexpr int kMost = std::numeric_limits<int>::max();
  KLOVPolygon3D polygon = KLOVDynamicArray<KLOVPoint3D>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  KLOVPolygonNetWeight3D net = netOf({along({1}), along({2}), along({3})});
  const std::string before[] = {dumpOf(polygon), dumpOf(net)};

  // Three points and kMost - 2 more come to one past the largest int. The size has to be checked
  // before anything is changed, because the dumps below must still match.
  EXPECT_REPORTS(EXPECT_FALSE(polygon.frontGrow(kMost - 2)));
  EXPECT_REPORTS(EXPECT_FALSE(polygon.endGrow(kMost)));
  // Either end alone would fit.
  EXPECT_REPORTS(polygon.makePeriodic(kMost / 2, 1));
  EXPECT_REPORTS(EXPECT_FALSE(net.frontGrow(kMost)));
  EXPECT_REPORTS(EXPECT_FALSE(net.endGrow(kMost - 1)));
  EXPECT_REPORTS(net.makePeriodic(kMost, 3));
  EXPECT_EQ(dumpOf(polygon), before[0]);
  EXPECT_EQ(dumpOf(net), before[1]);
}

TEST(Polygon, AlgebraInPlaceReachesCopiesAndFreeOperatorsDoNot) {
  KLOVPolygonWeight3D polygon = along({1, 2});
  const KLOVPolygonWeight3D shared = polygon;
  // (8P - 2P) / 2 = 3P, in storage of its own. The polygon itself then becomes 2P + P in place,
  // which shared must show too.
  const KLOVPolygonWeight3D tripled = (polygon * 8.0 - 2.0 * polygon) / 2.0;
  polygon *= KLOVDynamicArray<double>{2, 2};
  polygon += along({1, 2});
  EXPECT_TRUE(shared.IsWithinTolerance(tripled, 0.0));
  // Scaling by 3 multiplies the weight as well, so the positions stay 1 and 2 while the weights
  // become 3.
  EXPECT_TRUE(tripled.IsWithinTolerance(along({1, 2}, {3, 3}), 0.0));
  EXPECT_FALSE(polygon == shared);
  EXPECT_REPORTS(polygon /= KLOVDynamicArray<double>{1});
  EXPECT_REPORTS(polygon + along({1}));
}

TEST(Net, NewRowsHavePointsOfTheirOwn) {
  const KLOVPolygonNetWeight3D filled(3, along({1, 2}));
  // Filling from one row puts the same points in each place, so a change to one row would show in
  // all. Copy() separates them.
  EXPECT_TRUE(hasAliasedRows(filled));
  EXPECT_FALSE(hasAliasedRows(filled.Copy()));
  EXPECT_FALSE(hasAliasedRows(KLOVPolynetWeightPoint3D(3, 2)));

  KLOVPolygonNetWeight3D net = netOf({along({0}), along({1}), along({0}), along({1}), along({0})});
  // Adds three rows at either end, repeating with period 2. The five rows become eleven that go on
  // alternating, and the added ones must not share points with their sources.
  net.makePeriodic(3, 2);
  EXPECT_FALSE(hasAliasedRows(net));
  EXPECT_TRUE(net.column(0).IsWithinTolerance(along({1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}), 0.0));
}

TEST(PolygonUtil, JudgesRationality) {
  EXPECT_TRUE(Gk_PolygonUtil::checkRationality(KLOVPolygonWeight3D()));
  // A constant weight of 2 still counts as rational, whereas weights of 1 do not.
  EXPECT_TRUE(Gk_PolygonUtil::checkRationality(along({0, 1}, {2, 2})));
  EXPECT_FALSE(Gk_PolygonUtil::checkRationality(along({0, 1})));
  EXPECT_FALSE(Gk_PolygonUtil::checkRationality(KLOVPolygonWeight2D(2, KLOVWeightPoint2D(2.0))));

  // The weights change along each row but not from row to row, so only the cross check sees them.
  // Transposing the net exchanges the two answers.
  const KLOVPolynetWeightPoint3D net = netOf({along({0, 1}, {1, 2}), along({2, 3}, {1, 2})});
  EXPECT_FALSE(Gk_PolygonUtil::checkRationality(net));
  EXPECT_TRUE(Gk_PolygonUtil::checkCrossRationality(net));
  EXPECT_TRUE(Gk_PolygonUtil::checkRationality(net.transpose()));
  EXPECT_FALSE(Gk_PolygonUtil::checkCrossRationality(net.transpose()));
}

TEST(PolygonUtil, JudgesPlanarityOnBothSides) {
  const struct {
    KLOVDynamicArray<KLOVPoint3D> points;
    bool planar;
    double normalZ;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, true, 0},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true, 1},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, 0},
      // One steep step down, then gentle ones back up.
      {{{0, 0, 0}, {1, 0, -0.15}, {2, 0, -0.075}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}}, false, 0},
      // Steps down and back up, each within the tolerance, that sag 0.18 below the plane in all.
      {{{0, 0, 0}, {1, 0, -0.09}, {2, 0, -0.18}, {3, 0, -0.09}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}}, false, 0},
      // One point just within the tolerance, on the other side of the plane from its normal.
      {{{0, 0, 0}, {1, 0, -0.09}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, true, 1},
  };
  for (const auto& [points, expectPlanar, normalZ] : cases) {
    KLOVPoint3D normal;
    // Starts with the wrong answer, so the test fails if the function leaves the flag unset.
    bool planar = !expectPlanar;
    Gk_PolygonUtil::checkPlanarity(normal, planar, points, 0.1);
    EXPECT_EQ(planar, expectPlanar);
    EXPECT_THAT(normal, IsNear(KLOVPoint3D(0, 0, normalZ), 1e-15));
  }
}

TEST(PolygonUtil, FindsTheNearestPlaceByPosition) {
  // The first two points coincide, so the stretch between them has no length and must not be
  // chosen. The place before the start is therefore given as index 1.
  const KLOVPolygonWeight3D polygon = along({0, 0, 1, 2}, {1, 1, 3, 3});
  const KLOVPolynetWeightPoint3D column = KLOVPolynetWeightPoint3D(netOf({polygon})).transpose();
  const KLOVPolygonWeight2D flat = flatten({Gk_Partition(), polygon, false}).controlPoints();
  const struct {
    double x, y;
    std::tuple<int, double, double> place;
  } cases[] = {{0.25, 1, {1, 0.1, 1}}, {1.5, -2, {2, 0.5, 2}}, {5, 4, {3, 0, 5}}, {-1, 0, {1, 0, 1}}};
  // The ratio blends weighted points, while the distance is measured between positions. At x =
  // 0.25 the weights go from 1 to 3, so x = 3r / (1 + 2r), which gives r = 0.1 and not 0.25. Past
  // the end the last index comes back with ratio 0: from (2, 0) to (5, 4) the distance is 5.
  for (const auto& [x, y, place] : cases) {
    double ratio = -1;
    double distance = -1;
    const auto found = [&](int index) { return std::tuple(index, ratio, distance); };
    EXPECT_EQ(found(KLOVTPolygonUtil3D(polygon).findLocation({x, y, 0}, &ratio, &distance)), place);
    EXPECT_EQ(found(KLOVTPolygonUtil2D(flat).findLocation({x, y}, &ratio, &distance)), place);
    EXPECT_EQ(found(KLOVPolynetUtil::findNearestColumnLocation(column, 0, {x, y, 0}, &ratio, &distance)), place);
  }
  // With all points in one place there is no stretch to choose, so the answer is -1; both outputs
  // may be null.
  EXPECT_EQ(KLOVTPolygonUtil3D(along({1, 1})).findLocation({}, nullptr, nullptr), -1);
  EXPECT_TRUE(KLOVTPolygonUtil3D::isCollapsed(along({1, 1}, {1, 2}), 0.0));
}

TEST(PolynetUtil, CollapsesAndClosesEdges) {
  KLOVPolygonNetWeight3D net = netOf({along({1, 1.001, 1}, {1, 2, 4}), along({2, 3, 4}), along({5, 6, 7})});
  // No two points are more than 0.001 apart, yet 0.0012 is not enough, so the tolerance is not
  // compared with the plain distance between points. On success the row is also snapped to one
  // position, and each point keeps its weight.
  EXPECT_FALSE(KLOVPolynetUtil::isUPlgnCollapsed(net, 0, true, 0.0012));
  EXPECT_TRUE(KLOVPolynetUtil::isUPlgnCollapsed(net, 0, true, 0.002));
  EXPECT_TRUE(net[0].IsWithinTolerance(along({1, 1, 1}, {1, 2, 4}), 0.0));
  // The net has columns 0 to 2, so there is no column 3 to collapse.
  EXPECT_REPORTS(EXPECT_FALSE(KLOVPolynetUtil::collapseVPlgn(net, 3)));

  EXPECT_FALSE(KLOVPolynetUtil::isUPlgnClosed(net, 1.0) || KLOVPolynetUtil::isVPlgnClosed(net, 1.0));
  // Closing in u copies the last row over the first, making it 5, 6, 7. Closing in v then copies
  // the last column over the first, making it 7, 6, 7, and u stays closed because both end rows
  // change alike.
  KLOVPolynetUtil::snapUplgn(net);
  KLOVPolynetUtil::snapVplgn(net);
  EXPECT_TRUE(KLOVPolynetUtil::isUPlgnClosed(net, 0.0) && KLOVPolynetUtil::isVPlgnClosed(net, 0.0));
  EXPECT_TRUE(net[0].IsWithinTolerance(along({7, 6, 7}), 0.0));
}

}  // namespace
}  // namespace klov::test
