#pragma once

#include <cstdio>
#include <span>
#include <vector>

#include "base/KLOVMorph.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_linmap.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_utilities.h"

/// One polynomial piece of a curve, in power form over its own parameter interval:
///
///     P(t) = a₀ + a₁s + … + aₙsⁿ,   s = (t − start) / (end − start)
///
/// Derivatives are with respect to s, not t. The last coordinate of a rational arc is its weight, and no operation
/// divides by it: points, distances and bounds are those of the stored, homogeneous coordinates.
///
/// An arc is a plain value that copies deeply; any number of threads may read one that none edits. What an operation
/// returns through a pointer is new and the caller's (`delete`, for arrays `delete[]`), except for `GetCoeff()`.
/// Whatever evaluates an arc whose start equals its end throws `Gk_Exception` "bad curve data". A point of another
/// dimension than the arc's, or one that is not finite, is a failed check and changes nothing.
class KLOV_GEOMETRY_API GLIB_PP_Arc {
 public:
  /// Degree 0 and dimension 0 over [0, 0]. In the other constructors, a negative degree or dimension and coefficients
  /// that are missing or not finite are a failed check and give an arc that stays at the origin.
  GLIB_PP_Arc() = default;
  GLIB_PP_Arc(const GLIB_PP_Arc&) = default;
  GLIB_PP_Arc& operator=(const GLIB_PP_Arc&) = default;

