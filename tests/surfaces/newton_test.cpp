// Newton's descent from a guess: continuous with the guess across seams, inside the span of a net, never farther.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/dense_search.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/samples.h"
#include "support/surface_checks.h"
#include "support/surfaces.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_torus.h"

namespace {

using namespace klov::test;

Gk_BaseSurface3Handle cylinder() { return new Gk_Cone3({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1, 0, 1, true); }
Gk_BaseSurface3Handle torus() { return new Gk_Torus3(Gk_Torus3Def({{1, 2, 3}, {3, 0, 0}, {0, 0, 3}}, 1, true)); }
Gk_BaseSurface3Handle sphere() { return new Gk_Ellipsoid3({1, -2, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

/// Periodic in u.
Gk_BaseSurface3Handle periodicNet() {
  return new Gk_BSSurface3(makeNet({3, 6, Ends::Periodic}, {2, 3, Ends::Clamped}, true));
}

/// v′ = v + 1.3.
Gk_BaseSurface3Handle shiftedFace(const Gk_BaseSurface3Handle& base) {
  return Gk_Surface3::Create(base, true, {Gk_LinMap(), Gk_LinMap(1, 1.3), false});
}

/// A cone over an ellipse whose minor axis is `ratio` times its major one, of major radius `size`.
Gk_BaseSurface3Handle flatCone(double size, double ratio) {
  const KLOVEllipseDef3D base({0.15 * size, 0, 0}, {size, 0, 0}, {0, ratio * size, 0});
  return new Gk_Cone3(base, std::cos(0.4), std::sin(0.4), size, false);
}

/// A whole number of periods in each direction in which `surface` repeats itself at `uv`, as its own points show.
std::array<double, 2> periodsAt(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv) {
  const std::array<Gk_Domain, 2> ranges{surface.uPrincipalRange(), surface.vPrincipalRange()};
  std::array<double, 2> periods{0.0, 0.0};
  for (int i = 0; i < 2; ++i) {
    if (!ranges[i].isSet()) continue;
    KLOVPoint2D shifted = uv;
    shifted[i] += ranges[i].length();
    if (relativeError(surface.eval(shifted), surface.eval(uv)) <= 1e-12) periods[i] = ranges[i].length();
  }
  return periods;
}

TEST(Newton, FollowsAPathAcrossTheSeamWithThePreviousAnswerAsItsGuess) {
  const struct {
    std::string name;
    Gk_BaseSurface3Handle surface;
    KLOVPoint2D middle;  ///< Where the path crosses the seam; the coordinate along it is replaced.
    double height;       ///< Of the points above the path, on the side of the normal.
    double offset;       ///< Of the offset case.
  } bases[] = {{"cylinder", cylinder(), {0.5, 0}, 0.3, 0.2},
               {"torus", torus(), {1, 1}, 0.3, 0.2},
               {"sphere", sphere(), {0, 0.3}, 0.3, 0.2},
               {"periodic net", periodicNet(), {0, 0.5}, 0.2, 0.1},
               {"face whose v is shifted by 1.3", shiftedFace(torus()), {1, 2.3}, 0.3, 0.2},
               // Half a radian from its seam the tangents of this cone are nearly parallel.
               {"cone over an ellipse a million times as long as wide", flatCone(2e4, 1e6), {0.5, 0}, 2e3, 1e3},
               {"cone over an ellipse a million times as wide as long", flatCone(2, 1e-6), {0.5, 0}, 0.2, 0.1}};
  struct Case {
    std::string name;
    Gk_BaseSurface3Handle surface;
    KLOVPoint2D middle;
    double height;
  };
  std::vector<Case> cases;
  for (const auto& base : bases) {
    cases.push_back({base.name, base.surface, base.middle, base.height});
    cases.push_back(
        {"offset " + base.name, new Gk_OffsetSurface3(base.surface, base.offset), base.middle, base.height});
  }
  for (const Case& c : cases) {
    const std::array<Gk_Domain, 2> ranges{c.surface->uPrincipalRange(), c.surface->vPrincipalRange()};
    for (int i = 0; i < 2; ++i) {
      if (!ranges[i].isSet()) continue;
      const double length = ranges[i].length();
      for (const double seam : {ranges[i].low(), ranges[i].high()}) {
        for (const double way : {1.0, -1.0}) {
          // Twenty steps of a hundredth of a period across the seam, at a slant.
          const auto path = [&](int k) {
            KLOVPoint2D uv = c.middle + KLOVPoint2D(0.002, 0.002) * (length * (k - 10));
            uv[i] = seam + way * 0.01 * length * (k - 10);
            return uv;
          };
          KLOVPoint2D guess = path(0);
          for (int k = 0; k <= 20; ++k) {
            const KLOVPoint2D uv = c.surface->invertNewton(above(*c.surface, path(k), c.height), nullptr, guess);
            ASSERT_THAT(uv, IsNear(path(k), 1e-9))
                << c.name << ", direction " << i << ", seam " << seam << ", way " << way << ", step " << k;
            guess = uv;
          }
        }
      }
    }
  }
  // A guess just before the start of the cylinder's range, at the foot of a point that `invert` finds there too.
  const KLOVPoint3D p = above(*cylinder(), {0.5, -0.1}, 0.3);
  EXPECT_THAT(cylinder()->invert(p), IsNear(KLOVPoint2D(0.5, -0.1), 1e-12));
  EXPECT_THAT(cylinder()->invertNewton(p, nullptr, {0.5, -0.09}), IsNear(KLOVPoint2D(0.5, -0.1), 1e-12));
}

/// From guesses within 3 % of the foot of a point and whole periods away, the descent on `c` comes back to the foot in
/// the guess's turn, and never ends farther than its guess.
void expectToComeBackToTheFoot(const SurfaceCase& c) {
  SCOPED_TRACE(c.name);
  // A bounded surface brings its answer back into its bounds.
  const bool isBounded = c.name.find("bounded") != std::string::npos;
  Random random;
  for (int n = 0; n < 12; ++n) {
    const KLOVPoint2D foot(random.in(c.span.uDomain()), random.in(c.span.vDomain()));
    const KLOVPoint3D p = above(*c.surface, foot, 0.05 * c.size);
    const std::array<double, 2> periods = periodsAt(*c.surface, foot);
    for (const int turn : {-1, 0, 2}) {
      KLOVPoint2D near = foot;
      for (int i = 0; i < 2; ++i) {
        near[i] += random.uniform(-0.03, 0.03) * (i == 0 ? c.span.uDomain() : c.span.vDomain()).length();
      }
      const KLOVPoint2D away(periods[0] * turn, periods[1] * turn);
      const KLOVPoint2D guess = near + away;
      const KLOVPoint2D expected = isBounded ? foot : foot + away;
      const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
      EXPECT_LE(c.surface->eval(uv).DistanceTo(p), c.surface->eval(guess).DistanceTo(p) + 1e-12 * c.size)
          << "from " << guess;
      EXPECT_THAT(uv, IsNear(expected, 1e-9)) << "from " << guess;
    }
  }
}

TEST(Newton, ComesBackToTheFootInTheTurnOfAGuessNearItAndNeverFarther) {
  for (const SurfaceCase& c : sampleSurfaces()) expectToComeBackToTheFoot(c);

  // The tangents of a cone over a base many times as long as wide are nearly parallel wherever its base is not flat:
  // there Newton's straight step leaves the curved valley of the distance at once. Its seam lies where the base is
  // flat.
  for (const double size : {1.0, 1e4}) {
    const struct {
      const char* name;
      double ratio;
      Gk_Domain around;
    } cones[] = {{"cone whose base is 1e4 times as long as wide, across its seam", 1e4, {-0.3, 0.3}},
                 {"cone whose base is 1e5 times as long as wide, across its seam", 1e5, {-0.3, 0.3}},
                 {"cone whose base is a million times as long as wide, across its seam", 1e6, {-0.3, 0.3}},
                 {"cone whose base is a million times as wide as long", 1e-6, {1.3, 1.8}}};
    for (const auto& cone : cones) {
      const SurfaceCase bare{std::string(cone.name) + ", size " + std::to_string(size),
                             flatCone(size, cone.ratio),
                             {{-0.5, 1}, cone.around},
                             size};
      expectToComeBackToTheFoot(bare);
      expectToComeBackToTheFoot(asFace(bare, true, crossingMap(), "crossing"));
    }
  }
}

/// Nets that do not repeat in at least one direction, and the net's span there in the case's parameters.
struct SpanCase {
  std::string name;
  Gk_BaseSurface3Handle surface;
  Gk_Span span;    ///< The net's span in the case's parameters.
  Gk_Span bounds;  ///< The same without the directions that repeat.
  double size;
  bool isModelOffset;
};

std::vector<SpanCase> spanCases() {
  std::vector<Named<KLOVBSplineNetDef3D>> nets;
  for (const ModelSurface& model : models().surfaces) {
    nets.push_back({"model face " + std::to_string(nets.size()), model.def});
  }
  const std::size_t modelCount = nets.size();
  for (const auto& net : sampleNets()) nets.push_back(net);

  std::vector<SpanCase> cases;
  for (std::size_t index = 0; index < nets.size(); ++index) {
    const auto& [name, def] = nets[index];
    const bool isModel = index < modelCount;
    if (def.isUPeriodic() && def.isVPeriodic()) continue;
    KLOVBox3D box;
    klov::detail::boxOfControlPoints(def, box);
    const double size = (box.high() - box.low()).Length();
    // A base has one registered face, so each face is given a net of its own.
    const auto net = [&def] { return Gk_BaseSurface3Handle(new Gk_BSSurface3(def)); };
    const Gk_Span bounds(def.isUPeriodic() ? Gk_Domain() : def.span().uDomain(),
                         def.isVPeriodic() ? Gk_Domain() : def.span().vDomain());
    const auto add = [&](const std::string& label, const Gk_BaseSurface3Handle& surface, const Gk_BiLinMap& map) {
      Gk_Span span = def.span();
      Gk_Span mappedBounds = bounds;
      span.apply(map);
      mappedBounds.apply(map);
      cases.push_back(
          {name + label, surface, span, mappedBounds, size, isModel && label.find("offset") != std::string::npos});
    };
    add("", net(), {});
    add(", reversing face", Gk_Surface3::Create(net(), false, reversingMap()), reversingMap());
    add(", crossing face", Gk_Surface3::Create(net(), true, crossingMap()), crossingMap());
    const Gk_BaseSurface3Handle offset = new Gk_OffsetSurface3(Gk_Surface3::Create(net(), true, {}), 0.01 * size);
    add(", offset", offset, {});
    add(", crossing face of an offset", Gk_Surface3::Create(offset, true, crossingMap()), crossingMap());
  }
  return cases;
}

TEST(Newton, StaysInsideTheSpanOfANetThatDoesNotRepeatAndSlidesAlongItsEdge) {
  for (const SpanCase& c : spanCases()) {
    SCOPED_TRACE(c.name);
    const Gk_Span& span = c.span;
    const KLOVPoint2D steps(1e-3 * span.uDomain().length(), 1e-3 * span.vDomain().length());
    Random random;
    for (int edge = 0; edge < 4; ++edge) {
      const int i = edge / 2;
      const Gk_Domain& across = i == 0 ? c.bounds.uDomain() : c.bounds.vDomain();
      if (!across.isSet()) continue;
      for (const double beyond : {0.02, 0.3}) {
        // Past the edge, inside the surface's tangent plane and off it.
        KLOVPoint2D foot(random.in(span.uDomain()), random.in(span.vDomain()));
        foot[i] = edge % 2 == 0 ? across.low() : across.high();
        Gk_Flat3 frame(2);
        const KLOVPoint3D at = c.surface->eval(foot, &frame);
        const KLOVPoint3D outward = (i == 0 ? frame.uDeriv() : frame.vDeriv()).Normalize() * (edge % 2 ? 1 : -1);
        const KLOVPoint3D p = at + outward * (beyond * c.size) + frame.normal() * (random.uniform(-0.1, 0.1) * c.size);

        KLOVPoint2D guess = foot;
        guess[0] += random.uniform(-0.03, 0.03) * span.uDomain().length();
        guess[1] += random.uniform(-0.03, 0.03) * span.vDomain().length();
        const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
        ASSERT_THAT(c.bounds.stick(uv), IsNear(uv, 0.0)) << "for " << p << " from " << guess;
        const double distance = c.surface->eval(uv).DistanceTo(p);
        const KLOVPoint2D start = c.bounds.stick(guess);
        ASSERT_LE(distance, c.surface->eval(start).DistanceTo(p) + 1e-12 * c.size) << "from " << guess;
        // A local minimum within the span, on the edge and at a pole too: a search of the surface's own points around
        // it finds none nearer. A net may have other minima near the guess, on its edges and inside. Offsets of some
        // faces of real models fold or meet a pole at their edges, where the derivatives lose their precision and the
        // descent may stop a millionth of the size short; those are held only to the span and the start.
        if (!c.isModelOffset) {
          ASSERT_LE(distance, patternSearch(*c.surface, c.bounds, p, uv, steps) + 1e-9 * c.size)
              << "for " << p << " from " << guess << " at " << uv;
        }
      }
    }
  }
}

TEST(Newton, SlidesAlongAnEdgeFromAGuessWithinRoundingOfIt) {
  for (const SpanCase& c : spanCases()) {
    SCOPED_TRACE(c.name);
    const Gk_Span& span = c.span;
    const KLOVPoint2D steps(1e-3 * span.uDomain().length(), 1e-3 * span.vDomain().length());
    Random random(5);
    for (int edge = 0; edge < 4; ++edge) {
      const int i = edge / 2;
      const Gk_Domain& across = i == 0 ? c.bounds.uDomain() : c.bounds.vDomain();
      const Gk_Domain& along = i == 0 ? span.vDomain() : span.uDomain();
      if (!across.isSet()) continue;
      const double bound = edge % 2 == 0 ? across.low() : across.high();
      const double inward = edge % 2 == 0 ? 1.0 : -1.0;
      // The target lies beyond the edge, square to it in the tangent plane, so that near the foot the nearest point of
      // the span is on the edge. From a guess beside the foot Newton's step leads off the range; where the tangents are
      // skew, that step cut back to the edge moves along it past the foot.
      KLOVPoint2D foot;
      foot[i] = bound;
      foot[1 - i] = random.in(along);
      Gk_Flat3 frame(2);
      const KLOVPoint3D at = c.surface->eval(foot, &frame);
      const KLOVPoint3D tangent = (i == 0 ? frame.vDeriv() : frame.uDeriv()).Normalize();
      const KLOVPoint3D off = i == 0 ? frame.uDeriv() : frame.vDeriv();
      const KLOVPoint3D outward = (off - tangent * (off * tangent)).Normalize() * -inward;
      const KLOVPoint3D p = at + outward * (0.2 * c.size) + frame.normal() * (random.uniform(-0.05, 0.05) * c.size);
      // A few units of the last place inside the edge, and a millionth of a millionth of the range.
      for (const double inset :
           {4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(bound), across.length()),
            1e-12 * across.length()}) {
        for (const double aside : {-0.04, 0.04}) {
          KLOVPoint2D guess = foot;
          guess[i] = bound + inward * inset;
          guess[1 - i] = along.stick(foot[1 - i] + aside * along.length());
          const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
          ASSERT_THAT(c.bounds.stick(uv), IsNear(uv, 0.0)) << "for " << p << " from " << guess;
          const double distance = c.surface->eval(uv).DistanceTo(p);
          ASSERT_LE(distance, c.surface->eval(guess).DistanceTo(p) + 1e-12 * c.size) << "from " << guess;
          if (!c.isModelOffset) {
            ASSERT_LE(distance, patternSearch(*c.surface, c.bounds, p, uv, steps) + 1e-9 * c.size)
                << "for " << p << " from " << guess << " at " << uv;
          }
        }
      }
    }
  }
}

/// A sphere or an ellipsoid, or an offset of one, turned and moved off the origin.
struct Latitudes {
  std::string name;
  Gk_BaseSurface3Handle surface;
  KLOVPoint3D centre;
  double size;
  /// For a sphere and its offsets, the radius of the sphere that the surface is, which gives the nearest point.
  std::optional<double> radius;
};

/// The scales of the spheres and ellipsoids below and where their centres go: at their own scale beside the origin,
/// and some hundreds of their sizes from it, where the coordinates' rounding is as large beside the distance's change.
const std::pair<double, KLOVPoint3D> kPlacements[] = {
    {1.0, {3, -4, 5}}, {1e3, {3e3, -4e3, 5e3}}, {1.0, {600, -500, 400}}};

std::string placedAt(double scale, const KLOVPoint3D& centre) {
  return ", scale " + std::to_string(scale) + ", " + std::to_string(centre.Length()) + " from the origin";
}

std::vector<Latitudes> latitudeCases() {
  const struct {
    const char* name;
    KLOVPoint3D semiAxes;
    std::vector<double> offsets;  ///< Inwards less than the least radius of curvature, but for a sphere.
  } shapes[] = {{"sphere", {2, 2, 2}, {0, 1, -1, -2.5, -5}},
                {"oblate ellipsoid", {2, 2, 1}, {0, 0.5, -0.2}},
                {"prolate ellipsoid", {1, 1, 2.5}, {0, 0.5, -0.2}},
                {"triaxial ellipsoid", {3, 2, 1.5}, {0, 0.6, -0.3}},
                // Polar on its middle axis: the poles are saddles of the distance from the centre, and the curvature
                // there differs greatly between the directions off the pole.
                {"ellipsoid polar on its middle axis", {1.2, 2.9, 2}, {0, 0.6, -0.3}}};
  std::vector<Latitudes> cases;
  for (const auto& [scale, at] : kPlacements) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), at, scale);
    for (const auto& shape : shapes) {
      const KLOVPoint3D& a = shape.semiAxes;
      Gk_BaseSurface3Handle base = new Gk_Ellipsoid3({0, 0, 0}, {a[0], 0, 0}, {0, a[1], 0}, {0, 0, a[2]});
      base->apply(place);
      const bool isSphere = a[0] == a[2];
      for (const double d : shape.offsets) {
        const std::string name = std::string(shape.name) + ", offset " + std::to_string(d) + placedAt(scale, at);
        const Gk_BaseSurface3Handle surface = d == 0 ? base : new Gk_OffsetSurface3(base->clone(), d * scale);
        const std::optional<double> radius =
            isSphere ? std::optional<double>(std::abs(a[0] + d) * scale) : std::nullopt;
        KLOVPoint3D centre;
        centre.Transform(place, false);
        cases.push_back({name, surface, centre, 4 * scale, radius});
      }
    }
  }
  return cases;
}

const Gk_Domain kLatitudes(-kPi / 2, kPi / 2);

/// The parameters of the point of an ellipsoid that `guess` names with its latitude, coordinate `lat`, between the
/// poles: over the other side, half a turn round, where its cosine is negative. On an offset, the point over it on the
/// sheet of those latitudes.
KLOVPoint2D inLatitudes(KLOVPoint2D guess, int lat) {
  const double v = guess[lat];
  guess[lat] = std::atan2(std::sin(v), std::abs(std::cos(v)));
  if (std::cos(v) < 0.0) guess[1 - lat] += kPi;
  return guess;
}

/// Random points about the surface and near its centre, where the distance hardly changes over the surface.
std::vector<KLOVPoint3D> pointsAbout(const Latitudes& c, Random& random) {
  std::vector<KLOVPoint3D> points;
  for (int k = 0; k < 150; ++k)
    points.push_back(c.centre + random.point((k < 110 ? 1.0 : k < 130 ? 0.1 : 0.02) * c.size));
  return points;
}

/// How far the nearest point of the surface lies from `p`.
double nearestDistance(const Latitudes& c, const DenseSearch& dense, const KLOVPoint3D& p) {
  return c.radius ? std::abs(p.DistanceTo(c.centre) - *c.radius) : dense.nearest(p);
}

TEST(Newton, KeepsTheLatitudeOfEllipsoidsAndTheirOffsetsBetweenThePoles) {
  for (const Latitudes& c : latitudeCases()) {
    SCOPED_TRACE(c.name);
    const DenseSearch dense(*c.surface, {{-kPi, kPi}, kLatitudes});
    Random random(3);
    for (const KLOVPoint3D& p : pointsAbout(c, random)) {
      const double nearest = nearestDistance(c, dense, p);
      const KLOVPoint2D foot = c.surface->invert(p);
      ASSERT_TRUE(kLatitudes.isContained(foot[1])) << foot << " for " << p;
      ASSERT_LE(c.surface->eval(foot).DistanceTo(p), nearest + 1e-9 * c.size) << "for " << p << " at " << foot;

      // From anywhere, and from beside the nearest point.
      const KLOVPoint2D guesses[] = {{random.uniform(-20, 20), random.uniform(-20, 20)},
                                     {random.uniform(-kPi, kPi), random.in(kLatitudes)},
                                     foot + KLOVPoint2D(random.uniform(-0.05, 0.05), random.uniform(-0.05, 0.05))};
      for (int k = 0; k < 3; ++k) {
        const KLOVPoint2D& guess = guesses[k];
        Gk_Flat3 frame(2);
        const KLOVPoint2D uv = c.surface->invertNewton(p, &frame, guess);
        ASSERT_TRUE(kLatitudes.isContained(uv[1])) << uv << " from " << guess << " for " << p;
        EXPECT_THAT(frame.location(), IsNear(c.surface->eval(uv), 0.0));
        const double distance = frame.location().DistanceTo(p);
        ASSERT_LE(distance, c.surface->eval(inLatitudes(guess, 1)).DistanceTo(p) + 1e-12 * c.size) << "from " << guess;
        // A sphere has one nearest point and no other minimum; an ellipsoid may have more than one, but the guess
        // beside the nearest one leads there.
        if (c.radius || k == 2) {
          ASSERT_LE(distance, nearest + 1e-9 * c.size) << "from " << guess << " for " << p << " at " << uv;
        } else {
          const Gk_Span latitudes(Gk_Domain(), kLatitudes);
          ASSERT_LE(distance, patternSearch(*c.surface, latitudes, p, uv, {1e-3, 1e-3}) + 1e-9 * c.size)
              << "from " << guess << " for " << p << " at " << uv;
        }
      }
    }
  }
}

// For a target on the polar axis no direction off a pole leads to it to first order: the far pole is farther than the
// points round it, along every direction off it or, where it is a saddle of an ellipsoid, along some.
TEST(Newton, LeavesAPoleThatIsNotNearestForATargetOnThePolarAxis) {
  const Gk_Span latitudes(Gk_Domain(), kLatitudes);
  for (const Latitudes& c : latitudeCases()) {
    SCOPED_TRACE(c.name);
    const KLOVPoint3D axis = (c.surface->eval({0, kPi / 2}) - c.centre).Normalize();
    for (const double along : {-1.5, -0.3, -1e-3, 1e-3, 0.3, 1.5}) {
      const KLOVPoint3D p = c.centre + axis * (along * c.size);
      // On either pole at any angle round it, and beyond the poles.
      for (const double v : {kPi / 2, -kPi / 2, kPi / 2 + 0.3, -kPi / 2 - 0.3, 1.5 * kPi}) {
        for (const double u : {-2.0, 0.7, 3.0}) {
          const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, {u, v});
          ASSERT_TRUE(kLatitudes.isContained(uv[1])) << uv << " from " << KLOVPoint2D(u, v) << " for " << p;
          // A sphere has one nearest point; an ellipsoid may have more than one, each nearer than the points round it.
          const double distance = c.surface->eval(uv).DistanceTo(p);
          const double nearest = c.radius ? std::abs(p.DistanceTo(c.centre) - *c.radius)
                                          : patternSearch(*c.surface, latitudes, p, uv, {1e-3, 1e-3});
          ASSERT_LE(distance, nearest + 1e-9 * c.size)
              << "from " << KLOVPoint2D(u, v) << " for " << p << " at " << uv << " along " << along;
        }
      }
    }
  }
}

