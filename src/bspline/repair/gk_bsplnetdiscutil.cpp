/*
 * Repairs creases and gaps of a B-spline surface by the same joints and reductions as for curves,
 * applied to the lines of the control net. Knot removal and the collapse of linear directions
 * compute one `Reduction` for u and one for v and apply both together, so knots and net stay
 * matched. The tweak keeps the knots and moves points: it first flattens the blocks where a u
 * joint crosses a v joint, then smooths the lines of each direction.
 */
#include "bspline/repair/gk_bsplnetdiscutil.h"

#include <array>
#include <vector>

#include "bspline/KLOVControlPoints.h"
#include "bspline/KLOVNetLine.h"
#include "bspline/repair/KLOVJoints.h"

using klov::detail::fitsKnots;
using klov::detail::forEachLine;
using klov::detail::Joint;
using klov::detail::jointsOf;
using klov::detail::Reduction;

namespace {

/// Keeps the pole codes, and leaves the old arrays to their other holders.
void reduce(KLOVBSplineNetDef3D& surface, const Reduction& u, const Reduction& v) {
  // The u reduction picks whole rows and the v reduction then thins each row, so a net of 5 × 4
  // that loses one index in u becomes 4 × 4.
  KLOVPolygonNetWeight3D net = u.keptOf(surface.controlNet());
  for (KLOVPolygonWeight3D& row : net) row = v.keptOf(row);
  surface.controlNet() = net;
  surface.knots() = u.knots;
  surface.vKnots() = v.knots;
}

void projectOntoLine(const KLOVPoint3D& from, KLOVPoint3D& point, const KLOVPoint3D& to) {
  const KLOVPoint3D along = (to - from).Normalize();
  // With the ends at (0, 0, 0) and (4, 0, 0), the point (1, 2, 0) has the product 1 with the
  // direction and lands on (1, 0, 0).
  point = from + along * ((point - from) * along);
}

/// Makes the 3 × 3 block around a control point planar, with straight sides and a straight middle row.
void flattenCorner(KLOVPolygonNetWeight3D& net, int row, int column) {
  // The steps work on plain positions; the last one puts these back into the net and leaves the
  // weights as they were.
  std::array<std::array<KLOVPoint3D, 3>, 3> block;
  const auto forEachPoint = [&](auto visit) {
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) visit(net[row - 1 + a][column - 1 + b], block[a][b]);
    }
  };
  forEachPoint([](const KLOVWeightPoint3D& point, KLOVPoint3D& position) { position = point.GetCoords(); });

  const KLOVPoint3D centre = block[1][1];
  // The plane goes through the centre, parallel to the chords of the middle column and the middle
  // row.
  const KLOVPoint3D normal =
      KLOVPoint3D::VectorProduct(block[2][1] - block[0][1], block[1][2] - block[1][0]).Normalize();
  forEachPoint([&](const auto&, KLOVPoint3D& position) { position -= normal * ((position - centre) * normal); });

  // The four corners of the block stay put from here on, and the middles of the sides move onto
  // the lines between them. The centre goes last, because the two ends of its row are moved by the
  // first and third call.
  projectOntoLine(block[0][0], block[1][0], block[2][0]);
  projectOntoLine(block[2][0], block[2][1], block[2][2]);
  projectOntoLine(block[2][2], block[1][2], block[0][2]);
  projectOntoLine(block[0][2], block[0][1], block[0][0]);
  projectOntoLine(block[1][0], block[1][1], block[1][2]);
  forEachPoint(klov::detail::moveTo<KLOVWeightPoint3D, KLOVPoint3D>);
}

}  // namespace

void Gk_BSplNetDiscUtil::makeG0KnotRemoval() { makeGnKnotRemoval(klov::detail::G0); }

void Gk_BSplNetDiscUtil::makeG1KnotRemoval() { makeGnKnotRemoval(klov::detail::G1); }

void Gk_BSplNetDiscUtil::makeG1() {
  // Removal skips rational directions, so it is their joints, and the seams, that are left to the
  // tweak.
  makeG1KnotRemoval();
  makeG1BezFootTweak();
}

