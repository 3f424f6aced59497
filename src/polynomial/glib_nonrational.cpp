#include "polynomial/glib_nonrational.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "bspline/KLOVPolygonUtil.h"
#include "bspline/editing/KLOVKnotEditor.h"
#include "bspline/interpolation/KLOVBInterp.h"
#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "polynomial/KLOVPolynetPoint3D.h"

using klov::detail::BSplineDefOf;
using klov::detail::check;
using klov::detail::PointOf;
using klov::detail::WeightPolygonOf;

namespace {

constexpr const char* kSource = "glib_util_module";
constexpr int kCubic = 3;

/// The start of the domain and degree + 1 even steps through each of its spans, as far as they can be told apart.
std::vector<double> sampleParameters(const Gk_Partition& knots) {
  const int steps = knots.degree() + 1;
  std::vector<double> parameters = {knots.domain().low()};
  for (int i = knots.begin(), stop = knots.end(); i < stop; ++i) {
    const Gk_Domain span(knots.brk(i), knots.brk(i + 1));
    for (int k = 1; k <= steps; ++k) {
      const double t = span.locate(static_cast<double>(k) / steps);
      if (t > parameters.back()) parameters.push_back(t);
    }
  }
  return parameters;
}

/// Clamped cubic knots, simple at the inner `values`.
Gk_Partition cubicKnots(const std::vector<double>& values) {
  std::vector<Gk_BreakPt> breaks;
  for (const double value : values) breaks.emplace_back(value, 1);
  breaks.front().mult = breaks.back().mult = kCubic;
  Gk_Partition knots(kCubic, Gk_Def::FuzzKnot);
  knots.assign(breaks);
  return knots;
}

/// Where sample `i` of `count` goes in an interpolation over `cubicKnots`; the end tangents take two more slots.
int slotOf(int i, int count) { return i == 0 ? 0 : i == count - 1 ? count + 1 : i + 1; }

/// Solving leaves rounding errors in the weights, which would make the result count as rational.
template <class Polygon>
void resetWeights(Polygon& points) {
  for (auto& point : points) point.SetWeight(1.0);
}

/// Parameters from 0 to 1, spaced as the samples are; nothing if two of them would fall together.
template <int N>
std::optional<std::vector<double>> chordParameters(const std::vector<PointOf<N>>& samples) {
  std::vector<double> parameters = {0.0};
  for (std::size_t i = 1; i < samples.size(); ++i) {
    parameters.push_back(parameters.back() + samples[i].DistanceTo(samples[i - 1]));
  }
  const double length = parameters.back();
  for (std::size_t i = 1; i < parameters.size(); ++i) {
    parameters[i] /= length;
    if (!(parameters[i] - parameters[i - 1] > Gk_Def::FuzzKnot)) return std::nullopt;
  }
  return parameters;
}

/// A cubic that rests at `position`, with as many control points as one through `sampleCount` samples.
template <int N>
BSplineDefOf<N> constantCubic(const PointOf<N>& position, const Gk_Domain& domain, int sampleCount) {
  std::vector<double> values;
  for (int i = 0; i < sampleCount; ++i) values.push_back(domain.locate(slotOf(i, sampleCount) / (sampleCount + 1.0)));
  return {cubicKnots(values), WeightPolygonOf<N>(sampleCount + 2, {position, 1.0, true}), false};
}

/// The cubic through the samples of a well-formed curve, whatever its weights; empty if there is none.
template <int N>
BSplineDefOf<N> sampledCubic(const BSplineDefOf<N>& curve) {
  const std::vector<double> parameters = sampleParameters(curve.knots());
  const int count = static_cast<int>(parameters.size());
  if (!check(count >= 2, kSource)) return {};
  if (klov::detail::PolygonSearch<N>::isCollapsed(curve.controlPoints(), Gk_Def::FuzzPos)) {
    return constantCubic<N>(curve.controlPoint(0).GetCoords(), curve.domain(), count);
  }

  std::vector<PointOf<N>> samples;
  WeightPolygonOf<N> slots(count + 2, {});
  for (int i = 0; i < count; ++i) {
    samples.push_back(curve.eval(parameters[i]).GetCoords());
    if (!check(samples.back().IsFinite(), kSource)) return {};
    slots[slotOf(i, count)] = {samples.back(), 1.0, true};
  }
  const std::optional<std::vector<double>> chords = chordParameters<N>(samples);
  klov::detail::InterpolationOf<N> problem(cubicKnots(chords.value_or(parameters)), slots, false, false);
  problem.computeBeginTangent();
  problem.computeEndTangent();
  problem.fixTangents();
  BSplineDefOf<N> cubic = problem.bspline();
  resetWeights(cubic.controlPoints());
  if (chords) cubic.reparametrize(curve.domain());
  return cubic;
}

template <int N>
BSplineDefOf<N> withoutWeights(const BSplineDefOf<N>& curve) {
  if (!curve.isRational()) return curve.Copy();
  return check(curve.isWellFormed(), kSource) ? sampledCubic<N>(curve) : BSplineDefOf<N>();
}

/// The bicubic through a grid of samples of a well-formed net; empty if there is none.
KLOVBSplineNetDef3D sampledBicubic(const KLOVBSplineNetDef3D& net) {
  const std::vector<double> us = sampleParameters(net.uKnots());
  const std::vector<double> vs = sampleParameters(net.vKnots());
  const int rows = static_cast<int>(us.size());
  const int columns = static_cast<int>(vs.size());
  if (!check(rows >= 2 && columns >= 2, kSource)) return {};

  KLOVPolynetPoint3D slots(rows + 2, columns + 2, KLOVPoint3D());
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const KLOVPoint3D sample = net.eval({us[i], vs[j]}).GetCoords();
      if (!check(sample.IsFinite(), kSource)) return {};
      slots[slotOf(i, rows)][slotOf(j, columns)] = {sample, 1.0, true};
    }
  }
  KLOVBInterpNetWeightPoint3D problem(cubicKnots(us), cubicKnots(vs), slots.net(), false, false);
  for (const bool inU : {true, false}) {
    problem.computeBeginTangent(inU);
    problem.computeEndTangent(inU);
  }
  problem.fixTangents(true);
  problem.fixTangents(false);
  KLOVBSplineNetDef3D bicubic = problem.bsplineNet();
  for (KLOVPolygonWeight3D& row : bicubic.controlNet()) resetWeights(row);
  return bicubic;
}

