#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "support/allocations.h"
#include "support/dense_search.h"
#include "support/long_evaluation.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "support/surface_checks.h"
#include "support/surfaces.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_nurbssphere.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_offsetsurfacexltr.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

namespace {

using namespace klov::test;
using Surface = Gk_BaseSurface3Handle;

constexpr double kPi = Gk_Def::KLOVPI;

Surface ellipsoid(double x, double z) { return new Gk_Ellipsoid3({0, 0, 0}, {x, 0, 0}, {0, x, 0}, {0, 0, z}); }
Surface cone(double radius) { return new Gk_Cone3(circle(radius), 0.8, 0.6, 1, false); }
Surface cylinder(double radius) { return new Gk_Cone3(circle(radius), 1, 0, 1, true); }

Surface spun(const KLOVBaseCurve3DHandle& profile, const Gk_Domain& domain) {
  return new Gk_SpunSurface3(Gk_SpunSurface3Def(profile, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, domain));
}

double flatteningError(const Gk_OffsetSurface3& offset, const Gk_Span& span) {
  const Surface flat = offset.flatten(span, nullptr, nullptr);
  double worst = 0.0;
  for (const KLOVPoint2D& uv : gridOver(span, 14)) {
    const double error = flat->eval(uv).DistanceTo(offset.eval(uv));
    if (error > worst || std::isnan(error)) worst = error;
  }
  return worst;
}

TEST(Offset, HasTheDerivativesOfFiniteDifferencesForItsOwnDescent) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(c.surface.get());
    if (!offset) continue;
    SCOPED_TRACE(c.name);
    klov::detail::OffsetDerivatives derivativesOf(*offset->ReferenceSurface(), offset->offset());
    const auto frameAt = [&](const KLOVPoint2D& uv) {
      Gk_Flat3 frame(3);
      const KLOVPoint3D point = derivativesOf(uv, frame);
      EXPECT_THAT(point, IsNear(frame.location(), 0.0));
      return frame;
    };
    for (const KLOVPoint2D& uv :
         {c.span.low() * 0.87 + c.span.high() * 0.13, c.span.low() * 0.29 + c.span.high() * 0.71}) {
      const Gk_Flat3 frame = frameAt(uv);
      EXPECT_LE(frame.location().DistanceTo(offset->eval(uv)), 1e-13 * c.size);
      for (int i = 0; i < 2; ++i) {
        const double h = 1e-6 * (i == 0 ? c.span.uDomain().length() : c.span.vDomain().length());
        const KLOVPoint2D step = i == 0 ? KLOVPoint2D(h, 0) : KLOVPoint2D(0, h);
        const KLOVPoint3D slope = (offset->eval(uv + step) - offset->eval(uv - step)) / (2 * h * c.size);
        EXPECT_THAT(frame.derivative(1 - i, i) / c.size, IsNear(slope, 1e-6));
        const Gk_Flat3 before = frameAt(uv - step);
        const Gk_Flat3 after = frameAt(uv + step);
        for (const KLOVPoint2D& order : {KLOVPoint2D(1, 0), KLOVPoint2D(0, 1)}) {
          const int j = static_cast<int>(order[0]);
          const int k = static_cast<int>(order[1]);
          const KLOVPoint3D change = (after.derivative(j, k) - before.derivative(j, k)) / (2 * h * c.size);
          EXPECT_THAT(frame.derivative(j + 1 - i, k + i) / c.size, IsNear(change, 1e-6)) << j << k << " along " << i;
        }
      }
    }
  }
}

TEST(Offset, LiesAlongTheNormalOfItsFaceAndFlattensInThatFacesParameters) {
  for (const SurfaceCase& c : sampleSurfaces()) {
    const bool hasNoGoodNet = c.name.starts_with("ellip") || c.name.starts_with("periodic") || !c.hasDefinition();
    if (hasNoGoodNet) continue;
    SCOPED_TRACE(c.name);
    const Gk_OffsetSurface3 offset(c.surface, 0.05 * c.size);
    const KLOVPoint2D uv = (c.span.low() + c.span.high()) * 0.5;
    Gk_Flat3 reference(2);
    Gk_Flat3 frame(2);
    c.surface->eval(uv, &reference);
    EXPECT_LE(offset.eval(uv, &frame).DistanceTo(reference.location() + reference.normal() * offset.offset()),
              1e-14 * c.size);
    EXPECT_THAT(frame.uDeriv(), IsNear(reference.uDeriv(), 0.0));

    const Surface flat = offset.flatten(c.span, nullptr, nullptr);
    flat->eval(uv, &frame);
    EXPECT_GT(frame.normal() * reference.normal(), 0.99);
    EXPECT_LE(flatteningError(offset, c.span), (flat->isAnalytic() ? 1e-13 : 1e-2) * c.size);
  }
}

// A base has one registered face, so each other face stands alone in the registry while its offset is made.
TEST(Offset, OfABaseLiesAlongItsOwnNormalInItsOwnParametersWhateverFaceOfItIsRegistered) {
  const std::pair<const char*, Gk_Surface3Handle (*)(const Surface&)> others[] = {
      {"a reversed face", [](const Surface& base) { return Gk_Surface3::CreateHandle(base, false, {}); }},
      {"a face that swaps u and v",
       [](const Surface& base) {
         return Gk_Surface3::CreateHandle(base, true, {Gk_LinMap(), Gk_LinMap(), true});
       }},
      {"a reversed face that scales u and v",
       [](const Surface& base) {
         return Gk_Surface3::CreateHandle(base, false, {Gk_LinMap(3, 0), Gk_LinMap(0.5, 1), false});
       }},
  };
  int tried = 0;
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    const bool isWanted = c.name.starts_with("plane") || c.name.starts_with("cylinder") ||
                          c.name.starts_with("torus") || c.name.starts_with("B-spline sheet") ||
                          c.name.starts_with("periodic B-spline");
    if (!isWanted) continue;
    ++tried;
    const std::vector<KLOVPoint2D> grid = gridOver(c.span, 5);
    for (const double d : {0.3, -0.2}) {
      SCOPED_TRACE(c.name + ", offset by " + std::to_string(d));
      std::vector<KLOVPoint3D> alone;
      {
        const Gk_OffsetSurface3 offset(c.surface, d);
        for (const KLOVPoint2D& uv : grid) {
          Gk_Flat3 base(2);
          c.surface->eval(uv, &base);
          const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(base.derivative(1, 0), base.derivative(0, 1));
          alone.push_back(offset.eval(uv));
          EXPECT_THAT(alone.back(), IsNear(base.location() + normal.Normalize() * d, 1e-12));
        }
      }
      for (const auto& [name, faceOf] : others) {
        SCOPED_TRACE(std::string("while ") + name + " is registered");
        const std::uint64_t id = c.surface->GetPersistentIdentifier();
        const Gk_Surface3Handle other = faceOf(c.surface);
        ASSERT_EQ(Gk_Surface3::Get(id), other.get());
        const Gk_OffsetSurface3 offset(c.surface, d);
        for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_THAT(offset.eval(grid[i]), IsNear(alone[i], 0.0));
        // What an exporter reports of it.
        EXPECT_EQ(offset.ReferenceSurface()->GetPersistentIdentifier(), id);
        EXPECT_EQ(offset.offset(), d);
      }
    }
  }
  EXPECT_EQ(tried, 5);
}

TEST(Offset, FlattensExactlyWhereARadiusPassesThroughZero) {
  const struct {
    const char* name;
    Surface base;
    double distance;
    Gk_Span span;
  } cases[] = {
      {"cone that loses its base", cone(1), -2, spanOf(2, 5, 0, 6)},
      {"cone whose base becomes the apex", cone(0.8), -1, spanOf(1, 5, 0, 6)},
      {"cone that goes through its axis", cone(1), -5, spanOf(0, 1, 0, 6)},
      {"far nappe", cone(1), 0.5, spanOf(-9, -4, 0, 6)},
      {"cylinder that goes through its axis", cylinder(1), -3, spanOf(0, 1, 0, 6)},
      {"sphere that goes through its centre", ellipsoid(1, 1), -3, spanOf(0, 6, -1, 1)},
      {"sphere beyond its pole", ellipsoid(1, 1), 0.5, spanOf(0, 6, 2, 4)},
      {"huge sphere, round but for rounding", ellipsoid(1e6, 1e6 + 1e-9), 1, spanOf(0, 6, -1, 1)},
      {"outer part of a torus", new Gk_Torus3(Gk_Torus3Def(circle(2), 3, true)), 0.5, spanOf(0, 6, -2, 2)},
      {"inner part of an outer torus", new Gk_Torus3(Gk_Torus3Def(circle(2), 3, true)), 0.5, spanOf(0, 6, 2.5, 3.5)},
  };
  for (const auto& c : cases) EXPECT_LE(flatteningError({c.base, c.distance}, c.span), 1e-9) << c.name;

  const Surface rebased = Gk_OffsetSurface3(cone(1), -2).flatten(cases[0].span, nullptr, nullptr);
  EXPECT_TRUE(cases[0].span.uDomain().isContained(dynamic_cast<Gk_Surface3&>(*rebased).getMap().apply({})[0]));
}

