/*
 * Tests that `invert` finds the parameter of the point nearest to a target, and that
 * `invertNewton` finds the one near its start. Most tests compare distances and not parameters,
 * since several parameters can be equally near. The distance to beat comes from plain samples,
 * from a search refined by golden sections or from geometry known beforehand. Curves range from
 * B-splines with very uneven weights to ellipses that are thin, nearly round or collapsed. Where
 * sizes vary, tolerances grow with them. Random targets come from generators local to each test.
 */
#include "bspline/editing/KLOVBSpline.h"
#include "curve_fixtures.h"
#include "support/models.h"

using namespace klov::test;
using namespace klov::detail;

namespace {

/// Expects `invert` to do as well as the best of `samples`, and to leave the evaluation there in its record.
template <int N>
double expectNearest(const BaseCurveOf<N>& curve, const PointOf<N>& target, const std::vector<PointOf<N>>& samples) {
  double nearest = kInfinity;
  for (const PointOf<N>& sample : samples) nearest = std::min(nearest, sample.DistanceTo(target));
  CurveDerivativesOf<N> record(3);
  const double t = curve.invert(target, &record);
  // The check is one-sided: `invert` may do better than the samples, but not worse beyond
  // rounding.
  EXPECT_LE(curve.eval(t, nullptr).DistanceTo(target), nearest * (1 + 1e-9)) << "for " << target << " at " << t;
  EXPECT_THAT(record.location(), IsNear(curve.eval(t, nullptr), 1e-9));
  return t;
}

// Gives 2,001 points evenly spaced in the parameter, with both ends of the principal range among
// them.
template <class Curve>
auto densePoints(const Curve& curve) {
  constexpr int kCount = 2000;
  std::vector<decltype(curve.eval(0.0, nullptr))> points;
  for (int i = 0; i <= kCount; ++i) {
    points.push_back(curve.eval(curve.principalRange().locate(1.0 * i / kCount), nullptr));
  }
  return points;
}

// Inverts points taken from the curve itself and requires a parameter whose point lies within
// `tolerance`. The parameter may differ from the one it started with, because a curve that crosses
// itself or rests in place passes a point more than once.
void expectOwnPointsInvert(const KLOVBSplineDef3D& def, double tolerance) {
  const KLOVBSCurve3D curve(def);
  std::vector<double> parameters = sampleParameters(def);
  // The starts of the spans, where the polynomial pieces meet, and then parameters just inside
  // both ends of the domain.
  for (int i = def.knots().begin(); i < def.knots().end(); ++i) parameters.push_back(def.knots().brk(i));
  for (const double fraction : {1e-7, 1e-3, 1 - 1e-3, 1 - 1e-7}) parameters.push_back(def.domain().locate(fraction));
  for (const double t : parameters) {
    const KLOVPoint3D point = curve.eval(t, nullptr);
    const double found = curve.invert(point, nullptr);
    // Holds if the result already lies in the domain and needs no clamping; a result that is not a
    // number fails too.
    ASSERT_EQ(found, def.domain().stick(found));
    ASSERT_LE(curve.eval(found, nullptr).DistanceTo(point), tolerance) << t << " came back as " << found;
  }
}

TEST(Inversion, FindsTheNearestPointOfABSpline) {
  Random random;
  for (const auto& [name, def] : sampleCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSCurve3D curve(def);
    const KLOVBSCurve2D flat(flatten(def));
    const auto samples = densePoints(curve);
    const auto flatSamples = densePoints(flat);
    for (int i = 0; i < 40; ++i) {
      // The offset alternates between 20 and 0.5, so the targets lie both far from the curve and
      // close to it.
      const KLOVPoint3D target = curve.eval(random.in(def.domain()), nullptr) + random.point(i % 2 ? 0.5 : 20);
      EXPECT_TRUE(def.domain().isContained(expectNearest<3>(curve, target, samples)));
      EXPECT_TRUE(def.domain().isContained(expectNearest<2>(flat, {target[0], target[1]}, flatSamples)));
    }
  }
}

/// Rational curves whose weights run from 0.01 to 100 at random, so that neighbours often differ a hundredfold or more
/// and a heavy weight crowds most of a span's points into a sliver of its parameters.
std::vector<Named<KLOVBSplineDef3D>> unevenlyWeightedCurves() {
  constexpr Ends kEnds[] = {Ends::Clamped, Ends::Unclamped, Ends::Periodic, Ends::ClampedPeriodic};
  const char* const endNames[] = {"clamped", "unclamped", "periodic", "periodic, clamped seam"};
  Random random(2206);
  std::vector<Named<KLOVBSplineDef3D>> curves;
  for (int i = 0; i < 1200; ++i) {
    // The degree runs from 1 to 11 and the kind of ends changes after every 11 curves, so 44
    // curves in a row pair each degree with each kind. For i = 25, the degree is 4, the ends are
    // periodic and the second argument is 3 + 1 = 4.
    const int degree = 1 + i % 11;
    const int ends = (i / 11) % 4;
    KLOVBSplineDef3D def = makeCurve({degree, (ends >= 2 ? 3 : 1) + i % 4, kEnds[ends]}, true).Copy();
    // A periodic polygon repeats its first points at its end; they must stay equal.
    KLOVPolygonWeight3D& points = def.controlPoints();
    // Looks for the smallest shift k that maps the polygon onto itself. For A B C A B, shifts 1
    // and 2 fail and 3 succeeds, so three points are distinct. If no shift fits, all points count
    // as distinct.
    int distinct = points.size();
    for (int k = 1; k < points.size(); ++k) {
      bool repeats = true;
      for (int j = k; j < points.size() && repeats; ++j) repeats = points[j].IsWithinTolerance(points[j - k], 0.0);
      if (repeats) {
        distinct = k;
        break;
      }
    }
    for (int j = 0; j < points.size(); ++j) {
      const KLOVWeightPoint3D& point = points[j];
      // The loop runs upwards, so a repeated point copies one that already has its new position
      // and weight. The exponent between −2 and 2 spreads the weights evenly over the powers of
      // ten.
      points[j] = j < distinct ? KLOVWeightPoint3D(random.point(5.0), std::pow(10.0, random.uniform(-2, 2)), true)
                               : points[j - distinct];
      static_cast<void>(point);
    }
    curves.push_back(
        {"curve " + std::to_string(i) + ", degree " + std::to_string(degree) + ", " + endNames[ends], std::move(def)});
  }
  return curves;
}

/// The least distance from a point to a curve, from the curve's own evaluation alone: samples never farther apart
/// along the curve than 1/200 of its size nor than 1/64 of a span, and golden sections between the neighbours of each
/// sample that is nearer than they are.
class DenseCurveSearch {
 public:
  // Halves intervals until their chords are short enough and stores the samples in ascending order
  // of parameter, which `nearest` relies on. The curve is kept by reference and must outlive this
  // object.
  DenseCurveSearch(const KLOVBSCurve3D& curve, const KLOVBSplineDef3D& def, double size) : _curve(curve) {
    // A curve shrunk to a point has size 0; the floor keeps the chord limit above zero.
    size = std::max(size, 1e-9);
    const Gk_Partition& knots = def.knots();
    for (int span = knots.begin(); span < knots.end(); ++span) {
      const double low = knots.brk(span);
      const double high = knots.brk(span + 1);
      std::vector<std::pair<double, double>> open;
      // The stack is filled from the right, so that the leftmost interval is on top and comes off
      // first.
      for (int k = 64; k > 0; --k) open.emplace_back(low + (high - low) * (k - 1) / 64, low + (high - low) * k / 64);
      while (!open.empty()) {
        const auto [a, b] = open.back();
        open.pop_back();
        const double middle = 0.5 * (a + b);
        // Measures through the middle, because the ends of an interval in which the curve turns
        // back can lie close together.
        const double chords = at(a).DistanceTo(at(middle)) + at(middle).DistanceTo(at(b));
        // The negated comparison also stops on a chord that is not a number. The second condition
        // bounds the depth: an interval of 1/64 span falls below 1e-9 of the span after 24
        // halvings.
        if (!(chords > size / 200) || b - a <= 1e-9 * (high - low)) {
          // Stores the left end alone, as the right end is the left end of the next interval; the
          // last point of the domain is added after the loops.
          _samples.emplace_back(a, at(a));
        } else {
          // The right half goes in first, so the left half is handled next and the order stays
          // ascending.
          open.emplace_back(middle, b);
          open.emplace_back(a, middle);
        }
      }
    }
    _samples.emplace_back(def.domain().high(), at(def.domain().high()));
  }

