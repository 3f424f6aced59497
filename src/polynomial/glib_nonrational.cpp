#include "polynomial/glib_nonrational.h"

#include <algorithm>
#include <vector>

#include "bspline/KLOVPolygonUtil.h"
#include "bspline/editing/KLOVKnotEditor.h"
#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "polynomial/KLOVPolynetPoint3D.h"
#include "polynomial/glib_flat_points.h"

using namespace klov::detail;

namespace {

constexpr const char* kSource = "glib_util_module";

std::vector<double> sampleParameters(const Gk_Partition& knots) {
  return BuildSampleParams(knots, [&](const Gk_Domain&) { return knots.degree() + 1; });
}

template <int N>
bool isCollapsed(const BSplineDefOf<N>& curve) {
  return PolygonSearch<N>::isCollapsed(curve.controlPoints(), Gk_Def::FuzzPos);
}

/// A cubic that rests at `position`, with as many control points as one through `sampleCount` samples.
template <int N>
BSplineDefOf<N> constantCubic(const PointOf<N>& position, const Gk_Domain& domain, int sampleCount) {
  std::vector<double> values;
  for (int i = 0; i < sampleCount; ++i) {
    values.push_back(domain.locate(sampleSlot(i, sampleCount) / (sampleCount + 1.0)));
  }
  return {clampedCubicKnots(values), WeightPolygonOf<N>(sampleCount + 2, {position, 1.0, true}), false};
}

/// The cubic through the samples of a well-formed curve, whatever its weights; empty if there is none.
template <int N>
BSplineDefOf<N> sampledCubic(const BSplineDefOf<N>& curve) {
  const std::vector<double> parameters = sampleParameters(curve.knots());
  const int count = static_cast<int>(parameters.size());
  if (!check(count >= 2, kSource)) return {};
  if (isCollapsed<N>(curve)) return constantCubic<N>(curve.controlPoint(0).GetCoords(), curve.domain(), count);

  PolygonOf<N> samples;
  for (const double t : parameters) samples.add(curve.eval(t).GetCoords());
  if (!check(areFinite(samples), kSource)) return {};
  const std::vector<double> chords = chordParameters(samples);
  if (!areDistinctKnots(chords)) return cubicThrough<N>(samples, parameters);
  BSplineDefOf<N> cubic = cubicThrough<N>(samples, chords);
  cubic.reparametrize(curve.domain());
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
      slots[sampleSlot(i, rows)][sampleSlot(j, columns)] = {sample, 1.0, true};
    }
  }
  KLOVBInterpNetWeightPoint3D problem(clampedCubicKnots(us), clampedCubicKnots(vs), slots.net(), false, false);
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
  bool hasTellingKnots = false;
  for (int k = 0; k < (inU ? vSize() : uSize()); ++k) {
    const KLOVBSplineDef3D curve = edit(inU ? uBSpline(k) : vBSpline(k));
    if (!curve.isWellFormed()) return {};
    // All curves share the knots of the first. Those of a pole say nothing about the others, and it fits any.
    if (!hasTellingKnots) edited = curve.knots();
    hasTellingKnots = hasTellingKnots || !isCollapsed<3>(curve);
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

  const KLOVBSplineNetDef3D refined = withEditedCurves(
      inU, [i, r](KLOVBSplineDef3D curve) { return editorOf(curve).addKnot(i, r) ? curve : KLOVBSplineDef3D(); });
  if (!refined.isWellFormed()) return false;
  *this = refined;
  return true;
}
