/*
 * Checks the knot removal and smoothing of surface nets, where a knot takes a whole row or column
 * of control points with it. The nets come from one reproducible pattern of bumps, so the expected
 * result of a removal can be built directly by naming the rows and columns that remain. The
 * operations run through edited(), which also checks that another holder of the net sees no
 * change, and the transposed net is used to put the other direction through the same cases.
 */
#include <functional>
#include <vector>

#include "bspline/repair/gk_bsplnetdiscutil.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Util = Gk_BSplNetDiscUtil;
using Edit = std::function<void(Util&)>;
using Indices = std::vector<int>;

// These three partitions differ only in the knot at 1, which occurs two, three or one times.
// Removing one occurrence turns kJump into kJoint and kJoint into kSmooth, while the number of
// points drops from 6 to 5 to 4.
const Gk_Partition kJoint = partitionOf(2, {{0, 2}, {1, 2}, {3, 2}});
const Gk_Partition kJump = partitionOf(2, {{0, 2}, {1, 3}, {3, 2}});
const Gk_Partition kSmooth = partitionOf(2, {{0, 2}, {1, 1}, {3, 2}});
const Gk_Partition kPolyline = partitionOf(1, {{0, 1}, {1, 2}, {3, 1}});
const Gk_Partition kSegment = partitionOf(1, {{0, 1}, {3, 1}});

/// The given rows and columns of one endless, bumpy net.
KLOVBSplineNetDef3D netOf(const Gk_Partition& u, const Gk_Partition& v, Indices rows = {}, Indices columns = {}) {
  while (std::ssize(rows) < u.n_points()) rows.push_back(static_cast<int>(rows.size()));
  while (std::ssize(columns) < v.n_points()) columns.push_back(static_cast<int>(columns.size()));
  // Missing row or column numbers have been filled in from 0 upwards, so an empty list stands for
  // the full net.
  KLOVPolynetWeightPoint3D net(u.n_points(), v.n_points());
  for (int i = 0; i < net.size(); ++i) {
    for (int j = 0; j < net.columnCount(); ++j) {
      // The seed depends on the row and column numbers, not on the position in this net. With rows
      // {0, 1, 3, 4, 5}, position 2 in column 1 has seed 301, the same as row 3 of the full net.
      const KLOVPoint3D bump = Random(rows[i] * 100 + columns[j]).point(0.3);
      net[i][j] = {KLOVPoint3D(rows[i], columns[j], 0.0) + bump, 1.0, true};
    }
  }
  // The partitions above serve many nets, so each net gets its own copies.
  return {u.Copy(), v.Copy(), net, false, false};
}

KLOVBSplineNetDef3D edited(const KLOVBSplineNetDef3D& holder, const Edit& operation) {
  const std::string before = dumpOf(holder);
  KLOVBSplineNetDef3D net = holder;
  Util util(&net, Gk_Def::FuzzPos);
  operation(util);
  EXPECT_EQ(dumpOf(holder), before);
  return net;
}

TEST(NetRepair, RemovesKnotsWithTheirRowsOrColumns) {
  KLOVBSplineNetDef3D rationalInU = netOf(kJump, kJump);
  // Row 1 gets weight 2 along its whole length, so weights differ from row to row but not from
  // column to column. Knots may then go in v, taking column 2 with them, while the jump in u has
  // to stay.
  KLOVBSplineNetDef3D stillRational = netOf(kJump, kJoint, {}, {0, 1, 3, 4, 5});
  for (KLOVBSplineNetDef3D* net : {&rationalInU, &stillRational}) net->controlPoint(1) *= 2.0;
  const struct {
    const char* name;
    Edit operation;
    KLOVBSplineNetDef3D net, expected;
  } cases[] = {
      {"jump", &Util::makeG0KnotRemoval, netOf(kJump, kJoint), netOf(kJoint, kJoint, {0, 1, 3, 4, 5})},
      {"joints", &Util::makeG1, netOf(kJoint, kJoint), netOf(kSmooth, kSmooth, {0, 1, 3, 4}, {0, 1, 3, 4})},
      {"joint", &Util::makeG1KnotRemoval, netOf(kJoint, kJump), netOf(kSmooth, kJump, {0, 1, 3, 4})},
      {"rational", &Util::makeG0KnotRemoval, rationalInU, stillRational},
      {"degree 1", &Util::makeG0KnotRemoval, netOf(kPolyline, kJoint), netOf(kPolyline, kJoint)},
      {"polyline", &Util::removeFirstOrderKnots, netOf(kPolyline, kJoint), netOf(kSegment, kJoint, {0, 3})},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(dumpOf(edited(test.net, test.operation)), dumpOf(test.expected));
    EXPECT_EQ(dumpOf(edited(test.net.transpose(), test.operation)), dumpOf(test.expected.transpose()));
  }
}

