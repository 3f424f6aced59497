#pragma once

#include <functional>
#include <limits>
#include <span>

#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_surfnewton.h"

namespace klov::detail {

/// Looks for the point of a surface that is nearest to a target, by Newton's iteration from one start after another.
/// Of two points that are equally near it keeps the earlier one, and once it has hit the target it tries no more.
class SurfaceSearch {
 public:
  /// Makes a start of one parameter by choosing the best value of the other.
  using StartAt = std::function<KLOVPoint2D(double)>;

  SurfaceSearch(const Gk_BaseSurface3& surface, const KLOVPoint3D& target, const ParameterLimits& limits = {})
      : _surface(surface), _target(target), _limits(limits) {}

  bool hasHit() const { return _distance <= _rounding; }
  const KLOVPoint2D& best() const { return _best; }

  void descendFrom(const KLOVPoint2D& start);

  /// Samples the curve that the starts trace on the surface at the increasing `parameters`, keeps halving the stretches
  /// that may come nearer than the best point so far, and descends from every sample that does.
  void scan(std::span<const double> parameters, const StartAt& startAt);

  /// The same for evenly spaced parameters; nothing if `range` is not proper.
  void scan(const Gk_Domain& range, const StartAt& startAt);

  /// `best()`, where a frame is filled as `invertNewton` fills it.
  KLOVPoint2D finish(Gk_Flat3* frame) const;

 private:
  bool isNearer(double distance) const { return distance < _distance - _rounding; }

  const Gk_BaseSurface3& _surface;
  KLOVPoint3D _target;
  ParameterLimits _limits;
  KLOVPoint2D _best;
  double _distance = std::numeric_limits<double>::infinity();
  double _rounding = 0.0;  ///< Distances that differ by no more than this count as equal.
};

/// Into how many steps a scan divides a range at least.
inline constexpr int kScanSteps = 32;

}  // namespace klov::detail
