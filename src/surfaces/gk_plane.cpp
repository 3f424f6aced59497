/*
 * Evaluates a plane as a root point plus multiples of two axes, and takes space points back to
 * those parameters. Evaluation and inversion are the base for the rest: snapping runs one after
 * the other, and the bilinear net takes its corners from evaluation. Moving the plane transforms
 * the root and axes themselves, so results computed earlier do not follow.
 */
#include "surfaces/gk_plane.h"

#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"

using klov::detail::check;

// With a null plane the constructor stops before pushing any direction, and snapPoint then returns
// false.
KLOVPlaneSnapper3D::KLOVPlaneSnapper3D(const Gk_Plane3* plane) : _plane(plane) {
  if (!check(plane != nullptr)) return;
  for (const KLOVPoint3D& direction : {plane->uAxis().Normalize(), plane->vAxis().Normalize(), plane->normal()}) {
    push(new KLOVUnitVectorSnapper3D(direction));
  }
}

bool KLOVPlaneSnapper3D::snapPoint(KLOVPoint3D* point) {
  return _plane && point && snapOnto(_plane->eval(_plane->invert(*point)), point);
}

// The initializer of _vAxis reads _uAxis, so _uAxis must stay declared first. The product of
// `normal` with a perpendicular unit vector keeps its length: a normal of (0, 0, 2) gives a v axis
// of length 2.
Gk_Plane3Def::Gk_Plane3Def(const KLOVPoint3D& root, const KLOVPoint3D& normal)
    : _rootPoint(root), _uAxis(normal.Orthogonalize()), _vAxis(KLOVPoint3D::VectorProduct(normal, _uAxis)) {}

KLOVMorph3D Gk_Plane3Def::fetchMorph() const {
  KLOVAffine3D axes;
  axes.SetColumn(0, _uAxis);
  axes.SetColumn(1, _vAxis);
  axes.SetColumn(2, normal());
  return {axes, _rootPoint, 1.0};
}

// The root moves as a point and the axes as vectors, so the translation reaches the root alone.
void Gk_Plane3Def::apply(const KLOVMorph3D& morph) {
  _rootPoint.Transform(morph, false);
  _uAxis.Transform(morph, true);
  _vAxis.Transform(morph, true);
}

void Gk_Plane3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Plane");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("RootPoint: ", _rootPoint);
  out.line("U-Axis: ", _uAxis);
  out.line("V-Axis: ", _vAxis);
}

Gk_BaseSurface3Handle Gk_Plane3::clone() const { return new Gk_Plane3(*this); }

KLOVPoint3D Gk_Plane3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const KLOVPoint3D point = rootPoint() + uAxis() * uv[0] + vAxis() * uv[1];
  if (frame) frame->reset(point, uAxis(), vAxis());
  return point;
}

KLOVPoint2D Gk_Plane3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  KLOVPoint2D uv = klov::detail::coordinatesAlong(uAxis(), vAxis(), p - rootPoint());
  // The fallback comes before the frame is filled, so the frame and the returned parameters
  // describe the same place.
  if (!check(uv.IsFinite())) uv = {};
  if (frame) eval(uv, frame);
  return uv;
}

KLOVBSplineNetDef3D Gk_Plane3::bspline(const Gk_Span& span, const Gk_ApproxInfo*,
                                       Gk_SurfApproxInfoHandle* record) const {
  if (!check(span.isProper())) return {};
  const Gk_Partition u = Gk_Partition::oneSpan(1, span.uDomain());
  const Gk_Partition v = Gk_Partition::oneSpan(1, span.vDomain());
  if (!check(u.supports(2) && v.supports(2))) return {};

  KLOVPolynetWeightPoint3D corners(2, 2);
  // Rows run along u and columns along v: for u in [0, 2] and v in [0, 3], corners[1][0] is the
  // plane's point at (2, 0).
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) corners[i][j] = KLOVWeightPoint3D(eval({u.brk(i), v.brk(j)}), 1.0, true);
  }
  klov::detail::recordNet(record, span, span, Gk_ApproxInfo::NonRational);
  return {u, v, corners, false, false};
}

KLOVResult Gk_Plane3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_Plane3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVSnapper3D* Gk_Plane3::getSnapper() const { return new KLOVPlaneSnapper3D(this); }
