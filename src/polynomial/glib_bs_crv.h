#pragma once

#include <vector>

#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_bs_knots.h"

/// A B-spline curve in plain arrays, from which knots can be removed: the step between a power-basis curve and a
/// definition.
///
/// A control point is `dim` values: its coordinates, or for a rational curve its weighted coordinates and then the
/// weight. Copies are independent, and threads may share a curve while none edits it. Data that makes no B-spline is a
/// failed check and leaves the curve empty; an empty curve gives empty definitions.
class KLOV_GEOMETRY_API GLIB_BS_Crv {
 public:
  /// Keeps the definition's breakpoints as they are, so the way back is exact.
  GLIB_BS_Crv(const KLOVBSplineDef2D& def);
  GLIB_BS_Crv(const KLOVBSplineDef3D& def);

  /// Copies the arrays. `knots` are the `numKnots` distinct values; a clamped end has multiplicity degree + 1.
  GLIB_BS_Crv(int degree, int numCtrlPts, int dim, bool rational, int numKnots, const double* ctrlPts, const int* mults,
              const double* knots, bool closed, bool periodic);

  /// The curve as a definition, which is periodic if the curve is closed or periodic. A curve of another space is a
  /// failed check and gives an empty one.
  KLOVBSplineDef2D GetGkBs2() const;
  KLOVBSplineDef3D GetGkBs3() const;

  /// Every knot, in a new array for the caller to `delete[]`. With `full`, an end whose multiplicity is not degree + 1
  /// has one knot more.
  double* GetKnotVector(bool full) const;

  bool IsRational() const { return _rational; }

  /// Tries to bring every breakpoint inside the domain down to multiplicity 1. Each removal moves the curve by at most
  /// `GLIB_Shared::GetTol()`. Costs O(control points).
  void RemoveAllExtraKnots();

  /// Tries to remove breakpoint `i` up to `j` times. The first or the last breakpoint, or a `j` above the multiplicity,
  /// is a failed check. A breakpoint that is not inside the domain stays.
  void RemoveIthKnotJtimes(int i, int j);

 private:
  static int RemoveCurveKnot(int dim, klov::detail::KnotRemoval removal, double tolerance);

  template <int N>
  void read(const klov::detail::BSplineCurveDef<N>& def);
  template <int N>
  klov::detail::BSplineDefOf<N> definition() const;
  void hold(const klov::detail::FlatKnots& knots, const double* ctrlPts);
  klov::detail::FlatKnots::Remover remover() const;

  klov::detail::FlatKnots _knots;
  int _dim = 0;
  std::vector<double> _ctrlPts;
  bool _periodic = false;  ///< Closed or periodic: a definition has one flag for both.
  bool _rational = false;
};