  double nearest(const KLOVPoint3D& target) const {
    std::vector<double> distances;
    for (const auto& sample : _samples) distances.push_back(sample.second.DistanceTo(target));
    double best = *std::min_element(distances.begin(), distances.end());
    const std::size_t last = _samples.size() - 1;
    for (std::size_t k = 0; k <= last; ++k) {
      // Passes over a sample if a neighbour is nearer. Equal neighbours do not rule each other
      // out, so a flat minimum is still searched.
      if ((k > 0 && distances[k - 1] < distances[k]) || (k < last && distances[k + 1] < distances[k])) continue;
      constexpr double kGolden = 0.6180339887498949;
      // The bracket reaches from one neighbour to the other; at an end of the curve it stops at
      // the sample itself.
      double low = _samples[k > 0 ? k - 1 : k].first;
      double high = _samples[k < last ? k + 1 : k].first;
      for (int step = 0; step < 100 && high > low; ++step) {
        // Each step keeps about 0.618 of the bracket. From [0, 1] the probes are 0.382 and 0.618,
        // and the half beyond the farther probe is dropped. A hundred steps would shrink the
        // bracket by about 1e-21, so it usually reaches the limit of rounding first.
        const double left = high - kGolden * (high - low);
        const double right = low + kGolden * (high - low);
        if (at(left).DistanceTo(target) < at(right).DistanceTo(target)) {
          high = right;
        } else {
          low = left;
        }
      }
      // Taking the minimum means that refinement cannot make the result worse than the samples.
      best = std::min(best, at(0.5 * (low + high)).DistanceTo(target));
    }
    return best;
  }

