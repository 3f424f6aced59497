#include "polynomial/glib_nonrational.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "bspline/KLOVControlPoints.h"
#include "bspline/KLOVPolygonUtil.h"
#include "bspline/editing/KLOVKnotEditor.h"
#include "bspline/gk_basisfunction.h"
#include "bspline/interpolation/KLOVBInterp.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_refined_samples.h"
#include "polynomial/glib_utilities.h"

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

/// The positions of a curve at some parameters; none, after a failed check, if they are not all finite.
template <int N>
PolygonOf<N> positionsAt(const BSplineDefOf<N>& curve, const std::vector<double>& parameters) {
  PolygonOf<N> points;
  for (const double t : parameters) points.add(curve.eval(t).GetCoords());
  return check(areFinite(points), kSource) ? points : PolygonOf<N>();
}

/// The tolerance of the library, unless that is below what rounding lets a shape of this size keep.
double boundFor(double size) { return std::max(GLIB_Shared::GetTol(), kFinestRelativeBound * size); }

/// The chord-length cubic through the samples, or one at their own parameters where samples coincide.
template <int N>
SampledCubic<N> chordCubicThrough(const PolygonOf<N>& samples, const std::vector<double>& parameters,
                                  const std::vector<double>& corners, const Gk_Domain& domain) {
  const std::vector<int> cuts = cutsAt(parameters, corners);
  const std::vector<double> chords = chordParameters(samples);
  if (!areDistinctKnots(chords)) return {cubicThroughPieces<N>(samples, parameters, cuts), parameters};
  SampledCubic<N> fit{cubicThroughPieces<N>(samples, chords, cuts), chords};
  fit.cubic.reparametrize(domain);
  for (double& s : fit.at) s = domain.locate(s);
  return fit;
}

/// The cubic through samples of a well-formed curve, whatever its weights, as many as it takes to lie within the
/// tolerance of it; empty if there is none.
template <int N>
BSplineDefOf<N> sampledCubic(const BSplineDefOf<N>& curve) {
  std::vector<double> parameters = sampleParameters(curve.knots());
  const int count = static_cast<int>(parameters.size());
  if (!check(count >= 2, kSource)) return {};
  if (isCollapsed<N>(curve)) return constantCubic<N>(curve.controlPoint(0).GetCoords(), curve.domain(), count);
  const PolygonOf<N> first = positionsAt<N>(curve, parameters);
  if (first.size() == 0) return {};

  const double bound = boundFor(runningLengths(first).back());
  const std::vector<double> corners = cornersOf(curve.knots());
  const auto fit = [&](const SampleGrid<1>& grid) {
    const PolygonOf<N> samples = positionsAt<N>(curve, grid[0]);
    return samples.size() == 0 ? SampledCubic<N>() : chordCubicThrough<N>(samples, grid[0], corners, curve.domain());
  };
  const auto strays = [&](const SampledCubic<N>& cubic, const SampleGrid<1>& grid) {
    if (cubic.at.empty()) return StrayIntervals<1>{std::vector<Stray>(grid[0].size(), Stray::Within)};
    const auto shape = [&](std::size_t, double t) { return curve.eval(t).GetCoords(); };
    return StrayIntervals<1>{straysFrom<N>(cubic, grid[0], shape, bound)};
  };
  return refineSamples<1>({std::move(parameters)}, fit, strays, kSource).cubic;
}

/// Whether each interval of `parameters` strays from one of `curves` farther than `bound` is from the cubic that
/// replaces it, comparing points at equal parameters.
std::vector<Stray> straysOfCurves(const std::vector<KLOVBSpline3D>& curves, const std::vector<KLOVBSpline3D>& cubics,
                                  const std::vector<double>& parameters, double bound) {
  std::vector<Stray> strays(parameters.size(), Stray::Within);
  for (std::size_t c = 0; c < cubics.size(); ++c) {
    for (std::size_t k = 0; k + 1 < parameters.size(); ++k) {
      for (const double f : kProbeFractions) {
        const double t = parameters[k] + f * (parameters[k + 1] - parameters[k]);
        strays[k] = std::max(strays[k], strayOf(curves[c].eval(t).DistanceTo(cubics[c].eval(t)), bound));
      }
    }
  }
  return strays;
}

/// The size of a net, as far as the sizes of its sample rows and columns tell.
double sizeOf(const KLOVBSplineNetDef3D& net, const std::vector<double>& us, const std::vector<double>& vs) {
  PolygonOf<3> row;
  PolygonOf<3> column;
  for (const double u : us) row.add(net.eval({u, vs.front()}).GetCoords());
  for (const double v : vs) column.add(net.eval({us.front(), v}).GetCoords());
  return std::max(runningLengths(row).back(), runningLengths(column).back());
}

