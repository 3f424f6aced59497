/*
 * Evaluates, inverts, transforms and locally reshapes a B-spline surface on top of its net of
 * weighted control points. Evaluation and snapping first fold the parameters of periodic
 * directions into the knot domain. Inversion runs in two stages: a Newton descent from a start
 * found on the control net, then a search over the patches that can replace that first answer. The
 * arrays may be shared with other surfaces, so the operations here that change the net call Detach
 * before they write.
 */
#include "surfaces/gk_bssurface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ProtectedInterfaces/gk_cntlprxmty.h"
#include "bspline/gk_basisfunction.h"
#include "core/KLOVSmallBuffer.h"
#include "surfaces/gk_offsetsearch.h"
#include "surfaces/gk_patchsearch.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfnewton.h"

using klov::detail::check;
using klov::detail::checkOrClear;

namespace {

/// The distance within which the surface passes through `p` as exactly as its coordinates allow.
double hitTolerance(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p) {
  // The tolerance grows with the size of the coordinates, since their rounding error does. Two
  // control points are measured so that one lying near the origin does not hide how far out the
  // net is: lengths of 1000 for p and for both of them give 3000 · FuzzReal.
  const KLOVPoint3D middle = net.controlPoint(net.uSize() / 2, net.vSize() / 2).GetCoords();
  return Gk_Def::FuzzReal * (p.Length() + middle.Length() + net.controlPoint(0, 0).GetCoords().Length());
}

/// The net's own surface, whose descents keep within a patch, and so slide along a crease at the patch's border as
/// along an edge.
class OwnSurface final : public klov::detail::SearchedSurface {
 public:
  explicit OwnSurface(const Gk_BSSurface3& net) : SearchedSurface(net, {}, 0.0) {}

  KLOVPoint3D point(const KLOVPoint2D&, const KLOVPoint3D& onNet) const override { return onNet; }
  KLOVPoint3D point(const KLOVPoint2D& uv) const override { return net().eval(uv); }

  // The caller's limits are ignored; the patch alone bounds the descent.
  KLOVPoint2D descend(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span& patch,
                      const klov::detail::ParameterLimits*, Gk_Flat3& frame) const override {
    return descendWithin(p, start, patch, frame);
  }

  KLOVPoint2D descendWithin(const KLOVPoint3D& p, const KLOVPoint2D& start, const Gk_Span& part,
                            Gk_Flat3& frame) const override {
    const klov::detail::ParameterLimits limits{{{part.uDomain()}, {part.vDomain()}}};
    return klov::detail::descendToNearest(net(), p, &frame, start, limits);
  }
};

/// The net's span; a periodic direction repeats it.
klov::detail::ParameterLimits spanLimits(const Gk_BSSurface3& net) {
  return {{{net.uKnots().domain(), net.isUPeriodic()}, {net.vKnots().domain(), net.isVPeriodic()}}};
}

}  // namespace

Gk_BaseSurface3Handle Gk_BSSurface3::clone() const { return new Gk_BSSurface3(Copy()); }

Gk_SurfaceType3::Enum Gk_BSSurface3::GetGkSurfaceType3() const { return Gk_SurfaceType3::BSpline; }

bool Gk_BSSurface3::isDefined() const { return Gk_BSSurface3Def::isDefined(); }

KLOVPoint3D Gk_BSSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const KLOVPoint2D at = withinPeriods(uv);
  if (frame) frame->reset();
  if (!frame || frame->size() == 0) return KLOVBSplineNetDef3D::eval(at).GetCoords();

  // A frame of size n takes n × n homogeneous derivatives, so sizes up to 6 fit the 36 places.
  klov::detail::SmallBuffer<KLOVWeightPoint3D, 36> homogeneous(static_cast<std::size_t>(frame->size()) * frame->size());
  // The quotient rule keeps its digits only about a point near the patch.
  KLOVPoint3D origin;
  // The highest order is one less than the frame's size: size 3 asks for orders 0 to 2.
  evalDerivAbout(at, frame->size() - 1, homogeneous.elements(), origin);
  frame->extractDeriv(homogeneous.elements());
  // Moving the origin changes no derivative, so only the location has to be shifted back.
  return frame->location() += origin;
}

KLOVPoint2D Gk_BSSurface3::invert(const KLOVPoint3D& target, Gk_Flat3* frame) const {
  if (!checkOrClear(isWellFormed() && target.IsFinite(), frame)) return klov::detail::neutralParameters(*this);
  const KLOVPoint3D p = klov::detail::withinReach(*this, target, 0.0);
  // The search needs a frame to compare against even when the caller passes none.
  Gk_Flat3 best(klov::detail::kNewtonFrameSize);
  // This descent has no checks of its own and relies on those above.
  KLOVPoint2D uv = invertNewtonBounded(p, &best, Gk_CntlPrxmty<>(*this, p).startParameter());

  // Where the net folds or lies far from the surface, its nearest place can belong to another sheet.
  klov::detail::searchPatches(OwnSurface(*this), p, hitTolerance(*this, p), uv, best);
  if (frame) *frame = best;
  return uv;
}

