#include "surfaces/gk_bssurface.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "ProtectedInterfaces/gk_cntlprxmty.h"
#include "bspline/gk_basisfunction.h"
#include "core/KLOVSmallBuffer.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfnewton.h"

using klov::detail::check;
using klov::detail::checkOrClear;

namespace {

/// One span of a direction, with the first control point that acts on it.
struct Piece {
  Gk_Domain range;
  int firstPoint;
};

/// One polynomial patch of a net, and how near its control points let it come to the point that is inverted.
struct Patch {
  Gk_Span span;
  double leastDistance;
};

std::vector<Piece> piecesOf(const Gk_Partition& knots) {
  std::vector<Piece> pieces;
  for (int i = knots.begin(); i < knots.end(); ++i) {
    pieces.push_back({{knots.brk(i), knots.brk(i + 1)}, knots.knotIndex(i) - knots.degree() + 1});
  }
  return pieces;
}

double distanceToHull(const KLOVBSplineNetDef3D& net, const Piece& u, const Piece& v, const KLOVPoint3D& p) {
  KLOVBox3D box;
  for (int i = 0; i <= net.uDegree(); ++i) {
    for (int j = 0; j <= net.vDegree(); ++j) {
      box.ExtendTo(net.controlPoint(u.firstPoint + i, v.firstPoint + j).GetCoords());
    }
  }
  return box.DistanceTo(p);
}

/// The patches that may come nearer to `p` than `distance`, the most promising first.
std::vector<Patch> patchesWithin(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p, double distance) {
  std::vector<Patch> patches;
  const std::vector<Piece> vPieces = piecesOf(net.vKnots());
  for (const Piece& u : piecesOf(net.uKnots())) {
    for (const Piece& v : vPieces) {
      const double least = distanceToHull(net, u, v, p);
      if (least < distance) patches.push_back({{u.range, v.range}, least});
    }
  }
  std::stable_sort(patches.begin(), patches.end(),
                   [](const Patch& a, const Patch& b) { return a.leastDistance < b.leastDistance; });
  return patches;
}

/// The sample nearest to `p`. None lies on the patch's border, where a pole or a crease would hold the iteration.
KLOVPoint2D nearestSample(const Gk_BSSurface3& surface, const Gk_Span& patch, const KLOVPoint3D& p) {
  const int uCount = surface.uDegree() + 1;
  const int vCount = surface.vDegree() + 1;
  KLOVPoint2D best = patch.low();
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < uCount; ++i) {
    for (int j = 0; j < vCount; ++j) {
      const KLOVPoint2D uv(patch.uDomain().locate((i + 0.5) / uCount), patch.vDomain().locate((j + 0.5) / vCount));
      const double distance = surface.eval(uv).DistanceTo(p);
      if (distance < bestDistance) {
        best = uv;
        bestDistance = distance;
      }
    }
  }
  return best;
}

/// The quarter of `span` at one of its corners.
Gk_Span quarterOf(const Gk_Span& span, int corner) {
  const auto half = [](const Gk_Domain& domain, bool isUpper) {
    return isUpper ? Gk_Domain(domain.locate(0.5), domain.high()) : Gk_Domain(domain.low(), domain.locate(0.5));
  };
  return {half(span.uDomain(), corner % 2 == 1), half(span.vDomain(), corner >= 2)};
}

/// The distance within which the surface passes through `p` as exactly as its coordinates allow.
double hitTolerance(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p) {
  const KLOVPoint3D middle = net.controlPoint(net.uSize() / 2, net.vSize() / 2).GetCoords();
  return Gk_Def::FuzzReal * (p.Length() + middle.Length() + net.controlPoint(0, 0).GetCoords().Length());
}

}  // namespace

Gk_BaseSurface3Handle Gk_BSSurface3::clone() const { return new Gk_BSSurface3(Copy()); }

Gk_SurfaceType3::Enum Gk_BSSurface3::GetGkSurfaceType3() const { return Gk_SurfaceType3::BSpline; }

