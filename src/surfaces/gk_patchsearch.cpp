#include "surfaces/gk_patchsearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "surfaces/gk_bezierpatch.h"

namespace klov::detail {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// One span of a direction, from its breakpoint, with the first control point that acts on it.
struct Piece {
  Gk_Domain range;
  int breakpoint;
  int firstPoint;
  /// Where a descent within the span may go. A parameter within the knot tolerance below the span's end is the next
  /// span's, or across a period the first one's, whose derivatives differ where the surface creases there.
  Gk_Domain reach;
  /// The span's sheet: the run of spans between the breaks of full multiplicity around it, where the tangents jump and
  /// so an offset tears, in the parameters that the knots give to those spans. Unset where the direction repeats
  /// without such a break.
  Gk_Domain sheet;
};

/// The parameters that the knots give to the spans from the break at `low` to the one at `high`: a parameter within the
/// knot tolerance below a break inside the domain belongs to the span above it, and the end of the domain to the last
/// span, across a period too. The sheet's nearest point may lie at either end, on either side of a tear.
Gk_Domain sheetBetween(const Gk_Partition& knots, double low, double high) {
  const Gk_Domain domain = knots.domain();
  const auto slack = [&](double at) { return std::max(1e-3 * knots.knotTol(), 8.0 * kEpsilon * std::abs(at)); };
  const double before = domain.isInside(low) ? std::max(knots.knotTol() - slack(low), 0.0) : 0.0;
  const double cut = high == domain.high() ? 0.0 : knots.knotTol() + slack(high);
  // A span shorter than the tolerance keeps its own parameters.
  if (high - low <= 2.0 * (knots.knotTol() + slack(high))) return {low, high};
  return {low - before, high - cut};
}

std::vector<Piece> piecesOf(const Gk_Partition& knots, bool periodic) {
  std::vector<Piece> pieces;
  const double margin = 2.0 * knots.knotTol();
  // The breaks of full multiplicity inside, and the seam of a period that has one; an open direction's ends bound its
  // sheets anyway.
  std::vector<double> creases;
  for (int i = knots.begin() + (periodic ? 0 : 1); i < knots.end(); ++i) {
    if (knots.mltp(i) >= knots.degree()) creases.push_back(knots.brk(i));
  }
  const double period = knots.domain().length();
  for (int i = knots.begin(); i < knots.end(); ++i) {
    const Gk_Domain range(knots.brk(i), knots.brk(i + 1));
    const bool isOwnEnd = (i + 1 == knots.end() && !periodic) || range.length() <= 2.0 * margin;
    Gk_Domain sheet;
    if (!periodic || !creases.empty()) {
      const auto above = std::upper_bound(creases.begin(), creases.end(), range.low());
      const Gk_Domain domain = knots.domain();
      const bool hasBelow = above != creases.begin();
      const double low = hasBelow ? above[-1] : periodic ? creases.back() - period : domain.low();
      // A crease at the seam ends the last sheet at the end of the domain, as the parameters of the span below it go.
      const bool hasAbove = above != creases.end();
      const bool wraps = periodic && !hasAbove && creases.front() != domain.low();
      const double high = hasAbove ? *above : wraps ? creases.front() + period : domain.high();
      sheet = sheetBetween(knots, low, high);
    }
    const Gk_Domain reach = isOwnEnd ? range : Gk_Domain(range.low(), range.high() - margin);
    pieces.push_back({range, i, knots.knotIndex(i) - knots.degree() + 1, reach, sheet});
  }
  return pieces;
}

/// Whether a sheet of these pieces is narrower than their direction.
bool hasCreases(const std::vector<Piece>& pieces, const Gk_Partition& knots) {
  return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
    return piece.sheet.isSet() && !piece.sheet.isSame(knots.domain(), 0.0);
  });
}

