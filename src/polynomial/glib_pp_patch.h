#pragma once

#include <memory>
#include <vector>

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_utilities.h"

/// One polynomial piece of a surface, in power form over its own parameter box:
///
///     S(u, v) = Σ aᵢⱼ sⁱ tʲ,   s = (u − uStart) / (uEnd − uStart),   t = (v − vStart) / (vEnd − vStart)
///
/// Derivatives are with respect to s and t. The last coordinate of a rational patch is its weight; points, derivatives,
/// boxes and distances are those of the stored, homogeneous coordinates, while normals and angles are those of the
/// Cartesian shape. A *u-iso arc* has constant u and runs in v. A *neighbour in u* goes on beyond uEnd.
///
/// A patch is a plain value that copies deeply; any number of threads may read one that none edits. What an operation
/// returns through a pointer is new and the caller's (`delete`, for arrays `delete[]`), except for `GetCoeff()`. Data
/// that is missing or not finite is a failed check and leaves the patch empty, with degrees and dimension 0.
class KLOV_GEOMETRY_API GLIB_PP_Patch {
 public:
  /// From (uDeg + 1)·(vDeg + 1)·dim values in the order of `GetCoeff()`.
  GLIB_PP_Patch(int uDeg, int vDeg, double uStart, double uEnd, double vStart, double vEnd, bool rational, int dim,
                const double* coeffs);

  /// From one array a coordinate; the last that is not null gives the dimension, which is checked to be that of space.
  GLIB_PP_Patch(int uDeg, int vDeg, double uStart, double uEnd, double vStart, double vEnd, bool rational,
                const double* x, const double* y, const double* z, const double* w);

  /// From a Bezier net in which the *u* index runs fastest.
  GLIB_PP_Patch(double uStart, double uEnd, double vStart, double vEnd, bool rational, const GLIB_Bez_CntrMat& net);

  int GetUDegree() const { return _u.degree; }
  int GetVDegree() const { return _v.degree; }
  int GetDim() const { return _dim; }
  bool IsRational() const { return _rational; }
  double GetUStartParam() const { return _u.start; }
  double GetUEndParam() const { return _u.end; }
  double GetVStartParam() const { return _v.start; }
  double GetVEndParam() const { return _v.end; }

  /// The patch's own coefficients: coordinate c of aᵢⱼ is at ((uDeg + 1)·j + i)·dim + c.
  const double* GetCoeff() const { return _coeffs.data(); }

  /// One coordinate of every coefficient; a failed check and zeros if there is no such coordinate.
  double* GetXCoeff() const { return newCoordinates(0); }
  double* GetYCoeff() const { return newCoordinates(1); }
  double* GetZCoeff() const { return newCoordinates(2); }
  double* GetWCoeff() const { return newCoordinates(3); }

  /// A parameter that is `GLIB_Shared::GetTol()` or more outside the box is reported and moved onto its edge.
  GLIB_Point* Eval(double u, double v) const;

  /// The cross product of the unit tangents in u and v, so its length is the sine of their angle.
  GLIB_Point EvalNormal(double u, double v) const;

  /// Derivatives 1 … n in one direction; see `GLIB_PP_Arc::EvalDeriv`.
  bool EvalUDeriv(double u, double v, int n, GLIB_Point* derivatives) const;
  bool EvalVDeriv(double u, double v, int n, GLIB_Point* derivatives) const;

  /// Null for an empty patch or a parameter that is not finite.
  GLIB_PP_Arc* MakeArcUIsoparam(double u) const { return isoArc(U, u).release(); }
  GLIB_PP_Arc* MakeArcVIsoparam(double v) const { return isoArc(V, v).release(); }

  /// The length of the u-iso arc at `u`, and of the v-iso arc at `v`.
  double FindLenInU(double u) const { return FindPolyLen(isoArc(U, u).get()); }
  double FindLenInV(double v) const { return FindPolyLen(isoArc(V, v).get()); }

  // The measures of a joint are maxima over at least six samples of this patch's end boundary, and 0 for a null
  // neighbour.

  /// The distance to the nearest point of the neighbour's start boundary.
  double FindDistAdjPatchInU(const GLIB_PP_Patch* neighbour) const;
  double FindDistAdjPatchInV(const GLIB_PP_Patch* neighbour) const;

