// The default clone of the curve interfaces, apart from them because it needs every concrete curve.

#include <utility>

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

/// The rebuilt curve, and the map of the shared curves on the way to its definition, which a clone has to keep.
template <int N, class TypeVisitor, class Collector>
std::pair<KLOVHandle<BaseCurveOf<N>>, Gk_LinMap> rebuild(const BaseCurveOf<N>& curve) {
  TypeVisitor kind;
  curve.traverse(&kind);
  Collector collected;
  curve.traverse(&collected);
  return {curveOf<N>(kind.getType(), collected), collected.getMap()};
}

}  // namespace

KLOVBaseCurve2DHandle KLOVBaseCurve2D::clone() const {
  const auto [rebuilt, map] = rebuild<2, KLOVCurveTypeCallback2D, KLOVCurveDefCallback2D>(*this);
  if (!rebuilt || map.isIdentity()) return rebuilt;
  return new KLOVCurve2D(rebuilt, map);
}

KLOVBaseCurve3DHandle KLOVBaseCurve3D::clone() const {
  auto [rebuilt, map] = rebuild<3, KLOVCurveTypeCallback3D, KLOVCurveDefCallback3D>(*this);
  if (!rebuilt || map.isIdentity()) return rebuilt;
  return KLOVCurve3D::CreateNotShared(rebuilt, &map);
}