/// Whether the weights of `points` are all positive numbers. Only then is each point of the shape a blend of its
/// control points with positive shares: else it may run off to infinity where the weights sum to 0.
template <class Polygon>
bool arePositiveWeights(const Polygon& points) {
  return std::ranges::all_of(points, [](const auto& point) {
    const double weight = point.GetWeight();
    return weight > 0.0 && std::isfinite(weight);
  });
}

template <int N>
BSplineDefOf<N> withoutWeights(const BSplineDefOf<N>& curve) {
  if (!check(curve.isWellFormed(), kSource)) return {};
  if (!curve.isRational()) return curve.Copy();
  return check(arePositiveWeights(curve.controlPoints()), kSource) ? sampledCubic<N>(curve) : BSplineDefOf<N>();
}

/// A well-formed net along a line of constant v, as a curve in u. Its control points are blended once for the whole
/// line, so that each point on it costs one basis in u.
class LineOfNet {
 public:
  LineOfNet(const KLOVBSplineNetDef3D& net, double v) : _knots(net.uKnots()) {
    const SpanBasis basis(net.vKnots(), v);
    for (const KLOVPolygonWeight3D& row : net.controlNet()) {
      _points.push_back(blend(row.begin() + basis.first(), basis.row(0), basis.count()));
    }
  }

  KLOVPoint3D at(double u) const {
    const SpanBasis basis(_knots, u);
    return blend(_points.data() + basis.first(), basis.row(0), basis.count()).GetCoords();
  }

 private:
  const Gk_Partition& _knots;
  std::vector<KLOVWeightPoint3D> _points;
};

/// The slope at sample `end` (the first or the last of four) of the cubic polynomial through those four.
template <class Points>
auto slopeOfFour(const Points& points, std::span<const double> at, int end) {
  auto slope = points[0] * 0.0;
  for (int k = 0; k < 4; ++k) {
    double share = 0.0;
    if (k == end) {
      for (int m = 0; m < 4; ++m) share += m == k ? 0.0 : 1.0 / (at[end] - at[m]);
    } else {
      share = 1.0 / (at[k] - at[end]);
      for (int m = 0; m < 4; ++m) share *= m == k || m == end ? 1.0 : (at[end] - at[m]) / (at[k] - at[m]);
    }
    slope += points[k] * share;
  }
  return slope;
}

/// The polynomial cubic through samples at their parameters, with the tangents at its ends those of the cubic
/// polynomials through the first and the last four. Their error falls with the cube of the step, where Bessel's falls
/// with its square, so that the ends of a fine bound do not crowd with samples. Fewer than four samples take Bessel's.
KLOVBSplineDef3D cubicWithCubicEnds(const KLOVPolygon3D& samples, std::span<const double> parameters) {
  const int count = samples.size();
  if (count < 4) return cubicThrough<3>(samples, parameters);
  KLOVPolygonWeight3D slots(count + 2, {});
  for (int i = 0; i < count; ++i) slots[sampleSlot(i, count)] = {samples[i], 1.0, true};
  std::array<KLOVPoint3D, 4> last;
  for (int k = 0; k < 4; ++k) last[k] = samples[count - 4 + k];
  slots[1] = {slopeOfFour(samples, parameters, 0), 0.0, false};
  slots[count] = {slopeOfFour(last, parameters.last(4), 3), 0.0, false};
  InterpolationOf<3> problem(clampedCubicKnots(parameters), slots, false, false);
  problem.fixTangents();
  KLOVBSplineDef3D cubic = problem.bspline();
  resetWeights(cubic.controlPoints());
  return cubic;
}

/// The bicubic through a grid of samples of a well-formed net at their own parameters, a patch of its own between
/// neighbouring `cuts` of each direction (indices of `us`, of `vs`); empty, after a failed check, if the samples are
/// not all finite. Interpolation is linear in the samples, so the net is that of the curves through each line of
/// samples in u, interpolated in v.
KLOVBSplineNetDef3D bicubicThrough(const KLOVBSplineNetDef3D& net, const SampleGrid<2>& grid,
                                   const std::array<std::vector<int>, 2>& cuts) {
  const auto& [us, vs] = grid;
  // The control points of the curve through each line of samples, all on the same knots.
  std::vector<KLOVPolygonWeight3D> alongU;
  Gk_Partition uKnots;
  for (const double v : vs) {
    const LineOfNet line(net, v);
    KLOVPolygon3D samples;
    for (const double u : us) samples.add(line.at(u));
    if (!check(areFinite(samples), kSource)) return {};
    KLOVBSplineDef3D curve = cubicThroughPieces<3>(samples, us, cuts[0], cubicWithCubicEnds);
    uKnots = curve.knots();
    alongU.push_back(std::move(curve.controlPoints()));
  }
  KLOVPolynetWeightPoint3D rows;
  Gk_Partition vKnots;
  for (int i = 0; i < alongU.front().size(); ++i) {
    KLOVPolygon3D column;
    for (const KLOVPolygonWeight3D& points : alongU) column.add(points[i].GetCoords());
    const KLOVBSplineDef3D alongV = cubicThroughPieces<3>(column, vs, cuts[1], cubicWithCubicEnds);
    vKnots = alongV.knots();
    rows.add(alongV.controlPoints());
  }
  return {uKnots, vKnots, rows, false, false};
}