/// The limits of the sheet of two pieces, in the net's parameters: a direction that repeats without a crease goes
/// round.
ParameterLimits sheetOf(const Piece& u, const Piece& v, const KLOVBSplineNetDef3D& net) {
  const auto limit = [](const Piece& piece, const Gk_Partition& knots) {
    return piece.sheet.isSet() ? ParameterLimit{piece.sheet, false, true} : ParameterLimit{knots.domain(), true, true};
  };
  return {limit(u, net.uKnots()), limit(v, net.vKnots())};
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

/// How often the search halves a part of a patch: any part of the net's own surface to about 1/8 of the patch each way,
/// and a part on the patch's border, or any part of an offset, on to about 1/64. Along a border, a point far off finds
/// the distance nearly linear, with minima a small share of the patch apart that a descent from inside slides past; an
/// offset beyond its reference's radius of curvature folds, and near the fold its minima lie as close anywhere. The
/// floors of the offset's parts, from the cones of their normals, keep those halvings to the parts that may hold a
/// nearer point. And how many halvings and last descents one search may spend in all.
constexpr int kDeepPart = 6;
constexpr int kDeepestPart = 12;
constexpr int kMostSteps = 4096;

/// A patch is first tried from its nearest sample. Then, in Bezier form, it is halved while its control points, less
/// the reach, leave room for a nearer point, and the search descends from every corner of a half that is nearer; a part
/// halved as often as the search allows is settled by a descent from its middle that stays within the part, so that it
/// cannot slide out to a minimum found before, and goes on over the patch from a nearer point. So a second minimum in a
/// patch cannot hide behind the first.
class PatchSearch {
 public:
  PatchSearch(const SearchedSurface& surface, const KLOVPoint3D& p, double tolerance, KLOVPoint2D& uv, Gk_Flat3& best)
      : _surface(surface),
        _net(surface.net()),
        _p(p),
        _uv(uv),
        _best(best),
        _tolerance(tolerance),
        _byFloor(surface.reach() == 0.0),
        _deepPart(_byFloor ? kDeepPart : kDeepestPart) {}

  void run() {
    if (toBeat() <= 0.0) return;
    const std::vector<Piece> uPieces = piecesOf(_net.uKnots(), _net.isUPeriodic());
    const std::vector<Piece> vPieces = piecesOf(_net.vKnots(), _net.isVPeriodic());
    _creases = hasCreases(uPieces, _net.uKnots()) || hasCreases(vPieces, _net.vKnots());
    for (const Piece& u : uPieces) {
      for (const Piece& v : vPieces) {
        const double floor = distanceToHull(_net, u, v, _p) - _surface.reach();
        if (floor < toBeat()) {
          const Patch patch{{u.range, v.range}, {u.reach, v.reach}, sheetOf(u, v, _net), u.breakpoint, v.breakpoint};
          push({floor, patch, {}, 0, floor, floor});
        }
      }
    }
    for (int steps = 0; !_open.empty();) {
      const Part part = pop();
      if (part.floor >= toBeat()) {
        if (_byFloor) return;
        continue;
      }
      if (part.bezier.isEmpty()) {
        descend(part.patch, nearestSample(part.patch.span));
        if (part.floor < toBeat()) {
          BezierPatch whole(_net, part.patch.uBreakpoint, part.patch.vBreakpoint);
          const double cornerDistance = nearestCorner(whole, [](const KLOVPoint2D&) {});
          keep(part, std::move(whole), cornerDistance);
        }
      } else if (steps++ < kMostSteps) {
        if (part.depth < _deepPart || (part.depth < kDeepestPart && touchesBorder(part))) {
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
    ParameterLimits sheet;  ///< In the net's parameters.
    int uBreakpoint;
    int vBreakpoint;
  };

  /// A patch not yet tried, or a part of a tried one in Bezier form, and how near its control points let it come.
  struct Part {
    double floor;
    Patch patch;
    BezierPatch bezier;  ///< Empty for a patch not yet tried.
    int depth = 0;       ///< How often the patch was halved to give this part.
    /// How near the surface comes to the point at the part's corners.
    double cornerDistance = 0.0;
    /// Which goes first: the floor, or where the surface lies off the net and its floors tell little apart, the corner
    /// distance. Of two parts that may come equally near, as when the point lies within the boxes of both, the one
    /// whose nearest corner is nearer goes first, else the earlier one.
    double rank = 0.0;
    int order = 0;

    bool operator>(const Part& other) const {
      if (rank != other.rank) return rank > other.rank;
      return cornerDistance != other.cornerDistance ? cornerDistance > other.cornerDistance : order > other.order;
    }
  };

  /// Halves the part along the direction in which it is the larger share of its patch, so that parts stay alike in
  /// both directions as the cells of a grid; where the shares are equal, along the direction that bends more.
  void split(const Part& part) {
    const BezierPatch& bezier = part.bezier;
    const double uShare = bezier.span().uDomain().length() / part.patch.span.uDomain().length();
    const double vShare = bezier.span().vDomain().length() / part.patch.span.vDomain().length();
    const bool alongU = uShare != vShare ? uShare > vShare : bezier.thickness(true) >= bezier.thickness(false);
    for (BezierPatch& half : bezier.split(alongU)) {
      const double cornerDistance = nearestCorner(half, [&](const KLOVPoint2D& at) { descendFrom(part.patch, at); });
      keep(part, std::move(half), cornerDistance);
    }
  }

  /// A descent from the middle of the part that stays within it, and goes on over the patch from a nearer point.
  void settle(const Part& part) {
    const Gk_Span& span = part.bezier.span();
    const Gk_Span& reach = part.patch.reach;
    const Gk_Span within(span.uDomain().intersection(reach.uDomain()), span.vDomain().intersection(reach.vDomain()));
    Gk_Flat3 trial(_best.size());
    const KLOVPoint2D middle(span.uDomain().locate(0.5), span.vDomain().locate(0.5));
    const KLOVPoint2D found = _surface.descendWithin(_p, toSurface(middle), toSurface(within), trial);
    if (offer(found, trial)) descendFrom(part.patch, found);
  }

  static bool touchesBorder(const Part& part) {
    const Gk_Span& span = part.bezier.span();
    const Gk_Span& patch = part.patch.span;
    return span.uDomain().low() == patch.uDomain().low() || span.uDomain().high() == patch.uDomain().high() ||
           span.vDomain().low() == patch.vDomain().low() || span.vDomain().high() == patch.vDomain().high();
  }

  /// How near the surface comes to `p` at the corners of `bezier`, handing `nearer` those of a nearer point. A corner
  /// whose point on the net is too far for that counts as near as the net's point, less the reach: that saves an
  /// evaluation where the two differ.
  template <class Nearer>
  double nearestCorner(const BezierPatch& bezier, const Nearer& nearer) {
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
      const double least = bezier.corner(k).DistanceTo(_p) - _surface.reach();
      if (least >= toBeat()) {
        nearest = std::min(nearest, least);
        continue;
      }
      const KLOVPoint2D at = toSurface(bezier.span().corner(k));
      const KLOVPoint3D corner = _surface.point(at, bezier.corner(k));
      nearest = std::min(nearest, corner.DistanceTo(_p));
      if (isNearer(corner)) nearer(at);
    }
    return nearest;
  }

  double distance() const { return _best.location().DistanceTo(_p); }
  double toBeat() const { return distance() - _tolerance; }
  bool isNearer(const KLOVPoint3D& point) const { return point.DistanceTo(_p) < toBeat(); }

  KLOVPoint2D toSurface(const KLOVPoint2D& uv) const { return _surface.map().apply(uv); }
  Gk_Span toSurface(Gk_Span span) const {
    span.apply(_surface.map());
    return span;
  }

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
  void keep(const Part& from, BezierPatch bezier, double cornerDistance) {
    const KLOVPoint3D middle = (bezier.corner(0) + bezier.corner(1) + bezier.corner(2) + bezier.corner(3)) * 0.25;
    const std::array<KLOVPoint3D, 2> directions{(middle - _p).Normalize(), (_best.location() - _p).Normalize()};
    // A point of the surface lies the reach away from the net's point, and so no nearer than the reach less the part's
    // distance either: where the surface folds, the point may lie within the reach of much of the part.
    double floor = std::max(bezier.distanceFloor(_p, directions) - _surface.reach(),
                            _surface.reach() - bezier.distanceCeiling(_p));
    if (_surface.reach() > 0.0 && floor < toBeat()) floor = std::max(floor, offsetFloor(bezier, middle));
    if (floor < toBeat()) {
      const int depth = from.bezier.isEmpty() ? 0 : from.depth + 1;
      push({floor, from.patch, std::move(bezier), depth, cornerDistance, _byFloor ? floor : cornerDistance});
    }
  }

  /// A distance that no point of the offset over `bezier`, whose corners have `middle`, comes nearer to `p` than, from
  /// the cone of the part's normals. Each point lies in the hull of the control points moved by D·n, n a unit vector
  /// within the cone's angle θ of its axis a: so within D·sin θ of the hull moved by D·cos θ·a, since every such n lies
  /// within sin θ of cos θ·a.
  double offsetFloor(const BezierPatch& bezier, const KLOVPoint3D& middle) const {
    const std::optional<BezierPatch::NormalCone> cone = bezier.normalCone();
    if (!cone) return -std::numeric_limits<double>::infinity();
    const double along = _surface.alongNormal();
    const KLOVPoint3D shift = cone->axis * (along * std::sqrt(1.0 - cone->sine * cone->sine));
    const KLOVPoint3D from = _p - shift;
    const std::array<KLOVPoint3D, 2> directions{(middle - from).Normalize(), (_best.location() - _p).Normalize()};
    return bezier.distanceFloor(from, directions) - std::abs(along) * cone->sine;
  }

  /// A descent from the net's parameters `start` in `patch`.
  void descend(const Patch& patch, const KLOVPoint2D& start) { descendFrom(patch, toSurface(start)); }

  /// A descent from the surface's parameters `start` in `patch`.
  void descendFrom(const Patch& patch, const KLOVPoint2D& start) {
    Gk_Flat3 trial(_best.size());
    offer(_surface.descend(_p, start, toSurface(patch.reach), _creases ? &patch.sheet : nullptr, trial), trial);
  }

  /// Keeps the point if it is nearer, and tells whether it was.
  bool offer(const KLOVPoint2D& uv, const Gk_Flat3& frame) {
    if (!(frame.location().DistanceTo(_p) < distance())) return false;
    _uv = uv;
    _best = frame;
    return true;
  }

  /// The sample nearest to `p`, in the net's parameters. None lies on the patch's border, where a pole or a crease
  /// would hold the iteration.
  KLOVPoint2D nearestSample(const Gk_Span& patch) const {
    const int uCount = _net.uDegree() + 1;
    const int vCount = _net.vDegree() + 1;
    KLOVPoint2D nearest = patch.low();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < uCount; ++i) {
      for (int j = 0; j < vCount; ++j) {
        const KLOVPoint2D uv(patch.uDomain().locate((i + 0.5) / uCount), patch.vDomain().locate((j + 0.5) / vCount));
        const double distance = _surface.point(toSurface(uv)).DistanceTo(_p);
        if (distance < nearestDistance) {
          nearest = uv;
          nearestDistance = distance;
        }
      }
    }
    return nearest;
  }

  const SearchedSurface& _surface;
  const Gk_BSSurface3& _net;
  const KLOVPoint3D& _p;
  KLOVPoint2D& _uv;
  Gk_Flat3& _best;
  double _tolerance;
  bool _byFloor;            ///< Whether the parts go in the order of their floors, so that the first to fail ends all.
  int _deepPart;            ///< How often a part inside its patch may be halved.
  std::vector<Part> _open;  ///< A heap: the part that may come nearest on top.
  int _count = 0;
  bool _creases = false;  ///< Whether the net's tangents jump along a line somewhere inside or at a seam.
};

}  // namespace

namespace {

/// How many sizes of the surface away a point may lie before it is brought nearer along its line. Far beyond, distances
/// to the surface's points differ by less than their rounding, and their squares overflow. From here on, the nearest
/// point is the one farthest towards the point, less at most half a millionth of the size, about what the search's
/// rounding at that distance allows.
constexpr double kFarthestSizes = 1e6;

/// How far apart, as a share of their largest coordinate, points may lie that rounding alone tells apart.
constexpr double kRoundingSpread = 16.0 * std::numeric_limits<double>::epsilon();

}  // namespace

bool isOnLine(const KLOVBSplineNetDef3D& net) {
  KLOVBox3D box;
  if (!boxOfControlPoints(net, box).IsSuccess()) return false;
  double largest = 0.0;
  for (int c = 0; c < 3; ++c) largest = std::max({largest, std::abs(box.low()[c]), std::abs(box.high()[c])});
  const double spread = kRoundingSpread * largest;
  // The line through the first control point and the one farthest from it, if the points do not all coincide.
  const KLOVPoint3D first = net.controlPoint(0, 0).GetCoords();
  KLOVPoint3D farthest = first;
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      const KLOVPoint3D at = net.controlPoint(i, j).GetCoords();
      if (at.DistanceTo(first) > farthest.DistanceTo(first)) farthest = at;
    }
  }
  if (farthest.DistanceTo(first) <= spread) return true;
  const KLOVPoint3D along = (farthest - first).Normalize();
  for (int i = 0; i < net.uSize(); ++i) {
    for (int j = 0; j < net.vSize(); ++j) {
      const KLOVPoint3D off = net.controlPoint(i, j).GetCoords() - first;
      if ((off - along * (off * along)).Length() > spread) return false;
    }
  }
  return true;
}

