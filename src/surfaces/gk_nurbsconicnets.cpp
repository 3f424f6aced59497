// The operations of Gk_NurbsConic that need a surface.

#include <span>
#include <vector>

#include "bspline/interpolation/KLOVBInterpNetWeightPoint3D.h"
#include "bspline/interpolation/KLOVSampledCubic.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_surfmath.h"

using klov::detail::check;

namespace {

/// One direction of an interpolation problem; without samples after a failed check.
struct Direction {
  // One known point of the problem: where to evaluate the surface, its factor of the weight, and
  // its row or column in the net. Slots that no sample names are left for tangents.
  struct Sample {
    double parameter;
    double weight;
    int slot;
  };

  Gk_Partition knots{3};
  std::vector<Sample> samples;

  // Needs at least one sample, so `interpolate` tests for empty directions first.
  int slotCount() const { return samples.back().slot + 1; }
};

// Samples take the even slots and leave the odd ones to tangents: five angles fill slots 0, 2, 4,
// 6 and 8 of nine. Weights are listed by slot, hence the index 2i for them too.
Direction circular(const Gk_NurbsConic& conic, const Gk_Domain& range, const Gk_LinMap& toSurface = {}) {
  if (!check(range.isProper())) return {};
  Direction direction{conic.paramPrtn(range), {}};
  if (direction.knots.n_brk() == 0) return {};
  const KLOVDynamicArray<double> angles = conic.angles(range);
  const KLOVDynamicArray<double> weights = conic.weights(range);
  for (int i = 0; i < angles.Count(); ++i) {
    // Only the place of evaluation goes through `toSurface`; the knots, and so the finished net,
    // keep the conic's own parameter.
    direction.samples.push_back({toSurface.apply(angles[i]), weights[2 * i], 2 * i});
  }
  return direction;
}

/// A smooth cubic through the parameters, with a tangent slot inside each end.
Direction through(const double* parameters, int count) {
  if (!check(parameters && count >= 2)) return {};
  const std::span values(parameters, count);
  if (!check(klov::detail::areDistinctKnots(values))) return {};
  Direction direction{klov::detail::clampedCubicKnots(values), {}};
  // The weight 1 leaves the other direction's weights unchanged in the product.
  for (int i = 0; i < count; ++i) direction.samples.push_back({values[i], 1.0, klov::detail::sampleSlot(i, count)});
  return direction;
}

/// Homogeneous conic arcs are parabolas, so the parabola through an arc's three samples gives its true tangents.
void fillTangents(KLOVBInterpNetWeightPoint3D& problem, bool inU, const Gk_Partition& knots) {
  problem.computeBeginTangent(inU);
  for (int k = 1; k < knots.n_brk() - 1; ++k) {
    // A cubic has a continuous second derivative at a simple knot, so no tangent is set there. At
    // a multiple knot the two sides may differ, and each gets its own.
    if (knots.mltp(k) == 1) continue;
    problem.computeMinusTangent(inU, k);
    problem.computePlusTangent(inU, k);
  }
  problem.computeEndTangent(inU);
  problem.fixTangents(inU);
}

KLOVBSplineNetDef3D interpolate(const Gk_BaseSurface3& surface, const Direction& u, const Direction& v) {
  if (u.samples.empty() || v.samples.empty()) return {};
  // Tested before the slots are allocated, since the net grows with the product of both counts.
  if (!klov::detail::checkNetSize(u.slotCount(), v.slotCount())) return {};

  KLOVPolynetWeightPoint3D slots(u.slotCount(), v.slotCount());
  for (const Direction::Sample& a : u.samples) {
    for (const Direction::Sample& b : v.samples) {
      // The weight of a tensor product is the product of the weights of its two directions.
      slots[a.slot][b.slot] = {surface.eval({a.parameter, b.parameter}), a.weight * b.weight, true};
    }
  }
  KLOVBInterpNetWeightPoint3D problem(u.knots, v.knots, slots, false, false);
  fillTangents(problem, true, u.knots);
  fillTangents(problem, false, v.knots);
  return problem.bsplineNet();
}

}  // namespace

// A null surface gives an empty net without a failed check; an improper span gives one with it.
KLOVBSplineNetDef3D Gk_NurbsConic::bsplineUVConic(const Gk_BaseSurface3* surface, const Gk_Span& span) const {
  if (!surface) return {};
  return interpolate(*surface, circular(*this, span.uDomain()), circular(*this, span.vDomain()));
}

// The span's v domain is in the conic's angle, and `vMap` leads from there to the surface's v.
KLOVBSplineNetDef3D Gk_NurbsConic::bsplineVConic(const Gk_BaseSurface3* surface, const Gk_Span& span,
                                                 const double* uParams, int count, const Gk_LinMap& vMap) const {
  if (!surface) return {};
  return interpolate(*surface, through(uParams, count), circular(*this, span.vDomain(), vMap));
}

KLOVBSplineNetDef3D Gk_NurbsConic::bsplineUConic(const Gk_BaseSurface3* surface, const Gk_Span& span,
                                                 const double* vParams, int count) const {
  if (!surface) return {};
  return interpolate(*surface, circular(*this, span.uDomain()), through(vParams, count));
}
