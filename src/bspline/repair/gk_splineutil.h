#pragma once

#include "base/KLOVPoint.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"

/// Repairs of control points. Each result shares nothing with its input, which is only read.
struct KLOV_GEOMETRY_API Gk_SplineUtil {
  /// Pulls each run of consecutive coincident control points apart, by 0, 1, 2, … times `tolerance` towards the point
  /// after it, or before it at the end of the polygon. Weights stay. A curve that is one run comes back unchanged.
  static KLOVBSplineDef2D correctCrvCoincidentVertices(const KLOVBSplineDef2D& curve, double tolerance);
  static KLOVBSplineDef3D correctCrvCoincidentVertices(const KLOVBSplineDef3D& curve, double tolerance);

  /// The same along every row and then along every column. A surface with a pole comes back unchanged.
  static KLOVBSplineNetDef3D correctSrfCoincidentVertices(const KLOVBSplineNetDef3D& surface, double tolerance);

  /// Closes each periodic direction by copying its last row or column onto its first; where the seam is not clamped,
  /// all the last ones that repeat the first.
  static KLOVBSplineNetDef3D correctSrfClosure(const KLOVBSplineNetDef3D& surface);

  /// Whether two points are at most `tolerance` apart.
  static bool same_vector(const KLOVPoint2D& a, const KLOVPoint2D& b, double tolerance);
  static bool same_vector(const KLOVPoint3D& a, const KLOVPoint3D& b, double tolerance);
};
