#include "surfaces/gk_surfnewton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace klov::detail {

namespace {

constexpr int kMaxSteps = 50;
constexpr int kMaxHalvings = 40;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
/// Within this share of a period from its ends, a point and its image a period away may meet only because the surface
/// closes.
constexpr double kSeamMargin = 0.01;

/// Half the squared distance to the target, to second order in the parameters.
struct Quadratic {
  std::array<double, 2> gradient;
  std::array<double, 2> diagonal;
  double mixed;

  double determinant() const { return diagonal[0] * diagonal[1] - mixed * mixed; }
  bool hasMinimum() const { return diagonal[0] > 0.0 && determinant() > Gk_Def::FuzzReal * diagonal[0] * diagonal[1]; }
  KLOVPoint2D minimum() const {
    return KLOVPoint2D(mixed * gradient[1] - diagonal[1] * gradient[0],
                       mixed * gradient[0] - diagonal[0] * gradient[1]) /
           determinant();
  }
};

/// Whether two points of a surface count as one, as the ends of a period must.
bool isSamePoint(const KLOVPoint3D& a, const KLOVPoint3D& b) {
  return a.IsWithinTolerance(b, Gk_Def::FuzzPos + Gk_Def::FuzzReal * a.Length());
}

bool closesOver(const Gk_BaseSurface3& surface, KLOVPoint2D uv, int i, const Gk_Domain& range) {
  uv[i] = range.low();
  const KLOVPoint3D start = surface.eval(uv);
  uv[i] = range.high();
  return isSamePoint(surface.eval(uv), start);
}

/// The search for the point of a surface that is nearest to a target.
///
/// A range that is not known to be a period is tried only where the search leaves it, and as cheaply as the surface
/// allows: where the surface meets itself a period away from a point that is evaluated anyway, one evaluation tells.
template <class Evaluate>
class Descent {
 public:
  /// Works in two frames of size `kNewtonFrameSize`, one at the current point and one for a trial.
  Descent(const Evaluate& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& target,
          const ParameterLimits& limits, Gk_Flat3& first, Gk_Flat3& second)
      : _frameAt(frameAt), _surface(surface), _target(target), _limits(limits), _at(&first), _spare(&second) {}

  KLOVPoint2D run(const KLOVPoint2D& guess, Turn turn) {
    _uv = guess;
    if (turn == Turn::OfLimit) {
      for (int i = 0; i < 2; ++i) {
        if (isOutside(i, guess[i])) _limits[i].settle(_surface, guess, i);
      }
      _uv = confine(guess);
    }
    _offset = _frameAt(_uv, *_at) - _target;
    if (turn == Turn::OfGuess) {
      const KLOVPoint2D start = enterTurn();
      if (start[0] != _uv[0] || start[1] != _uv[1]) {
        _uv = start;
        _offset = _frameAt(_uv, *_at) - _target;
      }
    }
    if (_offset.Length() <= Gk_Def::FuzzReal) return _uv;
    for (int i = 0; i < kMaxSteps && _offset.Length() > noise(); ++i) {
      if (!step()) break;
    }
    return _uv;
  }

  /// At the result.
  const Gk_Flat3& frame() const { return *_at; }

 private:
  bool isOutside(int i, double t) const { return _limits[i].range.isSet() && !_limits[i].range.isContained(t); }

  /// Moves each periodic range that the guess lies outside to the guess's turn, where the surface repeats itself in
  /// every turn, and gives the start that the ranges then allow. The frame is at the guess.
  KLOVPoint2D enterTurn() {
    for (int i = 0; i < 2; ++i) {
      ParameterLimit& limit = _limits[i];
      if (!limit.range.isProper() || !isOutside(i, _uv[i])) continue;
      // A period that is known, such as that of a periodic net, is taken to repeat.
      bool repeats = limit.settled && limit.periodic;
      if (!limit.settled) {
        repeats = repeatsAtGuess(i);
        if (repeats) limit = {limit.range, true, true};
        limit.settle(_surface, _uv, i);
      }
      if (!repeats) continue;
      const Gk_Domain& range = limit.range;
      const double shift = std::floor((_uv[i] - range.low()) / range.length()) * range.length();
      limit.range = Gk_Domain(range.low() + shift, range.high() + shift, range.tolerance());
    }
    return confine(_uv);
  }