KLOVPoint3D withinReach(const KLOVBSplineNetDef3D& net, const KLOVPoint3D& p, double margin) {
  const KLOVPoint3D middle = net.controlPoint(net.uSize() / 2, net.vSize() / 2).GetCoords();
  double corners = 0.0;
  for (const int i : {0, net.uSize() - 1}) {
    for (const int j : {0, net.vSize() - 1})
      corners = std::max(corners, net.controlPoint(i, j).GetCoords().DistanceTo(middle));
  }
  // The surface is at least as large as the net's corners lie from its middle, so a nearer point needs no more.
  const double away = p.DistanceTo(middle);
  if (away <= kFarthestSizes * (corners + margin)) return p;
  KLOVBox3D box;
  boxOfControlPoints(net, box);
  const double size = box.low().DistanceTo(box.high()) + 2.0 * margin;
  if (away <= kFarthestSizes * size) return p;
  // Scaled first, so that a difference of huge coordinates cannot overflow.
  const double scale =
      std::max(std::abs(p[0] - middle[0]), std::max(std::abs(p[1] - middle[1]), std::abs(p[2] - middle[2])));
  const KLOVPoint3D direction = ((p - middle) / scale).Normalize();
  return middle + direction * (kFarthestSizes * size);
}

void searchPatches(const SearchedSurface& surface, const KLOVPoint3D& p, double tolerance, KLOVPoint2D& uv,
                   Gk_Flat3& best) {
  PatchSearch(surface, p, tolerance, uv, best).run();
}

}  // namespace klov::detail
