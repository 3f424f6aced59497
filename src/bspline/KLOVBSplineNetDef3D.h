#pragma once

#include <span>

#include "base/KLOVMatrix.h"
#include "base/KLOVMorph.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVPolygonNet.h"
#include "bspline/gk_bilinmap.h"
#include "bspline/gk_partition.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"

/// The u direction of a surface: a B-spline whose control points are the rows of the net.
class KLOV_GEOMETRY_API KLOVBSplineDefPolygon3D : public KLOVBSplineDef {
 public:
  using Polygon = KLOVPolygonNetWeight3D;

  KLOVBSplineDefPolygon3D() = default;

  /// Shares the arrays of `knots` and `rows`.
  KLOVBSplineDefPolygon3D(const Gk_Partition& knots, const KLOVPolygonNetWeight3D& rows, bool periodic)
      : KLOVBSplineDef(knots, periodic), _rows(rows) {}

  [[nodiscard]] KLOVBSplineDefPolygon3D Copy() const { return {knots().Copy(), _rows.Copy(), isPeriodic()}; }

  /// Takes arrays of its own where they are shared, so that an edit reaches no other holder and no other row.
  void Detach();

  const KLOVPolygonWeight3D& controlPoint(int i) const { return _rows[i]; }
  KLOVPolygonWeight3D& controlPoint(int i) { return _rows[i]; }
  const KLOVPolygonNetWeight3D& controlPoints() const { return _rows; }
  KLOVPolygonNetWeight3D& controlPoints() { return _rows; }

  /// Whether the rows match the knots, make at least one span of some length and have one length. Costs O(rows).
  bool isWellFormed() const { return knots().supports(_rows.size()) && _rows.isRectangular(); }

  /// Whether the weights vary from row to row.
  bool isRational() const;

  void Transform(const KLOVMorph3D& morph, bool isVector) { _rows.Transform(morph, isVector); }

  void reverse() override;
  void dump(KLOVStreamFormatter& out) const override;

 private:
  KLOVPolygonNetWeight3D _rows;
};

/// A B-spline surface, as a value. It shares, copies and evaluates as the curve definitions do.
///
/// Its constructors look for collapsed edges whenever neither degree is 0.
class KLOV_GEOMETRY_API KLOVBSplineNetDef3D : public KLOVBSplineDefPolygon3D {
 public:
  /// Which edges of a direction are collapsed to a point: for u the first or last row, for v the first or last column.
  /// The codes up to `BothPoles` are a set of two flags. A direction that is not clamped has `NoPole`.
  enum Pole { NoPole = 0, FirstPole = 1, LastPole = 2, BothPoles = 3, UndeterminedPole = 4 };

  KLOVBSplineNetDef3D() = default;

  /// Shares the arrays of its arguments, but never one set of breakpoints between u and v, and nothing at all if two
  /// rows of `net` share their points. With `collapse`, an edge that is nearly a point is made exactly one.
  KLOVBSplineNetDef3D(const Gk_Partition& u, const Gk_Partition& v, const KLOVPolynetWeightPoint3D& net, bool uPeriodic,
                      bool vPeriodic, Pole uPole = UndeterminedPole, Pole vPole = UndeterminedPole,
                      bool collapse = false);
  KLOVBSplineNetDef3D(const KLOVBSplineDefPolygon3D& uDef, bool vPeriodic, const Gk_Partition& v);

  /// From Cartesian coordinates, v running fastest, and breakpoints in the stored convention. Null `weights` are all 1.
  /// Data that does not fit together, or is not finite, is a failed check and leaves the definition empty.
  KLOVBSplineNetDef3D(int uDegree, int vDegree, int uCount, int vCount, const double* points, const double* weights,
                      int nUBreaks, const double* uBreaks, const int* uMults, int nVBreaks, const double* vBreaks,
                      const int* vMults, bool uPeriodic, bool vPeriodic, bool collapse);

  /// An independent definition, with its poles detected anew.
  [[nodiscard]] KLOVBSplineNetDef3D Copy() const;
  void Detach();

