/*
 * Tests the value types of the polynomial code and the functions that compute with them. Two
 * templates drive the block types through a pointer to their data member: one checks deep copies
 * and moves, the other that the number of values follows the public counts. The remaining tests
 * cover point arithmetic, bad arguments, counting functions and the meeting of two lines. Bad
 * input is mostly expected to be reported and answered with a neutral value, such as zero or a
 * null array.
 */
#include <climits>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <utility>

#include "arc_helpers.h"
#include "polynomial/glib_util_module.h"
#include "polynomial/glib_utilities.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Callers read, write and pass on these fields as plain arrays.
static_assert(std::is_same_v<decltype(GLIB_Point_Array::data), double*>);
static_assert(std::is_same_v<decltype(GLIB_Bez_CntrPts::pts), double*>);
static_assert(std::is_same_v<decltype(GLIB_Bez_CntrMat::pts), double*>);

/// Copies, assignments and moves of `block` give each holder values of its own, freed once.
template <class Block>
void expectOwnValues(const Block& block, double* Block::*field) {
  const std::span<const double> values = block.values();
  const std::vector<double> before(values.begin(), values.end());
  ASSERT_GE(before.size(), 2u);
  Block copy = block;
  EXPECT_NE(copy.*field, block.*field);
  (copy.*field)[1] = -1.0;
  EXPECT_THAT(block.values(), ElementsAreArray(before));
  // Starts out holding -1 in element 1, so the assignment must replace values that are already
  // there.
  Block assigned = copy;
  assigned = block;
  EXPECT_THAT(assigned.values(), ElementsAreArray(before));
  // The address shows that a move hands over the array itself and leaves null behind.
  const double* const held = copy.*field;
  Block moved = std::move(copy);
  EXPECT_EQ(moved.*field, held);
  EXPECT_EQ(copy.*field, nullptr);
  EXPECT_TRUE(copy.values().empty());
  copy = std::move(moved);
  EXPECT_EQ((copy.*field)[1], -1.0);
}

TEST(PolynomialBlocks, OwnTheirValuesAndCopyThemDeeply) {
  const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  GLIB_Point_Array array(2, 3);
  std::copy_n(values, 6, array.data);
  expectOwnValues(array, &GLIB_Point_Array::data);
  // Degree 2 in two dimensions takes (2 + 1) · 2 = 6 values; the net below takes 2 · 2 · 3 = 12,
  // the whole array.
  expectOwnValues(GLIB_Bez_CntrPts(2, 2, values), &GLIB_Bez_CntrPts::pts);
  expectOwnValues(GLIB_Bez_CntrMat(1, 1, 3, values), &GLIB_Bez_CntrMat::pts);

  // The fields hand the values on to whatever takes a pointer to them.
  const GLIB_PP_Arc arc(2, 0, 1, false, array.dim, array.data);
  // The unique_ptr frees the arc's points at the end of this declaration, so the constructor has
  // to copy them.
  const GLIB_Bez_CntrPts points(arc.GetDegree(), arc.GetDim(),
                                std::unique_ptr<GLIB_Bez_CntrPts>(arc.GetBezCntrPts(0))->pts);
  EXPECT_EQ(GLIB_PP_Arc(0, 1, false, points).Eval(0.3), arc.Eval(0.3));
}

/// Frees the values of `block`, raises one of its counts with `raise` and gives it a new array of 1, 2, 3, … of the
/// `size` that the counts now say, as its callers do. The allocator tends to hand the freed address straight back, and
/// that must not matter.
template <class Block, class Raise>
void expectRaisedCountsRead(Block& block, double* Block::*field, Raise raise, std::size_t size) {
  // The field is nulled so that the block's destructor does not free the old array a second time.
  delete[] std::exchange(block.*field, nullptr);
  raise(block);
  EXPECT_TRUE(block.values().empty());
  block.*field = new double[size];
  std::iota(block.*field, block.*field + size, 1.0);
  std::vector<double> expected(size);
  std::iota(expected.begin(), expected.end(), 1.0);
  EXPECT_THAT(block.values(), ElementsAreArray(expected));
  EXPECT_THAT(Block(block).values(), ElementsAreArray(expected));
}

