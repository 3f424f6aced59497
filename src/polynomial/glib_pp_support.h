#pragma once

// What the power-basis shapes share; internal to the library.

#include <cstdio>
#include <functional>
#include <memory>

#include "base/gk_errmgr.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_utilities.h"

namespace klov::detail {

/// What the operations that return an int status say.
constexpr int kDone = 0;
constexpr int kRefused = 1;

/// The one source name by which hosts know the failed checks of arcs and curves.
constexpr const char* kCurveSource = "glib_pp_crv";

inline bool checkCurve(bool condition, int line = __builtin_LINE()) { return check(condition, kCurveSource, line); }

/// The derivative of any order at the normalised parameter `s`; order 0 is the point.
GLIB_Point derivativeAt(const GLIB_PP_Arc& arc, double s, int order);

/// The first derivative of the Cartesian shape at the normalised parameter `s`: for a rational arc that of P / w,
/// (P′w − Pw′) / w², in the coordinates before the weight, and zero where the weight vanishes. Its direction is the
/// tangent of the curve that the arc draws, which that of the homogeneous derivative P′ is not.
GLIB_Point cartesianDerivativeAt(const GLIB_PP_Arc& arc, double s);

/// The parameter at `fraction` of the way through `interval`, exactly its ends at 0 and 1.
double parameterAt(const GLIB_Interval& interval, double fraction);

/// How many equal steps show the shape of an arc.
inline long long sampleCount(const GLIB_PP_Arc& arc) { return 4 * (arc.GetDegree() + 1LL); }

/// Sets one interval a coordinate to the range of the control points, or with `widen` lets it grow to hold them.
void coverPoints(const GLIB_Bez_CntrPts& points, GLIB_Interval* bounds, bool widen);

/// The parameter of the place nearest to `q` on the polyline of `segments` equal steps through `interval`. Beyond its
/// two ends the polyline goes on straight.
double guessOnPolyline(const GLIB_Point& q, const GLIB_Interval& interval, long long segments,
                       const std::function<GLIB_Point(double)>& pointAt);

/// The search for the point nearest to a target, over any number of arcs of the target's dimension. The target and
/// the arcs must outlive it.
class NearestPointSearch {
 public:
  /// Goes downhill from `t0` on `arc`.
  NearestPointSearch(const GLIB_Point& target, const GLIB_PP_Arc& arc, double t0);

  /// Whether the best point so far is the target itself, within `GLIB_Shared::GetZero()`.
  bool hasHit() const;

  /// Tries every local minimum of the distance that the samples of `arc` show.
  void searchWhole(const GLIB_PP_Arc& arc);

  /// The parameter of the best point; `foot`, if not null, receives the point.
  double result(GLIB_Point* foot) const;

 private:
  /// Half the squared distance has the derivatives `slope` and `bend` at `s`.
  struct Probe {
    double s, distance, slope, bend;
    GLIB_Point tangent;
  };

  Probe probe(const GLIB_PP_Arc& arc, double s) const;
  Probe descend(const GLIB_PP_Arc& arc, Probe from, double low, double high) const;
  void searchBetween(const GLIB_PP_Arc& arc, const Probe& left, const Probe& right, int halvings);
  bool enclosesMinimum(const Probe& left, const Probe& right) const;
  void offer(const GLIB_PP_Arc& arc, const Probe& candidate);

  const GLIB_Point& _target;
  double _zero;
  const GLIB_PP_Arc* _arc;
  Probe _best;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using DebugFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace klov::detail
