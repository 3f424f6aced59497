#pragma once

#include <cmath>

#include "base/gk_linmap.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVCurveCallback.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"

// The exact iso-parameter curves of each kind of surface. `isoU(u)` holds u constant and runs in v; `isoV(v)` runs in
// u. Every curve is new and shares nothing with its surface. A missing surface, or a parameter that is not finite or is
// so far out that the curve's points would not be, is a failed check and gives an empty handle. Any number of threads
// may ask while none changes the surface.

namespace klov::detail {

struct IsoCurve {
  KLOVBaseCurve3DHandle curve;  ///< Empty if there is none.
  Gk_LinMap parameter = {};     ///< From the surface parameter that varies to the curve's own.
};

/// The curve on which u, or else v, has the given value.
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_Plane3& plane, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_Cone3& cone, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_Ellipsoid3& ellipsoid, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_Torus3& torus, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_SpunSurface3& spun, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const Gk_SweptSurface3& swept, bool isU, double value);
KLOV_GEOMETRY_API IsoCurve isoCurve(const KLOVBSplineNetDef3D& net, bool isU, double value);

/// The same as the class of curve that it is known to be.
template <class Curve, class Surface>
KLOVHandle<Curve> typedIsoCurve(const Surface* surface, bool isU, double value) {
  if (!check(surface && std::isfinite(value))) return {};
  return static_cast<Curve*>(isoCurve(*surface, isU, value).curve.get());
}

/// Keeps a surface alive and makes its iso-parameter curves.
template <class Surface, class UCurve, class VCurve>
class IsoParamLine {
 public:
  explicit IsoParamLine(KLOVHandle<Surface> surface) : _surface(surface) {}

  KLOVHandle<UCurve> isoU(double u) const { return typedIsoCurve<UCurve>(_surface.get(), true, u); }
  KLOVHandle<VCurve> isoV(double v) const { return typedIsoCurve<VCurve>(_surface.get(), false, v); }

 private:
  KLOVHandle<Surface> _surface;
};

}  // namespace klov::detail

/// Lines whose directions are the plane's axes.
class KLOV_GEOMETRY_API Gk_PlaneIsoParamLine : public klov::detail::IsoParamLine<Gk_Plane3, KLOVLine3D, KLOVLine3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// Cross-sections, of which the apex has none, and generators with a unit direction.
class KLOV_GEOMETRY_API Gk_ConeIsoParamLine : public klov::detail::IsoParamLine<Gk_Cone3, KLOVEllipse3D, KLOVLine3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// Meridians, and parallels, of which a pole has none. Each ellipse starts on its longer axis, so its parameter may be
/// a quarter turn from the surface's.
class KLOV_GEOMETRY_API Gk_EllipsoidIsoParamLine
    : public klov::detail::IsoParamLine<Gk_Ellipsoid3, KLOVEllipse3D, KLOVEllipse3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// Circles around the tube, and circles about the axis.
class KLOV_GEOMETRY_API Gk_TorusIsoParamLine
    : public klov::detail::IsoParamLine<Gk_Torus3, KLOVEllipse3D, KLOVEllipse3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// Circles, of which a point on the axis has none, and turned copies of the profile; see `Gk_IsoParamCurveCallback`.
class KLOV_GEOMETRY_API Gk_SpunSurfaceIsoParamLine
    : public klov::detail::IsoParamLine<Gk_SpunSurface3, KLOVEllipse3D, KLOVCurve3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// Lines with a unit direction, and moved copies of the curve; see `Gk_IsoParamCurveCallback`.
class KLOV_GEOMETRY_API Gk_SweptSurfaceIsoParamLine
    : public klov::detail::IsoParamLine<Gk_SweptSurface3, KLOVLine3D, KLOVCurve3D> {
 public:
  using IsoParamLine::IsoParamLine;
};

/// B-spline curves over the net's own knots; none where the net collapses to a point. It shares the net's arrays.
class KLOV_GEOMETRY_API Gk_BSurfIsoParamline {
 public:
  explicit Gk_BSurfIsoParamline(const KLOVBSplineNetDef3D& net) : _net(net) {}

  KLOVBSCurve3DHandle isoU(double u) const { return klov::detail::typedIsoCurve<KLOVBSCurve3D>(&_net, true, u); }
  KLOVBSCurve3DHandle isoV(double v) const { return klov::detail::typedIsoCurve<KLOVBSCurve3D>(&_net, false, v); }

 private:
  KLOVBSplineNetDef3D _net;
};

/// Makes a registered copy of the visited line, ellipse or B-spline, transformed by the visitor's morph and with the
/// parameter map that the visitor gathered. Any other curve is a failed check. It serves one thread at a time.
class KLOV_GEOMETRY_API Gk_IsoParamCurveCallback : public KLOVCurveCallback3D {
 public:
  using KLOVCurveCallback3D::doCallback;
  using KLOVCurveCallback3D::KLOVCurveCallback3D;
  explicit Gk_IsoParamCurveCallback(const KLOVCurveCallback3D& base) : KLOVCurveCallback3D(base) {}

  void doCallback(const KLOVBSCurveDef3D& def) override;
  void doCallback(const KLOVEllipseDef3D& def) override;
  void doCallback(const KLOVLineDef3D& def) override;

  /// Empty unless the visit made a defined curve.
  KLOVCurve3DHandle getResult() const;

 private:
  void keep(KLOVBaseCurve3DHandle copy, bool isPeriodic);

  KLOVCurve3DHandle _result;
};
