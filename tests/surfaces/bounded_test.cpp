#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/dense_search.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/samples.h"
#include "support/surface_checks.h"
#include "support/surfaces.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_surface.h"
#include "surfaces/gk_torus.h"

namespace {

using namespace klov::test;
using Surface = Gk_BaseSurface3Handle;

constexpr double kPi = Gk_Def::KLOVPI;

/// A part of an analytic surface about as large as `scale`, turned and moved away from the origin.
struct Part {
  std::string name;
  Surface base;
  Gk_Span bounds;
  double scale;

  Surface bounded() const { return new Gk_BoundedSurface3(base, bounds); }
};

/// Cones of one nappe, and parts of cylinders, spheres and tori across their seams, near a pole and short of a turn.
std::vector<Part> partsAt(double scale) {
  // The cone's apex lies at u = -10/3 at every scale; its radius is 2 at u = 0.
  const Surface cone = new Gk_Cone3(circle(2), 0.8, 0.6, scale, false);
  const Surface cylinder = new Gk_Cone3(circle(2), 1, 0, scale, true);
  const Surface sphere = new Gk_Ellipsoid3({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2});
  const Surface torus = new Gk_Torus3(Gk_Torus3Def(circle(2), 0.7, true));
  std::vector<Part> parts{{"cone, near nappe, across the seam", cone, spanOf(-2.5, 1, -1, 2.5), scale},
                          {"cone, far nappe", cone, spanOf(-8, -4, 4, 7.5), scale},
                          {"cylinder, across the seam", cylinder, spanOf(-1, 1.5, 5, 8), scale},
                          {"cylinder, short of a turn", cylinder, spanOf(-1, 2, 0.3, 4), scale},
                          {"sphere, across the seam", sphere, spanOf(5, 7.5, -1, 1.2), scale},
                          {"sphere, next to a pole", sphere, spanOf(0.5, 2.5, 0.6, kPi / 2), scale},
                          {"torus, across both seams", torus, spanOf(-1, 1.5, 5, 8), scale},
                          {"torus, inner side", torus, spanOf(2, 4, 2, 4.3), scale},
                          {"torus, most of a turn", torus, spanOf(0.5, 5.5, -1, 1), scale}};
  const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), KLOVPoint3D(3, -4, 5) * scale, scale);
  for (Part& part : parts) {
    part.base = part.base->clone();
    part.base->apply(place);
    part.name += ", scale " + std::to_string(scale);
  }
  return parts;
}

std::vector<Part> sampleParts() {
  std::vector<Part> parts;
  for (const double scale : {1e-3, 1.0, 1e3}) {
    for (const Part& part : partsAt(scale)) parts.push_back(part);
  }
  return parts;
}

/// The diagonal of the box of `surface` over `span`, and points in that box grown by a third of it on every side.
struct Around {
  double size;
  std::vector<KLOVPoint3D> points;
};

Around pointsAround(const Gk_BaseSurface3& surface, const Gk_Span& span) {
  KLOVBox3D box;
  for (const KLOVPoint2D& uv : gridOver(span, 9)) box.ExtendTo(surface.eval(uv));
  const double size = box.low().DistanceTo(box.high());
  const KLOVPoint3D margin = KLOVPoint3D(1, 1, 1) * (size / 3);
  const KLOVPoint3D low = box.low() - margin;
  const KLOVPoint3D high = box.high() + margin;
  Random random;
  Around around{size, {}};
  for (int k = 0; k < 100; ++k) {
    around.points.emplace_back(random.uniform(low[0], high[0]), random.uniform(low[1], high[1]),
                               random.uniform(low[2], high[2]));
  }
  return around;
}

/// Every point of `surface` comes within `1e-6` of the size as near as a dense search of `span` on its own `eval`, at
/// parameters within `span`.
void expectNearestWithin(const Gk_BaseSurface3& surface, const Gk_Span& span) {
  const DenseSearch dense(surface, span);
  const Around around = pointsAround(surface, span);
  for (const KLOVPoint3D& p : around.points) {
    const KLOVPoint2D uv = surface.invert(p);
    ASSERT_TRUE(span.uDomain().isContained(uv[0]) && span.vDomain().isContained(uv[1])) << uv << " for " << p;
    ASSERT_LE(surface.eval(uv).DistanceTo(p), dense.nearest(p) + 1e-6 * around.size) << "for " << p;
  }
}

