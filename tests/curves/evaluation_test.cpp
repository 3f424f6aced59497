// What holds for every kind of curve, shared or not.

#include "curve_fixtures.h"
#include "support/allocations.h"
#include "support/models.h"

using namespace klov::test;
using namespace klov::detail;

namespace {

// Scale and shift: the identity, a stretch, and a negative scale that runs the curve backwards,
// which flips the sign of its odd derivatives.
const Gk_LinMap kMaps[] = {{1, 0}, {2.5, -1}, {-0.4, 3}};

// Checks order k against the central difference of order k − 1, taken 1e-6 to either side of `t`,
// so an error in one order shows up against its neighbour. The curve must be smooth across that
// step. The tolerance of 1e-5 leaves room for the rounding that the division by 2e-6 magnifies.
template <int N>
void expectDerivativesOfEval(const BaseCurveOf<N>& curve, double t) {
  constexpr double kStep = 1e-6;
  CurveDerivativesOf<N> before(6), after(6);
  curve.eval(t - kStep, &before);
  curve.eval(t + kStep, &after);
  for (int size = 1; size <= 6; ++size) {
    // The record has exactly `size` entries, filled beforehand with a derivative from another
    // parameter, so that an entry which `eval` leaves unwritten does not pass for a computed one.
    CurveDerivativesOf<N> record(KLOVDynamicArray<PointOf<N>>(size, before[1]));
    EXPECT_THAT(curve.eval(t, &record), IsNear(curve.eval(t, nullptr), 1e-14));
    EXPECT_THAT(record.location(), IsNear(curve.eval(t, nullptr), 1e-14));
    for (int k = 1; k < size; ++k) {
      EXPECT_THAT(record[k], IsNear((after[k - 1] - before[k - 1]) / (2 * kStep), 1e-5)) << k << " of " << size;
    }
  }
}

/// `make` gives a new base curve each time, which is smooth at `t`.
template <int N, class Make>
void expectDerivativesSharedOrNot(Make make, double t) {
  const KLOVHandle<BaseCurveOf<N>> base = make();
  expectDerivativesOfEval<N>(*base, t);
  for (const Gk_LinMap& map : kMaps) {
    // The shared curve gets a base of its own from `make`, apart from the one it is compared with.
    const auto shared = share(KLOVHandle<BaseCurveOf<N>>(make()), map);
    // The two kinds use their map in opposite directions: a shared space curve applies it to reach
    // the base's parameter, a shared plane curve inverts it. With {2.5, -1} and t = 0.7, s is 0.68
    // in space and 0.75 in the plane.
    const double s = N == 3 ? map.invert(t) : map.apply(t);
    EXPECT_THAT(shared->eval(s, nullptr), IsNear(base->eval(t, nullptr), 1e-12));
    expectDerivativesOfEval<N>(*shared, s);
  }
}

TEST(Curves, DerivativesMatchFiniteDifferences) {
  for (const auto& sample : sampleCurves()) {
    SCOPED_TRACE(sample.name);
    const double t = sampleParameters(sample.shape.knots())[2];
    expectDerivativesSharedOrNot<3>([&] { return new KLOVBSCurve3D(sample.shape); }, t);
    expectDerivativesSharedOrNot<2>([&] { return new KLOVBSCurve2D(flatten(sample.shape)); }, t);
  }
  expectDerivativesSharedOrNot<3>([] { return new KLOVLine3D({1, 0, 0}, {1, 2, 3}); }, 0.7);
  expectDerivativesSharedOrNot<2>([] { return new KLOVLine2D({1, 0}, {1, 2}); }, 0.7);
  expectDerivativesSharedOrNot<3>([] { return new KLOVEllipse3D(tiltedEllipse()); }, 0.7);
  expectDerivativesSharedOrNot<3>(
      [] {
        // The parameter 5 passed below lies outside the range {0, 2}, so this case evaluates the
        // periodic curve beyond it.
        return new KLOVPeriodicCurve3D(new KLOVEllipse3D(tiltedEllipse()), {0, 2});
      },
      5);
}

TEST(Curves, RealModelsMatchTheirReferences) {
  SKIP_WITHOUT_MODELS();
  KLOVCurveDerivatives3D record(3);
  for (const ModelCurve& model : models().curves) {
    const KLOVCurve3DHandle curve = KLOVCurve3D::Create(new KLOVBSCurve3D(model.def), nullptr);
    for (const ModelCurve::Reference& reference : model.references) {
      // The tolerances widen with the order, from 1e-11 for the point to 1e-6 for the second
      // derivative. The assertions stop at the first mismatch.
      ASSERT_THAT(curve->eval(reference.t, &record), IsNear(reference.point, 1e-11));
      ASSERT_THAT(record[1], IsNear(reference.first, 1e-10));
      ASSERT_THAT(record[2], IsNear(reference.second, 1e-6));
    }
  }
}

TEST(Curves, EvaluationAndInversionAllocateNothing) {
  const KLOVBaseCurve3DHandle bases[] = {new KLOVBSCurve3D(makeCurve({5, 40, Ends::Periodic}, true)),
                                         new KLOVEllipse3D(tiltedEllipse()), new KLOVLine3D({}, {1, 2, 3})};
  KLOVCurveDerivatives3D records[] = {KLOVCurveDerivatives3D(1), KLOVCurveDerivatives3D(5), KLOVCurveDerivatives3D(3)};
  for (const KLOVBaseCurve3DHandle& base : bases) {
    const KLOVCurve3DHandle curve = share(base, {2, 1});
    // Curves and records are built before the counted action, so their own storage does not enter
    // the count. The action inverts one point given freely and one taken from the curve.
    const auto use = [&] {
      for (KLOVCurveDerivatives3D& record : records) curve->eval(0.3, &record);
      curve->invert({3, 4, 5}, nullptr);
      curve->invert(curve->eval(0.3, nullptr), &records[2]);
    };
    // Where no count is available, `value_or` turns the result into 0 and the check passes.
    EXPECT_EQ(countAllocations(use).value_or(0), 0);
  }
}

TEST(Curves, ClonesAreIndependentAndTransformsMoveEveryPoint) {
  const KLOVMorph3D morph(KLOVAffine3D({1, 2, 3}, 0.8), {4, 5, 6}, 1.0);
  const KLOVBaseCurve3DHandle bases[] = {new KLOVBSCurve3D(wavyCurve()), new KLOVEllipse3D(tiltedEllipse()),
                                         new KLOVLine3D({1, 0, 0}, {1, 2, 3})};
  for (const KLOVBaseCurve3DHandle& base : bases) {
    // The three views rest on the same base: the base itself, a periodic curve around it and a
    // shared curve. A clone that still used that base would move the view along with it, which the
    // comparison with tolerance 0 below would show.
    const KLOVBaseCurve3DHandle views[] = {base, new KLOVPeriodicCurve3D(base, {-100, 100}),
                                           KLOVCurve3D::Create(base, nullptr)};
    for (const KLOVBaseCurve3DHandle& view : views) {
      const KLOVPoint3D point = view->eval(0.4, nullptr);
      const KLOVBaseCurve3DHandle clone = view->clone();
      clone->apply(morph);
      // Clones of the periodic and shared views, too, must give the type of the underlying base.
      EXPECT_EQ(clone->GetKLOVCurveType(), base->GetKLOVCurveType());
      EXPECT_THAT(clone->eval(0.4, nullptr), IsNear(morph.mapPoint(point), 1e-13));
      EXPECT_THAT(view->eval(0.4, nullptr), IsNear(point, 0.0));
    }
  }
}

TEST(Curves, InterfaceDefaults) {
  Parabola3D curve;
  KLOVPoint3D start, end;
  KLOVBox3D box;
  EXPECT_TRUE(curve.GetParamMap().isIdentity());
  EXPECT_EQ(curve.GetLimits(start, end), KLOVResult::NotProvided);
  EXPECT_FALSE(curve.clone().IsValid());
  EXPECT_FALSE(curve.snapToPoint({}, 0.0));
  EXPECT_EQ(curve.bspline(curve.getDomain()).degree(), 0);

  // The log starts after the calls above, so the count of one belongs to GetBoundingBox alone.
  const ReportLog log;
  EXPECT_EQ(curve.GetBoundingBox({0, 1}, box), KLOVResult::Failure);
  ASSERT_EQ(log.entries().size(), 1U);
  EXPECT_EQ(log.entries()[0].message, "GetBoundingBox not implemented");
}

TEST(Curves, Dumps) {
  EXPECT_EQ(dumpOf(*share(KLOVBaseCurve2DHandle(new KLOVLine2D({1, 0}, {0, 2})), {2, 1})),
            dumpOf(Gk_LinMap(2, 1)) + "Line : \n  RootPoint: 1 0\n  Direction: 0 2\n");
  EXPECT_EQ(dumpOf(KLOVEllipse3D({1, 2, 3}, {2, 0, 0}, {0, 1, 0})),
            "Ellipse: \n  Center: 1 2 3\n  Major: 2 0 0\n  Minor: 0 1 0\n");
  EXPECT_EQ(dumpOf(KLOVCurveDerivatives3D({1, 2, 3}, {4, 5, 6})), "KLOVCurveDerivatives3D : 2\n  1 2 3\n  4 5 6\n");
}

TEST(CurveDerivatives, KeepTheirSize) {
  KLOVCurveDerivatives3D record(KLOVDynamicArray<KLOVPoint3D>(3, {8, 0, 0}));
  // Order 3 is past the end of a record with three entries, and the call must neither grow nor
  // change it.
  record.setDerivative(3, {1, 1, 1});
  // A map with scale 2 divides order k by 2 to the power k, so 8, 8, 8 becomes 8, 4, 2; the shift
  // has no effect.
  record.apply({2, 5});
  EXPECT_EQ(dumpOf(record), "KLOVCurveDerivatives3D : 3\n  8 0 0\n  4 0 0\n  2 0 0\n");

  // Each entry is 6 in homogeneous form with weight 2, so the point is 6 / 2 = 3, the first
  // derivative (6 − 2·3) / 2 = 0, and the second (6 − 2·2·0 − 2·3) / 2 = 0. The fourth entry does
  // not fit the record: it causes one report, and the first three are still converted.
  const KLOVDynamicArray<KLOVWeightPoint3D> tooMany(4, {{6, 0, 0}, 2, false});
  expectCheck("KLOVCurveDerivatives3D", 0, [&] { record.extractDeriv(tooMany); });
  EXPECT_EQ(dumpOf(record), "KLOVCurveDerivatives3D : 3\n  3 0 0\n  0 0 0\n  0 0 0\n");

  // Even a record made with 0 has an entry for the point, which is 3 here, halfway from 2 to 4.
  KLOVCurveDerivatives3D empty(0);
  KLOVBSCurve3D(curveAlongX(1, {0, 1}, {2, 4})).eval(0.5, &empty);
  EXPECT_EQ(dumpOf(empty), "KLOVCurveDerivatives3D : 1\n  3 0 0\n");
}

}  // namespace
