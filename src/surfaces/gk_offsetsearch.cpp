#include "surfaces/gk_offsetsearch.h"

#include <array>
#include <cmath>
#include <functional>

#include "base/gk_func.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_ellipsoid.h"
#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_partsearch.h"
#include "surfaces/gk_patchsearch.h"

namespace klov::detail {

namespace {

const Gk_BaseSurface3& referenceOf(const Gk_OffsetSurface3& surface) {
  return surfaceOrMissing(surface.ReferenceSurface());
}

/// `limits` in the parameters that `map` gives.
ParameterLimits mapped(const ParameterLimits& limits, const Gk_BiLinMap& map) {
  Gk_Span ranges(limits[0].range, limits[1].range);
  ranges.apply(map);
  ParameterLimits result{limits[map.isCross() ? 1 : 0], limits[map.isCross() ? 0 : 1]};
  result[0].range = ranges.uDomain();
  result[1].range = ranges.vDomain();
  return result;
}

/// An offset of a net, through faces and offsets. Its descents over a patch are the offset's own, which go on over the
/// patch's sheet: the whole net where it is smooth. Where the net's tangents jump along a break, its offset tears into
/// two sheets, one each side, that meet or part there; the evaluation takes the one above the break, so the sheet
/// below ends just short of it. A descent across would stop at the tear, so each slides along it as along an edge.
class OffsetOfNet final : public SearchedSurface {
 public:
  OffsetOfNet(const Gk_OffsetSurface3& offset, const Gk_BSSurface3& net, const OffsetChain& chain)
      : SearchedSurface(net, chain.map, chain.alongNormal * chain.normalSign), _offset(offset) {}

  KLOVPoint3D point(const KLOVPoint2D& uv, const KLOVPoint3D&) const override { return point(uv); }
  KLOVPoint3D point(const KLOVPoint2D& uv) const override { return _offset.eval(uv); }

  KLOVPoint2D descend(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span&, const ParameterLimits* sheet,
                      Gk_Flat3& frame) const override {
    if (!sheet) return descendOnOffset(_offset, p, start, &frame);
    OffsetDerivatives derivatives(referenceOf(_offset), _offset.offset());
    const FrameAt frameAt = std::ref(derivatives);
    KLOVPoint2D uv = descendToNearest(frameAt, _offset, p, &frame, start, mapped(*sheet, map()), Turn::OfLimit);
    // A sheet round a period may run on past its end, where the net repeats itself.
    const ParameterLimits domain = domainOf(_offset);
    for (int i = 0; i < 2; ++i) {
      if (domain[i].periodic && !domain[i].range.isContained(uv[i])) uv[i] = domain[i].range.principalParam(uv[i]);
    }
    return uv;
  }

  KLOVPoint2D descendWithin(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span& part,
                            Gk_Flat3& frame) const override {
    OffsetDerivatives derivatives(referenceOf(_offset), _offset.offset());
    const FrameAt frameAt = std::ref(derivatives);
    const ParameterLimits limits{{{part.uDomain()}, {part.vDomain()}}};
    return descendToNearest(frameAt, _offset, p, &frame, start, limits, Turn::OfLimit);
  }