TEST(BoundedSurface, InvertsToTheNearestPointOfThePart) {
  for (const Part& part : sampleParts()) {
    SCOPED_TRACE(part.name);
    expectNearestWithin(*part.bounded(), part.bounds);
  }
}

/// From anywhere in the part, `invertNewton` comes no farther than its guess and stays within the bounds; from next to
/// the part's nearest point it comes as near as that, sliding along an edge where the point lies on one.
void expectRefinesWithin(const Gk_BaseSurface3& bounded, const Gk_Span& bounds) {
  const Around around = pointsAround(bounded, bounds);
  const KLOVPoint2D nudge = (bounds.high() - bounds.low()) * 0.02;
  Random random(7);
  for (const KLOVPoint3D& p : around.points) {
    const KLOVPoint2D nearest = bounded.invert(p);
    const KLOVPoint2D guesses[] = {{random.in(bounds.uDomain()), random.in(bounds.vDomain())},
                                   bounds.stick(nearest + nudge),
                                   bounds.stick(nearest - nudge)};
    for (int k = 0; k < 3; ++k) {
      const KLOVPoint2D& guess = guesses[k];
      Gk_Flat3 frame(2);
      const KLOVPoint2D uv = bounded.invertNewton(p, &frame, guess);
      ASSERT_TRUE(bounds.uDomain().isContained(uv[0]) && bounds.vDomain().isContained(uv[1]))
          << uv << " from " << guess << " for " << p;
      EXPECT_THAT(frame.location(), IsNear(bounded.eval(uv), 0.0));
      const double distance = frame.location().DistanceTo(p);
      ASSERT_LE(distance, bounded.eval(guess).DistanceTo(p)) << "from " << guess << " for " << p;
      if (k > 0) {
        ASSERT_LE(distance, bounded.eval(nearest).DistanceTo(p) + 1e-6 * around.size)
            << "from " << guess << " for " << p;
      }
    }
  }
}

TEST(BoundedSurface, RefinesWithinTheBoundsAndNeverFartherThanTheGuess) {
  for (const Part& part : sampleParts()) {
    SCOPED_TRACE(part.name);
    expectRefinesWithin(*part.bounded(), part.bounds);
  }
}

TEST(BoundedSurface, FollowsAPathAcrossTheSeamOfBoundsThatSpanAWholeTurn) {
  const Surface cylinder = new Gk_Cone3(circle(2), 1, 0, 1, true);
  const Surface torus = new Gk_Torus3(Gk_Torus3Def(circle(2), 0.7, true));
  const Surface sphere = new Gk_Ellipsoid3({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2});
  const struct {
    const char* name;
    Surface base;
    Gk_Span bounds;
    int along;  ///< The direction of the whole turn.
  } cases[] = {{"cylinder", cylinder, spanOf(-1, 2, 0, 2 * kPi), 1},
               {"torus, along u", torus, spanOf(0, 2 * kPi, -1, 1), 0},
               {"torus, along v", torus, spanOf(-1, 1, 0, 2 * kPi), 1},
               {"sphere", sphere, spanOf(0, 2 * kPi, -1, 1), 0}};
  for (const auto& [name, base, bounds, along] : cases) {
    const Surface bounded = new Gk_BoundedSurface3(base, bounds);
    const Gk_Domain turn = along == 0 ? bounds.uDomain() : bounds.vDomain();
    for (const double direction : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << name << ", walking " << direction);
      // From a tenth of a turn before the seam to as far beyond it, never through the seam itself.
      const double start = direction > 0 ? turn.high() - 0.605 : turn.low() + 0.605;
      KLOVPoint2D guess(bounds.uDomain().locate(0.4), bounds.vDomain().locate(0.4));
      guess[along] = start;
      for (int step = 1; step <= 60; ++step) {
        KLOVPoint2D foot = guess;
        foot[along] = turn.principalParam(start + direction * 0.02 * step);
        const KLOVPoint3D p = above(*base, foot, 0.3);
        const KLOVPoint2D uv = bounded->invertNewton(p, nullptr, guess);
        ASSERT_THAT(uv, IsNear(foot, 1e-9)) << "from " << guess;
        guess = uv;
      }
    }
  }
}

