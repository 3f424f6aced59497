/*
 * Sends callbacks through shared, mapped and nested curves and checks which definition and which
 * parameter map arrive. The same traversal is then tested through its uses: clones that carry the
 * maps in their own shape, a B-spline form for curves of unknown kind, and arc length. Maps run in
 * opposite directions in the two dimensions: a curve in space applies its map to the parameter
 * before asking its base, a curve in the plane inverts it.
 */
#include "curve_fixtures.h"
#include "curves/KLOVCurveDefCallback.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVLengthApproximator.h"
#include "curves/KLOVSPCurveDef.h"

using namespace klov::test;

namespace {

// Evaluates as a parabola but shows callbacks a default-made `Def`, so that these definitions can
// be tested without building a real curve of their kind.
template <class Def>
class Carrier : public Parabola3D {
  void traverse(KLOVCurveCallback3D* callback) const override { callback->doCallback(Def()); }
};

TEST(CurveVisitors, SeeTheDefinitionAndTheMapOfASharedCurve) {
  const std::pair<KLOVBaseCurve3DHandle, int> cases[] = {{new Parabola3D(), 0},
                                                         {new KLOVLine3D({}, {1, 0, 0}), 1},
                                                         {new KLOVEllipse3D(tiltedEllipse()), 2},
                                                         {new KLOVBSCurve3D(wavyCurve()), 4},
                                                         {new Carrier<KLOVIntersectionCurveDef3D>(), 5},
                                                         {new Carrier<KLOVSPCurveDef3D>(), 6}};
  for (const auto& [base, code] : cases) {
    SCOPED_TRACE(code);
    const KLOVCurve3DHandle curve = share(base, {-2, 1});
    KLOVCurveTypeCallback3D kind;
    curve->traverse(&kind);
    EXPECT_EQ(kind.getType(), code);
    // The map {-2, 1} takes 3 to -2 * 3 + 1 = -5.
    EXPECT_EQ(kind.getMap().apply(3), -5);

    KLOVCurveDefCallback3D collector;
    curve->traverse(&collector);
    EXPECT_EQ(collector.GetLineDef() != nullptr, code == 1);
    EXPECT_EQ(collector.GetEllipseDef() != nullptr, code == 2);
    EXPECT_EQ(collector.GetBSplineDef() != nullptr, code == 4);
    EXPECT_EQ(collector.GetIntersectionCurveDef() != nullptr, code == 5);
    EXPECT_EQ(collector.GetSPCurveDef() != nullptr, code == 6);

    // Only lines, ellipses and B-splines report their code and can be cloned by the base class.
    // The parabola and both carriers give type 0 and an invalid clone.
    const bool isOwn = code == 1 || code == 2 || code == 4;
    EXPECT_EQ(base->KLOVBaseCurve3D::clone().IsValid(), isOwn);
    EXPECT_EQ(curve->GetKLOVCurveType(), isOwn ? code : 0);
    if (isOwn) curve->traverse(nullptr);
    KLOVCurveCallback3D plain;
    EXPECT_REPORTS(curve->traverse(&plain));
  }
}

TEST(CurveVisitors, GatherTheMapsOfNestedCurvesInTheOrderOfEvaluation) {
  const KLOVBaseCurve3DHandle line = new KLOVLine3D({}, {1, 0, 0});
  // The range is wide enough that the parameter -16 used below is not wrapped.
  const KLOVBaseCurve3DHandle inner = new KLOVPeriodicCurve3D(share(line, {2, 1}), {-99, 99});
  const KLOVCurve3DHandle curve = share(inner, {-3, 5});
  KLOVCurveTypeCallback3D visitor;
  curve->traverse(&visitor);
  // The outer map comes first: 7 becomes -3 * 7 + 5 = -16, then 2 * -16 + 1 = -31. The line has
  // unit speed along x, so its x coordinate is the final parameter.
  EXPECT_EQ(visitor.getMap().apply(7), curve->eval(7, nullptr)[0]);

  const KLOVBaseCurve2DHandle flatLine = new KLOVLine2D({}, {1, 0});
  const KLOVCurve2DHandle flat = share(share(flatLine, {2, 1})->clone(), {-3, 5});
  KLOVCurveTypeCallback2D flatVisitor;
  flat->traverse(&flatVisitor);
  // Here the gathered map leads from the line to the outer curve: 7 becomes 15, then -40.
  // Evaluating at -40 undoes both maps and returns to x = 7.
  EXPECT_EQ(flat->eval(flatVisitor.getMap().apply(7), nullptr)[0], 7);
}

// The base curve, evaluated where the maps take the parameter, is the truth for a clone that looks through them.
TEST(CurveVisitors, CloneThroughSharedCurvesUnderTheirMaps) {
  const Gk_LinMap faster(2.5, -1), backwards(-0.4, 3);
  const std::vector<Gk_LinMap> chains[] = {{faster}, {backwards}, {faster, backwards}};
  const double parameters[] = {-1, -0.3, 0.4, 1.1, 2};

  const KLOVBaseCurve3DHandle bases[] = {new KLOVBSCurve3D(makeCurve({3, 5, Ends::Periodic}, true)),
                                         new KLOVEllipse3D(tiltedEllipse()), new KLOVLine3D({1, 0, 0}, {1, 2, 3})};
  for (const KLOVBaseCurve3DHandle& base : bases) {
    for (const std::vector<Gk_LinMap>& chain : chains) {
      SCOPED_TRACE(chain.size() == 2 ? "nested" : chain[0].isNegate() ? "backwards" : "faster");
      KLOVBaseCurve3DHandle view = base;
      double rate = 1.0;
      for (Gk_LinMap map : chain) {
        view = KLOVCurve3D::CreateNotShared(view, &map);
        // By the chain rule the scales multiply; for the nested chain 2.5 * -0.4 = -1, so the
        // first derivative only changes sign.
        rate *= map.scale();
      }
      // The range takes in all of `parameters`, so wrapping plays no part in the comparison.
      const KLOVPeriodicCurve3D periodic(view, {-1, 2});
      for (const KLOVBaseCurve3DHandle& clone : {periodic.clone(), view->KLOVBaseCurve3D::clone()}) {
        ASSERT_TRUE(clone.IsValid());
        EXPECT_EQ(clone->GetKLOVCurveType(), base->GetKLOVCurveType());
        // The clone must be a plain curve of the base's kind, not another shared curve wrapped
        // around it.
        EXPECT_EQ(KLOVCurve3D::Get(clone->GetPersistentIdentifier()), nullptr);
        for (const double s : parameters) {
          double t = s;
          // The last map in the chain is the outermost and so applies first. For the nested chain,
          // s = 2 becomes -0.4 * 2 + 3 = 2.2 and then 2.5 * 2.2 - 1 = 4.5.
          for (auto map = chain.rbegin(); map != chain.rend(); ++map) t = map->apply(t);
          KLOVCurveDerivatives3D expected(2), cloned(2);
          base->eval(t, &expected);
          clone->eval(s, &cloned);
          EXPECT_THAT(periodic.eval(s, nullptr), IsNear(expected[0], 1e-12)) << s;
          EXPECT_THAT(cloned[0], IsNear(periodic.eval(s, nullptr), 1e-12)) << s;
          EXPECT_THAT(cloned[1], IsNear(expected[1] * rate, 1e-12)) << s;
        }
      }
    }
  }

  const KLOVBaseCurve2DHandle flatBases[] = {new KLOVBSCurve2D(flatten(makeCurve({3, 5, Ends::Periodic}, true))),
                                             new KLOVLine2D({1, 0}, {0, 2})};
  for (const KLOVBaseCurve2DHandle& base : flatBases) {
    for (const Gk_LinMap& map : {faster, backwards}) {
      const KLOVBaseCurve2DHandle clone = share(base, map)->KLOVBaseCurve2D::clone();
      ASSERT_TRUE(clone.IsValid());
      EXPECT_EQ(KLOVCurve2D::Get(clone->GetPersistentIdentifier()), nullptr);
      for (const double s : parameters) {
        EXPECT_THAT(clone->eval(s, nullptr), IsNear(base->eval(map.invert(s), nullptr), 1e-12)) << s;
      }
    }
  }
}

TEST(CurveVisitors, InThePlaneFallBackOnTheBSplineForm) {
  /// Its B-spline reaches one further than it is asked to.
  class Stranger : public KLOVLine2D {
    void traverse(KLOVCurveCallback2D* callback) const override { callback->doDefaultCallback(this); }
    KLOVBSplineDef2D bspline(const Gk_Domain& domain, double tolerance, double* error) const override {
      return KLOVLine2D::bspline({domain.low(), domain.high() + 1}, tolerance, error);
    }
  };
  struct Visitor : KLOVCurveCallback2D {
    using KLOVCurveCallback2D::doCallback;
    using KLOVCurveCallback2D::KLOVCurveCallback2D;
    // An override hides the other overloads of its name; the using-declaration above keeps them
    // visible.
    void doCallback(const KLOVBSCurveDef2D& def) override { shown = def.domain(); }
    Gk_Domain shown;
  };
  const KLOVCurve2DHandle curve = KLOVCurve2D::Create(new Stranger(), {2, 1});
  Visitor visitor({3, 7}, 1e-3, {});
  curve->traverse(&visitor);
  // The requested range 3 to 7 is 1 to 3 on the base under the map {2, 1}. The stranger answers
  // with 1 to 4, and mapping 4 back gives 9 as the new upper end.
  EXPECT_THAT(visitor.shown, IsDomain(1, 4));
  EXPECT_THAT(visitor.getDomain(), IsDomain(3, 9));

  KLOVCurveDefCallback2D collector;
  curve->traverse(&collector);
  EXPECT_EQ(collector.GetBSplineDef(), nullptr);

  const KLOVBaseCurve2DHandle known[] = {new KLOVLine2D({1, 0}, {0, 2}), new KLOVBSCurve2D(flatten(wavyCurve()))};
  // The qualified call skips virtual dispatch, so the base class's own clone is what gets
  // compared.
  for (const KLOVBaseCurve2DHandle& base : known) EXPECT_EQ(dumpOf(*base->KLOVBaseCurve2D::clone()), dumpOf(*base));
}

TEST(CurveVisitors, MeasureCirclesOnly) {
  const auto lengthOf = [](const KLOVBaseCurve3D& curve) {
    KLOVLengthApproximator approximator({1, 1 + kPi});
    curve.traverse(&approximator);
    return approximator.length();
  };
  // Half a turn on radius 2 is 2 * pi long. Anything but a circle gives 0, and the line is
  // expected to set off a check as well.
  EXPECT_DOUBLE_EQ(lengthOf(KLOVEllipse3D({}, {2, 0, 0}, {0, 2, 0})), 2 * kPi);
  EXPECT_EQ(lengthOf(KLOVEllipse3D(tiltedEllipse())), 0.0);
  expectCheck("KLOVCurveCallback3D", 0, [&] { EXPECT_EQ(lengthOf(KLOVLine3D()), 0.0); });
}

}  // namespace
