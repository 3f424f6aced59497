#pragma once

#include "base/KLOVMorph.h"
#include "bspline/gk_bilinmap.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_approxinfo.h"
#include "surfaces/gk_surfacetype.h"

class Gk_BaseSurface3;
class Gk_BSSurface3Def;
class Gk_Cone3Def;
class Gk_Ellipsoid3Def;
class Gk_OffsetSurface3Def;
class Gk_Plane3Def;
class Gk_SpunSurface3Def;
class Gk_SweptSurface3Def;
class Gk_Torus3Def;
class KLOVConstRadiusRBBlendDef;
class KLOVConstRadiusRBBlendDefFromFillet;

/// The visitor of surface definitions. On its way through faces it gathers their maps and senses, so a handler sees
/// the innermost definition with the whole way from that definition's parameters to the caller's.
///
/// The caller makes a visitor for one `traverse`, on one thread.
class KLOV_GEOMETRY_API Gk_SurfaceCallback3 {
 public:
  Gk_SurfaceCallback3() = default;
  Gk_SurfaceCallback3(const Gk_Span& span, double tolerance, const KLOVMorph3D& morph)
      : _morph(morph), _span(span), _tolerance(tolerance) {}
  Gk_SurfaceCallback3(const Gk_SurfaceCallback3&) = default;
  Gk_SurfaceCallback3& operator=(const Gk_SurfaceCallback3&) = default;
  virtual ~Gk_SurfaceCallback3();

  /// The two blend handlers do nothing by default.
  virtual void doCallback(const KLOVConstRadiusRBBlendDefFromFillet& def, bool forward);
  virtual void doCallback(const KLOVConstRadiusRBBlendDef& def, bool forward);
  virtual void doCallback(const Gk_OffsetSurface3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_SweptSurface3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_SpunSurface3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_Torus3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_Cone3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_Ellipsoid3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_BSSurface3Def& def, bool forward) = 0;
  virtual void doCallback(const Gk_Plane3Def& def, bool forward) = 0;

  /// For a surface without a definition type: converts it over the visitor's span, takes the net's span for its own,
  /// and calls the B-spline handler. Nothing for a null surface.
  virtual void doDefaultCallback(const Gk_BaseSurface3* surface);

  /// Passes through a face: `map` runs before the maps gathered so far, and a reversed face toggles the sense.
  void apply(const Gk_BiLinMap& map, bool forward);

  /// From the visited definition's parameters to the caller's.
  const Gk_BiLinMap& getMap() const { return _map; }
  bool isForward() const { return _forward; }

  /// The rectangle of interest in the caller's parameters, and in those of the visited definition.
  const Gk_Span& getSpan() const { return _span; }
  Gk_Span getSpanAtThisLevel() const;
  void setSpanAtThisLevel(const Gk_Span& span);

  /// The record of the conversion that `doDefaultCallback` asked for.
  Gk_SurfApproxInfoHandle getApproxInfo() const { return _approxInfo; }
  Gk_SurfApproxInfoHandle* referenceApproxInfo() { return &_approxInfo; }

 protected:
  KLOVMorph3D _morph;
  Gk_BiLinMap _map;
  Gk_Span _span;
  double _tolerance = 0.0;
  Gk_SurfApproxInfoHandle _approxInfo;
  bool _forward = true;
};

/// Records the kind of the visited definition. A cylinder counts as a cone.
class KLOV_GEOMETRY_API Gk_SurfaceType3Callback : public Gk_SurfaceCallback3 {
 public:
  Gk_SurfaceType3Callback() : Gk_SurfaceCallback3({}, -1.0, {}) {}

  void doCallback(const KLOVConstRadiusRBBlendDefFromFillet& def, bool forward) override;
  void doCallback(const KLOVConstRadiusRBBlendDef& def, bool forward) override;
  void doCallback(const Gk_OffsetSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SweptSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SpunSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Torus3Def& def, bool forward) override;
  void doCallback(const Gk_Cone3Def& def, bool forward) override;
  void doCallback(const Gk_Ellipsoid3Def& def, bool forward) override;
  void doCallback(const Gk_BSSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Plane3Def& def, bool forward) override;
  void doDefaultCallback(const Gk_BaseSurface3* surface) override;

  Gk_SurfaceType3 type;
};
