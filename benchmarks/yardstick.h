#pragma once

#include <array>
#include <vector>

#include "bspline/KLOVBSplineNetDef3D.h"

/// The measure of all jobs: the textbook evaluator over flat arrays, with a binary search for the span and the basis
/// on the stack. It checks nothing and shares no code with the library.
namespace yardstick {

using Point = std::array<double, 3>;
using Homogeneous = std::array<double, 4>;

struct Direction {
  explicit Direction(const Gk_Partition& partition);

  int degree;
  int count;
  std::vector<double> knots;  ///< The full vector.
};

class Curve {
 public:
  explicit Curve(const KLOVBSplineDef3D& def);
  Point eval(double t) const;

 private:
  Direction _t;
  std::vector<Homogeneous> _points;
};

class Surface {
 public:
  explicit Surface(const KLOVBSplineNetDef3D& def);
  Point eval(double u, double v) const;

 private:
  Direction _u;
  Direction _v;
  std::vector<Homogeneous> _points;
};

}  // namespace yardstick
