#include "surfaces/gk_offsetsearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_partsearch.h"

namespace klov::detail {

namespace {

const Gk_BaseSurface3& referenceOf(const Gk_OffsetSurface3& surface) {
  return surfaceOrMissing(surface.ReferenceSurface());
}

/// `limits` in the parameters that `map` gives.
ParameterLimits mapped(const ParameterLimits& limits, const Gk_BiLinMap& map) {
  Gk_Span ranges(limits[0].range, limits[1].range);
  ranges.apply(map);
  const ParameterLimit& u = limits[map.isCross() ? 1 : 0];
  const ParameterLimit& v = limits[map.isCross() ? 0 : 1];
  return {{{ranges.uDomain(), u.periodic, u.settled}, {ranges.vDomain(), v.periodic, v.settled}}};
}

/// The B-spline surface inside an offset, seen through faces and offsets: the map from its parameters to the offset's,
/// and how far the offset may lie from it.
struct NetInside {
  const Gk_BSSurface3* net = nullptr;
  Gk_BiLinMap map;
  double reach = 0.0;
};

NetInside netInside(const Gk_OffsetSurface3& offset) {
  NetInside found;
  for (const Gk_BaseSurface3* inner = &offset; inner;) {
    if (const auto* face = dynamic_cast<const Gk_Surface3*>(inner)) {
      found.map.compose(face->getMap(), false);
      inner = face->getBase().get();
    } else if (const auto* outer = dynamic_cast<const Gk_OffsetSurface3*>(inner)) {
      found.reach += std::abs(outer->offset());
      inner = outer->ReferenceSurface().get();
    } else {
      found.net = dynamic_cast<const Gk_BSSurface3*>(inner);
      inner = nullptr;
    }
  }
  return found;
}

/// A polynomial patch of a net in the offset's parameters, and how near its offset may come to the target.
struct Patch {
  Gk_Span span;
  double least;
  int order;  ///< Where it stands in the net, which settles ties.

  bool operator<(const Patch& other) const { return least != other.least ? least < other.least : order < other.order; }
};

/// Looks for the point of an offset that is nearest to a target, keeping the nearest of the descents it makes.
class OffsetSearch {
 public:
  OffsetSearch(const Gk_OffsetSurface3& surface, const KLOVPoint3D& target)
      : _surface(surface),
        _target(target),
        _rounding(Gk_Def::FuzzReal * (target.Length() + std::abs(surface.offset()))) {}

  const KLOVPoint2D& best() const { return _best; }
  double distance() const { return _distance; }
  double rounding() const { return _rounding; }

  void descendFrom(const KLOVPoint2D& start) {
    Gk_Flat3 frame(kNewtonFrameSize);
    const KLOVPoint2D uv = descendOnOffset(_surface, _target, start, &frame);
    const double distance = frame.location().DistanceTo(_target);
    if (distance >= _distance) return;
    _best = uv;
    _distance = distance;
  }

  /// Tries the patches of the net, the most promising first, while they may come nearer than the best point so far.
  /// The offset of a patch lies within its reach of the patch's control points.
  void searchNet(const NetInside& inside) {
    const Gk_BSSurface3& net = *inside.net;
    const Gk_Partition& uKnots = net.uKnots();
    const Gk_Partition& vKnots = net.vKnots();
    std::vector<Patch> patches;
    for (int i = uKnots.begin(); i < uKnots.end(); ++i) {
      for (int j = vKnots.begin(); j < vKnots.end(); ++j) {
        // The control points that act between these breaks.
        const int row = uKnots.knotIndex(i) - uKnots.degree() + 1;
        const int column = vKnots.knotIndex(j) - vKnots.degree() + 1;
        KLOVBox3D box;
        for (int k = 0; k <= uKnots.degree(); ++k) {
          for (int l = 0; l <= vKnots.degree(); ++l) box.ExtendTo(net.controlPoint(row + k, column + l).GetCoords());
        }
        const double least = box.DistanceTo(_target) - inside.reach;
        if (!(least < _distance - _rounding)) continue;
        Gk_Span span({uKnots.brk(i), uKnots.brk(i + 1)}, Gk_Domain(vKnots.brk(j), vKnots.brk(j + 1)));
        span.apply(inside.map);
        patches.push_back({span, least, static_cast<int>(patches.size())});
      }
    }
    // A sort in place: a stable one would take its buffer past the library's memory routing.
    std::sort(patches.begin(), patches.end());
    for (const Patch& patch : patches) {
      if (patch.least >= _distance - _rounding) break;
      descendFromNearestNode(patch.span, uKnots.degree() + 2, vKnots.degree() + 2);
    }
  }