/// Spheres and ellipsoids, their offsets and a reversed, crossed face of a sphere, placed and turned. An offset of a
/// sphere inwards past its centre is a sphere of its own, turned inside out.
std::vector<Latitudes> centredCases() {
  const struct {
    const char* name;
    KLOVPoint3D semiAxes;
    std::vector<double> offsets;
  } shapes[] = {{"sphere", {5, 5, 5}, {0, 0.7, -0.7, -4, -7, -12}}, {"ellipsoid", {5, 4, 3}, {0, 0.7, -1.2}}};
  std::vector<Latitudes> cases;
  for (const auto& [scale, at] : kPlacements) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), at, scale);
    KLOVPoint3D centre;
    centre.Transform(place, false);
    const auto placed = [&place](const KLOVPoint3D& a) -> Gk_BaseSurface3Handle {
      Gk_BaseSurface3Handle base = new Gk_Ellipsoid3({0, 0, 0}, {a[0], 0, 0}, {0, a[1], 0}, {0, 0, a[2]});
      base->apply(place);
      return base;
    };
    const std::string where = placedAt(scale, at);
    for (const auto& shape : shapes) {
      const KLOVPoint3D& a = shape.semiAxes;
      const bool isSphere = a[0] == a[2];
      for (const double d : shape.offsets) {
        const Gk_BaseSurface3Handle base = placed(a);
        const Gk_BaseSurface3Handle surface = d == 0 ? base : new Gk_OffsetSurface3(base, d * scale);
        const std::optional<double> radius = isSphere ? std::optional(std::abs(a[0] + d) * scale) : std::nullopt;
        cases.push_back({shape.name + (", offset " + std::to_string(d)) + where, surface, centre, 10 * scale, radius});
      }
    }
    const Gk_BaseSurface3Handle face = Gk_Surface3::Create(placed({5, 5, 5}), false, {{}, {}, true});
    cases.push_back({"reversed, crossed face of a sphere" + where, face, centre, 10 * scale, 5 * scale});
  }
  return cases;
}

