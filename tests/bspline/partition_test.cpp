/*
 * Tests the knot partition, which keeps distinct breaks with multiplicities instead of a flat list
 * of knots. The first tests read partitions from flat and paired input and refuse damaged input.
 * The next ones convert between knot and break indices, list the knots, and edit partitions, where
 * a plain copy sees the edits and a Copy() does not. The last test unrolls periodic curves over
 * more periods, compares them with the original shape and cuts them back.
 */
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using testing::ElementsAre;

constexpr double kTol = Gk_Def::FuzzKnot;
const Breaks kCubic = {{0, 3}, {0.5, 1}, {1, 3}};

Breaks fromFlat(const std::vector<double>& knots, bool dropEnds) {
  return breaksOf({3, knots.data(), static_cast<int>(knots.size()), dropEnds, kTol});
}

Breaks fromBreaks(const std::vector<double>& values, const std::vector<int>& mults) {
  return breaksOf(
      {3, values.data(), static_cast<int>(values.size()), mults.data(), static_cast<int>(mults.size()), true, kTol});
}

TEST(Partition, ReadsBothFormsOfAKnotVector) {
  // An end knot is held with multiplicity equal to the degree. Input that repeats it degree + 1
  // times needs the dropping of one knot at either end; the next line already has three and does
  // not.
  EXPECT_EQ(fromFlat({0, 0, 0, 0, 0.5, 1, 1, 1, 1}, true), kCubic);
  EXPECT_EQ(fromFlat({0, 0, 0, 0.5, 1, 1, 1}, false), kCubic);
  EXPECT_EQ(fromFlat({2, 2, 2}, false), (Breaks{{2, 3}}));
  // Knots within the tolerance become one break, even where they run slightly backwards.
  EXPECT_EQ(fromFlat({0, 500, 500 + 1e-8, 500 - 1e-8, 1000}, false), (Breaks{{0, 1}, {500, 3}, {1000, 1}}));
  EXPECT_EQ(fromBreaks({0, 0.5, 1}, {4, 1, 4}), kCubic);
  // Dropping the end knot takes the only knot at 0, so that break disappears.
  EXPECT_EQ(fromBreaks({0, 1}, {1, 4}), (Breaks{{1, 3}}));
  // Repeated values add up: 1 + 0 at 0.5, and 2 + 2 less the dropped knot at 1.
  EXPECT_EQ(fromBreaks({0, 0.5, 0.5, 1, 1}, {4, 1, 0, 2, 2}), (Breaks{{0, 3}, {0.5, 1}, {1, 3}}));
}

TEST(Partition, RefusesDamagedKnots) {
  for (const std::vector<double>& knots : {std::vector<double>{0, 2, 1}, {0, kNaN, 1}, {0, 1, kInfinity}}) {
    EXPECT_REPORTS(EXPECT_EQ(fromFlat(knots, false), Breaks()));
    EXPECT_REPORTS(EXPECT_EQ(fromBreaks(knots, {2, 1, 2}), Breaks()));
  }
  EXPECT_REPORTS(EXPECT_EQ(fromFlat({0}, true), Breaks()));
  EXPECT_REPORTS(EXPECT_EQ(fromBreaks({0, 1, 2}, {2, -1, 2}), Breaks()));
  // Each multiplicity fits an int, but their sum of 4,000,000,000 does not.
  EXPECT_REPORTS(EXPECT_EQ(fromBreaks({0, 1}, {2'000'000'000, 2'000'000'000}), Breaks()));
  // With fewer multiplicities than values, the mismatch is reported and the pairs that do exist
  // are still used.
  EXPECT_REPORTS(EXPECT_EQ(fromBreaks({0, 1, 2}, {4, 4}), (Breaks{{0, 3}, {1, 3}})));
  EXPECT_REPORTS(Gk_Partition(3, nullptr, 2, nullptr, 2, false, kTol));
}