  int uDegree() const { return degree(); }
  int vDegree() const { return _vKnots.degree(); }
  const Gk_Partition& uKnots() const { return knots(); }
  const Gk_Partition& vKnots() const { return _vKnots; }
  Gk_Partition& vKnots() { return _vKnots; }
  bool isUPeriodic() const { return isPeriodic(); }
  bool isVPeriodic() const { return _vPeriodic; }
  Pole uPole() const { return _uPole; }
  Pole vPole() const { return _vPole; }
  int uSize() const { return controlNet().size(); }
  int vSize() const { return controlNet().columnCount(); }
  Gk_Span span() const { return {domain(), _vKnots.domain()}; }

  const KLOVPolygonNetWeight3D& controlNet() const { return controlPoints(); }
  KLOVPolygonNetWeight3D& controlNet() { return controlPoints(); }
  using KLOVBSplineDefPolygon3D::controlPoint;
  const KLOVWeightPoint3D& controlPoint(int i, int j) const { return controlNet()[i][j]; }
  KLOVWeightPoint3D& controlPoint(int i, int j) { return controlNet()[i][j]; }

  /// Whether the net is rectangular and matches the knots of both directions, each with a domain of some length.
  /// Costs O(rows).
  bool isWellFormed() const { return KLOVBSplineDefPolygon3D::isWellFormed() && _vKnots.supports(vSize()); }

  bool isUClampedEnds() const { return isClampedEnds(); }
  bool isVClampedEnds() const { return _vKnots.isClamped(true) && _vKnots.isClamped(false); }

  /// Whether the weights vary in that direction. Equal weights other than 1 are rational in neither.
  bool isURational() const { return isRational(); }
  bool isVRational() const;

  void morph(const KLOVMorph3D& morph, bool isVector) { Transform(morph, isVector); }

  /// Traces one direction backwards; its pole code follows the edges. `reverse()` is the u reversal.
  void reverse() override;
  void reverseU() { reverse(); }
  void reverseV();

  /// An independent definition with u and v exchanged.
  [[nodiscard]] KLOVBSplineNetDef3D transpose() const;

  /// What was at uv is at map(uv) afterwards. Returns a copy that shares the changed arrays.
  KLOVBSplineNetDef3D apply(const Gk_BiLinMap& map);

  /// Detects the pole codes; see `KLOVPolynetUtil::isUPlgnCollapsed`.
  void setPoles(bool collapse, double tol);

  KLOVWeightPoint3D eval(const KLOVPoint2D& uv) const;

  /// Entry (k, l) is the homogeneous derivative k times by u and l times by v for k + l ≤ n, and zero beyond.
  KLOVMatrixOfKLOVWeightPoint3D evalDeriv(const KLOVPoint2D& uv, int n) const;

  /// The same into the caller's (n + 1)² entries, row after row, without allocating at ordinary degrees. Where the
  /// weights that act at `uv` are equal, as in a net that is not rational, every derivative has weight exactly 0.
  void evalDeriv(const KLOVPoint2D& uv, int n, std::span<KLOVWeightPoint3D> derivatives) const;

  /// The same for the net moved by −`origin`, which receives the position of a corner control point of the patch at
  /// `uv` (the origin where the net cannot be evaluated): entry 0 is the point less `origin`. The Cartesian derivatives
  /// that the quotient rule forms from these keep their digits beside a pole and far from the origin, where those of
  /// the net's own place would be small differences of large coordinates.
  void evalDerivAbout(const KLOVPoint2D& uv, int n, std::span<KLOVWeightPoint3D> derivatives,
                      KLOVPoint3D& origin) const;

  /// Moves the homogeneous point at `uv` by `error`, with the least change to the control points. Neither a seam
  /// nor a pole is kept together.
  void adjustError(const KLOVPoint2D& uv, const KLOVWeightPoint3D& error);

  void dump(KLOVStreamFormatter& out) const override;

 private:
  bool checkEvaluable(const KLOVPoint2D& uv) const;
  bool checkRowLengths(int first, int count) const;

  bool _vPeriodic = false;
  Gk_Partition _vKnots;
  Pole _uPole = UndeterminedPole;
  Pole _vPole = UndeterminedPole;
};
