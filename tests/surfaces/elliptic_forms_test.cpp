#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/reports.h"
#include "support/surface_checks.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_torus.h"

namespace klov::test {
namespace {

using Point = KLOVPoint3D;

/// The parameters of the local leasts of the distance from `p` on a grid of `count` × `count` over `span`, the least
/// first, at most `most` of them.
std::vector<std::pair<double, KLOVPoint2D>> gridLeasts(const Gk_BaseSurface3& surface, const Gk_Span& span,
                                                       const Point& p, int count, std::size_t most) {
  const auto parameter = [&](int i, int j) {
    return KLOVPoint2D(span.uDomain().locate(i / (count - 1.0)), span.vDomain().locate(j / (count - 1.0)));
  };
  std::vector<double> grid(count * count);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) grid[i * count + j] = surface.eval(parameter(i, j)).DistanceTo(p);
  }
  const auto isLeast = [&](int i, int j) {
    for (int k = std::max(i - 1, 0); k <= std::min(i + 1, count - 1); ++k) {
      for (int l = std::max(j - 1, 0); l <= std::min(j + 1, count - 1); ++l) {
        if (grid[k * count + l] < grid[i * count + j]) return false;
      }
    }
    return true;
  };
  std::vector<std::pair<double, KLOVPoint2D>> leasts;
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      if (isLeast(i, j)) leasts.emplace_back(grid[i * count + j], parameter(i, j));
    }
  }
  std::sort(leasts.begin(), leasts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  leasts.resize(std::min(leasts.size(), most));
  return leasts;
}

/// The least distance from `p` to `surface` over `span`: each of the best local leasts of a grid of 41 × 41
/// parameters is refined by a pattern of eight neighbours, which shrinks whenever none of them is nearer and grows
/// again when one is.
double denseDistance(const Gk_BaseSurface3& surface, const Gk_Span& span, const Point& p) {
  constexpr int kCount = 41;
  const KLOVPoint2D spacing(span.uDomain().length() / (kCount - 1), span.vDomain().length() / (kCount - 1));
  double best = kInfinity;
  for (auto [distance, uv] : gridLeasts(surface, span, p, kCount, 3)) {
    KLOVPoint2D step = spacing;
    for (int moves = 0; moves < 10000 && step[0] > 1e-10 * spacing[0]; ++moves) {
      KLOVPoint2D nearest = uv;
      double least = distance;
      for (int di = -1; di <= 1; ++di) {
        for (int dj = -1; dj <= 1; ++dj) {
          const KLOVPoint2D trial = span.stick(uv + KLOVPoint2D(di * step[0], dj * step[1]));
          const double d = surface.eval(trial).DistanceTo(p);
          if (d < least) {
            least = d;
            nearest = trial;
          }
        }
      }
      if (least < distance) {
        uv = nearest;
        distance = least;
        step = KLOVPoint2D(std::min(2 * step[0], spacing[0]), std::min(2 * step[1], spacing[1]));
      } else {
        step *= 0.5;
      }
    }
    best = std::min(best, distance);
  }
  return best;
}

/// A surface built about the origin with coordinates of about 1, and the points to invert, in the same frame.
struct Form {
  std::string name;
  Gk_BaseSurface3Handle surface;
  std::vector<Point> points;

  /// The span over which to search for the foot of a point, once the surface is brought to `size`.
  std::function<Gk_Span(const Point&, double size)> spanFor;

  /// Whether the parameters that a point inverts to are in the surface's ranges.
  std::function<bool(const Point&, const KLOVPoint2D&)> isInRange;
};

/// Scattered inside and outside, far away, and on the surface and just off it.
std::vector<Point> scattered(const Gk_BaseSurface3& surface, const Gk_Span& span, double reach) {
  Random random(7);
  std::vector<Point> points;
  for (int i = 0; i < 30; ++i) points.push_back(random.point(reach));
  for (int i = 0; i < 4; ++i) points.push_back(random.point(30 * reach));
  for (int i = 0; i < 8; ++i) {
    const Point on = surface.eval({random.in(span.uDomain()), random.in(span.vDomain())});
    points.push_back(on);
    points.push_back(on + random.point(i % 2 ? 1e-9 : 1e-3));
  }
  return points;
}