 private:
  KLOVPoint3D at(double t) const { return _curve.eval(t, nullptr); }

  const KLOVBSCurve3D& _curve;
  // Pairs of parameter and point, ascending in the parameter.
  std::vector<std::pair<double, KLOVPoint3D>> _samples;
};

TEST(Inversion, FindsTheNearestPointOfUnevenlyWeightedCurves) {
  Random random(22);
  for (const auto& [name, def] : unevenlyWeightedCurves()) {
    SCOPED_TRACE(name);
    const KLOVBSCurve3D curve(def);
    KLOVBox3D box;
    ASSERT_EQ(curve.GetBoundingBox(def.domain(), box), KLOVResult::Success);
    // The diagonal of the bounding box sets both the spacing of the samples and the tolerance, so
    // the check does not depend on the size of the curve.
    const double size = box.low().DistanceTo(box.high());
    // Built once for each curve and used for all eight targets, since the sampling is the costly
    // part.
    const DenseCurveSearch dense(curve, def, size);
    for (int i = 0; i < 8; ++i) {
      const KLOVPoint3D target = curve.eval(random.in(def.domain()), nullptr) + random.point(i % 2 ? 0.3 : 3.0);
      const double t = curve.invert(target, nullptr);
      ASSERT_TRUE(def.domain().isContained(t));
      const double found = curve.eval(t, nullptr).DistanceTo(target);
      const double nearest = dense.nearest(target);
      EXPECT_LE(found, nearest + 1e-9 * size) << "for " << target << " at " << t;
    }
  }
}

/// A rational circle of radius r about c, from four quarters whose weights at the joints are `joints`: a change of
/// each quarter's parameter that keeps its shape scales its weights as (1, s, s²), so any positive joint weights, with
/// middle weights √½ times the mean of their neighbours', give the same circle with uneven speed.
KLOVBSplineDef3D circleOfQuarters(double r, const KLOVPoint3D& c, const std::array<double, 4>& joints, bool periodic) {
  // Even entries are joints on the circle; odd ones are the corners where the tangents at the two
  // neighbouring joints meet.
  constexpr double kCorners[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  KLOVPolygonWeight3D points;
  // Index 8 repeats the first joint with its weight, which closes the circle.
  for (int j = 0; j <= 8; ++j) {
    const int k = j % 8;
    // The mean is the geometric one: joint weights 1 and 4 give √(0.5·1·4) ≈ 1.414, which is √½
    // times 2. The remainder by 4 pairs the last corner with the first joint again.
    const double weight = k % 2 == 0 ? joints[k / 2] : std::sqrt(0.5 * joints[k / 2] * joints[(k / 2 + 1) % 4]);
    points.add(KLOVWeightPoint3D(c + KLOVPoint3D(r * kCorners[k][0], r * kCorners[k][1], 0), weight, true));
  }
  // Each break has multiplicity 2, equal to the degree, so every quarter is a piece of its own
  // that passes through its joints.
  return {partitionOf(2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}), points, periodic};
}

/// Near its centre the distance to a circle barely changes along it, so a descent that stepped by the gradient alone
/// would crawl; the nearest point lies towards the target all the same.
TEST(Inversion, FindsTheNearestPointOfACircleFromNearItsCentre) {
  Random random(24);
  for (int i = 0; i < 24; ++i) {
    const double r = std::pow(10.0, random.uniform(-2, 3));
    const KLOVPoint3D centre = random.point(300.0);
    std::array<double, 4> joints;
    for (double& weight : joints) weight = std::pow(10.0, random.uniform(-2, 2));
    KLOVBSpline3D def(circleOfQuarters(r, centre, joints, i % 2 == 1));
    // Every third circle has its degree raised, which keeps the shape but gives the inversion more
    // control points to work with.
    if (i % 3 == 2) {
      ASSERT_TRUE(def.degreeElevate(1 + i % 5));
    }
    SCOPED_TRACE(testing::Message() << "radius " << r << ", degree " << def.degree());
    const KLOVBSCurve3D curve(def);
    const KLOVBSCurve2D flat(flatten(def));
    for (const double share : {1e-8, 1e-7, 1e-6, 1e-5}) {
      const double angle = random.uniform(-kPi, kPi);
      const KLOVPoint3D target = centre + KLOVPoint3D(std::cos(angle), std::sin(angle), 0.0) * (share * r);
      // The target lies `share` of the radius from the centre, so its nearest point is r·(1 −
      // share) away and its farthest r·(1 + share). With a share of 1e-8 the two differ by 2e-8·r,
      // so a tolerance of 1e-10·r still tells a good foot from a poor one.
      const double nearest = r * (1.0 - share);
      EXPECT_NEAR(curve.eval(curve.invert(target, nullptr), nullptr).DistanceTo(target), nearest, 1e-10 * r)
          << "at " << share << " of the radius from the centre";
      const KLOVPoint2D flatTarget{target[0], target[1]};
      EXPECT_NEAR(flat.eval(flat.invert(flatTarget, nullptr), nullptr).DistanceTo(flatTarget), nearest, 1e-10 * r)
          << "at " << share << " of the radius from the centre";
    }
  }
}

TEST(Inversion, FindsTheNearestPointOfAnEllipse) {
  const KLOVEllipse3D flat({}, {1, 0, 0}, {0, 0.1, 0});
  // The foot is near t = 0.1, at about (0.995, 0.01), which gives √(1.005² + 0.99²) ≈ 1.41.
  EXPECT_NEAR(flat.eval(flat.invert({2, 1, 0}, nullptr), nullptr).DistanceTo({2, 1, 0}), 1.41, 0.005);

  // Flat, needle, upright, round, nearly round, skewed with equal axes and with unequal ones, and collapsed.
  const KLOVPoint3D minors[] = {{0, 0.1, 0},   {0, 1e-3, 0},  {0, 3, 0},     {0, 1, 0},
                                {0, 0.999, 0}, {0.6, 0.8, 0}, {0.5, 0.2, 0}, {}};
  Random random;
  for (const KLOVPoint3D& minor : minors) {
    SCOPED_TRACE(minor);
    const KLOVEllipse3D ellipse({}, {1, 0, 0}, minor);
    const auto samples = densePoints(ellipse);
    // These targets have y = 0, so for an axis along y the parameters t and −t are equally near;
    // comparing distances accepts either.
    for (const double x : {0.0, 0.5, 0.98, -2.0}) expectNearest<3>(ellipse, {x, 0, 1}, samples);
    // The parameter must also come from the turn between −π and π.
    for (int i = 0; i < 200; ++i) EXPECT_LE(std::abs(expectNearest<3>(ellipse, random.point(1.5), samples)), kPi);
  }
}

/// The least distance from `target` to `ellipse`: the best of 4,000 points a turn, each refined by golden sections
/// between its neighbours.
double denseDistance(const KLOVEllipse3D& ellipse, const KLOVPoint3D& target) {
  constexpr int kCount = 4000;
  const double spacing = 2 * kPi / kCount;
  const auto distance = [&](double t) { return ellipse.eval(t, nullptr).DistanceTo(target); };
  std::vector<std::pair<double, double>> samples;
  // The distance comes first in the pair, so that sorting orders the samples by it.
  for (int i = 0; i < kCount; ++i) samples.emplace_back(distance(i * spacing), i * spacing);
  std::partial_sort(samples.begin(), samples.begin() + 3, samples.end());
  double best = samples[0].first;
  for (int k = 0; k < 3; ++k) {
    constexpr double kGolden = 0.6180339887498949;
    // Around the sample at 0 the bracket starts below zero, which is fine because the ellipse
    // repeats every 2π.
    double low = samples[k].second - spacing;
    double high = samples[k].second + spacing;
    for (int step = 0; step < 80; ++step) {
      const double left = high - kGolden * (high - low);
      const double right = low + kGolden * (high - low);
      if (distance(left) < distance(right)) {
        high = right;
      } else {
        low = left;
      }
    }
    best = std::min(best, distance(0.5 * (low + high)));
  }
  return best;
}

/// Radii apart by shares of 9e-4 down to 1e-10, axes 1e-7 off perpendicular, and a circle, tilted in space.
std::vector<Named<KLOVEllipse3D>> nearCircles(double size) {
  // Rotation, shift and scale together; the shift grows with `size`, so the centre's distance from
  // the origin keeps its proportion to the radii.
  const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), KLOVPoint3D(1, 2, 3) * size, size);
  const KLOVPoint3D x(1, 0, 0);
  const KLOVPoint3D y(0, 1, 0);
  const Named<KLOVEllipseDef3D> defs[] = {{"radii 1 and 0.9991", {{}, x, y * 0.9991}},
                                          {"radii 1 and 1 + 1e-7", {{}, x, y * (1 + 1e-7)}},
                                          {"radii 1 and 1 - 1e-10", {{}, x, y * (1 - 1e-10)}},
                                          {"axes 1e-7 off perpendicular", {{}, x, KLOVPoint3D(1e-7, 1, 0)}},
                                          {"circle", {{}, x, y}}};
  std::vector<Named<KLOVEllipse3D>> ellipses;
  for (const auto& [name, def] : defs) {
    // `apply` changes a definition in place, so it works on a copy.
    KLOVEllipseDef3D placed = def;
    placed.apply(place);
    ellipses.push_back({name, KLOVEllipse3D(placed)});
  }
  return ellipses;
}

