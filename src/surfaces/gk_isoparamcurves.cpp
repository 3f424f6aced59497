#include "surfaces/gk_isoparamcurves.h"

#include <algorithm>

#include "base/gk_func.h"
#include "bspline/KLOVPolygonUtil.h"
#include "bspline/gk_basisfunction.h"
#include "curves/KLOVPeriodicCurve3D.h"
#include "surfaces/gk_surfmath.h"

namespace klov::detail {

namespace {

/// A B-spline whose control points all lie this near to their neighbours is a point.
constexpr double kCollapseTolerance = 2e-6;

/// The point and two derivatives of a surface along an iso-parameter curve, where the parameter that varies is 0.
struct Departure {
  Departure(const Gk_BaseSurface3& surface, bool isU, double value) {
    Gk_Flat3 frame(3);
    point = surface.eval(isU ? KLOVPoint2D(value, 0.0) : KLOVPoint2D(0.0, value), &frame);
    first = isU ? frame.derivative(0, 1) : frame.derivative(1, 0);
    second = isU ? frame.derivative(0, 2) : frame.derivative(2, 0);
  }

  /// False far out, where even the values of a plane overflow; there is no curve to make then.
  bool isFinite() const { return point.IsFinite() && first.IsFinite() && second.IsFinite(); }