 private:
  /// Descends from the node of a grid over `patch` that is nearest to the target. The grid takes in the patch's
  /// border, where the nearest point to a place beyond an edge lies.
  void descendFromNearestNode(const Gk_Span& patch, int uCount, int vCount) {
    KLOVPoint2D nearest;
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < uCount; ++i) {
      for (int j = 0; j < vCount; ++j) {
        const KLOVPoint2D uv(patch.uDomain().locate(i / (uCount - 1.0)), patch.vDomain().locate(j / (vCount - 1.0)));
        const double distance = _surface.eval(uv).DistanceTo(_target);
        if (distance < least) {
          nearest = uv;
          least = distance;
        }
      }
    }
    descendFrom(nearest);
  }

  const Gk_OffsetSurface3& _surface;
  const KLOVPoint3D& _target;
  double _rounding;  ///< Distances that differ by no more than this count as equal.
  KLOVPoint2D _best;
  double _distance = std::numeric_limits<double>::infinity();
};

/// Whether bounds cut the surface inside faces and offsets, so that the nearest point of an offset of it may lie on
/// their edges.
bool isCutByBounds(const Gk_BaseSurface3& surface) {
  for (const Gk_BaseSurface3* inner = &surface; inner;) {
    if (const auto* face = dynamic_cast<const Gk_Surface3*>(inner)) {
      inner = face->getBase().get();
    } else if (const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(inner)) {
      inner = offset->ReferenceSurface().get();
    } else {
      return dynamic_cast<const Gk_BoundedSurface3*>(inner) != nullptr;
    }
  }
  return false;
}

/// The principal ranges of the surface inside faces, offsets and bounds, in the parameters of `surface`: where its
/// reference would repeat itself, were it not bounded.
ParameterLimits turnsOf(const Gk_BaseSurface3& surface) {
  if (const auto* face = dynamic_cast<const Gk_Surface3*>(&surface)) {
    return face->getBase().IsValid() ? mapped(turnsOf(*face->getBase()), face->getMap()) : ParameterLimits();
  }
  if (const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(&surface)) return turnsOf(referenceOf(*offset));
  if (const auto* bounded = dynamic_cast<const Gk_BoundedSurface3*>(&surface)) {
    return bounded->getBase().IsValid() ? turnsOf(*bounded->getBase()) : ParameterLimits();
  }
  return principalLimits(surface);
}

/// Near an axis, the other nappe of a cone or part of a torus may be nearer to `p` than the sheet whose offset passes
/// through it. That sheet's foot point lies half a turn from the reference's nearest one: in the turn nearest to the
/// bounds where they cut the turn short, and a descent from there slides along their edge.
KLOVPoint2D onNearestSheet(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p, const KLOVPoint2D& foot,
                           double rounding) {
  const Gk_BaseSurface3& reference = referenceOf(surface);
  KLOVPoint2D best = foot;
  double toBeat = surface.eval(foot).DistanceTo(p) - rounding;
  const ParameterLimits turns = turnsOf(surface);
  const ParameterLimits domain = domainOf(reference);
  for (int i = 0; i < 2 && toBeat > 0.0; ++i) {
    const Gk_Domain& turn = turns[i].range;
    if (!turn.isProper()) continue;
    const ParameterLimit& limit = domain[i];
    const bool isCut = limit.range.isSet() && limit.settled && !limit.periodic;
    const double across = foot[i] + 0.5 * turn.length();
    KLOVPoint2D opposite = foot;
    opposite[i] = isCut ? shiftTowards(limit.range, across, turn.length()) : turn.principalParam(across);
    opposite = descendOnOffset(surface, p, opposite);
    const double distance = surface.eval(opposite).DistanceTo(p);
    // Beyond a pole the same sheet may come again with its normal turned round, which is not what is meant.
    if (distance < toBeat && !reference.eval(opposite).IsWithinTolerance(reference.eval(foot), Gk_Def::FuzzPos)) {
      best = opposite;
      toBeat = distance - rounding;
    }
  }
  return best;
}

}  // namespace