TEST(Inversion, FindsTheNearestPointOfANearCircleAtEverySize) {
  Random random(31);
  for (const double size : {1e-3, 1.0, 1e3}) {
    for (const auto& [name, ellipse] : nearCircles(size)) {
      SCOPED_TRACE(testing::Message() << name << " of size " << size);
      const KLOVPoint3D centre = ellipse.definition().center();
      const KLOVPoint3D normal = ellipse.definition().normal();
      // The centre and a point straight above it are equally far from every point of a circle, so
      // direction gives no hint there. The random targets cover the surroundings of the centre,
      // the wider area and the neighbourhood of the curve.
      std::vector<KLOVPoint3D> targets{centre, centre + normal * size};
      for (int i = 0; i < 20; ++i) {
        targets.push_back(centre + random.point(1e-6 * size));
        targets.push_back(centre + random.point(1.5 * size));
        targets.push_back(ellipse.eval(random.uniform(-kPi, kPi), nullptr) + random.point(1e-3 * size));
      }
      for (const KLOVPoint3D& target : targets) {
        KLOVCurveDerivatives3D record(2);
        const double t = ellipse.invert(target, &record);
        // The slack is a fixed share of the size and not of the distance, so it stays equally
        // strict for targets close to the curve.
        EXPECT_LE(ellipse.eval(t, nullptr).DistanceTo(target), denseDistance(ellipse, target) + 1e-12 * size)
            << "for " << target;
        EXPECT_THAT(record.location(), IsNear(ellipse.eval(t, nullptr), 1e-12 * size));
      }
    }
  }
}