void Gk_BSplNetDiscUtil::makeG1BezFootTweak() {
  if (!hasSurface()) return;
  _definition->Detach();
  if (_definition->uDegree() > 1 && _definition->vDegree() > 1) {
    const std::vector<Joint> vJoints = jointsOf(_definition->vKnots());
    for (const Joint& u : jointsOf(_definition->uKnots())) {
      for (const Joint& v : vJoints) flattenCorner(_definition->controlNet(), u.point, v.point);
    }
  }
  // With equal weights the second pass does not undo the first: it blends the rows around a u
  // joint by one ratio, which keeps the middle row in proportion between its neighbours.
  smoothDirection(true);
  smoothDirection(false);
}

void Gk_BSplNetDiscUtil::removeFirstOrderKnots() {
  if (!hasSurface()) return;
  KLOVBSplineNetDef3D& surface = *_definition;
  const bool inU = surface.uDegree() == 1 && surface.uSize() > 2;
  const bool inV = surface.vDegree() == 1 && surface.vSize() > 2;
  if (!inU && !inV) return;

  const auto reductionOf = [](const Gk_Partition& knots, bool collapses) {
    // The direction that does not collapse gets a reduction that changes nothing, so `reduce` can
    // treat both alike.
    return collapses ? Reduction::toSegment(knots) : Reduction(knots);
  };
  reduce(surface, reductionOf(surface.uKnots(), inU), reductionOf(surface.vKnots(), inV));
  // Only a direction that collapsed loses its periodic flag.
  surface = KLOVBSplineNetDef3D(surface.uKnots(), surface.vKnots(), surface.controlNet(), surface.isUPeriodic() && !inU,
                                surface.isVPeriodic() && !inV);
}

bool Gk_BSplNetDiscUtil::hasSurface() const {
  if (!_definition || _definition->uSize() == 0) return false;
  return klov::detail::check(fitsKnots(_definition->uKnots(), _definition->uSize()) &&
                             fitsKnots(_definition->vKnots(), _definition->vSize()) &&
                             _definition->controlNet().isRectangular());
}

void Gk_BSplNetDiscUtil::makeGnKnotRemoval(const int& n) {
  if (!hasSurface()) return;
  const auto reductionOf = [n](const Gk_Partition& knots, bool rational) {
    // Each direction is judged by its own degree and weights, so v can lose knots while a rational
    // u keeps them. Linear directions keep their corners here, unlike a polyline in the curve
    // smoother.
    return knots.degree() > 1 && !rational ? Reduction::toContinuity(knots, n) : Reduction(knots);
  };
  const Reduction u = reductionOf(_definition->uKnots(), _definition->isURational());
  const Reduction v = reductionOf(_definition->vKnots(), _definition->isVRational());
  // If neither direction drops a point, the surface keeps its arrays.
  if (std::ssize(u.kept) < _definition->uSize() || std::ssize(v.kept) < _definition->vSize()) {
    reduce(*_definition, u, v);
  }
}

bool Gk_BSplNetDiscUtil::isG1AtSeam(bool inU) const {
  if (!hasSurface()) return false;
  const KLOVBSplineNetDef3D& surface = *_definition;
  bool smooth =
      inU ? surface.isUPeriodic() && surface.isUClampedEnds() : surface.isVPeriodic() && surface.isVClampedEnds();
  forEachLine(surface.controlNet(), !inU, [&](const auto& line) {
    // One line that fails makes the whole seam fail. A chord without length counts as smooth, and
    // is no failed check here.
    smooth = smooth && deviationRatio(line[line.size() - 2], line[0], line[1]).value_or(0.0) <= _tolerance;
  });
  return smooth;
}

void Gk_BSplNetDiscUtil::smoothDirection(bool inU) {
  const Gk_Partition& knots = inU ? _definition->uKnots() : _definition->vKnots();
  if (knots.degree() <= 1) return;
  const std::vector<Joint> joints = jointsOf(knots);
  forEachLine(_definition->controlNet(), !inU, [&](const auto& line) {
    // Joints that are smooth already move too, to the place that the knot spans give them; the
    // curve smoother leaves those alone.
    for (const Joint& joint : joints) smoothJoint(line, joint);
  });
  // Asked only after the joints have been moved. A seam with a crease stays as it is, and a smooth
  // one gets one ratio for all its lines.
  if (!isG1AtSeam(inU)) return;
  const double ratio = klov::detail::seamRatio(knots);
  forEachLine(_definition->controlNet(), !inU, [ratio](const auto& line) { smoothSeam(line, ratio); });
}