TEST(PolynomialBlocks, HoldAsManyValuesAsTheirCountsSay) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    GLIB_Point_Array array(1, 2);
    expectRaisedCountsRead(
        array, &GLIB_Point_Array::data, [](auto& a) { a.count = 3; }, 3);
    GLIB_Bez_CntrPts points(1, 1, nullptr);
    expectRaisedCountsRead(
        points, &GLIB_Bez_CntrPts::pts, [](auto& p) { p.degree = 2; }, 3);
    EXPECT_EQ(GLIB_Bez_CntrPts(points).GetPoint(2), glibPoint({3}));
    // Raising uDeg from 0 to 1 doubles the net from 1 · 2 · 1 to 2 · 2 · 1 = 4 values.
    GLIB_Bez_CntrMat net(0, 1, 1, nullptr);
    expectRaisedCountsRead(
        net, &GLIB_Bez_CntrMat::pts, [](auto& n) { n.uDeg = 1; }, 4);
  }

  // A lowered count hides the values past it; values that are gone are not read.
  GLIB_Bez_CntrPts points = bezierPoints({{1, 2}, {3, 4}, {5, 6}});
  points.degree = 1;
  EXPECT_EQ(points.values().size(), 4u);
  EXPECT_REPORTS(EXPECT_EQ(points.GetPoint(2), GLIB_Point(2)));
  EXPECT_REPORTS(EXPECT_FALSE(points.SetPoint(glibPoint({1, 1}), 2)));
  // The arc has to end at the second point; reading the hidden (5, 6) as well would make it end
  // there.
  EXPECT_EQ(GLIB_PP_Arc(0, 1, false, points).Eval(1), glibPoint({3, 4}));
  delete[] std::exchange(points.pts, nullptr);
  EXPECT_TRUE(GLIB_Bez_CntrPts(points).values().empty());
  EXPECT_REPORTS(EXPECT_EQ(points.GetPoint(0), GLIB_Point(2)));
  EXPECT_REPORTS(GLIB_PP_Arc(0, 1, false, points));
}

TEST(PolynomialPoint, ComputesAndCopiesDeeplyInAnyDimension) {
  for (const int n : {1, 4, 5, 9}) {
    SCOPED_TRACE(n);
    GLIB_Point a = glibPoint(std::vector<double>(n, 2.0));
    const GLIB_Point b = a;
    a[n - 1] = 5.0;
    // Only the last coordinate differs: n - 1 products of 2 · 2 plus 5 · 2 make 4n + 6, and the
    // difference has the single entry 3.
    EXPECT_EQ(a * b, 4.0 * n + 6.0);
    EXPECT_EQ((a - b).Length(), 3.0);
    EXPECT_EQ(((a + 2.0 * b) / 3.0)[n - 1], 3.0);
    a.Normalize();
    EXPECT_NEAR(a.Length(), 1.0, 1e-15);
    // Changing the dimension clears the coordinates, and normalizing a zero vector leaves it zero
    // instead of dividing by its length.
    a.setDim(3);
    a.Normalize();
    EXPECT_THAT(a.coords(), ElementsAre(0, 0, 0));
  }
  EXPECT_EQ(GLIB_Point::VectorProduct(glibPoint({1, 0, 0}), glibPoint({0, 1, 0})), glibPoint({0, 0, 1}));
  // Equality has a tolerance that admits 1e-6 but not 1.5e-6, and it also applies where EXPECT_EQ
  // compares points.
  EXPECT_TRUE(glibPoint({0, 0}) == glibPoint({0, 1e-6}));
  EXPECT_TRUE(glibPoint({0, 0}) != glibPoint({0, 1.5e-6}));
  EXPECT_EQ(glibPoint({1, 2}).getGkPt2()[1], 2.0);
  EXPECT_EQ(glibPoint({1, 2}).getGkPt3().Length() + glibPoint({1, 2, 3}).getGkPt2().Length(), 0.0);

  // The arguments run uMin, vMin, uMax, vMax.
  const GLIB_UVBox box(0, 1, 2, 3);
  EXPECT_THAT((std::vector{box.uMin, box.uMax, box.vMin, box.vMax}), ElementsAre(0, 2, 1, 3));
}

TEST(PolynomialValues, ReportBadDataAndGoOn) {
  GLIB_Point flat = glibPoint({1, 2});
  const GLIB_Point deep = glibPoint({1, 2, 3});
  EXPECT_REPORTS(flat[2] = 7.0);
  EXPECT_REPORTS(flat += deep);
  EXPECT_REPORTS(EXPECT_EQ(deep * flat, 0.0));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_Point::VectorProduct(flat, deep), GLIB_Point(3)));
  EXPECT_THAT(flat.coords(), ElementsAre(1, 2));
  EXPECT_REPORTS(GLIB_Shared::SetTol(kNaN));
  EXPECT_EQ(GLIB_Shared::GetTol(), 0.001);
  EXPECT_REPORTS(EXPECT_EQ(GLIB_Point(-1).GetDim(), 0));
  EXPECT_REPORTS(EXPECT_EQ(GLIB_Point_Array(-2, -2).data, nullptr));
  // (INT_MAX + 1)² · 3 is 3 · 2^62, more than a signed 64-bit count can hold, so no array may
  // result.
  EXPECT_REPORTS(EXPECT_EQ(GLIB_Bez_CntrMat(INT_MAX, INT_MAX, 3, nullptr).pts, nullptr));

  GLIB_Bez_CntrPts points = bezierPoints({{1, 2}, {3, 4}});
  EXPECT_FALSE(points.SetPoint(deep, 0));
  EXPECT_REPORTS(EXPECT_FALSE(points.SetPoint(flat, 2)));
  EXPECT_REPORTS(EXPECT_EQ(points.GetPoint(-1), GLIB_Point(2)));
  EXPECT_THAT(std::span(points.pts, 4), ElementsAre(1, 2, 3, 4));
}