TEST(Inversion, PointsFarFromAnEllipseHaveTheFeetOfTheirDirections) {
  Random random(37);
  for (const double size : {1e-3, 1.0, 1e3}) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), KLOVPoint3D(1, 2, 3) * size, size);
    const Named<KLOVEllipseDef3D> defs[] = {{"circle", {{}, {2, 0, 0}, {0, 2, 0}}},
                                            {"ellipse", {{}, {3, 0, 0}, {0, 1, 0}}},
                                            {"skewed ellipse", {{}, {2, 0, 0}, {1.5, 0.5, 0}}},
                                            {"thin ellipse", {{}, {1, 0, 0}, {0, 1e-5, 0}}}};
    for (const auto& [name, def] : defs) {
      KLOVEllipseDef3D placed = def;
      placed.apply(place);
      const KLOVEllipse3D ellipse(placed);
      // From 1e160 on, the square of a distance exceeds the largest double, so a computation with
      // plain squares would end in infinity.
      for (const double far : {1e10, 1e160, 1e200, 1e300}) {
        SCOPED_TRACE(testing::Message() << name << " of size " << size << ", " << far << " away");
        for (int i = 0; i < 12; ++i) {
          // Seen from far away, the nearest point is where the normal in the plane runs towards the point.
          const KLOVPoint3D d = place.mapVector(random.point(1).Normalize());
          KLOVCurveDerivatives3D record(2);
          const double t = ellipse.invert(placed.center() + d * far, &record);
          ASSERT_TRUE(std::isfinite(t)) << "towards " << d;
          // The record already holds the tangent at the foot, so the curve need not be evaluated
          // again.
          const KLOVPoint3D tangent = record.derivative(1);
          // The product scales with both lengths, so dividing them out makes this a bound on the
          // cosine of the angle. The part of `d` perpendicular to the plane adds nothing to it.
          EXPECT_LE(std::abs(d * tangent), 1e-9 * d.Length() * tangent.Length()) << "towards " << d;
          // The farthest point has a perpendicular tangent as well; the sign rules it out.
          EXPECT_GT((record.location() - placed.center()) * d, 0.0) << "towards " << d;
        }
      }
    }
  }
}

