#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/KLOVPoint.h"
#include "base/gk_domain.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "support/samples.h"

inline std::ostream& operator<<(std::ostream& stream, const KLOVPoint& point) {
  KLOVStreamFormatter out(stream);
  out << "(" << point << ")";
  return stream;
}

inline std::ostream& operator<<(std::ostream& stream, const Gk_Domain& domain) {
  return domain.isSet() ? stream << "[" << domain.low() << ", " << domain.high() << "]" : stream << "unset";
}

namespace klov::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// The distance of two points, relative to the expected one's size where that is above 1.
template <class Point>
double relativeError(const Point& actual, const Point& expected) {
  return (actual - expected).Length() / std::max(1.0, expected.Length());
}

/// A point, plain or weighted, within `tolerance` of `expected`, as `relativeError` measures.
MATCHER_P2(IsNear, expected, tolerance, "") {
  const double error = relativeError(arg, expected);
  *result_listener << "is off by " << error;
  return error <= tolerance;
}

MATCHER_P2(IsDomain, low, high, "") { return arg.isSame(Gk_Domain(low, high), 1e-12); }

/// A curve or net definition that lies, over all of its own domain, within `tolerance` of `expected` at the same
/// parameters, as `relativeError` measures.
MATCHER_P2(HasShapeOf, expected, tolerance, "has the same shape") {
  for (const auto& parameter : sampleParameters(arg)) {
    const double error = relativeError(arg.eval(parameter).GetCoords(), expected.eval(parameter).GetCoords());
    if (error <= tolerance) continue;
    *result_listener << "is off by " << error << " at " << parameter;
    return false;
  }
  return true;
}

/// (value, multiplicity) pairs, for comparing with a literal list.
using Breaks = std::vector<std::pair<double, int>>;

inline Breaks breaksOf(const Gk_Partition& partition) {
  Breaks breaks;
  for (const Gk_BreakPt& b : partition.breaks()) breaks.emplace_back(b.value, b.mult);
  return breaks;
}

inline Gk_Partition partitionOf(int degree, const Breaks& breaks, double knotTol = Gk_Def::FuzzKnot) {
  std::vector<Gk_BreakPt> points;
  for (const auto& [value, mult] : breaks) points.emplace_back(value, mult);
  Gk_Partition partition(degree, knotTol);
  partition.assign(points);
  return partition;
}

/// What `object.dump(formatter)` writes, or else `formatter << object`. Numbers are exact, so equal dumps of two
/// definitions mean equal data.
template <class T>
std::string dumpOf(const T& object) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  if constexpr (requires { object.dump(out); }) {
    object.dump(out);
  } else {
    out << object;
  }
  return text.str();
}

}  // namespace klov::test
