/*
 * Checks that inserting, refining, elevating, unrolling and cutting knots leaves the shape of
 * B-spline curves and net rows alone. Many tests take a curve from allCurves or sampleCurves, edit
 * a KLOVBSpline3D built from it and compare the result with the untouched original by evaluation,
 * breakpoints or text dump. The helper edited bundles those comparisons, so a test that uses it
 * adds just what is special to its edit. Refused edits follow a second rule: the dump taken before
 * must equal the dump taken after.
 */
#include <gmock/gmock.h>

#include "bspline/editing/KLOVBSpline.h"
#include "bspline/editing/KLOVBSplinePolygon3D.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "support/samples.h"

namespace klov::test {
namespace {

constexpr double kExact = 1e-12;

int multiplicityAt(const KLOVBSplineDef& def, double t) {
  int i = 0;
  return def.knots().find(t, &i) ? def.knots().mltp(i) : 0;
}

/// Whether knots and points repeat after one period, as far as they are stored.
bool wrapsAround(const KLOVBSpline3D& curve) {
  const Gk_Partition& knots = curve.knots();
  // Number of knots, and of control points, in one period. For degree 2, knots 0 0 1 2 2 and 4
  // points, the first domain knot is double and 4 - 1 - 2 + 2 = 3: knot 3 is one domain length
  // after knot 0, and point 3 is the copy of point 0.
  const int period = knots.n_points() - 1 - knots.degree() + knots.mltp(knots.begin());
  for (int k = 0; k + period < knots.n_knots(); ++k) {
    if (std::abs(knots.knot(k + period) - knots.knot(k) - curve.domain().length()) > kExact) return false;
  }
  for (int i = 0; i + period < knots.n_points(); ++i) {
    if (!curve.controlPoint(i).IsWithinTolerance(curve.controlPoint(i + period), 10 * kExact)) return false;
  }
  return curve.isPeriodic();
}

/// Runs `edit` on a holder of the arrays of `original`, which must not notice, and expects the same curve.
template <class Edit>
KLOVBSpline3D edited(const KLOVBSplineDef3D& original, Edit edit, double tolerance = kExact) {
  // The dump comes before the curve is made, so an edit that writes through arrays shared with the
  // original shows up in the second dump.
  const std::string before = dumpOf(original);
  KLOVBSpline3D curve(original);
  edit(curve);
  EXPECT_EQ(dumpOf(original), before);
  EXPECT_THAT(curve.domain(), IsDomain(original.domain().low(), original.domain().high()));
  EXPECT_THAT(curve, HasShapeOf(original, tolerance));
  EXPECT_EQ(curve.isPeriodic(), original.isPeriodic());
  return curve;
}

/// A jump, a knot of still higher multiplicity, a breakpoint without knots, and surplus knots at the ends.
KLOVBSplineDef3D ruggedCurve() {
  // The counts add up to 21 knots, which at degree 3 call for 19 points. The third knot, the first
  // 0, starts the domain, so the double knot at -1 lies before it. The quadruple knot at 1 makes
  // the jump; a triple one would still keep the curve connected.
  const Gk_Partition knots = partitionOf(3, {{-1, 2}, {0, 2}, {1, 4}, {1.5, 0}, {2, 1}, {3, 5}, {4, 3}, {5, 4}});
  Random random;
  KLOVPolygonWeight3D points;
  while (points.size() < knots.n_points()) points.add(KLOVWeightPoint3D(random.point(5), random.uniform(1, 2), true));
  return {knots, points, false};
}

std::vector<Named<KLOVBSplineDef3D>> allCurves() {
  auto curves = sampleCurves();
  curves.push_back({"rugged", ruggedCurve()});
  curves.push_back({"unclamped double end", curveAlongX(3, {0, 0, 0, 1, 1, 2}, {0, 1, 4, 9})});
  return curves;
}

TEST(KnotInsertion, KeepsTheShapeAtEveryPlaceAndMultiplicity) {
  for (const auto& [name, original] : allCurves()) {
    const Gk_Partition& knots = original.knots();
    std::vector<double> places = sampleParameters(knots, 1);
    for (int i = knots.begin() + 1; i < knots.end(); ++i) places.push_back(knots.brk(i));
    for (const double t : places) {
      for (const int r : {1, 2, original.degree(), original.degree() + 2}) {
        SCOPED_TRACE(name + " at " + std::to_string(t) + " to " + std::to_string(r));
        const int had = multiplicityAt(original, t);
        // Periodic curves and lines stop at the degree, others take the full request, and a knot
        // at exactly the degree stays there. On an open cubic a simple knot asked for 5 becomes 5,
        // on a periodic one 3.
        const int most = original.isPeriodic() || original.degree() == 1 ? original.degree() : r;
        const int expected = had == original.degree() ? had : std::max(had, std::min(r, most));
        KLOVBSpline3D curve(original);
        EXPECT_EQ(curve.insertKnot(t, r), expected > had);
        EXPECT_EQ(multiplicityAt(curve, t), expected);
        EXPECT_THAT(curve, HasShapeOf(original, kExact));
        EXPECT_THAT(curve.domain(), IsDomain(knots.domain().low(), knots.domain().high()));
        EXPECT_TRUE(!original.isPeriodic() || wrapsAround(curve));
      }
    }
  }
}

TEST(KnotInsertion, MovesAMatchingBreakpointOntoTheParameter) {
  KLOVBSpline3D curve(curveAlongX(2, {0, 0, 1, 2, 2}, {0, 1, 4, 9}));
  EXPECT_TRUE(curve.insertKnot(1 + 1e-11, 2));
  EXPECT_EQ(breaksOf(curve.knots()), (Breaks{{0, 2}, {1 + 1e-11, 2}, {2, 2}}));
}

TEST(KnotInsertion, RefusesWhatItCannotDoAndChangesNothing) {
  // Eight knots at degree 3 give the domain 0 to 2, from the third knot to the third from the end.
  // That puts -0.5 and 2.001 outside, although knots are stored beyond both.
  KLOVBSpline3D curve(curveAlongX(3, {-2, -1, 0, 1, 1, 2, 3, 4}, {0, 1, 4, 9, 2, 5}));
  const std::string before = dumpOf(curve);
  for (const double t : {-0.5, 2.001, kNaN, kInfinity}) {
    EXPECT_FALSE(curve.insertKnot(t, 1) || curve.insertPeriodicKnots(t, 1)) << t;
  }
  // Breakpoint indices count from the first stored one, -2 at index 0, so the domain covers 2 to
  // 4; 1 and 5 are stored breakpoints just outside it.
  for (const int i : {-1, 1, 5, 99}) EXPECT_FALSE(curve.addKnot(i, 3)) << i;
  EXPECT_FALSE(curve.addKnot(3, 2) || curve.degreeElevate(0) || curve.degreeElevate(-1));
  // One breakpoint outside the domain refuses the whole refinement: the dump below shows that 0.5
  // and 1.5 were not inserted either.
  EXPECT_FALSE(curve.refineKnotVector(partitionOf(1, {{-0.5, 1}, {0.5, 1}, {1.5, 1}})));
  EXPECT_EQ(curve.splitOpen(0.5).controlPoints().size(), 0);
  EXPECT_REPORTS(EXPECT_FALSE(curve.insertKnot(0.5, 1 << 30)));
  EXPECT_REPORTS(EXPECT_FALSE(curve.degreeElevate(1 << 30)));
  EXPECT_REPORTS(curve.makeOpen(1, kNaN));
  EXPECT_EQ(dumpOf(curve), before);

  for (KLOVBSpline3D bad : {KLOVBSpline3D(), KLOVBSpline3D(curveAlongX(2, {0, 0, 1, 2, 2}, {0, 1, 4}, true))}) {
    EXPECT_FALSE(bad.insertKnot(0, 2) || bad.addKnot(1, 2) || bad.degreeElevate(1) ||
                 bad.refineKnotVector(bad.knots()));
    EXPECT_EQ(bad.splitOpen(0.5).controlPoints().size(), 0);
    EXPECT_REPORTS(bad.makePeriodic());
  }
}

TEST(KnotAlgorithms, ReportWhatTheyCannotEditAndChangeNothing) {
  // Only the editable curves hand their control points to the algorithms: plain curve definitions and the rows of a
  // net answer false with a failed check, and stay as they were.
  KLOVBSplineDef3D clamped = makeCurve({3, 5, Ends::Clamped}, false);
  KLOVBSplineDef3D periodic = makeCurve({3, 5, Ends::Periodic}, true);
  KLOVBSplineDef2D flat = flatten(makeCurve({3, 4, Ends::Unclamped}, true));
  KLOVBSplineNetDef3D net = makeNet({3, 2, Ends::Clamped}, {2, 2, Ends::Clamped}, true);
  const Named<KLOVBSplineDef*> plain[] = {
      {"clamped", &clamped}, {"periodic", &periodic}, {"2D", &flat}, {"rows of a net", &net}};
  for (const auto& [name, def] : plain) {
    SCOPED_TRACE(name);
    const Gk_Domain domain = def->domain();
    const std::string before = dumpOf(*def);
    Gk_Partition opened(def->degree());
    EXPECT_REPORTS(EXPECT_FALSE(def->insertKnot(domain.locate(0.37), 2)));
    EXPECT_REPORTS(EXPECT_FALSE(def->addKnot(def->knots().begin(), 1)));
    EXPECT_REPORTS(EXPECT_FALSE(def->insertPeriodicKnots(domain.locate(0.61), 1)));
    EXPECT_REPORTS(EXPECT_FALSE(def->refineKnotVector(partitionOf(1, {{domain.locate(0.2), 1}}))));
    EXPECT_REPORTS(EXPECT_FALSE(def->degreeElevate(1)));
    if (def->isPeriodic()) {
      EXPECT_REPORTS(EXPECT_EQ(def->SplitOpenPolygon(domain.locate(0.3), opened), nullptr));
    }
    EXPECT_EQ(dumpOf(*def), before);
  }
}

TEST(Refinement, EqualsInsertingOneByOne) {
  for (const auto& [name, original] : allCurves()) {
    SCOPED_TRACE(name);
    Gk_Partition x(1, 0.0);
    // The multiplicity cycles through 1 to the degree as x grows: at degree 3, with 4 breakpoints
    // in x, the next gets 1 + 4 % 3 = 2.
    for (const double t : sampleParameters(original.knots(), 2)) x.insert(t, 1 + x.n_brk() % original.degree());
    x.insert(x.brk(1) + 1e-14, original.degree());
    KLOVBSpline3D stepwise(original);
    bool tookLast = false;
    // Just the last answer is kept, since refineKnotVector must return what the last single
    // insertion returned, not whether some knot went in.
    for (const Gk_BreakPt& b : x.breaks()) tookLast = stepwise.insertKnot(b.value, b.mult);

    const KLOVBSpline3D refined = edited(original, [&](auto& c) { EXPECT_EQ(c.refineKnotVector(x), tookLast); });
    EXPECT_TRUE(refined.controlPoints().IsWithinTolerance(stepwise.controlPoints(), 1e-11));
  }
}

TEST(BezierPieces, StartAndEndOnTheCurve) {
  for (const auto& [name, original] : allCurves()) {
    SCOPED_TRACE(name);
    const auto pieces = edited(original, [](auto& c) { EXPECT_TRUE(detail::editorOf(c).splitIntoBezierPieces()); });
    const Gk_Partition& knots = pieces.knots();
    EXPECT_TRUE(pieces.isClampedEnds());
    for (int i = 0; i + 1 < knots.n_brk(); ++i) {
      // The first point of a piece is found from the last knot of its breakpoint. With degree 3
      // and triple knots the second breakpoint ends at knot 5, and 5 - 3 + 1 = 3 is where the
      // second piece starts. At a jump this picks the point after it. The last breakpoint is left
      // out, as no piece starts there.
      EXPECT_THAT(pieces.controlPoint(knots.knotIndex(i) - knots.degree() + 1),
                  IsNear(original.eval(knots.brk(i)), kExact));
    }
  }
}

TEST(DegreeElevation, KeepsTheShapeAndRaisesEveryMultiplicity) {
  for (const auto& [name, original] : allCurves()) {
    for (const int n : {1, 3}) {
      SCOPED_TRACE(name + " by " + std::to_string(n));
      const KLOVBSpline3D raised = edited(original, [n](auto& c) { EXPECT_TRUE(c.degreeElevate(n)); });
      const Gk_Partition& knots = original.knots();
      Breaks expected;
      // Breakpoints from begin to end gain n, even the one without knots, while those outside the
      // domain drop out.
      for (int i = knots.begin(); i <= knots.end(); ++i) expected.emplace_back(knots.brk(i), knots.mltp(i) + n);
      // The ends come out clamped whatever they were: a cubic with a simple end knot, raised by 1,
      // gets multiplicity 4 there, where adding n alone would give 2.
      expected.front().second = expected.back().second = original.degree() + n;
      EXPECT_EQ(breaksOf(raised.knots()), expected);
      EXPECT_EQ(raised.isRational(), original.isRational());
      if (original.isPeriodic()) {
        EXPECT_TRUE(raised.controlPoint(0).IsWithinTolerance(raised.controlPoints().end()[-1], 0.0));
      }
    }
  }
}

TEST(PeriodicCurves, UnrollAndCutBackToTheSameData) {
  for (const auto& [name, original] : sampleCurves()) {
    if (!original.isPeriodic()) continue;
    SCOPED_TRACE(name);
    const std::string before = dumpOf(original);
    const Gk_Domain domain = original.domain();
    KLOVBSpline3D curve(original);
    curve.makePeriodic();
    EXPECT_FALSE(curve.isPeriodic());
    // The unrolled curve stores twice the degree more points, 6 for a cubic, so samples of it can
    // need principalParam to fold them back into the original domain.
    EXPECT_EQ(curve.controlPoints().size(), original.controlPoints().size() + 2 * original.degree());
    for (const double t : sampleParameters(curve)) {
      EXPECT_THAT(curve.eval(t).GetCoords(), IsNear(original.eval(domain.principalParam(t)).GetCoords(), kExact)) << t;
    }
    curve.makeOpen(domain.low(), domain.high());
    EXPECT_EQ(dumpOf(curve), before);
    EXPECT_EQ(dumpOf(original), before);
  }
}

TEST(PeriodicCurves, OpenAnywhereIntoOnePeriod) {
  auto curves = sampleCurves();
  curves.push_back({"simple seam", curveAlongX(2, {-1, 0, 1, 2, 3, 4}, {0, 1, 4, 0, 1}, true)});
  // The seam is double at the start and simple at the end, so the points do not repeat, yet both
  // ends meet at x = 1: the start is the first point, the end the mean of 0 and 2.
  curves.push_back({"uneven seam", curveAlongX(2, {0, 0, 1, 2, 3, 4}, {1, 5, 4, 0, 2}, true)});
  // The knot before the domain is -3 where the period calls for -1. The ends still meet: three
  // quarters of the way from -2 to 2 gives 1, and so does the mean of 0 and 2.
  curves.push_back({"closed, not repeating", curveAlongX(2, {-3, 0, 1, 2, 3, 4}, {-2, 2, 4, 0, 2}, true)});
  curves.push_back({"weight changes round the seam", curveAlongX(2, {0, 0, 1, 2, 2}, {1, 5, -4, 1}, true)});
  // Scaling the whole weight point triples the end weight and keeps its position, so the ends meet
  // with different weights. This relies on that curve being the last one added.
  curves.back().shape.controlPoint(3) *= 3.0;
  for (const auto& [name, original] : curves) {
    if (!original.isPeriodic()) continue;
    const Gk_Domain domain = original.domain();
    // Fractions outside 0 to 1 ask for a cut in another period: on a domain from 0 to 3, -2.3
    // gives t = -6.9, the opened curve runs from -6.9 to -3.9 and the source gets its knot at 2.1.
    for (const double fraction : {0.0, 0.02, 0.5, 0.97, 1.0, -2.3, 4.6}) {
      SCOPED_TRACE(name + " at " + std::to_string(fraction));
      const double t = domain.locate(fraction);
      KLOVBSpline3D opened;
      const KLOVBSpline3D source = edited(original, [&](auto& c) { opened = c.splitOpen(t); });
      // Opening also edits the source: it keeps its shape but now holds a knot of full
      // multiplicity at the cut.
      EXPECT_EQ(multiplicityAt(source, domain.principalParam(t)), original.degree());
      ASSERT_TRUE(opened.isWellFormed() && opened.isClampedEnds() && !opened.isPeriodic());
      EXPECT_THAT(opened.domain(), IsDomain(t, t + domain.length()));
      for (const double s : sampleParameters(opened.knots(), 9)) {
        EXPECT_THAT(opened.eval(s).GetCoords(), IsNear(original.eval(domain.principalParam(s)).GetCoords(), 1e-11));
      }
    }
    for (const double t : {kNaN, kInfinity, 1e300}) EXPECT_EQ(KLOVBSpline3D(original).splitOpen(t).degree(), 0);
  }
}

/// The last control point of `sound` off its copy a period back by `offset`, which the curve near its end follows.
KLOVBSplineDef3D withLastPointOff(const KLOVBSplineDef3D& sound, double offset) {
  KLOVBSplineDef3D moved = sound.Copy();
  KLOVWeightPoint3D& last = moved.controlPoint(moved.controlPoints().size() - 1);
  last = KLOVWeightPoint3D(last.GetCoords() + KLOVPoint3D(offset, -offset, offset) / std::sqrt(3.0), last.GetWeight(),
                           true);
  return moved;
}

/// A periodic curve whose seam is off opens only where its ends meet within the tolerance of positions, and then into
/// a curve that stays that near it; else it is refused with a report and left as it was. Light and heavy weights,
/// which leave the shape as it is, change neither.
TEST(PeriodicCurves, OpenOnlyWhereTheirEndsMeetWithinTheTolerance) {
  for (const auto& [name, sound] : sampleCurves()) {
    if (!sound.isPeriodic()) continue;
    for (const auto& [offset, weight] : {std::pair(1e-12, 1.0),
                                         {1e-9, 1.0},
                                         {1e-7, 1.0},
                                         {1e-5, 1.0},
                                         {1e-3, 1.0},
                                         {0.1, 1.0},
                                         {1.0, 1.0},
                                         {8e-7, 0.13},
                                         {3e-6, 0.13},
                                         {6e-6, 0.13},
                                         {8e-7, 7.5},
                                         {3e-6, 7.5}}) {
      KLOVBSplineDef3D original = withLastPointOff(sound, offset);
      original.controlPoints() *= weight;
      const std::string before = dumpOf(original);
      for (const double fraction : {0.0, 0.3, 0.77}) {
        SCOPED_TRACE(name + ", off by " + std::to_string(offset) + " with weights times " + std::to_string(weight) +
                     ", at " + std::to_string(fraction));
        const double t = original.domain().locate(fraction);
        KLOVBSpline3D curve(original);
        const ReportLog reports;
        const KLOVBSpline3D opened = curve.splitOpen(t);
        // Degree 0 marks a refusal. Offsets between 1e-7 and 1 may go either way, and each outcome
        // has its own checks: refused means reported and unchanged, opened means silent and near
        // the original.
        if (opened.degree() == 0) {
          // Points within the tolerance of their copies always make a periodic curve that opens; a whole unit never.
          EXPECT_GT(offset, 1e-7);
          EXPECT_FALSE(reports.entries().empty());
          EXPECT_EQ(opened.controlPoints().size(), 0);
          Gk_Partition knots(original.degree());
          EXPECT_REPORTS(EXPECT_EQ(curve.SplitOpenPolygon(t, knots), nullptr));
          EXPECT_EQ(dumpOf(curve), before);
          continue;
        }
        EXPECT_LT(offset, 1.0);
        EXPECT_TRUE(reports.entries().empty());
        ASSERT_TRUE(opened.isWellFormed() && !opened.isPeriodic());
        for (const double s : sampleParameters(opened.knots(), 9)) {
          // The bound is FuzzPos and not kExact, because a gap accepted at the seam has to be
          // absorbed somewhere in the opened curve.
          const double at = original.domain().principalParam(s);
          EXPECT_LE(opened.eval(s).GetCoords().DistanceTo(original.eval(at).GetCoords()), Gk_Def::FuzzPos)
              << "at " << s;
        }
      }
    }
  }
}

TEST(PeriodicCurves, StayPeriodicWhereAFileHasRoundedTheirKnots) {
  for (const double error : {1e-8, -1e-8}) {
    const KLOVBSplineDef3D original =
        curveAlongX(3, {-2, -1 + error, 0, 1, 2, 3, 4, 5, 6}, {0, 1, 4, 9, 0, 1, 4}, true);
    KLOVBSpline3D curve = edited(original, [](auto& c) { EXPECT_TRUE(c.insertKnot(3, 2)); });
    // The double knot must appear at the stored, rounded copy of 3 one period back, not as a
    // separate knot at -1. The added knot lengthens the period from 4 to 5, so point 5 is now the
    // copy of point 0.
    EXPECT_EQ(breaksOf(curve.knots()).front(), std::pair(-1 + error, 2));
    EXPECT_THAT(curve.controlPoint(0), IsNear(curve.controlPoint(5), 1e-7));
  }
}

TEST(EditableCurves, GiveAccessThroughTheDefinition) {
  KLOVBSpline2D curve(flatten(makeCurve({3, 5, Ends::Periodic}, true)));
  const KLOVBSpline2D original = curve.Copy();
  KLOVBSplineDef& def = curve;
  KLOVWeightPoint2D point({7, 8}, 2, true);

  KLOVPolygon* saved = def.GetControlPolygonCopy();
  def.SetPoint(0, point);
  // A second holder is taken before the insertion. The extra point leaves curve with more points
  // than its knots call for, and holder must not be affected.
  const KLOVBSpline2D holder = curve;
  def.InsertPoint(2, point);
  EXPECT_TRUE(def.GetPoint(0).IsWithinTolerance(point, 0) && def.GetPoint(2).IsWithinTolerance(point, 0));
  EXPECT_TRUE(holder.isWellFormed());
  // The saved polygon puts the old points back and is then released; the equal dump afterwards
  // shows that the curve no longer depends on it.
  def.SetControlPolygon(saved);
  def.ReleasePolygon(saved);
  EXPECT_EQ(dumpOf(curve), dumpOf(original));
  EXPECT_REPORTS(def.SetControlPolygon(nullptr));

  Gk_Partition knots(3);
  // This call fills knots to match the opened polygon, and the next one reads its size from there,
  // so the order matters.
  KLOVPolygon* opened = def.SplitOpenPolygon(0.3, knots);
  ASSERT_NE(opened, nullptr);
  KLOVPolygon* helper = def.GetHelperPolygon(knots.n_points());
  EXPECT_EQ(helper->size(), opened->size());
  EXPECT_TRUE(opened->GetPoint(0).IsWithinTolerance(original.eval(0.3), kExact));
  def.ReleasePolygon(helper);
  def.ReleasePolygon(opened);

  EXPECT_TRUE(def.degreeElevate(1));
  EXPECT_THAT(curve, HasShapeOf(original, kExact));
}

TEST(HermiteCurve, MeetsItsPointsAndTangents) {
  Random random;
  const KLOVDynamicArray<double> params{-1.0, 0.5, 0.75, 3.0};
  KLOVPolygonWeight3D points, tangents;
  for (int i = 0; i < params.Count(); ++i) {
    points.add(KLOVWeightPoint3D(random.point(5), 1, true));
    tangents.add(KLOVWeightPoint3D(random.point(2), 0, false));
  }
  const KLOVBSpline3D curve(points, tangents, params);
  // Four points and four tangents make 8 control points, which at degree 3 need 10 knots: 3 + 2 +
  // 2 + 3. Double inner knots keep the first derivative continuous.
  EXPECT_EQ(breaksOf(curve.knots()), (Breaks{{-1, 3}, {0.5, 2}, {0.75, 2}, {3, 3}}));
  EXPECT_FALSE(curve.isPeriodic());
  for (int i = 0; i < params.Count(); ++i) {
    EXPECT_THAT(curve.eval(params[i]), IsNear(points[i], kExact));
    EXPECT_THAT(curve.evalDeriv(params[i], 1)[1], IsNear(tangents[i], kExact));
  }
  points[3] = points[0];
  EXPECT_TRUE(KLOVBSpline3D(points, tangents, params).isPeriodic());

  const KLOVPolygonWeight3D one(1, points[0]);
  EXPECT_EQ(KLOVBSpline3D(one, one, KLOVDynamicArray<double>{0.0}).degree(), 0);
  EXPECT_EQ(KLOVBSpline3D(points, one, params).degree(), 0);
  EXPECT_REPORTS(EXPECT_EQ(KLOVBSpline3D(points, tangents, KLOVDynamicArray<double>{0.0, 1.0, 1.0, 2.0}).degree(), 0));
}

TEST(RowEditing, TreatsEachColumnAsACurveAndSharesNoRow) {
  // Applies the same edit to the rows of a net and to each column as a curve of its own, then
  // compares knots and points column by column.
  const auto check = [](const KLOVBSplineNetDef3D& net, auto edit) {
    const std::string before = dumpOf(net);
    KLOVBSplinePolygon3D source(net);
    const KLOVBSplinePolygon3D rows = edit(source);
    for (int j = 0; j < net.vSize(); ++j) {
      KLOVBSpline3D column(net.uKnots(), net.controlNet().column(j), net.isUPeriodic());
      const KLOVBSpline3D curve = edit(column);
      EXPECT_EQ(breaksOf(rows.knots()), breaksOf(curve.knots()));
      EXPECT_TRUE(rows.controlPoints().column(j).IsWithinTolerance(curve.controlPoints(), kExact));
    }
    EXPECT_FALSE(hasAliasedRows(rows.controlPoints()));
    for (KLOVPolygonWeight3D row : rows.controlPoints()) row *= 2.0;
    EXPECT_EQ(dumpOf(net), before);
  };
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    // The comma drops the bool result so that the lambda returns the edited object; splitOpen
    // returns its result itself and needs no comma.
    check(net, [](auto& s) { return s.insertKnot(0.1, 7), s; });
    check(net, [](auto& s) { return s.refineKnotVector(partitionOf(1, {{-0.5, 1}, {0.2, 2}})), s; });
    check(net, [](auto& s) { return s.degreeElevate(2), s; });
    check(net, [](auto& s) { return s.splitOpen(0.1); });
    if (net.isUPeriodic()) check(net, [](auto& s) { return s.makePeriodic(), s; });
  }
}

// Quadratic work at this size would not end in any reasonable time.
TEST(KnotAlgorithms, HandleVeryLongCurves) {
  const KLOVBSplineDef3D original = makeCurve({3, 100'000, Ends::Periodic}, true);
  Gk_Partition x(1);
  for (const double t : sampleParameters(original.knots(), 1)) x.insert(t, 1);
  KLOVBSpline3D curve(original);
  curve.refineKnotVector(x);
  curve.degreeElevate(1);
  // The refinement leaves about 200,000 simple knots, and raising the degree by one doubles each
  // of them, which takes the point count past 400,000.
  EXPECT_GT(curve.controlPoints().size(), 400'000);
  for (const double t : x.knotList(false)) ASSERT_THAT(curve.eval(t), IsNear(original.eval(t), 1e-9));
}

TEST(KnotAlgorithms, KeepTheShapeOfRealCurves) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& model : models().curves) {
    KLOVBSpline3D curve(model.def);
    curve.insertKnot(curve.domain().locate(0.37), curve.degree());
    curve.refineKnotVector(partitionOf(1, {{curve.domain().locate(0.01), 1}, {curve.domain().locate(0.9), 2}}));
    ASSERT_TRUE(curve.degreeElevate(1));
    ASSERT_THAT(curve, HasShapeOf(model.def, 1e-9));
  }
}

}  // namespace
}  // namespace klov::test
