#pragma once

#include "base/KLOVMorph.h"
#include "base/gk_domain.h"
#include "base/gk_linmap.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurveFwd.h"
#include "curves/KLOVCurveType.h"

// A curve's `traverse` shows its definition to a visitor, which must copy what it wants to keep. A visitor serves one
// thread at a time.

namespace klov::detail {

/// What every curve visitor carries along.
template <int N>
class CurveVisit {
 public:
  CurveVisit() = default;
  CurveVisit(const Gk_Domain& domain, double tolerance, const KLOVMorph<N>& morph)
      : _morph(morph), _domain(domain), _tolerance(tolerance) {}
  CurveVisit(const CurveVisit&) = default;
  CurveVisit& operator=(const CurveVisit&) = default;
  virtual ~CurveVisit() = default;

  /// Takes in the parameter map of a shared curve on the way to the definition.
  void apply(const Gk_LinMap& map) { _map.compose(map, N == 3); }

  /// The product of the maps taken in so far. It runs as a shared curve's does: in space from the visited curve's
  /// parameter to the definition's, in the plane the other way.
  const Gk_LinMap& getMap() const { return _map; }
  const Gk_Domain& getDomain() const { return _domain; }

 protected:
  KLOVMorph<N> _morph;
  Gk_LinMap _map;
  Gk_Domain _domain;
  double _tolerance = -1.0;
};

}  // namespace klov::detail

/// The visitor of curves in space. A handler that is reached without being overridden reports a failed check.
class KLOV_GEOMETRY_API KLOVCurveCallback3D : public klov::detail::CurveVisit<3> {
 public:
  using CurveVisit::CurveVisit;

  virtual void doCallback(const KLOVSPCurveDef3D& def);
  virtual void doCallback(const KLOVIntersectionCurveDef3D& def);
  virtual void doCallback(const KLOVBSCurveDef3D& def);
  virtual void doCallback(const KLOVEllipseDef3D& def);
  virtual void doCallback(const KLOVLineDef3D& def);

  /// For a curve whose definition has no handler.
  virtual void doDefaultCallback(const KLOVBaseCurve3D* curve);
};

/// The visitor of curves in the plane. A `doCallback` that is reached without being overridden reports a failed check.
class KLOV_GEOMETRY_API KLOVCurveCallback2D : public klov::detail::CurveVisit<2> {
 public:
  using CurveVisit::CurveVisit;

  virtual void doCallback(const KLOVBSCurveDef2D& def);
  virtual void doCallback(const KLOVEllipseDef2D& def);
  virtual void doCallback(const KLOVLineDef2D& def);

  /// For a curve whose definition has no handler: visits its B-spline form over the visitor's domain, which then
  /// becomes that form's.
  virtual void doDefaultCallback(const KLOVBaseCurve2D* curve);
};

/// Records the kind of the visited curve, for `getType()`.
class KLOV_GEOMETRY_API KLOVCurveTypeCallback3D : public KLOVCurveType, public KLOVCurveCallback3D {
 public:
  void doCallback(const KLOVSPCurveDef3D&) override { setType(SPCurve); }
  void doCallback(const KLOVIntersectionCurveDef3D&) override { setType(Intersection); }
  void doCallback(const KLOVBSCurveDef3D&) override { setType(BSpline); }
  void doCallback(const KLOVEllipseDef3D&) override { setType(Ellipse); }
  void doCallback(const KLOVLineDef3D&) override { setType(Line); }
  void doDefaultCallback(const KLOVBaseCurve3D*) override { setType(Unknown); }
};

class KLOV_GEOMETRY_API KLOVCurveTypeCallback2D : public KLOVCurveType, public KLOVCurveCallback2D {
 public:
  void doCallback(const KLOVBSCurveDef2D&) override { setType(BSpline); }
  void doCallback(const KLOVEllipseDef2D&) override { setType(Ellipse); }
  void doCallback(const KLOVLineDef2D&) override { setType(Line); }
  void doDefaultCallback(const KLOVBaseCurve2D*) override { setType(Unknown); }
};
