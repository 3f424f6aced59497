#pragma once

#include "base/gk_domain.h"
#include "base/gk_linmap.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/gk_partition.h"
#include "bspline/gk_span.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

class Gk_BaseSurface3;

/// The pieces of the exact rational B-spline of a circular or elliptic sweep.
///
/// A range of angles is cut into n equal arcs, each sampled at its ends and its middle. The conic's point at angle i
/// goes, with weight 2i, into slot 2i of a cubic interpolation over `paramPrtn`; the odd slots take its tangents. The
/// B-spline's parameter is not the angle: from the middle of an arc, the angle θ is tan(θ / 2) away.
///
/// A range without arcs gives empty results. All results belong to the caller, and threads may share the object.
class KLOV_GEOMETRY_API Gk_NurbsConic {
 public:
  /// The most arcs that a range may need. They make a thousand turns, which only a damaged range exceeds.
  static constexpr int kMostArcs = 1 << 12;

  explicit Gk_NurbsConic(double maxArcAngle) : _maxArcAngle(maxArcAngle) {}

  /// 0 for an empty or reversed range. One that is not finite, or too long to count, is a failed check and gives 0.
  int numArcs(const Gk_Domain& range) const;

  /// The 2n + 1 sample angles: arc ends at even places, arc middles at odd ones.
  KLOVDynamicArray<double> angles(const Gk_Domain& range) const;

  /// The weights of the 4n + 1 slots, 0 at the tangent slots.
  KLOVDynamicArray<double> weights(const Gk_Domain& range) const;

  /// Cubic knots, triple at the arc ends and simple at the middles. Arcs so short that their knots would merge are a
  /// failed check and give none.
  Gk_Partition paramPrtn(const Gk_Domain& range) const;

  /// The parameter of an angle, and the angle of a parameter of `paramPrtn`'s knots. The pattern of arcs goes on
  /// beyond the range, except that an angle outside a full turn first moves one turn towards it. Without arcs, or for
  /// an argument that is not finite, a check fails and the argument comes back.
  double mapAngle(double angle, const Gk_Domain& range) const;
  double mapParam(double param, const Gk_Partition& knots) const;

  /// The net of a surface whose u and v are both angles of circular sweeps; empty for a null surface.
  KLOVBSplineNetDef3D bsplineUVConic(const Gk_BaseSurface3* surface, const Gk_Span& span) const;

  /// The net of a surface that is a circular sweep in one direction, interpolated through `count` parameters in the
  /// other. `vMap` takes an angle to the surface's v.
  KLOVBSplineNetDef3D bsplineVConic(const Gk_BaseSurface3* surface, const Gk_Span& span, const double* uParams,
                                    int count, const Gk_LinMap& vMap) const;
  KLOVBSplineNetDef3D bsplineUConic(const Gk_BaseSurface3* surface, const Gk_Span& span, const double* vParams,
                                    int count) const;

 private:
  double _maxArcAngle;
};