TEST(Offset, InvertsOntoTheSheetThatPassesThroughThePoint) {
  const struct {
    const char* name;
    Surface base;
    double distance;
    Gk_Span span;
  } cases[] = {
      {"shallow cone", new Gk_Cone3(circle(1), 0.28, 0.96, 1, false), 0.5, spanOf(-1, 2, 0, 6)},
      {"outer part of a torus", new Gk_Torus3(Gk_Torus3Def(circle(1), 2, true)), -0.3, spanOf(0, 6, 1.9, 2.09)},
      {"inner part of a torus", new Gk_Torus3(Gk_Torus3Def(circle(1), 2, false)), -0.3, spanOf(0, 6, 2.1, 4)}};
  for (const auto& c : cases) {
    const Gk_OffsetSurface3 offset(c.base, c.distance);
    for (const KLOVPoint2D& uv : gridOver(c.span, 6)) EXPECT_LE(distanceTo(offset, offset.eval(uv)), 1e-9) << c.name;
  }
  EXPECT_THAT(Gk_OffsetSurface3(ellipsoid(1, 1), 0.5).invert({0.3, 0.3, 0}), IsNear(KLOVPoint2D(kPi / 4, 0), 1e-14));
}

TEST(Offset, TakesTheNormalAtAPoleFromJustInside) {
  const Gk_Span globe = spanOf(0, 2 * kPi, -kPi / 2, kPi / 2);
  const Gk_Domain meridian(-kPi / 2, kPi / 2);
  for (const double r : {1e-3, 1.0, 1e4}) {
    const Surface net = new Gk_BSSurface3(ellipsoid(r, r)->bspline(globe));
    const struct {
      Surface base;
      Gk_Span span;
      double outward;
    } spheres[] = {{ellipsoid(r, r), globe, 1},
                   {net, ellipsoid(r, r)->bspline(globe).span(), 1},
                   {spun(new KLOVEllipse3D({0, 0, 0}, {r, 0, 0}, {0, 0, r}), meridian), {meridian, {0, 2 * kPi}}, -1}};
    for (const auto& sphere : spheres) {
      const Gk_OffsetSurface3 offset(sphere.base, 0.5 * r * sphere.outward);
      for (int corner = 0; corner < 4; ++corner) {
        const KLOVPoint2D uv = sphere.span.corner(corner);
        EXPECT_THAT(offset.eval(uv) / r, IsNear(sphere.base->eval(uv) * (1.5 / r), 1e-7));
      }
      EXPECT_LE(flatteningError(offset, sphere.span), 1e-3 * r);
    }
  }
  EXPECT_THAT(Gk_OffsetSurface3(cone(3), 1).eval({-5, 0}), IsNear(KLOVPoint3D(0.8, 0, 4.6), 1e-7));
}

/// A dome of a sphere of `radius` as an exact rational net, its pole the first row of control points or the last; u
/// runs from the pole to the equator or back, v along `arcs` arcs whose middle weight is `halfCosine`, the cosine of
/// half their angle. Every point of the pole row is `pole` itself, and its weighted coordinates are their weights times
/// it exactly when the weights there or the coordinates of `pole` are powers of two.
KLOVBSplineNetDef3D dome(const KLOVPoint3D& pole, const KLOVPoint3D& axis, double radius, int arcs, double halfCosine,
                         bool poleFirst) {
  const KLOVPoint3D z = axis.Normalize();
  const KLOVPoint3D x = z.Orthogonalize();
  const KLOVPoint3D y = KLOVPoint3D::VectorProduct(z, x);
  // The meridian from the pole, as (distance from the axis, height less that of the pole), and the arcs along v.
  const double meridian[3][3] = {{0, 0, 1}, {1, 0, std::sqrt(0.5)}, {1, -1, 1}};
  const double turn = 2 * std::acos(halfCosine);
  KLOVPolynetWeightPoint3D net(3, 2 * arcs + 1);
  Breaks vBreaks{{0.0, 2}};
  for (int j = 0; j <= 2 * arcs; ++j) {
    const double angle = j * turn / 2;
    const double reach = j % 2 == 0 ? 1.0 : 1.0 / halfCosine;
    const double arcWeight = j % 2 == 0 ? 1.0 : halfCosine;
    if (j % 2 == 0 && j > 0) vBreaks.emplace_back(static_cast<double>(j / 2) / arcs, 2);
    for (int i = 0; i < 3; ++i) {
      const auto& [across, below, weight] = meridian[poleFirst ? i : 2 - i];
      const KLOVPoint3D away = (x * std::cos(angle) + y * std::sin(angle)) * (across * reach) + z * below;
      net[i][j] = {pole + away * radius, weight * arcWeight, true};
    }
  }
  return {partitionOf(2, {{0, 2}, {1, 2}}), partitionOf(2, vBreaks), net, false, false};
}

/// A face of a base surface, or of the offset below it, and the offset of that face.
struct FaceLayer {
  bool forward;
  Gk_BiLinMap map;
  double distance;
};

// Whether a face turns its normal round by its sense or by its map, the offset takes the turned normal at a pole and
// beside it alike, through every face of a chain; so do its derivatives and its inversion.
TEST(Offset, TurnsItsNormalAtAPoleWithTheSenseOfEveryFace) {
  const Gk_Span globe = spanOf(0, 2 * kPi, -kPi / 2, kPi / 2);
  const KLOVPoint3D domeAxis = KLOVPoint3D(0.3, -0.5, 0.8).Normalize();
  const KLOVPoint3D domePole(1.5, 2.25, -3.125);
  const KLOVPoint3D ellipsoidCentre(1, -2, 3);
  const KLOVBSplineNetDef3D sphereNet = ellipsoid(2, 2)->bspline(globe);
  const Gk_Domain netU = sphereNet.span().uDomain();
  const Gk_Domain netV = sphereNet.span().vDomain();
  // Along the parameters of a pole, then into the surface.
  const KLOVPoint2D alongU(1, 0), alongV(0, 1);
  const double size = 4;  // Of the coordinates.
  const struct {
    std::string name;
    std::function<Surface()> make;  ///< A new one for each chain, which takes a face of its own.
    std::vector<std::pair<KLOVPoint2D, KLOVPoint2D>> poles;  ///< Each with its way inside.
    KLOVPoint2D along;
    double depth;        ///< How far inside the parameters reach from a pole.
    KLOVPoint3D centre;  ///< Of the sphere it lies on.
    double radius;       ///< 0 where it is none, and the normal is `direction`'s.
    std::function<KLOVPoint3D(const KLOVPoint2D&)> direction;
  } bases[] = {{"sphere",
                [] { return ellipsoid(2, 2); },
                {{{0.3, -kPi / 2}, alongV}, {{0.3, kPi / 2}, -alongV}},
                alongU,
                kPi,
                {},
                2,
                {}},
               {"bounded reversed face of a sphere",
                [] {
                  return Surface(new Gk_BoundedSurface3(Gk_Surface3::CreateHandle(ellipsoid(2, 2), false, {}),
                                                        spanOf(-1, 2.5, -kPi / 2, kPi / 2)));
                },
                {{{0.3, -kPi / 2}, alongV}, {{0.3, kPi / 2}, -alongV}},
                alongU,
                kPi,
                {},
                2,
                {}},
               {"rational sphere net",
                [&] { return Surface(new Gk_BSSurface3(sphereNet)); },
                {{{netU.locate(0.1), netV.low()}, alongV}, {{netU.locate(0.1), netV.high()}, -alongV}},
                alongU * 0.5,
                netV.length(),
                {},
                2,
                {}},
               {"net with a collapsed row",
                [&] { return Surface(new Gk_BSSurface3(dome(domePole, domeAxis, 2, 3, 0.5, true))); },
                {{{0, 0.3}, alongU}},
                alongV * 0.5,
                1,
                domePole - domeAxis * 2,
                2,
                {}},
               {"spun meridian",
                [] {
                  return spun(new KLOVEllipse3D({0, 0, 0}, {2, 0, 0}, {0, 0, 2}), {-kPi / 2, kPi / 2});
                },
                {{{-kPi / 2, 0.3}, alongU}, {{kPi / 2, 0.3}, -alongU}},
                alongV,
                kPi,
                {},
                2,
                {}},
               {"triaxial ellipsoid",
                [&] {
                  return Surface(new Gk_Ellipsoid3(ellipsoidCentre, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}));
                },
                {{{0.3, -kPi / 2}, alongV}, {{0.3, kPi / 2}, -alongV}},
                alongU,
                kPi,
                {},
                0,
                // The cofactors of the axes, blended as the axes are, hold at the poles too.
                [](const KLOVPoint2D& uv) {
                  return KLOVPoint3D(2 * std::cos(uv[1]) * std::cos(uv[0]), 3 * std::cos(uv[1]) * std::sin(uv[0]),
                                     6 * std::sin(uv[1]));
                }},
               {"cone at its apex",
                [] { return cone(3); },
                {{{-5, 0.3}, alongU}},
                alongV,
                5,
                {},
                0,
                // Along a generator the normal stays.
                [cone = cone(3)](const KLOVPoint2D& uv) {
                  Gk_Flat3 frame(2);
                  cone->eval(uv + KLOVPoint2D(1, 0), &frame);
                  return frame.normal();
                }}};
  const std::vector<std::vector<FaceLayer>> chains = {{{true, {}, 0.5}},
                                                      {{false, {}, 0.5}},
                                                      {{false, {}, -0.5}},
                                                      {{false, reversingMap(), -0.5}},
                                                      {{true, reversingMap(), 0.5}},
                                                      {{false, crossingMap(), 0.25}},
                                                      {{false, {}, -0.25}, {false, reversingMap(), 0.5}},
                                                      {{true, {}, 0.25}, {false, {}, -0.5}}};
  for (const auto& base : bases) {
    SCOPED_TRACE(base.name);
    const Surface truth = base.make();
    // The base's own unit normal, from geometry alone.
    const auto towards = [&](const KLOVPoint2D& uv) {
      return base.radius > 0 ? truth->eval(uv) - base.centre : base.direction(uv);
    };
    Gk_Flat3 middle(2);
    const KLOVPoint2D regular = base.poles[0].first + base.poles[0].second * (0.4 * base.depth);
    truth->eval(regular, &middle);
    const double outward = towards(regular) * middle.normal() > 0 ? 1.0 : -1.0;
    const auto normalOf = [&](const KLOVPoint2D& uv) { return towards(uv).Normalize() * outward; };
    for (std::size_t k = 0; k < chains.size(); ++k) {
      const std::vector<FaceLayer>& chain = chains[k];
      SCOPED_TRACE(::testing::Message() << "chain " << k);
      // Each layer's face turns the normal by its sense and its map; the offset moves along the turned normal.
      Surface surface = base.make();
      Gk_BiLinMap map;
      double sign = 1.0;
      double along = 0.0;
      for (const FaceLayer& layer : chain) {
        const Gk_Surface3Handle face = Gk_Surface3::CreateHandle(surface, layer.forward, layer.map);
        ASSERT_TRUE(face->GetFaceSense() == layer.forward);
        sign *= (layer.forward ? 1.0 : -1.0) * (layer.map.isForward() ? 1.0 : -1.0);
        map.compose(layer.map, false);
        along += sign * layer.distance;
        surface = new Gk_OffsetSurface3(Gk_OffsetSurface3Def(face, layer.distance));
      }
      const auto& offset = dynamic_cast<const Gk_OffsetSurface3&>(*surface);
      for (const auto& [pole, inward] : base.poles) {
        for (const double away : {0.0, 1e-14, 1e-12, 1e-10, 1e-8, 1e-6}) {
          for (const double aside : {0.0, 0.3, 0.75}) {
            const KLOVPoint2D uv = pole + inward * away + base.along * aside;
            const KLOVPoint3D expected = truth->eval(uv) + normalOf(uv) * along;
            Gk_Flat3 frame(2);
            const KLOVPoint3D point = offset.eval(map.apply(uv), &frame);
            EXPECT_LE(point.DistanceTo(expected), 1e-12 * size) << "at " << away << " from " << pole << ", " << aside;
            EXPECT_THAT(frame.normal(), IsNear(normalOf(uv) * sign, 1e-9)) << "at " << away << " from " << pole;
            if (base.radius == 0) continue;
            // On a sphere the offset is the base scaled about the centre.
            Gk_Flat3 scaled(2);
            truth->eval(uv, &scaled);
            scaled.apply(map);
            Gk_Flat3 derivatives(2);
            klov::detail::OffsetDerivatives(*offset.ReferenceSurface(), offset.offset())(map.apply(uv), derivatives);
            const double scale = 1 + along * outward / base.radius;
            for (const KLOVPoint2D& order : {alongU, alongV}) {
              const int i = static_cast<int>(order[0]);
              const int j = static_cast<int>(order[1]);
              EXPECT_THAT(derivatives.derivative(i, j), IsNear(scaled.derivative(i, j) * scale, 1e-6))
                  << i << j << " at " << away << " from " << pole;
            }
          }
        }
        if (base.radius == 0) continue;
        // Points on the axis through the pole, either side of the offset's pole, and one just off it.
        const KLOVPoint3D axis = normalOf(pole) * outward;
        const double reach = base.radius + along * outward;
        for (const double beyond : {-0.5, -0.1, 0.2, 1.0}) {
          for (const KLOVPoint3D& p : {base.centre + axis * (reach + beyond),
                                       base.centre + (axis + axis.Orthogonalize() * 1e-3) * (reach + beyond)}) {
            const double nearest = std::abs((p - base.centre).Length() - reach);
            EXPECT_LE(distanceTo(offset, p), nearest + 1e-12 * size) << "for " << p;
            for (const double share : {0.1, 0.5, 0.9}) {
              const KLOVPoint2D guess = pole + inward * (share * base.depth) + base.along * 1.8;
              const KLOVPoint3D foot = offset.eval(offset.invertNewton(p, nullptr, map.apply(guess)));
              EXPECT_LE(foot.DistanceTo(p), nearest + 1e-12 * size) << "for " << p << " from " << guess;
            }
          }
        }
      }
    }
  }
}