ParameterLimits domainOf(const Gk_BaseSurface3& surface) {
  if (const auto* face = dynamic_cast<const Gk_Surface3*>(&surface)) {
    return face->getBase().IsValid() ? mapped(domainOf(*face->getBase()), face->getMap()) : ParameterLimits();
  }
  if (const auto* offset = dynamic_cast<const Gk_OffsetSurface3*>(&surface)) return domainOf(referenceOf(*offset));
  if (const auto* net = dynamic_cast<const Gk_BSSurface3*>(&surface); net && net->isWellFormed()) {
    return {{{net->uKnots().domain(), net->isUPeriodic()}, {net->vKnots().domain(), net->isVPeriodic()}}};
  }
  if (const auto* bounded = dynamic_cast<const Gk_BoundedSurface3*>(&surface)) {
    const Gk_BaseSurface3Handle& base = bounded->getBase();
    ParameterLimits limits = base.IsValid() ? domainOf(*base) : ParameterLimits();
    const std::array<Gk_Domain, 2> bounds{bounded->uSpan(), bounded->vSpan()};
    for (int i = 0; i < 2; ++i) {
      if (!bounds[i].isSet()) continue;
      // Bounds hold even over a whole turn, since beyond them the part only repeats its edge; within a net's span the
      // part ends where either ends.
      const bool isSpan = limits[i].range.isSet() && limits[i].settled && !limits[i].periodic;
      const Gk_Domain common = isSpan ? bounds[i].intersection(limits[i].range) : bounds[i];
      limits[i] = {common.isSet() ? common : bounds[i], false, true};
    }
    return limits;
  }
  return principalLimits(surface);
}

KLOVPoint2D descendOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p, const KLOVPoint2D& guess,
                            Gk_Flat3* frame, Turn turn) {
  const Gk_BaseSurface3& reference = referenceOf(surface);
  OffsetDerivatives derivatives(reference, surface.offset());
  const FrameAt frameAt = [&derivatives](const KLOVPoint2D& uv, Gk_Flat3& at) { return derivatives(uv, at); };
  return descendToNearest(frameAt, surface, p, frame, guess, domainOf(reference), turn);
}

KLOVPoint2D nearestOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p) {
  const Gk_BaseSurface3& reference = referenceOf(surface);
  const KLOVPoint2D foot = reference.invert(p);
  OffsetSearch search(surface, p);
  search.descendFrom(foot);
  // No point of the offset comes nearer than the reference's nearest one, less the distance. That bound is met where
  // the point lies beyond the offset, over the inside of the face; elsewhere another place may come nearer.
  const NetInside inside = netInside(surface);
  const double least = reference.eval(foot).DistanceTo(p) - std::abs(surface.offset());
  if (inside.net && inside.net->isWellFormed() && search.distance() > least + search.rounding()) {
    search.searchNet(inside);
  }
  KLOVPoint2D best = onNearestSheet(surface, p, search.best(), search.rounding());
  if (isCutByBounds(reference) && surface.eval(best).DistanceTo(p) > least + search.rounding()) {
    OffsetDerivatives derivatives(reference, surface.offset());
    const FrameAt frameAt = [&derivatives](const KLOVPoint2D& uv, Gk_Flat3& at) { return derivatives(uv, at); };
    PartSearch part(frameAt, surface, p, domainOf(reference));
    part.descendFrom(best);
    part.searchEdges();
    best = part.best();
  }
  return best;
}

}  // namespace klov::detail