  /// Whether the surface comes back to its point at the guess whole periods away, inside the range. Next to the ends of
  /// the range that would show only that it closes, so there it is tried again in the middle.
  bool repeatsAtGuess(int i) const {
    const Gk_Domain& range = _limits[i].range;
    KLOVPoint2D inside = _uv;
    inside[i] = range.principalParam(_uv[i]);
    if (!isSamePoint(_surface.eval(inside), _at->location())) return false;
    if (std::min(inside[i] - range.low(), range.high() - inside[i]) > kSeamMargin * range.length()) return true;
    KLOVPoint2D middle = inside;
    middle[i] = range.locate(0.5);
    KLOVPoint2D away = middle;
    away[i] += _uv[i] - inside[i];
    return isSamePoint(_surface.eval(away), _surface.eval(middle));
  }

  /// Settles the ranges that `raw` leaves without knowing whether they are periods. `*_spare` holds the trial point,
  /// `raw` wrapped into those ranges. False if one of them turns out to bound.
  bool settleAcross(const KLOVPoint2D& raw) {
    const bool meets = isSamePoint(_surface.eval(raw), _spare->location());
    bool wraps = true;
    for (int i = 0; i < 2; ++i) {
      ParameterLimit& limit = _limits[i];
      if (limit.settled || !isOutside(i, raw[i])) continue;
      if (meets) limit = {limit.range, true, true};
      limit.settle(_surface, _uv, i);
      wraps = wraps && limit.periodic;
    }
    return wraps;
  }

  bool isSettledFor(const KLOVPoint2D& uv) const {
    return (_limits[0].settled || !isOutside(0, uv[0])) && (_limits[1].settled || !isOutside(1, uv[1]));
  }

  KLOVPoint2D confine(const KLOVPoint2D& uv) const { return {_limits[0].confine(uv[0]), _limits[1].confine(uv[1])}; }

  /// How far rounding alone moves the current point.
  double noise() const { return 4.0 * kEpsilon * (_target.Length() + _offset.Length()); }

  /// Whether coordinate `i` lies on a bound that a move in `direction` would cross. A range that may be a period is
  /// crossed for a trial.
  bool isBlocked(int i, double direction) const {
    const ParameterLimit& limit = _limits[i];
    if (limit.periodic || !limit.settled || !limit.range.isSet()) return false;
    return direction < 0.0 ? _uv[i] <= limit.range.low() : direction > 0.0 && _uv[i] >= limit.range.high();
  }

  /// Newton's step where that leads downhill, else that of the tangent plane, else each free coordinate's own.
  KLOVPoint2D direction() const {
    const Gk_Flat3& frame = *_at;
    const KLOVPoint3D& su = frame.uDeriv();
    const KLOVPoint3D& sv = frame.vDeriv();
    const Quadratic flat{{_offset * su, _offset * sv}, {su * su, sv * sv}, su * sv};
    const Quadratic curved{
        flat.gradient,
        {flat.diagonal[0] + _offset * frame.derivative(2, 0), flat.diagonal[1] + _offset * frame.derivative(0, 2)},
        flat.mixed + _offset * frame.derivative(1, 1)};
    std::array<bool, 2> frozen{isBlocked(0, -flat.gradient[0]), isBlocked(1, -flat.gradient[1])};

    if (!frozen[0] && !frozen[1] && (curved.hasMinimum() || flat.hasMinimum())) {
      const KLOVPoint2D joint = (curved.hasMinimum() ? curved : flat).minimum();
      frozen = {isBlocked(0, joint[0]), isBlocked(1, joint[1])};
      if (!frozen[0] && !frozen[1]) return joint;
    }
    KLOVPoint2D separate;
    for (int i = 0; i < 2; ++i) {
      // Along a pole the tangent is rounding noise, and gives no direction.
      const bool moves = !frozen[i] && flat.diagonal[i] > 1e4 * kEpsilon * kEpsilon * flat.diagonal[1 - i];
      if (moves) separate[i] = -flat.gradient[i] / (curved.diagonal[i] > 0.0 ? curved : flat).diagonal[i];
    }
    return separate;
  }