  /// From (degree + 1)·dim values, lowest power first. A constant is stored with degree 1.
  GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim, const double* coeffs);

  /// From degree + 1 values a coordinate; the last array that is not null gives the dimension.
  GLIB_PP_Arc(int degree, double start, double end, bool rational, const double* x, const double* y, const double* z,
              const double* w);

  GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Bez_CntrPts& points);

  /// From one point a power, which stay the caller's; null gives degree 0 and dimension 0.
  GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Point_Array* coeffs);

  /// A new arc from the constructor of the same arguments.
  static GLIB_PP_Arc* Create_GLIB_PP_Arc();
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(const GLIB_PP_Arc& other);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim,
                                         const double* coeffs);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, const double* x,
                                         const double* y, const double* z, const double* w);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Bez_CntrPts& points);
  static GLIB_PP_Arc* Create_GLIB_PP_Arc(double start, double end, bool rational, const GLIB_Point_Array* coeffs);

  int GetDegree() const { return m_Degree; }
  int GetDim() const { return m_Dim; }
  bool IsRational() const { return m_IsRational; }
  double GetStartParam() const { return m_StartParam; }
  double GetEndParam() const { return m_EndParam; }
  GLIB_Interval GetInterval() const { return {m_StartParam, m_EndParam}; }

  /// The map from s to t.
  Gk_LinMap GetMap() const;

  /// Whether the arc is a single point, within `GLIB_Shared::GetZero()` in every coefficient.
  bool IsDegenerate() const;

  /// The arc's own coefficients: coordinate d of aₖ is at k·dim + d.
  const double* GetCoeff() const { return m_pCoeffs.data(); }
  std::span<const double> coefficients() const { return m_pCoeffs; }

  GLIB_Point_Array* GetArcCoeffs() const;

  /// Coordinate `d` of every coefficient; a failed check and zeros if there is no such coordinate.
  double* Get1DimCoeff(int d) const;
  double* GetXCoeff() const { return Get1DimCoeff(0); }
  double* GetYCoeff() const { return Get1DimCoeff(1); }
  double* GetZCoeff() const { return Get1DimCoeff(2); }
  double* GetWCoeff() const { return Get1DimCoeff(3); }

  /// The polynomial goes on outside the interval.
  GLIB_Point Eval(double t) const;

  /// Writes derivatives 1 … n into the first `GetDim()` coordinates of `n` points, which are not resized. More
  /// derivatives than the degree, or points that are too small, are a failed check: false, with nothing written. A `t`
  /// more than `GLIB_Shared::GetTol()` outside the interval is reported and served.
  bool EvalDeriv(double t, int n, GLIB_Point* derivatives) const;

  /// The Bezier control points, of `degree` if that is above the arc's own.
  GLIB_Bez_CntrPts* GetBezCntrPts(int degree) const;

  /// The same for the piece from `a` to `b`. A range beyond the end that is no longer than the arc is moved back by
  /// whole lengths of the arc; ends that lie outside even then are reported and extrapolated. Null if an end is not
  /// finite or the interval is empty.
  GLIB_Bez_CntrPts* GetBezCntrPts(double a, double b, int degree) const;

  /// The piece from `a` to `b`. Its interval is that range in this arc's s. Null as above.
  GLIB_PP_Arc* MakePPArc(double a, double b) const;

  /// Reads the interval as a range of s and keeps that piece of the polynomial; the interval stays. Returns 0.
  int reparameterize();

  /// Each moves an end of the interval and keeps the polynomial. Returns 0.
  int SetStartParam(double t);
  int SetEndParam(double t);

  /// Replaces a₀ and returns 0; returns 1 for a null or one of another dimension.
  int SetStartCoeff(int dim, const double* values);
  int SetStartCoeff(const GLIB_Point* point);

  /// What was at t is at −t afterwards. Returns 0.
  int Reverse();

  /// Mirrors the first coordinate. Returns 0.
  int ReverseU();

  /// Transforms the Cartesian shape in up to three coordinates; a weight stays as it is.
  void apply(const KLOVMorph3D& morph);

  /// The parameter of the place nearest to `q` on a coarse polyline; the end for a degenerate arc.
  double GuessParam(const GLIB_Point& q) const;

  /// The parameter, within the interval, of the point nearest to `q`; `foot`, if not null, receives that point. The
  /// search starts at `t0`, and what it finds there holds unless another point is nearer.
  double Invert(const GLIB_Point& q, double t0, GLIB_Point* foot) const;
  double Invert(const GLIB_Point& q, GLIB_Point* foot) const;

  /// The parameter at which coordinate `d` comes nearest to `value`.
  double InvertForValue(int d, double value) const;
  double InvertForValue(int d, double value, double t0) const;

  /// Moves the end onto `q` and keeps the start. A curved arc of three coordinates declines a point so far behind its
  /// end that reaching it would turn the end tangent by a right angle or more, folding the arc back on itself: false,
  /// with nothing changed. How far that is grows with the arc's end derivative, so a gap that is small beside the arc
  /// is always closed.
  bool SnapEndTo(const GLIB_Point& q);

  /// Moves the start onto `q` and keeps the end.
  bool SnapStartTo(const GLIB_Point& q);

  /// Moves the point nearest to `q` onto `q`; both ends may move too. The pointer is not used.
  bool SnapTo(const GLIB_Point& q, double* unused);

  /// The length of the polyline of `n` equal parameter steps; 0 for n < 1.
  double Length(int n) const;

  /// The length of a polyline that is refined until it changes by at most 0.01 %, up to ten times.
  double FindCurvedLength() const;

  /// `GetDim()` intervals that hold the arc, or its piece from `a` to `b`: the ranges of the Bezier control points.
  GLIB_Interval* FindBound() const;
  GLIB_Interval* FindBound(double a, double b) const;

  /// `FindBound()` as six numbers: x min, x max, y min, y max, z min, z max; 0 for coordinates that the arc lacks.
  double* GetVol() const;

  /// ∫ y dx from `u0` to `u1`: the signed area between the arc and the first axis.
  double GetUArea(double u0, double u1) const;

  void dump(KLOVStreamFormatter& out) const;

  /// Writes n + 1 points to `file`, which stays open; if it is null, appends them to the debug file "glib_pp_arc.txt"
  /// in the working directory.
  void dump(int n, std::FILE* file) const;

 private:
  friend class GLIB_PP_Crv;

  GLIB_PP_Arc(double start, double end, bool rational);
  void assign(int degree, int dim, const double* coeffs);
  void assignPoints(int degree, int dim, std::span<const double> values);
  void storeConstantAsLine();
  void addToCoeff(int power, const GLIB_Point& shift);

  void requireInterval() const;
  bool checkTarget(const GLIB_Point& q) const;
  double normalized(double t) const { return (t - m_StartParam) / (m_EndParam - m_StartParam); }
  /// The unit tangent of the Cartesian shape, without the weight of a rational arc.
  GLIB_Point unitTangentAt(double s) const;
  GLIB_PP_Arc coordinateArc(int d) const;

  /// `GetBezCntrPts` for a range that is taken as it stands.
  GLIB_Bez_CntrPts* newBezierPiece(double a, double b, int degree) const;

  /// `SnapEndTo` without its guard.
  bool moveEndTo(const GLIB_Point& q);

  /// Whether moving the end by `shift` would fold a curved arc of three coordinates back on itself.
  bool wouldFold(const GLIB_Point& shift) const;

  /// The work of `SnapTo` at a known place.
  void movePointTo(double s, const GLIB_Point& q);

  double m_StartParam = 0.0;
  double m_EndParam = 0.0;
  int m_Degree = 0;
  int m_Dim = 0;
  std::vector<double> m_pCoeffs;
  bool m_IsRational = false;
};