// Beside the centre every point of a sphere is nearly as far as any other: the distance is flat, and curves down over
// the half that faces away.
TEST(Newton, ReachesTheFootFromBesideTheCentreOfSpheresAndEllipsoidsWhereverItStarts) {
  for (const Latitudes& c : centredCases()) {
    SCOPED_TRACE(c.name);
    Random random(5);
    // Beside a pole the tangent along it grows from nothing over a step off it, as the foot lies a little way off.
    const KLOVPoint3D besidePole = c.surface->eval(KLOVPoint2D(0.54, -0.5 * kPi + 0.0195)) - c.centre;
    for (const double share : {1e-6, 1e-5, 1e-4, 2e-3, 0.016, 0.05}) {
      for (int k = 0; k <= 12; ++k) {
        KLOVPoint3D towards = k < 12 ? random.point(1.0) : besidePole;
        towards = towards / towards.Length();
        const double near = share * c.size;
        const KLOVPoint3D p = c.centre + towards * near;
        // From anywhere, from the principal range, and from beside the point farthest from `p`, which is a maximum.
        const KLOVPoint2D farthest = c.surface->invert(c.centre - towards * c.size);
        const KLOVPoint2D guesses[] = {{random.uniform(-20, 20), random.uniform(-20, 20)},
                                       {random.uniform(-kPi, kPi), random.in(kLatitudes)},
                                       farthest + KLOVPoint2D(random.uniform(-0.1, 0.1), random.uniform(-0.1, 0.1))};
        for (const KLOVPoint2D& guess : guesses) {
          const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
          Gk_Flat3 frame(2);
          const KLOVPoint3D foot = c.surface->eval(uv, &frame);
          // The foot is fixed to the rounding of the tangents' part of p − S over how fast that part turns with the
          // foot, which beside the centre is as slow as `p` is near it.
          const double precision = 1e-14 * c.size * c.size / near;
          if (c.radius) {
            // The one nearest point, straight out from the centre through `p`.
            ASSERT_THAT(foot, IsNear(c.centre + towards * *c.radius, precision))
                << "from " << guess << " for " << p << " at " << uv;
            continue;
          }
          // A nearest point within its neighbourhood: p − S along the normal, and no point about it nearer.
          const KLOVPoint3D away = p - foot;
          const KLOVPoint3D& normal = frame.normal();
          ASSERT_LE((away - normal * (away * normal)).Length(), precision)
              << "from " << guess << " for " << p << " at " << uv;
          const Gk_Span latitudes(Gk_Domain(), kLatitudes);
          ASSERT_LE(away.Length(), patternSearch(*c.surface, latitudes, p, uv, {1e-3, 1e-3}) + 1e-12 * c.size)
              << "from " << guess << " for " << p << " at " << uv;
        }
      }
    }
  }
}