  /// Moves closer if it can, and says whether another step is worth taking. Leaves the frame at the current point,
  /// where it was evaluated when the point was tried.
  bool step() {
    KLOVPoint2D move = direction();
    const double distance = _offset.Length();
    const double rounding = noise();
    double reach = (_at->uDeriv() * move[0]).Length() + (_at->vDeriv() * move[1]).Length();
    if (!std::isfinite(reach) || reach <= rounding) return false;

    // Close to a foot point the distance is too flat to show a gain, and the last step is taken on trust.
    const bool isLast = reach * reach <= distance * rounding;
    for (int i = 0; i < kMaxHalvings && reach > rounding; ++i, move *= 0.5, reach *= 0.5) {
      const KLOVPoint2D raw = _uv + move;
      const KLOVPoint2D trial = confine(raw);
      if (!trial.IsFinite() || (trial[0] == _uv[0] && trial[1] == _uv[1])) break;
      const KLOVPoint3D offset = _frameAt(trial, *_spare) - _target;
      // Where a range turns out to bound, the direction changes.
      if (!isSettledFor(raw) && !settleAcross(raw)) return true;
      if (offset.Length() < distance + (isLast ? rounding : 0.0)) {
        _uv = trial;
        _offset = offset;
        std::swap(_at, _spare);
        return !isLast;
      }
    }
    return false;
  }

  const Evaluate& _frameAt;
  const Gk_BaseSurface3& _surface;
  const KLOVPoint3D& _target;
  ParameterLimits _limits;
  Gk_Flat3* _at;  ///< At `_uv`.
  Gk_Flat3* _spare;
  KLOVPoint2D _uv;
  KLOVPoint3D _offset;  ///< From the target to the surface at `_uv`.
};

template <class Evaluate>
KLOVPoint2D descend(const Evaluate& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                    const KLOVPoint2D& guess, const ParameterLimits& limits, Turn turn) {
  // The caller's frame, where there is one, serves as one of the two.
  Gk_Flat3 own(kNewtonFrameSize);
  std::optional<Gk_Flat3> other;
  if (frame && frame->size() != kNewtonFrameSize) *frame = Gk_Flat3(kNewtonFrameSize);
  Gk_Flat3& second = frame ? *frame : other.emplace(kNewtonFrameSize);
  Descent<Evaluate> descent(frameAt, surface, p, limits, own, second);
  const KLOVPoint2D uv = descent.run(guess, turn);
  if (frame && &descent.frame() != frame) *frame = descent.frame();
  return uv;
}

}  // namespace

void ParameterLimit::settle(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv, int i) {
  if (settled) return;
  periodic = closesOver(surface, uv, i, range);
  settled = true;
}

ParameterLimits principalLimits(const Gk_BaseSurface3& surface) {
  const std::array<Gk_Domain, 2> ranges{surface.uPrincipalRange(), surface.vPrincipalRange()};
  ParameterLimits limits;
  for (int i = 0; i < 2; ++i) {
    if (ranges[i].isProper()) limits[i] = {ranges[i], false, false};
  }
  return limits;
}

ParameterLimits principalLimits(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv) {
  ParameterLimits limits = principalLimits(surface);
  const KLOVPoint2D inside(limits[0].range.principalParam(uv[0]), limits[1].range.principalParam(uv[1]));
  for (int i = 0; i < 2; ++i) limits[i].settle(surface, inside, i);
  return limits;
}

KLOVPoint2D descendToNearest(const FrameAt& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& p,
                             Gk_Flat3* frame, const KLOVPoint2D& guess, const ParameterLimits& limits, Turn turn) {
  return descend(frameAt, surface, p, frame, guess, limits, turn);
}

KLOVPoint2D descendToNearest(const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                             const KLOVPoint2D& guess, const ParameterLimits& limits, Turn turn) {
  const auto frameAt = [&surface](const KLOVPoint2D& uv, Gk_Flat3& at) { return surface.eval(uv, &at); };
  return descend(frameAt, surface, p, frame, guess, limits, turn);
}

}  // namespace klov::detail
