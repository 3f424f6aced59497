/*
 * Holds the evaluation of curves, basis functions and nets to independent results: a direct
 * recursion, hand-computed values, central differences and reference points of models. Curves come
 * first, then the basis functions under them, then nets, which are checked as curves over the
 * curves of their rows. The remaining tests cover what surrounds the numbers: derivatives that
 * must be pure vectors, data that does not fit and must give a report and the origin, and calls
 * that must not allocate.
 */
#include <algorithm>

#include "base/gk_exception.h"
#include "bspline/gk_basisfunction.h"
#include "support/allocations.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using testing::ElementsAre;

/// The recursive definition of derivative k of basis function i over the full knot vector.
double coxDeBoor(const KLOVDynamicArray<double>& u, int i, int p, int k, double t) {
  // Degree 0 is 1 on its half-open span, so a shared knot belongs to one span and an empty span
  // contributes nothing. A constant has no slope, so each higher derivative is 0 here.
  if (p == 0) return k == 0 && u[i] <= t && t < u[i + 1] ? 1.0 : 0.0;
  const auto term = [&](int j, double numerator) {
    const double width = u[j + p] - u[j];
    // A zero width means coinciding knots, where the term counts as 0 by convention; dividing
    // would give NaN or infinity.
    return width == 0.0 ? 0.0 : numerator / width * coxDeBoor(u, j, p - 1, std::max(k - 1, 0), t);
  };
  // A value blends two functions of one degree less; a derivative takes their difference times p
  // and lowers k. With knots 0 1 2, i = 0, p = 1 and t = 0.25 the value is 0.25 / 1 * 1 + 0 = 0.25
  // and the first derivative 1 / 1 * 1 - 0 = 1.
  return k == 0 ? term(i, t - u[i]) + term(i + 1, u[i + p + 1] - t) : term(i, p) + term(i + 1, -p);
}

TEST(CurveEvaluation, MatchesTheRecursiveDefinition) {
  Random random;
  for (const auto& [name, curve] : sampleCurves()) {
    SCOPED_TRACE(name);
    // The recursion reads up to u[n + p] for n points of degree p. A partition stores n + p - 1
    // knots, so the full list has to bring one more at each end.
    const KLOVDynamicArray<double> u = curve.knots().knotList(true);
    for (const int order : {0, 1, 2, 4}) {
      const double t = random.in(curve.domain());
      const KLOVDynamicArray<KLOVWeightPoint3D> derivatives = curve.evalDeriv(t, order);
      ASSERT_EQ(derivatives.Count(), order + 1);
      for (int k = 0; k <= order; ++k) {
        KLOVWeightPoint3D expected(0.0);
        for (int i = 0; i < curve.controlPoints().size(); ++i) {
          expected += curve.controlPoint(i) * coxDeBoor(u, i, curve.degree(), k, t);
        }
        EXPECT_THAT(derivatives[k], IsNear(expected, 1e-11)) << "order " << k;
      }
      EXPECT_THAT(curve.eval(t), IsNear(derivatives[0], 1e-15));
      EXPECT_DOUBLE_EQ(flatten(curve).eval(t)[1], curve.eval(t)[1]);
    }
  }
}

TEST(CurveEvaluation, GivesTheEndPointsOfAClampedCurveExactly) {
  for (const int degree : {1, 3, 6, 40, 200}) {
    const KLOVBSplineDef3D curve = makeCurve({degree, 4, Ends::Clamped}, true);
    const KLOVPolygonWeight3D& points = curve.controlPoints();
    // The tolerance of 0 demands the stored numbers themselves, even at degree 200, where rounding
    // in the basis would otherwise show. The upper end must also count as part of the last span.
    EXPECT_THAT(curve.eval(curve.domain().low()), IsNear(points[0], 0.0));
    EXPECT_THAT(curve.evalDeriv(curve.domain().high(), 3)[0], IsNear(points[points.size() - 1], 0.0));
  }
}