/// The parameters of the tip of the polar axis of a surface of `centredCases`, where the latitude may be u if a face
/// crosses the parameters.
KLOVPoint2D northPoleOf(const Gk_BaseSurface3& surface) {
  const KLOVPoint2D pole(0.0, kPi / 2);
  const bool isV = surface.eval(pole).DistanceTo(surface.eval({1.0, kPi / 2})) < 1e-9 * surface.eval(pole).Length();
  return isV ? pole : KLOVPoint2D(kPi / 2, 0.0);
}

// A latitude beyond a pole names a point as well: the one as far back from the pole, half a turn round, which is where
// the descent starts. Beside the polar axis, or the centre, the foot lies off the pole by as much as the target lies
// off the axis, and the descent must leave the pole for it though the pole is nearly as near.
TEST(Newton, StartsWhereTheGuessPointsAndLeavesThePoleForAFootBesideIt) {
  for (const Latitudes& c : centredCases()) {
    SCOPED_TRACE(c.name);
    const KLOVPoint2D north = northPoleOf(*c.surface);
    const int lat = north[1] != 0.0 ? 1 : 0;
    const KLOVPoint3D axis = (c.surface->eval(north) - c.centre).Normalize();
    const KLOVPoint3D aside = KLOVPoint3D::VectorProduct(axis, KLOVPoint3D(0.3, -0.8, 0.5)).Normalize();
    Random random(11);
    std::vector<KLOVPoint3D> targets;
    for (const double along : {-0.4, -1e-3, 2e-6, 0.3}) {
      for (const double off : {0.0, 1e-7, 1e-4}) targets.push_back(c.centre + (axis * along + aside * off) * c.size);
    }
    for (const double near : {1e-7, 1e-6, 1e-5}) {
      for (int k = 0; k < 3; ++k) targets.push_back(c.centre + random.point(near * c.size));
    }
    for (int k = 0; k < 6; ++k) targets.push_back(c.centre + random.point(0.8 * c.size));
    // The offset of a sphere is a sphere, yet its normal beside a pole comes from tangents that vanish there.
    const bool isSphere = c.radius && !dynamic_cast<const Gk_OffsetSurface3*>(c.surface.get());
    int wrong = 0;
    int tried = 0;
    std::string first;
    for (const KLOVPoint3D& p : targets) {
      std::vector<KLOVPoint2D> guesses;
      for (const double v : {kPi / 2, -kPi / 2, kPi / 2 + 0.4, -kPi / 2 - 1.2, 3 * kPi / 2, -2.9 * kPi,
                             random.uniform(-100, 100), random.uniform(-100, 100)}) {
        KLOVPoint2D guess;
        guess[lat] = v;
        guess[1 - lat] = random.uniform(-20, 20);
        guesses.push_back(guess);
      }
      for (const KLOVPoint2D& guess : guesses) {
        ++tried;
        const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
        const double distance = c.surface->eval(uv).DistanceTo(p);
        // The direction from the centre, which fixes the foot, is as precise as the coordinates over its length.
        const double precision = 1e-14 * (c.size + c.centre.Length()) * c.size / p.DistanceTo(c.centre);
        const Gk_Span latitudes = lat == 1 ? Gk_Span(Gk_Domain(), kLatitudes) : Gk_Span(kLatitudes, Gk_Domain());
        std::string fault;
        if (!kLatitudes.isContained(uv[lat])) {
          fault = "latitude out of range";
        } else if (distance > c.surface->eval(inLatitudes(guess, lat)).DistanceTo(p) + 1e-12 * c.size) {
          fault = "farther than the point the guess names";
        } else if (isSphere) {
          if (c.surface->eval(uv).DistanceTo(c.centre + (p - c.centre).Normalize() * *c.radius) > precision)
            fault = "off the foot";
        } else if (distance > patternSearch(*c.surface, latitudes, p, uv, {1e-3, 1e-3}) + 1e-9 * c.size) {
          fault = "not a nearest point";
        }
        if (fault.empty() || wrong++ > 0) continue;
        std::ostringstream out;
        out.precision(17);
        out << fault << ": from " << guess << " for " << p << " at " << uv << ", " << distance;
        first = out.str();
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << tried << "; first " << first;
  }
}

/// A net with its v edges collapsed to poles, or an offset of one.
struct PoleCase {
  std::string name;
  Gk_BaseSurface3Handle surface;
  KLOVBSplineNetDef3D net;
  double size;
  /// How far short of the nearest point beside a pole the descent may stop, as a share of `size`.
  double tolerance = 1e-12;
};

/// A sphere of radius 0.8 some 50 sizes from the origin as an exact rational net, periodic in u round its axis over
/// [0, 2π], and v over [−π/2, π/2] from pole to pole.
KLOVBSplineNetDef3D sphereNet() {
  const KLOVPoint3D centre(70.3, -41.9, 55.1);
  const double radius = 0.8;
  const double corner = std::sqrt(0.5);
  KLOVPolynetWeightPoint3D net(9, 5);
  const double meridian[5][3] = {{0, -1, 1}, {1, -1, corner}, {1, 0, 1}, {1, 1, corner}, {0, 1, 1}};
  for (int i = 0; i < 9; ++i) {
    const double angle = i * kPi / 4;
    const double reach = i % 2 == 0 ? 1.0 : 1.0 / corner;
    for (int j = 0; j < 5; ++j) {
      const auto& [across, up, weight] = meridian[j];
      const KLOVPoint3D away(across * reach * std::cos(angle), across * reach * std::sin(angle), up);
      net[i][j] = {centre + away * radius, weight * (i % 2 == 0 ? 1.0 : corner), true};
    }
  }
  const Breaks quarters{{0, 2}, {kPi / 2, 2}, {kPi, 2}, {3 * kPi / 2, 2}, {2 * kPi, 2}};
  return {partitionOf(2, quarters), partitionOf(2, {{-kPi / 2, 2}, {0, 2}, {kPi / 2, 2}}), net, true, false};
}

/// A bicubic fan of 150° about its pole at v = 0, curving down from it, some 50 sizes from the origin.
KLOVBSplineNetDef3D fanNet() {
  const KLOVPoint3D pole(-60.7, 48.2, -51.3);
  KLOVPolynetWeightPoint3D net(4, 4);
  for (int i = 0; i < 4; ++i) {
    const double angle = -1.3 + i * 2.6 / 3;
    for (int j = 0; j < 4; ++j) {
      const double reach = j / 3.0;
      net[i][j] = {pole + KLOVPoint3D(reach * std::cos(angle), reach * std::sin(angle), -0.4 * reach * reach), 1.0,
                   true};
    }
  }
  return {partitionOf(3, {{0, 3}, {1, 3}}), partitionOf(3, {{0, 3}, {1, 3}}), net, false, false};
}

std::vector<PoleCase> poleCases() {
  std::vector<Named<KLOVBSplineNetDef3D>> nets{{"sphere", sphereNet()}, {"fan", fanNet()}};
  // Real faces whose v edges collapse: two that are not rational, with one pole, and a rational one that repeats in
  // u, whose pole points differ in the last places.
  if (!models().surfaces.empty()) {
    for (const std::size_t index : {182, 183, 186}) {
      nets.push_back({"model face " + std::to_string(index), models().surfaces[index].def});
    }
  }
  std::vector<PoleCase> cases;
  for (const auto& [name, def] : nets) {
    KLOVBox3D box;
    klov::detail::boxOfControlPoints(def, box);
    const double size = (box.high() - box.low()).Length();
    cases.push_back({name, new Gk_BSSurface3(def), def, size});
    for (const double d : {0.01, -0.01, 0.1, -0.1}) {
      // Beside the pole of some real faces, offset inwards by a tenth of their size, the offset's derivatives keep
      // fewer digits, and the descent ends within a few millionths of the distance from the pole.
      const double tolerance = d < -0.05 && name.find("model") == 0 ? 1e-11 : 1e-12;
      cases.push_back({name + ", offset " + std::to_string(d), new Gk_OffsetSurface3(new Gk_BSSurface3(def), d * size),
                       def, size, tolerance});
    }
  }
  return cases;
}

// On a pole the tangent along the edge vanishes, so the descent must turn along the edge to the direction off the pole
// that leads to the target before it can leave. The angle round a pole names no point: a periodic one stays in the
// principal range of a guess within it.
TEST(Newton, TurnsRoundThePolesOfNetsTowardsTheTargetAndKeepsTheirTurn) {
  for (const PoleCase& c : poleCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.net.vPole() != KLOVBSplineNetDef3D::UndeterminedPole && c.net.vPole() != 0);
    const Gk_Span span = c.net.span();
    const Gk_Domain& around = span.uDomain();
    const auto isInTurn = [&](const KLOVPoint2D& uv) { return !c.net.isUPeriodic() || around.isContained(uv[0]); };
    Random random(7);
    for (const bool last : {false, true}) {
      if (!(c.net.vPole() & (last ? KLOVBSplineNetDef3D::LastPole : KLOVBSplineNetDef3D::FirstPole))) continue;
      const double edge = last ? span.vDomain().high() : span.vDomain().low();
      const double inward = last ? -1.0 : 1.0;
      Gk_Flat3 beside(2);
      c.surface->eval({around.locate(0.3), edge + inward * 1e-9 * span.vDomain().length()}, &beside);
      // How far in v a point lies a millionth of the size from the pole, roughly.
      const double gap = 1e-6 * c.size / beside.vDeriv().Length();
      const KLOVPoint3D pole = c.surface->eval({around.locate(0.3), edge});
      const DenseSearch dense(*c.surface, {around, Gk_Domain(std::min(edge, edge + 3 * inward * gap),
                                                             std::max(edge, edge + 3 * inward * gap))});
      // A millionth of the size from the pole, from guesses on it at the wrong angle.
      for (int k = 0; k < 12; ++k) {
        const KLOVPoint3D p = pole + random.point(1.0).Normalize() * (1e-6 * c.size);
        const double nearest = dense.nearest(p);
        const KLOVPoint2D foot = c.surface->invert(p);
        EXPECT_LE(c.surface->eval(foot).DistanceTo(p), nearest + c.tolerance * c.size) << "for " << p;
        EXPECT_TRUE(isInTurn(foot)) << foot << " for " << p;
        for (int m = 0; m < 8; ++m) {
          const KLOVPoint2D guess(around.locate((m + 0.5) / 8), edge);
          const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
          EXPECT_LE(c.surface->eval(uv).DistanceTo(p), nearest + c.tolerance * c.size)
              << "for " << p << " from " << guess;
          EXPECT_TRUE(isInTurn(uv)) << uv << " for " << p << " from " << guess;
        }
      }
      // On the pole or above it, from a hundredth of each range away.
      for (int m = 0; m < 8; ++m) {
        Gk_Flat3 frame(2);
        const KLOVPoint3D onPole = c.surface->eval({around.locate((m + 0.5) / 8), edge}, &frame);
        for (const double height : {0.0, 1e-3, -1e-3}) {
          const KLOVPoint3D p = onPole + frame.normal() * (height * c.size);
          for (const double aside : {-0.01, 0.01}) {
            const KLOVPoint2D guess(around.locate((m + 0.5) / 8 + aside),
                                    edge + inward * 0.01 * span.vDomain().length());
            const KLOVPoint2D uv = c.surface->invertNewton(p, nullptr, guess);
            EXPECT_LE(c.surface->eval(uv).DistanceTo(p), (std::abs(height) + 1e-12) * c.size)
                << "for " << p << " from " << guess;
            EXPECT_TRUE(isInTurn(uv)) << uv << " for " << p << " from " << guess;
          }
        }
      }
    }
  }
}

}  // namespace
