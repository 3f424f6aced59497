// The default clone of the curve interfaces, apart from them because it needs every concrete curve.

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVBaseCurve.h"
#include "curves/KLOVCurveDefCallback.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"

using namespace klov::detail;

namespace {

template <int N, class TypeVisitor, class Collector>
KLOVHandle<BaseCurveOf<N>> rebuild(const BaseCurveOf<N>& curve) {
  TypeVisitor kind;
  curve.traverse(&kind);
  Collector collected;
  curve.traverse(&collected);

  const KLOVCurveType::Enum type = kind.getType();
  if (type == KLOVCurveType::Line && collected.GetLineDef()) return new LineOf<N>(*collected.GetLineDef());
  if (type == KLOVCurveType::BSpline && collected.GetBSplineDef()) {
    return new BSCurveOf<N>(collected.GetBSplineDef()->Copy());
  }
  if constexpr (N == 3) {
    if (type == KLOVCurveType::Ellipse && collected.GetEllipseDef()) {
      return new KLOVEllipse3D(*collected.GetEllipseDef());
    }
  }
  return {};
}

}  // namespace

KLOVBaseCurve2DHandle KLOVBaseCurve2D::clone() const {
  return rebuild<2, KLOVCurveTypeCallback2D, KLOVCurveDefCallback2D>(*this);
}

KLOVBaseCurve3DHandle KLOVBaseCurve3D::clone() const {
  return rebuild<3, KLOVCurveTypeCallback3D, KLOVCurveDefCallback3D>(*this);
}