/// A surface over bounds that span one whole turn of `along`, and where its seam lies in its own parameters.
struct WholeTurn {
  std::string name;
  Surface surface;
  Gk_Span bounds;
  int along;
};

/// Offsets of parts of a cylinder and a torus bounded to one whole turn, as they come through faces, further offsets
/// and further bounds; the turn begins at 0 or at 1, in the part's parameters or in a face's.
std::vector<WholeTurn> offsetsOfWholeTurns() {
  const Surface cylinder = new Gk_Cone3(circle(2), 1, 0, 1, true);
  const Surface torus = new Gk_Torus3(Gk_Torus3Def(circle(2), 0.7, true));
  const struct {
    const char* name;
    Surface base;
    Gk_Span bounds;
    int along;
    double distance;  ///< Less than the radius about the seam.
  } parts[] = {{"cylinder", cylinder, spanOf(-1, 2, 0, 2 * kPi), 1, 0.5},
               {"cylinder, turn from 1", cylinder, spanOf(-1, 2, 1, 1 + 2 * kPi), 1, 0.5},
               {"torus along u", torus, spanOf(0, 2 * kPi, -1, 1), 0, 0.3},
               {"torus along u, turn from 1", torus, spanOf(1, 1 + 2 * kPi, -1, 1), 0, 0.3},
               {"torus along v", torus, spanOf(-1, 1, 0, 2 * kPi), 1, 0.3},
               {"torus along v, turn from 1", torus, spanOf(-1, 1, 1, 1 + 2 * kPi), 1, 0.3}};
  std::vector<WholeTurn> turns;
  for (const auto& part : parts) {
    // A base has one face, so each chain has a part of its own.
    const auto bounded = [&part]() -> Surface { return new Gk_BoundedSurface3(part.base, part.bounds); };
    for (const double sign : {1.0, -1.0}) {
      const double d = sign * part.distance;
      const std::string name = std::string(part.name) + ", offset " + std::to_string(d);
      // The face's parameter along the turn is the part's shifted by 1.3.
      Gk_LinMap maps[2];
      maps[part.along] = Gk_LinMap(1, 1.3);
      const Gk_BiLinMap shift(maps[0], maps[1], false);
      Gk_Span shifted = part.bounds;
      shifted.apply(shift);
      const auto offset = [&]() -> Surface { return new Gk_OffsetSurface3(bounded(), d); };
      const Gk_Surface3Handle face = Gk_Surface3::CreateHandle(bounded(), true, shift);
      turns.push_back({name, offset(), part.bounds, part.along});
      turns.push_back({name + " of a shifted face", new Gk_OffsetSurface3(face, d), shifted, part.along});
      turns.push_back({name + ", offset again", new Gk_OffsetSurface3(offset(), -0.5 * d), part.bounds, part.along});
      turns.push_back(
          {name + ", as a shifted face", Gk_Surface3::CreateHandle(offset(), true, shift), shifted, part.along});
      turns.push_back(
          {name + ", bounded again", new Gk_BoundedSurface3(offset(), part.bounds), part.bounds, part.along});
    }
  }
  return turns;
}

TEST(BoundedSurface, OffsetsOfAWholeTurnFollowAPathAcrossTheSeamAndAnswerWithinTheBounds) {
  for (const WholeTurn& c : offsetsOfWholeTurns()) {
    const DenseSearch dense(*c.surface, c.bounds);
    const Gk_Domain turn = c.along == 0 ? c.bounds.uDomain() : c.bounds.vDomain();
    const Gk_Domain across = c.along == 0 ? c.bounds.vDomain() : c.bounds.uDomain();
    for (const double way : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << c.name << ", walking " << way);
      // Twenty steps of a hundredth of a turn across the seam, at a slant, each from the answer before.
      const auto path = [&](int k) {
        KLOVPoint2D uv;
        uv[c.along] = turn.principalParam(turn.low() + way * 0.01 * turn.length() * (k - 10));
        uv[1 - c.along] = across.locate(0.4 + 0.005 * (k - 10));
        return uv;
      };
      KLOVPoint2D guess = path(0);
      for (int k = 0; k <= 20; ++k) {
        const KLOVPoint3D p = above(*c.surface, path(k), 0.2);
        Gk_Flat3 frame(2);
        const KLOVPoint2D uv = c.surface->invertNewton(p, &frame, guess);
        ASSERT_TRUE(c.bounds.uDomain().isContained(uv[0]) && c.bounds.vDomain().isContained(uv[1]))
            << uv << " from " << guess << ", step " << k;
        EXPECT_THAT(frame.location(), IsNear(c.surface->eval(uv), 1e-14));
        ASSERT_LE(frame.location().DistanceTo(p), dense.nearest(p) + 1e-9) << "from " << guess << ", step " << k;
        ASSERT_THAT(frame.location(), IsNear(c.surface->eval(path(k)), 1e-9)) << "step " << k;
        guess = uv;
      }
    }
  }
}

