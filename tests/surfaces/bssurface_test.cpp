/*
 * Checks B-spline surfaces by setting each result against one reached another way: evaluation
 * against a long double computation, inversion against grids and a pattern search, and the
 * distance and normal bounds of Bezier pieces against samples. The helpers first supply faces,
 * targets and a scale: models if there are any and generated nets otherwise, with tolerances
 * mostly measured against the diagonal of the control points' box. Most inversion tests follow one
 * path: evaluate a point, move it off the face, invert it, evaluate at the answer and compare
 * distances. Comparing distances rather than parameters lets two equally near places both pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ProtectedInterfaces/gk_cntlprxmty.h"
#include "curves/KLOVBSCurve.h"
#include "support/allocations.h"
#include "support/long_evaluation.h"
#include "support/matchers.h"
#include "support/models.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/gk_bezierpatch.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_spunsurface.h"

namespace {

using namespace klov::test;

/// The bilinear patch over the unit square with the corners S(0, 0), S(0, 1), S(1, 0) and S(1, 1).
Gk_BSSurface3 patch(const KLOVPoint3D& a, const KLOVPoint3D& b, const KLOVPoint3D& c, const KLOVPoint3D& d) {
  KLOVPolynetWeightPoint3D net(2, 2);
  // The first index runs along u and the second along v, so the second argument b is the corner
  // S(0, 1), not S(1, 0). Weights of 1 throughout keep the patch polynomial.
  net[0][0] = {a, 1, true};
  net[0][1] = {b, 1, true};
  net[1][0] = {c, 1, true};
  net[1][1] = {d, 1, true};
  const Gk_Partition knots = partitionOf(1, {{0, 1}, {1, 1}});
  return {knots, knots, net, false, false};
}

/// The B-spline faces of the shared models, or generated ones in their stead.
std::vector<KLOVBSplineNetDef3D> sampleFaces() {
  std::vector<KLOVBSplineNetDef3D> faces;
  for (const ModelSurface& model : models().surfaces) faces.push_back(model.def);
  // Tests that call this still have faces to work on when no models are loaded. Indices into the
  // result then refer to the generated nets.
  if (faces.empty()) {
    for (const auto& [name, net] : sampleNets()) faces.push_back(net);
  }
  return faces;
}

/// The diagonal of the box of a net's control points.
double sizeOf(const KLOVBSplineNetDef3D& net) {
  KLOVBox3D box;
  klov::detail::boxOfControlPoints(net, box);
  return (box.high() - box.low()).Length();
}

/// The length of the shortest span of the domain.
double shortestSpan(const Gk_Partition& knots) {
  // Stays infinite if the domain has no span of positive length.
  double shortest = kInfinity;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    // Repeated breaks form spans of length zero. Counting one would make the result zero, and an
    // error bound divided by it infinite, so that any error would pass.
    if (knots.brk(i + 1) > knots.brk(i)) shortest = std::min(shortest, knots.brk(i + 1) - knots.brk(i));
  }
  return shortest;
}

/// The nearest point of a B-spline face to a target as a search of the face's own evaluation finds it: a grid of at
/// least 16 parameters a span and 48 in all each way, then a pattern search from each of the grid's nearest local
/// minima.
class DenseSearch {
 public:
  explicit DenseSearch(const Gk_BSSurface3& face)
      : _face(face), _u(gridParameters(face.uKnots())), _v(gridParameters(face.vKnots())) {
    for (const double u : _u) {
      // The order of these loops fixes the layout that distance() indexes: point (i, j) is at i *
      // _v.size() + j.
      for (const double v : _v) _points.push_back(face.eval({u, v}));
    }
  }

  // Measures every stored grid point against the target, collects the grid's local minima and
  // refines the nearest few. The result is the distance at a real point of the face, so it can
  // exceed the true minimum but, rounding aside, not fall below it.
  double distance(const KLOVPoint3D& p) const {
    std::vector<double> distances;
    for (const KLOVPoint3D& point : _points) distances.push_back(point.DistanceTo(p));
    const auto at = [&](int i, int j) { return distances[i * _v.size() + j]; };
    struct Minimum {
      double distance;
      int i;
      int j;
    };
    std::vector<Minimum> minima;
    for (int i = 0; i < size(_u); ++i) {
      for (int j = 0; j < size(_v); ++j) {
        // A point counts as a minimum if none of its neighbours is nearer, and ties count too, so
        // a row of equal points, as along a collapsed edge, yields several. Neighbours are cut off
        // at the border of the grid and do not wrap round, even on a periodic face.
        bool isMinimum = true;
        for (int a = std::max(i - 1, 0); a <= std::min(i + 1, size(_u) - 1); ++a) {
          for (int b = std::max(j - 1, 0); b <= std::min(j + 1, size(_v) - 1); ++b) {
            isMinimum = isMinimum && at(i, j) <= at(a, b);
          }
        }
        if (isMinimum) minima.push_back({at(i, j), i, j});
      }
    }
    std::sort(minima.begin(), minima.end(), [](const Minimum& a, const Minimum& b) { return a.distance < b.distance; });
    double nearest = kInfinity;
    // At most four starts are refined, which bounds the cost for each target. The sort above is
    // what makes these the nearest four. If no distance is a number there are no minima, and the
    // result stays infinite.
    for (std::size_t k = 0; k < std::min<std::size_t>(minima.size(), 4); ++k) {
      nearest = std::min(nearest, refined(minima[k].i, minima[k].j, p));
    }
    return nearest;
  }

 private:
  static int size(const std::vector<double>& values) { return static_cast<int>(values.size()); }

  static std::vector<double> gridParameters(const Gk_Partition& knots) {
    // One span gets 48 steps, two get 24 each, and three or more get 16 each, so five spans get 80
    // in all. The division needs at least one span.
    return sampleParameters(knots, std::max(16, 48 / (knots.end() - knots.begin())));
  }

  /// Moves to the nearest of the eight neighbours at the current steps while one is nearer, else halves the steps.
  double refined(int i, int j, const KLOVPoint3D& p) const {
    const Gk_Span span = _face.span();
    KLOVPoint2D uv(_u[i], _v[j]);
    // The first step is the distance between the two neighbours on either side, about two grid
    // cells inside the grid and one at its border, so the search can reach past the cell it starts
    // in.
    double du = _u[std::min(i + 1, size(_u) - 1)] - _u[std::max(i - 1, 0)];
    double dv = _v[std::min(j + 1, size(_v) - 1)] - _v[std::max(j - 1, 0)];
    double nearest = _face.eval(uv).DistanceTo(p);
    // Both steps shrink together, and the loop runs until both are below the limit. A step of 0.04
    // of the domain takes 39 halvings to get there. Each move strictly lowers the distance, so the
    // search cannot circle between the same places.
    while (du > 1e-13 * span.uDomain().length() || dv > 1e-13 * span.vDomain().length()) {
      KLOVPoint2D next = uv;
      for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
          // The parameters that stick returns are both evaluated and kept, so the search goes on
          // from the place it measured, not from the raw step.
          const KLOVPoint2D trial = span.stick(KLOVPoint2D(uv[0] + a * du, uv[1] + b * dv));
          const double distance = _face.eval(trial).DistanceTo(p);
          if (distance < nearest) {
            nearest = distance;
            next = trial;
          }
        }
      }
      // The exact comparison is sound because next is a copy of uv unless a trial was strictly
      // nearer.
      if (next[0] == uv[0] && next[1] == uv[1]) {
        du *= 0.5;
        dv *= 0.5;
      }
      uv = next;
    }
    return nearest;
  }

  // Held by reference: the face must outlive the search and must not change, or the stored points
  // no longer belong to it.
  const Gk_BSSurface3& _face;
  std::vector<double> _u;
  std::vector<double> _v;
  std::vector<KLOVPoint3D> _points;  ///< At (u, v), v running fastest.
};

/// `net` with weights spread evenly on a logarithmic scale from 0.01 to 100. Its ends must not repeat.
KLOVBSplineNetDef3D withExtremeWeights(const KLOVBSplineNetDef3D& net, std::uint32_t seed) {
  Random random(seed);
  KLOVPolynetWeightPoint3D points(net.uSize(), net.vSize());
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      // The exponent is what is uniform: 0.5 gives a weight of about 3.16, and two weights can
      // differ by a factor of up to 10,000.
      points[i][j] = {net.controlPoint(i, j).GetCoords(), std::pow(10.0, random.uniform(-2, 2)), true};
    }
  }
  // Independent weights would differ between control points that repeat at the two ends, so a
  // periodic net would no longer close.
  return {net.uKnots().Copy(), net.vKnots().Copy(), points, false, false};
}

/// Points 0.3 to 10 sizes away from `face`, seen from its edges and from inside: there the distance is nearly linear
/// across the face, and its minima lie along the edges, several of them to an edge.
std::vector<KLOVPoint3D> farPoints(const Gk_BSSurface3& face, int count, Random& random) {
  const Gk_Span span = face.span();
  const double size = sizeOf(face);
  std::vector<KLOVPoint3D> points;
  for (int k = 0; k < count; ++k) {
    KLOVPoint2D uv(random.in(span.uDomain()), random.in(span.vDomain()));
    // Edges 0 and 1 are the low and high ends of u, 2 and 3 those of v: edge / 2 picks the
    // coordinate and edge % 2 the end. For k = 6, edge 2 puts v at its low end. Every fifth point,
    // k = 4, 9 and so on, keeps both random parameters and starts inside.
    const int edge = k % 4;
    if (k % 5 != 4) uv[edge / 2] = span.corner(edge % 2 == 0 ? 0 : 2)[edge / 2];
    Gk_Flat3 frame(2);
    const KLOVPoint3D at = face.eval(uv, &frame);
    // A derivative points towards growing parameters, so it leads off the face at a high end and
    // must be reversed at a low one.
    const KLOVPoint3D outward = (edge / 2 == 0 ? frame.uDeriv() : frame.vDeriv()).Normalize() * (edge % 2 ? 1 : -1);
    const KLOVPoint3D direction = outward * random.uniform(0, 1) + frame.normal().Normalize() * random.uniform(-1, 1);
    // Spreads the distances evenly on a logarithmic scale: a draw of 0 gives 0.3, 0.5 gives about
    // 1.73 and 1 gives 10.
    const double away = 0.3 * std::pow(10 / 0.3, random.uniform(0, 1));
    points.push_back(at + (direction + random.point(0.3)).Normalize() * (away * size));
  }
  return points;
}

TEST(BSplineSurface, MatchesTheReferenceAndInvertsEveryPointOfTheRealModels) {
  SKIP_WITHOUT_MODELS();
  Random random;
  for (const ModelSurface& model : models().surfaces) {
    // The offset from the first model is its index, which identifies the model in a failure
    // message.
    SCOPED_TRACE(&model - models().surfaces.data());
    const Gk_BSSurface3 surface(model.def);
    Gk_Flat3 frame(2);
    for (const ModelSurface::Reference& reference : model.references) {
      EXPECT_THAT(surface.eval(reference.uv, &frame), IsNear(reference.point, 1e-10));
      EXPECT_THAT(frame.uDeriv(), IsNear(reference.du, 1e-8));
      EXPECT_THAT(frame.vDeriv(), IsNear(reference.dv, 1e-8));
    }
    std::vector<KLOVPoint2D> places = gridOver(surface.span(), 9);
    for (int i = 0; i < 40; ++i) {
      places.emplace_back(random.in(surface.span().uDomain()), random.in(surface.span().vDomain()));
    }
    for (const KLOVPoint2D& uv : places) EXPECT_LE(distanceTo(surface, surface.eval(uv)), 1e-6) << uv;
  }
}

// The evaluation in long double that other tests hold the library against, held against the library in turn: on
// degree 1, unclamped, periodic and rational nets, whole periods away, and on the real faces. A derivative is as near
// as the rounding of the coordinates, magnified by the shortest spans, allows.
TEST(BSplineSurface, EvaluatesItsDerivativesAsTheDefinitionDoesInLongDouble) {
  std::vector<KLOVBSplineNetDef3D> nets = sampleFaces();
  for (const auto& [name, net] : sampleNets()) nets.push_back(net);
  for (const KLOVBSplineNetDef3D& net : nets) {
    SCOPED_TRACE(&net - nets.data());
    const Gk_BSSurface3 surface(net);
    const KLOVPoint3D origin = net.controlPoint(0, 0).GetCoords();
    // Coordinates are rounded in proportion to their magnitude, not to the size of the net. A net
    // of size 1 lying 1000 from the origin has a reach of 1001, which allows its points an error
    // of about 1e-11.
    const double reach = sizeOf(net) + origin.Length();
    // A direction that does not repeat gets a period of zero, so the turns below leave its
    // parameter where it is.
    const KLOVPoint2D period(net.isUPeriodic() ? net.uKnots().domain().length() : 0.0,
                             net.isVPeriodic() ? net.vKnots().domain().length() : 0.0);
    const KLOVPoint2D shortest(shortestSpan(net.uKnots()), shortestSpan(net.vKnots()));
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      for (const double turns : {0.0, -1.0, 2.0}) {
        const KLOVPoint2D at = uv + period * turns;
        const LongJet jet = longJetOf(net, at[0], at[1], origin);
        // Read up to second derivatives below, whereas the frames of 2 in the other tests serve
        // for first derivatives and the normal.
        Gk_Flat3 frame(3);
        surface.eval(at, &frame);
        for (int k = 0; k <= 2; ++k) {
          for (int l = 0; k + l <= 2; ++l) {
            // The jet is taken relative to origin, which keeps its numbers small. Only the
            // position has to be shifted to match, since a translation does not alter derivatives.
            const LongVector shift = k + l == 0 ? toLong(origin) : LongVector{};
            const double error = static_cast<double>(length(toLong(frame.derivative(k, l)) - shift - jet.d[k][l]));
            // Each differentiation can magnify rounding by one over the span length: with shortest
            // spans of 0.1 in u and 0.5 in v, the mixed derivative is allowed 20 times the reach.
            const double scale = reach / (std::pow(shortest[0], k) * std::pow(shortest[1], l));
            EXPECT_LE(error, (k + l == 0 ? 1e-14 : 1e-13) * scale) << "derivative " << k << ", " << l << " at " << at;
          }
        }
      }
    }
  }
}

TEST(BSplineSurface, InvertsPointsOnItAndComesAsNearToOthersAsADenseSearch) {
  Random random;
  for (const double size : {1e-3, 1e4}) {
    for (const auto& [name, net] : sampleNets()) {
      SCOPED_TRACE(name);
      Gk_BSSurface3 surface(net);
      surface.apply(KLOVMorph3D(size));
      // Scaling the surface leaves its knots alone, so parameters and spans taken from the
      // unscaled net still apply.
      for (const KLOVPoint2D& uv : sampleParameters(net)) {
        EXPECT_LE(distanceTo(surface, surface.eval(uv)), 1e-9 * size) << uv;
      }
      std::vector<KLOVPoint3D> dense;
      for (const KLOVPoint2D& uv : gridOver(net.span(), 40)) dense.push_back(surface.eval(uv));
      for (int i = 0; i < 10; ++i) {
        // The stride scatters the ten starting points over the grid. The last index is 157 * 9 =
        // 1413, so a coarser grid needs a smaller stride.
        const KLOVPoint3D p = dense[157 * i] + random.point(2 * size);
        double nearest = kInfinity;
        for (const KLOVPoint3D& q : dense) nearest = std::min(nearest, q.DistanceTo(p));
        const KLOVPoint2D uv = surface.invert(p);
        // Parameters already within the span pass through stick unchanged, so this holds only for
        // an answer inside it.
        EXPECT_THAT(net.span().stick(uv), IsNear(uv, 0.0));
        // The grid's nearest point is at best the true one, so a correct inversion may be nearer
        // but not farther. The relative margin works for both sizes.
        EXPECT_LE(surface.eval(uv).DistanceTo(p), nearest * (1 + 1e-9));
      }
    }
  }
}

TEST(BSplineSurface, InvertsNoFartherThanADenseSearchOfItsOwnPoints) {
  const std::vector<KLOVBSplineNetDef3D> faces = sampleFaces();
  const auto expectNoFarther = [](const Gk_BSSurface3& face, const DenseSearch& dense, const KLOVPoint3D& p) {
    const KLOVPoint2D uv = face.invert(p);
    EXPECT_THAT(face.span().stick(uv), IsNear(uv, 0.0));
    EXPECT_LE(face.eval(uv).DistanceTo(p), dense.distance(p) + 1e-6 * sizeOf(face)) << "for " << p << " at " << uv;
  };
  for (std::size_t index = 0; index < faces.size(); ++index) {
    SCOPED_TRACE(index);
    const Gk_BSSurface3 face(faces[index]);
    const DenseSearch dense(face);
    const double size = sizeOf(face);
    const Gk_Span span = face.span();
    // A seed for each face keeps its targets the same however many numbers the faces before it
    // drew.
    Random random(index + 1);

    // On the face, and off it at several distances, along its normal to either side and in any direction.
    for (const double share : {0.0, 1e-4, 1e-2, 0.1, 0.5, 2.0}) {
      Gk_Flat3 frame(2);
      const KLOVPoint3D at = face.eval({random.in(span.uDomain()), random.in(span.vDomain())}, &frame);
      expectNoFarther(face, dense, at + frame.normal() * (share * size));
      expectNoFarther(face, dense, at - frame.normal() * (share * size));
      expectNoFarther(face, dense, at + random.point(share * size));
    }
    // Beyond each edge, near it and farther.
    for (int edge = 0; edge < 4; ++edge) {
      KLOVPoint2D uv(random.in(span.uDomain()), random.in(span.vDomain()));
      // Edges are numbered as in farPoints: 0 and 1 are the ends of u, 2 and 3 those of v.
      uv[edge / 2] = edge % 2 == 0 ? span.corner(0)[edge / 2] : span.corner(2)[edge / 2];
      Gk_Flat3 frame(2);
      const KLOVPoint3D at = face.eval(uv, &frame);
      const KLOVPoint3D outward = (edge / 2 == 0 ? frame.uDeriv() : frame.vDeriv()).Normalize() * (edge % 2 ? 1 : -1);
      expectNoFarther(face, dense, at + outward * (0.05 * size) + frame.normal() * (0.02 * size));
      expectNoFarther(face, dense, at + outward * (0.3 * size) - frame.normal() * (0.1 * size));
    }
    for (const KLOVPoint3D& p : farPoints(face, 8, random)) expectNoFarther(face, dense, p);
  }

  // A face of degrees 11 and 1 with two minima 0.0015 apart in one patch, the nearer behind the other.
  if (!models().surfaces.empty()) {
    // Chosen by its position, so this case depends on the order of the models.
    const Gk_BSSurface3 face(models().surfaces.at(185).def);
    expectNoFarther(face, DenseSearch(face), {2.47129, 1.22968, 45.8953});
  }
}

TEST(BSplineSurface, AllocatesOnlyThroughTheMemoryRoutingWhileItSearches) {
  long routed = 0;
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const Gk_BSSurface3 surface(net);
    for (const KLOVPoint2D& uv : sampleParameters(net)) {
      const KLOVPoint3D p = surface.eval(uv) + KLOVPoint3D(3, -2, 5);
      std::optional<long> bypassing;
      // The outer count covers the whole call and the inner one just what bypasses the routing.
      // The inner result is empty if the library's allocations cannot be observed.
      routed += countAllocations([&] { bypassing = countUnroutedAllocations([&] { surface.invert(p); }); }).value_or(0);
      if (!bypassing) GTEST_SKIP() << "this program cannot see the library's allocations";
      EXPECT_EQ(*bypassing, 0) << p;
    }
  }
  // Without any routed allocation, the zeros above would pass without having shown anything.
  EXPECT_GT(routed, 0);
}

TEST(BSplineSurface, InvertsPointsBehindAFoldOfTheirOwnPatch) {
  // Profiles that pass close to the axis fold their patches over.
  for (const auto& [name, def] : sampleCurves()) {
    if (!def.isPeriodic() || def.degree() > 2) continue;
    const Gk_SpunSurface3 spun(KLOVBaseCurve3DHandle(new KLOVBSCurve3D(def)), {}, {0, 0, 1}, {1, 0, 0});
    const Gk_BSSurface3 net(spun.bspline({def.domain(), {0, 3}}));
    for (const KLOVPoint2D& uv : gridOver(net.span(), 12)) EXPECT_LE(distanceTo(net, net.eval(uv)), 1e-9) << name;
  }
}

TEST(BSplineSurface, FindsTheNearestPointOfAnObliqueEdge) {
  const Gk_BSSurface3 sheared = patch({0, 0, 0}, {3, 1, 0}, {4, 0, 0}, {7, 1, 0});
  // The patch is u(4, 0, 0) + v(3, 1, 0). Without limits the nearest parameters are (0.625, -0.5),
  // and merely clamping v to 0 would give the point (2.5, 0, 0). The nearest point of the edge is
  // (1, 0, 0), at u = 0.25, so u has to be solved again along the edge.
  EXPECT_THAT(sheared.invert({1, -0.5, 2}), IsNear(KLOVPoint2D(0.25, 0), 1e-14));
}

TEST(BSplineSurface, ListsEachCollapsedEdgeAndInvertsBesideIt) {
  const KLOVPoint3D tip(1, 2, 3);
  const KLOVPoint3D a(0, 0, 0);
  const KLOVPoint3D b(2, 0, 0);
  // The four patches collapse the edges u = 0, u = 1, v = 0 and v = 1 in turn.
  for (const Gk_BSSurface3& surface :
       {patch(tip, tip, a, b), patch(a, b, tip, tip), patch(tip, a, tip, b), patch(a, tip, b, tip)}) {
    const KLOVDynamicArray<Gk_SurfacePole> poles = surface.getPoles();
    ASSERT_EQ(poles.Count(), 1);
    EXPECT_THAT(poles[0].getPoint(), IsNear(tip, 0.0));
    // The grid starts just off the edges, inside the pole's tolerance of 1e-4 but not on it. The
    // sides that meet at the tip are about 3.74 long, so a parameter 1e-5 away lies some 3.7e-5
    // from the tip, well under the 1e-3 below.
    for (const KLOVPoint2D& uv : gridOver({{1e-5, 1 - 1e-5}, Gk_Domain(1e-5, 1 - 1e-5)}, 5)) {
      EXPECT_EQ(poles[0].isElement(uv, {1e-4, 1e-4}), surface.eval(uv).DistanceTo(tip) < 1e-3);
      EXPECT_LE(distanceTo(surface, surface.eval(uv)), 1e-12);
    }
  }
}

TEST(BSplineSurface, RepeatsAndStaysClosedWhenPulledThroughAPointAtItsSeam) {
  const KLOVBSplineNetDef3D net = makeNet({3, 6, Ends::Periodic}, {2, 3, Ends::Clamped}, true);
  const std::string before = dumpOf(net);
  Gk_BSSurface3 surface(net);
  const KLOVPoint2D period(surface.uPrincipalRange().length(), 0);
  const KLOVPoint2D seam(net.span().uDomain().low(), net.span().vDomain().locate(0.4));
  // The point is set 0.02 of a period past the seam, three turns on, and read back two turns
  // before it. The two parameters are exactly five periods apart and so name the same place.
  EXPECT_TRUE(surface.snapToPoint({1, 2, 3}, seam + period * 3.02));
  EXPECT_THAT(surface.eval(seam - period * 1.98), IsNear(KLOVPoint3D(1, 2, 3), 1e-13));
  // Control points that repeat across the seam have to move together; if one of them stayed
  // behind, the surface would open here.
  EXPECT_THAT(surface.eval(seam + period), IsNear(surface.eval(seam), 1e-13));
  EXPECT_TRUE(dumpOf(net) == before);
}

TEST(BSplineSurface, MovesNeitherItsDefinitionNorACopy) {
  const Gk_BSSurface3Def def = makeNet({3, 2, Ends::Clamped}, {2, 3, Ends::Clamped}, true);
  const std::string before = dumpOf(def);
  Gk_BSSurface3 surface(def);
  // Copied before the change, so that storage still shared with the copy or the definition would
  // show up as a difference.
  const Gk_BSSurface3 copy(surface);
  surface.apply(KLOVMorph3D(2.0));
  EXPECT_TRUE(dumpOf(def) == before && dumpOf(copy) == before);
}

TEST(BSplineSurface, RecordsItsWholeSpanAndWhetherItIsRational) {
  for (const bool rational : {true, false}) {
    const Gk_BSSurface3 surface(makeNet({3, 2, Ends::Clamped}, {2, 3, Ends::Clamped}, rational));
    Gk_SurfApproxInfoHandle record;
    // The empty span stands for the whole surface, so the net must come back unchanged. This call
    // also fills the record read below.
    EXPECT_TRUE(dumpOf(surface.bspline({}, nullptr, &record)) == dumpOf(surface));
    EXPECT_TRUE(record->getOriginalSpan().IsSameAs(surface.span(), 0.0));
    EXPECT_EQ(record->getForm(), rational ? Gk_ApproxInfo::Rational : Gk_ApproxInfo::NonRational);
  }
}

TEST(BSplineSurface, ReportsAnEmptyNetAndAPointThatIsNoNumber) {
  const Gk_BSSurface3 empty;
  Gk_Flat3 frame(2);
  KLOVBox3D box;
  EXPECT_FALSE(empty.isDefined());
  EXPECT_REPORTS(empty.eval({}, &frame));
  EXPECT_REPORTS(empty.invert({}, &frame));
  // The box signals failure through its result, unlike the evaluation and inversion above.
  EXPECT_EQ(empty.GetBoundingBox({}, box), KLOVResult::Failure);
  EXPECT_REPORTS(patch({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}).invert({kNaN, 0, 0}));
}

TEST(BezierPatch, MeetsItsFaceAtEveryCornerOfEveryHalfAndBoundsItsDistancesAndNormals) {
  std::vector<KLOVBSplineNetDef3D> faces = sampleFaces();
  for (const auto& [name, net] : sampleNets()) faces.push_back(net);
  for (const int seed : {1, 2})
    faces.push_back(withExtremeWeights(makeNet({3, 2, Ends::Clamped}, {2, 2, Ends::Clamped}, true), seed));
  int partCount = 0;
  int coneCount = 0;
  for (std::size_t index = 0; index < faces.size(); ++index) {
    SCOPED_TRACE(index);
    const Gk_BSSurface3 face(faces[index]);
    const double size = sizeOf(face);
    Random random(index + 1);
    // A failing ASSERT returns from this lambda only, so the loops that call it carry on with the
    // next part.
    const auto expectAlike = [&](const klov::detail::BezierPatch& part) {
      for (int k = 0; k < 4; ++k) ASSERT_THAT(part.corner(k), IsNear(face.eval(part.span().corner(k)), 1e-11));
      const Gk_Span& span = part.span();
      ++partCount;
      if (const auto cone = part.normalCone()) {
        ++coneCount;
        // The cone holds the normals if each one's cosine with the axis is at least that of the
        // half angle: a sine of 0.6 requires 0.8.
        const double cosine = std::sqrt(1.0 - cone->sine * cone->sine);
        // Inside the part only: on a crease at its border the face takes the derivatives of the next span.
        for (int k = 0; k < 36; ++k) {
          // Takes the centres of a grid of 6 by 6 cells: k = 8 gives the fractions 0.25 in u and
          // about 0.417 in v. None of them falls on the border.
          const KLOVPoint2D uv(span.uDomain().locate((k / 6 + 0.5) / 6), span.vDomain().locate((k % 6 + 0.5) / 6));
          Gk_Flat3 frame(2);
          face.eval(uv, &frame);
          const KLOVPoint3D normal = frame.normal();
          if (std::abs(normal.Length() - 1.0) > 1e-9) continue;  // no normal at a pole
          ASSERT_GE(normal * cone->axis, cosine - 1e-12) << "at " << uv << " within " << cone->sine;
        }
      }
      for (const double away : {0.1, 3.0}) {
        const KLOVPoint3D p =
            face.eval({span.uDomain().locate(0.5), span.vDomain().locate(0.5)}) + random.point(away * size);
        const std::array<KLOVPoint3D, 1> toward{(part.corner(0) - p).Normalize()};
        const double floor = part.distanceFloor(p, toward);
        double nearest = kInfinity;
        double farthest = 0.0;
        // Samples can only overestimate the smallest distance and underestimate the largest, so
        // valid bounds pass however coarse the grid is.
        for (const KLOVPoint2D& uv : gridOver(span, 5)) {
          nearest = std::min(nearest, face.eval(uv).DistanceTo(p));
          farthest = std::max(farthest, face.eval(uv).DistanceTo(p));
        }
        ASSERT_LE(floor, nearest + 1e-12 * size)
            << "for " << p << " over " << span.uDomain() << " × " << span.vDomain();
        ASSERT_GE(part.distanceCeiling(p), farthest - 1e-12 * size);
        // The part's control points lie within the box of the face's, so the floor is never below the distance less
        // the size of that box.
        ASSERT_GE(floor, nearest - size * (1 + 1e-12));
      }
    };
    for (int i = face.uKnots().begin(); i < face.uKnots().end(); ++i) {
      for (int j = face.vKnots().begin(); j < face.vKnots().end(); ++j) {
        std::vector<klov::detail::BezierPatch> parts{{face, i, j}};
        for (int depth = 0; depth < 4; ++depth) {
          std::vector<klov::detail::BezierPatch> halves;
          for (const klov::detail::BezierPatch& part : parts) {
            expectAlike(part);
            // The flag alternates with depth, so that repeated halving does not keep to one
            // direction. Where i + j is even it is true at depths 0 and 2, elsewhere at 1 and 3,
            // so neighbouring spans start differently.
            for (klov::detail::BezierPatch& half : part.split(depth % 2 == (i + j) % 2))
              halves.push_back(std::move(half));
          }
          parts = std::move(halves);
        }
      }
    }
  }
  // Most parts, halved often enough, turn their normals through less than a right angle.
  EXPECT_GT(coneCount, partCount / 2) << partCount;
}

TEST(ControlNetProximity, StartsAtTheExactParametersOfAFlatPatch) {
  const Gk_BSSurface3 flat = patch({0, 0, 0}, {0, 2, 0}, {4, 0, 0}, {4, 2, 0});
  for (const KLOVPoint2D& uv : gridOver(flat.span(), 5)) {
    // The patch is (4u, 2v, 0), so the point raised by 1 has its foot exactly at uv. For (0.25,
    // 0.5) the target is (1, 1, 1), and the start alone must already give those parameters.
    const Gk_CntlPrxmty<> proximity(flat, flat.eval(uv) + KLOVPoint3D(0, 0, 1));
    EXPECT_THAT(proximity.startParameter(), IsNear(uv, 1e-15));
    EXPECT_DOUBLE_EQ(proximity.findLocation().distance, 1.0);
  }
}

TEST(BSplineSurface, InvertsFarPointsAsNearAsADenseSearchAtHighDegreesAndExtremeWeights) {
  std::vector<KLOVBSplineNetDef3D> faces;
  for (const Ends ends : {Ends::Clamped, Ends::Unclamped}) {
    faces.push_back(makeNet({9, 2, ends}, {7, 3, Ends::Clamped}, true));
    for (const auto& [u, v] : {std::pair(7, 4), std::pair(3, 2)}) {
      // The seed comes from the degrees, 74 and 32 here, so the clamped and unclamped nets of the
      // same degrees draw from the same sequence.
      faces.push_back(withExtremeWeights(makeNet({u, 3, ends}, {v, 2, Ends::Clamped}, true), 10 * u + v));
    }
  }
  // Real faces of degree 5 and more, or with weights far apart, that have more than one minimum along an edge.
  if (!models().surfaces.empty()) {
    for (const std::size_t index : {50, 57}) faces.push_back(models().surfaces.at(index).def);
  }
  for (std::size_t index = 0; index < faces.size(); ++index) {
    SCOPED_TRACE(index);
    const Gk_BSSurface3 face(faces[index]);
    const DenseSearch dense(face);
    Random random(index + 11);
    for (const KLOVPoint3D& p : farPoints(face, 600, random)) {
      const KLOVPoint2D uv = face.invert(p);
      // ASSERT ends the whole test at the first miss, which avoids hundreds of messages from one
      // bad face.
      ASSERT_LE(face.eval(uv).DistanceTo(p), dense.distance(p) + 1e-6 * sizeOf(face)) << "for " << p << " at " << uv;
    }
  }
}

TEST(BSplineSurface, InvertsAPointFarBeyondTheSquaresOfItsCoordinatesToTheFaceThatFacesIt) {
  for (const auto& [name, net] : sampleNets()) {
    SCOPED_TRACE(name);
    const Gk_BSSurface3 face(net);
    const std::vector<KLOVPoint2D> grid = gridOver(net.span(), 60);
    Random random;
    for (int k = 0; k < 4; ++k) {
      // Seen from so far off, the nearest point is the one that lies farthest towards the point.
      const KLOVPoint3D direction = random.point(1.0).Normalize();
      double farthest = -kInfinity;
      for (const KLOVPoint2D& uv : grid) farthest = std::max(farthest, face.eval(uv) * direction);
      // The square of 1e100 still fits in a double, but those of 1e200 and 1e300 overflow to
      // infinity, so distances formed from plain squares could not tell one place from another.
      for (const double away : {1e100, 1e200, 1e300}) {
        const KLOVPoint2D uv = face.invert(direction * away);
        ASSERT_TRUE(uv.IsFinite()) << uv;
        EXPECT_THAT(net.span().stick(uv), IsNear(uv, 0.0));
        // Compares positions along the direction, not distances: next to 1e100 the size of a face
        // is lost to rounding, and all its points would seem equally far.
        EXPECT_GE(face.eval(uv) * direction, farthest - 1e-6 * sizeOf(face)) << away;
      }
    }
  }
}

}  // namespace
