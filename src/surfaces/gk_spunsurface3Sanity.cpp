#include "surfaces/gk_spunsurface3Sanity.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "base/gk_func.h"
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVBSCurveDef.h"
#include "curves/KLOVBezierArc.h"
#include "curves/KLOVEllipse.h"
#include "surfaces/gk_surfmath.h"

using klov::detail::check;

namespace {

constexpr double kPi = Gk_Def::KLOVPI;

/// A reference point farther than this share of an elliptic profile's major radius from the profile is off it.
constexpr double kOffProfileShare = 0.5;

/// How often a part of a span is halved in the search for the profile's crossings: down to the rounding of its
/// parameters.
constexpr int kDeepestPart = 56;

/// A crossing of the plane through the axis counts where the profile lies this share of its size from the axis, or
/// nearer: a profile off the axis's plane passes it by.
constexpr double kOnAxisShare = 1e-6;

bool isZero(double x) { return Gk_Func::equal(x, 0.0, Gk_Def::FuzzReal); }

/// The distance from the axis, or from a plane through it, that rounding alone can give a point.
double roundingAt(const KLOVLineDef3D& axis, const KLOVPoint3D& point) {
  return Gk_Def::FuzzReal * std::max({1.0, axis.rootPoint().Length(), point.Length()});
}

/// Whether the plane through `point` with the given normal, of at most unit length, holds the axis.
bool holdsAxis(const KLOVPoint3D& point, const KLOVPoint3D& normal, const KLOVLineDef3D& axis) {
  return isZero(normal * axis.direction()) && std::abs(normal * (point - axis.rootPoint())) <= roundingAt(axis, point);
}

/// From the surface's u to the parameter of its profile's definition, through every shared curve on the way.
Gk_LinMap profileMap(const Gk_SpunSurface3& surface) {
  KLOVCurveTypeCallback3D visitor;
  surface.RevolvedCurve()->traverse(&visitor);
  return visitor.getMap();
}

/// Whether a leg of the polygon runs along the axis or has no length.
bool hasLegAlongAxis(const KLOVPolygonWeight3D& polygon, const KLOVLineDef3D& axis) {
  for (int i = 1; i < polygon.size(); ++i) {
    const KLOVPoint3D from = polygon[i - 1].GetWeightedCoords();
    const KLOVPoint3D to = polygon[i].GetWeightedCoords();
    if (KLOVPoint3D::VectorProduct(to - from, axis.direction()).Length() <= roundingAt(axis, to)) return true;
  }
  return false;
}

/// The part of a vector across the axis.
KLOVPoint3D acrossAxis(const KLOVLineDef3D& axis, const KLOVPoint3D& vector) {
  return vector - axis.direction() * (vector * axis.direction());
}

/// The plane through the axis that runs across a profile's plane: the side of a point is its distance to that plane,
/// along the direction from the axis to the control point farthest from it.
struct AxisPlane {
  KLOVPoint3D root;
  KLOVPoint3D side;
  double size = 0.0;      ///< The distance of that control point from the axis.
  double rounding = 0.0;  ///< What rounding alone can give a distance there.

  AxisPlane(const KLOVBSCurveDef3D& def, const KLOVLineDef3D& axis) : root(axis.rootPoint()) {
    for (const KLOVWeightPoint3D& point : def.controlPoints()) {
      const KLOVPoint3D off = acrossAxis(axis, point.GetCoords() - root);
      if (off.Length() > size) std::tie(side, size) = std::pair(off / off.Length(), off.Length());
    }
    rounding = roundingAt(axis, root + side * size);
  }

