/*
 * Checks the numeric helpers, domains, linear maps, points, morphs, boxes and matrices on small
 * values that can be worked out by hand. Results without rounding are compared exactly or as
 * dumped text, the others to about 1e-15. Where a call is expected to report an error, it stands
 * inside EXPECT_REPORTS, and the value beside it is then checked for being unchanged or neutral.
 */
#include "base/KLOVBox.h"
#include "base/KLOVMatrix.h"
#include "base/KLOVMorph.h"
#include "base/KLOVResult.h"
#include "base/gk_func.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

constexpr double kPi = Gk_Def::KLOVPI;

TEST(Numbers, IncludeTheirBoundsAndRejectNaN) {
  EXPECT_TRUE(Gk_Func::equal(1.0, 1.5, 0.5));
  EXPECT_TRUE(Gk_Func::lesseq(1.5, 1.0, 0.5));
  EXPECT_FALSE(Gk_Func::equal(kNaN, kNaN, 1.0));
  EXPECT_FALSE(Gk_Func::lesseq(kNaN, 1.0, 1.0));
  EXPECT_EQ(Gk_Func::atan2(-0.0, -1.0), kPi);
  EXPECT_EQ(Gk_Func::atan2(0.0, -0.0), 0.0);
  EXPECT_EQ(Gk_Func::binCoeff(40, 20), 137846528820.0);

  // The ratio makes up for unequal weights. Here t is 2/17, so the blended weights are 30/17 and
  // 10/17, and the point lies at 10/40 = 0.25.
  const double t = Gk_Func::projectConvexRatio(0.25, 2.0, 5.0);
  const KLOVWeightPoint2D blended =
      KLOVWeightPoint2D({0, 0}, 2, true) * (1 - t) + KLOVWeightPoint2D({1, 0}, 5, true) * t;
  EXPECT_NEAR(blended[0], 0.25, 1e-15);
}

TEST(Result, KeepsTheFirstFailure) {
  KLOVResult result;
  result &= KLOVResult::NotProvided;
  result &= KLOVResult::Failure;
  result &= KLOVResult::Success;
  EXPECT_EQ(result, 0x1000005);
}

TEST(Domain, UnsetContainsNothingAndStaysUnset) {
  Gk_Domain unset;
  EXPECT_TRUE(unset.isDegenerate());
  // An unset domain contains nothing, and the lines below keep it neutral: stick hands the
  // parameter back, and a map leaves it unset. The first extend turns it into the single value [3,
  // 3].
  EXPECT_FALSE(unset.isFinite() || unset.isContained(0.0) || unset.isBoundary(0.0));
  EXPECT_EQ(unset.stick(7.0), 7.0);
  EXPECT_FALSE((-unset).apply({2.0, 1.0}).isSet());
  EXPECT_FALSE(Gk_Domain(0, 1).intersection({2, 3}).isSet());
  EXPECT_FALSE(Gk_Domain(1, 0).isContained(0.5));
  EXPECT_TRUE(unset.extend(3.0));
  EXPECT_THAT(unset, IsDomain(3, 3));
}

TEST(Domain, MapsAndWrapsParameters) {
  const Gk_Domain domain(0.1, 0.7);
  EXPECT_EQ(domain.locate(1.0), 0.7);
  // The fraction 0 must give the low end even here, where zero times an infinite length would be
  // NaN.
  EXPECT_EQ(Gk_Domain(2, kInfinity).locate(0.0), 2.0);
  EXPECT_EQ(domain.principalParam(0.7), 0.7);
  EXPECT_NEAR(domain.principalParam(-0.3), 0.3, 1e-15);
  EXPECT_TRUE(domain.isContained(domain.principalParam(1e300)));
  // The map is -10t + 1, so 0.1 goes to 0 and 0.7 to -6. A negative scale swaps the ends to keep
  // low below high.
  EXPECT_THAT(Gk_Domain(domain).apply({-10.0, 1.0}), IsDomain(-6, 0));
  EXPECT_THAT(Gk_Domain(domain).apply(domain.mapTo({2, 5})), IsDomain(2, 5));
}

TEST(LinMap, ComposesInEitherOrder) {
  const Gk_LinMap other(3, -1);
  // With false the argument runs first: 5 becomes 14, then 29. With true it runs last: 5 becomes
  // 11, then 32.
  EXPECT_EQ(Gk_LinMap(2, 1).compose(other, false).apply(5), 29);
  EXPECT_EQ(Gk_LinMap(2, 1).compose(other, true).apply(5), 32);
  EXPECT_DOUBLE_EQ(other.inverse().apply(other.apply(5)), 5);
}

TEST(Point, WeightedOnesMoveAndMeasureByPosition) {
  KLOVWeightPoint3D point({1, 2, 3}, 4, true);
  point.Transform(KLOVMorph3D(KLOVPoint3D(10, 0, 0)), false);
  EXPECT_EQ(dumpOf(point), "11 2 3 4");

  const KLOVWeightPoint3D lighter({11, 2, 3}, 1, true);
  const KLOVPoint& anyKind = lighter;
  EXPECT_EQ(anyKind.DistanceTo(point), 0.0);
  // The positions coincide, but the weights 1 and 4 differ by more than the tolerance, and this
  // comparison counts them.
  EXPECT_FALSE(anyKind.IsWithinTolerance(point, 1.0));
  EXPECT_EQ(KLOVWeightPoint3D({1, 2, 3}, 0, false)[1], 2.0);
}