TEST(CurveEvaluation, MovesNoKnotAndStaysInTheDomainsSpans) {
  const KLOVBSplineDef3D unclamped = curveAlongX(2, {-1, 0, 1, 2}, {0, 1, 4});
  // The domain is 0 to 1, with the values 0.5 and 2.5 at its ends. Parameters slightly outside
  // continue the nearest span and are not drawn to a stored outer knot.
  EXPECT_NEAR(unclamped.eval(-1e-9)[0], 0.5, 1e-8);
  EXPECT_NEAR(unclamped.eval(1 + 5e-11)[0], 2.5, 1e-9);
  EXPECT_EQ(breaksOf(unclamped.knots()), (Breaks{{-1, 1}, {0, 1}, {1, 1}, {2, 1}}));

  const KLOVBSplineDef3D jump = curveAlongX(1, {0, 1, 1, 2}, {0, 1, 5, 6});
  // A parameter 1e-9 before the double knot still gets the left side of the jump, 1, but one only
  // 1e-11 before it counts as on the knot and gets the right side, 5.
  EXPECT_NEAR(jump.eval(1 - 1e-9)[0], 1.0, 1e-8);
  EXPECT_NEAR(jump.eval(1 - 1e-11)[0], 5.0, 1e-8);

  // Whole spans are shorter here than the distance at which the jump above matched its knot, and
  // they must still be told apart: halfway down the second span the value is 0.5.
  const KLOVBSplineDef3D tiny = curveAlongX(1, {0, 1e-12, 2e-12}, {0, 1, 0});
  EXPECT_NEAR(tiny.eval(0.75e-12)[0], 0.75, 1e-12);
  EXPECT_NEAR(tiny.eval(1.5e-12)[0], 0.5, 1e-12);
}

TEST(BasisFunction, NamesItsSpanAndPadsHighDerivatives) {
  const Gk_BasisFunction basis(partitionOf(3, {{0, 3}, {0.5, 1}, {1, 3}}));
  int span = 0;
  // findSpan counts breakpoints, so the last span, 0.5 to 1, is 1; the span handed out below
  // counts knots, of which three sit at 0, hence 2 and then 3.
  EXPECT_EQ(basis.findSpan(1.0), 1);
  EXPECT_THAT(basis.basisFunctions(0.0, &span).elements(), ElementsAre(1, 0, 0, 0));
  EXPECT_EQ(span, 2);
  EXPECT_THAT(basis.basisFunctions(1.0, &span).elements(), ElementsAre(0, 0, 0, 1));
  EXPECT_EQ(span, 3);

  const KLOVMatrixOfdouble derivatives = basis.derivBasisFunctions(0.0, 5, &span);
  ASSERT_EQ(derivatives.uSize(), 6);
  // Each row holds four values, so row 1 starts at 4. At 0 the first derivatives are -3 / 0.5 and
  // 3 / 0.5. Rows 4 and 5, from 16 on, exceed degree 3 and must be zero.
  EXPECT_THAT(derivatives.elements().subspan(4, 4), ElementsAre(-6, 6, 0, 0));
  EXPECT_THAT(derivatives.elements().subspan(16), testing::Each(0.0));
}

TEST(BasisFunction, ReportsAndGivesZerosWhereKnotsLeaveNoLength) {
  // Breakpoints of one value, which leave no domain.
  for (const Breaks& breaks : {Breaks{{1, 4}}, Breaks{{1, 2}, {1, 2}}}) {
    SCOPED_TRACE(breaks.size());
    const Gk_BasisFunction basis(partitionOf(2, breaks));
    KLOVDynamicArray<double> values;
    KLOVMatrixOfdouble derivatives;
    EXPECT_REPORTS(values = basis.basisFunctions(1.0, nullptr));
    EXPECT_NO_THROW(EXPECT_REPORTS(derivatives = basis.derivBasisFunctions(1.0, 2, nullptr)));
    EXPECT_THAT(values.elements(), testing::Each(0.0));
    EXPECT_THAT(derivatives.elements(), testing::Each(0.0));
  }
}