/// On the z axis, and within `near` of it.
void addAlongTheAxis(std::vector<Point>& points, std::initializer_list<double> heights) {
  Random random(11);
  for (const double z : heights) {
    points.emplace_back(0, 0, z);
    for (const double near : {1e-12, 1e-7, 1e-3}) points.push_back(Point(0, 0, z) + random.point(near));
  }
}

/// A cone about the z axis over a base at z = 0, with its apex above, or a cylinder for a half sine of 0.
Form cone(const std::string& name, const Point& major, const Point& minor, double halfCosine, double halfSine,
          double incline) {
  const KLOVEllipseDef3D base({}, major, minor);
  Form form{name, new Gk_Cone3(base, halfCosine, halfSine, incline, halfSine == 0.0), {}, {}, {}};
  const double reach = 2 * std::max(major.Length(), minor.Length());
  form.points = scattered(*form.surface, {{-2, 2}, {-kPi, kPi}}, reach);
  const bool hasApex = halfSine > 0.0 && halfCosine / halfSine < 1e3;
  const double height = hasApex ? major.Length() * halfCosine / halfSine : 1.0;
  addAlongTheAxis(form.points, {-1.5, 0.0, 0.5 * height, height, 1.5 * height, 3 * height});
  if (hasApex) {
    Random random(13);
    for (const double near : {1e-9, 1e-4, 0.1, 1.0}) {
      for (int i = 0; i < 3; ++i) form.points.push_back(Point(0, 0, height) + random.point(near));
    }

    // Both nappes are equally far from the plane of the apex.
    for (const double off : {0.0, 1e-13, -1e-9}) {
      form.points.emplace_back(random.uniform(-reach, reach), random.uniform(-reach, reach), height + off);
    }
  }

  // The foot lies within reach of the base, at a u no larger than that distance over the least speed of a generator.
  // Scaling keeps that speed, so u grows with the size. Over a segment a cylinder does not move with u at all.
  const Gk_Cone3& surface = static_cast<const Gk_Cone3&>(*form.surface);
  double slowest = kInfinity;
  for (int i = 0; i < 360; ++i) {
    slowest = std::min(slowest, (surface.eval({1, i * kPi / 180}) - surface.eval({0, i * kPi / 180})).Length());
  }
  form.spanFor = [slowest, reach](const Point& p, double size) {
    const double u = slowest > 0 ? size * (2 * p.Length() + reach) / slowest : 1.0;
    return Gk_Span({-u, u}, {-kPi, kPi});
  };
  const bool hasNappes = hasApex && halfCosine > 0.0;
  form.isInRange = [hasNappes, height](const Point& p, const KLOVPoint2D& uv) {
    // Beyond the apex the nearest generator comes from the far side of the base, and v lies in [0, 2π].
    const double beyond = hasNappes ? p[2] - height : -1.0;
    const double tolerance = 1e-9 * std::max(1.0, p.Length());
    const Gk_Domain range = beyond > tolerance    ? Gk_Domain(0, 2 * kPi)
                            : beyond < -tolerance ? Gk_Domain(-kPi, kPi)
                                                  : Gk_Domain(-kPi, 2 * kPi);
    return range.isContained(uv[1]);
  };
  return form;
}

Form ellipsoid(const std::string& name, const Point& x, const Point& y, const Point& z) {
  Form form{name, new Gk_Ellipsoid3({}, x, y, z), {}, {}, {}};
  const Gk_Span span({-kPi, kPi}, {-kPi / 2, kPi / 2});
  const double reach = 2 * std::max({x.Length(), y.Length(), z.Length()});
  form.points = scattered(*form.surface, span, reach);
  addAlongTheAxis(form.points, {0.0, 0.3 * z.Length(), 2 * z.Length()});
  for (const Point& axis : {x, y}) {
    form.points.push_back(axis * 0.5);
    form.points.push_back(axis * 2);
  }
  Random random(17);
  for (int i = 0; i < 3; ++i) {
    for (const double off : {0.0, 1e-13}) {
      Point p = random.point(reach);
      p[i] = off;
      form.points.push_back(p);
    }
  }
  form.spanFor = [span](const Point&, double) { return span; };
  form.isInRange = [](const Point&, const KLOVPoint2D& uv) {
    return Gk_Domain(-kPi, kPi).isContained(uv[0]) && Gk_Domain(-kPi / 2, kPi / 2).isContained(uv[1]);
  };
  return form;
}

