#pragma once

#include <span>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVPolygon.h"
#include "bspline/KLOVPolygonNet.h"
#include "bspline/gk_partition.h"
#include "core/KLOVGeometryExport.h"

namespace klov::detail {

/// The knot algorithms, for a `Polygon` of 2D points, of 3D points or of rows. An editor lives for one call and works
/// on a definition that it does not own.
///
/// Every edit keeps the shape, takes time linear in the control points and leaves the definition with arrays of its
/// own, so other holders keep theirs as they were. False means that nothing changed.
template <class Polygon>
class KnotEditor {
 public:
  /// `points` are the control points of `def`. Without them, the operations that `KLOVBSplineDef` offers only answer
  /// their checks.
  KnotEditor(KLOVBSplineDef& def, Polygon* points) : _def(def), _knots(def.knots()), _points(points) {}

  /// Whether the definition is well formed and its domain has a length. No edit touches any other.
  bool isSound() const;

  /// As `KLOVBSplineDef` describes them.
  bool insertKnot(double t, int r);
  bool addKnot(int i, int r);
  bool insertPeriodicKnots(double t, int r);
  bool refineKnotVector(const Gk_Partition& x);
  bool degreeElevate(int n);

  /// As the editable curves describe them.
  void makePeriodic();
  void makeOpen(double a, double b);
  bool splitOpen(double t, Gk_Partition& openedKnots, Polygon& openedPoints);

  /// Leaves exactly `degree()` knots at each end of the domain and none beyond. The periodic flag stays. True for
  /// every sound definition; one that is clamped already keeps its arrays.
  bool clampEnds();

  /// Clamps the ends and raises every breakpoint to at least the degree. The span that starts at breakpoint i is then
  /// the Bezier piece of the `degree()` + 1 control points from `knotIndex(i)` − `degree()` + 1 on.
  bool splitIntoBezierPieces();

  /// Keeps only the knots and points that the part between breakpoints `first` < `last` of the domain needs.
  void keepBetween(int first, int last);

  /// Continue the polynomial of an end span to `x`, which becomes a clamped end. False if `x` is too far away to give
  /// finite points.
  bool ExtendHigh(double x);
  bool ExtendLow(double x);

 private:
  void raise(std::span<const Gk_BreakPt> wanted);
  void refine(std::span<const Gk_BreakPt> wanted);
  void refinePeriodically(std::span<const Gk_BreakPt> wanted);
  void cutTo(const Gk_Domain& domain);
  bool meetsAcrossTheSeam() const;
  bool unrollFrom(double t, Gk_Partition& openedKnots, Polygon& openedPoints);
  void reverseOwnArrays();

  KLOVBSplineDef& _def;
  Gk_Partition& _knots;
  Polygon* _points;
};

extern template class KLOV_GEOMETRY_API KnotEditor<KLOVPolygonWeight2D>;
extern template class KLOV_GEOMETRY_API KnotEditor<KLOVPolygonWeight3D>;
extern template class KLOV_GEOMETRY_API KnotEditor<KLOVPolygonNetWeight3D>;

/// The editor of any curve definition, editable or plain, or of the u direction of a surface definition:
///
///     KLOVBSplineDef3D pieces = curve;
///     if (!editorOf(pieces).splitIntoBezierPieces()) return {};
template <class Def>
KnotEditor<typename Def::Polygon> editorOf(Def& def) {
  return {def, &def.controlPoints()};
}

/// What `splitOpen` of the editable classes returns.
template <class Def>
Def openedAt(Def& def, double t) {
  Def opened;
  editorOf(def).splitOpen(t, opened.knots(), opened.controlPoints());
  return opened;
}

}  // namespace klov::detail