TEST(NetEvaluation, IsTheCurveOverItsRowsCurves) {
  Random random;
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const KLOVPoint2D uv(random.in(net.span().uDomain()), random.in(net.span().vDomain()));
    const int order = 3;
    const KLOVMatrixOfKLOVWeightPoint3D derivatives = net.evalDeriv(uv, order);
    for (int l = 0; l <= order; ++l) {
      KLOVPolygonWeight3D column;
      for (const auto& row : net.controlNet()) {
        // Each row, taken as a curve over v, gives one point of a column; derivatives of that
        // column over u then complete the mixed derivative.
        column.add(KLOVBSplineDef3D(net.vKnots(), row, false).evalDeriv(uv[1], l)[l]);
      }
      const auto expected = KLOVBSplineDef3D(net.uKnots(), column, false).evalDeriv(uv[0], order);
      for (int k = 0; k <= order; ++k) {
        // Only orders up to k + l = order are filled: with order 3, entry (2, 1) holds a
        // derivative and (2, 2) is zero.
        EXPECT_THAT(derivatives.elem(k, l), IsNear(k + l <= order ? expected[k] : KLOVWeightPoint3D(0.0), 1e-12));
      }
    }
    EXPECT_THAT(net.eval(uv), IsNear(derivatives.elem(0, 0), 1e-14));
  }
}

/// Derivative `k` of the Cartesian position through `operator[]` and `GetCoords()`, held to a central difference of
/// `position` over `step`, as a share of `scale`; its weight must be exactly 0.
template <class Position>
void expectVectorOfDifferences(const KLOVWeightPoint3D& derivative, const Position& position, double step,
                               double scale) {
  EXPECT_EQ(derivative.GetWeight(), 0.0);
  const KLOVPoint3D difference = (position(step) - position(-step)) / (2.0 * step);
  EXPECT_THAT(derivative.GetCoords() / scale, IsNear(difference / scale, 1e-6));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(derivative[c] / scale, difference[c] / scale, 1e-6) << "coordinate " << c;
}

/// `points` with weights off 1 by rounding, as a plain definition read from a file may have them: not rational.
void jitterWeights(KLOVPolygonWeight3D& points) {
  for (int i = 0; i < points.size(); ++i) points[i] = {points[i].GetCoords(), 1.0 + ((i % 3) - 1) * 4e-14, true};
}

TEST(Evaluation, GivesThePlainDerivativesOfANonRationalDefinitionAsVectors) {
  // Placed far from the origin, where a weight of rounding would turn a vector into a point of huge coordinates.
  const KLOVMorph3D away(KLOVAffine3D({0.3, -0.8, 0.5}, 0.4), {4e3, -2e3, 7e3}, 1.0);
  for (const auto& [name, sample] : sampleCurves()) {
    if (sample.isRational()) continue;
    for (const bool isJittered : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << (isJittered ? ", weights off 1 by rounding" : ""));
      KLOVBSplineDef3D curve = sample.Copy();
      if (isJittered) jitterWeights(curve.controlPoints());
      ASSERT_FALSE(curve.isRational());
      curve.Transform(away, false);
      for (const double t : sampleParameters(curve)) {
        const double step = 1e-6 * curve.domain().length();
        const double at = std::clamp(t, curve.domain().low() + step, curve.domain().high() - step);
        const auto position = [&](double h) { return curve.eval(at + h).GetCoords(); };
        const double scale = 10.0 / curve.domain().length();
        expectVectorOfDifferences(curve.evalDeriv(at, 1)[1], position, step, scale);
      }
    }
  }
  for (const auto& [name, sample] : sampleNets()) {
    if (sample.isRational() || sample.isVRational()) continue;
    for (const bool isJittered : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << (isJittered ? ", weights off 1 by rounding" : ""));
      KLOVBSplineNetDef3D net = sample.Copy();
      if (isJittered) {
        for (KLOVPolygonWeight3D& row : net.controlNet()) jitterWeights(row);
      }
      ASSERT_FALSE(net.isRational() || net.isVRational());
      net.Transform(away, false);
      const Gk_Span span = net.span();
      for (const KLOVPoint2D& uv : sampleParameters(net)) {
        const KLOVMatrixOfKLOVWeightPoint3D derivatives = net.evalDeriv(uv, 1);
        for (int i = 0; i < 2; ++i) {
          const Gk_Domain& domain = i == 0 ? span.uDomain() : span.vDomain();
          const double step = 1e-6 * domain.length();
          KLOVPoint2D at = uv;
          at[i] = std::clamp(at[i], domain.low() + step, domain.high() - step);
          // The derivatives were taken at uv, so a parameter the clamp has moved cannot be
          // compared with a difference around its new place.
          if (at[i] != uv[i]) continue;
          const auto position = [&](double h) {
            KLOVPoint2D moved = at;
            moved[i] += h;
            return net.eval(moved).GetCoords();
          };
          expectVectorOfDifferences(derivatives.elem(1 - i, i), position, step, 10.0 / domain.length());
        }
      }
    }
  }
}

