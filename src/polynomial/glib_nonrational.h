#pragma once

#include <vector>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/editing/KLOVBSpline.h"
#include "core/KLOVGeometryExport.h"

// The power-basis forms are made from B-splines without weights. A rational one is replaced by a cubic through samples
// of it, at least degree + 1 a span, and as many more as it takes to lie within the tolerance of the polynomial
// library. Rational B-splines whose weights are not all positive are not sampled: where their weights sum to 0 they run
// off to infinity, which no samples follow. Where the samples would have to come closer than a knot's tolerance, or a
// curve would take more than 16,384 added samples (or four times its first ones), or a net more than 65,536 samples
// in all, that is a failed check, and the cubic through the samples taken so far is the answer.

/// An independent copy of a curve that is not rational; else an open cubic over the same domain, parametrised by chord
/// length, or as the curve is where samples coincide. A curve that is not well formed, or rational with a weight that
/// is not a positive number, is a failed check and gives an empty one.
KLOV_GEOMETRY_API KLOVBSplineDef2D MakeNonRatGkBs2(const KLOVBSplineDef2D& curve);
KLOV_GEOMETRY_API KLOVBSplineDef3D MakeNonRatGkBs3(const KLOVBSplineDef3D& curve);

/// A surface definition with the edits that the conversions to and from power form need. It starts out sharing the
/// arrays of the definition that it is made from, but no operation of this class writes to them.
class KLOV_GEOMETRY_API GLIB_BSNetUtil3 : public KLOVBSplineNetDef3D {
 public:
  GLIB_BSNetUtil3(const KLOVBSplineNetDef3D& net) : KLOVBSplineNetDef3D(net) {}

  /// Raise the multiplicity of breakpoint `i` to `r`, and keep the shape. False, with nothing changed, for a breakpoint
  /// outside the domain or one that has that multiplicity, or the degree, already.
  bool addUKnot(int i, int r);
  bool addVKnot(int i, int r);

  /// An independent net over the same parameters, cubic in each direction along which the weights vary. A net that is
  /// not well formed, or rational with a weight that is not a positive number, is a failed check and gives an empty
  /// one.
  KLOVBSplineNetDef3D makeNonRat() const;

  /// Moves each interior control point that lies on one of its eight neighbours to their mean. Always true.
  bool removeDegen();

 private:
  KLOVBSplineNetDef3D makeUNonRat() const;
  KLOVBSplineNetDef3D makeVNonRat() const;

  /// Column `j` and row `i` as independent curves.
  KLOVBSplineDef3D uBSpline(int j) const;
  KLOVBSplineDef3D vBSpline(int i) const;

  std::vector<KLOVBSpline3D> curvesIn(bool inU) const;
  KLOVBSplineNetDef3D netOf(bool inU, const std::vector<KLOVBSpline3D>& curves) const;
  KLOVBSplineNetDef3D sampledCurvesIn(bool inU) const;
  template <class Edit>
  KLOVBSplineNetDef3D withEditedCurves(bool inU, const Edit& edit) const;
  bool addKnotIn(bool inU, int i, int r);
};
