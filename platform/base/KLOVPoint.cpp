/*
 * Implements the operations on points whose kind is known only at run time. Those that combine or
 * compare stored components first check that both operands are of one kind. Dump and DistanceTo go
 * through positionOf instead, which divides the weight out, so DistanceTo also accepts points of
 * different kinds.
 */
#include "base/KLOVPoint.h"

#include <algorithm>
#include <functional>
#include <numeric>

using klov::detail::check;

namespace {

// The component count alone is not enough: a KLOVPoint3D and a KLOVWeightPoint2D both store three
// numbers and differ only in dimension.
bool checkSameKind(const KLOVPoint& a, const KLOVPoint& b) {
  return check(a.GetDimension() == b.GetDimension() && a.Components().size() == b.Components().size());
}

template <class Operation>
void combine(KLOVPoint& target, const KLOVPoint& other, Operation operation) {
  // The transform takes its length from the target alone, so a shorter operand would be read past
  // its end.
  if (!checkSameKind(target, other)) return;
  const std::span<double> own = target.Components();
  std::transform(own.begin(), own.end(), other.Components().begin(), own.begin(), operation);
}

bool isWeighted(const KLOVPoint& point) { return std::ssize(point.Components()) > point.GetDimension(); }

// A plane point keeps z at 0 and a plain point counts as weight 1. Stored components (6, 4, 2) of
// a weighted plane point give (3, 2, 0).
KLOVPoint3D positionOf(const KLOVPoint& point) {
  KLOVPoint3D stored;
  for (int i = 0; i < point.GetDimension(); ++i) stored[i] = point.Components()[i];
  return KLOVWeightPoint3D(stored, isWeighted(point) ? point.Components().back() : 1.0, false).GetCoords();
}

}  // namespace

void KLOVPoint::Negate() { Multiply(-1.0); }

void KLOVPoint::Multiply(double factor) {
  for (double& c : Components()) c *= factor;
}

void KLOVPoint::Divide(double divisor) {
  for (double& c : Components()) c /= divisor;
}

void KLOVPoint::Add(const KLOVPoint& other) { combine(*this, other, std::plus<>()); }

void KLOVPoint::Substract(const KLOVPoint& other) { combine(*this, other, std::minus<>()); }

void KLOVPoint::CopyIn(const KLOVPoint& other) {
  combine(*this, other, [](double, double theirs) { return theirs; });
}

// The base class holds no components, so a defaulted assignment would copy nothing.
KLOVPoint& KLOVPoint::operator=(const KLOVPoint& other) {
  CopyIn(other);
  return *this;
}

void KLOVPoint::Dump(KLOVStreamFormatter& out) const {
  const KLOVPoint3D position = positionOf(*this);
  for (int i = 0; i < GetDimension(); ++i) out << (i == 0 ? "" : " ") << position[i];
  if (isWeighted(*this)) out << " " << Components().back();
}

double KLOVPoint::Length() const {
  const std::span<const double> own = Components();
  return std::sqrt(std::inner_product(own.begin(), own.end(), own.begin(), 0.0));
}

bool KLOVPoint::IsWithinTolerance(const KLOVPoint& other, double tol) const {
  if (!checkSameKind(*this, other)) return false;
  const std::span<const double> own = Components();
  // Weights count here: the weighted plane points (1, 0, 1) and (2, 0, 2) share a position but
  // differ by √2.
  const double squared = std::inner_product(own.begin(), own.end(), other.Components().begin(), 0.0, std::plus<>(),
                                            [](double a, double b) { return (a - b) * (a - b); });
  return std::sqrt(squared) <= tol;
}

double KLOVPoint::DistanceTo(const KLOVPoint& other) const { return positionOf(*this).DistanceTo(positionOf(other)); }

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPoint& point) {
  point.Dump(out);
  return out;
}

KLOVPoint3D KLOVPoint3D::Orthogonalize() const {
  // The coordinate axis that leans least towards this vector leaves the longest remainder.
  const KLOVPoint3D unit = Normalize();
  int least = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(unit[i]) < std::abs(unit[least])) least = i;
  }
  KLOVPoint3D axis;
  axis[least] = 1.0;
  // The smallest coordinate of a unit vector is at most 1/√3 in size, so the remainder is at least
  // √(2/3) long and can be normalized.
  return (axis - unit * unit[least]).Normalize();
}

static_assert(sizeof(KLOVWeightPoint3D) <= 40, "a control point is four numbers and a table pointer");