TEST(Partition, IndexesKnotsAndFindsTheDomain) {
  // The flat knots are -2, -1, 0, 0, 1, 2, 3, 3. A cubic's domain runs from the third knot to the
  // third from the end, so from 0 to 2.
  const Gk_Partition knots = partitionOf(3, {{-2, 1}, {-1, 1}, {0, 2}, {1, 1}, {2, 1}, {3, 2}});
  EXPECT_THAT(knots.domain(), IsDomain(0, 2));
  EXPECT_FALSE(knots.isClamped(true));
  EXPECT_EQ(knots.knotIndex(2), 3);

  // A break's knot index is that of its last knot. Knot 2 is the first of the two zeros, one
  // before knot 3, hence the offset -1.
  int offset = 0;
  EXPECT_EQ(knots.breakIndex(2, &offset), 2);
  EXPECT_EQ(offset, -1);
  // Steps j knots from the last knot of break 2 and gives the break reached. Before the first knot
  // the answer is -1, while past the end it stays at the last break, 5.
  const auto jth = [&](int j) { return knots.jthKnotIndexFromIthBreakPoint(2, j); };
  EXPECT_THAT((std::array{jth(-4), jth(-3), jth(-1), jth(0), jth(1), jth(9)}), ElementsAre(-1, 0, 2, 2, 3, 5));
  // Blends the averages of three consecutive knots: (-1 + 0 + 0) / 3 for point 1 and (0 + 0 + 1) /
  // 3 for point 2.
  EXPECT_DOUBLE_EQ(knots.guessKnotCPData(1, 0.25), 0.75 * (-1.0 / 3) + 0.25 * (1.0 / 3));

  EXPECT_TRUE(knots.isValid());
  EXPECT_FALSE(partitionOf(1, {{0, 1}, {1, 1}}).isValid());
  // Triple breaks are too many for degree 1.
  EXPECT_FALSE(partitionOf(1, kCubic).HasValidKnotMultiplicities());
}

TEST(Partition, ListsItsKnots) {
  const Gk_Partition cubic = partitionOf(3, kCubic);
  EXPECT_THAT(cubic.knotList(true).elements(), ElementsAre(0, 0, 0, 0, 0.5, 1, 1, 1, 1));
  EXPECT_THAT(cubic.knotIntrvls(false).elements(), ElementsAre(0, 0, 0.5, 0.5, 0, 0));
  EXPECT_EQ(dumpOf(cubic), "#Gk_Partition : 3\n#   0 3\n#   0.5 1\n#   1 3\n\n");

  KLOVDynamicArray<double> values;
  KLOVDynamicArray<int> mults;
  cubic.breakMultList(values, mults, false, true);
  EXPECT_THAT(mults.elements(), ElementsAre(4, 1, 4));
  partitionOf(2, {{0, 2}, {1, 1}, {2, 1}, {3, 2}}).breakMultList(values, mults, true, false);
  EXPECT_THAT(values.elements(), ElementsAre(-2, 0, 1, 2, 3, 5));
  EXPECT_THAT(mults.elements(), ElementsAre(1, 2, 1, 1, 2, 1));
}

TEST(Partition, SearchSnapsTheNearestBreakpoint) {
  Gk_Partition knots = partitionOf(1, {{0, 1}, {1, 1}, {1.1, 1}, {2, 1}}, 0.1);
  int index = 0;
  EXPECT_FALSE(knots.bsearch(1.5, &index));
  EXPECT_EQ(index, 3);
  // Both 1 and 1.1 are within 0.1 of 1.08, and the nearer one wins. The search also changes the
  // partition: the break found moves to 1.08.
  EXPECT_TRUE(knots.bsearch(1.08, &index));
  EXPECT_EQ(index, 2);
  // Lands on the break at 2, moves it to 1.95 and adds to its multiplicity: 1 + 2 = 3.
  EXPECT_EQ(knots.insert(1.95, 2), 3);
  EXPECT_EQ(knots.insert(0.5, 1), 1);
  EXPECT_EQ(breaksOf(knots), (Breaks{{0, 1}, {0.5, 1}, {1, 1}, {1.08, 1}, {1.95, 3}}));
  EXPECT_EQ(knots.knotIndex(4), 6);
}