TEST(Offset, KeepsItsNormalBesideThePoleOfADomeFarFromTheOrigin) {
  // Size 110, some 200 sizes out, on oblique axes; the weights of the first pole row are 1 and 1/2, and the second
  // pole lies at coordinates that are powers of two, so both poles are stored exactly.
  const double size = 110;
  const KLOVBSplineNetDef3D first = dome({21317.25, -9876.5, 14283.125}, {0.3, -0.5, 0.8}, size / 2, 3, 0.5, true);
  const KLOVBSplineNetDef3D last = dome({16384, -8192, 16384}, {-0.6, 0.2, 0.7}, size / 2, 2, std::sqrt(0.5), false);
  const struct {
    std::string name;
    KLOVBSplineNetDef3D net;
    bool uPole;
    bool poleFirst;
  } domes[] = {{"pole first in u", first, true, true},
               {"pole last in u", last, true, false},
               {"pole first in v", first.transpose(), false, true},
               {"pole last in v", last.transpose(), false, false}};
  for (const auto& dome : domes) {
    SCOPED_TRACE(dome.name);
    const int last = dome.poleFirst ? 0 : (dome.uPole ? dome.net.uSize() : dome.net.vSize()) - 1;
    const KLOVPoint3D pole = (dome.uPole ? dome.net.controlPoint(last, 0) : dome.net.controlPoint(0, last)).GetCoords();
    const Gk_Span span = dome.net.span();
    const Gk_Domain across = dome.uPole ? span.uDomain() : span.vDomain();
    const Gk_Domain along = dome.uPole ? span.vDomain() : span.uDomain();
    const double inward = dome.poleFirst ? 1.0 : -1.0;
    const double edge = dome.poleFirst ? across.low() : across.high();
    for (const double distance : {0.01 * size, -0.01 * size}) {
      const Gk_OffsetSurface3 offset(new Gk_BSSurface3(dome.net), distance);
      for (const double away : {0.0, 1e-12, 1e-10, 1e-8, 1e-6}) {
        for (const double fraction : {0.0, 0.1, 0.45, 0.8}) {
          const double u = edge + inward * away;
          const KLOVPoint2D uv =
              dome.uPole ? KLOVPoint2D(u, along.locate(fraction)) : KLOVPoint2D(along.locate(fraction), u);
          const LongJet jet = longJetOf(dome.net, uv[0], uv[1], pole);
          const LongVector normal = dome.uPole ? jet.normal(inward, 0) : jet.normal(0, inward);
          const LongVector expected = toLong(pole) + jet.d[0][0] + normal * distance;
          Gk_Flat3 frame(2);
          const KLOVPoint3D point = offset.eval(uv, &frame);
          const double pointError = static_cast<double>(length(toLong(point) - expected));
          const double turn = static_cast<double>(length(cross(toLong(frame.normal()), normal)));
          EXPECT_LE(pointError, 1e-12 * size) << "at " << away << " from the pole, " << fraction << " along it";
          EXPECT_LE(turn, 1e-12) << "at " << away << " from the pole, " << fraction << " along it";
        }
      }
    }
  }
}

/// The edges of a net that collapse to a point: for each, whether it runs along v (u fixed), and at which end.
std::vector<std::pair<bool, bool>> collapsedEdgesOf(const KLOVBSplineNetDef3D& net) {
  std::vector<std::pair<bool, bool>> edges;
  for (const auto& [alongV, pole] : {std::pair(true, net.uPole()), std::pair(false, net.vPole())}) {
    if (pole == KLOVBSplineNetDef3D::UndeterminedPole) continue;
    if (pole & KLOVBSplineNetDef3D::FirstPole) edges.emplace_back(alongV, false);
    if (pole & KLOVBSplineNetDef3D::LastPole) edges.emplace_back(alongV, true);
  }
  return edges;
}

