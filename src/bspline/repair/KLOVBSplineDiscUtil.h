#pragma once

#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// Smooths the breakpoints of a curve definition that belongs to the caller and must outlive the utility.
///
/// A *joint* is a breakpoint inside the domain whose multiplicity equals the degree; a higher one is a *jump*. The
/// *deviation* of a control point is its distance from the chord between its neighbours, over that chord's length.
///
/// Edits take linear time and reach no other holder of the definition's arrays; no other thread may use the definition
/// meanwhile. A null or empty definition is left alone, and so, after a failed check, is one that is not well formed.
template <int N>
class CurveSmoother {
 public:
  /// `tolerance` bounds the deviations that count as smooth.
  CurveSmoother(BSplineDefOf<N>* definition, double tolerance) : _tolerance(tolerance), _definition(definition) {}

  /// `makeG1KnotRemoval`, then `makeG1BezFootTweak`.
  void makeG1();

  /// Removes a knot and the control point at every joint, however sharp, so a polyline loses all its corners. Rational
  /// curves stay.
  void makeG1KnotRemoval();

  /// Moves the control point of every joint that is *not* smooth, and that of a seam that *is*, to where C1
  /// continuity wants it.
  void makeG1BezFootTweak();

  /// Whether the curve is periodic, clamped, and smooth at its first control point.
  bool isG1AtSeam() const;

  /// Replaces a polyline, straight or not, by the segment between its ends.
  void removeFirstOrderKnots();

 protected:
  bool hasCurve() const;
  void removeKnots(int continuity);

  /// A chord without length is a failed check and gives 0.
  static double getDeviationRatio(const WeightPointOf<N>& a, const WeightPointOf<N>& b, const WeightPointOf<N>& c);

  double tolerance() const { return _tolerance; }
  BSplineDefOf<N>* definition() const { return _definition; }

 private:
  double _tolerance;
  BSplineDefOf<N>* _definition;
};

extern template class KLOV_GEOMETRY_API CurveSmoother<2>;
extern template class KLOV_GEOMETRY_API CurveSmoother<3>;

}  // namespace klov::detail

using KLOVBSplineDiscUtil2D = klov::detail::CurveSmoother<2>;

/// The smoother of curves in space, which also closes jumps and trims over-full ends.
class KLOV_GEOMETRY_API KLOVBSplineDiscUtil3D : public klov::detail::CurveSmoother<3> {
 public:
  using CurveSmoother::CurveSmoother;

  /// `makeG0KnotRemoval` for 0, `makeG1KnotRemoval` for 1, and nothing otherwise.
  void makeGnKnotRemoval(const int& n) { removeKnots(n); }

  /// Removes one knot at every jump, and the end point of the piece before it. Rational curves stay.
  void makeG0KnotRemoval();

  /// Whether at every joint both the deviation and the sine of the turn are within the tolerance.
  bool isG1AtAllKnotDegreeMultiplicities() const;

  /// Removes surplus knots at the high end with their control points, which keeps the shape. An over-full start stays,
  /// and may leave a surplus at the end too. Rational curves stay.
  void fixKnotsMuliplicityAtEnds();

 private:
  void UpdateKnotMultiplicityAtEnds();
  double getAngDeviationRatio(const KLOVPoint3D& a, const KLOVPoint3D& b, const KLOVPoint3D& c) const;
};