/// Semi-axes of 1, 0.6 and 1 / ratio, given by axes that each mix all three: the columns of Σ·W, W a turn.
Form mixedEllipsoid(const std::string& name, double ratio) {
  const KLOVAffine3D mixing({2, -1, 3}, 1.1);
  const Point semiAxes(1, 0.6, 1 / ratio);
  const auto axis = [&](int j) {
    const Point column = mixing.GetColumn(j);
    return Point(semiAxes[0] * column[0], semiAxes[1] * column[1], semiAxes[2] * column[2]);
  };
  return ellipsoid(name, axis(0), axis(1), axis(2));
}

/// Two equatorial axes at an angle of 1 / ratio, so that the ellipsoid is about that thin across them.
Form ellipsoidOverNearlyParallelAxes(const std::string& name, double ratio) {
  return ellipsoid(name, {1, 0, 0}, Point(std::cos(1 / ratio), std::sin(1 / ratio), 0) * 0.8, {0.3, 0.4, 0.8});
}

TEST(EllipticForms, InvertNoFartherThanADenseSearchAndInTheirRanges) {
  const Point x(1, 0, 0);
  const Point y(0, 1, 0);
  const Point z(0, 0, 1);
  const std::vector<Form> forms = {
      cone("elliptic cylinder", x * 3, y, 1, 0, 1),
      cone("very flat cylinder", x, y * 1e-3, 1, 0, 2),
      cone("nearly circular cylinder", x, y * (1 + 1e-7), 1, 0, 1),
      cone("cylinder over skewed axes", x * 2, {1.5, 0.5, 0}, 1, 0, -1),
      cone("cylinder with the longer minor axis", x, y * 2, 1, 0, 1),
      cone("cylinder over a segment", x * 2, x, 1, 0, 1),
      cone("elliptic cone", x * 3, y * 1.2, 0.8, 0.6, 2),
      cone("cone over a very flat base", x, y * 1e-3, 0.8, 0.6, 1),
      cone("nearly circular cone", x, y * (1 + 1e-7), 0.8, 0.6, 1),
      cone("narrow cone", x * 2, y, 0.9995, std::sqrt(1 - 0.9995 * 0.9995), 1),
      cone("wide cone", x * 2, y, 0.1, std::sqrt(0.99), 1),
      cone("flat cone", x * 2, y, 0, 1, 1),
      cone("cone without a unit slope", x * 2, y, 0.8, 0.6, -0.5),
      cone("nearly a cylinder", x * 2, y, 1, 1e-9, 1),
      cone("cone over skewed axes", x * 2, {1.5, 0.5, 0}, 0.6, 0.8, 1),
      ellipsoid("triaxial ellipsoid", x * 3, y * 2, z),
      ellipsoid("very flat ellipsoid", x, y * 0.5, z * 1e-3),
      ellipsoid("needle", x * 1e-3, y * 2e-3, z),
      ellipsoid("nearly a sphere", x, y * (1 + 1e-7), z * (1 - 1e-7)),
      ellipsoid("oblate spheroid", x * 2, y * 2, z),
      ellipsoid("left-handed ellipsoid", x * 3, y * 2, -z),
      ellipsoid("oblique ellipsoid", x, x + y * 2, y - z * 3),
      mixedEllipsoid("oblique ellipsoid of axis ratio 1e5", 1e5),
      mixedEllipsoid("oblique ellipsoid of axis ratio 1e8", 1e8),
      ellipsoidOverNearlyParallelAxes("ellipsoid over axes 1e-6 apart", 1e6),
  };
  for (const double size : {1e-3, 1.0, 1e4}) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), Point(3, -4, 5) * size, size);
    for (const Form& form : forms) {
      SCOPED_TRACE(testing::Message() << form.name << " of size " << size);
      const Gk_BaseSurface3Handle surface = form.surface->clone();
      surface->apply(place);
      for (const Point& local : form.points) {
        const Point p = place.mapPoint(local);
        const KLOVPoint2D uv = surface->invert(p);
        EXPECT_TRUE(uv.IsFinite()) << "for " << local;
        if (!uv.IsFinite()) continue;
        EXPECT_TRUE(form.isInRange(local, uv)) << uv << " for " << local;
        const double dense = denseDistance(*surface, form.spanFor(local, size), p);
        ASSERT_TRUE(std::isfinite(dense)) << "for " << local;
        EXPECT_LE(surface->eval(uv).DistanceTo(p), dense + 1e-9 * size) << "for " << local;
      }
    }
  }
}

