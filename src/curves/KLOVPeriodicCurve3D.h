#pragma once

#include "curves/KLOVBaseCurve.h"

/// Gives another curve a period: `eval` folds its parameter into the principal domain. All else goes straight to that
/// curve, and the parameters that come back are not folded. Copies wrap the same curve; `clone` gives a clone of the
/// wrapped curve alone, which matches this one over the principal domain.
class KLOV_GEOMETRY_API KLOVPeriodicCurve3D : public KLOVBaseCurve3D {
 public:
  using KLOVBaseCurve3D::bspline;

  /// An empty handle is a failed check, and an empty B-spline curve stands in for it.
  KLOVPeriodicCurve3D(const KLOVBaseCurve3DHandle& curve, const Gk_Domain& principalDomain);

  KLOVCurveType::Enum GetKLOVCurveType() const override;
  bool GetParamScale(double& scale) const override;
  KLOVPoint3D eval(double t, KLOVCurveDerivatives3D* derivatives) const override;
  double invert(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives) const override;
  double invertNewton(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives, double start) const override;
  double length(const Gk_Domain& domain) const override;
  Gk_Domain principalRange() const override;
  void apply(const KLOVMorph3D& morph) override;
  KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox3D& box) const override;

  /// Does not write `error`.
  KLOVBSplineDef3D bspline(const Gk_Domain& domain, double tolerance, double* error) const override;
  KLOVBSplineDef3D bspline(const Gk_Domain& domain, double tolerance) const;

  void traverse(KLOVCurveCallback3D* callback) const override;
  KLOVSnapper3D* getSnapper() const override;
  void dump(KLOVStreamFormatter& out) const override;

 protected:
  double principalParam(double t) const { return _principalDomain.principalParam(t); }

 private:
  Gk_Domain _principalDomain;
  KLOVBaseCurve3DHandle _curve;
};
