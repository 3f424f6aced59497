#pragma once

#include "base/gk_domain.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVSnapper.h"
#include "polynomial/glib_conic.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"

// `ConstructCurve` makes the curve in space that a parameter curve traces on a surface. The result is a new, registered
// curve, which its handle keeps alive and which shares nothing with the arguments. `domain`, if not null, receives its
// parameter range, or [0, 0] with an empty handle.
//
// On a plane the result is exact. Elsewhere the image is sampled over the parameter curve's domain, each sample goes
// through `snapper` once, and those closer than max(`tolerance`, `Gk_Def::FuzzPos`) to the last one kept are dropped,
// even the final one. The result is the cubic through the rest, by chord length, over the parameter curve's domain.
// The counts below are the least: samples are added, by halving whole spans of the parameter curve, until the cubic
// lies within max(`tolerance`, `Gk_Def::FuzzPos`, 1e-9 of the image's length) of the image, moved as the snapper moved
// the samples on either side. The cubic turns a corner where the parameter curve has a knot of full multiplicity and,
// on a net, where it crosses a knot line of full multiplicity; it is smooth elsewhere. Needing more than 16,384 added
// samples (or four times the counts below, where that is more), or a miss that four halvings have not halved, as where
// the image is not smooth, is a failed check, and gives the cubic as it is. The handle is empty for a degenerate
// domain, for an image within `GLIB_Shared::GetZero()` of one point, and if only one sample is kept.
//
// A definition that is not well formed, an image that is not finite and a tolerance that is NaN are a failed check and
// give the empty handle. Any number of threads may call in, each with a snapper of its own.

/// Takes 9 samples a span of a curve of degree 1, and otherwise 10. A span that turns more than once about the axis
/// takes enough to advance by at most π/4 at a time; needing over 65,536 more (8,000 turns) is a failed check. The
/// snapper keeps the controller it has.
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Cone3Def& cone,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Ellipsoid3Def& ellipsoid,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_SpunSurface3Def& spun,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);

/// Takes as many samples a span as the curve's degree times the sum of the net's, and at most 10. It snaps with a
/// default controller and leaves the snapper with none.
///
/// Throws `Gk_Exception` "Knot multiplicity is greater than Degree" if the samples crowd so closely, for the length of
/// the curve, that more than three of the cubic's knots fall together.
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const KLOVBSplineNetDef3D& net,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);

/// The B-spline with the curve's knots and weights and its control points mapped and snapped; for two control points,
/// the line from the first at unit speed, over [0, their distance]. It snaps with a default controller and leaves the
/// snapper with none. The tolerance is not used.
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve, const Gk_Plane3Def& plane,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);

/// The curve midway between two images, over the domain of `curve1`. The image that takes fewer samples, or else the
/// first, is sampled as on one net; each sample and its nearest point on the other image are snapped and averaged. The
/// search for each nearest point begins where those of the neighbouring samples ended, so that it follows one leg of
/// the other image where it passes near itself. The midway curve is no surer than half the widest gap between the
/// images at the first samples, so where that is wider than the tolerance, as between images of one edge it is not,
/// the cubic is held to it instead. It snaps with a default controller and always leaves the snapper with none.
KLOV_GEOMETRY_API KLOVCurve3DHandle ConstructCurve(const KLOVBSplineDef2D& curve1, const KLOVBSplineNetDef3D& net1,
                                                   const KLOVBSplineDef2D& curve2, const KLOVBSplineNetDef3D& net2,
                                                   KLOVSnapper3D& snapper, double tolerance, Gk_Domain* domain);