  double sideOf(const KLOVPoint3D& point) const { return (point - root) * side; }
};

/// The ends of parts of the spans of `def` in Bezier form, in order, with the sides of the curve's points there. A span
/// is halved where its control points lie on both sides of `plane`; a part whose control points lie on one side has no
/// crossing, and one whose control points all lie within the rounding of the plane is on it. Halving those too would
/// only multiply them: near a point where the profile touches the plane, or along a piece in it, their count doubles
/// with every halving.
std::vector<std::pair<double, double>> partEnds(const KLOVBSCurveDef3D& def, const AxisPlane& plane) {
  using Arc = klov::detail::BezierArc<3>;
  std::vector<std::pair<double, double>> ends;
  const std::size_t count = def.degree() + 1;
  std::vector<Arc::Weighted> points((kDeepestPart + 2) * count);
  const auto slot = [&](std::size_t level) { return std::span(points).subspan(level * count, count); };
  for (int span = def.knots().begin(); span < def.knots().end(); ++span) {
    std::vector<std::pair<Gk_Domain, int>> waiting{{Arc(def, span, slot(0)).domain(), 0}};
    while (!waiting.empty()) {
      const auto [domain, depth] = waiting.back();
      waiting.pop_back();
      Arc arc(domain, slot(waiting.size()));
      const auto [least, most] = arc.reachAlong(plane.root, plane.side);
      const bool isOnOneSide = least > plane.rounding || most < -plane.rounding;
      const bool isOnPlane = least >= -plane.rounding && most <= plane.rounding;
      if (isOnOneSide || isOnPlane || depth == kDeepestPart) {
        ends.insert(ends.end(),
                    {{domain.low(), plane.sideOf(arc.end(false))}, {domain.high(), plane.sideOf(arc.end(true))}});
        continue;
      }
      const Arc low = arc.splitOff(slot(waiting.size() + 1));
      // The lower half goes on top, to keep the ends in order.
      waiting.emplace_back(arc.domain(), depth + 1);
      waiting.emplace_back(low.domain(), depth + 1);
    }
  }
  return ends;
}

/// Where the side changes from one of `ends` to the next that is off the plane: in the middle of a run on the plane, or
/// where the straight line between the sides meets it.
std::vector<double> sideChanges(const std::vector<std::pair<double, double>>& ends, double rounding) {
  std::vector<double> changes;
  std::optional<std::pair<double, double>> lastSide;
  // The run of ends on the plane since the last end off it, from its first to its last; empty while there is none.
  std::pair<double, double> onPlane;
  bool isOnPlane = false;
  for (const auto& [t, at] : ends) {
    if (std::abs(at) <= rounding) {
      onPlane = {isOnPlane ? onPlane.first : t, t};
      isOnPlane = true;
      continue;
    }
    if (lastSide && (lastSide->second > 0.0) != (at > 0.0)) {
      const auto [before, atBefore] = *lastSide;
      changes.push_back(isOnPlane ? 0.5 * (onPlane.first + onPlane.second)
                                  : before + (t - before) * atBefore / (atBefore - at));
    }
    lastSide = std::pair(t, at);
    isOnPlane = false;
  }
  return changes;
}

/// Where a profile with positive weights crosses the plane through the axis that runs across the profile's plane, in
/// ascending parameters of its definition; only where it lies on the axis there. The parts that `partEnds` leaves
/// hold the crossings in their halving's rounding.
std::vector<double> axisCrossings(const KLOVBSCurveDef3D& def, const KLOVLineDef3D& axis) {
  const AxisPlane plane(def, axis);
  if (!(plane.size > plane.rounding)) return {};
  std::vector<double> crossings = sideChanges(partEnds(def, plane), plane.rounding);
  const KLOVBSCurve3D curve(def);
  std::erase_if(crossings, [&](double t) {
    return acrossAxis(axis, curve.eval(t, nullptr) - plane.root).Length() > kOnAxisShare * plane.size + plane.rounding;
  });
  return crossings;
}

/// The pieces into which those of `cuts` that lie inside `domain` divide it, in ascending order.
std::vector<Gk_Domain> piecesOf(const Gk_Domain& domain, std::vector<double> cuts) {
  std::erase_if(cuts, [&](double cut) { return !domain.isInside(cut); });
  std::sort(cuts.begin(), cuts.end());
  std::vector<Gk_Domain> pieces;
  double low = domain.low();
  for (const double cut : cuts) pieces.emplace_back(std::exchange(low, cut), cut);
  pieces.emplace_back(low, domain.high());
  return pieces;
}

}  // namespace

Gk_SpunSurface3Sanity::Gk_SpunSurface3Sanity(const Gk_SpunSurface3Handle& surface, const Gk_Span& span,
                                             const KLOVPoint3D& reference)
    : _span(span) {
  if (!check(surface.IsValid() && surface->RevolvedCurve().IsValid() && reference.IsFinite())) return;
  _surface = surface;
  _referenceOnProfile = surface->eval({surface->invert(reference)[0], 0.0});
  _referenceOffset = reference.DistanceTo(_referenceOnProfile);
}

