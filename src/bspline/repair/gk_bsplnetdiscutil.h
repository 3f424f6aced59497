#pragma once

#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"

/// Smooths the breakpoints of a surface definition, first in u and then in v. Terms, ownership, threads and bad data
/// are as for `KLOVBSplineDiscUtil3D`. Only `removeFirstOrderKnots` touches a direction of degree 1.
class KLOV_GEOMETRY_API Gk_BSplNetDiscUtil {
 public:
  /// `tolerance` bounds the deviations that count as smooth at a seam.
  Gk_BSplNetDiscUtil(KLOVBSplineNetDef3D* definition, double tolerance)
      : _tolerance(tolerance), _definition(definition) {}

  /// Remove one knot and one row or column at every jump, or at every joint. A rational direction stays.
  void makeG0KnotRemoval();
  void makeG1KnotRemoval();

  /// `makeG1KnotRemoval`, then `makeG1BezFootTweak`.
  void makeG1();

  /// Flattens the net around each crossing of two joints, then moves the control points of every joint, and of a seam
  /// that is smooth, to where C1 continuity wants them.
  void makeG1BezFootTweak();

  /// Whether that direction is periodic, clamped, and smooth all along its seam.
  bool isG1AtUSeam() const { return isG1AtSeam(true); }
  bool isG1AtVSeam() const { return isG1AtSeam(false); }

  /// Keeps only the two edges of a direction of degree 1, whether it is straight or not.
  void removeFirstOrderKnots();

 private:
  bool hasSurface() const;
  void makeGnKnotRemoval(const int& n);
  bool isG1AtSeam(bool inU) const;
  void smoothDirection(bool inU);

  double _tolerance;
  KLOVBSplineNetDef3D* _definition;
};
