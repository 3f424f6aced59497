#pragma once

#include <memory>
#include <vector>

#include "base/KLOVMorph.h"
#include "base/KLOVStreamFormatter.h"
#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_utilities.h"

class GLIB_BS_Crv;

/// A piecewise polynomial curve: power-basis arcs that follow one another in parameter, and an end condition.
///
/// As for an arc, derivatives are with respect to the normalised parameter of the arc at hand, and nothing divides by
/// a weight. A closed curve repeats beyond its interval. A slot without an arc is reported once, by the
/// constructor; operations skip it, or fail a check where they need it.
///
/// The curve owns its arcs and copies them deeply; any number of threads may read one that none edits. What an
/// operation returns through a pointer is new and the caller's (`delete`, for arrays `delete[]`), except for `GetArc`.
class KLOV_GEOMETRY_API GLIB_PP_Crv {
 public:
  /// One arc a span; a rational curve is replaced by a polynomial approximation first.
  GLIB_PP_Crv(const KLOVBSplineDef2D& curve);
  GLIB_PP_Crv(const KLOVBSplineDef3D& curve);

  /// Takes over the `n` arcs, but not the array; then `Make_G0_Continuous()` and `SetEndCond(dim)`.
  GLIB_PP_Crv(int n, GLIB_PP_Arc* const* arcs, int dim);

  GLIB_PP_Crv(const GLIB_PP_Crv& other);
  GLIB_PP_Crv& operator=(const GLIB_PP_Crv& other);
  virtual ~GLIB_PP_Crv();

  int NumArcs() const { return static_cast<int>(_arcs.size()); }

  /// The curve's own arc; a failed check and null if there is no slot `i`.
  GLIB_PP_Arc* GetArc(int i) const;

  /// The first arc that contains `t` within `GLIB_Shared::GetZero()`; 0 if none does.
  int GetArcIndex(double t) const;

  int GetDim() const;
  int GetMaxDegree() const;
  int GetMinDegree() const;
  GLIB_Interval GetInterval() const;

  /// Whether there are three coordinates besides a weight.
  bool Is3DCurve() const;
  bool IsRational() const;

  /// What `SetEndCond` last decided. A periodic curve is a closed one without a corner at its seam.
  bool IsClosed() const { return EndCond_Type != EndCondition::Open; }
  bool IsPeriodic() const { return EndCond_Type == EndCondition::Periodic; }

  /// Whether the curve is closed, or periodic, and its piece from `t0` to `t1` is so too.
  bool IsClosed(double t0, double t1) const;
  bool IsPeriodic(double t0, double t1) const;

  /// Whether every arc is a single point.
  bool IsDegenerate() const;

  /// The point at `t`, of the earlier arc at a joint. More than `GLIB_Shared::GetZero()` outside an open curve it is
  /// the zero point.
  GLIB_Point Eval(double t) const;

  /// The same as a new array of `*dim` values. Returns 0.
  int Eval(double t, int* dim, double** point) const;

  /// `GLIB_PP_Arc::EvalDeriv` of the first arc whose interval holds `t`, the earlier one at a joint. False, with
  /// nothing written, where no arc holds `t` itself: unlike `Eval`, no tolerance reaches past an end or into a gap.
  bool EvalDeriv(double t, int n, GLIB_Point* derivatives) const;

  /// The parameter of the place nearest to `q` on a coarse polyline; the end for a degenerate curve.
  double GuessParam(const GLIB_Point& q) const;

  /// The parameter, within the interval, of the point nearest to `q`; `foot`, if not null, receives that point. The
  /// search starts at `t0`, and what it finds there holds unless another point is nearer.
  double Invert(const GLIB_Point& q, double t0, GLIB_Point* foot) const;
  double Invert(const GLIB_Point& q, GLIB_Point* foot) const;

  /// Moves the point nearest to `q` onto `q`; the neighbouring arcs follow, across a seam too. `t`, if not null,
  /// receives its parameter. False, with nothing changed, if `limit` is set and `q` is farther than `maxDist`.
  bool SnapTo(const GLIB_Point& q, double* t, double maxDist, bool limit);

  /// `GetDim()` intervals that hold the curve from `a` to `b`; null without a first arc.
  GLIB_Interval* FindBound(double a, double b) const;

  /// ∫ y dx from `u0` to `u1`.
  double GetUArea(double u0, double u1) const;