// The pole points of a real face may differ by a unit in the last place. Beside the pole the face is the net that is
// stored; on it the normal is the limit from inside of the pole that is meant, which collapsing the edge makes exact.
TEST(Offset, KeepsItsPointsAndNormalsBesideThePolesOfRealFaces) {
  SKIP_WITHOUT_MODELS();
  int edgeCount = 0;
  for (const ModelSurface& model : models().surfaces) {
    const KLOVBSplineNetDef3D& stored = model.def;
    const std::vector<std::pair<bool, bool>> edges = collapsedEdgesOf(stored);
    if (edges.empty()) continue;
    SCOPED_TRACE(&model - models().surfaces.data());
    KLOVBox3D box;
    klov::detail::boxOfControlPoints(stored, box);
    const double size = (box.high() - box.low()).Length();
    const KLOVBSplineNetDef3D collapsed(stored.uKnots(), stored.vKnots(), stored.controlNet().Copy(),
                                        stored.isUPeriodic(), stored.isVPeriodic(), stored.uPole(), stored.vPole(),
                                        true);
    const Gk_Span span = stored.span();
    for (const auto& [alongV, last] : edges) {
      ++edgeCount;
      const int index = last ? (alongV ? stored.uSize() : stored.vSize()) - 1 : 0;
      const KLOVPoint3D pole = (alongV ? stored.controlPoint(index, 0) : stored.controlPoint(0, index)).GetCoords();
      const Gk_Domain across = alongV ? span.uDomain() : span.vDomain();
      const Gk_Domain along = alongV ? span.vDomain() : span.uDomain();
      const double inward = last ? -1.0 : 1.0;
      for (const bool isCollapsed : {false, true}) {
        const KLOVBSplineNetDef3D& net = isCollapsed ? collapsed : stored;
        for (const double distance : {1e-4 * size, 0.01 * size, -0.01 * size, 0.1 * size, -0.1 * size}) {
          const Gk_OffsetSurface3 offset(new Gk_BSSurface3(net), distance);
          for (const double away : {0.0, 1e-12, 1e-10, 1e-8, 1e-6, 1e-3}) {
            for (int k = 0; k <= 16; ++k) {
              const double t = (last ? across.high() : across.low()) + inward * away;
              const KLOVPoint2D uv =
                  alongV ? KLOVPoint2D(t, along.locate(k / 16.0)) : KLOVPoint2D(along.locate(k / 16.0), t);
              const LongJet jet = longJetOf(net, uv[0], uv[1], pole, away == 0.0 ? 1e-12 * size : -1.0);
              const LongVector normal = alongV ? jet.normal(inward, 0) : jet.normal(0, inward);
              const LongVector expected = toLong(pole) + jet.d[0][0] + normal * distance;
              Gk_Flat3 frame(2);
              const KLOVPoint3D point = offset.eval(uv, &frame);
              const auto where = [&] {
                return testing::Message() << (isCollapsed ? "collapsed, " : "") << distance << " out, at " << uv;
              };
              EXPECT_LE(static_cast<double>(length(toLong(point) - expected)), 1e-13 * size) << where();
              EXPECT_LE(static_cast<double>(length(cross(toLong(frame.normal().Normalize()), normal))), 1e-12)
                  << where();
            }
          }
        }
      }
    }
  }
  EXPECT_GE(edgeCount, 4);
}

TEST(Offset, SamplesItsOwnTangentsOverTheAskedSpan) {
  const Gk_Span span = spanOf(-3, 7, 0, 2 * kPi);
  const Surface tube = spun(new KLOVLine3D({10, 0, 0}, {0, 0, -1}), {});
  // Bounds on the reference must not put kinks into the net.
  const Gk_OffsetSurface3 offset(new Gk_BoundedSurface3(tube, spanOf(-1, 1, 1, 2)), -5);
  const KLOVBSplineNetDef3D net = offset.bspline(span);
  EXPECT_EQ(std::pair(net.uSize(), net.vSize()), std::pair(6, 42));
  EXPECT_EQ(std::pair(net.isUPeriodic(), net.isVPeriodic()), std::pair(false, true));
  EXPECT_EQ(breaksOf(net.uKnots()), (Breaks{{-3, 3}, {2, 2}, {7, 3}}));
  for (const KLOVPoint2D& uv : sampleParameters(net)) {
    const KLOVPoint3D p = net.eval(uv).GetCoords();
    EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0, 4e-4);
  }
}

TEST(Offset, SamplesAPeriodicProfileAsCloselyInEveryPeriod) {
  const KLOVBSplineDef3D profile = makeCurve({3, 6, Ends::Periodic}, false);
  const Gk_OffsetSurface3 offset(new Gk_SweptSurface3(KLOVBaseCurve3DHandle(new KLOVBSCurve3D(profile)), {0, 0, 1}),
                                 0.1);
  const auto rowsFrom = [&](double start) {
    return offset.bspline({{profile.domain().locate(start), profile.domain().locate(start + 1)}, {0, 1}}).uSize();
  };
  EXPECT_EQ(rowsFrom(5.3), rowsFrom(0.3));
}

TEST(Offset, SamplesItsOwnTwists) {
  const Gk_OffsetSurface3 offset(ellipsoid(3, 1), 0.7);
  Gk_OffsetSurfaceXltr translator(spanOf(0.3, 1, 0.4, 1), 0.0, {}, &offset);
  translator.doDefaultCallback(nullptr);
  Gk_Flat3 frame(3);
  translator.getResult()->eval({0.3, 0.4}, &frame);
  const double h = 1e-4;
  const auto at = [&](double i, double j) { return offset.eval({0.3 + i * h, 0.4 + j * h}); };
  EXPECT_THAT(frame.derivative(1, 1), IsNear((at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4 * h * h), 1e-6));
}

/// Points beyond each edge that is no seam, on either side of the surface there, and points on either side of it away
/// from its edges.
std::vector<KLOVPoint3D> pointsAround(const Gk_BaseSurface3& surface, const Gk_Span& span,
                                      const std::array<bool, 2>& periodic, double size) {
  std::vector<KLOVPoint3D> points;
  const std::array<Gk_Domain, 2> domains{span.uDomain(), span.vDomain()};
  for (int i = 0; i < 2; ++i) {
    if (periodic[i]) continue;
    for (const double end : {domains[i].low(), domains[i].high()}) {
      for (const double fraction : {0.3, 0.7}) {
        KLOVPoint2D uv;
        uv[i] = end;
        uv[1 - i] = domains[1 - i].locate(fraction);
        Gk_Flat3 frame(2);
        const KLOVPoint3D edge = surface.eval(uv, &frame);
        const KLOVPoint3D across = i == 0 ? frame.uDeriv() : frame.vDeriv();
        // Nothing lies beyond an edge that has collapsed to a point.
        if (across.Length() * domains[i].length() < 1e-6 * size) continue;
        const KLOVPoint3D outward = across.Normalize() * (end == domains[i].low() ? -size : size);
        for (const double beyond : {0.02, 0.1}) {
          for (const double height : {-0.03, 0.03})
            points.push_back(edge + outward * beyond + frame.normal() * (height * size));
        }
      }
    }
  }
  for (const auto& [u, v] : {std::pair(0.35, 0.4), std::pair(0.6, 0.7), std::pair(0.8, 0.2)}) {
    Gk_Flat3 frame(2);
    const KLOVPoint3D foot = surface.eval({domains[0].locate(u), domains[1].locate(v)}, &frame);
    for (const double height : {-0.05, 0.03, 0.2}) points.push_back(foot + frame.normal() * (height * size));
  }
  return points;
}

double sizeOf(const Gk_BaseSurface3& surface, const Gk_Span& span) {
  KLOVBox3D box;
  for (const KLOVPoint2D& uv : gridOver(span, 9)) box.ExtendTo(surface.eval(uv));
  return box.low().DistanceTo(box.high());
}

/// A quarter of a tube about a bent axis, widening and turning along it: a rational arc across, degree 6 along.
KLOVBSplineNetDef3D fillet() {
  const double weights[] = {1, std::sqrt(0.5), 1};
  KLOVPolynetWeightPoint3D net(3, 7);
  for (int j = 0; j < 7; ++j) {
    const double angle = 0.5 * j / 6.0;
    const double radius = 1.5 + 0.2 * j;
    const KLOVPoint3D x(std::cos(angle), 0, std::sin(angle));
    const KLOVPoint3D z(-std::sin(angle), 0, std::cos(angle));
    const KLOVPoint3D axis(2.0 * j * j / 36.0, 1.5 * j, 0);
    const KLOVPoint3D arc[] = {x * radius, (x + z) * radius, z * radius};
    for (int i = 0; i < 3; ++i) net[i][j] = {axis + arc[i], weights[i], true};
  }
  return {Gk_Partition::oneSpan(2, {0, 1}), Gk_Partition::oneSpan(6, {0, 1}), net, false, false};
}

TEST(Offset, InvertsBeyondTheEdgesOfNetsAndOffThemAsNearAsADenseSearch) {
  struct Face {
    std::string name;
    KLOVBSplineNetDef3D net;
  };
  // Smooth nets: an offset of a crease is torn apart.
  std::vector<Face> faces{{"clamped", makeNet({3, 4, Ends::Clamped}, {3, 3, Ends::Clamped}, false)},
                          {"unclamped, rational", makeNet({4, 3, Ends::Unclamped}, {3, 4, Ends::Clamped}, true)},
                          {"periodic", makeNet({3, 5, Ends::Periodic}, {5, 2, Ends::Clamped}, true)},
                          {"tube, rational", makeNet({3, 2, Ends::Clamped}, {5, 2, Ends::Periodic}, true)},
                          {"one patch", makeNet({3, 1, Ends::Clamped}, {2, 1, Ends::Clamped}, false)},
                          {"one ruled patch", makeNet({1, 1, Ends::Clamped}, {2, 1, Ends::Clamped}, false)},
                          {"one rational patch", makeNet({2, 1, Ends::Clamped}, {3, 1, Ends::Unclamped}, true)},
                          {"fillet", fillet()}};
  const std::size_t generated = faces.size();
  for (const ModelSurface& model : models().surfaces)
    faces.push_back({"model " + std::to_string(faces.size() - generated), model.def});

  for (std::size_t k = 0; k < faces.size(); ++k) {
    const KLOVBSplineNetDef3D& net = faces[k].net;
    const Gk_BaseSurface3Handle reference = new Gk_BSSurface3(net);
    const double size = sizeOf(*reference, net.span());
    struct Case {
      std::string name;
      Surface offset;
      Gk_Span span;
      std::array<bool, 2> periodic;
    };
    std::vector<Case> cases{{faces[k].name,
                             new Gk_OffsetSurface3(reference, 0.01 * size),
                             net.span(),
                             {net.isUPeriodic(), net.isVPeriodic()}}};
    if (k < generated) {
      // Through a face that crosses and reverses, whose normal is the other way round.
      const Gk_BaseSurface3Handle inner = new Gk_OffsetSurface3(reference, 0.015 * size);
      Gk_Span crossed = net.span();
      crossed.apply(crossingMap());
      cases.push_back({faces[k].name + ", offset of an offset",
                       new Gk_OffsetSurface3(Gk_OffsetSurface3Def(
                           Gk_Surface3Handle(Gk_Surface3::Create(inner, false, crossingMap())), 0.005 * size)),
                       crossed,
                       {net.isVPeriodic(), net.isUPeriodic()}});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const DenseSearch dense(*c.offset, c.span);
      for (const KLOVPoint3D& p : pointsAround(*c.offset, c.span, c.periodic, size)) {
        ASSERT_LE(distanceTo(*c.offset, p), dense.nearest(p) + 1e-6 * size) << "for " << p;
      }
    }
  }
}

