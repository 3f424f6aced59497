#pragma once

#include <functional>

#include "base/gk_exception.h"
#include "curves/KLOVLine.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_surfcallback.h"

// Geometry as another library would supply it: it carries a record, or converts itself, or fails.
namespace klov::test {

[[noreturn]] inline void throwBadData() { throw Gk_Exception("Bad data", KLOVResult::NotProvided); }

/// Evaluates as the x axis from 1 to 2, and shows visitors whatever it is told to.
class ForeignCurve : public KLOVLine3D {
 public:
  using KLOVLine3D::bspline;

  explicit ForeignCurve(int kind) : KLOVLine3D({0, 0, 0}, {1, 0, 0}), _kind(kind) {}

  template <class Record>
  ForeignCurve(int kind, const Record& record) : ForeignCurve(kind) {
    _show = [record](KLOVCurveCallback3D& visitor) { visitor.doCallback(record); };
  }

  KLOVCurveType::Enum GetKLOVCurveType() const override { return static_cast<KLOVCurveType::Enum>(_kind); }

  void traverse(KLOVCurveCallback3D* visitor) const override {
    if (_show) _show(*visitor);
  }

  KLOVResult GetLimits(KLOVPoint& start, KLOVPoint3D& end) const override {
    start = KLOVPoint3D(1, 0, 0);
    end = KLOVPoint3D(2, 0, 0);
    return KLOVResult::Success;
  }

  KLOVBSplineDef3D bspline(double, double*) const override {
    ++conversions;
    return converted.Copy();
  }

  KLOVBSplineDef3D converted;
  mutable int conversions = 0;

 private:
  int _kind;
  std::function<void(KLOVCurveCallback3D&)> _show;
};

/// The same for the xy plane.
class ForeignSurface : public Gk_Plane3 {
 public:
  using Gk_Plane3::bspline;

  explicit ForeignSurface(Gk_SurfaceType3::Enum kind) : Gk_Plane3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), _kind(kind) {}

  template <class Record>
  ForeignSurface(Gk_SurfaceType3::Enum kind, const Record& record) : ForeignSurface(kind) {
    _show = [record](Gk_SurfaceCallback3& visitor) { visitor.doCallback(record, true); };
  }

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return _kind; }

  void traverse(Gk_SurfaceCallback3* visitor) const override {
    if (_show) _show(*visitor);
  }

  KLOVBSplineNetDef3D bspline(const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const override {
    ++conversions;
    return converted.Copy();
  }

  KLOVBSplineNetDef3D converted;
  mutable int conversions = 0;

 private:
  Gk_SurfaceType3::Enum _kind;
  std::function<void(Gk_SurfaceCallback3&)> _show;
};

struct ThrowingCurve : KLOVLine3D {
  using KLOVLine3D::bspline;
  KLOVPoint3D eval(double, KLOVCurveDerivatives3D*) const override { throwBadData(); }
  KLOVResult GetLimits(KLOVPoint&, KLOVPoint3D&) const override { throwBadData(); }
  KLOVBSplineDef3D bspline(double, double*) const override { throwBadData(); }
  Gk_Domain getDomain() const override { throwBadData(); }
  void traverse(KLOVCurveCallback3D*) const override { throwBadData(); }
};

struct ThrowingSurface : Gk_Plane3 {
  using Gk_Plane3::bspline;
  KLOVPoint3D eval(const KLOVPoint2D&, Gk_Flat3*) const override { throwBadData(); }
  KLOVBSplineNetDef3D bspline(const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const override { throwBadData(); }
  void traverse(Gk_SurfaceCallback3*) const override { throwBadData(); }
};

}  // namespace klov::test
