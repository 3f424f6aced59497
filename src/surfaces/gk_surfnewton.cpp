#include "surfaces/gk_surfnewton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "surfaces/gk_ellipsoid.h"

namespace klov::detail {

namespace {

constexpr int kMaxSteps = 50;
constexpr int kMaxHalvings = 40;
/// Of a turn round a pole whose model missed.
constexpr int kMaxTurnHalvings = 12;
/// The places along a pole at which the direction off it is tried, where no turn nearby leads to the target.
constexpr int kEdgeSamples = 16;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
/// A tangent shorter than this part of the other, squared, is taken for that of an edge collapsed to a point.
constexpr double kPoleRatio = 1e-12;
/// The longest bend of a step, as a part of the step, each coordinate measured by its tangent.
constexpr double kBendRatio = 0.5;
/// A target off a pole's normal by less than this angle lies straight off it: the first order of the distance round
/// the pole is then too small to give a direction, and the second decides.
constexpr double kStraightOff = 1e-8;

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
          const ParameterLimits& limits, Turn turn, Gk_Flat3& first, Gk_Flat3& second)
      : _frameAt(frameAt),
        _surface(surface),
        _target(target),
        _limits(limits),
        _turn(turn),
        _at(&first),
        _spare(&second) {}

  KLOVPoint2D run(const KLOVPoint2D& guess) {
    if (_turn == Turn::OfLimit) {
      for (int i = 0; i < 2; ++i) {
        if (isOutside(i, guess[i])) _limits[i].settle(_surface, guess, i);
      }
    }
    _uv = confine(intoMirroredRanges(guess));
    _offset = _frameAt(_uv, *_at) - _target;
    _startDistance = _offset.Length();
    if (_startDistance <= Gk_Def::FuzzReal) return _uv;
    const KLOVPoint2D start = _uv;
    for (int i = 0; i < kMaxSteps && _offset.Length() > noise(); ++i) {
      if (!step()) break;
    }
    // Turns round a pole may have come a little farther, and no step beyond them nearer.
    if (_offset.Length() > _startDistance) {
      _uv = start;
      _offset = _frameAt(_uv, *_at) - _target;
    }
    // On a pole or beside it, a periodic coordinate along the edge is only the angle of a direction off the pole, and
    // the steps that reached it may have turned it by any amount: whole turns bring it into the turn of the start.
    _uv = inTurnRoundPole(_uv, start);
    return _uv;
  }

  /// At the result.
  const Gk_Flat3& frame() const { return *_at; }

 private:
  bool isOutside(int i, double t) const { return _limits[i].range.isSet() && !_limits[i].range.isContained(t); }

