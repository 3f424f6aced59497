/*
 * Treats the surface as two sets of curve problems: one within each row for v, and one for u whose
 * slots are whole rows. Both go through `run`, which hands an operation either the nested u
 * problem or a temporary problem per row that shares the row's points, so that its edits land in
 * the net. Tangent slots are filled, then fixed, before `bsplineNet` solves a copy of the net in
 * both directions.
 */
#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"

using klov::detail::check;
using klov::detail::keepsBreaksApart;

KLOVBInterpNetWeightPoint3D::KLOVBInterpNetWeightPoint3D(const Gk_Partition& u, const Gk_Partition& v,
                                                         const KLOVPolynetWeightPoint3D& net, bool uPeriodic,
                                                         bool vPeriodic)
    : _nested(u, net, uPeriodic, false), _vPeriodic(vPeriodic), _vKnots(v, vPeriodic) {}

template <class Operation>
void KLOVBInterpNetWeightPoint3D::run(bool inU, Operation operation) {
  // Checking the whole net before the first row is touched keeps a malformed one from ending up
  // with some rows changed and others not.
  if (!checkWellFormed()) return;
  if (inU) return operation(_nested);
  for (const KLOVPolygonWeight3D& row : interpolationNet()) {
    KLOVBInterpWeightPoint3D problem = rowProblem(row);
    operation(problem);
  }
}

KLOVBInterpNetWeightPoint3D::KLOVBInterpNetWeightPoint3D(const KLOVBSplineNetDef3D& def)
    : KLOVBInterpNetWeightPoint3D(def.uKnots(), def.vKnots(), def.controlNet(), def.isUPeriodic(), def.isVPeriodic()) {
  // The constructor delegated to takes the slots as they are, so the net still holds control
  // points here. One pass in each direction turns them into values, which `bsplineNet` undoes.
  for (const bool inU : {false, true}) run(inU, [](auto& problem) { problem.applySystem(); });
}

void KLOVBInterpNetWeightPoint3D::computeBeginTangent(bool inU) {
  run(inU, [](auto& problem) { problem.computeBeginTangent(); });
}

void KLOVBInterpNetWeightPoint3D::computeEndTangent(bool inU) {
  run(inU, [](auto& problem) { problem.computeEndTangent(); });
}

// These two are called once per joint. Across the rows they read only three, so they must not check them all.
void KLOVBInterpNetWeightPoint3D::computeMinusTangent(bool inU, int k) {
  if (inU) return _nested.computeMinusTangent(k);
  run(false, [k](auto& problem) { problem.computeMinusTangent(k); });
}

void KLOVBInterpNetWeightPoint3D::computePlusTangent(bool inU, int k) {
  if (inU) return _nested.computePlusTangent(k);
  run(false, [k](auto& problem) { problem.computePlusTangent(k); });
}

void KLOVBInterpNetWeightPoint3D::fixTangents(bool inU) {
  run(inU, [](auto& problem) { problem.fixTangents(); });
}

void KLOVBInterpNetWeightPoint3D::unFixTangents(bool inU) {
  run(inU, [](auto& problem) { problem.unFixTangents(); });
}

KLOVBSplineNetDef3D KLOVBInterpNetWeightPoint3D::bsplineNet() const {
  if (!checkWellFormed()) return {};
  // Solving overwrites values with control points in place, so it works on a copy and this problem
  // can be edited and solved again.
  KLOVBInterpNetWeightPoint3D solved = Copy();
  for (const bool inU : {false, true}) solved.run(inU, [](auto& problem) { problem.solve(); });
  return {solved.uKnots(), solved._vKnots, solved.interpolationNet(), isUPeriodic(), _vPeriodic};
}

void KLOVBInterpNetWeightPoint3D::reverseV() {
  KLOVPolygonNetWeight3D& net = _nested.interpolationPoints();
  net.Detach();
  for (KLOVPolygonWeight3D& row : net) row.reverse();
  _vKnots.reverse();
}

void KLOVBInterpNetWeightPoint3D::apply(const Gk_BiLinMap& map) {
  Gk_LinMap vMap = map.getLinVMap();
  // Both directions are tested before either is changed, so a map that would merge breakpoints in
  // v cannot leave u already mapped.
  const bool keepsApart = keepsBreaksApart(_nested.knots(), map.getLinUMap()) && keepsBreaksApart(_vKnots, vMap);
  if (!check(interpolationNet().isRectangular() && keepsApart)) return;
  _nested.apply(map.getLinUMap());

  // A negative v map would leave the knots in falling order. The rows and their knots are turned
  // round together first, and the negated map then keeps them rising.
  if (vMap.isNegate()) {
    vMap.negate();
    reverseV();
  }
  _vKnots.Detach();
  _vKnots.apply(vMap);
  // The exchange comes last because the u and v maps are meant for the directions as they were
  // before it.
  if (map.isCross()) exchangeDirections();
}

void KLOVBInterpNetWeightPoint3D::reparametrize(const Gk_Span& target) {
  _nested.reparametrize(target.uDomain());
  _vKnots.Detach();
  _vKnots.reparametrize(target.vDomain());
}

void KLOVBInterpNetWeightPoint3D::dump(KLOVStreamFormatter& out) const {
  out.line("Gk_BInterpNet :");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("Periodicity : ", _vPeriodic ? 1 : 0);
  out << _vKnots;
  _nested.dump(out);
}

bool KLOVBInterpNetWeightPoint3D::checkWellFormed() const {
  // The nested problem has to pass before row 0 is read. In a rectangular net all rows are equally
  // long, so row 0 stands for the others.
  return _nested.checkWellFormed() && check(interpolationNet().isRectangular()) &&
         rowProblem(interpolationNet()[0]).checkWellFormed();
}

void KLOVBInterpNetWeightPoint3D::exchangeDirections() {
  const KLOVBInterpPolygonWeight3D across(_vKnots, KLOVPolynetWeightPoint3D(interpolationNet()).transpose(),
                                          _vPeriodic);
  // `uKnots()` and `isUPeriodic()` still read the old nested problem, so it is replaced last, and
  // `across` is built before the v knots are overwritten.
  _vKnots = uKnots();
  _vPeriodic = isUPeriodic();
  _nested = across;
}
