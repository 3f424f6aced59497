/*
 * Forwards to a shared wrapped curve, folding the parameter for evaluation alone. Domains passed
 * for lengths, boxes and B-splines reach that curve as given, even where they leave the principal
 * domain.
 */
#include "curves/KLOVPeriodicCurve3D.h"

#include "curves/KLOVBSCurve.h"

KLOVPeriodicCurve3D::KLOVPeriodicCurve3D(const KLOVBaseCurve3DHandle& curve, const Gk_Domain& principalDomain)
    : _principalDomain(principalDomain), _curve(curve) {
  // The methods below dereference the handle without testing it, so it must not stay empty.
  if (!klov::detail::check(curve.IsValid())) _curve = new KLOVBSCurve3D();
}

KLOVCurveType::Enum KLOVPeriodicCurve3D::GetKLOVCurveType() const { return _curve->GetKLOVCurveType(); }

// The argument stays unwritten, whatever the wrapped curve would answer.
bool KLOVPeriodicCurve3D::GetParamScale(double&) const { return false; }

// With a principal domain from 0 to 4, t = 5 is evaluated at 1, and the derivatives are taken
// there too.
KLOVPoint3D KLOVPeriodicCurve3D::eval(double t, KLOVCurveDerivatives3D* derivatives) const {
  return _curve->eval(principalParam(t), derivatives);
}

double KLOVPeriodicCurve3D::invert(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives) const {
  return _curve->invert(point, derivatives);
}

double KLOVPeriodicCurve3D::invertNewton(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives,
                                         double start) const {
  return _curve->invertNewton(point, derivatives, start);
}

double KLOVPeriodicCurve3D::length(const Gk_Domain& domain) const { return _curve->length(domain); }

Gk_Domain KLOVPeriodicCurve3D::principalRange() const { return _principalDomain; }

// Changes the wrapped curve itself, so copies of this object see the change as well; the principal
// domain stays as it was.
void KLOVPeriodicCurve3D::apply(const KLOVMorph3D& morph) { _curve->apply(morph); }

KLOVResult KLOVPeriodicCurve3D::GetBoundingBox(const Gk_Domain& domain, KLOVBox3D& box) const {
  return _curve->GetBoundingBox(domain, box);
}

KLOVBSplineDef3D KLOVPeriodicCurve3D::bspline(const Gk_Domain& domain, double tolerance, double*) const {
  return bspline(domain, tolerance);
}

KLOVBSplineDef3D KLOVPeriodicCurve3D::bspline(const Gk_Domain& domain, double tolerance) const {
  return _curve->bspline(domain, tolerance, nullptr);
}

void KLOVPeriodicCurve3D::traverse(KLOVCurveCallback3D* callback) const { _curve->traverse(callback); }

KLOVSnapper3D* KLOVPeriodicCurve3D::getSnapper() const { return _curve->getSnapper(); }

void KLOVPeriodicCurve3D::dump(KLOVStreamFormatter& out) const { _curve->dump(out); }
