#include "surfaces/gk_bssurface.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

#include "ProtectedInterfaces/gk_cntlprxmty.h"
#include "bspline/gk_basisfunction.h"
#include "core/KLOVSmallBuffer.h"
#include "surfaces/gk_bezierpatch.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfnewton.h"

using klov::detail::check;
using klov::detail::checkOrClear;

namespace {

/// One span of a direction, from its breakpoint, with the first control point that acts on it.
struct Piece {
  Gk_Domain range;
  int breakpoint;
  int firstPoint;
  /// Where a descent within the span may go. A parameter within the knot tolerance below the span's end is the next
  /// span's, or across a period the first one's, whose derivatives differ where the surface creases there.
  Gk_Domain reach;
};

std::vector<Piece> piecesOf(const Gk_Partition& knots, bool periodic) {
  std::vector<Piece> pieces;
  const double margin = 2.0 * knots.knotTol();
  for (int i = knots.begin(); i < knots.end(); ++i) {
    const Gk_Domain range(knots.brk(i), knots.brk(i + 1));
    const bool isOwnEnd = (i + 1 == knots.end() && !periodic) || range.length() <= 2.0 * margin;
    pieces.push_back({range, i, knots.knotIndex(i) - knots.degree() + 1,
                      isOwnEnd ? range : Gk_Domain(range.low(), range.high() - margin)});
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

/// The distance within which the surface passes through `p` as exactly as its coordinates allow.
double hitTolerance(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p) {
  const KLOVPoint3D middle = net.controlPoint(net.uSize() / 2, net.vSize() / 2).GetCoords();
  return Gk_Def::FuzzReal * (p.Length() + middle.Length() + net.controlPoint(0, 0).GetCoords().Length());
}

/// How often the search halves a part of a patch: any part to about 1/8 of the patch each way, and a part on the
/// patch's border on to about 1/64. Along a border, a point far off finds the distance nearly linear, with minima a
/// small share of the patch apart that a descent from inside slides past. And how many halvings and last descents one
/// inversion may spend in all.
constexpr int kDeepPart = 6;
constexpr int kDeepestPart = 12;
constexpr int kMostSteps = 256;

/// Looks over the polynomial patches of a net for a point nearer to `p` than the best one so far, the part whose
/// control points may come nearest first, until none may come nearer.
///
/// A patch is first tried from its nearest sample. Then, in Bezier form, it is halved while its control points leave
/// room for a nearer point, and the search descends from every corner of a half that is nearer; a part halved as often
/// as the search allows is settled by a descent from its middle that stays within the part, so that it cannot slide
/// out to a minimum found before, and goes on over the patch from a nearer point. So a second minimum in a patch cannot
/// hide behind the first. Every descent stays within its patch, and so slides along a crease at the patch's border as
/// along an edge.
class PatchSearch {
 public:
  /// `uv` and `best` hold the best point so far, parameters and frame, and receive any nearer one.
  PatchSearch(const Gk_BSSurface3& surface, const KLOVPoint3D& p, KLOVPoint2D& uv, Gk_Flat3& best)
      : _surface(surface), _p(p), _uv(uv), _best(best), _tolerance(hitTolerance(surface, p)) {}

  void run() {
    if (toBeat() <= 0.0) return;
    const std::vector<Piece> vPieces = piecesOf(_surface.vKnots(), _surface.isVPeriodic());
    for (const Piece& u : piecesOf(_surface.uKnots(), _surface.isUPeriodic())) {
      for (const Piece& v : vPieces) {
        const double floor = distanceToHull(_surface, u, v, _p);
        if (floor < toBeat()) {
          push({floor, {{u.range, v.range}, {u.reach, v.reach}, u.breakpoint, v.breakpoint}, {}});
        }
      }
    }
    for (int steps = 0; !_open.empty();) {
      const Part part = pop();
      if (part.floor >= toBeat()) return;
      if (part.bezier.isEmpty()) {
        descendWithin(part.patch, nearestSample(part.patch.span));
        if (part.floor < toBeat()) keep(part, {_surface, part.patch.uBreakpoint, part.patch.vBreakpoint});
      } else if (steps++ < kMostSteps) {
        if (part.depth < kDeepPart || (part.depth < kDeepestPart && touchesBorder(part))) {
          split(part);
        } else {
          settle(part);
        }
      }
    }
  }

 private:
  struct Patch {
    Gk_Span span;
    Gk_Span reach;
    int uBreakpoint;
    int vBreakpoint;
  };

  /// A patch not yet tried, or a part of a tried one in Bezier form, and how near its control points let it come.
  struct Part {
    double floor;
    Patch patch;
    klov::detail::BezierPatch bezier;  ///< Empty for a patch not yet tried.
    int depth = 0;                     ///< How often the patch was halved to give this part.
    /// Of two parts that may come equally near, as when the point lies within the boxes of both, the one whose nearest
    /// corner is nearer goes first, else the earlier one.
    double cornerDistance = 0.0;
    int order = 0;

    bool operator>(const Part& other) const {
      if (floor != other.floor) return floor > other.floor;
      return cornerDistance != other.cornerDistance ? cornerDistance > other.cornerDistance : order > other.order;
    }
  };

  /// Halves the part along the direction in which it is the larger share of its patch, so that parts stay alike in
  /// both directions as the cells of a grid; where the shares are equal, along the direction that bends more.
  void split(const Part& part) {
    const klov::detail::BezierPatch& bezier = part.bezier;
    const double uShare = bezier.span().uDomain().length() / part.patch.span.uDomain().length();
    const double vShare = bezier.span().vDomain().length() / part.patch.span.vDomain().length();
    const bool alongU = uShare != vShare ? uShare > vShare : bezier.thickness(true) >= bezier.thickness(false);
    for (klov::detail::BezierPatch& half : bezier.split(alongU)) {
      for (int k = 0; k < 4; ++k) {
        if (isNearer(half.corner(k))) descendWithin(part.patch, half.span().corner(k));
      }
      keep(part, std::move(half));
    }
  }

  void settle(const Part& part) {
    const Gk_Span& span = part.bezier.span();
    const Gk_Span& reach = part.patch.reach;
    const double before = distance();
    const KLOVPoint2D found =
        descendWithin({span.uDomain().intersection(reach.uDomain()), span.vDomain().intersection(reach.vDomain())},
                      {span.uDomain().locate(0.5), span.vDomain().locate(0.5)});
    if (distance() < before) descendWithin(reach, found);
  }

  static bool touchesBorder(const Part& part) {
    const Gk_Span& span = part.bezier.span();
    const Gk_Span& patch = part.patch.span;
    return span.uDomain().low() == patch.uDomain().low() || span.uDomain().high() == patch.uDomain().high() ||
           span.vDomain().low() == patch.vDomain().low() || span.vDomain().high() == patch.vDomain().high();
  }

  int nearestCorner(const klov::detail::BezierPatch& bezier) const {
    int nearest = 0;
    for (int k = 1; k < 4; ++k) {
      if (bezier.corner(k).DistanceTo(_p) < bezier.corner(nearest).DistanceTo(_p)) nearest = k;
    }
    return nearest;
  }

  double distance() const { return _best.location().DistanceTo(_p); }
  double toBeat() const { return distance() - _tolerance; }
  bool isNearer(const KLOVPoint3D& point) const { return point.DistanceTo(_p) < toBeat(); }

  void push(Part part) {
    part.order = _count++;
    _open.push_back(std::move(part));
    std::push_heap(_open.begin(), _open.end(), std::greater<>());
  }

  Part pop() {
    std::pop_heap(_open.begin(), _open.end(), std::greater<>());
    Part part = std::move(_open.back());
    _open.pop_back();
    return part;
  }

  /// Queues `bezier`, the whole of `from`'s patch or a half of `from`, if its control points leave room for a nearer
  /// point. Its floor is tightest along the directions from `p` to its middle and to the best point.
  void keep(const Part& from, klov::detail::BezierPatch bezier) {
    const KLOVPoint3D middle = (bezier.corner(0) + bezier.corner(1) + bezier.corner(2) + bezier.corner(3)) * 0.25;
    const std::array<KLOVPoint3D, 2> directions{(middle - _p).Normalize(), (_best.location() - _p).Normalize()};
    const double floor = bezier.distanceFloor(_p, directions);
    if (floor < toBeat()) {
      const double cornerDistance = bezier.corner(nearestCorner(bezier)).DistanceTo(_p);
      push({floor, from.patch, std::move(bezier), from.bezier.isEmpty() ? 0 : from.depth + 1, cornerDistance});
    }
  }

  void descendWithin(const Patch& patch, const KLOVPoint2D& start) { descendWithin(patch.reach, start); }

  /// Keeps the end of a descent from `start` that stays within `reach` if it is nearer, and returns it either way.
  KLOVPoint2D descendWithin(const Gk_Span& reach, const KLOVPoint2D& start) {
    const klov::detail::ParameterLimits limits{{{reach.uDomain()}, {reach.vDomain()}}};
    Gk_Flat3 trial(_best.size());
    const KLOVPoint2D found = klov::detail::descendToNearest(_surface, _p, &trial, start, limits);
    if (trial.location().DistanceTo(_p) < distance()) {
      _uv = found;
      _best = trial;
    }
    return found;
  }

  /// The sample nearest to `p`. None lies on the patch's border, where a pole or a crease would hold the iteration.
  KLOVPoint2D nearestSample(const Gk_Span& patch) const {
    const int uCount = _surface.uDegree() + 1;
    const int vCount = _surface.vDegree() + 1;
    KLOVPoint2D nearest = patch.low();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < uCount; ++i) {
      for (int j = 0; j < vCount; ++j) {
        const KLOVPoint2D uv(patch.uDomain().locate((i + 0.5) / uCount), patch.vDomain().locate((j + 0.5) / vCount));
        const double distance = _surface.eval(uv).DistanceTo(_p);
        if (distance < nearestDistance) {
          nearest = uv;
          nearestDistance = distance;
        }
      }
    }
    return nearest;
  }

  const Gk_BSSurface3& _surface;
  const KLOVPoint3D& _p;
  KLOVPoint2D& _uv;
  Gk_Flat3& _best;
  double _tolerance;
  std::vector<Part> _open;  ///< A heap: the part that may come nearest on top.
  int _count = 0;
};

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
  PatchSearch(*this, p, uv, best).run();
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
