/*
 * Keeps the samples, limits and settings of an intersection curve, and derives from them whether
 * it is closed or periodic. Closure is judged from the two limits alone; periodicity builds on it
 * and also compares the tangents of the end samples.
 */
#include "curves/KLOVIntersectionCurveDef.h"

using klov::detail::check;
using klov::detail::isIndex;

KLOVIntersectionCurvePoint::KLOVIntersectionCurvePoint(const KLOVPoint3D& position, const double* param,
                                                       const KLOVVector* tangent)
    : _position(position) {
  if (param) _param = *param;
  if (tangent) _tangent = *tangent;
}

KLOVIntersectionCurveLimit::KLOVIntersectionCurveLimit(char type, const KLOVIntersectionCurvePoint&,
                                                       const KLOVIntersectionCurvePoint* point)
    : _type(type) {
  SetPoint(point);
}

void KLOVIntersectionCurveLimit::SetPoint(const KLOVIntersectionCurvePoint* point) {
  // A point once set can be replaced here but not removed, as null leaves the old one in place.
  if (point) _point = *point;
}

KLOVIntersectionCurvePoint KLOVIntersectionCurveDef3D::GetPointAt(int i) const {
  if (!check(isIndex(i, GetNumPoints()))) return {};
  return _points[i];
}

void KLOVIntersectionCurveDef3D::GetParamInfo(double& first, double& second) const {
  first = _firstParamInfo;
  second = _secondParamInfo;
}

void KLOVIntersectionCurveDef3D::SetParamInfo(double first, double second) {
  _firstParamInfo = first;
  _secondParamInfo = second;
}

void KLOVIntersectionCurveDef3D::GetStartEndPointsTolerance(double& start, double& end) const {
  start = _startTolerance;
  end = _endTolerance;
}

void KLOVIntersectionCurveDef3D::SetStartEndPointsTolerance(double start, double end) {
  _startTolerance = start;
  _endTolerance = end;
}

bool KLOVIntersectionCurveDef3D::IsClosed() const {
  const auto bothAre = [&](char type) { return _start.GetType() == type && _end.GetType() == type; };
  // Loops need no points in their limits; terminals do, and one without a point leaves the curve
  // open.
  if (bothAre(KLOVIntersectionCurveLimit::kLoop)) return true;
  const KLOVIntersectionCurvePoint* start = _start.GetPoint();
  const KLOVIntersectionCurvePoint* end = _end.GetPoint();
  return bothAre(KLOVIntersectionCurveLimit::kTerminal) && start && end &&
         start->GetPosition().IsWithinTolerance(end->GetPosition(), 0.0);
}

bool KLOVIntersectionCurveDef3D::IsPeriodic() const {
  if (!IsClosed() || _points.empty()) return false;
  // With a single sample, both pointers lead to the same tangent, so a closed curve is then
  // periodic if that sample has a tangent. A missing tangent at either end means not periodic.
  const KLOVVector* first = _points.front().GetTangent();
  const KLOVVector* last = _points.back().GetTangent();
  return first && last && *first == *last;
}