TEST(Inversion, TellsTheSidesOfAThinSkewedEllipseApart) {
  for (const double skew : {0.003, 0.03, 0.1, 0.4, 2.0}) {
    const KLOVEllipse3D ellipse({1, 2, 3}, {1, 0, 0}, {skew, 0.01, 0});
    // Covers −3.14 to 3.14, just short of ±π, so the parameter is not ambiguous at the seam.
    for (int i = -314; i <= 314; ++i) {
      // Compares parameters, because the opposite side is at most a few hundredths away when the
      // skew is small and a distance would hardly show a mix-up.
      ASSERT_NEAR(ellipse.invert(ellipse.eval(0.01 * i, nullptr), nullptr), 0.01 * i, 1e-9) << skew;
    }
  }
}

TEST(Inversion, ReturnsPointsOfTheCurveAtAnyScale) {
  // Very short, ordinary, far from zero and very long, so that a fixed step or tolerance in the
  // parameter would fail on some of them.
  const Gk_Domain domains[] = {{0, 1e-6}, {-3, 4}, {1e5, 1e5 + 1}, {0, 1e9}};
  for (const auto& [name, shape] : sampleCurves()) {
    for (const Gk_Domain& domain : domains) {
      for (const double size : {1e-7, 1.0, 1e6}) {
        SCOPED_TRACE(testing::Message() << name << " over " << domain << " times " << size);
        // The copy keeps the sample's shape unchanged for the next domain and size, as both calls
        // below modify the definition.
        KLOVBSplineDef3D def = shape.Copy();
        def.reparametrize(domain);
        def.Transform(KLOVMorph3D(size), false);
        expectOwnPointsInvert(def, 1e-7 * size);
      }
    }
  }
}

