// The foundation: domains, maps and spans, polygons and nets, partitions, and the evaluation and in-place edits of
// curve and surface definitions.

#include <algorithm>
#include <sstream>
#include <vector>

#include "bspline/KLOVPolygonUtil.h"
#include "bspline/gk_basisfunction.h"
#include "damaged_file.h"

namespace klov::fuzz {
namespace {

/// A size that the caller chooses, so that a huge one would be honest work.
int smallCount(DamagedFile& file) { return file.choice(8) - 2; }

// The text is thrown away; the point is to run the output code. The formatter is built on the
// stream, so the stream must be declared first to outlive it.
template <class Write>
void writeText(Write write) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  write(out);
}

/// Takes the answers of queries, of which only the running matters.
template <class... Values>
void use(const Values&...) {}

void exerciseDomains(DamagedFile& file) {
  Gk_Domain domain(file.real(), file.real(), file.tolerance());
  Gk_LinMap map = file.linMap();
  // Domain and map carry over from step to step, so later queries meet whatever the earlier edits
  // left, such as a reversed or unset domain.
  for (int step = 0; step < 4; ++step) {
    const Gk_Domain other = file.domain(domain);
    const double x = file.parameter(domain);
    use(domain.isInside(x), domain.isAbove(x), domain.isBelow(x), domain.isFinite(), domain.isDegenerate(),
        domain.isContained(other), domain.isInside(other), domain.isSame(other, file.real()), domain.stick(x),
        domain.principalParam(x), domain.locate(file.real()), map.invert(x));
    map.compose(domain.mapTo(other), file.flag());
    if (file.flag()) domain.apply(file.flag() ? map : map.inverse());
    // The minus applies to the result of the intersection, not to the domain before it.
    if (file.flag()) domain = -domain.intersection(other);
    file.flag() ? domain.extend(x) : domain.extend(other);
  }
}

Gk_BiLinMap anyMap(DamagedFile& file) {
  if (file.choice(4) != 0) return file.biLinMap();
  // One map in four is built from the three-number form, so compositions mix both kinds.
  return {Gk_LinMapExt{file.real(), file.real(), file.real()}, Gk_LinMapExt{file.real(), file.real(), file.real()}};
}

void exerciseSpans(DamagedFile& file) {
  double u[] = {file.real(), file.real()};
  double v[] = {file.real(), file.real()};
  Gk_Span span(u, v);
  Gk_BiLinMap map = anyMap(file);
  for (int step = 0; step < 4; ++step) {
    const Gk_Span other = file.span(span);
    const KLOVPoint2D uv = file.parameter(span);
    use(span.corner(file.integer(4)), span.getExtents(), span.stick(uv), span.Contains(other), span.isInside(other),
        span.IsSameAs(other, file.tolerance()), span.isDegenerate());
    // The way there and back is run but not compared, since a map with a zero or NaN factor has no
    // true inverse.
    use(map.invert(map.apply(uv)), map.getLinUMap(), map.getLinVMap(), map.isForward(), map == map.inverse());
    span.apply(map.compose(anyMap(file), file.flag()));
    if (file.flag()) span = span.intersection(other);
    file.flag() ? span.extend(uv) : span.extend(other);
    // Uses the arrays that the span was built from, so each must keep room for two numbers.
    span.GetDoubles(u, v);
  }
}

/// What polygons and nets do alike. `other` may be `list` itself, or hold elements of another kind.
template <class List>
void editList(List& list, const List& other, DamagedFile& file) {
  use(list.isClosed(), list.IsWithinTolerance(other, file.tolerance()));
  // One factor too few, the right number or one too many: a list of 4 gets 3, 4 or 5. An empty
  // list may even ask for -1.
  const KLOVDynamicArray<double> factors(list.size() + file.choice(3) - 1, file.real());
  switch (file.choice(8)) {
    case 0:
      // The growth runs from -2 to 5, so it may also be zero or negative.
      file.flag() ? list.frontGrow(smallCount(file)) : list.endGrow(smallCount(file));
      break;
    case 1:
      list.makeOpen(file.integer(2), file.integer(2));
      break;
    case 2:
      // The first number is kept small, while the second may be negative or huge.
      list.makePeriodic(smallCount(file), file.integer(8));
      break;
    case 3:
      file.flag() ? list *= factors : list /= factors;
      break;
    case 4:
      file.flag() ? list *= file.real() : list /= file.real();
      break;
    case 5:
      file.flag() ? list += other : list -= other;
      break;
    case 6:
      (-list).reverse();
      break;
    default:
      writeText([&](KLOVStreamFormatter& out) { out << list; });
  }
}

template <int N>
void search(const detail::WeightPolygonOf<N>& polygon, DamagedFile& file) {
  const detail::PolygonSearch<N> util(polygon);
  double ratio = 0.0;
  double distance = 0.0;
  util.findLocation(file.point<N>(), &ratio, &distance);
  // The index is drawn without regard to the polygon's size, so it may be negative or far past the
  // end.
  util.intrvlDotPoint(file.integer(8), file.point<N>());
  detail::PolygonSearch<N>::isCollapsed(polygon, file.tolerance());
  Gk_PolygonUtil::checkRationality(polygon);
}

void exercisePolygons(DamagedFile& file) {
  KLOVPolygonWeight3D weighted = file.curve<3>().controlPoints();
  KLOVPolygonWeight2D flat = file.curve<2>().controlPoints();
  KLOVPolygon3D plain;
  for (const KLOVWeightPoint3D& point : weighted) plain.add(point.GetCoords());
  KLOVPolygon2D plainFlat(smallCount(file), file.point<2>());
  // Weighted and plain, flat and spatial polygons meet here through their common base, so an edit
  // may combine two whose points differ in dimension or lack weights. The pointers refer to the
  // locals above, which therefore show the edits after the loop.
  KLOVPolygon* const polygons[] = {&weighted, &flat, &plain, &plainFlat};

  for (int step = 0; step < 6; ++step) {
    KLOVPolygon& polygon = *polygons[file.choice(4)];
    // Half of the steps pass the polygon as its own partner, which covers adding a list to itself
    // or subtracting it while it changes.
    KLOVPolygon& other = file.flag() ? polygon : *polygons[file.choice(4)];
    editList(polygon, other, file);
    const int i = file.integer(8);
    polygon.SetPoint(i, other.GetPoint(file.integer(8)));
    file.flag() ? polygon.add(other.GetPoint(i)) : polygon.insert(i, other.GetPoint(0));
    Gk_PolygonUtil::isCollapsed(polygon, file.tolerance());
  }
  plainFlat.remove(file.integer(4));
  plain.Transform(file.morph().inverse(), file.flag());
  weighted.Transform(file.morph().multiply(file.morph()).affine());
  search<2>(flat, file);
  // The curve drawn here has its own number of points, so the sum may join polygons of unequal
  // length, and the last factor may be zero.
  search<3>((file.real() * weighted + file.curve<3>().controlPoints() - weighted) / file.real(), file);

  KLOVPoint3D normal;
  bool planar = false;
  Gk_PolygonUtil::checkPlanarity(normal, planar, plain, file.tolerance());
  // Runs on whatever normal is left, even if the check found no plane and the points were too few
  // or all the same.
  use(normal.Orthogonalize());
}

void treatEdges(KLOVPolygonNetWeight3D& net, DamagedFile& file) {
  using Util = KLOVPolynetUtil;
  // One flag picks the direction for the whole function, so the edge that is tested is also the
  // one that is collapsed or snapped.
  const bool inU = file.flag();
  const int i = file.integer(4);
  (inU ? Util::isUPlgnCollapsed : Util::isVPlgnCollapsed)(net, i, file.flag(), file.tolerance());
  (inU ? Util::isUPlgnClosed : Util::isVPlgnClosed)(net, file.tolerance());
  // The tests above run in each call, but the net changes only when these flags are set, so some
  // nets reach the next step with their edges as drawn.
  if (file.flag()) (inU ? Util::collapseUPlgn : Util::collapseVPlgn)(net, i);
  if (file.flag()) (inU ? Util::snapUplgn : Util::snapVplgn)(net);
  double ratio = 0.0;
  Util::findNearestColumnLocation(net, i, file.point<3>(), &ratio, nullptr);
}

void exerciseRows(DamagedFile& file) {
  // Stays unchanged, while the copy below is edited. The knots taken from it at the end of each
  // step thus fit the net less and less, which is the case to be evaluated.
  const KLOVBSplineNetDef3D source = file.net();
  KLOVPolynetWeightPoint3D net = source.controlNet();
  // Either size may be negative, from -2 up to 5.
  const KLOVPolynetWeightPoint3D other{smallCount(file), smallCount(file), {}};
  for (int step = 0; step < 4; ++step) {
    treatEdges(net, file);
    // Naming the type makes List the base class; it would otherwise be deduced as the derived net.
    editList<KLOVPolygonNet>(net, file.flag() ? net : other, file);
    if (file.flag()) net.insert(file.integer(4), net[file.integer(4)]);
    // Adds a row that has neither points nor weights to a net of weighted rows.
    if (file.choice(8) == 0) net.add(KLOVPolygon3D());
    // Swaps the two directions but not the source's knots, so a net of 4 by 6 is then evaluated
    // with knots meant for 6 by 4.
    if (file.choice(4) == 0) net = net.transpose();
    use(Gk_PolygonUtil::checkRationality(net), Gk_PolygonUtil::checkCrossRationality(net));
    KLOVBSplineNetDef3D(source.uKnots(), source.vKnots(), net, false, false).eval(file.parameter(source.span()));
  }
}

void query(const Gk_Partition& knots, DamagedFile& file) {
  // Usually 0 up to the number of breaks, which is one past the last index.
  const int i = file.integer(knots.n_brk());
  const double t = file.parameter(knots.domain());
  int offset = 0;
  use(knots.jthKnotValueFromIthBreakPoint(i, file.flag() ? file.integer(8) : smallCount(file)), knots.mltp(i),
      knots.breakIndex(i, &offset), knots.isClamped(file.flag()), knots.HasValidKnotMultiplicities(), knots.findSpan(t),
      knots.knotToInsert(i, t));
  KLOVDynamicArray<double> values;
  KLOVDynamicArray<int> mults;
  knots.breakMultList(values, mults, file.flag(), file.flag());
  // The partition is const here, so the result is dropped; edit is where it gets assigned.
  knots.ensureNumBreaks(file.choice(40));

  // What follows spells out the knots that the caller put in, however many.
  if (knots.n_knots() > 1000) return;
  use(knots.guessKnotCPData(i, t), knots.fKnotList(file.flag()), knots.knotIntrvls(file.flag()));
  Gk_BasisFunction(knots).basisFunctions(t, &offset);
  Gk_BasisFunction(knots).derivBasisFunctions(t, smallCount(file), &offset);
}

void edit(Gk_Partition& knots, DamagedFile& file) {
  // Drawn for all cases, also for those that do not use it, so it takes its bytes before the edit
  // is chosen.
  const Gk_Domain range = file.domain(knots.domain());
  switch (file.choice(11)) {
    case 0:
      knots.insert(range.low(), file.integer(3));
      break;
    case 1:
      // A raise may be huge, and the partition then holds far more knots than points. The limits
      // of 1000 in query and in makePeriodic below exist for such results.
      knots.raiseMltp(file.integer(5), file.flag() ? file.integer(3) : smallCount(file));
      break;
    case 2:
      knots.remove(file.integer(5));
      break;
    case 3:
      // Half of the merges join the partition with itself, where source and target are one object.
      knots.merge(file.flag() ? knots : file.curve<2>().knots());
      break;
    case 4:
      knots.makeOpen(range.low(), range.high(), nullptr, nullptr);
      break;
    case 5:
      if (knots.n_knots() <= 1000) knots.makePeriodic(file.integer(8));
      break;
    case 6:
      knots.raiseDegree();
      break;
    case 7:
      // The tolerance may be zero, negative or NaN, and it stays in force for the search below and
      // for later steps.
      knots.setKnotTol(file.real());
      knots.bsearch(range.high(), nullptr);
      break;
    case 8:
      knots.apply(file.linMap());
      break;
    case 9:
      knots = knots.ensureNumBreaks(file.choice(20));
      break;
    default:
      knots.reparametrize(range);
  }
}

// Takes the curve by value, so the edits stay within this call.
template <int N>
void exerciseCurve(detail::BSplineDefOf<N> curve, DamagedFile& file) {
  for (int step = 0; step < 4; ++step) {
    // Drawn anew in each step, since an edit of the knots may have moved the domain.
    const double t = file.parameter(curve.domain());
    curve.eval(t);
    curve.evalDeriv(t, smallCount(file));
    curve.adjustError(t, {file.point<N>(), 0.0, false});
    query(curve.knots(), file);
    if (file.flag()) curve.apply(file.linMap());
    if (file.flag()) edit(curve.knots(), file);
    // Without this most edits of the knots would end all evaluation.
    if (file.flag()) {
      // If the knots now call for 9 points and 7 are there, the polygon grows by 2; if they call
      // for 5, the number is -2. The cap of 100 keeps a huge multiplicity from asking for as many
      // points.
      curve.controlPoints().endGrow(std::min(curve.knots().n_points(), 100) - curve.controlPoints().size());
    }
  }
  writeText([&](KLOVStreamFormatter& out) { curve.Copy().dump(out); });
}

KLOVBSplineDef3D curveOfFullKnots(DamagedFile& file) {
  std::vector<double> knots(file.choice(16));
  double value = file.real();
  // The sum is stored in value first and then in the knot. From 2, steps of 1, 0 and 1 give 3, 3
  // and 4, so a step of 0 repeats a knot. The rare real may also step back or turn the rest into
  // NaN.
  for (double& knot : knots) knot = value += file.choice(8) == 0 ? file.real() : file.choice(2);
  const int nKnots = static_cast<int>(knots.size());
  const int nPoints = file.choice(12);
  std::vector<double> points(3 * static_cast<std::size_t>(nPoints));
  for (double& coordinate : points) coordinate = file.real();
  // The usual rule for full knot vectors: 12 knots and 8 points give degree 3. Few knots with many
  // points make it negative, as 2 and 11 give -10.
  const int degree = file.choice(8) == 0 ? file.integer(4) : nKnots - nPoints - 1;
  return {degree, nPoints, points.data(), nKnots, knots.data(), nullptr, file.flag()};
}

void exerciseNet(DamagedFile& file) {
  KLOVBSplineNetDef3D net = file.net();
  for (int step = 0; step < 3; ++step) {
    const KLOVPoint2D uv = file.parameter(net.span());
    net.eval(uv);
    // The order runs from -1 to 3, so one value in five is below any real derivative.
    net.evalDeriv(uv, file.choice(5) - 1);
    net.adjustError(uv, {file.point<3>(), 0.0, false});
    net.setPoles(file.flag(), file.tolerance());
    use(net.isURational(), net.isVRational());
    if (file.flag()) net.morph(file.morph(), file.flag());
    // Changes the knots of one direction and leaves the points alone. Unlike exerciseCurve,
    // nothing here brings the two back in line, so later steps evaluate the mismatch.
    if (file.choice(4) == 0) edit(file.flag() ? net.knots() : net.vKnots(), file);
    // The next step continues with the mapped copy, so maps and damage add up over the three
    // steps.
    net = net.Copy().apply(anyMap(file));
  }
  writeText([&](KLOVStreamFormatter& out) { net.dump(out); });
}

}  // namespace

void exercise(DamagedFile& file) {
  // The first byte picks one group for the whole input: 12 % 8 = 4 runs a plane curve. An empty
  // input gets the filler's first value, 40, and so runs the domains.
  switch (file.choice(8)) {
    case 0:
      return exerciseDomains(file);
    case 1:
      return exerciseSpans(file);
    case 2:
      return exercisePolygons(file);
    case 3:
      return exerciseRows(file);
    case 4:
      return exerciseCurve<2>(file.curve<2>(), file);
    case 5:
      return exerciseCurve<3>(file.curve<3>(), file);
    case 6:
      return exerciseCurve<3>(curveOfFullKnots(file), file);
    default:
      return exerciseNet(file);
  }
}

}  // namespace klov::fuzz
