/*
 * Supplies the curve tests with ready-made definitions, shared views of a base curve, a small
 * curve type and a check on reports. `share` joins a base curve to a parameter map, with one
 * overload for space and one for the plane. Parabola computes its own points but hands inversion
 * to the inherited Newton search, so tests that use it run the base class's code. `expectCheck`
 * runs an action under its own log and then reads what the log caught.
 */
#pragma once

#include <functional>
#include <vector>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "curves/KLOVPeriodicCurve3D.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/samples.h"

namespace klov::test {

inline constexpr double kPi = Gk_Def::KLOVPI;

inline KLOVBSplineDef3D wavyCurve() { return makeCurve({3, 5, Ends::Clamped}, true); }

inline KLOVEllipseDef3D tiltedEllipse() { return {{1, -2, 3}, {2, 2, 1}, {0.5, -1, 1}}; }

inline KLOVCurve3DHandle share(const KLOVBaseCurve3DHandle& base, Gk_LinMap map) {
  return KLOVCurve3D::Create(base, &map);
}
inline KLOVCurve2DHandle share(const KLOVBaseCurve2DHandle& base, Gk_LinMap map) {
  return KLOVCurve2D::Create(base, map);
}

/// A host's own curve: the parabola (t, t²) over [−1, 1], which provides only what it must.
template <int N>
class Parabola : public detail::BaseCurveOf<N> {
 public:
  using Point = detail::PointOf<N>;

  Point eval(double t, detail::CurveDerivativesOf<N>* derivatives) const override {
    const Point orders[] = {at(t, t * t), at(1, 2 * t), at(0, 2)};
    // A null record ends the loop at once, and entries above order 2 in a larger record are left
    // as they were.
    for (int k = 0; derivatives && k < 3; ++k) derivatives->setDerivative(k, orders[k]);
    return orders[0];
  }
  double invert(const Point& point, detail::CurveDerivativesOf<N>* derivatives) const override {
    // On this curve x equals t, so a point's x is its exact parameter if it lies on the curve, and
    // a start for the search otherwise.
    return this->invertNewton(point, derivatives, point[0]);
  }
  Gk_Domain getDomain() const override { return {-1, 1}; }
  void traverse(detail::CurveCallbackOf<N>* callback) const override { callback->doDefaultCallback(this); }

  double length(const Gk_Domain&) const override { return 0.0; }
  void apply(const KLOVMorph<N>&) override {}
  detail::Snapper<N>* getSnapper() const override { return nullptr; }
  void dump(KLOVStreamFormatter&) const override {}

 private:
  static Point at(double x, double y) {
    Point point;
    point[0] = x;
    point[1] = y;
    return point;
  }
};

class Parabola3D : public Parabola<3> {
 public:
  KLOVCurveType::Enum GetKLOVCurveType() const override { return KLOVCurveType::Unknown; }
  bool GetParamScale(double& scale) const override {
    scale = 7.0;
    return false;
  }
};

/// Expects exactly one failed check from `action`, under `source` and, unless that is 0, `line`.
inline void expectCheck(const char* source, int line, const std::function<void()>& action) {
  // The log has to exist before the action runs, or it could not catch the report.
  const ReportLog log;
  action();
  // A failed assertion returns from here, so the reads of the first entry below have something to
  // read.
  ASSERT_EQ(log.entries().size(), 1U);
  EXPECT_EQ(log.entries()[0].source, source);
  EXPECT_TRUE(line == 0 || log.entries()[0].line == line) << log.entries()[0].line;
}

}  // namespace klov::test