TEST(EllipticForms, ObliqueEllipsoidsReturnTheirOwnPoints) {
  std::vector<Form> forms;
  for (const double ratio : {1e4, 1e5, 1e6, 1e7, 1e8, 1e10}) {
    const std::string of = " of axis ratio " + std::to_string(ratio);
    forms.push_back(mixedEllipsoid("mixed axes" + of, ratio));
    forms.push_back(ellipsoidOverNearlyParallelAxes("nearly parallel axes" + of, ratio));
  }
  Random random(23);
  for (const double size : {1e-3, 1.0, 1e3}) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), Point(3, -4, 5) * size, size);
    for (const Form& form : forms) {
      const Gk_BaseSurface3Handle surface = form.surface->clone();
      surface->apply(place);
      SCOPED_TRACE(testing::Message() << form.name << " at size " << size);
      int misses = 0;
      double worst = 0.0;
      for (int i = 0; i < 300; ++i) {
        const Point p = surface->eval({random.uniform(-kPi, kPi), random.uniform(-kPi / 2, kPi / 2)});
        const double miss = surface->eval(surface->invert(p)).DistanceTo(p) / size;
        misses += miss > 1e-9;
        worst = std::max(worst, miss);
      }
      EXPECT_EQ(misses, 0) << "worst " << worst;
    }
  }
}

/// Whether `p` − S(uv) is perpendicular to both tangents, up to `tolerance` of their lengths and its own.
testing::AssertionResult isStationary(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, const Point& p,
                                      double tolerance) {
  Gk_Flat3 frame(2);
  Point away = p - surface.eval(uv, &frame);
  away /= std::max({std::abs(away[0]), std::abs(away[1]), std::abs(away[2])});  // Its square may overflow.
  for (const Point& tangent : {frame.uDeriv(), frame.vDeriv()}) {
    if (std::abs(away * tangent) > tolerance * away.Length() * tangent.Length()) {
      return testing::AssertionFailure() << "a tangent at " << uv << " turns "
                                         << away * tangent / away.Length() / tangent.Length();
    }
  }
  return testing::AssertionSuccess();
}

