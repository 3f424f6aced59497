#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"

namespace klov::test {

/// Numbers that are the same on every platform.
class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : _engine(seed) {}

  double uniform(double low, double high) { return low + (high - low) * (static_cast<double>(_engine()) / 0x1p32); }
  double in(const Gk_Domain& domain) { return uniform(domain.low(), domain.high()); }
  KLOVPoint3D point(double size) { return {uniform(-size, size), uniform(-size, size), uniform(-size, size)}; }

 private:
  std::mt19937 _engine;
};

enum class Ends { Clamped, Unclamped, Periodic, ClampedPeriodic };

/// A well-formed direction of a B-spline with uneven knots. From three spans on, one interior knot is double.
struct Layout {
  int degree;
  int spans;
  Ends ends;
};

template <class Shape>
struct Named {
  std::string name;
  Shape shape;
};

/// A wavy curve or net of size about 10. The same arguments give the same shape.
KLOVBSplineDef3D makeCurve(const Layout& layout, bool rational);
KLOVBSplineNetDef3D makeNet(const Layout& u, const Layout& v, bool rational);

/// Degrees 1 to 7 with every kind of ends, polynomial and rational; with single spans, and periods shorter than the
/// degree.
std::vector<Named<KLOVBSplineDef3D>> sampleCurves();

/// Every pair of kinds of ends, in mixed degrees, polynomial and rational.
std::vector<Named<KLOVBSplineNetDef3D>> sampleNets();

/// Curves as damaged files give them, whose knots all coincide: read from a full knot vector or from breakpoints,
/// polynomial and rational, open and periodic.
std::vector<Named<KLOVBSplineDef3D>> curvesWithoutDomain();

/// Nets as damaged files give them, whose knots all coincide in u or in v.
std::vector<Named<KLOVBSplineNetDef3D>> netsWithoutDomain();

/// `curve` seen from above.
KLOVBSplineDef2D flatten(const KLOVBSplineDef3D& curve);

/// A polynomial curve along the x axis, from its stored knots and the x of its control points.
KLOVBSplineDef3D curveAlongX(int degree, const std::vector<double>& knots, const std::vector<double>& xs,
                             bool periodic = false);

/// Both ends of the domain, and `perSpan` parameters inside each span.
std::vector<double> sampleParameters(const Gk_Partition& knots, int perSpan = 3);
std::vector<double> sampleParameters(const KLOVBSplineDef& curve);
std::vector<KLOVPoint2D> sampleParameters(const KLOVBSplineNetDef3D& net);

/// Whether two rows of `net` share their points.
bool hasAliasedRows(const KLOVPolygonNetWeight3D& net);

}  // namespace klov::test
