/*
 * Builds the surfaces the tests run over, each turned, shifted and scaled into general position
 * and paired with a span suited to its shape. `Shapes` places coordinates of about 1 by a single
 * morph, and `bareSurfaces` chooses spans to match those numbers, so a change to a shape may call
 * for a change to its span. `asFace` wraps a case in a face and takes the span through the same
 * map. No state is kept between calls: a new call builds new surfaces.
 */
#include "support/surfaces.h"

#include <cmath>
#include <sstream>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "support/samples.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_nurbssphere.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

namespace klov::test {

namespace {

using Surface = Gk_BaseSurface3Handle;

/// Makes shapes from coordinates of about 1, turned, moved and brought to a size.
class Shapes {
 public:
  // What passes through `_place` already carries the size. Plain lengths that bypass it, such as a
  // tube radius or an offset distance, have to be multiplied by `_size` by hand.
  explicit Shapes(double size)
      : _size(size), _place(KLOVAffine3D({1, 2, 3}, 0.7), KLOVPoint3D(0.3, -0.8, 0.5) * size, size) {}

  KLOVPoint3D point(double x, double y, double z) const { return _place.mapPoint({x, y, z}); }
  KLOVPoint3D vector(double x, double y, double z) const { return _place.mapVector({x, y, z}); }

  Surface plane() const { return new Gk_Plane3(point(0, 0, 0), vector(2, 0, 0), vector(0.5, 1, 0)); }
  // The radius is 2 + 2·sin(halfAngle)·u in units of the size. At 0.4 the apex lies near u =
  // −2.57, well below the −0.5 at which the span used for cones begins; at 0 the sine vanishes and
  // the cone is a cylinder.
  Surface cone(double minor, double halfAngle) const {
    return new Gk_Cone3(base(2, minor), std::cos(halfAngle), std::sin(halfAngle), 2.0 * _size, false);
  }
  Surface ellipsoid(double x, double y, double z) const {
    return new Gk_Ellipsoid3(point(0, 0, 0), vector(x, 0, 0), vector(0, y, 0), vector(0, 0, z));
  }
  Surface stereographic() const { return new Gk_StreoGraphicSphere(point(0, 0, 0), 2.0 * _size, unit(0, 0, 1)); }
  Surface torus(double minor, bool isOuter) const {
    return new Gk_Torus3(Gk_Torus3Def(base(2, 2), minor * _size, isOuter));
  }
  Surface spun(const KLOVCurve3DHandle& profile, const Gk_Domain& domain) const {
    return new Gk_SpunSurface3(Gk_SpunSurface3Def(profile, point(0, 0, 0), unit(0, 0, 1), unit(1, 0, 0), domain));
  }
  Surface swept(const KLOVCurve3DHandle& profile, const Gk_Domain& domain) const {
    return new Gk_SweptSurface3(Gk_SweptSurface3Def(profile, vector(0.4, 2, 0.7), domain));
  }
  // The offset takes its parameters from the face, not from `base`, so a caller that passes a
  // `map` must put its span through the same map.
  Surface offset(const Surface& base, double distance, bool forward = true, const Gk_BiLinMap& map = {}) const {
    const Gk_Surface3Handle face = Gk_Surface3::Create(base, forward, map);
    return new Gk_OffsetSurface3(Gk_OffsetSurface3Def(face, distance * _size));
  }

  /// The profiles lie in the xz plane, clear of the z axis. The line is not of unit speed.
  KLOVCurve3DHandle line() const { return shared(new KLOVLine3D(point(2, 0, 0), vector(0.5, 0, 1)), nullptr); }
  KLOVCurve3DHandle ellipse() const {
    return shared(new KLOVEllipse3D(point(3, 0, 0), vector(1, 0, 0), vector(0, 0, 0.7)), nullptr);
  }

  /// Runs backwards over [−1, 1].
  KLOVCurve3DHandle spline() const {
    KLOVPolygonWeight3D points;
    for (int i = 0; i < 5; ++i) points.add({point(2 + 0.3 * std::sin(1.5 * i), 0, 0.8 * i), 1 + 0.1 * (i % 2), true});
    // Leads from the curve's parameter to the spline's: −1 goes to 1 and 1 to 0, hence the
    // backward run.
    Gk_LinMap map(-0.5, 0.5);
    return shared(new KLOVBSCurve3D(KLOVBSplineDef3D(cubicKnots(), points, false)), &map);
  }

