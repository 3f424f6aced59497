/*
 * Checks how Gk_SpunSurface3Sanity divides a profile curve where it crosses the axis it is spun
 * about, and which span of u it picks for a reference point. A Case describes a profile about the
 * z axis; spin makes a surface of it, checked sends the sanity object over the profile with
 * traverse, and expectPieces compares the resulting spans with the expected ones. Later tests
 * cover nested maps, repeated visits, copies and bad input. The random test samples the curve
 * itself instead of looking up expected pieces, and the last one uses polynomials whose roots are
 * known.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/samples.h"
#include "surfaces/gk_spunsurface3Sanity.h"

namespace klov::test {
namespace {

constexpr double kPi = Gk_Def::KLOVPI;
const KLOVPoint3D kO, kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
// The u range is far wider than the domains of the cases, so a span that still equals kGiven shows
// that no piece replaced it. The v range has to come back unchanged in each listed piece.
const Gk_Span kGiven({-50, 50}, Gk_Domain(0.25, 3));

/// A profile that is spun about the z axis, and the pieces of u that its check lists.
struct Case {
  const char* name;
  KLOVBaseCurve3DHandle profile;
  Gk_Domain domain;
  // Parameters (u, v) on the spun surface, not a point in space. Here u chooses the side of the
  // axis and v is the turn about it.
  KLOVPoint2D reference;
  // In the order in which they are listed. Where this is empty, the span has to stay kGiven.
  std::vector<std::pair<double, double>> pieces;
  Gk_LinMap map = {};  ///< Runs before the profile's natural map.
};

KLOVBaseCurve3DHandle line(const KLOVPoint3D& root, const KLOVPoint3D& direction) {
  return new KLOVLine3D(root, direction);
}

// The point at angle t is (x + cos t, 0, sin t), so the circle meets the axis where cos t = -x.
// For x = 0.5 that is at 2π/3 and 4π/3, for x = 1 it touches at π, and for x = 3 it stays clear.
KLOVBaseCurve3DHandle circleAt(double x) { return new KLOVEllipse3D(kX * x, kX, kZ); }

/// One unit of the parameter a leg.
KLOVBaseCurve3DHandle polyline(const std::vector<KLOVPoint3D>& points, double firstWeight = 1.0) {
  KLOVPolygonWeight3D polygon;
  Gk_Partition knots(1);
  for (const KLOVPoint3D& point : points) {
    // The size before the add is the index of the point, so three points get the simple knots 0, 1
    // and 2. Adding the point first would shift the knots by one.
    knots.insert(polygon.size(), 1);
    // One weight that differs from the others is enough to make the spline rational.
    polygon.add({point, polygon.size() == 0 ? firstWeight : 1.0, true});
  }
  return new KLOVBSCurve3D(KLOVBSplineDef3D(knots, polygon, false));
}

// The distance x is 1, -1 and 3 at the knots 0, 1 and 2, so the profile crosses the axis at u =
// 0.5 and, a quarter of the way along the second leg, at u = 1.25.
KLOVBaseCurve3DHandle zigzag(double firstWeight = 1.0) { return polyline({kX, {-1, 0, 1}, {3, 0, 2}}, firstWeight); }

Gk_SpunSurface3Handle spin(const Case& c, const KLOVMorph3D& place = {}) {
  // A case is spun several times with different placements, so the placement goes to a clone and
  // the profile in the case stays as it was.
  const KLOVBaseCurve3DHandle base = c.profile->clone();
  base->apply(place);
  Gk_LinMap map = base->GetParamMap().compose(c.map, false);
  const KLOVCurve3DHandle profile = KLOVCurve3D::Create(base, &map);
  // The axis and the reference direction move together with the profile. The surface is thereby
  // placed elsewhere as a whole, and its crossings keep their u.
  return new Gk_SpunSurface3(profile, place.mapPoint(kO), place.mapVector(kZ), place.mapVector(kX), c.domain);
}

Gk_SpunSurface3Sanity checked(const Case& c, const KLOVMorph3D& place = {}, bool belowTheMap = false) {
  const Gk_SpunSurface3Handle surface = spin(c, place);
  // The reference is evaluated on the placed surface, so it needs no placement of its own.
  Gk_SpunSurface3Sanity sanity(surface, kGiven, surface->eval(c.reference));
  (belowTheMap ? surface->spinCurve() : KLOVBaseCurve3DHandle(surface->RevolvedCurve()))->traverse(&sanity);
  return sanity;
}

void expectPieces(const Gk_SpunSurface3Sanity& sanity, const Case& c) {
  const KLOVDynamicArray<Gk_Span> list = sanity.getSpanList();
  // A mismatch leaves this helper at once, which keeps the loop below from indexing past the end
  // of c.pieces.
  ASSERT_EQ(list.Count(), static_cast<int>(c.pieces.size()));
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_THAT(list[i].uDomain(), IsDomain(c.pieces[i].first, c.pieces[i].second)) << "piece " << i;
    EXPECT_TRUE(list[i].vDomain().isSame(kGiven.vDomain()));
  }

  // A circle's longer arc is listed ahead of the span.
  const int first = c.profile->GetKLOVCurveType() == KLOVCurveType::Ellipse && list.Count() == 3 ? 1 : 0;
  // With three pieces for a circle, list[0] is the whole arc, list[1] the span and list[2] the
  // next span. Otherwise the span is list[0].
  EXPECT_TRUE(sanity.getSpan().IsSameAs(list.Count() > 0 ? list[first] : kGiven, 0.0));
  // With fewer than two pieces there is no next span, and a default one is expected.
  EXPECT_TRUE(sanity.getNextSpan().IsSameAs(list.Count() > 1 ? list[first + 1] : Gk_Span(), 0.0));
}

TEST(SpunSanity, CutsTheProfileAtTheAxis) {
  const double third = KLOV2PI / 3;
  // Takes u to 1 - 2u. The mapped line has x = -1 + 0.5t, zero at t = 2, hence its cut at u =
  // -0.5. The spline's cuts at t = 0.5 and 1.25 become u = 0.25 and -0.125, so their order is
  // reversed.
  const Gk_LinMap backwards(-2, 1);
  // A line lists the side of the reference: -1 + 1.2u is zero at 1/1.2, and u = 0.1 or 1.5 picks
  // the part below or above. A spline lists both sides. For x = -0.5 + cos t the arc [π/3, 5π/3]
  // runs past the domain's end at 5, so it is listed whole, then as [π/3, 5], then comes the empty
  // rest [5, 5]. For x = sin t over [π, 7] the rest [2π, 7] is listed one turn lower, as [0, 7 -
  // 2π].
  const Case cases[] = {
      {"line, low side", line(-kX, {1.2, 0, 1.6}), {0, 2}, {0.1, 1}, {{0, 1 / 1.2}}},
      {"line, high side", line(-kX, {1.2, 0, 1.6}), {0, 2}, {1.5, 1}, {{1 / 1.2, 2}}},
      {"mapped line", line(-kX, {0.5, 0, 1}), {-2, 2}, {1, 1}, {{-0.5, 2}}, backwards},
      {"line that ends on the axis", line(-kX, {0.5, 0, 1}), {0, 2}, {1, 1}, {}},
      {"line without a domain", line(-kX, {0.5, 0, 1}), {}, {1, 1}, {}},
      {"parallel line", line(kX, kZ), {-2, 2}, {1, 1}, {}},
      {"skew line", line(kY, {1, 0, 1}), {-2, 2}, {1, 1}, {}},

      {"spline", zigzag(), {0, 2}, {1.8, 1}, {{0, 0.5}, {0.5, 1.25}, {1.25, 2}}},
      {"part of a spline", zigzag(), {1, 2}, {1.8, 1}, {{1, 1.25}, {1.25, 2}}},
      {"mapped spline", zigzag(), {-0.5, 0.5}, {0, 1}, {{-0.5, -0.125}, {-0.125, 0.25}, {0.25, 0.5}}, backwards},
      {"rational spline", zigzag(2.0), {0, 2}, {1.8, 1}, {}},
      {"spline with a parallel leg", polyline({kX, {-1, 0, 1}, {-1, 0, 2}}), {0, 2}, {0.1, 1}, {}},

      {"centred circle", circleAt(0), {0, 2 * kPi}, {3, 1}, {{kPi / 2, 1.5 * kPi}, {1.5 * kPi, 2 * kPi}}},
      {"from -pi/2", circleAt(0), {-kPi / 2, kPi}, {0.3, 1}, {{-kPi / 2, kPi / 2}, {kPi / 2, kPi}}},
      {"from 3pi/2", circleAt(0), {1.5 * kPi, 3 * kPi}, {6, 1}, {{1.5 * kPi, 2.5 * kPi}, {2.5 * kPi, 3 * kPi}}},
      {"mapped circle", circleAt(0), {0, 1.5}, {0.5, 1}, {{0, (1 + kPi / 2) / 2}, {(1 + kPi / 2) / 2, 1.5}}, backwards},
      {"circle off centre", circleAt(0.5), {0, 5}, {1, 0.2}, {{-third, third}, {0, third}, {third, 5}}},
      {"on the other side", circleAt(-0.5), {0, 5}, {3, 0}, {{kPi / 3, 5 * kPi / 3}, {kPi / 3, 5}, {5, 5}}},
      {"rest beyond a turn", new KLOVEllipse3D(kO, kZ * 2, kX), {kPi, 7}, {5, 1}, {{kPi, 2 * kPi}, {0, 7 - 2 * kPi}}},
      {"long arc that misses", circleAt(3), {1, 6}, {2, 1}, {{1, 1 + 2 * kPi}}},
      {"short arc that misses", circleAt(3), {1, 5}, {2, 1}, {}},
      {"circle that touches", circleAt(1), {0, 5}, {1, 1}, {{0, 2 * kPi}}},
      {"circle across the axis", new KLOVEllipse3D(kX * 0.5, kX, {0, 0.6, 0.8}), {0, 6}, {1, 1}, {}},
  };
  // Turns, moves and enlarges a case by 1e4. The expected pieces are the same as without it, since
  // they are parameters and not lengths.
  const KLOVMorph3D largeAndAslant(KLOVAffine3D({1, 2, 3}, 0.7), {3e4, -8e4, 5e4}, 1e4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectPieces(checked(c), c);
    // Starting from the curve beneath the map must still give pieces in the surface's own u, which
    // the mapped rows would reveal.
    expectPieces(checked(c, {}, true), c);
    expectPieces(checked(c, largeAndAslant), c);
    EXPECT_FALSE(checked(c).isCurveClosed());
  }
}

TEST(SpunSanity, KeepsAnOffCentreEllipseWholeForAReferenceOffTheProfile) {
  // Here x = -1.5 + 3 cos t, which is zero at π/3 and 5π/3. The reference lies at u = π, 4.5 from
  // the axis, and is turned away from the profile's plane by v: at 0.1 the ellipse is cut, at 1.0
  // it is kept whole.
  Case c{"", new KLOVEllipse3D(kX * -1.5, kX * 3, kZ), {0, 2 * kPi}, {kPi, 0.1}, {}};
  EXPECT_THAT(checked(c).getSpan().uDomain(), IsDomain(kPi / 3, 5 * kPi / 3));
  c.reference = {kPi, 1.0};
  EXPECT_THAT(checked(c).getSpan().uDomain(), IsDomain(0, 2 * kPi));
}

TEST(SpunSanity, MeasuresATurnThroughNestedMaps) {
  Gk_LinMap twice(2, 0);
  Gk_LinMap shifted(1, 0.5);
  // Together the maps give t = 2(u + 0.5), so u in [0, 2.5] covers angles 1 to 6, as in the long
  // arc that misses above. A full turn is then π in u, not 2π, and both maps have to be counted to
  // find that.
  const KLOVCurve3DHandle profile = KLOVCurve3D::Create(KLOVCurve3D::CreateNotShared(circleAt(3), &twice), &shifted);
  Gk_SpunSurface3Sanity sanity(new Gk_SpunSurface3(profile, kO, kZ, kX, {0, 2.5}), kGiven, kX * 4);
  profile->traverse(&sanity);
  EXPECT_THAT(sanity.getSpan().uDomain(), IsDomain(0, kPi));
}

TEST(SpunSanity, NoticesASplineThatCrossesTwiceAtOnePoint) {
  // The first leg passes the origin at u = 0.5. The last leg has x = 2 - 3s and z = -2 + 3s, so it
  // passes the origin too, at s = 2/3.
  const Case loop{"", polyline({{-1, 0, -1}, {1, 0, 1}, {2, 0, -2}, {-1, 0, 1}}), {0, 3}, {1.5, 1}, {}};
  EXPECT_TRUE(checked(loop).isCurveClosed());
}

TEST(SpunSanity, AppendsOnASecondVisitAndLeavesCopiesAlone) {
  const Gk_SpunSurface3Handle surface = spin({"", line(-kX, {0.5, 0, 1}), {0, 3}, {}, {}});
  // The reference is the line's root, at u = 0. The line reaches the axis at u = 2, so [0, 2] is
  // the piece to keep.
  Gk_SpunSurface3Sanity sanity(surface, kGiven, -kX);
  surface->RevolvedCurve()->traverse(&sanity);
  const Gk_SpunSurface3Sanity copy = sanity;
  // The second visit adds its piece to the same list, while the copy taken in between must still
  // hold one: the two may not share their list.
  surface->RevolvedCurve()->traverse(&sanity);
  EXPECT_EQ(copy.getSpanList().Count(), 1);
  EXPECT_EQ(sanity.getSpanList().Count(), 2);
  EXPECT_THAT(sanity.getSpan().uDomain(), IsDomain(0, 2));
}

TEST(SpunSanity, ChangesNothingAfterBadInput) {
  // One profile of each kind, because line, circle and spline are cut in different ways and each
  // has to withstand the bad input.
  for (const KLOVBaseCurve3DHandle& profile : {line(-kX, {1, 0, 1}), circleAt(0), zigzag()}) {
    const std::pair<Gk_SpunSurface3Handle, KLOVPoint3D> inputs[] = {
        {nullptr, kX}, {new Gk_SpunSurface3, kX}, {spin({"", profile, {0, 2}, {}, {}}), {kNaN, 0, 0}}};
    for (const auto& input : inputs) {
      const ReportLog log;
      Gk_SpunSurface3Sanity sanity(input.first, kGiven, input.second);
      // Visits the bare profile, since two of the inputs have no usable surface to take one from.
      profile->traverse(&sanity);
      EXPECT_EQ(log.entries().size(), 1U);
      EXPECT_EQ(sanity.getSpanList().Count(), 0);
    }
  }
}

/// A spline profile whose definition is not well formed, of degree 0 or with fewer points than its knots want, is
/// left as it is: it lists nothing, and reads nothing outside its arrays.
TEST(SpunSanity, ListsNothingForASplineProfileThatIsNotWellFormed) {
  const ReportLog log;  // The profile reports itself wherever it is evaluated.
  KLOVPolygonWeight3D points;
  for (const KLOVPoint3D& point : {KLOVPoint3D(1, 0, 0), KLOVPoint3D(-1, 0, 1), KLOVPoint3D(2, 0, 2)}) {
    points.add({point, 1.0, true});
  }
  Gk_Partition constant(0);
  for (int i = 0; i < 3; ++i) constant.insert(i, 1);
  // Two triple knots make six. A cubic over them wants four points, and there are three.
  Gk_Partition cubic(3);
  cubic.insert(0, 3);
  cubic.insert(1, 3);
  for (const Gk_Partition& knots : {constant, cubic}) {
    const KLOVBaseCurve3DHandle profile = new KLOVBSCurve3D(KLOVBSplineDef3D(knots, points, false));
    Gk_SpunSurface3Sanity sanity(spin({"", profile, {0, 2}, {}, {}}), kGiven, kX);
    profile->traverse(&sanity);
    EXPECT_EQ(sanity.getSpanList().Count(), 0);
  }
}

/// Profiles in the plane y = 0 that cross the z axis, at sizes from 0.5 to 100: polynomial B-splines of degrees 2 to 5,
/// and circles whose centres lie off the axis by less than their radii. The span of a circle and every piece listed for
/// a spline keep to one side of the axis, by dense samples of the profile, and end inside the domain only at the axis.
TEST(SpunSanity, CutsAtTheCurvesOwnCrossingsAtEverySize) {
  Random random(3109);
  for (const double size : {0.5, 2.0, 10.0, 100.0}) {
    std::vector<Case> cases;
    for (int i = 0; i < 12; ++i) {
      const int degree = 2 + i % 4;
      std::vector<double> knots(degree, 0.0);
      // Gives 0, 1 or 2 inner knots, evenly spaced. For i = 2 the degree is 4 and the count 7, so
      // the inner knots are 1/3 and 2/3.
      const int count = degree + 1 + i % 3;
      for (int k = 1; k < count - degree; ++k) knots.push_back(static_cast<double>(k) / (count - degree));
      knots.insert(knots.end(), degree, 1.0);
      KLOVPolygonWeight3D points;
      for (int k = 0; k < count; ++k) {
        // Neighbouring points lie on opposite sides of the axis, at least a tenth of the size
        // away, so each leg of the polygon crosses it.
        const double x = size * (k % 2 ? random.uniform(-1.0, -0.1) : random.uniform(0.1, 1.0));
        points.add(KLOVWeightPoint3D({x, 0, size * random.uniform(-1.0, 1.0)}, 1.0, true));
      }
      const Gk_Partition partition(degree, knots.data(), static_cast<int>(knots.size()), false, Gk_Def::FuzzKnot);
      cases.push_back({"spline",
                       new KLOVBSCurve3D(KLOVBSplineDef3D(partition, points, false)),
                       {0, 1},
                       {random.uniform(0, 1), random.uniform(0, 0.2)},
                       {}});
      // The centre is at most 0.9 radii from the axis, so each circle crosses it twice.
      const double centre = size * random.uniform(-0.9, 0.9);
      cases.push_back({"circle",
                       new KLOVEllipse3D(kX * centre, kX * size, kZ * size),
                       {0, 2 * kPi},
                       {random.uniform(0, 2 * kPi), random.uniform(0, 0.2)},
                       {}});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " of size " << size << ", reference " << c.reference);
      const Gk_SpunSurface3Handle surface = spin(c);
      Gk_SpunSurface3Sanity sanity(surface, kGiven, surface->eval(c.reference));
      surface->RevolvedCurve()->traverse(&sanity);
      // The profile lies in the plane y = 0, so x is its distance from the axis with a sign that
      // tells the side.
      const auto side = [&](double u) { return surface->RevolvedCurve()->eval(u, nullptr)[0]; };
      const double rounding = 1e-9 * size;
      // For a circle just the span is tested, because its list may also hold an arc that reaches
      // beyond the domain.
      std::vector<Gk_Span> pieces{sanity.getSpan()};
      if (c.profile->GetKLOVCurveType() != KLOVCurveType::Ellipse) {
        const KLOVDynamicArray<Gk_Span> list = sanity.getSpanList();
        // A spline whose polygon crosses the axis may itself keep to one side, and is then kept whole.
        pieces.assign(list.begin(), list.end());
        if (pieces.empty()) pieces.emplace_back(c.domain, kGiven.vDomain());
      }
      for (const Gk_Span& piece : pieces) {
        const Gk_Domain u = piece.uDomain();
        ASSERT_TRUE(c.domain.isContained(u.low()) && c.domain.isContained(u.high())) << u;
        double least = kInfinity, most = -kInfinity;
        for (int k = 0; k <= 2000; ++k) {
          least = std::min(least, side(u.locate(k / 2000.0)));
          most = std::max(most, side(u.locate(k / 2000.0)));
        }
        EXPECT_TRUE(least >= -rounding || most <= rounding) << u << " reaches from " << least << " to " << most;
        for (const double end : {u.low(), u.high()}) {
          if (c.domain.isInside(end)) {
            EXPECT_LE(std::abs(side(end)), rounding) << "cut at " << end << " of " << u;
          }
        }
      }
    }
  }
}

/// The Bezier profile in the plane y = 0 whose distance to the z axis is the polynomial with the given power
/// coefficients, times `size`, and whose height is size·t.
KLOVBaseCurve3DHandle bezierOff(const std::vector<double>& power, double size) {
  const int degree = static_cast<int>(power.size()) - 1;
  const auto choose = [](int n, int k) {
    return std::tgamma(n + 1.0) / (std::tgamma(k + 1.0) * std::tgamma(n - k + 1.0));
  };
  std::vector<KLOVPoint3D> points;
  for (int i = 0; i <= degree; ++i) {
    double x = 0.0;
    // Turns power coefficients into Bezier ones. For {1, -4, 4} they are 1, 1 - 4/2 = -1 and 1 - 4
    // + 4 = 1, so the polygon crosses the axis twice although the curve just touches it.
    for (int j = 0; j <= i; ++j) x += choose(i, j) / choose(degree, j) * power[j];
    // Heights spaced evenly over the points make z exactly proportional to t.
    points.push_back(KLOVPoint3D(x, 0, static_cast<double>(i) / degree) * size);
  }
  std::vector<double> knots(degree, 0.0);
  knots.insert(knots.end(), degree, 1.0);
  KLOVPolygonWeight3D polygon;
  for (const KLOVPoint3D& point : points) polygon.add({point, 1.0, true});
  const Gk_Partition partition(degree, knots.data(), static_cast<int>(knots.size()), false, Gk_Def::FuzzKnot);
  return new KLOVBSCurve3D(KLOVBSplineDef3D(partition, polygon, false));
}

/// Where a profile only touches the axis it stays on one side and is not cut; where it crosses with no slope, it is cut
/// once. Near such places the profile keeps within the rounding of the axis over a long stretch of its parameter.
TEST(SpunSanity, CutsOnlyWhereTheProfileCrossesTheAxisNotWhereItTouches) {
  const struct {
    const char* name;
    std::vector<double> power;  ///< x(t), lowest power first
    std::vector<double> cuts;
  } profiles[] = {
      {"touches", {1, -4, 4}, {}},                              // (2t − 1)²
      {"touches twice", {0.5625, -6, 22, -32, 16}, {}},         // 16 (t − ¼)² (t − ¾)²
      {"touches, then crosses", {-0.72, 5.7, -14, 10}, {0.8}},  // 10 (t − 0.3)² (t − 0.8)
      {"crosses without a slope", {-1, 6, -12, 8}, {0.5}},      // (2t − 1)³
      {"ends where it touches", {3, -6, 3}, {}},                // 3 (1 − t)²
  };
  const KLOVMorph3D largeAndAslant(KLOVAffine3D({1, 2, 3}, 0.7), {3e4, -8e4, 5e4}, 1e4);
  for (const double size : {1e-3, 1.0, 1e4}) {
    for (const auto& [name, power, cuts] : profiles) {
      for (const KLOVMorph3D& place : {KLOVMorph3D(), largeAndAslant}) {
        SCOPED_TRACE(testing::Message() << name << " of size " << size);
        const Case c{name, bezierOff(power, size), {0, 1}, {0.05, 0.2}, {}};
        const KLOVDynamicArray<Gk_Span> list = checked(c, place).getSpanList();
        // One cut makes two pieces, and an uncut profile lists none.
        ASSERT_EQ(list.Count(), cuts.empty() ? 0 : static_cast<int>(cuts.size()) + 1);
        for (int i = 0; i < static_cast<int>(cuts.size()); ++i) {
          // The tolerance is wide because a crossing without slope is hard to place: for (2t -
          // 1)³, an error of 1e-4 in t moves x by 8e-12 of the size.
          EXPECT_NEAR(list[i].uDomain().high(), cuts[i], 1e-4);
          // Compared exactly, so that adjoining pieces leave neither a gap nor an overlap.
          EXPECT_EQ(list[i + 1].uDomain().low(), list[i].uDomain().high());
        }
      }
    }
  }
}

}  // namespace
}  // namespace klov::test
