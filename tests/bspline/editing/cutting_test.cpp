/*
 * Cuts, trims and extends curves and surfaces, then compares the result with its source as a
 * shape. The helpers expectPiece and expectPatch carry most of the checks: domain, shape, and
 * independence, which they test by reversing the result in place and dumping the source again.
 * Sample shapes run first with tight tolerances, and real models, where available, follow with
 * 1e-9. Refusals are checked by what the outputs hold afterwards, which differs between the calls.
 */
#include <gmock/gmock.h>

#include "bspline/editing/KLOVBSplineExtender.h"
#include "bspline/editing/KLOVBSplineNetPoint3D.h"
#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "support/samples.h"

namespace klov::test {
namespace {

// Tolerance for cuts of the sample shapes. Extended ones are allowed 1e-11.
constexpr double kExact = 1e-12;

/// Ranges as fractions of a domain: from its start, to its end, inside it, and within one span.
constexpr std::pair<double, double> kParts[] = {{0.0, 0.6}, {0.3, 1.0}, {0.1, 0.95}, {0.41, 0.42}};

// The fractions need not lie between 0 and 1. On a domain from 2 to 6, 0.6 gives 4.4 and -1 gives
// -2, which is how tests ask for ranges beyond an end.
Gk_Domain partOf(const Gk_Domain& domain, double from, double to) { return {domain.locate(from), domain.locate(to)}; }

Gk_Span partOf(const Gk_Span& span, double from, double to) {
  return {partOf(span.uDomain(), from, to), partOf(span.vDomain(), from, to)};
}

template <class Curve, class Def>
void expectPiece(Curve piece, const Def& whole, const Gk_Domain& domain, double tolerance = kExact) {
  const std::string before = dumpOf(whole);
  // A failed ASSERT leaves this helper and not the calling test, which goes on with its next case.
  ASSERT_TRUE(piece.isWellFormed() && !piece.isPeriodic());
  EXPECT_THAT(piece.domain(), IsDomain(domain.low(), domain.high()));
  EXPECT_THAT(piece, HasShapeOf(whole, tolerance));
  // Reversal works in place, so it shows whatever the piece shares with its source.
  piece.reverse();
  EXPECT_EQ(dumpOf(whole), before);
  piece.reverse();  // The caller holds the same arrays.
}

void expectPatch(KLOVBSplineNetDef3D patch, const KLOVBSplineNetDef3D& whole, const Gk_Span& span,
                 double tolerance = kExact) {
  const std::string before = dumpOf(whole);
  ASSERT_TRUE(patch.isWellFormed());
  EXPECT_TRUE(patch.span().IsSameAs(span, kExact));
  EXPECT_THAT(patch, HasShapeOf(whole, tolerance));
  // No row may be held twice, or a later edit of one control point would show up in another row.
  EXPECT_FALSE(hasAliasedRows(patch.controlNet()));
  // Unlike expectPiece, this does not turn the patch back. Callers that pass their own net fill it
  // anew before they use it again.
  patch.reverseU();
  patch.reverseV();
  EXPECT_EQ(dumpOf(whole), before);
}

TEST(Split, GivesBothSidesAtAnyPlace) {
  for (auto [name, original] : sampleCurves()) {
    SCOPED_TRACE(name);
    // Periodic curves are refused by split, so the samples are treated as open ones here.
    original.setPeriodicFlag(false);
    const Gk_Domain domain = original.domain();
    const std::string before = dumpOf(original);
    KLOVBSplineSplitUtilWeight3D util{KLOVBSpline3D(original)};
    for (const double t :
         {domain.locate(0.37), original.knots().brk(original.knots().end() - 1), domain.locate(0.99)}) {
      // In a curve of one span the last breakpoint before the end is the start, where there is
      // nothing to split off.
      if (domain.isLow(t)) continue;
      KLOVBSpline3D first, second;
      ASSERT_EQ(util.split(t, first, second), 1);
      expectPiece(first, original, {domain.low(), t});
      expectPiece(second, original, {t, domain.high()});
      // Both pieces end in a control point on the curve, so they are clamped at the cut and meet
      // there.
      EXPECT_THAT(first.controlPoints().end()[-1], IsNear(original.eval(t), kExact));
      EXPECT_THAT(second.controlPoint(0), IsNear(original.eval(t), kExact));
    }
    for (const double fraction : {-9.0, 0.0, 1.0, 9.0}) {
      KLOVBSpline3D first, second;
      ASSERT_EQ(util.split(domain.locate(fraction), first, second), 1);
      // A place at or before the start gives the whole curve to the second piece, and one at or
      // after the end gives it to the first. The other piece is left empty with degree 0, and the
      // call still counts as done.
      expectPiece(fraction > 0 ? first : second, original, domain);
      EXPECT_EQ((fraction > 0 ? second : first).degree(), 0);
    }
    EXPECT_EQ(dumpOf(original), before);
  }
}

TEST(Split, GivesEachSideOfAJumpItsOwnEnd) {
  KLOVBSpline2D first, second;
  // The knot 1 occurs three times in a quadratic, so the curve jumps from 2 to 7 there. The first
  // piece must end at 2 and the second begin at 7, with no point shared or averaged.
  const KLOVBSpline2D jump(flatten(curveAlongX(2, {0, 0, 1, 1, 1, 2, 2}, {0, 1, 2, 7, 8, 9})));
  ASSERT_EQ(KLOVBSplineSplitUtilWeight2D(jump).split(1, first, second), 1);
  EXPECT_EQ(dumpOf(first), dumpOf(flatten(curveAlongX(2, {0, 0, 1, 1}, {0, 1, 2}))));
  EXPECT_EQ(dumpOf(second), dumpOf(flatten(curveAlongX(2, {1, 1, 2, 2}, {7, 8, 9}))));
}

TEST(Split, RefusesPeriodicCurvesAndBadInput) {
  const KLOVBSpline3D open(makeCurve({2, 3, Ends::Clamped}, false));
  const std::pair<KLOVBSpline3D, double> cases[] = {
      {KLOVBSpline3D(makeCurve({3, 5, Ends::Periodic}, false)), 0.5}, {KLOVBSpline3D(), 0.0}, {open, kNaN}};
  for (const auto& [curve, t] : cases) {
    // Both outputs start out filled, which shows that a refused split leaves them alone.
    KLOVBSpline3D first = open, second = open;
    EXPECT_EQ(KLOVBSplineSplitUtilWeight3D(curve).split(t, first, second), 0);
    EXPECT_EQ(dumpOf(first) + dumpOf(second), dumpOf(open) + dumpOf(open));
  }
}

TEST(SubsetAndTrim, GiveThePartOfAnyCurve) {
  for (const auto& [name, original] : sampleCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSpline3D curve(original);
    for (const auto& [from, to] : kParts) {
      const Gk_Domain part = partOf(curve.domain(), from, to);
      expectPiece(KLOVBSplineSplitUtilWeight3D(curve).subset(part), original, part);
      KLOVBSpline3D trimmed;
      // Trim gets a range that overshoots wherever the part touches an end, and must cut it back
      // to the curve, so the expected piece stays the same.
      const Gk_Domain wider = partOf(curve.domain(), from == 0 ? -1 : from, to == 1 ? 2 : to);
      EXPECT_TRUE(KLOVBSpline3DExtender(curve).Trim(wider, trimmed));
      expectPiece(trimmed, original, part);
    }
    KLOVBSpline3D whole = KLOVBSplineSplitUtilWeight3D(curve).subset(curve.domain());
    // The full domain returns the curve as it was, periodic flag included, but on knots of its
    // own.
    EXPECT_EQ(dumpOf(whole), dumpOf(original));
    EXPECT_FALSE(whole.knots().SharesWith(original.knots()));
  }
}

TEST(Subset, ReportsARangeThatTheCurveDoesNotCoverAndGoesOn) {
  const KLOVBSpline3D open(makeCurve({3, 5, Ends::Unclamped}, true));
  const auto subsetOf = [](const KLOVBSpline3D& curve, double from, double to) {
    return KLOVBSplineSplitUtilWeight3D(curve).subset(partOf(curve.domain(), from, to));
  };
  // The range is cut down to what the curve covers, and the piece is still delivered. Only where
  // nothing remains, as in the next two lines, is the result empty.
  EXPECT_REPORTS(expectPiece(subsetOf(open, -kInfinity, 0.5), open, partOf(open.domain(), 0, 0.5)));
  EXPECT_REPORTS(EXPECT_EQ(subsetOf(open, 2, 3).degree(), 0));
  EXPECT_REPORTS(EXPECT_EQ(subsetOf(open, 0, kNaN).degree(), 0));
  // A reversed range gives an empty curve too, here without a report being expected.
  EXPECT_EQ(subsetOf(open, 0.6, 0.4).degree(), 0);

  const KLOVBSpline3D closed(makeCurve({3, 5, Ends::Periodic}, true));
  KLOVBSpline3D acrossSeam;
  EXPECT_REPORTS(acrossSeam = subsetOf(closed, 0.8, 1.3));
  // The range across the seam is reported but followed: its end at 1.3 periods is the point at
  // 0.3.
  EXPECT_THAT(acrossSeam.eval(acrossSeam.domain().high()), IsNear(closed.eval(closed.domain().locate(0.3)), kExact));
}

TEST(Subset, OfAPeriodicCurveIsNotBentByAGapAtTheSeam) {
  // The curve is marked periodic but starts at x = 0 and ends at x = 1. A subset inside the domain
  // must keep to the stored spans, since wrapping the control points over the seam would bend its
  // end.
  const KLOVBSpline3D ajar(curveAlongX(2, {0, 0, 1, 2, 2}, {0, 5, -4, 1}, true));
  expectPiece(KLOVBSplineSplitUtilWeight3D(ajar).subset({0.5, 2}), ajar, {0.5, 2});
}

// Evaluation beyond the domain continues the end polynomials too, so the source is its own reference.
TEST(Extend, ContinuesTheEndPolynomials) {
  auto curves = sampleCurves();
  // The domain is 0 to 2. The outermost knot and the point 9 at either end influence no span
  // inside it, so an extension must not take them for the real ends.
  curves.push_back({"surplus knots", curveAlongX(2, {-1, 0, 0, 1, 2, 2, 2}, {9, 0, 1, 4, 2, 9})});
  for (const auto& [name, original] : curves) {
    SCOPED_TRACE(name);
    const KLOVBSpline3DExtender extender{KLOVBSpline3D(original)};
    KLOVBSpline3D result;
    for (const auto& [from, to] : {std::pair(-0.03, 1.02), {0.5, 1.02}, {-0.03, 0.5}}) {
      EXPECT_TRUE(extender.Extend(partOf(original.domain(), from, to), result));
      // Extend only widens. An end asked for inside the curve, such as 0.5, stays where it was,
      // hence the min and max.
      expectPiece(result, original, partOf(original.domain(), std::min(from, 0.0), std::max(to, 1.0)), 1e-11);
      EXPECT_TRUE(result.knots().isClamped(from < 0));
    }
    // Nothing needs adding for a range inside the domain, an unset one or NaN bounds. This counts
    // as success, and the curve comes back unchanged.
    for (const Gk_Domain& nothingMore : {partOf(original.domain(), 0.2, 1), Gk_Domain(), Gk_Domain(kNaN, kNaN)}) {
      EXPECT_TRUE(extender.Extend(nothingMore, result));
      EXPECT_EQ(dumpOf(result), dumpOf(original));
    }
  }
}

TEST(Extenders, AnswerFalseForWhatCannotBeDone) {
  const KLOVBSpline3DExtender curveExtender{KLOVBSpline3D(makeCurve({3, 5, Ends::Clamped}, false))};
  KLOVBSpline3D curve;
  EXPECT_REPORTS(EXPECT_FALSE(curveExtender.Extend({0, 1e300}, curve)));
  // A failed extension hands back the curve as it was, while the failed trim below leaves an empty
  // one. The surface calls further down leave the net they were given untouched.
  EXPECT_THAT(curve, HasShapeOf(makeCurve({3, 5, Ends::Clamped}, false), 0.0));
  EXPECT_FALSE(curveExtender.Trim({50, 60}, curve));
  EXPECT_EQ(curve.degree(), 0);

  KLOVBSplineNetDef3D net = sampleNets().front().shape;
  const std::string before = dumpOf(net);
  const KLOVBSplineSurfExtender extender(net);
  EXPECT_REPORTS(EXPECT_FALSE(extender.ExtendV({-kInfinity, 0}, net)));
  EXPECT_FALSE(extender.TrimUV({{0, 1}, {50, 60}}, net));
  EXPECT_EQ(dumpOf(net), before);

  KLOVBSplineNetDef3D withoutRows(net.uKnots(), net.vKnots(), {}, false, false);
  // Without rows there is nothing to extend. The call succeeds and empties the v direction as
  // well.
  EXPECT_TRUE(extender.ExtendV({0, 9}, withoutRows));
  EXPECT_TRUE(withoutRows.uSize() == 0 && withoutRows.vDegree() == 0 && withoutRows.vKnots().n_brk() == 0);
  // One row is now shorter than the others, so the net is no longer a rectangle and must be
  // refused.
  net.controlPoint(1).endShrink(1);
  EXPECT_REPORTS(EXPECT_FALSE(extender.TrimU({0, 1}, net)));
}

TEST(Surfaces, AreCutAndExtendedWithoutHarmToTheSource) {
  for (const auto& [name, original] : sampleNets()) {
    SCOPED_TRACE(name);
    const std::string before = dumpOf(original);
    const KLOVBSplineNetPoint3D surface(original);
    const KLOVBSplineSurfExtender extender(original);
    const Gk_Span whole = original.span();
    KLOVBSplineNetDef3D net;
    for (const auto& [from, to] : {kParts[0], kParts[2], {0.0, 1.0}}) {
      const Gk_Span part = partOf(whole, from, to);
      expectPatch(surface.subset(part), original, part);
      const KLOVBSplineNetPoint3D uCut = surface.uSubset(part.uDomain());
      const KLOVBSplineNetPoint3D vCut = surface.vSubset(part.vDomain());
      // Cutting opens just the direction that was cut, even when the range is the full domain. The
      // other direction keeps its periodic flag.
      EXPECT_TRUE(!uCut.isUPeriodic() && uCut.isVPeriodic() == original.isVPeriodic());
      EXPECT_TRUE(!vCut.isVPeriodic() && vCut.isUPeriodic() == original.isUPeriodic());
      expectPatch(uCut, original, {part.uDomain(), whole.vDomain()});
      expectPatch(vCut, original, {whole.uDomain(), part.vDomain()});
      EXPECT_TRUE(extender.TrimUV(part, net));
      expectPatch(net, original, part);
    }
    const Gk_Span wider = partOf(whole, -0.03, 1.02);
    EXPECT_TRUE(extender.ExtendUV(wider, net));
    EXPECT_FALSE(net.isUPeriodic() || net.isVPeriodic());
    expectPatch(net, original, wider, 1e-11);

    const Gk_Span inner = partOf(whole, 0.2, 0.7);
    // The net is input and output at once. It is reset inside the first call, and && makes the
    // second call work on the result of the first.
    EXPECT_TRUE(extender.ExtendV(wider.vDomain(), net = original) && extender.TrimU(inner.uDomain(), net));
    expectPatch(net, original, {inner.uDomain(), wider.vDomain()}, 1e-11);
    EXPECT_TRUE(extender.TrimV(inner.vDomain(), net = original) && extender.ExtendU(wider.uDomain(), net));
    expectPatch(net, original, {wider.uDomain(), inner.vDomain()}, 1e-11);
    // The assignments from the original may have shared its arrays, so it must still read the same
    // after the calls that wrote to net.
    EXPECT_EQ(dumpOf(original), before);
  }
}

TEST(Surfaces, HandOutRowsAndTakeNewParameters) {
  const KLOVBSplineNetPoint3D surface(makeNet({2, 3, Ends::Clamped}, {3, 4, Ends::Periodic}, true));
  const Gk_Span span = surface.span();
  // The net is clamped in u, so row 0 is the edge at the low end of u and can be compared with the
  // surface itself.
  const KLOVBSpline3D edge = surface.vBSpline(0);
  EXPECT_TRUE(edge.isPeriodic());
  EXPECT_THAT(edge.eval(0.4), IsNear(surface.eval({span.uDomain().low(), 0.4}), kExact));
  EXPECT_REPORTS(EXPECT_EQ(surface.vBSpline(surface.uSize()).degree(), 0));

  // The new parameters are written in place. The copy keeps the original as reference, where u =
  // 0.25 and v = 20 are the fractions 0.25 and 0.5.
  KLOVBSplineNetPoint3D mapped = surface.Copy();
  mapped.reparametrize({{0, 1}, {10, 30}});
  EXPECT_THAT(mapped.eval({0.25, 20}),
              IsNear(surface.eval({span.uDomain().locate(0.25), span.vDomain().locate(0.5)}), kExact));
}

TEST(Cutting, KeepsTheShapeOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& model : models().curves) {
    const KLOVBSpline3D curve(model.def);
    const Gk_Domain part = partOf(curve.domain(), 0.23, 0.81);
    expectPiece(KLOVBSplineSplitUtilWeight3D(curve).subset(part), model.def, part, 1e-9);
    if (curve.isPeriodic()) {
      // Opened at 0.23, the curve runs from there over the old seam. The part up to the seam lies
      // in the original parameter range and can be compared directly.
      const Gk_Domain upToSeam(part.low(), curve.domain().high());
      const KLOVBSpline3D opened = curve.Copy().splitOpen(part.low());
      expectPiece(KLOVBSplineSplitUtilWeight3D(opened).subset(upToSeam), model.def, upToSeam, 1e-9);
    } else {
      KLOVBSpline3D first, second;
      ASSERT_EQ(KLOVBSplineSplitUtilWeight3D(curve).split(part.low(), first, second), 1);
      expectPiece(first, model.def, partOf(curve.domain(), 0, 0.23), 1e-9);
      expectPiece(second, model.def, partOf(curve.domain(), 0.23, 1), 1e-9);
    }
    KLOVBSpline3D longer;
    ASSERT_TRUE(KLOVBSpline3DExtender(curve).Extend(partOf(curve.domain(), -1e-3, 1 + 1e-3), longer));
    ASSERT_THAT(curve, HasShapeOf(longer, 1e-9));
  }
  for (const ModelSurface& model : models().surfaces) {
    const Gk_Span part = partOf(model.def.span(), 0.23, 0.81);
    // This treats the net as a curve in u whose control points are rows. It holds no v knots, so
    // these and the v flag are supplied again when the raised net is built.
    KLOVBSplinePolygon3D rows(model.def);
    ASSERT_TRUE(rows.degreeElevate(1));
    const KLOVBSplineNetPoint3D raised(rows, model.def.isVPeriodic(), model.def.vKnots());
    ASSERT_THAT(raised.subset(part), HasShapeOf(model.def, 1e-9));
  }
}

}  // namespace
}  // namespace klov::test
