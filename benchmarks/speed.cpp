// What single operations cost through the objects that a translator holds: on the real models if KLOV_MODELS names
// them, and on generated shapes otherwise.

#include <algorithm>
#include <cmath>
#include <memory>

#include "bspline/editing/KLOVBSpline.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "jobs.h"
#include "support/models.h"
#include "support/samples.h"
#include "support/threads.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_surface.h"
#include "yardstick.h"

namespace {

using namespace klov::test;

struct Curve {
  explicit Curve(const KLOVBSplineDef3D& def)
      : plain(def), editable(def), object(KLOVCurve3D::Create(new KLOVBSCurve3D(def), nullptr)) {}

  double scatter(Random& random) const { return random.in(editable.domain()); }

  yardstick::Curve plain;
  KLOVBSpline3D editable;
  KLOVCurve3DHandle object;
};

struct Surface {
  explicit Surface(const KLOVBSplineNetDef3D& def)
      : plain(def), span(def.span()), object(Gk_Surface3::Create(new Gk_BSSurface3(Gk_BSSurface3Def(def)), true, {})) {}

  KLOVPoint2D scatter(Random& random) const { return {random.in(span.uDomain()), random.in(span.vDomain())}; }

  yardstick::Surface plain;
  Gk_Span span;
  Gk_Surface3Handle object;
};

template <class Shape, class Parameter>
struct Visit {
  std::shared_ptr<const Shape> shape;
  Parameter parameter;
  KLOVPoint3D point;
};

using CurveVisit = Visit<Curve, double>;
using SurfaceVisit = Visit<Surface, KLOVPoint2D>;

template <class Shape, class Parameter, class Def>
void addVisits(std::vector<Visit<Shape, Parameter>>& visits, const Def& def, int count) {
  Random random(visits.size() + 1);
  const auto shape = std::make_shared<const Shape>(def);
  for (int i = 0; i < count; ++i) {
    const Parameter parameter = shape->scatter(random);
    visits.push_back({shape, parameter, shape->object->eval(parameter, nullptr)});
  }
}

/// Every shape is visited equally often, at scattered parameters, a few times in a row as a translator would.
template <class AnyVisit, class Real, class Generated>
std::vector<AnyVisit> visitsOf(const Real& real, const Generated& generated) {
  constexpr int kVisits = 16;
  std::vector<AnyVisit> visits;
  for (const auto& model : real) addVisits(visits, model.def, kVisits);
  if (real.empty()) {
    for (const auto& sample : generated) addVisits(visits, sample.shape, kVisits);
  }
  return visits;
}

/// The same visits with each point moved off its shape by up to a twentieth of the size of the shape's visited points,
/// where inversion has to search beyond its first guess.
template <class AnyVisit>
std::vector<AnyVisit> movedOff(std::vector<AnyVisit> visits) {
  Random random(7);
  for (std::size_t first = 0, last = 0; first < visits.size(); first = last) {
    KLOVPoint3D low = visits[first].point, high = low;
    for (last = first; last < visits.size() && visits[last].shape == visits[first].shape; ++last) {
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], visits[last].point[k]);
        high[k] = std::max(high[k], visits[last].point[k]);
      }
    }
    const double size = (high - low).Length();
    for (std::size_t i = first; i < last; ++i) visits[i].point = visits[i].point + random.point(0.05 * size);
  }
  return visits;
}

const auto point = [](const auto& at) { return at.shape->object->eval(at.parameter, nullptr); };
const auto inversion = [](const auto& at) { return at.shape->object->invert(at.point, nullptr); };
const auto plainCurvePoint = [](const CurveVisit& at) { return at.shape->plain.eval(at.parameter); };

void addCurveJobs() {
  const auto visits = visitsOf<CurveVisit>(models().curves, sampleCurves());
  const std::string yardstick = "yardstick: curve point";
  addJob({yardstick}, visits, plainCurvePoint);
  addJob({"curve point", yardstick, 1.2}, visits, point);
  addJob({"curve point with two derivatives", yardstick, 2.2}, visits,
         [record = KLOVCurveDerivatives3D(3)](const CurveVisit& at) mutable {
           return at.shape->object->eval(at.parameter, &record);
         });
  addJob({"inversion of a point on a curve", yardstick, 40.0}, visits, inversion);
  addJob({"inversion of a point near a curve", yardstick, 200.0}, movedOff(visits), inversion);
  addJob({"Copy() and insert one knot", yardstick, 12.0}, visits,
         [](const CurveVisit& at) { return at.shape->editable.Copy().insertKnot(at.parameter, 1); });
  addJob({"Copy() and raise the degree by one", yardstick, 40.0}, visits,
         [](const CurveVisit& at) { return at.shape->editable.Copy().degreeElevate(1); });
}