  /// Settles the ranges that `trial` leaves without knowing whether they are periods. `*_spare` holds the point at
  /// `trial`, which is wrapped into those ranges with `Turn::OfLimit`; the surface repeats itself if it is the same
  /// point a whole number of periods away. False if one of the ranges turns out to bound.
  bool settleAcross(const KLOVPoint2D& raw, const KLOVPoint2D& trial) {
    KLOVPoint2D image = raw;
    if (_turn == Turn::Any) {
      for (int i = 0; i < 2; ++i) image[i] = _limits[i].settled ? trial[i] : _limits[i].confine(trial[i]);
    }
    const bool meets = isSamePoint(_surface.eval(image), _spare->location());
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

  /// The parameters within the ranges that mirror of the point that `uv` names. The other parameter turns by half a
  /// turn towards the middle of its range, so that within the range it stays there.
  KLOVPoint2D intoMirroredRanges(KLOVPoint2D uv) const {
    for (int i = 0; i < 2; ++i) {
      const ParameterLimit& limit = _limits[i];
      const ParameterLimit& round = _limits[1 - i];
      if (!(limit.mirrors && bounds(i) && !limit.range.isContained(uv[i]))) continue;
      if (!(round.settled && round.periodic && round.range.isProper())) continue;
      // The trigonometry of the latitude repeats over twice the range, and mirrors about its ends.
      const double span = limit.range.length();
      double past = std::fmod(uv[i] - limit.range.low(), 2.0 * span);
      if (past < 0.0) past += 2.0 * span;
      if (past <= span) {
        uv[i] = limit.range.low() + past;
        continue;
      }
      uv[i] = limit.range.stick(limit.range.low() + (2.0 * span - past));
      const double half = 0.5 * round.range.length();
      uv[1 - i] += uv[1 - i] < round.range.locate(0.5) ? half : -half;
    }
    return uv;
  }

  /// Where the descent may place `uv`. Without a turn to keep, only a range that is known to bound confines.
  KLOVPoint2D confine(const KLOVPoint2D& uv) const {
    KLOVPoint2D confined = uv;
    for (int i = 0; i < 2; ++i) {
      const ParameterLimit& limit = _limits[i];
      if (_turn == Turn::OfLimit || (limit.settled && !limit.periodic) || limit.confines) {
        confined[i] = limit.confine(uv[i]);
      }
    }
    return confined;
  }

  /// How far rounding alone moves the current point.
  double noise() const { return 4.0 * kEpsilon * (_target.Length() + _offset.Length()); }

  /// Whether coordinate `i` lies on a bound that a move in `direction` would cross. A range that may be a period is
  /// crossed for a trial.
  bool isBlocked(int i, double direction) const {
    return direction < 0.0 ? isOnBound(i, -1) : direction > 0.0 && isOnBound(i, 1);
  }

  /// Whether coordinate `i` lies on the low bound (`side` −1) or the high one (`side` 1) of a range that bounds, or so
  /// near it that no move onto it shows a gain.
  bool isOnBound(int i, int side) const {
    if (!bounds(i)) return false;
    const Gk_Domain& range = _limits[i].range;
    return _held[i] == side || (side < 0 ? _uv[i] <= range.low() : _uv[i] >= range.high());
  }

  /// Whether the range of coordinate `i` is known to bound it.
  bool bounds(int i) const {
    const ParameterLimit& limit = _limits[i];
    return limit.settled && !limit.periodic && limit.range.isSet();
  }

  /// The side of the range of coordinate `i` that `t` lies beyond, if the range bounds: −1, 1, or 0 within it.
  int sideBeyond(int i, double t) const {
    if (!bounds(i)) return 0;
    return t < _limits[i].range.low() ? -1 : t > _limits[i].range.high() ? 1 : 0;
  }

  /// How a move was found, which decides how it is tried.
  enum class Kind {
    Newton,     ///< From a model of the distance that has its minimum there.
    Stretched,  ///< Along a coordinate without such a minimum, whose length grows while it gains.
    Turn,       ///< Round a pole, where the surface does not move.
  };

  struct Move {
    KLOVPoint2D by;
    Kind kind;
    int offPole = -1;    ///< For a turn, the coordinate that leaves the pole.
    KLOVPoint2D bend{};  ///< Added at the square of the share of `by` that is tried.
    /// For a stretched move, the coordinates that stretch: a coordinate beside them that takes Newton's step keeps it.
    std::array<bool, 2> stretches{true, true};
    int inward = 0;  ///< For a turn, the sign of a move that leaves the pole.
    /// For a turn from a target straight off the pole, where the distance does not curve down along the direction off
    /// it here: the edge is searched for one along which it does.
    bool seeksCurving = false;
  };

  /// Newton's step where that leads downhill, else that of the tangent plane, else each free coordinate's own. On an
  /// edge that collapses to a pole, the step round it and off it.
  Move direction() const {
    const Gk_Flat3& frame = *_at;
    const KLOVPoint3D& su = frame.uDeriv();
    const KLOVPoint3D& sv = frame.vDeriv();
    const Quadratic flat{{_offset * su, _offset * sv}, {su * su, sv * sv}, su * sv};
    const Quadratic curved{
        flat.gradient,
        {flat.diagonal[0] + _offset * frame.derivative(2, 0), flat.diagonal[1] + _offset * frame.derivative(0, 2)},
        flat.mixed + _offset * frame.derivative(1, 1)};
    for (int j = 0; j < 2; ++j) {
      // Along a pole the tangent is rounding noise, and gives no direction.
      if (flat.diagonal[1 - j] <= kPoleRatio * flat.diagonal[j]) {
        for (const int side : {-1, 1}) {
          if (isOnBound(j, side)) return offPole(j, -side);
        }
      }
    }
    const std::array<bool, 2> frozen{isBlocked(0, -flat.gradient[0]), isBlocked(1, -flat.gradient[1])};

    // Where the distance curves up along one coordinate and down along the other, each takes its own step: Newton's
    // where it curves up, one that grows while it gains where it curves down.
    const bool isSaddle = !curved.hasMinimum() && (curved.diagonal[0] > 0.0) != (curved.diagonal[1] > 0.0);
    if (!frozen[0] && !frozen[1]) {
      if (const std::optional<KLOVPoint2D> step = besideFold(curved, flat)) return {*step, Kind::Newton};
    }
    if (!frozen[0] && !frozen[1] && !isSaddle && (curved.hasMinimum() || flat.hasMinimum())) {
      const bool isCurved = curved.hasMinimum();
      const KLOVPoint2D joint = (isCurved ? curved : flat).minimum();
      // Where a bound stops Newton's step although the gradient leads inside, each coordinate takes its own step.
      // Without a minimum of the model of second order, the tangent plane's step falls short as the target's distance
      // outgrows the radius of curvature, as it does near the centre of a sphere.
      if (!isBlocked(0, joint[0]) && !isBlocked(1, joint[1])) {
        return {joint, isCurved ? Kind::Newton : Kind::Stretched, -1, bendOf(joint, flat)};
      }
    }
    Move separate{{}, Kind::Newton};
    for (int i = 0; i < 2; ++i) {
      // A tangent at the rounding of the other gives no direction.
      const bool moves = !frozen[i] && flat.diagonal[i] > 1e4 * kEpsilon * kEpsilon * flat.diagonal[1 - i];
      if (!moves) continue;
      const bool isCurved = curved.diagonal[i] > 0.0;
      separate.by[i] = -flat.gradient[i] / (isCurved ? curved : flat).diagonal[i];
      // Without a minimum along it, the tangent plane's step falls short, the more so the farther the target.
      separate.stretches[i] = !isCurved;
      if (!isCurved) separate.kind = Kind::Stretched;
    }
    return separate;
  }

  /// Where the distance curves up along each coordinate but down along a direction between them, the tangents are
  /// nearly parallel, as beside the fold of an offset: the tangent plane's step runs far along the fold, and back, and
  /// gains next to nothing. Newton's step with each coordinate's curving raised until the model has a minimum leads
  /// downhill, and no farther than the distance's own curving allows. Beside a pole the tangent along it is short,
  /// not parallel, and the step that heads for the pole stands: there, as elsewhere, none.
  std::optional<KLOVPoint2D> besideFold(const Quadratic& curved, const Quadratic& flat) const {
    if (!(curved.diagonal[0] > 0.0 && curved.diagonal[1] > 0.0) || curved.hasMinimum() || !flat.hasMinimum()) {
      return std::nullopt;
    }
    if (!isBeyondModel(flat.minimum()) || poleBeside().first >= 0) return std::nullopt;
    const Quadratic raised = raisedToMinimum(curved, flat);
    const KLOVPoint2D joint = raised.minimum();
    if (!raised.hasMinimum() || isBlocked(0, joint[0]) || isBlocked(1, joint[1])) return std::nullopt;
    return joint;
  }

  /// `curved` with each coordinate's curving raised by a share of that of the tangent plane, `flat`: twice the least
  /// share that gives it a minimum, so that the step it gives stays short of the fold.
  static Quadratic raisedToMinimum(const Quadratic& curved, const Quadratic& flat) {
    // The determinant of curved + μ·diag(flat) is a·μ² + b·μ + c; its larger root is where the minimum appears.
    const double a = flat.diagonal[0] * flat.diagonal[1];
    const double b = curved.diagonal[0] * flat.diagonal[1] + curved.diagonal[1] * flat.diagonal[0];
    const double c = curved.determinant();
    const double root = (-b + std::sqrt(std::max(b * b - 4.0 * a * c, 0.0))) / (2.0 * a);
    const double share = 2.0 * std::max(root, 0.0);
    return {curved.gradient,
            {curved.diagonal[0] + share * flat.diagonal[0], curved.diagonal[1] + share * flat.diagonal[1]},
            curved.mixed};
  }

  /// Whether the surface's change over `by` is more of second order than of first: the tangent plane no longer
  /// describes it.
  bool isBeyondModel(const KLOVPoint2D& by) const {
    return secondOrder(by).Length() > (_at->uDeriv() * by[0] + _at->vDeriv() * by[1]).Length();
  }

  /// The part of second order of the surface's change over `by`.
  KLOVPoint3D secondOrder(const KLOVPoint2D& by) const {
    const Gk_Flat3& frame = *_at;
    return (frame.derivative(2, 0) * (by[0] * by[0]) + frame.derivative(1, 1) * (2.0 * by[0] * by[1]) +
            frame.derivative(0, 2) * (by[1] * by[1])) *
           0.5;
  }

  /// The part of second order of a path uv + t·by + t²·bend on which the point of the surface moves, to second order
  /// in t, along the tangent image of `by` alone: the tangent part of the surface's own bend over `by`, taken back.
  /// Where the tangents are nearly parallel, the valley of the distance is narrow and curved in the parameters, and a
  /// straight step leaves it at once. A bend that is long beside its step shows that the model of second order does
  /// not describe the path, and is left out.
  KLOVPoint2D bendOf(const KLOVPoint2D& by, const Quadratic& flat) const {
    if (!flat.hasMinimum()) return {};
    const Gk_Flat3& frame = *_at;
    // The bend is measured by the tangents here, and holds only while the step changes them by a small part: beside a
    // pole the tangent along the edge grows from next to nothing, and a bend that is short by it turns the point far.
    const std::array<KLOVPoint3D, 2> change{frame.derivative(2, 0) * by[0] + frame.derivative(1, 1) * by[1],
                                            frame.derivative(1, 1) * by[0] + frame.derivative(0, 2) * by[1]};
    for (int i = 0; i < 2; ++i) {
      if (!(change[i] * change[i] <= flat.diagonal[i])) return {};
    }
    const KLOVPoint3D curve = secondOrder(by);
    const Quadratic back{{curve * frame.uDeriv(), curve * frame.vDeriv()}, flat.diagonal, flat.mixed};
    const KLOVPoint2D bend = back.minimum();
    const auto scaled = [&flat](const KLOVPoint2D& m) {
      return flat.diagonal[0] * m[0] * m[0] + flat.diagonal[1] * m[1] * m[1];
    };
    return scaled(bend) <= kBendRatio * kBendRatio * scaled(by) ? bend : KLOVPoint2D();
  }

  /// On an edge where coordinate `j` lies on its bound and the surface collapses to one point, `inward` being the
  /// sign of a move in `j` that enters the span: a turn along the edge towards the direction off the pole that leads
  /// most steeply to the target, and the tangent plane's step off the pole in the direction so turned.
  ///
  /// Along an edge that closes over a period T, the direction off the pole, inward·S_j, is taken to go round once
  /// as an ellipse does: D(t) = D cos ωt + D' sin(ωt)/ω with ω = 2π/T, D' being inward·S_ij. That holds exactly at
  /// the poles of an ellipsoid and of its offsets, however unlike the axes of the pole's section, where the rate at
  /// which D turns changes greatly along the edge. Elsewhere D is taken to turn at that rate throughout, and by an
  /// eighth of a turn at most in one step.
  Move offPole(int j, int inward) const {
    const Gk_Flat3& frame = *_at;
    const KLOVPoint3D off = (j == 0 ? frame.uDeriv() : frame.vDeriv()) * static_cast<double>(inward);
    const KLOVPoint3D twist = frame.derivative(1, 1) * static_cast<double>(inward);
    const double length = off.Length();
    const KLOVPoint3D first = off / length;
    const KLOVPoint3D across = twist - first * (twist * first);
    const double rate = across.Length() / length;
    Move move{{}, Kind::Turn, j};
    move.inward = inward;
    KLOVPoint3D direction = off;
    const bool turns = rate > 0.0 && std::isfinite(rate);
    if (turns) {
      const KLOVPoint3D second = across / (rate * length);
      // The direction to the target in the tangent plane.
      const double along = -(_offset * first);
      const double aside = -(_offset * second);
      // Where the target lies straight off the pole's tangent plane, no direction off the pole leads to it to first
      // order. Where the distance curves down off the pole, the pole is farthest that way, as the far pole is from a
      // target on the axis, and the step goes round the section to the point nearest the target.
      if (!(std::hypot(along, aside) > std::max(noise(), kStraightOff * _offset.Length()))) {
        move.seeksCurving = !curvesDownOff(*_at, j);
        if (!move.seeksCurving) move.by[j] = stepOff(off, j, inward);
        return move;
      }
      const ParameterLimit& edge = _limits[1 - j];
      const bool closes = edge.settled && edge.periodic && edge.range.isProper();
      const double omega = closes ? 2.0 * std::numbers::pi / edge.range.length() : 0.0;
      double turn = 0.0;
      if (closes) {
        // The target's direction as a·D + b·D'/ω gives the turn, ωt = atan2(b, a).
        const double b = aside * omega / across.Length();
        const double a = (along - b * (twist * first) / omega) / length;
        turn = std::atan2(b, a) / omega;
      } else {
        turn = std::clamp(std::atan2(aside, along), -0.25 * std::numbers::pi, 0.25 * std::numbers::pi) / rate;
      }
      // The edge itself may end.
      if (bounds(1 - j)) turn = edge.range.stick(_uv[1 - j] + turn) - _uv[1 - j];
      move.by[1 - j] = turn;
      if (closes) {
        direction = off * std::cos(omega * turn) + twist * (std::sin(omega * turn) / omega);
      } else {
        const double angle = turn * rate;
        direction = (first * std::cos(angle) + second * std::sin(angle)) * length;
      }
    }
    move.by[j] = stepOff(direction, j, inward);
    return move;
  }

  /// The tangent plane's step off the pole on which coordinate `j` lies, along `direction`; none where that leads
  /// away from the target. Where the distance curves down that way, the pole is farther than the points round it, and
  /// the step goes round the section to the point of it nearest the target: the tangent plane's step would be as short
  /// as the target lies near the pole's axis, and nothing at all from a target on it.
  double stepOff(const KLOVPoint3D& direction, int j, int inward) const {
    const double slope = _offset * direction;
    const KLOVPoint3D& curve = j == 0 ? _at->derivative(2, 0) : _at->derivative(0, 2);
    const double bend = _offset * curve;
    if (direction * direction + bend < -noise() * curve.Length()) {
      const double round = roundTheBend(direction, curve);
      if (round > 0.0) return inward * round;
    }
    return slope < 0.0 ? -inward * slope / (direction * direction + std::max(bend, 0.0)) : 0.0;
  }

  /// Whether the distance curves down along coordinate `j` at `frame`, beyond the rounding of the point.
  bool curvesDownOff(const Gk_Flat3& frame, int j) const {
    const KLOVPoint3D& off = j == 0 ? frame.uDeriv() : frame.vDeriv();
    const KLOVPoint3D& bend = j == 0 ? frame.derivative(2, 0) : frame.derivative(0, 2);
    return off * off + (frame.location() - _target) * bend < -noise() * bend.Length();
  }

  /// How straight the direction off the pole on which coordinate `j` lies, in `frame`, leads to the target: the
  /// component of the way to the target along it.
  double aimOffPole(const Gk_Flat3& frame, int j, int inward) const {
    const KLOVPoint3D off = (j == 0 ? frame.uDeriv() : frame.vDeriv()) * static_cast<double>(inward);
    return -(_offset * off) / off.Length();
  }

  /// Where the tangent along one coordinate is as short as along an edge collapsed to a pole and the other coordinate
  /// `j` is bounded: `j`, and the side of its range (−1 or 1) nearer to it; −1 for `j` elsewhere.
  std::pair<int, int> poleBeside() const {
    const double su = _at->uDeriv() * _at->uDeriv();
    const double sv = _at->vDeriv() * _at->vDeriv();
    for (int j = 0; j < 2; ++j) {
      const double off = j == 0 ? su : sv;
      if (!bounds(j) || !(off > 0.0) || !((j == 0 ? sv : su) <= kPoleRatio * off)) continue;
      const Gk_Domain& range = _limits[j].range;
      return {j, _uv[j] - range.low() <= range.high() - _uv[j] ? -1 : 1};
    }
    return {-1, 0};
  }

  /// Where the turn of the period `range` that holds `t` starts. The upper end of a turn is its own.
  static double turnStart(const Gk_Domain& range, double t) {
    const double from = (t - range.low()) / range.length();
    return range.low() + range.length() * (from > 0.0 ? std::ceil(from) - 1.0 : std::floor(from));
  }

  /// `uv` with the periodic coordinate along a pole beside the current point brought by whole turns into the turn
  /// that holds `reference`. Round a pole that coordinate is only the angle of a direction off the pole: a move that
  /// turns it a long way shifts the point by next to nothing, so no path follows it into another turn.
  KLOVPoint2D inTurnRoundPole(KLOVPoint2D uv, const KLOVPoint2D& reference) const {
    const int j = poleBeside().first;
    if (j < 0) return uv;
    const ParameterLimit& limit = _limits[1 - j];
    if (!(limit.settled && limit.periodic && limit.range.isProper())) return uv;
    const double period = limit.range.length();
    const double low = turnStart(limit.range, reference[1 - j]);
    uv[1 - j] -= period * std::floor((uv[1 - j] - low) / period);
    return uv;
  }

  /// The move that reaches the same point as `move` and turns a periodic parameter by no more than half a period. Near
  /// a pole the tangent is so short that Newton's step may turn by many periods, and so far out an angle would lose
  /// its precision.
  KLOVPoint2D withinHalfTurn(KLOVPoint2D move) const {
    for (int i = 0; i < 2; ++i) {
      const ParameterLimit& limit = _limits[i];
      if (limit.settled && limit.periodic && limit.range.isProper()) {
        move[i] = std::remainder(move[i], limit.range.length());
      }
    }
    return move;
  }

  /// How many times `by` to go along the circle that osculates the surface's path uv + t·by, to the point of that
  /// circle nearest to the target; 0 where the path does not bend. Along a coordinate on which the distance curves
  /// down, the target lies beyond the centre of curvature, as it does near the centre of a sphere: there the tangent
  /// plane's step is as much too short as the target is near that centre, and only a turn of the circle's size reaches
  /// the side that faces it.
  double roundTheBend(const KLOVPoint2D& by) const {
    return roundTheBend(_at->uDeriv() * by[0] + _at->vDeriv() * by[1], secondOrder(by) * 2.0);
  }

  /// The same for a path through the current point of that `velocity` and `acceleration`.
  double roundTheBend(const KLOVPoint3D& velocity, const KLOVPoint3D& acceleration) const {
    const double speed = velocity.Length();
    const KLOVPoint3D tangent = velocity / speed;
    const KLOVPoint3D inwards = normalSection(tangent, acceleration);
    const double curving = inwards.Length();
    // A step within rounding has no direction worth following round.
    if (!(curving > 0.0 && speed > noise()) || !std::isfinite(curving / speed)) return 0.0;
    // The circle S − r·N cos ωt + r·T sin ωt, of radius r = speed²/curving turning at ω = curving/speed, is nearest
    // to the target p where ωt is the angle of p − C, C = S + r·N being its centre, from −N towards T.
    const KLOVPoint3D normal = inwards / curving;
    const KLOVPoint3D fromCentre = -_offset - normal * (speed * speed / curving);
    // A target straight behind the centre lies half a turn round either way.
    const double ahead = fromCentre * tangent;
    const bool isBehind = std::abs(ahead) <= std::max(noise(), kStraightOff * fromCentre.Length());
    const double angle = std::atan2(isBehind ? 0.0 : ahead, -(fromCentre * normal));
    // Near the centre the distance is so flat that the parameters' own curving hides its shape, and the circle is
    // followed wherever the target faces.
    const bool beyond =
        angle > 0.5 * std::numbers::pi || (angle > 0.0 && fromCentre.Length() < 0.5 * speed * speed / curving);
    return beyond ? angle * speed / curving : 0.0;
  }

  /// The part of `acceleration` that bends a path along `tangent` away from the tangent plane: the curving of the
  /// surface's section by the plane of the tangent and the normal. A straight line of parameters bends within the
  /// tangent plane too, as a parallel of a sphere does, and its own circle is smaller and off the surface's centre of
  /// curvature; the section follows the surface, round a sphere a great circle. Where the tangents give no normal, as
  /// on a pole, the path's own bend.
  KLOVPoint3D normalSection(const KLOVPoint3D& tangent, const KLOVPoint3D& acceleration) const {
    const KLOVPoint3D normal = _at->normal();
    if (!(std::abs(normal * normal - 1.0) < 0.5)) return acceleration - tangent * (acceleration * tangent);
    return normal * (acceleration * normal);
  }

  /// Moves closer if it can, and says whether another step is worth taking. Leaves the frame at the current point,
  /// where it was evaluated when the point was tried.
  bool step() { return stepBy(direction()); }

  /// The move that `found` asks for and its bend, the coordinates without a minimum stretched or taken round the bend.
  std::pair<KLOVPoint2D, KLOVPoint2D> moveAndBend(const Move& found) const {
    KLOVPoint2D move = found.by;
    KLOVPoint2D bend = found.bend * (_stretch * _stretch);
    if (found.kind == Kind::Stretched) {
      const KLOVPoint2D stretched(found.stretches[0] ? move[0] : 0.0, found.stretches[1] ? move[1] : 0.0);
      const double round = roundTheBend(stretched);
      // The circle follows the surface, and needs no bend of its own.
      if (round > 0.0) bend = {};
      for (int i = 0; i < 2; ++i) move[i] *= found.stretches[i] ? (round > 0.0 ? round : _stretch) : 1.0;
    }
    return {move, bend};
  }

  /// Halves a move. Off a pole the turn sets the direction, and only the step off the pole shortens.
  static void halve(const Move& found, KLOVPoint2D& by) {
    for (int k = 0; k < 2; ++k) {
      if (found.offPole < 0 || k == found.offPole) by[k] *= 0.5;
    }
  }

  bool stepBy(const Move& found) {
    if (found.kind != Kind::Stretched) _stretch = 1.0;
    auto [move, bend] = moveAndBend(found);
    const double distance = _offset.Length();
    const double rounding = noise();
    // Round a pole only the move off it shifts the point.
    const std::array<bool, 2> shifts{found.offPole != 1, found.offPole != 0};
    const KLOVPoint2D shift(shifts[0] ? move[0] : 0.0, shifts[1] ? move[1] : 0.0);
    const KLOVPoint3D tangentMove = _at->uDeriv() * shift[0] + _at->vDeriv() * shift[1];
    // Where the tangents nearly cancel, the part of second order may move the point the more.
    double reach = tangentMove.Length() + secondOrder(shift).Length();
    if (!std::isfinite(reach) || !move.IsFinite()) return false;
    if (reach <= rounding) return turnRoundPole(found, move, distance + rounding);

    // Close to a foot point the distance is too flat to show a gain, and a step is taken on trust. Where the tangents
    // are nearly parallel Newton's model holds only roughly, and such steps go on while they shrink fast. To first
    // order a step brings the point nearer by `promise` over the distance; beside a centre of curvature the distance
    // is so flat that this gain hides in rounding however far the step moves the point, and such a step too is taken
    // on trust, so that the foot is found where the target lies along its normal.
    const double promise = -(_offset * tangentMove);
    const bool onTrust = found.kind != Kind::Turn && std::min(reach * reach, promise) <= distance * rounding;
    // A stretched move that grows because its last step gained at full length goes on until its gain shows.
    const bool grows = found.kind == Kind::Stretched && _stretch > 1.0;
    if (onTrust && !grows && !(reach < 0.5 * _trustedReach)) return false;
    const double fullReach = reach;
    // The sides of the ranges that the full move crosses.
    std::array<int, 2> crossed{0, 0};
    if (found.kind != Kind::Turn && ontoPole(move)) return true;
    for (int i = 0; i < kMaxHalvings && reach > rounding; ++i, halve(found, move), bend *= 0.25, reach *= 0.5) {
      const KLOVPoint2D raw = inTurnRoundPole(_uv + withinHalfTurn(move + bend), _uv);
      if (i == 0) crossed = {sideBeyond(0, raw[0]), sideBeyond(1, raw[1])};
      const KLOVPoint2D trial = confine(raw);
      if (!trial.IsFinite() || (trial[0] == _uv[0] && trial[1] == _uv[1])) break;
      const KLOVPoint3D offset = _frameAt(trial, *_spare) - _target;
      // Where a range turns out to bound, the direction changes.
      if (!isSettledFor(raw) && !settleAcross(raw, trial)) return true;
      if (offset.Length() < distance + (onTrust ? rounding : 0.0) && offset.Length() <= _startDistance) {
        accept(trial, offset);
        // A step along a coordinate without a minimum that gains at its full length may gain more at twice it.
        _stretch = found.kind == Kind::Stretched && i == 0 ? 2.0 * _stretch : 1.0;
        // Steps on trust go on only while they shrink fast, and a step that shows its gain ends such a run.
        _trustedReach = onTrust ? fullReach : std::numeric_limits<double>::infinity();
        return true;
      }
    }
    if (found.kind == Kind::Turn) return aimRoundPole(found);
    return holdAt(crossed);
  }

  /// Beside an edge collapsed to a pole, Newton's model of the distance holds only roughly: the coordinate along the
  /// edge is the angle round the pole, whose tangent is short. Where the move heads for the edge and would cover at
  /// least half the way to it, the pole itself is tried, and taken if it comes nearer: from there the descent turns
  /// to the direction off the pole that leads to the target, and needs no steps that halve the gap each time.
  bool ontoPole(const KLOVPoint2D& move) {
    const auto [j, side] = poleBeside();
    if (j < 0 || isOnBound(j, side)) return false;
    const Gk_Domain& range = _limits[j].range;
    const double edge = side < 0 ? range.low() : range.high();
    if (!(move[j] * side > 0.0 && 2.0 * std::abs(move[j]) >= std::abs(edge - _uv[j]))) return false;
    KLOVPoint2D onPole = _uv;
    onPole[j] = edge;
    const KLOVPoint3D offset = _frameAt(onPole, *_spare) - _target;
    if (!(offset.Length() < _offset.Length() && offset.Length() <= _startDistance)) return false;
    accept(onPole, offset);
    return true;
  }

  /// Where the turn round a pole that the model of the direction off it gives does not lead to a gain, that model
  /// missed how the direction turns along the edge, as it may on a net. Then the turn alone is taken, or the shorter
  /// part of it that first points the direction off the pole more straight to the target, as the frame there shows;
  /// the next step starts from there. Where no part of the turn does, the step goes straight off the pole, if that
  /// leads to the target. Where that does not either, the direction may still lead there elsewhere along the edge,
  /// which is all one point: the edge is searched for it.
  bool aimRoundPole(const Move& found) {
    const int j = found.offPole;
    const double offPole = (j == 0 ? _at->uDeriv() : _at->vDeriv()).Length();
    // Where the surface does not leave the point either way, it has no direction to turn to.
    if (_leavingPole || !(offPole > 0.0)) return false;
    if (found.seeksCurving) return turnToCurvingDown(j);
    const double aim = aimOffPole(*_at, j, found.inward);
    KLOVPoint2D turn;
    turn[1 - j] = found.by[1 - j];
    for (int i = 0; i < kMaxTurnHalvings; ++i, turn *= 0.5) {
      const KLOVPoint2D raw = inTurnRoundPole(_uv + withinHalfTurn(turn), _uv);
      const KLOVPoint2D trial = confine(raw);
      if (!trial.IsFinite() || (trial[0] == _uv[0] && trial[1] == _uv[1])) break;
      const KLOVPoint3D offset = _frameAt(trial, *_spare) - _target;
      if (!isSettledFor(raw) && !settleAcross(raw, trial)) return true;
      const double bound = _offset.Length() + noise() + std::sqrt(kPoleRatio) * offPole * std::abs(turn[1 - j]);
      if (offset.Length() <= bound && aimOffPole(*_spare, j, found.inward) > aim) {
        accept(trial, offset);
        return true;
      }
    }
    Move straight{{}, Kind::Turn, j};
    straight.inward = found.inward;
    straight.by[j] =
        stepOff((j == 0 ? _at->uDeriv() : _at->vDeriv()) * static_cast<double>(found.inward), j, found.inward);
    _leavingPole = true;
    const bool moved = (straight.by[j] != 0.0 && stepBy(straight)) || turnToBestOfEdge(j, found.inward, aim);
    _leavingPole = false;
    return moved;
  }

  /// Turns to the best aimed of `kEdgeSamples` even places along the pole on which coordinate `j` lies, if it leads
  /// to the target and better than `aim`. Only an edge of a known range is searched.
  bool turnToBestOfEdge(int j, int inward, double aim) {
    const ParameterLimit& edge = _limits[1 - j];
    if (!(edge.settled && edge.range.isProper())) return false;
    const double offPole = (j == 0 ? _at->uDeriv() : _at->vDeriv()).Length();
    const double bound = _offset.Length() + noise() + std::sqrt(kPoleRatio) * offPole * edge.range.length();
    std::optional<KLOVPoint2D> best;
    double bestAim = std::max(aim, noise());
    for (int k = 0; k <= kEdgeSamples; ++k) {
      KLOVPoint2D at = _uv;
      at[1 - j] = edge.range.locate(static_cast<double>(k) / kEdgeSamples);
      const KLOVPoint3D offset = _frameAt(at, *_spare) - _target;
      const double sampleAim = aimOffPole(*_spare, j, inward);
      if (offset.Length() <= bound && sampleAim > bestAim) {
        best = at;
        bestAim = sampleAim;
      }
    }
    if (!best) return false;
    // Kept in the current turn, where the edge repeats.
    const KLOVPoint2D trial = confine(inTurnRoundPole(*best, _uv));
    accept(trial, _frameAt(trial, *_spare) - _target);
    return true;
  }

  /// Where no direction off the pole on which coordinate `j` lies leads to the target to first order and the distance
  /// does not curve down along the one here, it may elsewhere along the edge, as off the pole of an ellipsoid where the
  /// pole is a saddle: turns to the one of `kEdgeSamples` even places along the edge where it curves down the most for
  /// the length of the direction, if any. Only an edge of a known range is searched.
  bool turnToCurvingDown(int j) {
    const ParameterLimit& edge = _limits[1 - j];
    if (!(edge.settled && edge.range.isProper())) return false;
    const double offPole = (j == 0 ? _at->uDeriv() : _at->vDeriv()).Length();
    const double bound = _offset.Length() + noise() + std::sqrt(kPoleRatio) * offPole * edge.range.length();
    std::optional<KLOVPoint2D> best;
    double steepest = 0.0;
    for (int k = 0; k < kEdgeSamples; ++k) {
      KLOVPoint2D at = _uv;
      at[1 - j] = edge.range.locate((k + 0.5) / kEdgeSamples);
      const KLOVPoint3D offset = _frameAt(at, *_spare) - _target;
      if (!(offset.Length() <= bound && curvesDownOff(*_spare, j))) continue;
      const KLOVPoint3D& off = j == 0 ? _spare->uDeriv() : _spare->vDeriv();
      const double curving =
          1.0 + offset * (j == 0 ? _spare->derivative(2, 0) : _spare->derivative(0, 2)) / (off * off);
      if (curving < steepest) {
        best = at;
        steepest = curving;
      }
    }
    if (!best) return false;
    const KLOVPoint2D trial = confine(inTurnRoundPole(*best, _uv));
    accept(trial, _frameAt(trial, *_spare) - _target);
    return true;
  }

  /// A turn round a pole leaves the point where it is, and only readies the step off it. Yet the point there is
  /// evaluated with an error of its own, which a turn may show: as far as a tangent short enough to count for a pole's
  /// would move it, beyond `distance`.
  bool turnRoundPole(const Move& found, const KLOVPoint2D& move, double distance) {
    if (found.kind != Kind::Turn) return false;
    const int j = found.offPole;
    const double offPole = (j == 0 ? _at->uDeriv() : _at->vDeriv()).Length();
    const bool turns = move[0] != 0.0 || move[1] != 0.0;
    return (turns && tryTurn(move, distance + std::sqrt(kPoleRatio) * offPole * std::abs(move[1 - j]))) ||
           aimRoundPole(found);
  }

  /// A move cut off at a bound keeps its direction only within the range, and its halvings approach the edge by half
  /// the gap each step: once the gap is too narrow for a gain to show, each coordinate that `crossed` a side of its
  /// range is held there, and the others slide along the edge. Says whether any is newly held.
  bool holdAt(const std::array<int, 2>& crossed) {
    bool holds = false;
    for (int i = 0; i < 2; ++i) {
      if (crossed[i] == 0 || _held[i] == crossed[i]) continue;
      _held[i] = crossed[i];
      holds = true;
    }
    return holds;
  }

  /// Tries a move that keeps the point where it is, to rounding, and takes it unless it comes farther than `bound`.
  bool tryTurn(const KLOVPoint2D& move, double bound) {
    const KLOVPoint2D raw = inTurnRoundPole(_uv + withinHalfTurn(move), _uv);
    const KLOVPoint2D trial = confine(raw);
    if (!trial.IsFinite() || (trial[0] == _uv[0] && trial[1] == _uv[1])) return false;
    const KLOVPoint3D offset = _frameAt(trial, *_spare) - _target;
    if (!isSettledFor(raw) && !settleAcross(raw, trial)) return true;
    if (!(offset.Length() <= bound)) return false;
    accept(trial, offset);
    return true;
  }

  void accept(const KLOVPoint2D& uv, const KLOVPoint3D& offset) {
    for (int i = 0; i < 2; ++i) {
      if (uv[i] != _uv[i]) _held[i] = 0;
    }
    _uv = uv;
    _offset = offset;
    std::swap(_at, _spare);
  }

  const Evaluate& _frameAt;
  const Gk_BaseSurface3& _surface;
  const KLOVPoint3D& _target;
  ParameterLimits _limits;
  Turn _turn;
  Gk_Flat3* _at;  ///< At `_uv`.
  Gk_Flat3* _spare;
  KLOVPoint2D _uv;
  KLOVPoint3D _offset;  ///< From the target to the surface at `_uv`.
  double _startDistance = 0.0;
  double _stretch = 1.0;  ///< Of the next step along a coordinate without a minimum.
  /// For each coordinate, the side of its range on which it counts as on the bound although it lies a little inside.
  std::array<int, 2> _held{0, 0};
  double _trustedReach = std::numeric_limits<double>::infinity();  ///< Of the last step taken on trust.
  bool _leavingPole = false;                                       ///< While the step straight off a pole is tried.
};

template <class Evaluate>
KLOVPoint2D descend(const Evaluate& frameAt, const Gk_BaseSurface3& surface, const KLOVPoint3D& p, Gk_Flat3* frame,
                    const KLOVPoint2D& guess, const ParameterLimits& limits, Turn turn) {
  // The caller's frame, where there is one, serves as one of the two.
  Gk_Flat3 own(kNewtonFrameSize);
  std::optional<Gk_Flat3> other;
  if (frame && frame->size() != kNewtonFrameSize) *frame = Gk_Flat3(kNewtonFrameSize);
  Gk_Flat3& second = frame ? *frame : other.emplace(kNewtonFrameSize);
  Descent<Evaluate> descent(frameAt, surface, p, limits, turn, own, second);
  const KLOVPoint2D uv = descent.run(guess);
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
  const bool closes = surface.isAnalytic();
  ParameterLimits limits;
  for (int i = 0; i < 2; ++i) {
    if (ranges[i].isProper()) limits[i] = {ranges[i], closes, closes};
  }
  if (dynamic_cast<const Gk_Ellipsoid3*>(&surface)) limits[1] = {Gk_Ellipsoid3::latitudes(), false, true, false, true};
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