  /// The distance to that boundary's point of the same parameter.
  double FindDistAdjPatchAtPrmInU(const GLIB_PP_Patch* neighbour) const;
  double FindDistAdjPatchAtPrmInV(const GLIB_PP_Patch* neighbour) const;

  /// The angle, up to π/2, between the lines of the two normals, wherever neither vanishes.
  double FindNormalDeviationInU(const GLIB_PP_Patch* neighbour) const;
  double FindNormalDeviationInV(const GLIB_PP_Patch* neighbour) const;

  /// The same for the tangents that cross the joint.
  double FindTagentDiscInU(const GLIB_PP_Patch* neighbour) const;
  double FindTagentDiscInV(const GLIB_PP_Patch* neighbour) const;

  /// Replace the coefficients aᵢ₀ (the boundary v = vStart) and a₀ⱼ (the boundary u = uStart) by those of `arc`, if it
  /// has their degree. Another dimension is a failed check. Return 0.
  int SetUStartCoeffs(const GLIB_PP_Arc* arc);
  int SetVStartCoeffs(const GLIB_PP_Arc* arc);

  /// Move the boundary u = uEnd, or v = vEnd, onto `target` and keep the opposite one. False, with nothing changed, for
  /// a null arc or one of another degree or dimension.
  bool SnapUEndTo(const GLIB_PP_Arc* target) { return snapEndTo(U, target); }
  bool SnapVEndTo(const GLIB_PP_Arc* target) { return snapEndTo(V, target); }

  /// The Bezier net, of the given degrees where they are above the patch's own. In it the *v* index runs fastest.
  GLIB_Bez_CntrMat* GetBezCntrMat(int uDegree, int vDegree) const;

  /// The extent of 11 × 11 samples: x min, x max, y min, y max, z min, z max.
  double* GetPatchBox() const;

  /// Transforms the Cartesian shape in up to three coordinates; a weight stays as it is.
  void apply(const KLOVMorph3D& morph);

  /// Multiplies s and t by the side lengths of the box, which stays as it is. Returns 0.
  int reparameterize();

 private:
  friend class GLIB_PP_Surf;

  enum Direction { U, V };

  struct Axis {
    double start;
    double end;
    int degree;

    double normalized(double parameter) const;
    double admitted(double parameter) const;
  };

  static Direction other(Direction d) { return d == U ? V : U; }
  const Axis& axis(Direction d) const { return d == U ? _u : _v; }

  void hold(int dim, const double* coeffs);
  double* newCoordinates(int c) const;

  /// The patch is a polynomial in either direction, whose coefficients are polynomials of `termSize` values in the
  /// other. `editAlong` hands them to `edit` in that order, with that size.
  int termSize(Direction d) const { return (axis(other(d)).degree + 1) * _dim; }
  template <class Edit>
  void editAlong(Direction d, const Edit& edit);

  /// The polynomial that is left when the normalised parameter of direction `d` is held at `s`.
  std::vector<double> isoCoeffs(Direction d, double s) const;
  std::unique_ptr<GLIB_PP_Arc> isoArc(Direction d, double parameter) const;

  /// The Cartesian derivative in direction `d`, whose parameter is `along`; that of the other direction is `across`.
  KLOVPoint3D tangent(Direction d, double along, double across) const;
  KLOVPoint3D normal(Direction d, double along, double across) const;

  template <class Measure>
  double measureJoint(Direction d, const GLIB_PP_Patch* neighbour, const Measure& measure) const;
  double FindDistAdjPatch(Direction d, const GLIB_PP_Patch* neighbour) const;
  double FindDistAdjPatchAtPrm(Direction d, const GLIB_PP_Patch* neighbour) const;
  double FindNormalDev(Direction d, const GLIB_PP_Patch* neighbour) const;
  double FindTgtDisc(Direction d, const GLIB_PP_Patch* neighbour) const;
  double FindPolyLen(const GLIB_PP_Arc* arc) const { return arc ? arc->FindCurvedLength() : 0.0; }

  int setStartCoeffs(Direction d, const GLIB_PP_Arc* arc);
  bool snapEndTo(Direction d, const GLIB_PP_Arc* target);

  /// Keeps the part between two parameters of direction `d`.
  void cut(Direction d, double from, double to);

  Axis _u;
  Axis _v;
  int _dim = 0;
  std::vector<double> _coeffs;
  bool _rational;
};