/// A bounded surface's descent over an offset walks on the offset itself, whose tangents and curvature differ from
/// those of the surface it offsets that the frames hold: by the ratio of the radii about the surface and the offset.
/// Cylinders and tori, one of them oblique, at size 1 and 1e3 far from the origin, bounded to a whole turn at 0 or
/// shifted, offset either way, as they come through faces, further bounds and further offsets. Each point lies along
/// the normal of a known foot, within the radius of curvature there, so the foot is the nearest point about it.
TEST(BoundedSurface, DescentsOverOffsetsOfWholeTurnsReachTheFootAcrossTheSeam) {
  const KLOVPoint3D far(1e6, -7e5, 4e5);
  const KLOVEllipseDef3D oblique({0, 0, 0}, {3, 0, 0}, {0, 1.8, 2.4});
  const KLOVEllipseDef3D obliqueFar(far, {3e3, 0, 0}, {0, 1.8e3, 2.4e3});
  const struct {
    const char* name;
    Surface whole;
    bool turnsInU;
    double size;  ///< The radius about the seam.
    Gk_Span bounds;
  } bases[] = {
      {"cylinder", new Gk_Cone3(circle(2), 1, 0, 1, true), false, 2, spanOf(-1, 2, 0, 2 * kPi)},
      {"cylinder, far and large, turn from 1", new Gk_Cone3({far, {2e3, 0, 0}, {0, 2e3, 0}}, 1, 0, 1e3, true), false,
       2e3, spanOf(-1, 2, 1, 1 + 2 * kPi)},
      {"oblique torus", new Gk_Torus3(Gk_Torus3Def(oblique, 1, true)), true, 1, spanOf(0, 2 * kPi, -1, 2 * kPi - 1)},
      {"oblique torus, far and large", new Gk_Torus3(Gk_Torus3Def(obliqueFar, 1e3, true)), true, 1e3,
       spanOf(1, 1 + 2 * kPi, -1.5, 2 * kPi - 1.5)},
  };
  int wrong = 0;
  int steps = 0;
  double worst = 0.0;
  for (const auto& base : bases) {
    const Surface& whole = base.whole;
    const Gk_Span& bounds = base.bounds;
    for (const double sign : {1.0, -1.0}) {
      const double d = sign * 0.9 * base.size;
      const auto offset = [&]() -> Surface { return new Gk_OffsetSurface3(whole, d); };
      const auto bounded = [&](const Surface& inner) -> Surface { return new Gk_BoundedSurface3(inner, bounds); };
      const Gk_BiLinMap shift(Gk_LinMap(1, 0.7), Gk_LinMap(1, -1.3), false);
      Gk_Span shifted = bounds;
      shifted.apply(shift);
      // Reverses u and the face's sense: the normal keeps its side, the parameters turn round.
      const Gk_BiLinMap flip(Gk_LinMap(-1, 0.4), Gk_LinMap(1, 0), false);
      Gk_Span flipped = bounds;
      flipped.apply(flip);
      const struct {
        const char* name;
        Surface surface;
        Gk_Span bounds;
      } chains[] = {
          {"bounded offset", bounded(offset()), bounds},
          {"shifted face of a bounded offset", Gk_Surface3::CreateHandle(bounded(offset()), true, shift), shifted},
          {"bounded face of an offset",
           new Gk_BoundedSurface3(Gk_Surface3::CreateHandle(offset(), true, shift), shifted), shifted},
          {"bounded reversed face of an offset",
           new Gk_BoundedSurface3(Gk_Surface3::CreateHandle(offset(), false, flip), flipped), flipped},
          {"bounded bounded offset", bounded(bounded(offset())), bounds},
          {"bounded offset of an offset", bounded(new Gk_OffsetSurface3(offset(), -0.5 * d)), bounds},
          {"offset of a bounded offset", new Gk_OffsetSurface3(bounded(offset()), -0.5 * d), bounds},
      };
      for (const auto& chain : chains) {
        const std::array<Gk_Domain, 2> domains{chain.bounds.uDomain(), chain.bounds.vDomain()};
        for (const int along : {0, 1}) {
          // The cylinder turns in v alone.
          if (!base.turnsInU && along == 0) continue;
          for (const double way : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << base.name << ", " << chain.name << ", offset " << d << ", across "
                                            << along << ", walking " << way);
            // Twenty steps of a fiftieth of a turn across the seam, at a slant, each from the answer before.
            const auto path = [&](int k) {
              KLOVPoint2D uv;
              const Gk_Domain& turn = domains[along];
              uv[along] = turn.principalParam(turn.low() + way * 0.02 * turn.length() * (k - 10));
              uv[1 - along] = domains[1 - along].locate(0.35 + 0.01 * (k - 10));
              return uv;
            };
            KLOVPoint2D guess = path(0);
            for (int k = 1; k <= 20; ++k) {
              const KLOVPoint2D foot = path(k);
              // Off the sheet by a twentieth of the radius about it, on either side by turns.
              const KLOVPoint3D p = above(*chain.surface, foot, (k % 2 == 0 ? 0.05 : -0.05) * base.size);
              Gk_Flat3 frame(2);
              const KLOVPoint2D uv = chain.surface->invertNewton(p, &frame, guess);
              ++steps;
              const bool isInside = domains[0].isContained(uv[0]) && domains[1].isContained(uv[1]);
              // On the seam either end of the turn is the foot.
              Gk_Flat3 evaluated(3);
              const double error =
                  chain.surface->eval(uv, &evaluated).DistanceTo(chain.surface->eval(foot)) / base.size;
              worst = std::max(worst, error);
              if ((!isInside || error > 1e-10) && ++wrong <= 5) {
                ADD_FAILURE() << uv << " for " << foot << " from " << guess << ", step " << k;
              }
              // The frame is the one the evaluation gives.
              EXPECT_THAT(frame.location(), IsNear(evaluated.location(), 1e-14));
              EXPECT_THAT(frame.uDeriv(), IsNear(evaluated.uDeriv(), 1e-14));
              guess = uv;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << steps << " steps, the worst " << worst << " of the size off";
}

TEST(BoundedSurface, OffsetsInvertToTheNearestPointOfTheirNearestSheet) {
  const struct {
    int part;  ///< In the table of parts at each scale.
    double distance;
    const char* name;
  } offsets[] = {{0, 0.5, "less than the radius"},
                 {1, 0.5, "less than the radius"},
                 {0, -1.2, "less than the radius, inwards"},
                 {3, -3, "through the axis"},
                 {2, 1, "outwards"},
                 {4, -3, "through the centre"},
                 {7, 1.5, "meeting itself about the axis"},
                 {6, -1, "through its core circle"},
                 {8, 0.4, "outwards"}};
  for (const double scale : {1e-3, 1.0, 1e3}) {
    const std::vector<Part> parts = partsAt(scale);
    for (const auto& offset : offsets) {
      const Part& part = parts[offset.part];
      SCOPED_TRACE(part.name + ", offset " + offset.name);
      expectNearestWithin(Gk_OffsetSurface3(part.bounded(), offset.distance * scale), part.bounds);
    }
  }
}

/// Bounds about an offset search and descend on the offset itself, whose tangents and curvatures differ from those of
/// the surface it offsets, which its frames hold, by the ratio of the radii about the two: from nearly nothing, as the
/// offset reaches the axis, to three times. The point nearest within the bounds lies inside or on an edge.
TEST(BoundedSurface, PartsOfOffsetsInvertAndRefineToTheNearestPointOfThePart) {
  for (const double scale : {1.0, 1e3}) {
    for (const Part& part : partsAt(scale)) {
      const bool isCylinder = part.name.starts_with("cylinder");
      if (!isCylinder && !part.name.starts_with("torus")) continue;
      const double radius = (isCylinder ? 2 : 0.7) * scale;
      for (const double share : {0.95, -0.95, 2.0}) {
        SCOPED_TRACE(testing::Message() << part.name << ", offset " << share << " of the radius");
        const Gk_BoundedSurface3 bounded(new Gk_OffsetSurface3(part.base, share * radius), part.bounds);
        const DenseSearch dense(bounded, part.bounds);
        const Around around = pointsAround(bounded, part.bounds);
        for (const KLOVPoint3D& p : around.points) {
          const KLOVPoint2D uv = bounded.invert(p);
          const double distance = bounded.eval(uv).DistanceTo(p);
          ASSERT_LE(distance, dense.nearest(p) + 1e-9 * around.size) << "for " << p;
          // From a little aside, along an edge where the point lies on one.
          const KLOVPoint2D guess = part.bounds.stick(uv + KLOVPoint2D(0.03, -0.03));
          const KLOVPoint2D refined = bounded.invertNewton(p, nullptr, guess);
          ASSERT_LE(bounded.eval(refined).DistanceTo(p), distance + 1e-9 * around.size) << "for " << p;
        }
      }
    }
  }
}

}  // namespace

/// An offset's frames hold its reference's derivatives, with the offset's point; bounds hand on their base's frames. An
/// offset of bounds about offsets must take the tangents of the surface they bound from frames whose points lie the
/// inner offsets away from the surface whose derivatives those frames hold.
TEST(BoundedSurface, OffsetsOfBoundedOffsetsInvertToTheNearestPointOfTheBounds) {
  const Surface cylinder = new Gk_Cone3(circle(2), 1, 0, 1, true);
  const Surface torus = new Gk_Torus3(Gk_Torus3Def(circle(3), 1, true));
  // Without a crease, across which an offset would break apart.
  const KLOVBSplineNetDef3D net = makeNet({3, 2, Ends::Clamped}, {2, 2, Ends::Clamped}, true);
  struct Base {
    std::string name;
    Surface surface;
    Gk_Span span;
    double size;
  };
  std::vector<Base> bases = {{"cylinder", cylinder, spanOf(0.3, 2.5, -1, 2), 2},
                             {"torus", torus, spanOf(0.3, 2.5, -1, 1.5), 3},
                             {"rational net", new Gk_BSSurface3(net), net.span(), 10}};
  if (!models().surfaces.empty()) {
    const KLOVBSplineNetDef3D& face = models().surfaces[120].def;
    bases.push_back({"real face", new Gk_BSSurface3(face), face.span(), 1.8});
  }
  for (const Base& base : bases) {
    for (const bool throughFace : {false, true}) {
      SCOPED_TRACE(base.name + (throughFace ? ", through a face" : ""));
      const double d = 0.05 * base.size;
      Surface inner = new Gk_OffsetSurface3(new Gk_OffsetSurface3(base.surface, d), d);
      Gk_Span span = base.span;
      if (throughFace) {
        inner = Gk_Surface3::Create(inner, true, crossingMap());
        span.apply(crossingMap());
      }
      const Gk_OffsetSurface3 offset(new Gk_BoundedSurface3(inner, span), d);
      const DenseSearch dense(offset, span);
      Random random(7);
      for (int k = 0; k < 40; ++k) {
        const KLOVPoint3D p =
            offset.eval({random.in(span.uDomain()), random.in(span.vDomain())}) + random.point(0.4 * base.size);
        const double nearest = dense.nearest(p);
        const KLOVPoint2D uv = offset.invert(p);
        ASSERT_TRUE(span.uDomain().isContained(uv[0]) && span.vDomain().isContained(uv[1])) << uv << " for " << p;
        EXPECT_LE(offset.eval(uv).DistanceTo(p), nearest + 1e-9 * base.size) << "for " << p;
        // From a guess a little along the edge or inside, the descent slides along the edge to the same point.
        const KLOVPoint2D guess =
            span.stick(uv + KLOVPoint2D(0.01 * span.uDomain().length(), 0.01 * span.vDomain().length()));
        const KLOVPoint2D refined = offset.invertNewton(p, nullptr, guess);
        EXPECT_LE(offset.eval(refined).DistanceTo(p), nearest + 1e-9 * base.size) << "for " << p << " from " << guess;
      }
    }
  }
}