  /// A gently curved rational sheet over the unit square.
  Surface sheet() const {
    KLOVPolynetWeightPoint3D net(5, 5);
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) net[i][j] = {point(i, j, 0.3 * std::sin(i + 0.7 * j)), 1 + 0.05 * (i * j % 3), true};
    }
    return new Gk_BSSurface3(cubicKnots(), cubicKnots(), net, false, false);
  }

  Surface net(const Layout& u, const Layout& v) const {
    Gk_BSSurface3Handle surface = new Gk_BSSurface3(makeNet(u, v, true));
    // The net is placed after it is built, which leaves its knots alone. The factor of 0.2 comes
    // on top of the size.
    surface->apply(KLOVMorph3D(0.2).multiply(_place));
    return surface;
  }

 private:
  static KLOVCurve3DHandle shared(const KLOVBaseCurve3DHandle& curve, Gk_LinMap* map) {
    return KLOVCurve3D::Create(curve, map);
  }
  // Seven knots at degree 3 fit five control points (5 + 3 − 1), the number that both `spline` and
  // `sheet` supply; the counts have to change together.
  static Gk_Partition cubicKnots() {
    const double knots[] = {0, 0, 0, 0.45, 1, 1, 1};
    return {3, knots, 7, false, Gk_Def::FuzzKnot};
  }

  // `vector` scales by the size, so a pure direction has to be brought back to length 1.
  KLOVPoint3D unit(double x, double y, double z) const { return vector(x, y, z).Normalize(); }
  KLOVEllipseDef3D base(double major, double minor) const {
    return {point(0, 0, 0), vector(major, 0, 0), vector(0, minor, 0)};
  }

  double _size;
  KLOVMorph3D _place;
};

// Works on its own copy of the span. Under `reversingMap` a u domain of [−0.5, 1] comes to lie
// between −1 and 2.
Gk_Span mapped(Gk_Span span, const Gk_BiLinMap& map) {
  span.apply(map);
  return span;
}

}  // namespace

Gk_Span spanOf(double uLow, double uHigh, double vLow, double vHigh) { return {{uLow, uHigh}, Gk_Domain(vLow, vHigh)}; }

KLOVEllipseDef3D circle(double radius) { return {{0, 0, 0}, {radius, 0, 0}, {0, radius, 0}}; }

Gk_BiLinMap reversingMap() { return {Gk_LinMap(-2.0, 1.0), Gk_LinMap(0.5, -3.0), false}; }

// With the last argument true, the first map makes u′ out of v and the second v′ out of u: (1,
// 0.5) goes to (2, −2.5).
Gk_BiLinMap crossingMap() { return {Gk_LinMap(2.0, 1.0), Gk_LinMap(-3.0, 0.5), true}; }

