#include "surfaces/gk_surfnewton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace klov::detail {

namespace {

constexpr int kMaxSteps = 50;
constexpr int kMaxHalvings = 40;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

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

/// The search for the point of a surface that is nearest to a target.
class Descent {
 public:
  Descent(const Gk_BaseSurface3& surface, const KLOVPoint3D& target, const ParameterLimits& limits, Gk_Flat3& frame)
      : _surface(surface), _target(target), _limits(limits), _frame(frame) {}

  KLOVPoint2D run(const KLOVPoint2D& guess) {
    _uv = confine(guess);
    _offset = _surface.eval(_uv, &_frame) - _target;
    for (int i = 0; i < kMaxSteps && _offset.Length() > noise(); ++i) {
      if (!step()) break;
    }
    return _uv;
  }

 private:
  KLOVPoint2D confine(const KLOVPoint2D& uv) const { return {_limits[0].confine(uv[0]), _limits[1].confine(uv[1])}; }

  /// How far rounding alone moves the current point.
  double noise() const { return 4.0 * kEpsilon * (_target.Length() + _offset.Length()); }

  /// Whether coordinate `i` lies on a bound that a move in `direction` would cross.
  bool isBlocked(int i, double direction) const {
    const Gk_Domain& range = _limits[i].range;
    if (_limits[i].periodic || !range.isSet()) return false;
    return direction < 0.0 ? _uv[i] <= range.low() : direction > 0.0 && _uv[i] >= range.high();
  }

  /// Newton's step where that leads downhill, else that of the tangent plane, else each free coordinate's own.
  KLOVPoint2D direction() const {
    const KLOVPoint3D& su = _frame.uDeriv();
    const KLOVPoint3D& sv = _frame.vDeriv();
    const Quadratic flat{{_offset * su, _offset * sv}, {su * su, sv * sv}, su * sv};
    const Quadratic curved{
        flat.gradient,
        {flat.diagonal[0] + _offset * _frame.derivative(2, 0), flat.diagonal[1] + _offset * _frame.derivative(0, 2)},
        flat.mixed + _offset * _frame.derivative(1, 1)};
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

  /// Moves closer if it can, and says whether another step is worth taking. Leaves the frame at the current point.
  bool step() {
    KLOVPoint2D move = direction();
    const double distance = _offset.Length();
    const double rounding = noise();
    double reach = (_frame.uDeriv() * move[0]).Length() + (_frame.vDeriv() * move[1]).Length();
    if (!std::isfinite(reach) || reach <= rounding) return false;

    // Close to a foot point the distance is too flat to show a gain, and the last step is taken on trust.
    const bool isLast = reach * reach <= distance * rounding;
    for (int i = 0; i < kMaxHalvings && reach > rounding; ++i, move *= 0.5, reach *= 0.5) {
      const KLOVPoint2D trial = confine(_uv + move);
      if (!trial.IsFinite() || (trial[0] == _uv[0] && trial[1] == _uv[1])) break;
      const KLOVPoint3D offset = _surface.eval(trial, &_frame) - _target;
      if (offset.Length() < distance + (isLast ? rounding : 0.0)) {
        _uv = trial;
        _offset = offset;
        return !isLast;
      }
    }
    _surface.eval(_uv, &_frame);
    return false;
  }

  const Gk_BaseSurface3& _surface;
  const KLOVPoint3D& _target;
  const ParameterLimits& _limits;
  Gk_Flat3& _frame;
  KLOVPoint2D _uv;
  KLOVPoint3D _offset;  ///< From the target to the surface at `_uv`.
};

bool closesOver(const Gk_BaseSurface3& surface, KLOVPoint2D uv, int i, const Gk_Domain& range) {
  uv[i] = range.low();
  const KLOVPoint3D start = surface.eval(uv);
  uv[i] = range.high();
  return surface.eval(uv).IsWithinTolerance(start, Gk_Def::FuzzPos + Gk_Def::FuzzReal * start.Length());
}

}  // namespace

ParameterLimits principalLimits(const Gk_BaseSurface3& surface, const KLOVPoint2D& uv) {
  const std::array<Gk_Domain, 2> ranges{surface.uPrincipalRange(), surface.vPrincipalRange()};
  const KLOVPoint2D inside(ranges[0].principalParam(uv[0]), ranges[1].principalParam(uv[1]));
  ParameterLimits limits;
  for (int i = 0; i < 2; ++i) {
    if (ranges[i].isProper()) limits[i] = {ranges[i], closesOver(surface, inside, i, ranges[i])};
  }
  return limits;
}

KLOVPoint2D descendToNearest(const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                             const KLOVPoint2D& guess, const ParameterLimits& limits) {
  Gk_Flat3 work(kNewtonFrameSize);
  const KLOVPoint2D uv = Descent(surface, p, limits, work).run(guess);
  if (frame) *frame = work;
  return uv;
}

}  // namespace klov::detail