bool Gk_BSSurface3::isDefined() const { return Gk_BSSurface3Def::isDefined(); }

KLOVPoint3D Gk_BSSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const KLOVPoint2D at = withinPeriods(uv);
  if (frame) frame->reset();
  if (!frame || frame->size() == 0) return KLOVBSplineNetDef3D::eval(at).GetCoords();

  klov::detail::SmallBuffer<KLOVWeightPoint3D, 36> homogeneous(static_cast<std::size_t>(frame->size()) * frame->size());
  evalDeriv(at, frame->size() - 1, homogeneous.elements());
  frame->extractDeriv(homogeneous.elements());
  return frame->location();
}

KLOVPoint2D Gk_BSSurface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!checkOrClear(isWellFormed() && p.IsFinite(), frame)) return {};
  Gk_Flat3 best(klov::detail::kNewtonFrameSize);
  KLOVPoint2D uv = invertNewtonBounded(p, &best, Gk_CntlPrxmty<>(*this, p).startParameter());

  // Where the net folds or lies far from the surface, its nearest place can belong to another sheet.
  const double tolerance = hitTolerance(*this, p);
  const auto toBeat = [&] { return best.location().DistanceTo(p) - tolerance; };
  const auto searchFrom = [&](const Gk_Span& part, double leastDistance) {
    if (leastDistance >= toBeat()) return;
    Gk_Flat3 trial(best.size());
    const KLOVPoint2D found = invertNewtonBounded(p, &trial, nearestSample(*this, part, p));
    if (trial.location().DistanceTo(p) < best.location().DistanceTo(p)) {
      uv = found;
      best = trial;
    }
  };
  if (toBeat() > 0.0) {
    const std::vector<Patch> patches = patchesWithin(*this, p, toBeat());
    for (const Patch& patch : patches) searchFrom(patch.span, patch.leastDistance);

    // A patch that may pass through the point can hide that place behind a fold of its own.
    for (const Patch& patch : patches) {
      if (patch.leastDistance > tolerance) break;
      for (int corner = 0; corner < 4; ++corner) searchFrom(quarterOf(patch.span, corner), patch.leastDistance);
    }
  }
  if (frame) *frame = best;
  return uv;
}

Gk_Domain Gk_BSSurface3::uPrincipalRange() const { return isUPeriodic() ? uKnots().domain() : Gk_Domain(); }

Gk_Domain Gk_BSSurface3::vPrincipalRange() const { return isVPeriodic() ? vKnots().domain() : Gk_Domain(); }

KLOVBSplineNetDef3D Gk_BSSurface3::bspline(const Gk_Span&, const Gk_ApproxInfo*,
                                           Gk_SurfApproxInfoHandle* record) const {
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
  const KLOVWeightPoint3D error = KLOVWeightPoint3D(p, current.GetWeight(), true) - current;
  Detach();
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
  if (uPole() & FirstPole) add(0, 0, 0, 3);
  if (uPole() & LastPole) add(uSize() - 1, 0, 1, 2);
  if (vPole() & FirstPole) add(0, 0, 0, 1);
  if (vPole() & LastPole) add(0, vSize() - 1, 3, 2);
  return poles;
}

void Gk_BSSurface3::dump(KLOVStreamFormatter& out) const { KLOVBSplineNetDef3D::dump(out); }

KLOVPoint2D Gk_BSSurface3::withinPeriods(const KLOVPoint2D& uv) const {
  return {isUPeriodic() ? uKnots().domain().principalParam(uv[0]) : uv[0],
          isVPeriodic() ? vKnots().domain().principalParam(uv[1]) : uv[1]};
}

KLOVPoint2D Gk_BSSurface3::invertNewtonBounded(const KLOVPoint3D& p, Gk_Flat3* frame, const KLOVPoint2D& guess) const {
  const klov::detail::ParameterLimits limits{{{uKnots().domain(), isUPeriodic()}, {vKnots().domain(), isVPeriodic()}}};
  return klov::detail::descendToNearest(*this, p, frame, guess, limits);
}