TEST(Inversion, CopesWithVanishingDerivatives) {
  // The curves stop at both ends, stop at the start to second order, run backwards in the middle,
  // and stay at a single point.
  for (const std::vector<double>& xs : {std::vector<double>{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 2, -1, 1}, {5, 5, 5, 5}}) {
    const KLOVBSplineDef3D def = curveAlongX(3, {0, 0, 0, 1, 1, 1}, xs);
    expectOwnPointsInvert(def, 1e-9);
  }
  const KLOVBSCurve3D resting(curveAlongX(3, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}));
  // Here x = 3t² − 2t³, whose derivative is zero at both starts. The search has to leave them all
  // the same and reach t = 0.5, where x = 0.5.
  for (const double start : {0.0, 1.0}) EXPECT_NEAR(resting.invertNewton({0.5, 1, 0}, nullptr, start), 0.5, 1e-9);
  EXPECT_EQ(resting.invert({-1, 1, 0}, nullptr), 0.0);
  EXPECT_EQ(resting.invert({2, 1, 0}, nullptr), 1.0);
}

TEST(Inversion, FindsAFoldBetweenTwoSamples) {
  // (u³ − 0.0012u, 0.0001u) with u = t − 0.44 runs backwards for 4% of its span.
  const auto blossom = [](double a, double b, double c) {
    const double mean = (a + b + c) / 3;
    return KLOVWeightPoint2D({a * b * c - 0.0012 * mean, 0.0001 * mean}, 1, true);
  };
  constexpr double kLow = -0.44, kHigh = 0.56;
  const KLOVDynamicArray<KLOVWeightPoint2D> points{blossom(kLow, kLow, kLow), blossom(kLow, kLow, kHigh),
                                                   blossom(kLow, kHigh, kHigh), blossom(kHigh, kHigh, kHigh)};
  const KLOVBSCurve2D curve(KLOVBSplineDef2D(partitionOf(3, {{0, 3}, {1, 3}}), points, false));
  // The derivative 3u² − 0.0012 vanishes at u = ±0.02, so the fold lies between t = 0.42 and 0.46,
  // and the parameters from 0.39 to 0.49 pass right through it.
  for (int i = 0; i <= 100; ++i) {
    const KLOVPoint2D point = curve.eval(0.39 + 0.001 * i, nullptr);
    EXPECT_LE(curve.eval(curve.invert(point, nullptr), nullptr).DistanceTo(point), 1e-7) << i;
  }
}