void addLongCurveJobs() {
  std::vector<CurveVisit> visits;
  addVisits(visits, makeCurve({3, 100'000, Ends::Clamped}, false), 20'000);
  const std::string yardstick = "yardstick: curve point, 100,000 spans";
  addJob({yardstick}, visits, plainCurvePoint);
  addJob({"curve point, 100,000 spans", yardstick, 2.0}, visits, point);
}

void addSurfaceJobs() {
  const auto visits = visitsOf<SurfaceVisit>(models().surfaces, sampleNets());
  const std::string yardstick = "yardstick: surface point";
  addJob({yardstick}, visits,
         [](const SurfaceVisit& at) { return at.shape->plain.eval(at.parameter[0], at.parameter[1]); });
  addJob({"surface point", yardstick, 1.2}, visits, point);
  addJob(
      {"surface point with a frame of size 2", yardstick, 3.0}, visits,
      [frame = Gk_Flat3(2)](const SurfaceVisit& at) mutable { return at.shape->object->eval(at.parameter, &frame); });
  addJob({"inversion of a point on a surface", yardstick, 100.0}, visits, inversion);
}

/// Points scattered in and around a surface of size about 3, placed in general position.
struct Scattered {
  Gk_Surface3Handle surface;
  KLOVPoint3D point;
};

std::vector<Scattered> scatterAround(Gk_BaseSurface3* surface) {
  constexpr int kPoints = 1000;
  surface->apply({KLOVAffine3D({1, 2, -1}, 0.7), {3, -4, 5}, 1.0});
  const Gk_Surface3Handle face = Gk_Surface3::Create(surface, true, {});
  Random random;
  std::vector<Scattered> scattered;
  for (int i = 0; i < kPoints; ++i) scattered.push_back({face, KLOVPoint3D(3, -4, 5) + random.point(4.0)});
  return scattered;
}

/// An elliptic form should take at most ten times as long as the circular form of its size.
void addAnalyticJobs() {
  const auto nearest = [](const Scattered& at) { return at.surface->invert(at.point, nullptr); };
  const KLOVPoint3D centre;
  const KLOVPoint3D x(1, 0, 0);
  const KLOVPoint3D y(0, 1, 0);
  const KLOVPoint3D z(0, 0, 1);
  struct Form {
    std::string name;
    Gk_BaseSurface3* surface;
  };
  const struct {
    Form circular;
    std::vector<Form> elliptic;
  } kins[] = {
      {{"a circular cylinder", new Gk_Cone3({centre, x * 2, y * 2}, 1, 0, 1, true)},
       {{"an elliptic cylinder", new Gk_Cone3({centre, x * 3, y * 1.2}, 1, 0, 1, true)}}},
      {{"a circular cone", new Gk_Cone3({centre, x * 2, y * 2}, 0.8, 0.6, 1, false)},
       {{"an elliptic cone", new Gk_Cone3({centre, x * 3, y * 1.2}, 0.8, 0.6, 1, false)}}},
      {{"a sphere", new Gk_Ellipsoid3(centre, x * 2, y * 2, z * 2)},
       {{"a triaxial ellipsoid", new Gk_Ellipsoid3(centre, x * 3, y * 2, z * 1.2)},
        {"an ellipsoid of skewed axes", new Gk_Ellipsoid3(centre, x * 2, x + y * 2, y - z * 1.5)},
        {"an ellipsoid of skewed axes, 1e5 times as thin as long",
         new Gk_Ellipsoid3(centre, {2.1, 0.6, 2e-5}, {-1.2, 2.4, 3e-5}, {1.6, 1.1, -1e-5})}}},
  };
  for (const auto& kin : kins) {
    const std::string circular = "inversion on " + kin.circular.name;
    addJob({circular}, scatterAround(kin.circular.surface), nearest);
    for (const Form& elliptic : kin.elliptic) {
      addJob({"inversion on " + elliptic.name, circular, 10.0}, scatterAround(elliptic.surface), nearest);
    }
  }
}

/// Inwards past its least radius of curvature an ellipsoid's offset folds over itself, and its inversion descends from
/// places spread over the whole surface: it should take at most a hundred times as long as that of an offset outwards.
/// A sphere's offset past its centre is a sphere again, whose inversion descends from one place more.
void addFoldedOffsetJobs() {
  const auto nearest = [](const Scattered& at) { return at.surface->invert(at.point, nullptr); };
  const KLOVPoint3D centre;
  const auto ellipsoid = [&centre](double a, double b, double c) -> Gk_BaseSurface3Handle {
    return new Gk_Ellipsoid3(centre, {a, 0, 0}, {0, b, 0}, {0, 0, c});
  };
  const struct {
    std::string name;
    Gk_BaseSurface3Handle reference;
    double outwards;
    double limit;
    std::vector<std::pair<std::string, double>> inwards;
  } kins[] = {{"a sphere", ellipsoid(2, 2, 2), 0.5, 3.0, {{"past its centre", -3}}},
              {"a triaxial ellipsoid",
               ellipsoid(3, 2, 1.2),
               0.5,
               100.0,
               {{"past its least curvature", -0.6}, {"past its middle axis", -2.5}, {"past its centre", -4}}}};
  for (const auto& kin : kins) {
    const std::string yardstick = "inversion on an offset outwards of " + kin.name;
    addJob({yardstick}, scatterAround(new Gk_OffsetSurface3(kin.reference->clone(), kin.outwards)), nearest);
    for (const auto& [how, distance] : kin.inwards) {
      addJob({"inversion on an offset of " + kin.name + " " + how, yardstick, kin.limit},
             scatterAround(new Gk_OffsetSurface3(kin.reference->clone(), distance)), nearest);
    }
  }
}

/// `net` with every control point moved onto one place, keeping the weights; with `spread`, each place is a few units
/// in the last place apart, as rounding leaves points that a file meant to coincide.
KLOVBSplineNetDef3D collapsedNet(const KLOVBSplineNetDef3D& net, bool spread) {
  KLOVPolynetWeightPoint3D points(net.uSize(), net.vSize());
  const KLOVPoint3D place = net.controlPoint(0, 0).GetCoords();
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      KLOVPoint3D at = place;
      if (spread) {
        for (int c = 0; c < 3; ++c) at[c] = std::nextafter(at[c], (i + j + c) % 2 == 0 ? 1e300 : -1e300);
      }
      points[i][j] = {at, net.controlPoint(i, j).GetWeight(), true};
    }
  }
  return {net.uKnots().Copy(), net.vKnots().Copy(), points, net.isUPeriodic(), net.isVPeriodic()};
}

