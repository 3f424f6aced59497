/*
 * Builds a bare surface of a drawn kind, then may wrap it up to four deep in faces, bounds and
 * offsets. Profiles for swept and spun surfaces come from the shared curves of damaged_curves, and
 * nets from DamagedFile. Purely random numbers would seldom give round, conical or touching
 * shapes, so several builders derive some values from others. Empty handles are put in on purpose
 * as profiles and as inner surfaces, and the helpers here check for them or use the handle that is
 * known to be filled.
 */
#include "damaged_surfaces.h"

#include <cmath>

#include "damaged_curves.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_nurbssphere.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

namespace klov::fuzz {
namespace {

/// Random axes would hardly ever make a circle or a sphere.
Gk_Ellipsoid3Def axes(DamagedFile& file) {
  const KLOVPoint3D centre = file.point<3>();
  const KLOVPoint3D x = file.point<3>();
  if (file.choice(3) == 0) return {centre, x, file.point<3>(), file.point<3>()};
  const KLOVPoint3D across = x.Orthogonalize();
  // If across has unit length, this product is as long as x, so an x of length 5 gives three
  // half-axes of 5, a sphere.
  return {centre, x, across * x.Length(), KLOVPoint3D::VectorProduct(x, across)};
}

KLOVEllipseDef3D ellipse(DamagedFile& file) {
  const Gk_Ellipsoid3Def around = axes(file);
  return {around.cen(), around.X(), around.Y()};
}

Gk_Cone3Def cone(DamagedFile& file) {
  if (file.choice(4) == 0) return {ellipse(file), file.real(), file.real(), file.real(), file.flag()};
  // Gives 0, 22.5, 45, 67.5 or 90 degrees, so a cylinder and a flat disc are among the results.
  // Taking both numbers from one angle keeps their squares adding up to 1.
  const double halfAngle = file.choice(5) * Gk_Def::KLOVPI / 8;
  return {ellipse(file), std::cos(halfAngle), std::sin(halfAngle), file.real(), false};
}

// One draw in 32 gives an empty handle, so callers must test it before they look inside.
KLOVCurve3DHandle profile(DamagedFile& file) {
  return file.choice(32) == 0 ? KLOVCurve3DHandle() : damagedSharedCurve(file);
}

Gk_Domain partOf(const KLOVCurve3DHandle& curve, DamagedFile& file) {
  return file.domain(curve.IsValid() ? curve->principalRange() : Gk_Domain());
}

/// A net whose control points all lie at one place, its first, as a file may hold a point for a face, or all but one
/// of them, which leaves a surface along a line: without a normal, which offsets and their searches must see through.
KLOVBSplineNetDef3D collapsedNet(DamagedFile& file) {
  KLOVBSplineNetDef3D net = file.net();
  // The first point and the choice among count points below both need a net that is not empty.
  if (net.uSize() == 0 || net.vSize() == 0 || net.controlNet()[0].size() == 0) return net;
  const KLOVPoint3D place = net.controlPoint(0, 0).GetCoords();
  const int count = static_cast<int>(net.controlNet().size() * net.controlNet()[0].size());
  // No index equals -1, so without the flag every point moves. A lone index of 0 picks the place
  // itself, and the net collapses just the same. Where a row is shorter than the first, the index
  // may lie past the last point, with the same result.
  const int lone = file.flag() ? file.choice(count) : -1;
  int k = 0;
  for (KLOVPolygonWeight3D& row : net.controlNet()) {
    for (KLOVWeightPoint3D& point : row) {
      if (k++ != lone) point = {place, point.GetWeight(), true};
    }
  }
  return net;
}

Gk_BaseSurface3Handle bareSurface(DamagedFile& file) {
  // Values 5 and 6 both give spun surfaces, and 9 and 10 plain nets, so these two kinds come up
  // twice as often as a plane.
  switch (file.choice(11)) {
    case 0:
      return new Gk_Plane3{file.point<3>(), file.point<3>(), file.point<3>()};
    case 1:
      return new Gk_Cone3(cone(file));
    case 2:
      return new Gk_Ellipsoid3(axes(file));
    case 3:
      return new Gk_StreoGraphicSphere{file.point<3>(), file.real(), file.point<3>()};
    case 4:
      return new Gk_Torus3(Gk_Torus3Def{ellipse(file), file.real(), file.flag()});
    case 5:
    case 6:
      return damagedSpunSurface(file);
    case 7: {
      const KLOVCurve3DHandle curve = profile(file);
      return new Gk_SweptSurface3{curve, file.point<3>(), partOf(curve, file)};
    }
    case 8:
      return new Gk_BSSurface3(collapsedNet(file));
    default:
      return new Gk_BSSurface3(file.net());
  }
}

Gk_Surface3Handle faceOf(const Gk_BaseSurface3Handle& base, DamagedFile& file) {
  // Read before the call, since C++ leaves the order in which arguments are evaluated open and the
  // map reads from the stream too.
  const bool forward = file.flag();
  return Gk_Surface3::Create(base, forward, file.flag() ? file.biLinMap() : Gk_BiLinMap());
}

Gk_BaseSurface3Handle wrapped(const Gk_BaseSurface3Handle& inner, DamagedFile& file) {
  const int kind = file.choice(4);
  if (kind == 0) return faceOf(inner, file);
  const Gk_BaseSurface3Handle base = file.choice(32) == 0 ? Gk_BaseSurface3Handle() : inner;
  // The span is taken from inner, which is filled even when base was made empty.
  if (kind == 1) return new Gk_BoundedSurface3(base, file.span(usualSpan(*inner)));
  return new Gk_OffsetSurface3(base, file.real());
}

}  // namespace

Gk_BaseSurface3Handle damagedSurface(DamagedFile& file) {
  Gk_BaseSurface3Handle surface = bareSurface(file);
  // Each layer needs another set flag, so about one surface in 16 gets all four.
  for (int depth = 0; depth < 4 && file.flag(); ++depth) surface = wrapped(surface, file);
  return surface;
}

Gk_Surface3Handle damagedFace(DamagedFile& file) { return faceOf(damagedSurface(file), file); }

Gk_SpunSurface3Handle damagedSpunSurface(DamagedFile& file) {
  const KLOVCurve3DHandle curve = profile(file);
  KLOVPoint3D root = file.point<3>();
  KLOVPoint3D direction = file.point<3>();
  // A random axis would hardly ever meet the profile, or lie in a plane with it.
  if (curve.IsValid() && file.flag()) {
    root = curve->eval(file.parameter(curve->principalRange()), nullptr);
    // The axis becomes a chord of the profile, and so lies in the plane of a flat one. Two equal
    // parameters give a zero direction.
    if (file.flag()) direction = curve->eval(file.parameter(curve->principalRange()), nullptr) - root;
  }
  return new Gk_SpunSurface3{curve, root, direction, file.point<3>(), partOf(curve, file)};
}

Gk_Span usualSpan(const Gk_BaseSurface3& surface) {
  if (const auto* net = dynamic_cast<const Gk_BSSurface3*>(&surface)) return net->defSpan();
  // Stands in for a range that is not set, so that parameters can still be drawn within finite
  // bounds.
  const auto orAroundZero = [](const Gk_Domain& range) { return range.isSet() ? range : Gk_Domain(-2.0, 2.0); };
  return {orAroundZero(surface.uPrincipalRange()), orAroundZero(surface.vPrincipalRange())};
}

}  // namespace klov::fuzz
