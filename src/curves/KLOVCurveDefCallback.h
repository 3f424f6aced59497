#pragma once

#include <memory>

#include "curves/KLOVBSCurveDef.h"
#include "curves/KLOVCurveCallback.h"
#include "curves/KLOVEllipseDef.h"
#include "curves/KLOVLineDef.h"

namespace klov::detail {

/// Keeps a copy of the definition that it is shown. Each getter gives null unless its kind was shown, and what it gives
/// stays the collector's. A collector cannot be copied.
template <int N>
class CurveDefCollector : public CurveCallbackOf<N> {
 public:
  using CurveCallbackOf<N>::doCallback;

  CurveDefCollector() = default;
  CurveDefCollector(const CurveDefCollector&) = delete;
  CurveDefCollector& operator=(const CurveDefCollector&) = delete;

  void doCallback(const BSCurveDefOf<N>& def) override { _bspline = std::make_unique<KeptBSpline>(def); }
  void doCallback(const EllipseDefOf<N>& def) override { keep(_ellipse, def); }
  void doCallback(const LineDefOf<N>& def) override { keep(_line, def); }

  /// A curve without a handler leaves nothing to collect, and is not converted.
  void doDefaultCallback(const BaseCurveOf<N>*) override {}

  /// Shares the curve's arrays: take a `Copy()` before editing it.
  BSplineDefOf<N>* GetBSplineDef() const { return _bspline.get(); }
  LineDefOf<N>* GetLineDef() const { return _line.get(); }
  EllipseDefOf<N>* GetEllipseDef() const { return _ellipse.get(); }

 protected:
  template <class Def>
  static void keep(std::unique_ptr<Def>& slot, const Def& def) {
    slot = std::make_unique<Def>(def);
  }

 private:
  /// Definitions have no virtual destructor, so only a final one is safe to delete.
  struct KeptBSpline final : BSplineDefOf<N> {
    explicit KeptBSpline(const BSplineDefOf<N>& def) : BSplineDefOf<N>(def) {}
  };

  std::unique_ptr<KeptBSpline> _bspline;
  std::unique_ptr<LineDefOf<N>> _line;
  std::unique_ptr<EllipseDefOf<N>> _ellipse;
};

}  // namespace klov::detail

class KLOV_GEOMETRY_API KLOVCurveDefCallback2D : public klov::detail::CurveDefCollector<2> {};

class KLOV_GEOMETRY_API KLOVCurveDefCallback3D : public klov::detail::CurveDefCollector<3> {
 public:
  using CurveDefCollector::doCallback;

  KLOVCurveDefCallback3D();
  ~KLOVCurveDefCallback3D() override;

  void doCallback(const KLOVSPCurveDef3D& def) override;
  void doCallback(const KLOVIntersectionCurveDef3D& def) override;

  KLOVIntersectionCurveDef3D* GetIntersectionCurveDef() const { return _intersection.get(); }
  KLOVSPCurveDef3D* GetSPCurveDef() const { return _spCurve.get(); }

 private:
  std::unique_ptr<KLOVIntersectionCurveDef3D> _intersection;
  std::unique_ptr<KLOVSPCurveDef3D> _spCurve;
};
