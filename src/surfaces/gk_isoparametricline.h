#pragma once

#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurve.h"
#include "surfaces/gk_surface.h"
#include "surfaces/gk_surfcallback.h"

/// The exact iso-parameter curves of a face, at values of the face's own parameters: `isoU(u)` is the curve on which u
/// is constant. Any number of threads may ask while none changes the face.
///
/// Each curve is new and registered, and keeps the parameter that is natural to it, whatever the face's map. The handle
/// is empty for a blend and where the curve would be a point (see gk_isoparamcurves.h); after a failed check also for
/// an offset surface, a missing face and a value that is not finite.
class KLOV_GEOMETRY_API Gk_IsoParametricLine {
 public:
  explicit Gk_IsoParametricLine(const Gk_Surface3Handle& surface) : _surface(surface) {}

  KLOVCurve3DHandle isoU(double u) const { return curveAt(u, true); }
  KLOVCurve3DHandle isoV(double v) const { return curveAt(v, false); }

  Gk_Surface3Handle getSurface() const { return _surface; }

 private:
  KLOVCurve3DHandle curveAt(double value, bool isU) const;

  Gk_Surface3Handle _surface;
};

/// Makes one iso-parameter curve of the surface that it is sent into, as `Gk_IsoParametricLine` describes them.
class KLOV_GEOMETRY_API Gk_IsoParamLineCallback : public Gk_SurfaceCallback3 {
 public:
  /// Which parameter the result has.
  enum class Parameter {
    OfCurve,   ///< The one that is natural to the curve.
    OfSurface  ///< The one that varies along it, of the surface that the visitor is sent into.
  };

  /// For the curve on which u, or else v, has the given value.
  Gk_IsoParamLineCallback(double value, bool isU, Parameter parameter = Parameter::OfCurve)
      : _value(value), _isU(isU), _parameter(parameter) {}

  using Gk_SurfaceCallback3::doCallback;
  void doCallback(const Gk_OffsetSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SweptSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SpunSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Torus3Def& def, bool forward) override;
  void doCallback(const Gk_Cone3Def& def, bool forward) override;
  void doCallback(const Gk_Ellipsoid3Def& def, bool forward) override;
  void doCallback(const Gk_BSSurface3Def& def, bool forward) override;
  void doCallback(const Gk_Plane3Def& def, bool forward) override;

  KLOVCurve3DHandle getResult() const { return _result; }

  /// A value of the constant parameter as the visited definition sees it, in its other direction if the map crosses.
  double mapToDefParam(double value) const { return mapFromDefinition(_isU).invert(value); }

 private:
  /// The map that gives the caller's u, or else v, from the one parameter of the definition that it depends on.
  Gk_LinMap mapFromDefinition(bool toU) const;

  template <class Surface>
  void build(const Surface& surface);

  double _value;
  bool _isU;
  Parameter _parameter;
  KLOVCurve3DHandle _result;
};