  /// The arcs at whose end the unit tangent jumps by more than `tol`; the seam of a closed curve counts. For a
  /// rational curve the tangents are those of the Cartesian shape, so that a joint of two arcs with different weights
  /// is no corner as long as the curve that they draw turns smoothly there.
  KLOVDynamicArray<int> GetG1DiscArcIndices(double tol) const;

  /// Moves the end of each arc onto the start of the next; every start stays. True when every joint between present
  /// arcs is closed. A gap that an arc cannot close without folding (`GLIB_PP_Arc::SnapEndTo` declines) stays as it
  /// is: a failed check, and false.
  bool Make_G0_Continuous();

  /// Decides the end condition: closed if the ends lie within `GLIB_Shared::GetTol()` and the curve does not. In space
  /// the seam is then closed exactly. Only the constructors call it; edits keep the end condition. The tangents are
  /// compared in all of the Cartesian coordinates, so `dim` makes no difference.
  void SetEndCond(int dim);

  /// Maps the ends of all intervals by t ↦ scale·t + offset. Returns 0.
  int Reparameterize(double scale, double offset);

  /// What was at t is at −t afterwards. Returns 0.
  int Reverse();

  /// Mirrors the first coordinate. Returns 0.
  int ReverseU();

  void apply(const KLOVMorph3D& morph);

  /// Makes consecutive ones of the `n` pieces meet halfway. Null pieces are skipped.
  void FixCtrlPtAtBezierJoint(GLIB_Bez_CntrPts** pieces, int n) const;

  /// The curve from `a` to `b` as a B-spline of one Bezier segment an arc. On a closed curve the range may lie in any
  /// period and go round up to a hundred times. Null if an arc is missing or the range fails its check.
  GLIB_BS_Crv* GetBsCrv(double a, double b) const;

  /// `GetBsCrv` as a definition, empty where that is null. The plane form keeps full multiplicity at every joint; the
  /// space form drops the knots that `GLIB_Shared::GetTol()` allows it to.
  KLOVBSplineDef2D GetGkBs2(double a, double b) const;
  KLOVBSplineDef2D GetGkBs2() const;
  KLOVBSplineDef3D GetGkBs3(double a, double b) const;
  KLOVBSplineDef3D GetGkBs3() const;

  void dump(KLOVStreamFormatter& out) const;

  /// Appends n + 1 points of every arc to the debug file "glib_pp_crv.txt" in the working directory.
  void dump(int n) const;

 private:
  enum class EndCondition { Open = 1, Closed = 2, Periodic = 3 };

  /// An arc in one of the periods of a closed curve; period 0 is the interval itself.
  struct PeriodArc {
    double period;
    int index;
  };

  template <class Def>
  void decompose(const Def& curve, void (*intoArcs)(const Def&, GLIB_PP_Arc***, int*));
  void adopt(GLIB_PP_Arc* const* arcs, int n);

  template <class Visit>
  void forEachArc(Visit visit) const {
    for (const auto& arc : _arcs) {
      if (arc) visit(*arc);
    }
  }
  const GLIB_PP_Arc* firstArc() const { return _arcs.empty() ? nullptr : _arcs.front().get(); }
  const GLIB_PP_Arc* lastArc() const { return _arcs.empty() ? nullptr : _arcs.back().get(); }

  /// The slot after and before slot `i`, across the seam of a closed curve; null at an open end.
  GLIB_PP_Arc* arcAfter(int i) const;
  GLIB_PP_Arc* arcBefore(int i) const;

  bool arcContains(int i, double t, double tol) const;

  /// The first arc that contains `t` within `tol`; −1 if none does. Costs O(log n) where the arcs are in order.
  int findArc(double t, double tol) const;

  /// The arc that contains `t`, or else the nearest one that nearly does; −1 if there is none.
  int servingArc(double t) const;

  /// Moves `t` into the interval of a closed curve and returns the arc that serves it, if any; if `exactly`, only
  /// the first arc that holds `t` itself.
  const GLIB_PP_Arc* locate(double& t, bool exactly = false) const;

  bool staysWithin(const GLIB_Point& centre, double radius) const;

  /// How near to a joint the end of a range counts as lying on it.
  double jointTolerance() const;
  PeriodArc arcOfRangeEnd(double t, bool isStart, double tol) const;
  std::vector<PeriodArc> arcsOfRange(double a, double b) const;

  std::vector<std::unique_ptr<GLIB_PP_Arc>> _arcs;
  EndCondition EndCond_Type = EndCondition::Open;
};
