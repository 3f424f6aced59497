#pragma once

#include <array>

#include "bspline/KLOVBSplineNetDef3D.h"

namespace klov::test {

using LongVector = std::array<long double, 3>;

LongVector operator+(const LongVector& a, const LongVector& b);
LongVector operator-(const LongVector& a, const LongVector& b);
LongVector operator*(const LongVector& a, long double factor);
long double dot(const LongVector& a, const LongVector& b);
LongVector cross(const LongVector& a, const LongVector& b);
long double length(const LongVector& a);
LongVector unit(const LongVector& a);
LongVector toLong(const KLOVPoint3D& p);

/// The Cartesian derivatives of a net up to the second order, evaluated in long double from its Cartesian control
/// points, their weights and its knots: entry (k, l) is the derivative k times by u and l times by v. Any net that the
/// library evaluates will do: of degree 1 upwards, rational or not, clamped or not; a periodic direction repeats its
/// period, and elsewhere a parameter outside the domain follows the nearest span. Each control point is taken less
/// `origin` before anything is blended, so entry (0, 0) is the point less `origin`, and where `origin` is a pole, the
/// tangents beside that pole keep every digit however far out the net lies. Control points within `snap` of `origin`
/// are taken as `origin` itself, as an edge meant to collapse there would be.
struct LongJet {
  std::array<std::array<LongVector, 3>, 3> d{};

  /// The unit normal, and where the tangents are parallel, as at a pole, the limit of the normal as `uv` moves by
  /// `inward` times a vanishing amount.
  LongVector normal(long double inwardU, long double inwardV) const;
};

LongJet longJetOf(const KLOVBSplineNetDef3D& net, long double u, long double v, const KLOVPoint3D& origin,
                  double snap = -1.0);

}  // namespace klov::test