KLOVPoint2D Gk_BSSurface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  if (!checkOrClear(isWellFormed() && p.IsFinite() && guess.IsFinite(), frame)) {
    return klov::detail::neutralParameters(*this);
  }
  return klov::detail::descendToNearest(*this, p, frame, guess, spanLimits(*this), klov::detail::Turn::Any);
}

Gk_Domain Gk_BSSurface3::uPrincipalRange() const { return isUPeriodic() ? uKnots().domain() : Gk_Domain(); }

Gk_Domain Gk_BSSurface3::vPrincipalRange() const { return isVPeriodic() ? vKnots().domain() : Gk_Domain(); }

KLOVBSplineNetDef3D Gk_BSSurface3::bspline(const Gk_Span&, const Gk_ApproxInfo*,
                                           Gk_SurfApproxInfoHandle* record) const {
  // The requested span is ignored, so the record names the whole span on both sides. One rational
  // direction is enough to make the net rational.
  if (record) {
    const bool rational = isURational() || isVRational();
    klov::detail::recordNet(record, span(), span(), rational ? Gk_ApproxInfo::Rational : Gk_ApproxInfo::NonRational);
  }
  return Copy();
}

KLOVResult Gk_BSSurface3::GetBoundingBox(const Gk_Span&, KLOVBox3D& box) const {
  return klov::detail::boxOfControlPoints(*this, box);
}

void Gk_BSSurface3::apply(const KLOVMorph3D& transform) {
  // Without this the transform would also move the definition and the surfaces that share these
  // arrays.
  Detach();
  Gk_BSSurface3Def::apply(transform);
}

void Gk_BSSurface3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVSnapper3D* Gk_BSSurface3::getSnapper() const { return nullptr; }

bool Gk_BSSurface3::snapToPoint(const KLOVPoint3D& p, const KLOVPoint2D& uv) {
  if (!check(isWellFormed() && p.IsFinite() && uv.IsFinite())) return false;
  const KLOVPoint2D at = withinPeriods(uv);
  const KLOVWeightPoint3D current = KLOVBSplineNetDef3D::eval(at);
  // Giving p the current weight makes the weight part of the difference zero, so the weights of
  // the control points stay as they are.
  const KLOVWeightPoint3D error = KLOVWeightPoint3D(p, current.GetWeight(), true) - current;
  Detach();
  // Each control point takes the product of its two shares: 0.5 in u and 0.4 in v move it by 0.2
  // of the error. The periodic flags go along so that a closed net can stay closed.
  for (const auto& [i, uShare] : klov::detail::sharesOfError(uKnots(), at[0], isUPeriodic())) {
    for (const auto& [j, vShare] : klov::detail::sharesOfError(vKnots(), at[1], isVPeriodic())) {
      controlPoint(i, j) += error * (uShare * vShare);
    }
  }
  return true;
}

KLOVDynamicArray<Gk_SurfacePole> Gk_BSSurface3::getPoles() const {
  KLOVDynamicArray<Gk_SurfacePole> poles;
  if (!isDefined()) return poles;
  const Gk_Span whole = span();
  const auto add = [&](int i, int j, int fromCorner, int toCorner) {
    poles.Add({controlPoint(i, j).GetCoords(), whole.corner(fromCorner), whole.corner(toCorner)});
  };
  // The flags are bits, so one direction can report both its ends. The points of a collapsed edge
  // coincide, and its first one stands for them. The corners run round the span: 0 to 3 is the
  // edge at low u, 1 to 2 at high u, 0 to 1 at low v and 3 to 2 at high v.
  if (uPole() & FirstPole) add(0, 0, 0, 3);
  if (uPole() & LastPole) add(uSize() - 1, 0, 1, 2);
  if (vPole() & FirstPole) add(0, 0, 0, 1);
  if (vPole() & LastPole) add(0, vSize() - 1, 3, 2);
  return poles;
}

void Gk_BSSurface3::dump(KLOVStreamFormatter& out) const { KLOVBSplineNetDef3D::dump(out); }

// Folds periodic parameters only: over a domain from 0 to 2, a periodic 2.5 becomes 0.5, while an
// open 2.5 stays and is evaluated beyond the edge.
KLOVPoint2D Gk_BSSurface3::withinPeriods(const KLOVPoint2D& uv) const {
  return {isUPeriodic() ? uKnots().domain().principalParam(uv[0]) : uv[0],
          isVPeriodic() ? vKnots().domain().principalParam(uv[1]) : uv[1]};
}

KLOVPoint2D Gk_BSSurface3::invertNewtonBounded(const KLOVPoint3D& p, Gk_Flat3* frame, const KLOVPoint2D& guess) const {
  return klov::detail::descendToNearest(*this, p, frame, guess, spanLimits(*this));
}