/// Points beyond the edges of a surface and off it, 0.001 to 0.3 of its size away.
std::vector<KLOVPoint3D> scatteredAround(const Gk_BaseSurface3& surface, const Gk_Span& span, double size, int count,
                                         Random& random) {
  std::vector<KLOVPoint3D> points;
  for (int k = 0; k < count; ++k) {
    KLOVPoint2D uv(random.in(span.uDomain()), random.in(span.vDomain()));
    const int edge = k % 4;
    if (k % 3 == 0) uv[edge / 2] = span.corner(edge % 2 == 0 ? 0 : 2)[edge / 2];
    Gk_Flat3 frame(2);
    const KLOVPoint3D at = surface.eval(uv, &frame);
    const KLOVPoint3D direction = frame.normal().Normalize() * random.uniform(-1, 1) + random.point(0.5);
    points.push_back(at + direction.Normalize() * (1e-3 * std::pow(300.0, random.uniform(0, 1)) * size));
  }
  return points;
}

/// `net` with its first row, or its first column, drawn together into their middle.
KLOVBSplineNetDef3D collapsed(const KLOVBSplineNetDef3D& net, bool row) {
  KLOVPolynetWeightPoint3D points(net.uSize(), net.vSize());
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) points[i][j] = net.controlPoint(i, j);
  }
  const int count = row ? net.vSize() : net.uSize();
  const auto edge = [&](int k) -> KLOVWeightPoint3D& { return row ? points[0][k] : points[k][0]; };
  KLOVPoint3D middle;
  for (int k = 0; k < count; ++k) middle += edge(k).GetCoords() / count;
  for (int k = 0; k < count; ++k) edge(k) = {middle, edge(k).GetWeight(), true};
  return {net.uKnots().Copy(), net.vKnots().Copy(), points, false, false};
}

/// Whether the tangents turn smoothly across every break: an offset of a crease is torn apart.
bool isSmooth(const Gk_Partition& knots) {
  for (int i = knots.begin() + 1; i < knots.end(); ++i) {
    if (knots.mltp(i) >= knots.degree()) return false;
  }
  return true;
}

TEST(Offset, InvertsAsNearAsADenseSearchWhereAPatchOfItsNetHoldsSeveralMinima) {
  struct Case {
    std::string name;
    KLOVBSplineNetDef3D net;
    double distance;  ///< As a share of the net's size.
    bool nested = false;
    int count = 40;  ///< Of the points tried.
  };
  std::vector<Case> cases;
  for (const auto& [u, v] : {std::pair(2, 3), std::pair(3, 2), std::pair(3, 3), std::pair(4, 3), std::pair(3, 5)}) {
    for (const bool rational : {false, true}) {
      const std::string name = "collapsed, degrees " + std::to_string(u) + " and " + std::to_string(v);
      const Layout uLayout{u, u == 2 ? 2 : 3, Ends::Clamped};
      const Layout vLayout{v, v == 2 ? 2 : 3, Ends::Clamped};
      const KLOVBSplineNetDef3D net = collapsed(makeNet(uLayout, vLayout, rational), (u + v) % 2 == 0);
      cases.push_back({name + (rational ? ", rational" : ""), net, 0.01});
      cases.push_back({name + (rational ? ", rational" : "") + ", nested", net, 0.01, true});
    }
  }
  for (const auto& [name, net] : sampleNets()) {
    if (!isSmooth(net.uKnots()) || !isSmooth(net.vKnots())) continue;
    cases.push_back({name, net, 0.01});
    cases.push_back({name + ", nested", net, 0.01, true});
  }
  // A rational bicubic patch of extent 0.0114 offset by 0.01 to either side, beyond its radius of curvature: it folds,
  // and near the fold lie minima a small share of the patch apart, which only many points meet.
  Gk_BSSurface3 small(makeNet({3, 1, Ends::Clamped}, {3, 1, Ends::Clamped}, true));
  small.apply(KLOVMorph3D(0.0114 / sizeOf(small, small.span())));
  for (const double distance : {0.01, -0.01}) {
    cases.push_back({"folding", small, distance / 0.0114, false, 1200});
    cases.push_back({"folding, nested", small, distance / 0.0114, true, 100});
  }

  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const Gk_BaseSurface3Handle reference = new Gk_BSSurface3(c.net);
    const double size = sizeOf(*reference, c.net.span());
    Surface offset = new Gk_OffsetSurface3(reference, c.distance * size);
    Gk_Span span = c.net.span();
    if (c.nested) {
      // Through a face that crosses and reverses, whose normal is the other way round.
      const Gk_BaseSurface3Handle inner = new Gk_OffsetSurface3(reference, 1.5 * c.distance * size);
      const Gk_Surface3Handle face = Gk_Surface3::Create(inner, false, crossingMap());
      offset = new Gk_OffsetSurface3(Gk_OffsetSurface3Def(face, 0.5 * c.distance * size));
      span.apply(crossingMap());
    }
    const DenseSearch dense(*offset, span);
    Random random(k + 3);
    for (const KLOVPoint3D& p : scatteredAround(*offset, span, size, c.count, random)) {
      ASSERT_LE(distanceTo(*offset, p), dense.nearest(p) + 1e-6 * size) << "for " << p;
    }
  }
}

TEST(Offset, AnswersAnOffsetOfANetWhoseControlPointsCoincideWithParametersOfThatPlace) {
  const Gk_BiLinMap reversed = reversingMap();
  for (const auto& [name, net] : sampleNets()) {
    KLOVPolynetWeightPoint3D points(net.uSize(), net.vSize());
    const KLOVPoint3D place(3.5, -1.25, 1e4);
    for (int i = 0; i < net.uSize(); ++i) {
      for (int j = 0; j < net.vSize(); ++j) points[i][j] = {place, net.controlPoint(i, j).GetWeight(), true};
    }
    const Gk_BaseSurface3Handle reference =
        new Gk_BSSurface3(net.uKnots().Copy(), net.vKnots().Copy(), points, net.isUPeriodic(), net.isVPeriodic());
    // Offsets nested through faces that reverse, whose parameters are the net's mapped.
    Surface offset = reference;
    Gk_Span span = net.span();
    for (int level = 0; level < 3; ++level) {
      offset = Gk_Surface3::Create(new Gk_OffsetSurface3(offset, 0.5 * (level + 1)), level % 2 == 0, reversed);
      span.apply(reversed);
      SCOPED_TRACE(testing::Message() << name << ", " << level + 1 << " offsets");
      Random random(level + 1);
      for (int k = 0; k < 5; ++k) {
        const KLOVPoint2D uv = offset->invert(place + random.point(3.0));
        EXPECT_TRUE(span.uDomain().isContained(uv[0]) && span.vDomain().isContained(uv[1])) << uv;
        EXPECT_THAT(offset->eval(uv), IsNear(place, 1e-15 * place.Length()));
      }
    }
  }
}

