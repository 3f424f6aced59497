// Knot algorithms, splitting, extension, repair, interpolation and conic arcs, on curves and on nets.

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "bspline/editing/KLOVBSplineExtender.h"
#include "bspline/editing/KLOVBSplineNetPoint3D.h"
#include "bspline/editing/KLOVBSplineSplitUtil.h"
#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "bspline/repair/KLOVBSplineDiscUtil.h"
#include "bspline/repair/KLOVBSplineMergeUtil.h"
#include "bspline/repair/KLOVBSplineUtil.h"
#include "bspline/repair/gk_bsplnetdiscutil.h"
#include "bspline/repair/gk_splineutil.h"
#include "damaged_file.h"

namespace klov::fuzz {
namespace {

using detail::BSplineOf;

/// Edits beyond these sizes are slow only because earlier ones asked for them.
constexpr int kMostPoints = 300;
// Both limits are tested before an edit and not after it, so a single edit may overshoot them; the
// loops in exerciseCurve and exerciseNet then stop before the next one.
constexpr int kHighestDegree = 12;

bool isSmall(const Gk_Partition& knots) { return knots.n_knots() <= kMostPoints && knots.degree() <= kHighestDegree; }

// Equal neighbours pass, since a repeated break is no descent. With no break or a single one the
// loop has nothing to compare and the answer is true.
bool ascends(const Gk_Partition& knots) {
  for (int i = 1; i < knots.n_brk(); ++i) {
    // Written as a negated <= so that NaN fails: for the breaks 0, NaN, 1 the test 0 <= NaN is
    // false and the function returns false, whereas a plain > would let the NaN through.
    if (!(knots.brk(i - 1) <= knots.brk(i))) return false;
  }
  return true;
}

// Curves use this template. Nets have two knot vectors and take the overload below, which overload
// resolution prefers.
template <class Def>
bool isWhole(const Def& def) {
  return def.isWellFormed() && ascends(def.knots());
}

// The explicit template argument calls the general version for everything but the v knots. Without
// it the call would choose this very overload again and recurse without end.
bool isWhole(const KLOVBSplineNetDef3D& net) { return isWhole<KLOVBSplineNetDef3D>(net) && ascends(net.vKnots()); }

/// Whatever the numbers, an edit leaves a whole definition whole or empty, and its other holders whole.
template <class Def, class Edit>
void editWhole(Def& def, Edit edit) {
  // A second holder, copied before the edit. If the edit writes into storage that both share, the
  // damage shows here; it also keeps the earlier state for the dump.
  const Def holder = def;
  // This has to be read before the edit. A definition that was damaged from the start promises
  // nothing, and whatever becomes of it is accepted.
  const bool wasWhole = isWhole(def);
  edit();
  // An empty result counts as an honest refusal, but the holder gets no such excuse: it must still
  // be whole. It is not compared with its earlier numbers, only tested for form and order.
  if (!wasWhole || (isWhole(holder) && (isWhole(def) || def.controlPoints().size() == 0))) return;
  // The state before the edit is printed first and the state after it second, so a failing run
  // shows both before it aborts.
  KLOVStreamFormatter out(std::cerr);
  holder.dump(out);
  def.dump(out);
  std::abort();
}

// The text is thrown away; only the act of formatting is exercised.
template <class Value>
void dump(const Value& value) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  value.dump(out);
}

// Serves curves and, through the polygon in editNet, the rows of a net. The range and the
// parameter are drawn ahead of the switch, so each case starts at the same place in the input
// whether it uses them or not.
template <class Spline>
void editKnots(Spline& spline, DamagedFile& file) {
  const Gk_Domain range = file.domain(spline.domain());
  const double t = file.parameter(spline.domain());
  switch (file.choice(10)) {
    case 0:
      spline.insertKnot(t, file.integer(9));
      break;
    case 1:
      spline.addKnot(file.integer(spline.knots().n_brk()), file.integer(9));
      break;
    case 2:
      spline.insertPeriodicKnots(t, file.integer(9));
      break;
    case 3: {
      Gk_Partition finer = file.curve<2>().knots();
      // Stretching the foreign knots to the drawn range makes it likelier that they overlap the
      // spline's own. Left as they are, they may lie wholly outside it.
      if (file.flag()) finer.reparametrize(range);
      spline.refineKnotVector(file.flag() ? finer : spline.knots());
      break;
    }
    case 4:
      spline.degreeElevate(file.integer(3));
      break;
    case 5:
      spline.makePeriodic();
      break;
    case 6:
      spline.makeOpen(range.low(), range.high());
      break;
    case 7:
      // An empty result is not taken over, as it would leave the following steps nothing to work
      // on.
      if (const Spline opened = spline.splitOpen(t); opened.controlPoints().size() > 0) spline = opened;
      break;
    case 8: {
      Spline other;
      const bool keepsFirst = file.flag();
      // One of the two outputs is the spline being split, so the result replaces its source. With
      // keepsFirst the first part lands in the spline and the second in a local that is dropped;
      // otherwise it is the reverse.
      detail::SplitUtil<Spline>(spline).split(t, keepsFirst ? spline : other, keepsFirst ? other : spline);
      break;
    }
    default:
      spline = detail::SplitUtil<Spline>(spline).subset(range);
  }
}

// The smoother comes by value and nothing is returned. The edit reaches the curve or net through
// the pointer its constructor was given, so that object must outlive the call.
template <class Smoother>
void smooth(Smoother smoother, DamagedFile& file) {
  constexpr void (Smoother::*kRepairs[])() = {&Smoother::makeG1, &Smoother::makeG1KnotRemoval,
                                              &Smoother::makeG1BezFootTweak, &Smoother::removeFirstOrderKnots};
  (smoother.*kRepairs[file.choice(std::size(kRepairs))])();
}

template <class Problem>
void editProblem(Problem& problem, DamagedFile& file) {
  // The index is not checked against the breaks here, so the queries below have to bear one that
  // names no break.
  const int k = file.integer(problem.knots().n_brk());
  switch (file.choice(8)) {
    case 0:
      problem.computeBeginTangent();
      return problem.computeEndTangent();
    case 1:
      return file.flag() ? problem.computeMinusTangent(k) : problem.computePlusTangent(k);
    case 2:
      return file.flag() ? problem.fixTangents() : problem.unFixTangents();
    case 3:
      // The tangent is changed in place through what the accessor returns. The plus side is
      // preferred, and the minus side is taken where there is no plus tangent.
      problem.paramValue(k);
      (problem.hasPlusTangent(k) ? problem.plusTangent(k) : problem.minusTangent(k)) += problem.iPoint(k);
      return;
    // The sum joins two problems of the same shape. The subtraction may instead meet a
    // default-built problem, which need not match this one in size.
    case 4:
      (problem += problem.Copy()) *= file.real();
      (problem -= file.flag() ? problem : Problem()) /= file.real();
      return;
    case 5:
      return problem.reverse();
    case 6:
      return problem.apply(file.linMap());
    default:
      return problem.reparametrize(file.domain(problem.domain()));
  }
}

// Reads the knots and control points of a definition as the data of an interpolation, edits that
// problem up to four times and returns the spline it then yields. The definition passed in stays
// as it is.
template <class Def>
Def interpolate(const Def& def, DamagedFile& file) {
  detail::CubicInterpolation<Def> problem(def.knots(), def.controlPoints(), def.isPeriodic(), file.flag());
  for (int step = file.choice(5); step > 0; --step) editProblem(problem, file);
  // A copy, so that removing a row does not disturb the system behind the spline returned below.
  Gk_TriDiagSys system = problem.knots().system().Copy();
  system.remove(file.integer(system.nRow()));
  if (file.choice(16) == 0) {
    std::ostringstream text;
    KLOVStreamFormatter out(text);
    system.debug(out);
    problem.dump(out);
  }
  return problem.bspline();
}

void editInSpace(KLOVBSpline3D& curve, DamagedFile& file) {
  KLOVBSplineDiscUtil3D smoother(&curve, file.tolerance());
  // The answer is ignored; the query is made for its own sake, before any repair.
  smoother.isG1AtAllKnotDegreeMultiplicities();
  switch (file.choice(5)) {
    case 0:
      return smoother.makeGnKnotRemoval(file.integer(1));
    case 1:
      return smoother.fixKnotsMuliplicityAtEnds();
    case 2:
      // The extender is built from the curve and also writes into it, so source and target are one
      // object. The same holds for Trim.
      KLOVBSpline3DExtender(curve).Extend(file.domain(curve.domain()), curve);
      return;
    case 3:
      KLOVBSpline3DExtender(curve).Trim(file.domain(curve.domain()), curve);
      return;
    default:
      // Each further parameter adds an absolute value to the last, so finite ones never descend:
      // the draws 2, -0.5, 3 give 2, 2.5, 5.5. The list starts with one entry, so a curve without
      // points still passes one parameter.
      KLOVDynamicArray<double> params{file.real()};
      while (params.Count() < curve.controlPoints().size()) params.Add(params.end()[-1] + std::abs(file.real()));
      curve = KLOVBSpline3D(curve.controlPoints(), curve.controlPoints(), params);
  }
}

template <int N>
void editCurve(BSplineOf<N>& curve, DamagedFile& file) {
  using Curve = BSplineOf<N>;
  switch (file.choice(12)) {
    case 0:
      return smooth(detail::CurveSmoother<N>(&curve, file.tolerance()), file);
    case 1:
      curve = detail::CurveMerger<N>(curve, file.flag() ? curve : Curve(file.curve<N>()))
                  .merge(file.flag(), file.tolerance());
      return;
    case 2:
      curve = Curve(Gk_SplineUtil::correctCrvCoincidentVertices(curve, file.tolerance()));
      return;
    case 3:
      // The explicit type makes the interpolation work on the plain definition, and its result is
      // then turned back into a curve.
      curve = Curve(interpolate<detail::BSplineDefOf<N>>(curve, file));
      return;
    case 4: {
      Gk_Partition opened;
      // The returned object belongs to the caller, hence the delete; the knots come back through
      // the second argument.
      delete curve.SplitOpenPolygon(file.parameter(curve.domain()), opened);
      // The knot goes into a temporary, so the curve itself should not change, and editWhole still
      // checks it afterwards.
      detail::BSplineDefOf<N>(curve).insertKnot(file.parameter(curve.domain()), file.integer(3));
      detail::WeightPointOf<N> foot;
      detail::InversionStart<N>(curve).guessParameter(file.point<N>(), &foot);
      return curve.apply(file.linMap());
    }
    case 5:
    case 6:
      // For plane curves these two cases do nothing, because editInSpace accepts only the curve in
      // space and the call would not compile.
      if constexpr (N == 3) editInSpace(curve, file);
      return;
    default:
      return editKnots(curve, file);
  }
}

template <int N>
void exerciseCurve(DamagedFile& file) {
  BSplineOf<N> curve(file.curve<N>());
  if (file.choice(16) == 0) curve.knots().setKnotTol(file.tolerance());
  for (int step = 0; step < 6 && isSmall(curve.knots()); ++step) {
    // The lambda captures by reference, so the edit acts on the same object that editWhole
    // compares before and after.
    editWhole(curve, [&] { editCurve<N>(curve, file); });
    // Evaluation runs after each edit, even on a curve that was never whole, and its value is not
    // judged.
    curve.eval(file.parameter(curve.domain()));
  }
}

void editNetProblem(KLOVBInterpNetWeightPoint3D& problem, DamagedFile& file) {
  const bool inU = file.flag();
  const int k = file.integer(5);
  const int l = file.integer(5);
  switch (file.choice(8)) {
    case 0:
      problem.computeBeginTangent(inU);
      return problem.computeEndTangent(inU);
    case 1:
      return file.flag() ? problem.computeMinusTangent(inU, k) : problem.computePlusTangent(inU, k);
    case 2:
      return file.flag() ? problem.fixTangents(inU) : problem.unFixTangents(inU);
    case 3:
      // Assignment runs from right to left: the point goes to the south-west tangent first and
      // from there to the north-east one.
      problem.northEastTangent(k, l) = problem.southWestTangent(k, l) = problem.iPoint(k, l);
      return dump(problem.vBInterp(k));
    case 4:
      // Rebuilds the problem from its own parts. The v knots are the matching third part, as in
      // editNet; handing over the u knots instead gives a mismatch unless the two directions
      // happen to agree.
      problem = {problem.nestedInterp(), problem.hasEastTangent(l), inU ? problem.uKnots() : problem.vKnots()};
      return;
    case 5:
      return inU ? problem.reverseU() : problem.reverseV();
    case 6:
      return problem.apply(file.biLinMap());
    default:
      return problem.reparametrize(file.span(problem.span()));
  }
}

void resizeNet(KLOVBSplineNetDef3D& net, DamagedFile& file) {
  const Gk_Span span = file.span(net.span());
  // The extender reads the net and, in the first three cases, writes its result into the same net.
  const KLOVBSplineSurfExtender extender(net);
  KLOVBSplineNetPoint3D cutter(net);
  switch (file.choice(5)) {
    case 0:
      file.flag() ? extender.ExtendUV(span, net) : extender.TrimUV(span, net);
      break;
    case 1:
      file.flag() ? extender.ExtendU(span.uDomain(), net) : extender.TrimU(span.uDomain(), net);
      break;
    case 2:
      file.flag() ? extender.ExtendV(span.vDomain(), net) : extender.TrimV(span.vDomain(), net);
      break;
    case 3:
      net = cutter.subset(span);
      break;
    default:
      // Nothing is assigned back here: the row is dropped and the new span is given to the cutter
      // alone.
      cutter.vBSpline(file.integer(net.uSize()));
      cutter.reparametrize(span);
  }
}

void editNet(KLOVBSplineNetDef3D& net, DamagedFile& file) {
  // Keeps the address of the net, so the net must stay in place while the smoother is used.
  Gk_BSplNetDiscUtil smoother(&net, file.tolerance());
  switch (file.choice(10)) {
    case 0:
      return smooth(smoother, file);
    case 1:
      return smoother.makeG0KnotRemoval();
    case 2:
      net = file.flag() ? Gk_SplineUtil::correctSrfClosure(net)
                        : Gk_SplineUtil::correctSrfCoincidentVertices(net, file.tolerance());
      return;
    case 3:
      // The braces build a complete net from the old one before the assignment replaces it, so the
      // v data is still there to be read.
      net = {interpolate<KLOVBSplineDefPolygon3D>(net, file), net.isVPeriodic(), net.vKnots()};
      return;
    case 4: {
      KLOVBInterpNetWeightPoint3D problem(net);
      for (int step = file.choice(5); step > 0; --step) editNetProblem(problem, file);
      net = problem.bsplineNet();
      return;
    }
    case 5:
    case 6:
      return resizeNet(net, file);
    default:
      KLOVBSplinePolygon3D rows(net);
      editKnots(rows, file);
      // Only the u direction was edited, so the old v knots still fit. Transposing swaps the
      // directions: if the next step lands here again, it edits what used to be v.
      net = KLOVBSplineNetDef3D(rows, net.isVPeriodic(), net.vKnots()).transpose();
  }
}

void exerciseNet(DamagedFile& file) {
  KLOVBSplineNetDef3D net = file.net();
  for (int step = 0; step < 4 && isSmall(net.uKnots()) && isSmall(net.vKnots()); ++step) {
    editWhole(net, [&] { editNet(net, file); });
    net.eval(file.parameter(net.span()));
  }
}

void exerciseConic(DamagedFile& file) {
  const Gk_NurbsConic conic(file.flag() ? Gk_Def::KLOVPI / 2 : file.real());
  const Gk_Domain range = file.domain({0.0, KLOV2PI});
  const int arcs = conic.numArcs(range);
  // This must come before the angles and weights are asked for, since their number grows with the
  // arcs and a tiny arc angle could demand an enormous amount.
  if (arcs > kMostPoints) return;
  conic.angles(range);
  conic.weights(range);
  const double param = conic.mapAngle(file.parameter(range), range);
  // The parameter just found is mapped back, either over the conic's own partition or over knots
  // that have nothing to do with it.
  conic.mapParam(param, file.flag() ? conic.paramPrtn(range) : file.curve<2>().knots());
}

}  // namespace

void exercise(DamagedFile& file) {
  // Repeated entries act as weights: of six places, curves in space hold two, plane curves one,
  // nets two and conics one. The choice must stay below the array's size, as it is used as the
  // index.
  constexpr void (*kAreas[])(DamagedFile&) = {exerciseCurve<3>, exerciseCurve<3>, exerciseCurve<2>,
                                              exerciseNet,      exerciseNet,      exerciseConic};
  kAreas[file.choice(std::size(kAreas))](file);
}

}  // namespace klov::fuzz