std::vector<SurfaceCase> bareSurfaces(double size) {
  const Shapes make(size);
  std::vector<SurfaceCase> cases;
  const auto add = [&](const char* name, const Surface& surface, const Gk_Span& span, double netError = 1e-9) {
    std::ostringstream label;
    label << name << ", size " << size;
    cases.push_back({label.str(), surface, span, size, netError});
  };
  // The span comes from a second, unplaced net of the same layouts; placing moves points, not
  // parameters.
  const auto addNet = [&](const char* name, const Layout& u, const Layout& v) {
    add(name, make.net(u, v), makeNet(u, v, true).span());
  };
  const Gk_Span unitSquare = spanOf(0, 1, 0, 1);
  const Gk_Span band = spanOf(-0.5, 1, 0.3, 5);
  // For spheres and ellipsoids v is the latitude, so −1.1 to 0.9 stays clear of the poles at ±π/2.
  const Gk_Span zone = spanOf(0.3, 5, -1.1, 0.9);
  const Gk_Span arc = spanOf(0.4, 2.6, -0.5, 2);
  const Gk_Span stretch = spanOf(-1, 1, -0.5, 2);

  add("plane", make.plane(), band);
  add("cylinder", make.cone(2, 0), band);
  add("cone", make.cone(2, 0.4), band);
  add("elliptic cone", make.cone(1.2, 0.4), band);
  add("sphere", make.ellipsoid(2, 2, 2), zone);
  add("ellipsoid", make.ellipsoid(3, 2, 1), zone);
  add("stereographic sphere", make.stereographic(), spanOf(-1.5, 2, -0.5, 0.8));
  add("torus", make.torus(0.7, true), spanOf(0.3, 5, -2, 3));
  // The distance from the axis is 2 + 3·cos(v), which is negative between about 2.30 and 3.98. The
  // v domain lies inside that stretch, so it belongs to the inner part and misses both poles.
  add("inner part of a torus", make.torus(3, false), spanOf(0.3, 5, 2.5, 3.8));
  add("spun line", make.spun(make.line(), {-1, 1}), stretch);
  add("spun ellipse", make.spun(make.ellipse(), {0.4, 2.6}), arc);
  add("spun spline", make.spun(make.spline(), {-1, 1}), stretch);
  add("swept line", make.swept(make.line(), {-1, 1}), stretch);
  add("swept ellipse", make.swept(make.ellipse(), {0.4, 2.6}), arc);
  add("swept spline", make.swept(make.spline(), {-1, 1}), stretch);
  add("B-spline sheet", make.sheet(), unitSquare);
  addNet("periodic B-spline", {3, 6, Ends::Periodic}, {2, 3, Ends::Unclamped});
  // The bounds contain `band` with room on the low and high side of both parameters, so the span
  // doesn't touch their edges.
  add("bounded cylinder", new Gk_BoundedSurface3(make.cone(2, 0), spanOf(-1, 2, 0, KLOV2PI)), band);

  add("offset plane, reversed", make.offset(make.plane(), 2, false), band);
  add("offset cone, mapped", make.offset(make.cone(2, 0.4), 0.5, true, reversingMap()), mapped(band, reversingMap()));
  add("offset sphere, left-handed", make.offset(make.ellipsoid(2, 2, -2), 0.5), zone);
  // The distance of 0.2 is less than the tube's 0.7, so the tube doesn't collapse whichever way
  // the offset goes.
  add("offset torus, crossed", make.offset(make.torus(0.7, true), 0.2, false, crossingMap()),
      mapped(zone, crossingMap()));
  add("offset of an offset", make.offset(make.offset(make.cone(2, 0), 0.5, false), 0.2, true, reversingMap()),
      mapped(band, reversingMap()));
  // From here on the nets get looser limits than the default 1e-9, by kind of reference surface.
  add("offset spun line", make.offset(make.spun(make.line(), {-1, 1}), 0.3), stretch, 1e-5);
  add("offset spun ellipse", make.offset(make.spun(make.ellipse(), {0.4, 2.6}), 0.1, false), arc, 1e-4);
  add("offset swept spline", make.offset(make.swept(make.spline(), {-1, 1}), 0.1), stretch, 5e-3);
  add("offset sheet, crossed", make.offset(make.sheet(), 0.2, true, crossingMap()), mapped(unitSquare, crossingMap()),
      5e-3);
  return cases;
}

// The map changes parameters and not points, so the size and the net error carry over while the
// span is mapped.
SurfaceCase asFace(const SurfaceCase& bare, bool forward, const Gk_BiLinMap& map, const std::string& label) {
  return {bare.name + ", " + label, Gk_Surface3::Create(bare.surface, forward, map), mapped(bare.span, map), bare.size,
          bare.netError};
}

std::vector<SurfaceCase> sampleSurfaces() {
  std::vector<SurfaceCase> cases;
  for (const double size : {1e-3, 1.0, 1e4}) {
    for (const SurfaceCase& bare : bareSurfaces(size)) cases.push_back(bare);
    // The surfaces are built afresh for each group, because a base has one face: wrapping the bare
    // ones, or one batch twice, would make cases share it.
    for (const SurfaceCase& bare : bareSurfaces(size))
      cases.push_back(asFace(bare, false, reversingMap(), "reversing"));
    for (const SurfaceCase& bare : bareSurfaces(size)) cases.push_back(asFace(bare, true, crossingMap(), "crossing"));
  }
  return cases;
}

// `count` must be at least 2, since 1 would divide zero by zero. The points run through v first; a
// count of 3 takes the shares 0, 0.5 and 1 of each domain.
std::vector<KLOVPoint2D> gridOver(const Gk_Span& span, int count) {
  std::vector<KLOVPoint2D> grid;
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      grid.emplace_back(span.uDomain().locate(i / (count - 1.0)), span.vDomain().locate(j / (count - 1.0)));
    }
  }
  return grid;
}

// Measures the point that `invert` chose, so the result exceeds the true distance where that point
// is not the nearest.
double distanceTo(const Gk_BaseSurface3& surface, const KLOVPoint3D& p) {
  return surface.eval(surface.invert(p)).DistanceTo(p);
}

}  // namespace klov::test