TEST(Point, RefusesAnotherKindOrABadIndex) {
  KLOVPoint3D point(1, 2, 3);
  EXPECT_REPORTS(point.Add(KLOVWeightPoint2D(1.0)));
  EXPECT_REPORTS(point[3] = 9.0);
  EXPECT_EQ(dumpOf(point), "1 2 3");
}

TEST(Point, NormalizesAtEverySize) {
  // Squares of the extreme sizes overflow or lose their digits, so a plain root of the sum of
  // squares would fail there.
  for (const double size : {0x1p-1074, 1e-160, 1.0, 1e160, 1e307}) {
    EXPECT_THAT((KLOVPoint2D(3, -4) * size).Normalize(), IsNear(KLOVPoint2D(0.6, -0.8), 1e-15)) << size;
  }
  EXPECT_EQ(dumpOf(KLOVPoint3D().Normalize()), "0 0 0");
}

TEST(Point, OrthogonalizeGivesAUnitNormal) {
  EXPECT_EQ(dumpOf(KLOVPoint3D(0, 0, 1).Orthogonalize()), "1 0 0");
  for (const KLOVPoint3D& direction : {KLOVPoint3D(1, 0, 0), KLOVPoint3D(1e-9, 2e-9, -3e-9), KLOVPoint3D(5, 5, 5)}) {
    EXPECT_NEAR(direction.Orthogonalize().Length(), 1.0, 1e-15);
    EXPECT_NEAR(direction.Orthogonalize() * direction.Normalize(), 0.0, 1e-15);
  }
}

TEST(Morph, AppliesItselfFirstAndInverts) {
  const KLOVMorph3D turn(KLOVPoint3D(0, 0, 2), kPi / 2);
  const KLOVMorph3D morph = turn.multiply(KLOVMorph3D(KLOVPoint3D(1, 0, 0))).multiply(KLOVMorph3D(-2.0));
  const KLOVPoint3D point(1, 0, 1);
  // The receiver of multiply acts first: (1, 0, 1) turns to (0, 1, 1), shifts to (1, 1, 1) and
  // scales to (-2, -2, -2). A vector skips the shift.
  EXPECT_THAT(morph.mapPoint(point), IsNear(KLOVPoint3D(-2, -2, -2), 1e-15));
  EXPECT_THAT(morph.mapVector(point), IsNear(KLOVPoint3D(0, -2, -2), 1e-15));
  EXPECT_THAT(morph.inverse().mapPoint(morph.mapPoint(point)), IsNear(point, 1e-15));
  EXPECT_TRUE(morph.isMirror());
  EXPECT_EQ(morph.scaleFactor(), 2.0);
  EXPECT_REPORTS(EXPECT_THAT(KLOVMorph3D(0.0).inverse().mapPoint(point), IsNear(point, 0.0)));

  KLOVAffine2D shear;
  shear.SetColumn(1, {3, 2});
  EXPECT_THAT(shear.inverse() * (shear * KLOVPoint2D(5, 7)), IsNear(KLOVPoint2D(5, 7), 1e-15));
}

TEST(Box, TellsEmptyFromOnePoint) {
  KLOVBox3D box;
  EXPECT_FALSE(box.Contains({}));
  box.ExtendTo({1, 2, 3});
  box.ExtendTo({2, 1, 3});
  EXPECT_EQ(dumpOf(box.low()) + ", " + dumpOf(box.high()), "1 1 3, 2 2 3");
  // The point misses the box by 3 in x, 0 in y and 4 in z, which gives 5.
  EXPECT_EQ(box.DistanceTo({-2, 1.5, 7}), 5.0);
  box.Reset();
  EXPECT_TRUE(box.IsEmpty());
}

TEST(Matrix, CopiesItsElementsAndChecksBothIndices) {
  KLOVMatrixOfdouble matrix(2, 3);
  const KLOVMatrixOfdouble copy = matrix;
  matrix.elem(0, 2) = 5.0;
  EXPECT_EQ(copy.elem(0, 2), 0.0);
  EXPECT_EQ(matrix.transpose().elem(2, 0), 5.0);
  // Column 3 of row 0 would be element (1, 0) in storage by rows, so the next check looks there
  // for a stray write.
  EXPECT_REPORTS(matrix.elem(0, 3) = 1.0);
  EXPECT_EQ(matrix.elem(1, 0), 0.0);
}

TEST(Checks, NameTheSourceFileWithoutFolderOrExtension) {
  const ReportLog log;
  // The comma keeps the failing call and __LINE__ on one source line, so the two numbers can be
  // compared.
  const int line = (detail::fail(), __LINE__);
  ASSERT_EQ(log.entries().size(), 1U);
  EXPECT_EQ(log.entries()[0].source, "base_test");
  EXPECT_EQ(log.entries()[0].line, line);
}

}  // namespace
}  // namespace klov::test