/// How far a bicubic strays from its net over each interval of a grid of samples, added to `strays`: along the lines
/// of samples, at the probes of the other direction, or inside the cells, at pairs of probes. A miss inside a cell
/// counts for both of its directions.
StrayIntervals<2> straysOfBicubic(const KLOVBSplineNetDef3D& net, const KLOVBSplineNetDef3D& bicubic,
                                  const SampleGrid<2>& grid, double bound, bool isInside, StrayIntervals<2> strays) {
  const auto& [us, vs] = grid;
  for (std::size_t j = 0; j < vs.size(); ++j) {
    // The line of samples at vs[j], then the lines through the probes of the interval that follows it.
    for (std::size_t p = 0; p <= kProbeFractions.size() && (p == 0 || j + 1 < vs.size()); ++p) {
      const bool isVProbe = p > 0;
      if (isInside && !isVProbe) continue;
      const double v = isVProbe ? vs[j] + kProbeFractions[p - 1] * (vs[j + 1] - vs[j]) : vs[j];
      const LineOfNet ofNet(net, v);
      const LineOfNet ofBicubic(bicubic, v);
      const auto strayAt = [&](double u) { return strayOf(ofNet.at(u).DistanceTo(ofBicubic.at(u)), bound); };
      for (std::size_t i = 0; i < us.size(); ++i) {
        if (isVProbe && !isInside) {
          strays[1][j] = std::max(strays[1][j], strayAt(us[i]));
          continue;
        }
        if (i + 1 == us.size()) continue;
        for (const double f : kProbeFractions) {
          const Stray stray = strayAt(us[i] + f * (us[i + 1] - us[i]));
          strays[0][i] = std::max(strays[0][i], stray);
          if (isInside) strays[1][j] = std::max(strays[1][j], stray);
        }
      }
    }
  }
  return strays;
}

bool isMissed(const StrayIntervals<2>& strays) {
  return std::ranges::any_of(strays, [](const std::vector<Stray>& direction) {
    return std::ranges::find(direction, Stray::Beyond) != direction.end();
  });
}