TEST(PolynomialCounting, IsExactUpToTheLimitOfAnInt) {
  EXPECT_EQ(BinomialCoeff(7, 3), 35);
  EXPECT_EQ(BinomialCoeffRec(8, 3), 56);
  EXPECT_EQ(BinomialCoeff(33, 16), 1166803110);
  EXPECT_EQ(BinomialCoeff(INT_MAX, INT_MAX), 1);
  // C(34, 17) is 2333606220, past INT_MAX = 2147483647, whereas C(33, 16) above still fits.
  EXPECT_REPORTS(EXPECT_EQ(BinomialCoeff(34, 17), 0));
  EXPECT_REPORTS(EXPECT_EQ(BinomialCoeff(2, 3), 0));
  EXPECT_EQ(FallingFactorial(5, 0), 1);
  EXPECT_EQ(FallingFactorial(5, 3), 60);
  EXPECT_REPORTS(EXPECT_EQ(FallingFactorial(INT_MAX, INT_MAX), 0));
}

TEST(LineIntersection, FindsTrueMeetingsWhateverTheDirectionsLengths) {
  // The first line is the x-axis from the origin, so at stretch 1 t1 is the x of the meeting. In
  // the oblique case (0, -1) + 1.25 · (0.6, 0.8) = (0.75, 0).
  const struct {
    const char* name;
    KLOVPoint3D origin, direction;
    bool meets;
    double t1, t2;
  } cases[] = {
      {"oblique", {0, -1, 0}, {0.6, 0.8, 0}, true, 0.75, 1.25},
      {"square", {1, -1, 0}, {0, 1, 0}, true, 1, 1},
      {"dot product 1", {0, 0, -2}, {1, 0, 1}, true, 2, 2},
      {"short direction", {1, -1, 0}, {0, 1e-6, 0}, true, 1, 1e6},
      {"skew", {1, -1, 5}, {0, 1, 0}, false, 0, 0},
      {"parallel", {0, 1, 0}, {-30, 1e-4, 0}, false, 0, 0},
      {"no direction", {1, 0, 0}, {0, 0, 0}, false, 0, 0},
      // Lines are parallel up to an angle of √(2·1e-5), whatever the lengths of their directions.
      {"1e-3 from parallel", {0, -1, 0}, {1, 1e-3, 0}, false, 0, 0},
      {"1e-3 from parallel, long", {0, -1, 0}, {-1e3, -1, 0}, false, 0, 0},
      {"1e-2 from parallel", {0, -1, 0}, {1, 1e-2, 0}, true, 100, 100},
      {"1e-2 from parallel, short", {0, -1, 0}, {1e-3, 1e-5, 0}, true, 100, 1e5},
  };
  // Both directions stretched alike: the lines stay the same, and each parameter shrinks by the stretch.
  for (const double stretch : {1.0, 1e100, 1e150, 1e-100}) {
    // For unit directions a squared length at stretch 1e150 is 1e300 and still fits a double, but
    // the product of two overflows; at 1e-100 that product underflows to zero.
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", directions times " << stretch);
      // Starts at 9 so that a pair that does not meet shows whether both parameters are set to 0.
      double t1 = 9.0;
      double t2 = 9.0;
      GLIB_Point meet(3);
      EXPECT_EQ(Intersect3DLines(GLIB_Point(3), glibPoint({stretch, 0, 0}), c.origin, GLIB_Point(c.direction) * stretch,
                                 &t1, &t2, &meet),
                c.meets);
      if (stretch == 1.0) {
        EXPECT_DOUBLE_EQ(t1, c.t1);
        EXPECT_DOUBLE_EQ(t2, c.t2);
      } else {
        EXPECT_NEAR(t1 * stretch, c.t1, 1e-14 * std::abs(c.t1));
        EXPECT_NEAR(t2 * stretch, c.t2, 1e-14 * std::abs(c.t2));
      }
      // The point itself does not move with the stretch, and it is the zero point where nothing
      // meets.
      EXPECT_EQ(meet, glibPoint({c.t1, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace klov::test