TEST(NetRepair, TweakMakesJointsC1AndTheirCrossingFlat) {
  const KLOVBSplineNetDef3D source = netOf(kJoint, kJoint);
  const KLOVBSplineNetDef3D net = edited(source, &Util::makeG1BezFootTweak);
  for (const double t : {0.0, 0.4, 1.0, 2.5}) {
    // Compares the slope just before the joint with the slope at the joint, which belongs to the
    // next piece. The step of 1e-9 is why the tolerance cannot be tighter.
    EXPECT_THAT(net.evalDeriv({1 - 1e-9, t}, 1).elem(1, 0), IsNear(net.evalDeriv({1, t}, 1).elem(1, 0), 1e-7));
    EXPECT_THAT(net.evalDeriv({t, 1 - 1e-9}, 1).elem(0, 1), IsNear(net.evalDeriv({t, 1}, 1).elem(0, 1), 1e-7));
  }
  const auto at = [&](int i, int j) { return source.controlPoint(i, j).GetCoords(); };
  // The plane is spanned by the source's neighbours across the crossing and passes through the
  // crossing point itself. The nine tweaked points around it must lie in that plane.
  const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(at(3, 2) - at(1, 2), at(2, 3) - at(2, 1));
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR((net.controlPoint(i, j).GetCoords() - at(2, 2)) * normal, 0.0, 1e-13);
  }
}

TEST(NetRepair, TweakClosesOnlyASeamThatIsSmoothAllAlong) {
  for (const bool kinked : {false, true}) {
    KLOVBSplineNetDef3D net = netOf(kSmooth, kSegment);
    net.setPeriodicFlag(true);
    // Puts the seam row halfway between its neighbours: smooth in direction, but not where the
    // spans 1 and 2 want it, so a tweak still has to move it.
    net.controlPoint(0) = (net.controlPoint(1) + net.controlPoint(2)) / 2.0;
    // A single misplaced point is enough to make the whole seam count as kinked, and then none of
    // it may move.
    if (kinked) net.controlPoint(0, 1) = {};
    KLOVBSplineNetDef3D across = net.transpose();
    EXPECT_EQ(Util(&net, 1e-6).isG1AtUSeam(), !kinked);
    EXPECT_EQ(Util(&across, 1e-6).isG1AtVSeam(), !kinked);
    EXPECT_FALSE(Util(&across, 1e-6).isG1AtUSeam());

    KLOVBSplineNetDef3D expected = net.Copy();
    for (const int end : {0, 3}) {
      // The first span is 1 long and the last is 2, so the neighbour on the first span counts
      // twice as much.
      if (!kinked) expected.controlPoint(end) = (net.controlPoint(1) * 2.0 + net.controlPoint(2)) / 3.0;
    }
    EXPECT_THAT(edited(net, &Util::makeG1BezFootTweak), HasShapeOf(expected, 1e-14));
    EXPECT_THAT(edited(across, &Util::makeG1BezFootTweak).transpose(), HasShapeOf(expected, 1e-14));
  }
}

TEST(NetRepair, LeavesNullEmptyAndRaggedNetsAlone) {
  KLOVBSplineNetDef3D ragged = netOf(kJump, kJoint);
  // Shortens one row only, so the rows no longer agree in length. The net must then be reported
  // and left alone.
  ragged.controlPoint(3).endShrink(4);
  for (const auto operation : {&Util::makeG0KnotRemoval, &Util::makeG1, &Util::removeFirstOrderKnots}) {
    (Util(nullptr, 1.0).*operation)();
    EXPECT_EQ(edited({}, operation).uSize(), 0);
    EXPECT_REPORTS(EXPECT_EQ(dumpOf(edited(ragged, operation)), dumpOf(ragged)));
  }
}

}  // namespace
}  // namespace klov::test