void Gk_SpunSurface3Sanity::doCallback(const KLOVBSCurveDef3D& def) {
  preProcessMap();
  if (!_surface.IsValid() || !def.isWellFormed() || def.isRational() ||
      hasLegAlongAxis(def.controlPoints(), _surface->axis())) {
    return;
  }
  const Gk_Domain domain = _surface->getSpinCurveDomain();
  const Gk_LinMap toU = profileMap(*_surface).inverse();
  // A periodic profile crosses once more in every period that the domain reaches.
  const double period = def.isPeriodic() ? toU.scale() * def.domain().length() : 0.0;
  std::vector<double> cuts;
  for (const double t : axisCrossings(def, _surface->axis())) {
    const double u = toU.apply(t);
    if (period == 0.0 || !domain.isFinite()) {
      if (domain.isInside(u)) cuts.push_back(u);
      continue;
    }
    const double step = std::abs(period);
    for (double shifted = u - std::ceil((u - domain.low()) / step) * step; shifted <= domain.high(); shifted += step) {
      if (domain.isInside(shifted)) cuts.push_back(shifted);
    }
  }
  if (cuts.empty()) return;

  const auto pointAt = [&](double u) { return _surface->RevolvedCurve()->eval(u, nullptr); };
  _isClosed |= cuts.size() > 1 && pointAt(cuts.front()).IsWithinTolerance(pointAt(cuts.back()), Gk_Def::FuzzReal);
  for (const Gk_Domain& piece : piecesOf(domain, cuts)) {
    if (piece.length() > Gk_Def::FuzzReal) _spanList.push_back(spanOver(piece));
  }
  if (!_spanList.empty()) _span = _spanList[0];
  if (_spanList.size() > 1) _nextSpan = _spanList[1];
}

void Gk_SpunSurface3Sanity::doCallback(const KLOVEllipseDef3D& def) {
  preProcessMap();
  if (!_surface.IsValid() || !holdsAxis(def.center(), def.normal(), _surface->axis())) return;
  const Gk_Domain angles = angleDomain();
  if (def.isCircle() && angles.high() > kPi) keepLongerArc(def);

  if (KLOVPoint3D p1, p2; intersectLineEllipse(KLOVEllipse3D(def), _surface->axis(), p1, p2)) {
    cutEllipseAt(p1, p2, _referenceOffset > kOffProfileShare * def.majorRadius());
  } else if (std::abs(angles.length()) > 1.5 * kPi) {
    keep(toU({angles.low(), angles.low() + KLOV2PI}));
  }
}

void Gk_SpunSurface3Sanity::doCallback(const KLOVLineDef3D& def) {
  preProcessMap();
  if (!_surface.IsValid()) return;
  const KLOVLineDef3D& axis = _surface->axis();
  const KLOVPoint3D normal = KLOVPoint3D::VectorProduct(def.direction().Normalize(), axis.direction());
  if (isZero(normal.Length()) || !holdsAxis(def.rootPoint(), normal, axis)) return;

  const Gk_Domain domain = _surface->getSpinCurveDomain();
  const double cut = uOf(KLOVLineDef3D::intersectPlanarLines(normal, axis, def));
  if (!domain.isFinite() || !domain.isInside(cut)) return;
  keep(cut > uOf(_referenceOnProfile) ? Gk_Domain(domain.low(), cut) : Gk_Domain(cut, domain.high()));
}

double Gk_SpunSurface3Sanity::preprocess(const Gk_Domain& domain, double x) const {
  // An angle that only rounding puts before the start is not carried a whole turn on.
  const double offset = std::fmod(x - domain.low(), KLOV2PI);
  return domain.low() + (offset < -Gk_Def::FuzzReal ? offset + KLOV2PI : std::max(offset, 0.0));
}

bool Gk_SpunSurface3Sanity::intersectLineEllipse(const KLOVEllipse3D& ellipse, const KLOVLineDef3D& line,
                                                 KLOVPoint3D& p1, KLOVPoint3D& p2) const {
  // In coordinates along its own axes the ellipse is the unit circle.
  const KLOVEllipseDef3D& def = ellipse.definition();
  const auto flatten = [&](const KLOVPoint3D& vector) {
    return klov::detail::coordinatesAlong(def.majorAxis(), def.minorAxis(), vector);
  };
  const KLOVPoint2D root = flatten(line.rootPoint() - def.center());
  const KLOVPoint2D direction = flatten(line.direction()).Normalize();
  const KLOVPoint2D middle = root - direction * (root * direction);
  if (!((1.0 - middle.Length()) * def.majorRadius() >= roundingAt(line, def.center()))) return false;

  const KLOVPoint2D halfChord = direction * std::sqrt(1.0 - middle.SquaredLength());
  const auto lift = [&](const KLOVPoint2D& xy) {
    return def.center() + def.majorAxis() * xy[0] + def.minorAxis() * xy[1];
  };
  p1 = lift(middle - halfChord);
  p2 = lift(middle + halfChord);
  return true;
}