TEST(Evaluation, ReportsDataThatDoesNotFitAndGivesTheOrigin) {
  const KLOVWeightPoint3D origin;
  // Five knots at degree 2 need 4 points. At 1.5, in the second span, the missing fourth point
  // would be used.
  const KLOVBSplineDef3D tooFewPoints = curveAlongX(2, {0, 0, 1, 2, 2}, {1, 2, 3});
  EXPECT_REPORTS(EXPECT_THAT(tooFewPoints.eval(1.5), IsNear(origin, 0.0)));
  EXPECT_REPORTS(EXPECT_THAT(tooFewPoints.evalDeriv(1.5, 1)[0], IsNear(origin, 0.0)));
  EXPECT_REPORTS(KLOVBSplineDef3D().eval(0.0));
  EXPECT_REPORTS(EXPECT_THAT(curveAlongX(1, {0, 1}, {1, 2}).eval(kNaN), IsNear(origin, 0.0)));

  KLOVBSplineNetDef3D ragged = makeNet({2, 1, Ends::Clamped}, {2, 1, Ends::Clamped}, false);
  ragged.controlNet()[1].endShrink(1);
  EXPECT_REPORTS(EXPECT_THAT(ragged.eval({0, 0}), IsNear(origin, 0.0)));
  EXPECT_REPORTS(EXPECT_THAT(ragged.evalDeriv({0, 0}, 1).elem(0, 0), IsNear(origin, 0.0)));
}

TEST(Evaluation, AllocatesNothing) {
  const KLOVBSplineDef3D curve = makeCurve({12, 9, Ends::Periodic}, true);
  const KLOVBSplineNetDef3D net = makeNet({12, 3, Ends::Clamped}, {3, 4, Ends::Unclamped}, true);
  std::array<KLOVWeightPoint3D, 9> derivatives;
  const auto count = countAllocations([&] {
    curve.eval(0.3);
    curve.evalDeriv(0.3, derivatives);
    net.eval({0.3, 0.4});
    net.evalDeriv({0.3, 0.4}, 2, derivatives);
  });
  // Where counting is not available, both fallbacks let the test pass. The last check proves that
  // the counter works, since the overload that returns an array has to allocate.
  EXPECT_EQ(count.value_or(0), 0);
  EXPECT_GT(countAllocations([&] { curve.evalDeriv(0.3, 2); }).value_or(1), 0);
}

TEST(Evaluation, GivesTheModelsReferencePoints) {
  SKIP_WITHOUT_MODELS();
  for (const auto& [curve, references] : models().curves) {
    for (const auto& at : references) EXPECT_THAT(curve.eval(at.t).GetCoords(), IsNear(at.point, 1e-9));
  }
  for (const auto& [net, references] : models().surfaces) {
    for (const auto& at : references) EXPECT_THAT(net.eval(at.uv).GetCoords(), IsNear(at.point, 1e-9));
  }
}

}  // namespace
}  // namespace klov::test