/// Moves control point (i, j) to the mean of its eight neighbours if it lies on one of them.
void separateFromNeighbours(KLOVPolygonNetWeight3D& net, int i, int j) {
  KLOVWeightPoint3D sum(0.0);
  bool coincides = false;
  for (int row = i - 1; row <= i + 1; ++row) {
    for (int column = j - 1; column <= j + 1; ++column) {
      if (row == i && column == j) continue;
      sum += net[row][column];
      coincides |= (net[row][column] - net[i][j]).Length() < Gk_Def::FuzzPos;
    }
  }
  if (coincides) net[i][j] = sum / 8.0;
}

}  // namespace

KLOVBSplineDef2D MakeNonRatGkBs2(const KLOVBSplineDef2D& curve) { return withoutWeights<2>(curve); }

KLOVBSplineDef3D MakeNonRatGkBs3(const KLOVBSplineDef3D& curve) { return withoutWeights<3>(curve); }

/// The net whose columns (`inU`) or rows are what `edit` makes of this one's; empty if it makes an empty curve.
template <class Edit>
KLOVBSplineNetDef3D GLIB_BSNetUtil3::withEditedCurves(bool inU, const Edit& edit) const {
  KLOVPolynetWeightPoint3D curves;
  Gk_Partition edited;
  for (int k = 0; k < (inU ? vSize() : uSize()); ++k) {
    const KLOVBSplineDef3D curve = edit(inU ? uBSpline(k) : vBSpline(k));
    if (!curve.isWellFormed()) return {};
    if (k == 0) edited = curve.knots();
    curves.add(curve.controlPoints());
  }
  if (inU) return {edited, vKnots().Copy(), curves.transpose(), isUPeriodic(), isVPeriodic()};
  return {uKnots().Copy(), edited, curves, isUPeriodic(), isVPeriodic()};
}

bool GLIB_BSNetUtil3::addUKnot(int i, int r) { return addKnotIn(true, i, r); }

bool GLIB_BSNetUtil3::addVKnot(int i, int r) { return addKnotIn(false, i, r); }

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeNonRat() const {
  if (!check(isWellFormed(), kSource)) return {};
  if (isURational()) return isVRational() ? sampledBicubic(*this) : makeUNonRat();
  return isVRational() ? makeVNonRat() : Copy();
}

bool GLIB_BSNetUtil3::removeDegen() {
  if (!check(controlNet().isRectangular(), kSource)) return true;
  Detach();
  for (int i = 1; i < uSize() - 1; ++i) {
    for (int j = 1; j < vSize() - 1; ++j) separateFromNeighbours(controlNet(), i, j);
  }
  return true;
}

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeUNonRat() const { return withEditedCurves(true, sampledCubic<3>); }

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeVNonRat() const { return withEditedCurves(false, sampledCubic<3>); }

KLOVBSplineDef3D GLIB_BSNetUtil3::uBSpline(int j) const {
  return {uKnots().Copy(), controlNet().column(j), isUPeriodic()};
}

KLOVBSplineDef3D GLIB_BSNetUtil3::vBSpline(int i) const {
  return {vKnots().Copy(), controlNet()[i].Copy(), isVPeriodic()};
}

bool GLIB_BSNetUtil3::addKnotIn(bool inU, int i, int r) {
  const Gk_Partition& before = inU ? uKnots() : vKnots();
  if (!check(isWellFormed(), kSource) || Gk_Func::notInRange(before.begin(), i, before.end())) return false;
  if (before.mltp(i) >= std::min(r, before.degree())) return false;

  const KLOVBSplineNetDef3D refined = withEditedCurves(inU, [i, r](KLOVBSplineDef3D curve) {
    return klov::detail::editorOf(curve).addKnot(i, r) ? curve : KLOVBSplineDef3D();
  });
  if (!refined.isWellFormed()) return false;
  *this = refined;
  return true;
}
