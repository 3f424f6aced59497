#pragma once

#include "base/KLOVStreamFormatter.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/gk_bilinmap.h"
#include "bspline/gk_span.h"
#include "bspline/interpolation/KLOVBInterp.h"
#include "core/KLOVGeometryExport.h"

/// Finds the bicubic B-spline surface through a net of weighted points: a curve problem within every row (v), nested
/// in one across the rows (u). Slots, sharing, threads and bad input are as for `KLOVBInterpWeightPoint3D`.
///
/// An operation in one direction acts on the tangent slots of the other too. That is how the slots that are tangent
/// slots in both get their values.
class KLOV_GEOMETRY_API KLOVBInterpNetWeightPoint3D {
 public:
  KLOVBInterpNetWeightPoint3D() = default;
  KLOVBInterpNetWeightPoint3D(const Gk_Partition& u, const Gk_Partition& v, const KLOVPolynetWeightPoint3D& net,
                              bool uPeriodic, bool vPeriodic);

  /// The problem whose solution is `def`.
  KLOVBInterpNetWeightPoint3D(const KLOVBSplineNetDef3D& def);

  KLOVBInterpNetWeightPoint3D(const KLOVBInterpPolygonWeight3D& nested, bool vPeriodic, const Gk_Partition& v)
      : _nested(nested.Copy()), _vPeriodic(vPeriodic), _vKnots(v, vPeriodic) {}
  KLOVBInterpNetWeightPoint3D(const KLOVBInterpPolygonWeight3D& nested, bool vPeriodic, const Gk_InterpPartition& v)
      : _nested(nested.Copy()), _vPeriodic(vPeriodic), _vKnots(v.Copy()) {}
  KLOVBInterpNetWeightPoint3D(const Gk_InterpPartition& v, const KLOVBInterpPolygonWeight3D& nested, bool vPeriodic)
      : KLOVBInterpNetWeightPoint3D(nested, vPeriodic, v) {}

  [[nodiscard]] KLOVBInterpNetWeightPoint3D Copy() const { return {_nested, _vPeriodic, _vKnots}; }

  const KLOVBInterpPolygonWeight3D& nestedInterp() const { return _nested; }
  const Gk_InterpPartition& uKnots() const { return _nested.knots(); }
  const Gk_InterpPartition& vKnots() const { return _vKnots; }
  int uDegree() const { return uKnots().degree(); }
  int vDegree() const { return _vKnots.degree(); }
  const KLOVPolygonNetWeight3D& interpolationNet() const { return _nested.interpolationPoints(); }
  bool isUPeriodic() const { return _nested.isPeriodic(); }
  bool isVPeriodic() const { return _vPeriodic; }
  Gk_Span span() const { return {uKnots().domain(), _vKnots.domain()}; }

  /// The problem of row `i`, independent of this one.
  KLOVBInterpWeightPoint3D vBInterp(int i) const { return rowProblem(interpolationNet()[i]).Copy(); }

  /// The slot of the point at breakpoints (k, l), and those around it: north is towards higher u, east higher v.
  KLOVWeightPoint3D& iPoint(int k, int l) { return slot(k, 0, l, 0); }
  KLOVWeightPoint3D& northTangent(int k, int l) { return slot(k, +1, l, 0); }
  KLOVWeightPoint3D& southTangent(int k, int l) { return slot(k, -1, l, 0); }
  KLOVWeightPoint3D& eastTangent(int k, int l) { return slot(k, 0, l, +1); }
  KLOVWeightPoint3D& westTangent(int k, int l) { return slot(k, 0, l, -1); }
  KLOVWeightPoint3D& northEastTangent(int k, int l) { return slot(k, +1, l, +1); }
  KLOVWeightPoint3D& northWestTangent(int k, int l) { return slot(k, +1, l, -1); }
  KLOVWeightPoint3D& southEastTangent(int k, int l) { return slot(k, -1, l, +1); }
  KLOVWeightPoint3D& southWestTangent(int k, int l) { return slot(k, -1, l, -1); }

  bool hasNorthTangent(int k) const { return uKnots().hasPlusTangent(k); }
  bool hasSouthTangent(int k) const { return uKnots().hasMinusTangent(k); }
  bool hasEastTangent(int l) const { return _vKnots.hasPlusTangent(l); }
  bool hasWestTangent(int l) const { return _vKnots.hasMinusTangent(l); }

  /// The operations of a curve problem: across the rows if `inU`, else within every row.
  void computeBeginTangent(bool inU);
  void computeEndTangent(bool inU);
  void computeMinusTangent(bool inU, int k);
  void computePlusTangent(bool inU, int k);
  void fixTangents(bool inU);
  void unFixTangents(bool inU);

  /// The solution, in time linear in the slots.
  KLOVBSplineNetDef3D bsplineNet() const;

  void reverseU() { _nested.reverse(); }
  void reverseV();

  /// What the solution had at uv it has at map(uv) afterwards.
  void apply(const Gk_BiLinMap& map);
  void reparametrize(const Gk_Span& target);

  void dump(KLOVStreamFormatter& out) const;

 private:
  KLOVWeightPoint3D& slot(int k, int uOffset, int l, int vOffset) {
    return _nested.interpolationPoints()[uKnots().slot(k, uOffset)][_vKnots.slot(l, vOffset)];
  }

  /// A problem in v that works on the points of `row`.
  KLOVBInterpWeightPoint3D rowProblem(const KLOVPolygonWeight3D& row) const { return {_vKnots, row, _vPeriodic}; }

  bool checkWellFormed() const;
  template <class Operation>
  void run(bool inU, Operation operation);
  void exchangeDirections();

  KLOVBInterpPolygonWeight3D _nested;
  bool _vPeriodic = false;
  Gk_InterpPartition _vKnots;
};
