#pragma once

#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/editing/KLOVKnotEditor.h"
#include "bspline/gk_partition.h"

/// The u direction of a surface, with the operations of an editable curve acting on whole rows. It shares its arrays
/// and serves threads as the definition does; no edit leaves two rows sharing their points.
///
/// The knot algorithms here hide those of `KLOVBSplineDef`, which leave a net unchanged.
class KLOVBSplinePolygon3D : public KLOVBSplineDefPolygon3D {
 public:
  using KLOVBSplineDefPolygon3D::KLOVBSplineDefPolygon3D;
  KLOVBSplinePolygon3D() = default;
  KLOVBSplinePolygon3D(const KLOVBSplineDefPolygon3D& def) : KLOVBSplineDefPolygon3D(def) {}

  /// Always false; compare points with a tolerance.
  bool operator==(const KLOVBSplinePolygon3D&) const { return false; }

  [[nodiscard]] KLOVBSplinePolygon3D Copy() const { return KLOVBSplineDefPolygon3D::Copy(); }

  bool insertKnot(double t, int r) { return editor().insertKnot(t, r); }
  bool addKnot(int i, int r) { return editor().addKnot(i, r); }
  bool insertPeriodicKnots(double t, int r) { return editor().insertPeriodicKnots(t, r); }
  bool refineKnotVector(const Gk_Partition& x) { return editor().refineKnotVector(x); }
  bool degreeElevate(int n) { return editor().degreeElevate(n); }
  KLOVBSplinePolygon3D splitOpen(double t) { return klov::detail::openedAt(*this, t); }

  void makePeriodic() override { editor().makePeriodic(); }
  void makeOpen(double a, double b) override { editor().makeOpen(a, b); }

 private:
  klov::detail::KnotEditor<Polygon> editor() { return klov::detail::editorOf(*this); }
};
