/*
 * Widens or narrows the parameter range of curves and surfaces. The templates extend and trim do
 * this for anything that behaves like a spline, and a surface is passed to them as a spline whose
 * control points are rows. The V direction reuses the U code on a transposed net. Edits are made
 * on copies, and a surface result is stored only after its edit has succeeded.
 */
#include "bspline/editing/KLOVBSplineExtender.h"

#include "bspline/editing/KLOVBSplinePolygon3D.h"
#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "bspline/editing/KLOVKnotEditor.h"

using klov::detail::check;
using klov::detail::editorOf;

namespace {

bool liesBelow(double a, double b) { return b - a > Gk_Def::FuzzReal; }

// Grows the range but does not cut it: own range [0, 1] and domain [-1, 0.5] give [-1, 1]. An
// unset domain or an unsound spline is left alone and counts as success.
template <class Spline>
bool extend(Spline& spline, const Gk_Domain& domain) {
  auto editor = editorOf(spline);
  if (!domain.isSet() || !editor.isSound()) return true;
  const Gk_Domain own = spline.domain();
  if (liesBelow(own.high(), domain.high()) && !check(editor.ExtendHigh(domain.high()))) return false;
  return !liesBelow(domain.low(), own.low()) || check(editor.ExtendLow(domain.low()));
}

template <class Spline>
bool trim(Spline& spline, const Gk_Domain& domain) {
  if (!domain.isSet() || !editorOf(spline).isSound()) return true;
  const Gk_Domain own = spline.domain();
  const bool cutsLow = liesBelow(own.low(), domain.low());
  const bool cutsHigh = liesBelow(domain.high(), own.high());
  if (!cutsLow && !cutsHigh) return true;

  // Each bound comes from the domain only where it cuts: own range [0, 10] and domain [2, 20] keep
  // [2, 10]. A domain wholly outside leaves no proper range, and the spline becomes empty.
  const Gk_Domain kept(cutsLow ? domain.low() : own.low(), cutsHigh ? domain.high() : own.high(), own.tolerance());
  spline = kept.isProper() ? klov::detail::SplitUtil<Spline>(spline).subset(kept) : Spline();
  return spline.isWellFormed();
}

/// `extend` or `trim`, on rows.
using RowEdit = bool (*)(KLOVBSplinePolygon3D&, const Gk_Domain&);

bool editU(RowEdit edit, const Gk_Domain& domain, KLOVBSplineNetDef3D& net) {
  if (!check(net.uSize() == 0 || net.isWellFormed())) return false;
  // Without control points there are no knots to keep in this direction.
  KLOVBSplinePolygon3D rows;
  if (net.uSize() > 0) rows = {net.uKnots().Copy(), net.controlNet().Copy(), false};
  if (!edit(rows, domain)) return false;
  net = KLOVBSplineNetDef3D(rows, false, net.vKnots().Copy());
  return true;
}

// Transposing swaps u and v, so the knots that editU changes are this net's v knots; the second
// transpose restores the order.
bool editV(RowEdit edit, const Gk_Domain& domain, KLOVBSplineNetDef3D& net) {
  if (!check(net.uSize() == 0 || net.isWellFormed())) return false;
  KLOVBSplineNetDef3D transposed = net.transpose();
  if (!editU(edit, domain, transposed)) return false;
  net = transposed.transpose();
  return true;
}

// The surface comes by value and carries the U result into the V step. If either step fails, net
// keeps its former content.
bool editUV(RowEdit edit, const Gk_Span& span, KLOVBSplineNetDef3D surface, KLOVBSplineNetDef3D& net) {
  if (!editU(edit, span.uDomain(), surface) || !editV(edit, span.vDomain(), surface)) return false;
  net = surface;
  return true;
}

}  // namespace

// The result is overwritten with a copy of the curve before the edit, so it does not keep its
// former content on failure.
bool KLOVBSpline3DExtender::Extend(const Gk_Domain& domain, KLOVBSpline3D& result) const {
  result = _curve.Copy();
  return extend(result, domain);
}

bool KLOVBSpline3DExtender::Trim(const Gk_Domain& domain, KLOVBSpline3D& result) const {
  result = _curve.Copy();
  return trim(result, domain);
}

// Here net is both input and output, whereas the UV variants start from _surface and only write to
// net.
bool KLOVBSplineSurfExtender::ExtendU(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const {
  return editU(extend, domain, net);
}

bool KLOVBSplineSurfExtender::ExtendV(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const {
  return editV(extend, domain, net);
}

bool KLOVBSplineSurfExtender::TrimU(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const {
  return editU(trim, domain, net);
}

bool KLOVBSplineSurfExtender::TrimV(const Gk_Domain& domain, KLOVBSplineNetDef3D& net) const {
  return editV(trim, domain, net);
}

bool KLOVBSplineSurfExtender::ExtendUV(const Gk_Span& span, KLOVBSplineNetDef3D& net) const {
  return editUV(extend, span, _surface, net);
}

bool KLOVBSplineSurfExtender::TrimUV(const Gk_Span& span, KLOVBSplineNetDef3D& net) const {
  return editUV(trim, span, _surface, net);
}
