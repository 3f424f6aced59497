#pragma once

#include <vector>

#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_bs_knots.h"

/// A B-spline surface in plain arrays, from which knots can be removed: the step between a power-basis surface and a
/// definition.
///
/// Control points and knots are as in `GLIB_BS_Crv`; the v index runs fastest. Copies are independent, and threads may
/// share a surface while none edits it. Data that makes no B-spline is a failed check and leaves the surface empty.
class KLOV_GEOMETRY_API GLIB_BS_Surf {
 public:
  /// Copies the arrays.
  GLIB_BS_Surf(int uDeg, int vDeg, int numU, int numV, int dim, bool rational, const double* ctrlPts, int numUKnots,
               int numVKnots, const int* uMults, const int* vMults, const double* uKnots, const double* vKnots,
               bool uClosed, bool vClosed, bool uPeriodic, bool vPeriodic);
  GLIB_BS_Surf(const GLIB_BS_Surf&) = default;
  GLIB_BS_Surf& operator=(const GLIB_BS_Surf&) = default;
  virtual ~GLIB_BS_Surf();

  /// The surface as a definition whose knots have the tolerance `knotTol`; a closed direction is periodic there. A
  /// surface that is empty or not in space is a failed check and gives an empty definition.
  KLOVBSplineNetDef3D GetGkBsSurf(double knotTol) const;

  /// See `GLIB_BS_Crv::GetKnotVector`.
  double* GetUKnotVector(bool full) const;
  double* GetVKnotVector(bool full) const;

  /// Try to remove the breakpoints inside the domain altogether, in u first; the one after a breakpoint that disappears
  /// is left alone. A knot goes only if every row of the net allows it, and each removal moves the surface by less than
  /// `GLIB_Shared::GetTol()`. Cost O(control points).
  void RemoveAllExtraKnots();
  void RemoveAllExtraUKnots();
  void RemoveAllExtraVKnots();

  /// See `GLIB_BS_Crv::RemoveIthKnotJtimes`.
  void RemoveIthUKnotJtimes(int i, int j);
  void RemoveIthVKnotJtimes(int i, int j);

  /// One removal on the caller's arrays: tries to take `num` of the `s` copies of the knot `u`, the last of which is
  /// `U[r]`, from the direction's full knot vector `U` and the net `Pw`. Both are closed up, and `t` receives how many
  /// copies went. Return 0.
  int RemoveSurfUKnot(int dim, int numU, int numV, int degree, double* U, double* Pw, double u, int r, int num, int s,
                      int* t);
  int RemoveSurfVKnot(int dim, int numU, int numV, int degree, double* U, double* Pw, double u, int r, int num, int s,
                      int* t);

 private:
  template <class Edit>
  void editDirection(bool inU, const Edit& edit);
  void removeAll(bool inU);
  void removeOne(bool inU, int i, int times);

  klov::detail::FlatKnots _uKnots;
  klov::detail::FlatKnots _vKnots;
  int _dim;
  bool _rational;
  std::vector<double> _ctrlPts;
  bool _uPeriodic;  ///< Closed or periodic: a definition has one flag for both.
  bool _vPeriodic;
};