/// `net` with every control point but the one at (`i`, `j`) moved onto its first: a surface that runs along the line
/// between the two, as a file may hold a face that lost all but one of its points.
KLOVBSplineNetDef3D netWithLonePoint(const KLOVBSplineNetDef3D& net, int i, int j) {
  KLOVPolynetWeightPoint3D points(net.uSize(), net.vSize());
  const KLOVPoint3D place = net.controlPoint(0, 0).GetCoords();
  for (int a = 0; a < net.uSize(); ++a) {
    for (int b = 0; b < net.vSize(); ++b) {
      const KLOVPoint3D at = a == i && b == j ? net.controlPoint(a, b).GetCoords() : place;
      points[a][b] = {at, net.controlPoint(a, b).GetWeight(), true};
    }
  }
  return {net.uKnots().Copy(), net.vKnots().Copy(), points, net.isUPeriodic(), net.isVPeriodic()};
}

/// `reference` offset `levels` times, each by `distance`; with `reversing`, each offset seen through a face that
/// reverses its parameters and every other one its sense.
Gk_BaseSurface3Handle offsetOf(const Gk_BaseSurface3Handle& reference, double distance, int levels,
                               bool reversing = false) {
  const Gk_BiLinMap reversal{Gk_LinMap(-2.0, 1.0), Gk_LinMap(0.5, -3.0), false};
  Gk_BaseSurface3Handle surface = reference;
  for (int level = 0; level < levels; ++level) {
    surface = new Gk_OffsetSurface3(surface, distance);
    if (reversing) surface = Gk_Surface3::Create(surface, level % 2 == 0, reversal);
  }
  return surface;
}