TEST(Inversion, ReturnsEveryPointOfTheRealModels) {
  SKIP_WITHOUT_MODELS();
  for (const ModelCurve& model : models().curves) expectOwnPointsInvert(model.def, 1e-6);
}

TEST(Inversion, NewtonStaysLocalAndInsideAnOpenDomain) {
  const Parabola3D parabola;
  KLOVCurveDerivatives3D record(2);
  // The squared distance t² + (t² − 1)² has minima at ±√½ and a maximum at 0 between them, so a
  // search from −0.2 must end on the negative side.
  EXPECT_NEAR(parabola.invertNewton({0, 1, 0}, &record, -0.2), -std::sqrt(0.5), 1e-11);
  ASSERT_EQ(record.size(), 3);
  // The first derivative of the parabola is (1, 2t), which is (1, −√2) at the foot.
  EXPECT_THAT(record[1], IsNear(KLOVPoint3D(1, -std::sqrt(2.0), 0), 1e-11));
  // The target would have parameter 3 if the parabola went on, so the result is held at the end of
  // the domain, 1.
  EXPECT_EQ(parabola.invert({3, 9, 0}, nullptr), 1.0);
  EXPECT_EQ(Parabola<2>().invert({-3, 9}, nullptr), -1.0);

  const KLOVEllipse3D ellipse(tiltedEllipse());
  // The start 6.2 is nearest to 0.3 + 2π ≈ 6.58, and the result stays in that turn instead of
  // coming back as 0.3.
  EXPECT_NEAR(ellipse.invertNewton(ellipse.eval(0.3, nullptr), nullptr, 6.2), 0.3 + 2 * kPi, 1e-11);

  const KLOVBSCurve3D loop(makeCurve({3, 6, Ends::Periodic}, true));
  const Gk_Domain period = loop.getDomain();
  const KLOVPoint3D pastSeam = loop.eval(period.locate(0.01), nullptr);
  // Likewise on a periodic B-spline: the search crosses the seam and returns a parameter beyond
  // the domain, at 1.01 periods, without wrapping it to 0.01.
  EXPECT_NEAR(loop.invertNewton(pastSeam, nullptr, period.locate(0.99)), period.locate(1.01), 1e-10);
}

TEST(Inversion, SurvivesBadData) {
  // A default curve gives −1 with exactly one report, and the source must name the class for space
  // or plane.
  expectCheck("KLOVBSCurve3D", 0, [] { EXPECT_EQ(KLOVBSCurve3D().invert({}, nullptr), -1.0); });
  expectCheck("KLOVBSCurve2D", 0, [] { EXPECT_EQ(KLOVBSCurve2D().invert({}, nullptr), -1.0); });

  const ReportLog ignored;
  // For these values the exact parameter is left open; what counts is that it lies in the domain,
  // which also excludes a result that is not a number.
  for (const double bad : {kNaN, kInfinity, 1e308, 0.0}) {
    KLOVBSplineDef3D def = wavyCurve();
    EXPECT_TRUE(def.domain().isContained(KLOVBSCurve3D(def).invert({bad, 1, 1}, nullptr))) << bad;
    // The definition is made anew in each round, so this change does not carry over to the next
    // value.
    def.controlPoint(2) = KLOVWeightPoint3D(bad);
    EXPECT_TRUE(def.domain().isContained(KLOVBSCurve3D(def).invert({1, 1, 1}, nullptr))) << bad;
  }
}

}  // namespace