Gk_Domain Gk_SpunSurface3Sanity::EvalPointsAndGetDomian(const KLOVEllipseDef3D& def, const KLOVPoint3D& toAxis,
                                                        const KLOVPoint3D& centre, const double& radius) {
  const double halfAngle = std::acos(toAxis.Length() / radius);
  check(0.0 < halfAngle && halfAngle < klov::detail::kQuarterTurn);
  const KLOVPoint3D towardsAxis = centre + toAxis.Normalize() * radius;
  const double middle = preprocess({0.0, KLOV2PI}, KLOVEllipse3D(def).invert(towardsAxis, nullptr));
  check(0.0 <= middle && middle <= KLOV2PI);

  // The longer arc ends where the shorter one begins, within the first turn.
  const double end = middle - halfAngle + (middle < halfAngle ? KLOV2PI : 0.0);
  return {end - (KLOV2PI - 2.0 * halfAngle), end};
}

void Gk_SpunSurface3Sanity::keepLongerArc(const KLOVEllipseDef3D& def) {
  const KLOVLineDef3D& axis = _surface->axis();
  const KLOVPoint3D toRoot = axis.rootPoint() - def.center();
  const KLOVPoint3D toAxis = toRoot - axis.direction() * (toRoot * axis.direction());
  const double radius = def.majorRadius();
  const double margin = std::max(roundingAt(axis, def.center()), Gk_Def::FuzzReal * radius);
  if (!(margin < toAxis.Length() && toAxis.Length() < radius - margin)) return;
  keep(EvalPointsAndGetDomian(def, toAxis, def.center(), radius).apply(profileMap(*_surface).inverse()));
}

void Gk_SpunSurface3Sanity::cutEllipseAt(const KLOVPoint3D& p1, const KLOVPoint3D& p2, bool isReferenceOffProfile) {
  const Gk_Domain angles = angleDomain();
  const auto angleAt = [&](double u) { return preprocess(angles, u * anglePerU()); };
  const double first = angleAt(uOf(p1));
  const double second = angleAt(uOf(p2));
  const double reference = angleAt(_surface->invert(_referenceOnProfile)[0]);

  const std::vector<Gk_Domain> pieces = piecesOf(angles, {first, second});
  const auto found =
      std::find_if(pieces.begin(), pieces.end(), [&](const Gk_Domain& piece) { return piece.isContained(reference); });
  Gk_Domain rest = pieces.back();
  if (found != pieces.end()) {
    const bool isOffCentre = !isZero(std::abs(second - first) - kPi);
    const bool staysWhole = isOffCentre && isReferenceOffProfile && found - pieces.begin() == 1 && isZero(angles.low());
    const Gk_Domain piece = staysWhole ? Gk_Domain(0.0, angles.high()) : *found;
    _span = spanOver(toU(piece));
    rest = {piece.high(), angles.high()};
  }
  if (isZero(rest.low() - KLOV2PI) && rest.high() > KLOV2PI) rest = {0.0, rest.high() - KLOV2PI};
  _nextSpan = spanOver(toU(rest));
  _spanList.insert(_spanList.end(), {_span, _nextSpan});
}

/// An elliptic profile is cut in an angle that grows with u, so that a turn is 2π whatever the profile's map.
double Gk_SpunSurface3Sanity::anglePerU() const { return std::abs(profileMap(*_surface).scale()); }

Gk_Domain Gk_SpunSurface3Sanity::angleDomain() const {
  return _surface->getSpinCurveDomain().apply({anglePerU(), 0.0});
}

Gk_Domain Gk_SpunSurface3Sanity::toU(Gk_Domain angles) const { return angles.apply({1.0 / anglePerU(), 0.0}); }

/// The surface's own profile knows the way to u, even if the visitor came in below its map.
double Gk_SpunSurface3Sanity::uOf(const KLOVPoint3D& point) const {
  return _surface->RevolvedCurve()->invert(point, nullptr);
}

void Gk_SpunSurface3Sanity::keep(const Gk_Domain& u) {
  _span = spanOver(u);
  _spanList.push_back(_span);
}