 private:
  const Gk_OffsetSurface3& _offset;
};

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
    if (!turn.isProper() || (turns[i].settled && !turns[i].periodic)) continue;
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

/// Whether the offset of `ellipsoid` by `surface` lies inwards of it by more than its least radius of curvature: then
/// the offset folds over itself, or for a sphere turns inside out, beyond the centres of curvature.
bool foldsOver(const Gk_OffsetSurface3& surface, const Gk_Ellipsoid3& ellipsoid, const KLOVPoint2D& uv) {
  const KLOVPoint3D place = referenceOf(surface).eval(uv);
  const bool isInwards = (surface.eval(uv) - place) * (place - ellipsoid.cen()) < 0.0;
  return isInwards && std::abs(surface.offset()) > leastRadiusOfCurvature(ellipsoid);
}

/// Where the offset of an ellipsoid folds over itself, its nearest point may lie along the normal of any place of the
/// ellipsoid whose normal passes through `p`, or on an edge of a fold, and the reference's nearest place leads to
/// neither: for a sphere it is the place opposite, whose offset has come through the centre. Descents from that place
/// and, but on a sphere, from places spread over the whole ellipsoid, the tips of perpendicular axes among them, reach
/// each of them; the nearest one wins.
KLOVPoint2D acrossFolds(const Gk_OffsetSurface3& surface, const OffsetChain& chain, const KLOVPoint3D& p,
                        const KLOVPoint2D& uv, double least, double rounding) {
  const auto* ellipsoid = dynamic_cast<const Gk_Ellipsoid3*>(chain.innermost);
  if (!ellipsoid || !foldsOver(surface, *ellipsoid, uv)) return uv;
  constexpr int kLongitudes = 8;
  constexpr int kLatitudes = 3;
  std::array<KLOVPoint2D, 1 + kLongitudes * kLatitudes + 2> starts;
  const KLOVPoint2D foot = chain.map.invert(uv);
  starts[0] = {foot[0] + Gk_Def::KLOVPI, -foot[1]};
  const Gk_Domain latitudes = Gk_Ellipsoid3::latitudes();
  for (int i = 0; i < kLongitudes; ++i) {
    for (int j = 0; j < kLatitudes; ++j) {
      starts[1 + i * kLatitudes + j] = {KLOV2PI * i / kLongitudes, latitudes.locate((j + 1.0) / (kLatitudes + 1))};
    }
  }
  starts[starts.size() - 2] = {0.0, latitudes.low()};
  starts[starts.size() - 1] = {0.0, latitudes.high()};
  // The offset of a sphere is a sphere, whose nearest point lies towards `p` or away from it.
  const bool isRound = isSphere(*ellipsoid);
  KLOVPoint2D best = uv;
  double toBeat = surface.eval(uv).DistanceTo(p) - rounding;
  for (std::size_t k = 0; k < (isRound ? 1 : starts.size()) && toBeat > least; ++k) {
    const KLOVPoint2D candidate = descendOnOffset(surface, p, chain.map.apply(starts[k]));
    const double distance = surface.eval(candidate).DistanceTo(p);
    if (distance < toBeat) {
      best = candidate;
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
      // Bounds of one whole turn of a direction that repeats leave it repeating, over the bounds and within them.
      const ParameterLimit& repeats = limits[i];
      if (repeats.settled && repeats.periodic && repeats.range.isProper() &&
          Gk_Func::equal(bounds[i].length(), repeats.range.length(), bounds[i].tolerance())) {
        limits[i] = {bounds[i], true, true, true};
        continue;
      }
      // Other bounds hold even over a whole turn, since beyond them the part only repeats its edge; within a net's
      // span the part ends where either ends.
      const bool isSpan = limits[i].range.isSet() && limits[i].settled && !limits[i].periodic;
      const Gk_Domain common = isSpan ? bounds[i].intersection(limits[i].range) : bounds[i];
      limits[i] = {common.isSet() ? common : bounds[i], false, true};
    }
    return limits;
  }
  return principalLimits(surface);
}

KLOVPoint2D neutralParameters(const Gk_BaseSurface3& surface) {
  const ParameterLimits limits = domainOf(surface);
  return {limits[0].range.stick(0.0), limits[1].range.stick(0.0)};
}

KLOVPoint2D descendOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& p, const KLOVPoint2D& guess,
                            Gk_Flat3* frame, Turn turn) {
  const Gk_BaseSurface3& reference = referenceOf(surface);
  OffsetDerivatives derivatives(reference, surface.offset());
  const FrameAt frameAt = std::ref(derivatives);
  return descendToNearest(frameAt, surface, p, frame, guess, domainOf(reference), turn);
}

namespace {

/// The offset within `surface`, through faces and offsets, whose reference holds no further offset.
const Gk_OffsetSurface3& innermostOffsetOf(const Gk_OffsetSurface3& surface) {
  const Gk_OffsetSurface3* offset = &surface;
  for (const Gk_BaseSurface3* inner = offset->ReferenceSurface().get(); inner;) {
    if (const auto* face = dynamic_cast<const Gk_Surface3*>(inner)) {
      inner = face->getBase().get();
    } else if (const auto* next = dynamic_cast<const Gk_OffsetSurface3*>(inner)) {
      offset = next;
      inner = next->ReferenceSurface().get();
    } else {
      inner = nullptr;
    }
  }
  return *offset;
}

/// `uv` of the reference of `innermost`, in the parameters of `surface`, which holds it through faces and offsets: each
/// face's map in turn, as their inversions apply them.
KLOVPoint2D outwards(const Gk_BaseSurface3& surface, const Gk_OffsetSurface3& innermost, const KLOVPoint2D& uv) {
  if (const auto* face = dynamic_cast<const Gk_Surface3*>(&surface)) {
    return face->getMap().apply(outwards(*face->getBase(), innermost, uv));
  }
  if (&surface == &innermost) return uv;
  return outwards(*static_cast<const Gk_OffsetSurface3&>(surface).ReferenceSurface(), innermost, uv);
}

/// The search on an offset whose reference, through faces, is no offset.
KLOVPoint2D nearestOnSingleOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& target) {
  const OffsetChain chain = offsetChainOf(surface);
  const auto* net = dynamic_cast<const Gk_BSSurface3*>(chain.innermost);
  // Seen from far off, the nearest point of an offset of a net is the one farthest towards the point, as it is for the
  // net itself; the offset lies within the distance of the net.
  const bool isOfNet = net && net->isWellFormed();
  // Without a normal, every offset is the net itself: a search along normals would find nothing else.
  if (isOfNet && isOnLine(*net)) return chain.map.apply(net->invert(target));
  const KLOVPoint3D p = isOfNet ? withinReach(*net, target, std::abs(chain.alongNormal)) : target;
  const Gk_BaseSurface3& reference = referenceOf(surface);
  const KLOVPoint2D foot = reference.invert(p);
  const double rounding = Gk_Def::FuzzReal * (p.Length() + std::abs(surface.offset()));
  Gk_Flat3 best(kNewtonFrameSize);
  KLOVPoint2D uv = descendOnOffset(surface, p, foot, &best);
  // No point of the offset comes nearer than the reference's nearest one, less the distance. That bound is met where
  // the point lies beyond the offset, over the inside of the face; elsewhere another place may come nearer.
  const double least = reference.eval(foot).DistanceTo(p) - std::abs(surface.offset());
  if (isOfNet && best.location().DistanceTo(p) > least + rounding) {
    searchPatches(OffsetOfNet(surface, *net, chain), p, rounding, uv, best);
  }
  uv = onNearestSheet(surface, p, uv, rounding);
  uv = acrossFolds(surface, chain, p, uv, least, rounding);
  // Where bounds cut the innermost surface, the offset's nearest point may lie on one of their edges.
  if (dynamic_cast<const Gk_BoundedSurface3*>(chain.innermost) && surface.eval(uv).DistanceTo(p) > least + rounding) {
    OffsetDerivatives derivatives(reference, surface.offset());
    const FrameAt frameAt = std::ref(derivatives);
    PartSearch part(frameAt, surface, p, domainOf(reference));
    part.descendFrom(uv);
    part.searchEdges();
    uv = part.best();
  }
  return uv;
}

}  // namespace

KLOVPoint2D nearestOnOffset(const Gk_OffsetSurface3& surface, const KLOVPoint3D& target) {
  const Gk_OffsetSurface3& innermost = innermostOffsetOf(surface);
  const OffsetChain chain = offsetChainOf(surface);
  if (&innermost == &surface || !chain.innermost) return nearestOnSingleOffset(surface, target);
  // Every offset within takes its normal from the reference of the innermost one, so the whole chain is one offset of
  // that reference by the sum of their distances, each turned round by the faces that turn the normal round. It is
  // searched once, as that one offset: a search level by level would search each level again.
  const double sense = chain.normalSign * offsetChainOf(*innermost.ReferenceSurface()).normalSign;
  const Gk_OffsetSurface3 flat(Gk_OffsetSurface3Def(innermost.ReferenceSurface(), sense * chain.alongNormal));
  return outwards(surface, innermost, nearestOnSingleOffset(flat, target));
}

}  // namespace klov::detail