TEST(Partition, EditsReachCopiesAndKeepTheCounts) {
  Gk_Partition knots = partitionOf(3, kCubic);
  const Gk_Partition shared = knots;
  const Gk_Partition independent = knots.Copy();
  // Where breaks coincide the larger multiplicity stays, 3 at 0 and 2 near 0.5, and the break
  // takes the incoming value.
  knots.merge(partitionOf(3, {{-1, 1}, {0, 1}, {0.25, 1}, {0.5 + 1e-11, 2}}));
  knots.remove(0);
  knots.reverse();
  EXPECT_EQ(breaksOf(shared), (Breaks{{-1, 3}, {-0.5 - 1e-11, 2}, {-0.25, 1}, {0, 3}}));
  EXPECT_EQ(shared.knotIndex(2), 5);
  EXPECT_EQ(breaksOf(independent), kCubic);

  knots.raiseDegree();
  // Raising the degree adds one knot at each of the four breaks: 9 + 4 = 13.
  EXPECT_EQ(knots.n_knots(), 13);
  knots.reparametrize({0.1, 0.7});
  EXPECT_TRUE(knots.domain().isSame({0.1, 0.7}, 0.0));
  const Breaks mapped = breaksOf(knots);
  const double mappedTol = knots.knotTol();
  EXPECT_REPORTS(knots.apply({-2, 0}));
  EXPECT_EQ(breaksOf(knots), mapped);
  EXPECT_EQ(knots.knotTol(), mappedTol);
  // The added breaks have multiplicity zero, so they divide the span without adding knots.
  EXPECT_EQ(breaksOf(partitionOf(2, {{0, 2}, {3, 2}}).ensureNumBreaks(5)), (Breaks{{0, 2}, {1, 0}, {2, 0}, {3, 2}}));
  // Two breakpoints a rounding step apart have no room between them.
  const double far = 1e17;
  const double next = std::nextafter(far, kInfinity);
  EXPECT_EQ(breaksOf(partitionOf(2, {{far, 2}, {next, 2}}).ensureNumBreaks(5)), (Breaks{{far, 2}, {next, 2}}));
}

TEST(Periodic, UnrollingContinuesTheShapeAndCutsBack) {
  std::vector<Named<KLOVBSplineDef3D>> curves = sampleCurves();
  curves.push_back({"far from the origin", makeCurve({3, 3, Ends::ClampedPeriodic}, false)});
  curves.back().shape.apply({1.0, 1e7});
  for (const auto& [name, curve] : curves) {
    if (!curve.isPeriodic()) continue;
    SCOPED_TRACE(name);
    const int p = curve.degree();
    // Counts the points that do not repeat. A cubic with knots -1, 0, 0, 1, 3, 4, 4, 5 has six
    // points and a double start, giving 2 - 3 + 6 - 1 = 4.
    const int perPeriod = curve.knots().mltp(curve.knots().begin()) - p + curve.controlPoints().size() - 1;
    KLOVBSplineDef3D unrolled = curve.Copy();
    unrolled.knots().makePeriodic(perPeriod);
    unrolled.controlPoints().makePeriodic(p, perPeriod);

    const Gk_Domain period = curve.domain();
    EXPECT_TRUE(unrolled.domain().isInside(period));
    for (const double t : sampleParameters(unrolled)) {
      // The tolerance grows with the parameter, since rounding near 1e7 is far coarser than near
      // zero.
      EXPECT_THAT(unrolled.eval(t), IsNear(curve.eval(period.principalParam(t)), 1e-12 + 1e-14 * std::abs(t)));
    }

    int front = 0;
    int back = 0;
    // The knots report how many were cut at either end, and the control points must lose the same
    // numbers to stay matched.
    unrolled.knots().makeOpen(period.low(), period.high(), &front, &back);
    unrolled.controlPoints().makeOpen(front, back);
    EXPECT_EQ(dumpOf(unrolled), dumpOf(curve));
  }
}

}  // namespace
}  // namespace klov::test