  KLOVPoint3D point;
  KLOVPoint3D first;
  KLOVPoint3D second;
};

/// For a surface that is linear in the parameter that varies.
IsoCurve unitLine(const Departure& start) {
  return {new KLOVLine3D(start.point, start.first.Normalize()), {start.first.Length(), 0.0}};
}

/// For a surface that is centre + cos·a + sin·b in the parameter that varies: at 0 its derivatives are b and −a.
IsoCurve ellipse(const Departure& start) {
  return {new KLOVEllipse3D(start.point + start.second, -start.second, start.first)};
}

/// Whether that ellipse has lost an axis, up to the rounding in a surface of the given size.
bool isPinched(const Departure& start, double size) {
  return std::min(start.first.Length(), start.second.Length()) <= Gk_Def::FuzzReal * std::max(1.0, size);
}

IsoCurve movedCopy(const KLOVCurve3D& profile, const KLOVMorph3D& morph) {
  // The visitor builds the copy moved, and in the profile's parameters.
  Gk_IsoParamCurveCallback copier(Gk_Domain(), 1.0, morph);
  profile.traverse(&copier);
  const KLOVCurve3DHandle copy = copier.getResult();
  if (!copy || !dynamic_cast<const KLOVPeriodicCurve3D*>(profile.getBase().get())) return {copy};

  // Visitors pass through a periodic wrapper unaware, and the curve inside need not repeat by itself.
  Gk_LinMap map = copy->getMap();
  return {
      KLOVCurve3D::CreateHandle(new KLOVPeriodicCurve3D(copy->getBase(), profile.principalRange().apply(map)), &map)};
}

KLOVMorph3D rotationAbout(const KLOVLineDef3D& axis, double angle) {
  const KLOVMorph3D rotation(axis.direction(), angle);
  return KLOVMorph3D(-axis.rootPoint()).multiply(rotation).multiply(KLOVMorph3D(axis.rootPoint()));
}

}  // namespace

IsoCurve isoCurve(const Gk_Plane3& plane, bool isU, double value) {
  const Departure start(plane, isU, value);
  if (!check(start.isFinite())) return {};
  return {new KLOVLine3D(start.point, start.first), {start.first.Length(), 0.0}};
}

IsoCurve isoCurve(const Gk_Cone3& cone, bool isU, double value) {
  const Departure start(cone, isU, value);
  if (!check(start.isFinite())) return {};
  if (!isU) return unitLine(start);
  return isPinched(start, cone.base().majorRadius()) ? IsoCurve() : ellipse(start);
}

IsoCurve isoCurve(const Gk_Ellipsoid3& ellipsoid, bool isU, double value) {
  const Departure start(ellipsoid, isU, value);
  if (!check(start.isFinite())) return {};
  if (!isU && isPinched(start, ellipsoid.X().Length())) return {};
  if (Gk_Func::lesseq(start.first.Length(), start.second.Length(), Gk_Def::FuzzReal)) return ellipse(start);

  // The longer axis lies a quarter turn away: back along a meridian, ahead along a parallel.
  const double side = isU ? -1.0 : 1.0;
  return {new KLOVEllipse3D(start.point + start.second, start.first * side, start.second * side),
          {1.0, -side * kQuarterTurn}};
}

IsoCurve isoCurve(const Gk_Torus3& torus, bool isU, double value) {
  const Departure start(torus, isU, value);
  return check(start.isFinite()) ? ellipse(start) : IsoCurve();
}

IsoCurve isoCurve(const Gk_SpunSurface3& spun, bool isU, double value) {
  const KLOVCurve3DHandle profile = spun.RevolvedCurve();
  if (!check(profile.IsValid())) return {};
  if (!isU) return movedCopy(*profile, rotationAbout(spun.axis(), value));
  const Departure start(spun, isU, value);
  if (!check(start.isFinite())) return {};
  return start.second.Length() < Gk_Def::FuzzPos ? IsoCurve() : ellipse(start);
}

IsoCurve isoCurve(const Gk_SweptSurface3& swept, bool isU, double value) {
  if (!check(swept.SweptCurve().IsValid())) return {};
  if (isU) {
    const Departure start(swept, isU, value);
    return check(start.isFinite()) ? unitLine(start) : IsoCurve();
  }
  const KLOVPoint3D shift = swept.direction() * value;
  return check(shift.IsFinite()) ? movedCopy(*swept.SweptCurve(), KLOVMorph3D(shift)) : IsoCurve();
}

IsoCurve isoCurve(const KLOVBSplineNetDef3D& net, bool isU, double value) {
  if (!check(net.isWellFormed())) return {};
  const Gk_Partition& across = isU ? net.uKnots() : net.vKnots();
  const bool repeats = isU ? net.isUPeriodic() : net.isVPeriodic();
  const SpanBasis basis(across, repeats ? across.domain().principalParam(value) : value);
  KLOVPolygonWeight3D points;
  for (int k = 0; k < (isU ? net.vSize() : net.uSize()); ++k) {
    KLOVWeightPoint3D sum(0.0);
    for (int i = 0; i < basis.count(); ++i) {
      const int line = basis.first() + i;
      sum += (isU ? net.controlPoint(line, k) : net.controlPoint(k, line)) * basis.row(0)[i];
    }
    points.add(sum);
  }
  // Far out, the basis values of the knots at an end grow beyond the range of numbers.
  if (!check(std::all_of(points.begin(), points.end(), [](const KLOVWeightPoint3D& p) { return p.IsFinite(); }))) {
    return {};
  }
  if (Gk_PolygonUtil::isCollapsed(points, kCollapseTolerance)) return {};

  const Gk_Partition& knots = isU ? net.vKnots() : net.uKnots();
  return {new KLOVBSCurve3D(KLOVBSplineDef3D(knots.Copy(), points, isU ? net.isVPeriodic() : net.isUPeriodic()))};
}

}  // namespace klov::detail

void Gk_IsoParamCurveCallback::doCallback(const KLOVBSCurveDef3D& def) {
  keep(new KLOVBSCurve3D(def.Copy()), def.isPeriodic());
}

void Gk_IsoParamCurveCallback::doCallback(const KLOVEllipseDef3D& def) { keep(new KLOVEllipse3D(def), true); }

void Gk_IsoParamCurveCallback::doCallback(const KLOVLineDef3D& def) { keep(new KLOVLine3D(def), false); }

KLOVCurve3DHandle Gk_IsoParamCurveCallback::getResult() const {
  return _result.IsValid() && _result->isDefined() ? _result : KLOVCurve3DHandle();
}

void Gk_IsoParamCurveCallback::keep(KLOVBaseCurve3DHandle copy, bool isPeriodic) {
  copy->apply(_morph);
  if (isPeriodic) copy = new KLOVPeriodicCurve3D(copy, copy->principalRange());
  _result = KLOVCurve3D::CreateHandle(copy, &_map);
}