/// A net whose control points all coincide is a point, whatever its offsets: its inversion should take at most ten
/// times as long as that of an ordinary offset, however deeply nested. So should that of an offset of a net with
/// creases.
void addCollapsedNetJobs() {
  const auto nearest = [](const Scattered& at) { return at.surface->invert(at.point, nullptr); };
  const auto scattered = [](const Gk_BaseSurface3Handle& surface, const KLOVPoint3D& around, double size) {
    Random random(7);
    std::vector<Scattered> points;
    const Gk_Surface3Handle face = Gk_Surface3::Create(surface, true, {});
    for (int i = 0; i < 200; ++i) points.push_back({face, around + random.point(size)});
    return points;
  };
  const KLOVBSplineNetDef3D net = makeNet({3, 3, Ends::Clamped}, {3, 3, Ends::Clamped}, true);
  const Gk_BaseSurface3Handle ordinary = new Gk_BSSurface3(net);
  const KLOVPoint3D middle = ordinary->eval(net.span().low() * 0.5 + net.span().high() * 0.5);
  const std::string yardstick = "inversion on an offset of a net";
  addJob({yardstick}, scattered(offsetOf(ordinary, 0.1, 1), middle, 10.0), nearest);
  // Where a biquadratic net's tangents jump along its double knots, its offset tears into sheets, searched one by one.
  const KLOVBSplineNetDef3D creased = makeNet({2, 4, Ends::Clamped}, {2, 3, Ends::Clamped}, true);
  const Gk_BaseSurface3Handle withCreases = new Gk_BSSurface3(creased);
  const KLOVPoint3D creasedMiddle = withCreases->eval(creased.span().low() * 0.5 + creased.span().high() * 0.5);
  addJob({"inversion on an offset of a net with creases", yardstick, 10.0},
         scattered(offsetOf(withCreases, 0.1, 1), creasedMiddle, 10.0), nearest);
  for (const bool spread : {false, true}) {
    const Gk_BaseSurface3Handle point = new Gk_BSSurface3(collapsedNet(net, spread));
    const std::string name = spread ? "a net collapsed within rounding" : "a collapsed net";
    for (const int levels : {1, 4}) {
      const std::string nesting = levels == 1 ? "an offset of " : std::to_string(levels) + " nested offsets of ";
      addJob({"inversion on " + nesting + name, yardstick, 10.0},
             scattered(offsetOf(point, 0.1, levels), net.controlPoint(0, 0).GetCoords(), 10.0), nearest);
    }
  }
  // A net whose control points coincide but one lies along a line and has no normal either; one whose first row
  // collapses has a normal everywhere but at its pole.
  KLOVPolynetWeightPoint3D pole(net.uSize(), net.vSize());
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      const KLOVWeightPoint3D& at = net.controlPoint(i, j);
      pole[i][j] = i == 0 ? KLOVWeightPoint3D(net.controlPoint(0, 0).GetCoords(), at.GetWeight(), true) : at;
    }
  }
  const struct {
    std::string name;
    Gk_BaseSurface3Handle net;
  } damaged[] = {
      {"a net whose points coincide but one", new Gk_BSSurface3(netWithLonePoint(net, 2, 1))},
      {"a net with a collapsed row", new Gk_BSSurface3(net.uKnots().Copy(), net.vKnots().Copy(), pole, false, false)},
  };
  for (const auto& [name, surface] : damaged) {
    for (const int levels : {1, 5}) {
      const std::string nesting =
          levels == 1 ? "an offset of " : std::to_string(levels) + " offsets, nested through faces that reverse, of ";
      addJob({"inversion on " + nesting + name, yardstick, 10.0},
             scattered(offsetOf(surface, 0.1, levels, true), net.controlPoint(0, 0).GetCoords(), 10.0), nearest);
    }
  }
}

/// Eight threads that each do the work of one should take at most 8/5 of its time.
void addThreadJobs() {
  std::vector<SurfaceVisit> visits;
  addVisits(visits, makeNet({3, 8, Ends::Clamped}, {3, 8, Ends::Periodic}, true), 1000);
  const auto share = [visits](int) {
    for (int round = 0; round < 200; ++round) {
      for (const SurfaceVisit& at : visits) benchmark::DoNotOptimize(point(at));
    }
    return 0;
  };
  const std::string alone = "one thread: 200,000 points of a surface";
  addJob({alone}, std::vector{0}, share);
  addJob({"eight threads: as many each, of that surface", alone, 1.6}, std::vector{0}, [share](int) {
    onEightThreads(share);
    return 0;
  });
}

}  // namespace

void addSpeedJobs() {
  addCurveJobs();
  addLongCurveJobs();
  addSurfaceJobs();
  addAnalyticJobs();
  addFoldedOffsetJobs();
  addCollapsedNetJobs();
  addThreadJobs();
}
