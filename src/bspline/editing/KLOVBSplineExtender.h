#pragma once

#include "base/gk_domain.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/editing/KLOVBSpline.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"

/// Lengthens or shortens a curve to a requested domain. Results are independent and the source never changes, so
/// threads may share an extender.
///
/// Both operations answer true even if there was nothing to do, as for an empty curve or an unset domain.
class KLOV_GEOMETRY_API KLOVBSpline3DExtender {
 public:
  explicit KLOVBSpline3DExtender(const KLOVBSpline3D& curve) : _curve(curve) {}

  /// Continues the end polynomials to each end of `domain` that lies beyond the curve; never shortens. A curve that
  /// grows is open, and clamped where it grew. An end too far away to reach is a failed check and gives false.
  bool Extend(const Gk_Domain& domain, KLOVBSpline3D& result) const;

  /// Cuts off what lies outside `domain`; never lengthens. False, with an empty result, if nothing would be left.
  bool Trim(const Gk_Domain& domain, KLOVBSpline3D& result) const;

 private:
  KLOVBSpline3D _curve;
};

/// The same for a surface. Results are independent and open in both directions. Where an operation answers false it
/// leaves `net` as it was.
class KLOV_GEOMETRY_API KLOVBSplineSurfExtender {
 public:
  explicit KLOVBSplineSurfExtender(const KLOVBSplineNetDef3D& surface) : _surface(surface) {}

  /// These replace `net` by its own extension or part, and do not look at the extender's surface.
  bool ExtendU(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const;
  bool ExtendV(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const;
  bool TrimU(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const;
  bool TrimV(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const;

  /// These replace `net` by the extension or part of the extender's surface.
  bool ExtendUV(const Gk_Span& span, KLOVBSplineNetDef3D& net) const;
  bool TrimUV(const Gk_Span& span, KLOVBSplineNetDef3D& net) const;

 private:
  KLOVBSplineNetDef3D _surface;
};
