/*
 * Supplies the default behaviour of the 2D and 3D curve interfaces. Most defaults answer with
 * something neutral, such as an unset domain, an empty B-spline or false. The default invertNewton
 * does real work: both dimensions pass through descendOn, which sees the curve only through eval,
 * getDomain and principalRange, so a derived class that overrides those gets a local nearest-point
 * search without writing one.
 */
#include "curves/KLOVBaseCurve.h"

#include <array>

#include "curves/KLOVFootSearch.h"

using namespace klov::detail;

namespace {

// Chooses the parameters the search may visit, with a flag telling whether their ends confine it.
// Without a proper domain, principalRange is used and confines nothing.
template <class Curve>
SearchRange searchRangeOf(const Curve& curve) {
  const Gk_Domain domain = curve.getDomain();
  if (!domain.isProper()) return {curve.principalRange(), false};
  // The ends are compared as points, so a curve counts as closed when they coincide within
  // FuzzPos, even if its tangents differ there.
  const double gap = curve.eval(domain.low(), nullptr).DistanceTo(curve.eval(domain.high(), nullptr));
  // The negated comparison is also true for a NaN gap, so a curve whose ends cannot be measured is
  // treated as open and stays confined.
  return {domain, !(gap <= Gk_Def::FuzzPos)};
}

template <int N>
double descendOn(const BaseCurveOf<N>& curve, const PointOf<N>& point, CurveDerivativesOf<N>* derivatives,
                 double start) {
  // The search needs a position and two derivatives at each step, so it evaluates into its own
  // three entries, whatever the size of the caller's record. The caller's record is filled once,
  // from the final foot.
  std::array<PointOf<N>, 3> storage;
  CurveDerivativesOf<N> record{std::span<PointOf<N>>(storage)};
  const auto jetAt = [&](double t) {
    curve.eval(t, &record);
    return CurveJet<N>{record[0], record[1], record[2]};
  };
  const Foot<N> foot = searchFoot<N>(point, jetAt).descend(start, searchRangeOf(curve));
  foot.writeTo(derivatives);
  return foot.t;
}

KLOVResult reportNoBoundingBox() {
  KLOVAssert(false, "GetBoundingBox not implemented");
  return KLOVResult::Failure;
}

}  // namespace

KLOVBaseCurve3D::~KLOVBaseCurve3D() = default;

bool KLOVBaseCurve3D::isDefined() const { return true; }

bool KLOVBaseCurve3D::GetParamShift(double& shift) const {
  shift = 0.0;
  return true;
}

// A refused part is reset after the call, so anything the override wrote before returning false is
// dropped. A curve that declines its scale and keeps the default shift gets scale 1 and shift 0.
Gk_LinMap KLOVBaseCurve3D::GetParamMap() const {
  double scale = -1.0;
  double shift = -1.0;
  if (!GetParamScale(scale)) scale = 1.0;
  if (!GetParamShift(shift)) shift = 0.0;
  return {scale, shift};
}

KLOVResult KLOVBaseCurve3D::GetLimits(KLOVPoint&, KLOVPoint3D&) const { return KLOVResult::NotProvided; }

double KLOVBaseCurve3D::invertNewton(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives,
                                     double start) const {
  return descendOn<3>(*this, point, derivatives, start);
}

bool KLOVBaseCurve3D::snapToPoint(const KLOVPoint3D&, double) { return false; }

Gk_Domain KLOVBaseCurve3D::principalRange() const { return {}; }

KLOVResult KLOVBaseCurve3D::GetBoundingBox(const Gk_Domain&, KLOVBox3D&) const { return reportNoBoundingBox(); }

KLOVBSplineDef3D KLOVBaseCurve3D::bspline(double, double*) const { return {}; }

KLOVBSplineDef3D KLOVBaseCurve3D::bspline(const Gk_Domain&, double, double*) const { return {}; }

Gk_Domain KLOVBaseCurve3D::getDomain() const { return {}; }

void KLOVBaseCurve3D::SetDomain(const Gk_Domain&) {}

// The address is unique only among living curves: a copy has another identifier, and a later curve
// may reuse this one.
std::uint64_t KLOVBaseCurve3D::GetPersistentIdentifier() const { return reinterpret_cast<std::uintptr_t>(this); }

bool KLOVBaseCurve3D::IsMappingHandledByNativeSystem() const { return false; }

bool KLOVBaseCurve3D::AddToNativeMap(std::uint64_t, KLOVBaseCurve3DHandle) const { return false; }

bool KLOVBaseCurve3D::RemoveFromNativeMap(std::uint64_t) const { return false; }

bool KLOVBaseCurve3D::GetFromNativeMap(std::uint64_t, KLOVBaseCurve3DHandle&) const { return false; }

KLOVBaseCurve2D::~KLOVBaseCurve2D() = default;

bool KLOVBaseCurve2D::isDefined() const { return true; }

double KLOVBaseCurve2D::invertNewton(const KLOVPoint2D& point, KLOVCurveDerivatives2D* derivatives,
                                     double start) const {
  return descendOn<2>(*this, point, derivatives, start);
}

bool KLOVBaseCurve2D::snapToPoint(const KLOVPoint2D&, double) { return false; }

Gk_Domain KLOVBaseCurve2D::principalRange() const { return {}; }

KLOVResult KLOVBaseCurve2D::GetBoundingBox(const Gk_Domain&, KLOVBox2D&) const { return reportNoBoundingBox(); }

KLOVBSplineDef2D KLOVBaseCurve2D::bspline(const Gk_Domain&, double, double*) const { return {}; }

Gk_Domain KLOVBaseCurve2D::getDomain() const { return {}; }

std::uint64_t KLOVBaseCurve2D::GetPersistentIdentifier() const { return reinterpret_cast<std::uintptr_t>(this); }