TEST(EllipticForms, PointsFarAwayHaveTheFeetOfTheirDirections) {
  const Point x(1, 0, 0);
  const Point y(0, 1, 0);
  const Point z(0, 0, 1);
  const std::vector<Form> closed = {
      ellipsoid("sphere", x * 2, y * 2, z * 2),
      ellipsoid("triaxial ellipsoid", x * 3, y * 2, z),
      ellipsoid("oblique ellipsoid", x, x + y * 2, y - z * 3),
      mixedEllipsoid("oblique ellipsoid of axis ratio 1e5", 1e5),
      {"torus", new Gk_Torus3(Gk_Torus3Def({}, z, x * 3, 1, true)), {}, {}, {}},
      {"torus that meets itself", new Gk_Torus3(Gk_Torus3Def({}, z, x * 2, 3, true)), {}, {}, {}},
  };
  const std::vector<Form> cylinders = {
      cone("circular cylinder", x * 2, y * 2, 1, 0, 1),
      cone("elliptic cylinder", x * 3, y, 1, 0, 1),
      cone("cylinder over skewed axes", x * 2, {1.5, 0.5, 0}, 1, 0, -1),
  };
  const std::vector<Form> cones = {
      cone("circular cone", x * 2, y * 2, 0.8, 0.6, 1),
      cone("elliptic cone", x * 3, y * 1.2, 0.8, 0.6, 2),
      cone("cone over skewed axes", x * 2, {1.5, 0.5, 0}, 0.6, 0.8, 1),
  };
  Random random(29);
  std::vector<Point> directions;
  for (int i = 0; i < 12; ++i) directions.push_back(random.point(1).Normalize());
  for (const double size : {1e-3, 1.0, 1e3}) {
    const KLOVMorph3D place(KLOVAffine3D({1, 2, -1}, 0.7), Point(3, -4, 5) * size, size);
    const auto placed = [&](const Form& form) {
      Gk_BaseSurface3Handle surface = form.surface->clone();
      surface->apply(place);
      return surface;
    };
    for (const double far : {1e10, 1e160, 1e200, 1e300}) {
      // Seen from far away, a bounded form's nearest point is where its normal runs towards the point.
      for (const Form& form : closed) {
        SCOPED_TRACE(testing::Message() << form.name << " of size " << size << ", " << far << " away");
        const Gk_BaseSurface3Handle surface = placed(form);
        for (const Point& d : directions) {
          const Point p = place.mapPoint({}) + place.mapVector(d) * far;
          const KLOVPoint2D uv = surface->invert(p);
          ASSERT_TRUE(uv.IsFinite()) << "towards " << d;
          EXPECT_TRUE(isStationary(*surface, uv, p, 1e-9)) << "towards " << d;
          EXPECT_GT((surface->eval(uv) - place.mapPoint({})) * place.mapVector(d), 0.0) << "towards " << d;
        }
      }

      // A cylinder's, where its cross-section's normal does. Along the axis, such a point is known only to rounding.
      for (const Form& form : cylinders) {
        SCOPED_TRACE(testing::Message() << form.name << " of size " << size << ", " << far << " away");
        const Gk_BaseSurface3Handle surface = placed(form);
        for (Point d : directions) {
          d[2] = 0;
          const Point across = place.mapVector(d).Normalize();
          const KLOVPoint2D uv = surface->invert(place.mapPoint(z * 0.7) + across * (far * size));
          ASSERT_TRUE(uv.IsFinite()) << "towards " << d;
          Gk_Flat3 frame(2);
          surface->eval({0, uv[1]}, &frame);
          EXPECT_LE(std::abs(across * frame.vDeriv()), 1e-9 * frame.vDeriv().Length()) << "towards " << d;
          EXPECT_GT((frame.location() - place.mapPoint({})) * across, 0.0) << "towards " << d;
        }
      }

      // A cone is the same at every scale about its apex.
      for (const Form& form : cones) {
        SCOPED_TRACE(testing::Message() << form.name << " of size " << size << ", " << far << " away");
        const Gk_BaseSurface3Handle surface = placed(form);
        const Point apex = static_cast<const Gk_Cone3&>(*surface).getApex();
        for (const Point& d : directions) {
          const Point near = apex + place.mapVector(d);
          const double dense = denseDistance(*surface, form.spanFor(place.inverse().mapPoint(near), size), near);
          const Point p = apex + place.mapVector(d) * far;
          const KLOVPoint2D uv = surface->invert(p);
          ASSERT_TRUE(uv.IsFinite()) << "towards " << d;
          EXPECT_LE(((surface->eval(uv) - p) / far).Length(), dense + 1e-9 * size) << "towards " << d;
        }
      }
    }
  }
}

TEST(EllipticForms, PointsWhoseOffsetOverflowsAreReported) {
  const Point centre(-1e308, 0, 0);
  const Point x(1, 0, 0);
  const Point y(0, 1, 0);
  const Point z(0, 0, 1);
  const Named<Gk_BaseSurface3Handle> surfaces[] = {
      {"sphere", new Gk_Ellipsoid3(centre, x, y, z)},
      {"oblique ellipsoid", new Gk_Ellipsoid3(centre, x, x + y * 2, y - z * 3)},
      {"elliptic cylinder", new Gk_Cone3({centre, x * 3, y}, 1, 0, 1, true)},
      {"circular cone", new Gk_Cone3({centre, x, y}, 0.8, 0.6, 1, false)},
      {"elliptic cone", new Gk_Cone3({centre, x * 3, y}, 0.8, 0.6, 1, false)},
  };
  for (const auto& [name, surface] : surfaces) {
    SCOPED_TRACE(name);
    Gk_Flat3 frame(2);
    for (const Point& p : {Point(1e308, 0, 0), Point(1e308, 1e308, -1e308)}) {
      EXPECT_REPORTS(EXPECT_TRUE(surface->invert(p, &frame).IsFinite()));
      EXPECT_TRUE(frame.location().IsFinite());
    }
  }
}

}  // namespace
}  // namespace klov::test
