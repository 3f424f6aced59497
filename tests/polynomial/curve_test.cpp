/*
 * Exercises curves made of polynomial or rational arcs laid end to end in parameter: whether they
 * count as closed, how their gaps are repaired, how they evaluate, invert, snap and measure, and
 * how they turn into B-splines. The helpers at the top build curves from Bezier control points and
 * judge results by geometry: `widestGap` walks the joints, and `deviation` compares a curve with a
 * B-spline at equal parameters. Two polylines recur because their values can be worked out by
 * hand: `corner`, open over 0 to 1.1, and `square`, closed with period 5. Bad input is expected to
 * produce a report, caught by EXPECT_REPORTS or a ReportLog. The dump test writes files into the
 * working directory and removes them after reading.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "arc_helpers.h"
#include "base/gk_exception.h"
#include "polynomial/glib_bs_crv.h"
#include "polynomial/glib_pp_crv.h"
#include "support/models.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using std::unique_ptr;
using testing::ElementsAre;

// Hands the curve heap copies of the arcs, which nothing here deletes. The pointer array itself
// dies with this call, so the curve cannot rely on it later. `arcs` must not be empty, since the
// dimension is read from its first element.
GLIB_PP_Crv curveOf(const std::vector<GLIB_PP_Arc>& arcs) {
  std::vector<GLIB_PP_Arc*> owned;
  for (const GLIB_PP_Arc& arc : arcs) owned.push_back(new GLIB_PP_Arc(arc));
  return {static_cast<int>(owned.size()), owned.data(), arcs[0].GetDim()};
}

// Takes one break per point and joins neighbours by straight arcs, so n breaks give n - 1 arcs.
// Speed follows from the spacing of the breaks: in `corner` the first leg covers 10 units in 0.1,
// the second 10 units in 1.
GLIB_PP_Crv polyline(const std::vector<double>& breaks, const PointList& points) {
  std::vector<GLIB_PP_Arc> arcs;
  for (std::size_t i = 1; i < breaks.size(); ++i) {
    arcs.push_back(bezierArc(breaks[i - 1], breaks[i], {points[i - 1], points[i]}));
  }
  return curveOf(arcs);
}

GLIB_PP_Crv corner() { return polyline({0, 0.1, 1.1}, {{0, 0}, {10, 0}, {10, 10}}); }
GLIB_PP_Crv square() { return polyline({0, 2, 3, 4, 5}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}); }

/// The widest gap between neighbouring arcs, the seam of a closed curve included.
double widestGap(const GLIB_PP_Crv& curve) {
  // An open curve has one joint fewer than arcs; a closed one has as many, and the modulus brings
  // the last arc back to the first. Four closed arcs are checked as 0-1, 1-2, 2-3 and 3-0.
  double gap = 0.0;
  for (int i = 0; i < curve.NumArcs() - (curve.IsClosed() ? 0 : 1); ++i) {
    gap = std::max(gap, (endPoint(*curve.GetArc(i)) - startPoint(*curve.GetArc((i + 1) % curve.NumArcs()))).Length());
  }
  return gap;
}

// Compares at equal parameters, not by nearest point, so a shifted parameterization counts as a
// deviation too. The parameters come from `def` and may lie outside the curve's own range when the
// curve is closed.
template <class Def>
double deviation(const GLIB_PP_Crv& curve, const Def& def) {
  double worst = 0.0;
  for (const double t : sampleParameters(def)) {
    worst = std::max(worst, (curve.Eval(t) - def.eval(t).GetCoords()).Length());
  }
  return worst;
}

// The ends may lie 0.0005 apart and still count as meeting, but not 0.002. Coinciding ends are not
// enough: a single short line and a curve that never leaves the tolerance stay open. Periodic asks
// in addition that the direction carries on over the seam, as in the figure eight, which leaves
// and re-enters the origin along (1, 1).
TEST(PowerCurve, DecidesItsEndCondition) {
  const struct {
    const char* name;
    GLIB_PP_Crv curve;
    bool closed, periodic;
  } cases[] = {
      {"open", corner(), false, false},
      {"one short line", polyline({0, 1}, {{0, 0}, {0, 0.0005}}), false, false},
      {"within the tolerance", polyline({0, 1, 2}, {{0, 0}, {1, 1}, {0, 0.0005}}), true, false},
      {"beyond the tolerance", polyline({0, 1, 2}, {{0, 0}, {1, 1}, {0, 0.002}}), false, false},
      {"a point", polyline({0, 1, 2}, {{0, 0}, {0, 0.0005}, {0, 0}}), false, false},
      {"figure eight", polyline({0, 1, 2, 3, 4, 5, 6}, {{0, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, 1}, {-1, -1}, {0, 0}}),
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.curve.IsClosed(), c.closed);
    EXPECT_EQ(c.curve.IsPeriodic(), c.periodic);
  }
  // The same questions for part of the curve. From 0.5 to 6.5 is one full period starting inside
  // an arc. From 0 to 3 is one lobe: it returns to the origin, but arrives along (-1, 1) after
  // leaving along (1, 1), so it is closed and not periodic. At 2 the curve is at (1, -1), away
  // from the start.
  const GLIB_PP_Crv& eight = cases[5].curve;
  EXPECT_TRUE(eight.IsPeriodic(0.5, 6.5));
  EXPECT_TRUE(eight.IsClosed(0, 3));
  EXPECT_FALSE(eight.IsPeriodic(0, 3));
  EXPECT_FALSE(eight.IsClosed(0, 2));
}

// The single arc runs into its end along +x and stops at x = 0.0005, past its start at the origin.
// The repair must therefore pull the end back against its own tangent, and the seam must then meet
// to rounding.
TEST(PowerCurve, ClosesASeamInSpaceThatOvershoots) {
  const GLIB_PP_Crv loop = curveOf({bezierArc(0, 1, {{0, 0, 0}, {3, 3, 0}, {-3, 0, 0}, {0.0005, 0, 0}})});
  ASSERT_TRUE(loop.IsClosed());
  EXPECT_LT(widestGap(loop), 1e-14);
}

/// A chain of space Bezier arcs of degrees 2 to 5 and about `size` across, each starting `gap` away from the end of the
/// one before; `direction` turns the end tangent of that arc, and a random unit vector, into the way the gap points.
template <class Direction>
std::vector<GLIB_PP_Arc> gappedArcs(Random& random, double size, double gap, const Direction& direction) {
  std::vector<GLIB_PP_Arc> arcs;
  GLIB_Point end = glibPoint({0, 0, 0});
  for (int i = 0; i < 4; ++i) {
    // The modulus keeps the number of control points between 2 and 5, whatever the random draw.
    PointList points(2 + (i + static_cast<int>(random.uniform(0, 4))) % 4);
    KLOVPoint3D at = end.getGkPt3();
    if (!arcs.empty()) {
      // The direction is taken from the end tangent of the arc before, scaled to length 1 so that
      // `gap` alone sets the distance.
      GLIB_Point tangent(3);
      arcs.back().EvalDeriv(arcs.back().GetEndParam(), 1, &tangent);
      at += (direction(tangent.getGkPt3().Normalize(), random.point(1).Normalize()) * gap);
    }
    for (auto& point : points) {
      point = {at[0], at[1], at[2]};
      at += random.point(size / 3);
    }
    arcs.push_back(bezierArc(i, i + 1, points));
    // The next gap is measured from the end that the finished arc evaluates to, not from the last
    // control point as it was drawn.
    end = endPoint(arcs.back());
  }
  return arcs;
}

// Runs the repair over gaps that point different ways relative to the arc's end tangent, as moving
// an end backwards along its arc is a different task from moving it sideways. Sizes and gaps scale
// together, so the tolerances scale with `size` as well.
TEST(PowerCurve, ClosesEveryGapOrReportsThatItCannot) {
  using V = KLOVPoint3D;
  const struct {
    const char* name;
    V (*direction)(const V& tangent, const V& any);
  } directions[] = {
      {"random", [](const V&, const V& any) { return any; }},
      {"behind", [](const V& tangent, const V&) { return tangent * -1.0; }},
      {"behind, aslant", [](const V& tangent, const V& any) { return (any * 0.3 - tangent).Normalize(); }},
      {"ahead", [](const V& tangent, const V&) { return tangent; }},
      {"across", [](const V& tangent, const V& any) { return V::VectorProduct(tangent, any).Normalize(); }},
  };
  Random random;
  for (const double size : {1e-3, 1.0, 1e4}) {
    for (const double relativeGap : {1e-7, 1e-4, 1e-2}) {
      for (const auto& [name, direction] : directions) {
        for (int trial = 0; trial < 8; ++trial) {
          SCOPED_TRACE(testing::Message() << "size " << size << ", gap " << relativeGap << " " << name << " " << trial);
          const std::vector<GLIB_PP_Arc> arcs = gappedArcs(random, size, relativeGap * size, direction);
          // Any report fails the test: these gaps are small beside their arcs and must all close.
          GLIB_PP_Crv curve = curveOf(arcs);
          EXPECT_LT(widestGap(curve), 1e-14 * size);
          // The repair moves the ends of arcs and leaves their starts where they were. A second
          // pass over the repaired curve must then succeed too.
          for (int i = 0; i < curve.NumArcs(); ++i) EXPECT_EQ(startPoint(*curve.GetArc(i)), startPoint(arcs[i]));
          EXPECT_TRUE(curve.Make_G0_Continuous());
        }
      }
    }
  }

  // Reaching a start twice the arc's size behind its end would fold the arc over: the gap stays, and is reported.
  const std::vector<GLIB_PP_Arc> folding =
      gappedArcs(random, 1.0, 2.0, [](const V& tangent, const V&) { return tangent * -1.0; });
  // The gap is measured on the untouched arcs, since building the curve already attempts the
  // repair.
  const double before = (endPoint(folding[0]) - startPoint(folding[1])).Length();
  EXPECT_REPORTS(const GLIB_PP_Crv curve = curveOf(folding);
                 EXPECT_DOUBLE_EQ((endPoint(*curve.GetArc(0)) - startPoint(*curve.GetArc(1))).Length(), before));
  // The return value tells the same story as the report: false while a gap remains.
  EXPECT_REPORTS(EXPECT_FALSE(GLIB_PP_Crv(curveOf(folding)).Make_G0_Continuous()));
}

TEST(PowerCurve, EvaluatesTheArcThatHoldsTheParameter) {
  const GLIB_PP_Crv open = corner();
  EXPECT_THAT(open.Eval(0.1 + 5e-6), IsNear(glibPoint({10, 5e-5}), 1e-13));
  EXPECT_EQ(open.GetArcIndex(0.1 + 5e-6), 0);
  // Well past the end of an open curve the answer is the default point of two coordinates, not the
  // end point (10, 10).
  EXPECT_EQ(open.Eval(2.5), GLIB_Point(2));

  // At a joint the earlier arc supplies the derivative, and it is taken by the arc's own parameter
  // from 0 to 1: the first leg gives 10, not 10 / 0.1 = 100. On the closed square, 7.5 wraps to
  // 2.5, on the side going up.
  GLIB_Point tangent(2);
  ASSERT_TRUE(open.EvalDeriv(0.1, 1, &tangent));
  EXPECT_EQ(tangent, glibPoint({10, 0}));
  ASSERT_TRUE(open.EvalDeriv(1.1, 1, &tangent));
  EXPECT_EQ(tangent, glibPoint({0, 10}));
  ASSERT_TRUE(square().EvalDeriv(7.5, 1, &tangent));
  EXPECT_EQ(tangent, glibPoint({0, 1}));

  // Derivatives come only from an arc that holds the parameter itself: no tolerance reaches past an end or into a gap.
  const GLIB_PP_Crv gapped = curveOf({bezierArc(0, 1, {{0, 0}, {1, 0}}), bezierArc(1 + 1e-7, 2, {{1, 0}, {1, 1}})});
  const std::pair<const GLIB_PP_Crv*, double> outside[] = {
      {&open, 1.2}, {&open, std::nextafter(1.1, 2.0)}, {&open, 1.1 + 5e-6}, {&open, -1e-9}, {&gapped, 1 + 5e-8}};
  for (const auto& [curve, t] : outside) {
    GLIB_Point untouched = glibPoint({7, 7});
    EXPECT_FALSE(curve->EvalDeriv(t, 1, &untouched)) << t;
    EXPECT_EQ(untouched, glibPoint({7, 7}));
  }
  // Eval does answer inside the tiny parameter gap where EvalDeriv refuses.
  EXPECT_EQ(gapped.Eval(1 + 5e-8), glibPoint({1, 0}));

  // This overload allocates the coordinates for the caller, who frees them with delete[], here
  // through the unique_ptr. At 0.6 the second leg is half done, hence (10, 5).
  int dim = 0;
  double* values = nullptr;
  EXPECT_EQ(open.Eval(0.6, &dim, &values), 0);
  EXPECT_EQ(GLIB_Point(dim, unique_ptr<double[]>(values).get()), glibPoint({10, 5}));
}

// With period 5, the parameters 7.5, -2.5 and 5e14 + 2.5 all fall on 2.5, the middle of the right
// side. The large one is still exact as a double, so the remainder must be as well. Infinity has
// no remainder and is reported.
TEST(PowerCurve, RepeatsForAnyParameterWhenClosed) {
  GLIB_PP_Crv closed = square();
  for (const double t : {7.5, -2.5, 5e14 + 2.5}) EXPECT_EQ(closed.Eval(t), glibPoint({1, 0.5})) << t;
  EXPECT_TRUE(closed.Eval(1e300).IsFinite());
  EXPECT_REPORTS(closed.Eval(kInfinity));
  // The arguments are a factor and an offset, so 0 and 1 squeeze the whole curve onto the
  // parameter 1. No period is left to wrap by, and Eval has to fall back on the default point.
  closed.Reparameterize(0, 1);
  EXPECT_EQ(closed.Eval(3), GLIB_Point(2));
}

TEST(PowerCurve, InversionFindsTheNearestPointOverUnevenSpans) {
  // The point lies 3/10 along a leg that spans 0.1 of the parameter, hence 0.03.
  EXPECT_NEAR(corner().Invert(glibPoint({3, 0}), nullptr), 0.03, 1e-14);
  // The origin is reached at both 0 and 5; the starting guess decides which of the two comes back.
  EXPECT_EQ(square().Invert(GLIB_Point(2), 5.0, nullptr), 5.0);

  Random random;
  for (const auto& [name, def] : sampleCurves()) {
    SCOPED_TRACE(name);
    const GLIB_PP_Crv curve(def);
    for (int trial = 0; trial < 6; ++trial) {
      GLIB_Point foot;
      const GLIB_Point on = curve.Eval(random.in(def.domain()));
      // Places are compared, not parameters: a curve that passes a point twice may rightly return
      // another parameter than the one drawn.
      EXPECT_THAT(curve.Eval(curve.Invert(on, random.in(def.domain()), nullptr)), IsNear(on, 1e-9));
      const GLIB_Point off = on + random.point(3);
      const double t = curve.Invert(off, &foot);
      EXPECT_THAT(foot, IsNear(curve.Eval(t), 1e-10));
      // Sampling can only overestimate the true distance, so the nearest point must be at least as
      // close as the best of the samples, apart from rounding.
      EXPECT_LE((foot - off).Length(), denseDistance(curve, off, 1000) + 1e-9);
    }
  }
}

// Snapping moves the curve through a point close to it. Fractions near 0 and 1 put that point
// beside an end, where a change could pull a joint or the seam apart. Each curve keeps its
// changes, so later snaps act on an already bent curve.
TEST(PowerCurve, SnappingOpensNoGap) {
  std::vector<GLIB_PP_Crv> curves = {curveOf({bezierArc(0, 1, {{0, 0, 0}, {3, 3, 0}, {-3, 3, 1}, {0, 0, 0}})})};
  for (const auto& sample : sampleCurves()) curves.emplace_back(sample.shape);
  Random random;
  for (GLIB_PP_Crv& curve : curves) {
    const Gk_Domain domain(curve.GetInterval().min, curve.GetInterval().max);
    for (const double fraction : {0.02, 0.4, 0.98}) {
      const GLIB_Point q = curve.Eval(domain.locate(fraction)) + random.point(0.1);
      double t = kNaN;
      // With the last argument false the limit of 0.0 is not applied; otherwise these points,
      // which lie off the curve, would be refused.
      ASSERT_TRUE(curve.SnapTo(q, &t, 0.0, false));
      EXPECT_THAT(curve.Eval(t), IsNear(q, 1e-11));
      EXPECT_LT(widestGap(curve), 1e-10);
    }
  }

  // The point is 1 away and the limit of 0.5 applies, so the snap is refused and the curve stays
  // as it was. The nearest parameter is still handed back: halfway along the first leg, 0.05.
  GLIB_PP_Crv limited = corner();
  double t = kNaN;
  EXPECT_FALSE(limited.SnapTo(glibPoint({5, -1}), &t, 0.5, true));
  EXPECT_DOUBLE_EQ(t, 0.05);
  EXPECT_EQ(dumpOf(limited), dumpOf(corner()));
}

// The signed area is the integral of y dx. Round the square only the top side counts, where y = 1
// and x runs from 1 back to 0, giving -1. From 1 to 3.25 a quarter of the top is covered, giving
// -0.25. A range that runs backwards is reported.
TEST(PowerCurve, MeasuresAcrossItsArcs) {
  const GLIB_PP_Crv closed = square();
  EXPECT_DOUBLE_EQ(closed.GetUArea(0, 5), -1.0);
  EXPECT_DOUBLE_EQ(closed.GetUArea(1, 3.25), -0.25);
  EXPECT_EQ(closed.GetUArea(3, 3), 0.0);
  EXPECT_REPORTS(closed.GetUArea(4.5, 1));

  // One interval per coordinate, in an array that the caller frees. The range runs from (1, 0.5)
  // up to (1, 1) and on to (0.75, 1).
  const unique_ptr<GLIB_Interval[]> bounds(closed.FindBound(2.5, 3.25));
  EXPECT_THAT((std::vector{bounds[0].min, bounds[0].max, bounds[1].min, bounds[1].max}), ElementsAre(0.75, 1, 0.5, 1));

  // An index names the arc before the corner, so 3 stands for the seam of the square. In the
  // second curve the joint after arc 0 changes speed but not direction and is not listed.
  EXPECT_THAT(closed.GetG1DiscArcIndices(0.01), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(polyline({0, 1, 2, 3}, {{0, 0}, {1, 0}, {3, 0}, {3, 1}}).GetG1DiscArcIndices(0.01), ElementsAre(1));
}

/// Quarter `i` of the unit circle, from angle i·π/2 over the parameters i to i + 1, as a rational quadratic with the
/// weights k, k·c·√½, k·c²: for any k, c > 0 the same quarter, while the direction of the homogeneous derivatives
/// changes with c. `space` tilts the circle out of the plane.
GLIB_PP_Arc quarterCircle(int i, double k, double c, const KLOVPoint3D& corner, bool space) {
  const double from = i * std::numbers::pi / 2;
  // Homogeneous coordinates: the place is tilted first and multiplied by its weight afterwards,
  // and the weight follows as the last entry.
  const auto at = [&](const KLOVPoint3D& p, double weight) {
    const KLOVPoint3D q = space ? KLOVMorph3D(KLOVPoint3D(1, 0, 1), 0.7).mapPoint(p) : p;
    std::vector<double> point = {weight * q[0], weight * q[1]};
    if (space) point.push_back(weight * q[2]);
    point.push_back(weight);
    return point;
  };
  const KLOVPoint3D start(std::cos(from), std::sin(from), 0);
  const KLOVPoint3D end(-std::sin(from), std::cos(from), 0);
  // For k = 1 and c = 3 the weights are 1, 2.121 and 9. The square of the middle one over the
  // product of the outer two is 4.5 / 9 = ½, the same as for c = 1, and that ratio fixes the
  // shape.
  return bezierArc(i, i + 1, {at(start, k), at(corner, k * c * std::numbers::sqrt2 / 2), at(end, k * c * c)}, true);
}

// Corners have to be judged on the curve as drawn. With c other than 1 the homogeneous derivatives
// change direction at the joints though the circle is smooth, so comparing those would find
// corners that are not there.
TEST(PowerCurve, FindsTheCornersOfTheCurveThatRationalArcsDraw) {
  using std::numbers::pi;
  const auto apex = [](int i) {
    return KLOVPoint3D(std::cos(i * pi / 2 + pi / 4), std::sin(i * pi / 2 + pi / 4), 0) * std::numbers::sqrt2;
  };
  for (const bool space : {false, true}) {
    // Each quarter starts with the weight that the one before ends with; the last comes back to weight 1.
    for (const std::vector<double>& c : {std::vector{1.0, 1.0, 1.0, 1.0}, {3.0, 0.5, 2.0, 1.0 / 3.0}}) {
      SCOPED_TRACE(testing::Message() << (space ? "space" : "plane") << ", c " << c[0]);
      const auto quarters = [&](const KLOVPoint3D& moved) {
        std::vector<GLIB_PP_Arc> arcs;
        double k = 1.0;
        for (int i = 0; i < 4; ++i) {
          arcs.push_back(quarterCircle(i, k, c[i], apex(i) + (i == 0 ? moved : KLOVPoint3D()), space));
          // The end weight k·c² becomes the next start weight. For the second set k runs 1, 9,
          // 2.25, 9 and back to 1.
          k *= c[i] * c[i];
        }
        return curveOf(arcs);
      };
      const GLIB_PP_Crv circle = quarters({});
      EXPECT_TRUE(circle.IsPeriodic());
      EXPECT_THAT(circle.GetG1DiscArcIndices(1e-9), ElementsAre());

      // Moving the middle control point of the first quarter along its chord turns its end tangents by about 0.1.
      const GLIB_PP_Crv cornered = quarters({0.1, -0.1, 0});
      EXPECT_TRUE(cornered.IsClosed());
      EXPECT_FALSE(cornered.IsPeriodic());
      // The apex moves from (1, 1) to (1.1, 0.9). The start tangent turns by atan(0.1 / 0.9) ≈
      // 0.11 and the end tangent by atan(0.1 / 1.1) ≈ 0.09. These are the seam, index 3, and the
      // joint after arc 0; both exceed 0.01 and stay below 0.2.
      EXPECT_THAT(cornered.GetG1DiscArcIndices(0.01), ElementsAre(0, 3));
      EXPECT_THAT(cornered.GetG1DiscArcIndices(0.2), ElementsAre());
    }
  }
}

/// Rational arcs that meet in space but not in their weights, as arcs that each start with weight 1 do: there is no gap
/// to close, and the repair must leave the curve that they draw as it is.
TEST(PowerCurve, LeavesRationalArcsThatMeetWithOtherWeightsAsTheyAre) {
  using std::numbers::pi;
  for (const bool space : {false, true}) {
    SCOPED_TRACE(space ? "space" : "plane");
    std::vector<GLIB_PP_Arc> arcs;
    // The weights disagree at the joints: the first arc ends with 1 · 3² = 9, and the second
    // starts with 2.
    const double c[] = {3.0, 0.5, 2.0, 0.25};
    for (int i = 0; i < 4; ++i) {
      const KLOVPoint3D apex(std::cos(i * pi / 2 + pi / 4), std::sin(i * pi / 2 + pi / 4), 0);
      arcs.push_back(quarterCircle(i, 1.0 + i, c[i], apex * std::numbers::sqrt2, space));
    }
    const GLIB_PP_Crv circle = curveOf(arcs);
    EXPECT_TRUE(circle.IsPeriodic());
    EXPECT_THAT(circle.GetG1DiscArcIndices(1e-9), ElementsAre());
    // Divides by the weight, so that places are compared and a common factor in an arc's weights
    // makes no difference.
    const auto place = [](const GLIB_Point& homogeneous) {
      GLIB_Point point(homogeneous.GetDim() - 1);
      for (int d = 0; d < point.GetDim(); ++d) point[d] = homogeneous[d] / homogeneous[point.GetDim()];
      return point;
    };
    for (int i = 0; i < 4; ++i) {
      for (const double t : {0.0, 0.3, 0.7, 1.0}) {
        EXPECT_THAT(place(circle.GetArc(i)->Eval(i + t)), IsNear(place(arcs[i].Eval(i + t)), 1e-14)) << i + t;
      }
    }
  }
}

// Reverse negates the parameter, factor 2 and offset 1 then make it 1 - 2t, ReverseU mirrors x,
// and the morph adds 7 to y. For t = 0.5 the source gives (0.25, 0) and the edited curve at 0
// gives (-0.25, 7). `source` is read afterwards, so an edit that reached it through shared arcs
// would show.
TEST(PowerCurve, EditsReachEveryArcAndNoCopy) {
  const GLIB_PP_Crv source = square();
  GLIB_PP_Crv edited = corner();
  edited = source;
  edited.Reverse();
  edited.Reparameterize(2, 1);
  edited.ReverseU();
  edited.apply(KLOVMorph3D(KLOVPoint3D(0, 7, 0)));
  for (const double t : {0.5, 2.2, 4.9, 6.0}) {
    EXPECT_EQ(edited.Eval(1 - 2 * t), glibPoint({-source.Eval(t)[0], source.Eval(t)[1] + 7})) << t;
  }
}

TEST(PowerCurve, SurvivesMissingArcs) {
  const ReportLog log;
  GLIB_PP_Arc* slots[] = {nullptr, new GLIB_PP_Arc(bezierArc(1, 2, {{0, 0}, {1, 1}})), nullptr};
  // The arc is copied, so that two curves are not handed the same pointer.
  GLIB_PP_Arc* mixed[] = {new GLIB_PP_Arc(bezierArc(0, 1, {{0}, {1}})), new GLIB_PP_Arc(*slots[1])};
  std::vector<GLIB_PP_Crv> curves = {{3, slots, 2}, {2, mixed, 2}, {0, nullptr, 2}, KLOVBSplineDef3D()};
  EXPECT_GE(log.entries().size(), curves.size());
  EXPECT_EQ(log.entries()[0].source, "glib_pp_crv");
  // The one arc that is there still evaluates, between two empty slots.
  EXPECT_EQ(curves[0].Eval(1.5), glibPoint({0.5, 0.5}));
  // None of the queries may crash or return a non-finite number, even for a curve with no arcs.
  for (GLIB_PP_Crv& curve : curves) {
    EXPECT_FALSE(curve.IsClosed());
    EXPECT_FALSE(curve.SnapTo(GLIB_Point(3), nullptr, 0, false));
    EXPECT_EQ(curve.GetBsCrv(0, 2), nullptr);
    EXPECT_FALSE(curve.GetGkBs2().isWellFormed());
    EXPECT_TRUE(std::isfinite(curve.GetUArea(0, 2) + curve.Invert(GLIB_Point(curve.GetDim()), nullptr)));
    delete[] curve.FindBound(0, 2);
  }

  // An arc over an empty parameter range is refused by an exception, unlike a missing arc, which
  // is reported.
  EXPECT_THROW(polyline({0, 1, 1}, {{0, 0}, {1, 0}, {1, 1}}), Gk_Exception);
}

TEST(PowerCurve, DumpsAsTextAndAsSamples) {
  const GLIB_PP_Crv curve = corner();
  const std::string head = "m_NumArcs\t\t: 2\nEndCond_Type\t: 1\n";
  EXPECT_EQ(dumpOf(curve), head + dumpOf(*curve.GetArc(0)) + dumpOf(*curve.GetArc(1)));

  // Removing the file matters: the arc dumps append, so a leftover would turn up in the next run's
  // text.
  const auto takeFile = [](const char* name) {
    const std::string text(std::istreambuf_iterator<char>(std::ifstream(name).rdbuf()), {});
    std::filesystem::remove(name);
    return text;
  };
  const std::string first = "0.0000000000\t0.0000000000\n10.0000000000\t0.0000000000\n";
  const std::string second = "10.0000000000\t0.0000000000\n10.0000000000\t10.0000000000\n";
  curve.dump(1);
  EXPECT_EQ(takeFile("glib_pp_crv.txt"), "\n" + head + first + "\n" + second + "\n");
  curve.GetArc(0)->dump(1, nullptr);
  curve.GetArc(1)->dump(1, nullptr);
  EXPECT_EQ(takeFile("glib_pp_arc.txt"), first + second);
}

// Ranges may start anywhere and cross the seam; the breaks repeat with period 5. From 5 to 8.5 the
// square's 2 and 3 appear as 7 and 8, and 53 is 50 + 3. The slivers in the 2 - 1e-7 case follow a
// neighbouring side instead of their own, which at the upper end misses by √2 · 1e-7, hence the
// wider tolerance there.
TEST(PowerCurveToBSpline, CutsAnyRangeOfAClosedCurve) {
  const struct {
    double a, b;
    std::vector<double> breaks;
    double tolerance = 1e-13;
  } cases[] = {
      {0.5, 3.5, {0.5, 2, 3, 3.5}},
      {2, 4, {2, 3, 4}},
      {4.5, 5.5, {4.5, 5, 5.5}},
      {5, 8.5, {5, 7, 8, 8.5}},
      {-1.5, 1, {-1.5, -1, 0, 1}},
      {53, 60, {53, 54, 55, 57, 58, 59, 60}},
      {2 - 1e-7, 4 + 1e-7, {2 - 1e-7, 3, 4 + 1e-7}, 2e-7},  // no sliver spans: the neighbours are extended
      {3 - 1e-7, 3 + 1e-7, {3 - 1e-7, 3, 3 + 1e-7}},
  };
  const GLIB_PP_Crv curve = square();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    const KLOVBSplineDef2D def = curve.GetGkBs2(c.a, c.b);
    Breaks expected;
    for (const double value : c.breaks) expected.emplace_back(value, 1);
    ASSERT_EQ(breaksOf(def.knots()), expected);
    EXPECT_LT(deviation(curve, def), c.tolerance);
  }
  // One full period gives a periodic result although the square has corners; 4.5 units do not. An
  // empty, reversed, enormous or NaN range gives null and a report.
  EXPECT_TRUE(curve.GetGkBs2(1, 6).isPeriodic());
  EXPECT_FALSE(curve.GetGkBs2(1, 5.5).isPeriodic());
  for (const double b : {1.0, 0.5, 1e18, kNaN}) EXPECT_REPORTS(EXPECT_EQ(curve.GetBsCrv(1, b), nullptr));
}

// The end arcs span 1e-6 of the parameter but are a whole unit long, so they must not be dropped
// as slivers. Three straight spans need four control points.
TEST(PowerCurveToBSpline, KeepsEndArcsThatAreShortInParameter) {
  const GLIB_PP_Crv curve = polyline({0, 1e-6, 1, 1 + 1e-6}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}});
  EXPECT_THAT(curve.Eval(std::nextafter(1 + 1e-6, 2.0)), IsNear(glibPoint({2, 1}), 1e-9));
  EXPECT_EQ(curve.GetGkBs2().controlPoints().size(), 4);
}

TEST(PowerCurveToBSpline, RaisesLowDegreesAndMeetsHalfwayAtAGap) {
  // A quadratic beside a cubic: the result has degree 3, and each break has multiplicity 3.
  const GLIB_PP_Crv curve =
      curveOf({bezierArc(0, 1, {{0, 0}, {1, 2}, {2, 0}}), bezierArc(1, 2, {{2, 0}, {3, 1}, {4, -1}, {5, 0}})});
  const KLOVBSplineDef2D def = curve.GetGkBs2(0.5, 1.5);
  EXPECT_EQ(breaksOf(def.knots()), (Breaks{{0.5, 3}, {1, 3}, {1.5, 3}}));
  EXPECT_LT(deviation(curve, def), 1e-14);

  // Moving the start after construction opens a gap that the constructor had no chance to repair.
  // The conversion then joins at the midpoint of (2, 0) and (2, 0.01).
  curve.GetArc(1)->SnapStartTo(glibPoint({2, 0.01}));
  EXPECT_THAT(curve.GetGkBs2().eval(1).GetCoords(), IsNear(KLOVPoint2D(2, 0.005), 1e-14));

  // The joint fix on bare control points: 1 and 2 meet at 1.5, and the null piece in front is
  // passed over.
  GLIB_Bez_CntrPts earlier = bezierPoints({{0}, {1}});
  GLIB_Bez_CntrPts later = bezierPoints({{2}, {3}});
  GLIB_Bez_CntrPts* pieces[] = {nullptr, &earlier, &later};
  curve.FixCtrlPtAtBezierJoint(pieces, 3);
  EXPECT_THAT(earlier.values(), ElementsAre(0, 1.5));
  EXPECT_THAT(later.values(), ElementsAre(1.5, 3));
}

// Cuts a piece out of a quarter of the unit circle. Dropping or misplacing a weight would move
// points off radius 1.
TEST(PowerCurveToBSpline, KeepsTheWeightsOfRationalArcs) {
  const double w = std::sqrt(0.5);
  const KLOVBSplineDef2D def = curveOf({bezierArc(0, 1, {{1, 0, 1}, {w, w, w}, {0, 1, 1}}, true)}).GetGkBs2(0.2, 0.9);
  for (const double t : sampleParameters(def)) EXPECT_NEAR(def.eval(t).GetCoords().Length(), 1.0, 1e-14);
}

TEST(PowerCurveToBSpline, BringsBackPolynomialBSplines) {
  for (const auto& [name, def] : sampleCurves()) {
    SCOPED_TRACE(name);
    // Rational curves are approximated on the way into arcs, so they would not come back to these
    // tolerances.
    if (def.isRational()) continue;
    const KLOVBSplineDef3D space = GLIB_PP_Crv(def).GetGkBs3();
    EXPECT_THAT(space, HasShapeOf(def, 1e-3));
    // In space the result may not need more control points than the source and is held to a looser
    // tolerance. In the plane it is held far closer, and its joints have the full multiplicity of
    // the degree.
    EXPECT_LE(space.controlPoints().size(), def.controlPoints().size());
    const KLOVBSplineDef2D plane = GLIB_PP_Crv(flatten(def)).GetGkBs2();
    EXPECT_THAT(plane, HasShapeOf(flatten(def), 1e-10));
    for (const Gk_BreakPt& joint : plane.knots().breaks()) EXPECT_EQ(joint.mult, def.degree());
  }
}

TEST(PowerCurveToBSpline, BringsBackTheCurvesOfRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& model : models().curves) {
    SCOPED_TRACE(&model - models().curves.data());
    const GLIB_PP_Crv curve(model.def);
    const KLOVBSplineDef3D back = curve.GetGkBs3();
    ASSERT_TRUE(back.isWellFormed());
    EXPECT_LE(deviation(curve, back), GLIB_Shared::GetTol());
    // A rational model is compared only with its own arcs above, since those are already an
    // approximation of it.
    if (!model.def.isRational()) {
      EXPECT_LT(deviation(curve, model.def), 1e-8);
    }
  }
}

}  // namespace
}  // namespace klov::test
