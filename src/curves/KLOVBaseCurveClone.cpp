// The default clone of the curve interfaces, apart from them because it needs every concrete curve.

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVBaseCurve.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVCurveDefCallback.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"

using namespace klov::detail;

namespace {

template <int N, class Collector>
KLOVHandle<BaseCurveOf<N>> curveOf(KLOVCurveType::Enum type, const Collector& collected) {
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

template <int N, class TypeVisitor, class Collector>
KLOVHandle<BaseCurveOf<N>> rebuild(const BaseCurveOf<N>& curve) {
  TypeVisitor kind;
  curve.traverse(&kind);
  Collector collected;
  curve.traverse(&collected);

  const KLOVHandle<BaseCurveOf<N>> rebuilt = curveOf<N>(kind.getType(), collected);
  // The definition is seen through the maps of the shared curves on the way to it, which the clone has to keep.
  Gk_LinMap map = collected.getMap();
  if (!rebuilt || map.isIdentity()) return rebuilt;
  if constexpr (N == 3) {
    return KLOVCurve3D::CreateNotShared(rebuilt, &map);
  } else {
    return KLOVCurve2D::CreateNotShared(rebuilt, map);
  }
}

}  // namespace

KLOVBaseCurve2DHandle KLOVBaseCurve2D::clone() const {
  return rebuild<2, KLOVCurveTypeCallback2D, KLOVCurveDefCallback2D>(*this);
}

KLOVBaseCurve3DHandle KLOVBaseCurve3D::clone() const {
  return rebuild<3, KLOVCurveTypeCallback3D, KLOVCurveDefCallback3D>(*this);
}