/// The bicubic through a grid of samples of a well-formed net, as many as it takes to lie within the tolerance of it;
/// empty if there is none.
KLOVBSplineNetDef3D sampledBicubic(const KLOVBSplineNetDef3D& net) {
  std::vector<double> us = sampleParameters(net.uKnots());
  std::vector<double> vs = sampleParameters(net.vKnots());
  if (!check(us.size() >= 2 && vs.size() >= 2, kSource)) return {};
  const double bound = boundFor(sizeOf(net, us, vs));
  // Across a breakpoint of full multiplicity the net may turn a corner, or change its bending, which a bicubic with
  // single knots follows only with samples crowding there: the patches are cut at the lines of samples through it.
  const std::array<std::vector<double>, 2> corners{cornersOf(net.uKnots()), cornersOf(net.vKnots())};

  const auto fit = [&](const SampleGrid<2>& grid) {
    return bicubicThrough(net, grid, {cutsAt(grid[0], corners[0]), cutsAt(grid[1], corners[1])});
  };
  const auto strays = [&](const KLOVBSplineNetDef3D& bicubic, const SampleGrid<2>& grid) {
    StrayIntervals<2> strays{std::vector<Stray>(grid[0].size(), Stray::Within),
                             std::vector<Stray>(grid[1].size(), Stray::Within)};
    if (!bicubic.isWellFormed()) return strays;
    // Along the lines of samples each miss belongs to one direction. Cells are looked into only once no line misses:
    // till then the lines tell which direction to halve, and the grid is still to change.
    strays = straysOfBicubic(net, bicubic, grid, bound, false, std::move(strays));
    if (isMissed(strays)) return strays;
    return straysOfBicubic(net, bicubic, grid, bound, true, std::move(strays));
  };
  return refineSamples<2>({std::move(us), std::move(vs)}, fit, strays, kSource);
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

/// The net whose columns (`inU`) or rows are `curves`; empty if one of them is.
KLOVBSplineNetDef3D GLIB_BSNetUtil3::netOf(bool inU, const std::vector<KLOVBSpline3D>& curves) const {
  KLOVPolynetWeightPoint3D points;
  Gk_Partition edited;
  bool hasTellingKnots = false;
  for (const KLOVBSplineDef3D& curve : curves) {
    if (!curve.isWellFormed()) return {};
    // All curves share the knots of the first. Those of a pole say nothing about the others, and it fits any.
    if (!hasTellingKnots) edited = curve.knots();
    hasTellingKnots = hasTellingKnots || !isCollapsed<3>(curve);
    points.add(curve.controlPoints());
  }
  if (inU) return {edited, vKnots().Copy(), points.transpose(), isUPeriodic(), isVPeriodic()};
  return {uKnots().Copy(), edited, points, isUPeriodic(), isVPeriodic()};
}

/// The columns (`inU`) or rows of this net.
std::vector<KLOVBSpline3D> GLIB_BSNetUtil3::curvesIn(bool inU) const {
  std::vector<KLOVBSpline3D> curves;
  for (int k = 0; k < (inU ? vSize() : uSize()); ++k) curves.emplace_back(inU ? uBSpline(k) : vBSpline(k));
  return curves;
}

/// The net whose columns (`inU`) or rows are cubics through samples of this one's at the same parameters, as many as
/// it takes for each to lie within the tolerance of its curve. Where only the weights along that direction vary, the
/// net is the same blend of its curves, so the net lies as close as its farthest curve.
KLOVBSplineNetDef3D GLIB_BSNetUtil3::sampledCurvesIn(bool inU) const {
  const std::vector<KLOVBSpline3D> curves = curvesIn(inU);
  std::vector<double> parameters = sampleParameters(inU ? uKnots() : vKnots());
  if (!check(parameters.size() >= 2, kSource) || curves.empty()) return {};
  double size = 0.0;
  for (const KLOVBSplineDef3D& curve : curves) {
    const KLOVPolygon3D samples = positionsAt<3>(curve, parameters);
    if (samples.size() == 0) return {};
    size = std::max(size, runningLengths(samples).back());
  }
  const double bound = boundFor(size);
  const std::vector<double> corners = cornersOf(inU ? uKnots() : vKnots());

  const auto fit = [&](const SampleGrid<1>& grid) {
    std::vector<KLOVBSpline3D> cubics;
    const std::vector<int> cuts = cutsAt(grid[0], corners);
    for (const KLOVBSplineDef3D& curve : curves) {
      const KLOVPolygon3D samples = positionsAt<3>(curve, grid[0]);
      if (samples.size() == 0) return std::vector<KLOVBSpline3D>();
      cubics.emplace_back(cubicThroughPieces<3>(samples, grid[0], cuts));
    }
    return cubics;
  };
  const auto strays = [&](const std::vector<KLOVBSpline3D>& cubics, const SampleGrid<1>& grid) {
    return StrayIntervals<1>{straysOfCurves(curves, cubics, grid[0], bound)};
  };
  const std::vector<KLOVBSpline3D> cubics = refineSamples<1>({std::move(parameters)}, fit, strays, kSource);
  return cubics.empty() ? KLOVBSplineNetDef3D() : netOf(inU, cubics);
}

/// The net whose columns (`inU`) or rows are what `edit` makes of this one's; empty if it makes an empty curve.
template <class Edit>
KLOVBSplineNetDef3D GLIB_BSNetUtil3::withEditedCurves(bool inU, const Edit& edit) const {
  std::vector<KLOVBSpline3D> curves = curvesIn(inU);
  for (KLOVBSplineDef3D& curve : curves) curve = edit(curve);
  return netOf(inU, curves);
}

bool GLIB_BSNetUtil3::addUKnot(int i, int r) { return addKnotIn(true, i, r); }

bool GLIB_BSNetUtil3::addVKnot(int i, int r) { return addKnotIn(false, i, r); }

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeNonRat() const {
  if (!check(isWellFormed(), kSource)) return {};
  if (!isURational() && !isVRational()) return Copy();
  if (!check(std::ranges::all_of(controlNet(), arePositiveWeights<KLOVPolygonWeight3D>), kSource)) return {};
  if (isURational()) return isVRational() ? sampledBicubic(*this) : makeUNonRat();
  return makeVNonRat();
}

bool GLIB_BSNetUtil3::removeDegen() {
  if (!check(controlNet().isRectangular(), kSource)) return true;
  Detach();
  for (int i = 1; i < uSize() - 1; ++i) {
    for (int j = 1; j < vSize() - 1; ++j) separateFromNeighbours(controlNet(), i, j);
  }
  return true;
}

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeUNonRat() const { return sampledCurvesIn(true); }

KLOVBSplineNetDef3D GLIB_BSNetUtil3::makeVNonRat() const { return sampledCurvesIn(false); }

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