// A net a millionth as wide as it is long still has a normal well beyond rounding, also at the middle of its domain,
// where the step inside that weighs its tangents is itself only rounding.
TEST(Offset, KeepsItsDistanceFromAThinNetAtTheMiddleOfItsDomain) {
  for (const double width : {1e-6, 1e-7}) {
    const KLOVBSplineNetDef3D shape = makeNet({3, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, false);
    KLOVPolynetWeightPoint3D points(shape.uSize(), shape.vSize());
    for (int i = 0; i < shape.uSize(); ++i) {
      for (int j = 0; j < shape.vSize(); ++j) {
        points[i][j] = {KLOVPoint3D(1 + i + 0.3 * std::sin(3.0 * j), 2 + width * (j + 0.2 * std::cos(2.0 * i)),
                                    3 + width * 0.3 * std::sin(1.0 + i * j)),
                        1.0, true};
      }
    }
    const Gk_BaseSurface3Handle net =
        new Gk_BSSurface3(shape.uKnots().Copy(), shape.vKnots().Copy(), points, false, false);
    const Gk_OffsetSurface3 offset(net, 0.1);
    const Gk_Span span = shape.span();
    const KLOVPoint2D middle(span.uDomain().locate(0.5), span.vDomain().locate(0.5));
    SCOPED_TRACE(testing::Message() << "width " << width << " at " << middle);
    Gk_Flat3 frame(2);
    const KLOVPoint3D base = net->eval(middle, &frame);
    const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(frame.uDeriv(), frame.vDeriv()).Normalize();
    const KLOVPoint3D shift = offset.eval(middle, nullptr) - base;
    EXPECT_NEAR(std::abs(shift * normal), 0.1, 1e-9);
  }
}

TEST(Offset, InvertsOffsetsOfANetWhoseControlPointsCoincideButOneAsNearAsADenseSearch) {
  // The surface runs along the line from the common place to the lone point, so its tangents cross only in their
  // rounding: no normal, and every offset, nested through faces that reverse, keeps to the net.
  const struct {
    std::string name;
    Layout u, v;
    bool rational;
    KLOVPoint3D place;
    int lone[2];
  } cases[] = {
      {"bicubic by biquadratic", {3, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, false, {3, -4, 5}, {2, 1}},
      {"bicubic by biquadratic, rational", {3, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, true, {3, -4, 5}, {2, 1}},
      {"biquadratic by bicubic, far out",
       {2, 2, Ends::Clamped},
       {3, 3, Ends::Clamped},
       false,
       {1e4, -2e4, 5e3},
       {0, 3}},
      {"bicubic by biquadratic, rational, far out",
       {3, 3, Ends::Clamped},
       {2, 2, Ends::Clamped},
       true,
       {-1e4, 3e3, 1e4},
       {6, 0}},
  };
  for (const auto& c : cases) {
    const KLOVBSplineNetDef3D shape = makeNet(c.u, c.v, c.rational);
    KLOVPolynetWeightPoint3D points(shape.uSize(), shape.vSize());
    for (int i = 0; i < shape.uSize(); ++i) {
      for (int j = 0; j < shape.vSize(); ++j) {
        const bool isLone = i == c.lone[0] && j == c.lone[1];
        points[i][j] = {c.place + (isLone ? shape.controlPoint(i, j).GetCoords() : KLOVPoint3D()),
                        shape.controlPoint(i, j).GetWeight(), true};
      }
    }
    Surface offset = new Gk_BSSurface3(shape.uKnots().Copy(), shape.vKnots().Copy(), points, false, false);
    Gk_Span span = shape.span();
    for (int level = 0; level < 5; ++level) {
      const double distance = (level % 2 == 0 ? 0.5 : -0.3) * (level + 1);
      offset = Gk_Surface3::Create(new Gk_OffsetSurface3(offset, distance), level % 2 == 0, reversingMap());
      span.apply(reversingMap());
      SCOPED_TRACE(testing::Message() << c.name << ", " << level + 1 << " offsets");
      const DenseSearch dense(*offset, span);
      Random random(level + 5);
      for (int k = 0; k < 20; ++k) {
        const KLOVPoint3D p = c.place + random.point(10.0);
        ASSERT_LE(distanceTo(*offset, p), dense.nearest(p) + 1e-6 * 20.0) << "for " << p;
      }
    }
  }
}

// With two control points apart from the rest, the net is a plane patch only where both act: elsewhere it is a line
// or a point, and its tangents cross only in their rounding. There the offset has no normal and keeps to the net, and
// a descent must see the offset's points as its evaluation gives them, not as that rounding would move them.
TEST(Offset, InvertsOffsetsOfANetWhoseControlPointsCoincideButTwoAsNearAsADenseSearch) {
  const struct {
    Layout u, v;
    KLOVPoint3D place;
  } cases[] = {{{3, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, {3, -7, 6.5}},
               {{3, 3, Ends::Clamped}, {2, 2, Ends::Clamped}, {3e3, -7e3, 6.5e3}},
               {{2, 4, Ends::Unclamped}, {3, 3, Ends::Clamped}, {1, 2, 3}},
               {{3, 4, Ends::Periodic}, {2, 3, Ends::Clamped}, {3e3, -7e3, 6.5e3}}};
  for (const auto& c : cases) {
    const KLOVBSplineNetDef3D shape = makeNet(c.u, c.v, true);
    KLOVPolynetWeightPoint3D points(shape.uSize(), shape.vSize());
    for (int i = 0; i < shape.uSize(); ++i) {
      for (int j = 0; j < shape.vSize(); ++j) {
        const bool isLone = (i == 1 && j == 1) || (i == shape.uSize() - 1 && j == 0);
        points[i][j] = {c.place + (isLone ? shape.controlPoint(i, j).GetCoords() : KLOVPoint3D()),
                        shape.controlPoint(i, j).GetWeight(), true};
      }
    }
    const Surface net = new Gk_BSSurface3(shape.uKnots().Copy(), shape.vKnots().Copy(), points, shape.isUPeriodic(),
                                          shape.isVPeriodic());
    const Gk_Span span = shape.span();
    for (const double distance : {0.5, -2.0}) {
      SCOPED_TRACE(testing::Message() << c.u.degree << " by " << c.v.degree << " at " << c.place << ", offset "
                                      << distance);
      const Gk_OffsetSurface3 offset(net, distance);
      const DenseSearch dense(offset, span);
      Random random(3);
      for (int k = 0; k < 12; ++k) {
        const KLOVPoint3D p = net->eval({random.in(span.uDomain()), random.in(span.vDomain())}) + random.point(5.0);
        EXPECT_LE(distanceTo(offset, p), dense.nearest(p) + 1e-9 * 10.0) << "for " << p;
      }
    }
  }
}

/// The sheets of an offset of `net`: the parts of its span between the breaks at which its tangents jump, in the
/// parameters that `map` gives. A break belongs to the span that starts there, so the sheet below it ends just short of
/// it, where the net's evaluation still takes the span below; the seam of a periodic direction parts sheets too.
std::vector<Gk_Span> sheetsOf(const KLOVBSplineNetDef3D& net, const Gk_BiLinMap& map) {
  const auto parts = [](const Gk_Partition& knots) {
    std::vector<Gk_Domain> parts;
    double low = knots.brk(knots.begin());
    for (int i = knots.begin() + 1; i <= knots.end(); ++i) {
      if (i < knots.end() && knots.mltp(i) < knots.degree()) continue;
      const double high = knots.brk(i);
      parts.emplace_back(low, i < knots.end() ? high - 2.0 * knots.knotTol() : high);
      low = high;
    }
    return parts;
  };
  std::vector<Gk_Span> sheets;
  for (const Gk_Domain& u : parts(net.uKnots())) {
    for (const Gk_Domain& v : parts(net.vKnots())) {
      Gk_Span sheet(u, v);
      sheet.apply(map);
      sheets.push_back(sheet);
    }
  }
  return sheets;
}

/// Points off the creases of an offset, whose parameters are `map` of those of `net`, 0.001 to 0.3 of `size` away.
std::vector<KLOVPoint3D> besideCreases(const Gk_BaseSurface3& offset, const KLOVBSplineNetDef3D& net,
                                       const Gk_BiLinMap& map, double size, Random& random) {
  std::vector<KLOVPoint3D> points;
  const std::array<const Gk_Partition*, 2> knots{&net.uKnots(), &net.vKnots()};
  for (int i = 0; i < 2; ++i) {
    for (int k = knots[i]->begin() + 1; k < knots[i]->end(); ++k) {
      if (knots[i]->mltp(k) < knots[i]->degree()) continue;
      for (int n = 0; n < 8; ++n) {
        KLOVPoint2D uv(random.in(net.uKnots().domain()), random.in(net.vKnots().domain()));
        uv[i] = knots[i]->brk(k);
        Gk_Flat3 frame(2);
        const KLOVPoint3D at = offset.eval(map.apply(uv), &frame);
        const KLOVPoint3D direction = frame.normal().Normalize() * random.uniform(-1, 1) + random.point(0.7);
        points.push_back(at + direction.Normalize() * (1e-3 * std::pow(300.0, random.uniform(0, 1)) * size));
      }
    }
  }
  return points;
}

// Where a net's tangents jump, at a break of full multiplicity, its offset tears into two sheets, which meet or leave
// a gap along the crease; the evaluation takes the sheet above the break. The nearest point of the offset lies on one
// sheet: inside it, or on its edge along the crease, from either side. A search of each sheet, and one of the whole
// offset, tell where.
TEST(Offset, InvertsOffsetsOfNetsWithCreasesAsNearAsADenseSearchOfEachSheet) {
  struct Face {
    std::string name;
    KLOVBSplineNetDef3D net;
    int count = 40;  ///< Of the points scattered about it.
  };
  std::vector<Face> faces{
      {"degree 1 by 2", makeNet({1, 4, Ends::Clamped}, {2, 3, Ends::Clamped}, false)},
      {"degree 1 by 1, rational", makeNet({1, 3, Ends::Clamped}, {1, 2, Ends::Clamped}, true)},
      {"degree 2 by 3, rational", makeNet({2, 3, Ends::Clamped}, {3, 3, Ends::Clamped}, true)},
      {"degree 2 by 2, unclamped", makeNet({2, 4, Ends::Unclamped}, {2, 3, Ends::Clamped}, false)},
      {"degree 2 with a clamped seam by 3", makeNet({2, 4, Ends::ClampedPeriodic}, {3, 2, Ends::Clamped}, true), 100},
      {"degree 2 with a clamped seam by 1, periodic",
       makeNet({2, 4, Ends::ClampedPeriodic}, {1, 5, Ends::Periodic}, true)},
      {"degree 2, periodic, by 1", makeNet({2, 4, Ends::Periodic}, {1, 2, Ends::Clamped}, false)}};
  int creased = 0;
  for (const ModelSurface& model : models().surfaces) {
    if (creased < 3 && (!isSmooth(model.def.uKnots()) || !isSmooth(model.def.vKnots()))) {
      faces.push_back({"model " + std::to_string(creased++), model.def});
    }
  }
  for (std::size_t k = 0; k < faces.size(); ++k) {
    const KLOVBSplineNetDef3D& net = faces[k].net;
    const Gk_BaseSurface3Handle reference = new Gk_BSSurface3(net);
    const double size = sizeOf(*reference, net.span());
    for (const double share : {0.01, -0.03, 0.1, -0.3, 0.0}) {
      // A share of 0 stands for offsets nested through a face that crosses and reverses.
      const bool nested = share == 0.0;
      const Gk_BiLinMap map = nested ? crossingMap() : Gk_BiLinMap();
      Surface offset = new Gk_OffsetSurface3(reference, share * size);
      if (nested) {
        const Gk_BaseSurface3Handle inner = new Gk_OffsetSurface3(reference, 0.02 * size);
        const Gk_Surface3Handle face = Gk_Surface3::Create(inner, false, crossingMap());
        offset = new Gk_OffsetSurface3(Gk_OffsetSurface3Def(face, -0.01 * size));
      }
      SCOPED_TRACE(testing::Message() << faces[k].name << ", offset by " << share << (nested ? ", nested" : ""));
      Gk_Span span = net.span();
      span.apply(map);
      const DenseSearch whole(*offset, span);
      std::vector<DenseSearch> sheets;
      for (const Gk_Span& sheet : sheetsOf(net, map)) sheets.emplace_back(*offset, sheet);
      Random random(k + 11);
      std::vector<KLOVPoint3D> points = scatteredAround(*offset, span, size, faces[k].count, random);
      for (const KLOVPoint3D& p : besideCreases(*offset, net, map, size, random)) points.push_back(p);
      for (const KLOVPoint3D& p : points) {
        double nearest = whole.nearest(p);
        for (const DenseSearch& sheet : sheets) nearest = std::min(nearest, sheet.nearest(p));
        EXPECT_LE(distanceTo(*offset, p), nearest + 1e-12 * size) << "for " << p;
      }
    }
  }
}

/// The offset of an ellipsoid centre + A·w, |w| = 1, evaluated in long double from its definition alone: its normal is
/// the cofactor matrix of A times w, which holds at the poles too.
class LongEllipsoidOffset {
 public:
  LongEllipsoidOffset(const Gk_Ellipsoid3Def& ellipsoid, double distance)
      : _centre(toLong(ellipsoid.cen())),
        _axes{toLong(ellipsoid.X()), toLong(ellipsoid.Y()), toLong(ellipsoid.Z())},
        _cofactors{cross(_axes[1], _axes[2]), cross(_axes[2], _axes[0]), cross(_axes[0], _axes[1])},
        _distance(distance) {}

  LongVector at(long double u, long double v) const {
    const long double w[3] = {cosl(v) * cosl(u), cosl(v) * sinl(u), sinl(v)};
    LongVector point = _centre;
    LongVector normal{};
    for (int i = 0; i < 3; ++i) {
      point = point + _axes[i] * w[i];
      normal = normal + _cofactors[i] * w[i];
    }
    return point + unit(normal) * _distance;
  }

  /// The least distance from `p`: the hollows of a fine grid over the whole ellipsoid, each refined by a compass
  /// search.
  long double nearest(const KLOVPoint3D& p) const {
    constexpr int kAround = 96;
    constexpr int kUp = 48;
    constexpr long double kHalfTurn = 3.14159265358979323846264338327950288L;
    const LongVector target = toLong(p);
    const auto distance = [&](long double u, long double v) { return length(at(u, v) - target); };
    const auto u = [](int i) { return 2 * kHalfTurn * i / kAround; };
    const auto v = [](int j) { return kHalfTurn * j / kUp - kHalfTurn / 2; };
    std::vector<long double> grid(kAround * (kUp + 1));
    const auto node = [&](int i, int j) -> long double& { return grid[((i + kAround) % kAround) * (kUp + 1) + j]; };
    for (int i = 0; i < kAround; ++i) {
      for (int j = 0; j <= kUp; ++j) node(i, j) = distance(u(i), v(j));
    }
    std::vector<std::pair<long double, std::array<int, 2>>> hollows;
    for (int i = 0; i < kAround; ++i) {
      for (int j = 0; j <= kUp; ++j) {
        bool isHollow = true;
        for (int k = 0; k < 9; ++k) {
          const int row = j + k % 3 - 1;
          isHollow = isHollow && (row < 0 || row > kUp || node(i, j) <= node(i + k / 3 - 1, row));
        }
        if (isHollow) hollows.push_back({node(i, j), {i, j}});
      }
    }
    std::sort(hollows.begin(), hollows.end());
    long double least = kInfinity;
    for (std::size_t k = 0; k < std::min<std::size_t>(hollows.size(), 6); ++k) {
      long double at[2] = {u(hollows[k].second[0]), v(hollows[k].second[1])};
      long double step[2] = {2 * kHalfTurn / kAround, kHalfTurn / kUp};
      long double nearest = hollows[k].first;
      while (step[0] > 1e-9L) {
        bool moved = false;
        for (int m = 0; m < 9; ++m) {
          const long double trial[2] = {at[0] + (m / 3 - 1) * step[0],
                                        std::clamp(at[1] + (m % 3 - 1) * step[1], -kHalfTurn / 2, kHalfTurn / 2)};
          const long double d = distance(trial[0], trial[1]);
          if (d < nearest) {
            nearest = d;
            std::copy(trial, trial + 2, at);
            moved = true;
          }
        }
        // Growing while it moves, it cannot crawl along a valley in tiny steps.
        step[0] *= moved ? 1.5L : 0.5L;
        step[1] *= moved ? 1.5L : 0.5L;
      }
      least = std::min(least, nearest);
    }
    return least;
  }

 private:
  LongVector _centre;
  std::array<LongVector, 3> _axes;
  std::array<LongVector, 3> _cofactors;
  long double _distance;
};

// Inwards past the least radius of curvature the offset of an ellipsoid folds over itself, and past the centre of a
// sphere it is a sphere turned inside out: its nearest point may lie along the normal of any place whose normal passes
// through the point, or on the edge of a fold.
/// An ellipsoid about `centre` with its axes along those of the coordinates, scaled, its offset by `distance` of the
/// same scale.
struct EllipsoidOffsetCase {
  const char* name;
  KLOVPoint3D semiAxes;
  double tilt;    ///< Of the polar axis towards the first.
  bool mirrored;  ///< Whose normal points inwards.
  double distance;
  double scale = 1.0;

  Gk_Ellipsoid3Def ellipsoid(const KLOVPoint3D& centre) const {
    const KLOVPoint3D& a = semiAxes;
    return {centre, KLOVPoint3D(a[0], 0, 0) * scale, KLOVPoint3D(0, a[1], 0) * scale,
            KLOVPoint3D(tilt, 0, mirrored ? -a[2] : a[2]) * scale};
  }
};

TEST(Offset, InvertsOffsetsOfEllipsoidsThatFoldOverThemselvesAsNearAsADenseSearch) {
  const EllipsoidOffsetCase cases[] = {
      {"sphere past its centre", {1, 1, 1}, 0, false, -1.5, 1},
      {"mirrored sphere past its centre", {1, 1, 1}, 0, true, 2, 1e3},
      {"triaxial ellipsoid past its least curvature", {3, 2, 1}, 0, false, -0.5, 1},
      {"mirrored triaxial ellipsoid past its least curvature", {3, 2, 1}, 0, true, 0.5, 1},
      {"triaxial ellipsoid past its middle axis", {3, 2, 1}, 0, false, -1.5, 1},
      {"triaxial ellipsoid past its centre", {3, 2, 1}, 0, false, -3, 1e3},
      {"oblate ellipsoid", {2, 2, 1}, 0, false, -0.8, 1},
      {"prolate ellipsoid", {1, 1, 2.5}, 0, true, 0.7, 1},
      {"oblique ellipsoid", {3, 2, 1}, 0.3, false, -0.6, 1},
      {"triaxial ellipsoid within its least curvature", {3, 2, 1}, 0, false, -0.2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KLOVPoint3D centre = KLOVPoint3D(1, -2, 3) * c.scale;
    const Gk_Ellipsoid3Def def = c.ellipsoid(centre);
    const Gk_OffsetSurface3 offset(new Gk_Ellipsoid3(def), c.distance * c.scale);
    const LongEllipsoidOffset exact(def, c.distance * c.scale);
    ASSERT_LE(length(exact.at(0.3L, -0.2L) - toLong(offset.eval({0.3, -0.2}))), 1e-12 * c.scale);
    // On the axes, where the distance along them comes back to the same place from both sides, at the centre, and
    // scattered about.
    std::vector<KLOVPoint3D> points{centre};
    for (const double share : {0.05, 0.5, 1.5}) {
      for (const KLOVPoint3D& axis : {KLOVPoint3D(1, 0, 0), KLOVPoint3D(0, -1, 0), KLOVPoint3D(0, 0, 1)}) {
        for (const double side : {1.0, -1.0}) points.push_back(centre + axis * (side * share * c.scale));
      }
    }
    Random random(7);
    for (int k = 0; k < 24; ++k) points.push_back(centre + random.point((k < 12 ? 1.0 : 3.0) * c.scale));
    for (const KLOVPoint3D& p : points) {
      const double nearest = static_cast<double>(exact.nearest(p));
      EXPECT_LE(distanceTo(offset, p), nearest + 1e-9 * c.scale) << "for " << p;
    }
  }
}

// Where the offset folds, its tangents vanish along the edge of the fold, and the sheets on either side meet there at a
// cusp; beside it the tangents are nearly parallel. A descent from anywhere ends at a point from which no move comes
// nearer, and never farther than it began. The latitude runs on past a pole onto the far side, so the search round the
// answer leaves both parameters free.
TEST(Offset, DescendsOnOffsetsOfEllipsoidsThatFoldToAPointFromWhichNoMoveComesNearer) {
  const EllipsoidOffsetCase cases[] = {{"triaxial past its least curvature", {5, 4, 3}, 0, false, -2.5},
                                       {"triaxial past its middle axis", {5, 4, 3}, 0, false, -4.5},
                                       {"triaxial past its centre", {5, 4, 3}, 0, false, -7},
                                       {"mirrored triaxial past its middle axis", {5, 4, 3}, 0, true, 4.5},
                                       {"oblate past its centre", {4, 4, 2}, 0, false, -5},
                                       {"prolate past its middle axis", {2, 2, 5}, 0, true, 3.5},
                                       {"oblique past its middle axis", {5, 4, 3}, 0.8, false, -4.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KLOVPoint3D& a = c.semiAxes;
    const Gk_OffsetSurface3 offset(new Gk_Ellipsoid3(c.ellipsoid({0, 0, 0})), c.distance);
    const double size = a[0] + a[1] + a[2] + std::abs(c.distance);
    const Gk_Span unbounded{Gk_Domain(), Gk_Domain()};
    Random random(22);
    int failures = 0;
    for (int k = 0; k < 400; ++k) {
      const KLOVPoint3D p = random.point(k % 2 == 0 ? 0.5 * size : 1.5 * size);
      const KLOVPoint2D guess(random.uniform(0, 2 * kPi), random.uniform(-kPi / 2, kPi / 2));
      const KLOVPoint2D uv = offset.invertNewton(p, nullptr, guess);
      const double distance = offset.eval(uv).DistanceTo(p);
      const bool fails = distance > offset.eval(guess).DistanceTo(p) + 1e-12 * size ||
                         patternSearch(offset, unbounded, p, uv, {1e-3, 1e-3}) < distance - 1e-9 * size;
      if (fails && ++failures <= 3) ADD_FAILURE() << "from " << guess << " for " << p << " to " << uv;
    }
    EXPECT_EQ(failures, 0);
  }
}

TEST(Offset, InvertsAPointFarBeyondTheSquaresOfItsCoordinatesToThePlaceThatFacesIt) {
  for (const auto& [name, net] : sampleNets()) {
    const Gk_BaseSurface3Handle reference = new Gk_BSSurface3(net);
    const double size = sizeOf(*reference, net.span());
    for (const double share : {0.05, -0.05}) {
      SCOPED_TRACE(testing::Message() << name << ", offset by " << share);
      const Gk_OffsetSurface3 offset(reference, share * size);
      const std::vector<KLOVPoint2D> grid = gridOver(net.span(), 60);
      Random random;
      for (int k = 0; k < 3; ++k) {
        // Seen from so far off, the nearest point is the one that lies farthest towards the point.
        const KLOVPoint3D direction = random.point(1.0).Normalize();
        double farthest = -kInfinity;
        for (const KLOVPoint2D& uv : grid) farthest = std::max(farthest, offset.eval(uv) * direction);
        for (const double away : {1e10, 1e100, 1e200, 1e300}) {
          const KLOVPoint2D uv = offset.invert(direction * away);
          ASSERT_TRUE(uv.IsFinite()) << uv;
          EXPECT_THAT(net.span().stick(uv), IsNear(uv, 0.0));
          EXPECT_GE(offset.eval(uv) * direction, farthest - 1e-6 * size) << away << " towards " << direction;
        }
      }
    }
  }
}

TEST(Offset, ReportsWhatItCannotInvertAndAnswersInsideItsDomain) {
  // A face whose domain leaves out the origin of the parameter plane.
  const KLOVBSplineNetDef3D net = makeNet({3, 3, Ends::Clamped}, {2, 3, Ends::Clamped}, true);
  const Gk_BiLinMap shift{Gk_LinMap(1.0, 10.0), Gk_LinMap(2.0, -20.0), false};
  const Gk_Surface3Handle face = Gk_Surface3::Create(new Gk_BSSurface3(net), true, shift);
  Gk_Span span = net.span();
  span.apply(shift);
  ASSERT_FALSE(span.uDomain().isContained(0.0));
  const struct {
    const char* name;
    double distance;
    KLOVPoint3D p;
    KLOVPoint2D guess;
  } cases[] = {{"a distance that is not a number", kNaN, {1, 2, 3}, span.low()},
               {"an infinite distance", kInfinity, {1, 2, 3}, span.low()},
               {"a point that is not a number", 1.0, {kNaN, 2, 3}, span.low()},
               {"an infinite point", 1.0, {1, -kInfinity, 3}, span.low()},
               {"a guess that is not a number", 1.0, {1, 2, 3}, {kNaN, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Gk_OffsetSurface3 offset(Gk_OffsetSurface3Def(face, c.distance));
    const bool isGuessBad = !c.guess.IsFinite();
    if (!isGuessBad) {
      KLOVPoint2D uv;
      EXPECT_REPORTS(uv = offset.invert(c.p));
      EXPECT_THAT(span.stick(uv), IsNear(uv, 0.0));
    }
    KLOVPoint2D refined;
    EXPECT_REPORTS(refined = offset.invertNewton(c.p, nullptr, c.guess));
    EXPECT_THAT(span.stick(refined), IsNear(refined, 0.0));
  }
}

TEST(Offset, AllocatesOnlyThroughTheMemoryRoutingWhileItSearchesItsNet) {
  long routed = 0;
  for (const KLOVBSplineNetDef3D& net : {makeNet({3, 4, Ends::Clamped}, {3, 3, Ends::Clamped}, false), fillet()}) {
    const Gk_BaseSurface3Handle reference = new Gk_BSSurface3(net);
    const double size = sizeOf(*reference, net.span());
    const Gk_OffsetSurface3 offset(reference, 0.01 * size);
    for (const KLOVPoint3D& p : pointsAround(offset, net.span(), {false, false}, size)) {
      std::optional<long> bypassing;
      routed += countAllocations([&] { bypassing = countUnroutedAllocations([&] { offset.invert(p); }); }).value_or(0);
      if (!bypassing) GTEST_SKIP() << "this program cannot see the library's allocations";
      EXPECT_EQ(*bypassing, 0) << p;
    }
  }
  EXPECT_GT(routed, 0);
}

TEST(Offset, ReportsWhatItCannotFlattenExactly) {
  const Surface opaque = new Gk_StreoGraphicSphere({0, 0, 0}, 1, {0, 0, 1});
  const struct {
    Surface base;
    int line;
    bool flattens;
  } cases[] = {{ellipsoid(2, 1), 286, true},
               {new Gk_Cone3({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1, 0, 1, true), 301, true},
               {new Gk_OffsetSurface3(opaque, 1), 375, false}};
  for (const auto& c : cases) {
    const ReportLog log;
    EXPECT_EQ(Gk_OffsetSurface3(c.base, 1).bspline(spanOf(0, 1, 0, 1)).uSize() != 0, c.flattens);
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().back().source, "gk_offsetsurface");
    EXPECT_EQ(log.entries().back().line, c.line);
  }
}

TEST(Offset, WithoutAReferenceReportsAndAnswersNeutrally) {
  Gk_OffsetSurface3 offset;
  const Gk_Span span = spanOf(0, 1, 0, 1);
  KLOVBox3D box;
  EXPECT_REPORTS(EXPECT_THAT(offset.eval(offset.invert({1, 2, 3})), IsNear(KLOVPoint3D(), 0.0)));
  EXPECT_REPORTS(EXPECT_EQ(offset.bspline(span).uSize(), 0));
  EXPECT_REPORTS(EXPECT_EQ(offset.GetBoundingBox(span, box), KLOVResult::Failure));
  EXPECT_REPORTS(EXPECT_FALSE(offset.clone().IsValid()));
  EXPECT_REPORTS(offset.apply(KLOVMorph3D(2.0)));
}

TEST(Offset, DumpsOnlyAsADefinition) {
  const Gk_OffsetSurface3 offset(Gk_OffsetSurface3Def(ellipsoid(1, 1), 2), 0.5);
  EXPECT_EQ(dumpOf(offset), "");
  EXPECT_THAT(dumpOf<Gk_OffsetSurface3Def>(offset),
              testing::AllOf(testing::StartsWith("Offset Surface\n  Base Surface: "), testing::HasSubstr("Ellipsoid"),
                             testing::EndsWith("\n  Offset Distance: 2.5\n")));
}

}  // namespace
