#pragma once

#include <cmath>

#include "base/KLOVBaseExport.h"
#include "base/gk_def.h"
#include "base/gk_linmap.h"

/// A parameter interval with the tolerance of its ends.
///
/// A default domain is *unset*: it reads as [0, 0], is degenerate and not finite, and contains nothing. The ends are
/// stored as given, so a domain with low > high contains nothing either.
class KLOV_BASE_API Gk_Domain {
 public:
  enum EndCondition { Unset = 0, Bounded = 1 };

  Gk_Domain() = default;
  Gk_Domain(double low, double high, double tolerance = Gk_Def::FuzzKnot)
      : _endCondition(Bounded), _low(low), _high(high), _tolerance(tolerance) {}
  Gk_Domain(EndCondition endCondition, double low, double high, double tolerance)
      : _endCondition(endCondition), _low(isSet() ? low : 0.0), _high(isSet() ? high : 0.0), _tolerance(tolerance) {}

  EndCondition endCondition() const { return _endCondition; }
  double low() const { return _low; }
  double high() const { return _high; }
  double tolerance() const { return _tolerance; }
  double length() const { return _high - _low; }

  bool isSet() const { return _endCondition != Unset; }
  bool isFinite() const { return isSet() && std::isfinite(_low) && std::isfinite(_high); }

  /// Whether the ends coincide within the tolerance.
  bool isDegenerate() const { return std::abs(length()) <= _tolerance; }

  /// Whether there is something to work on: a finite length above the tolerance.
  bool isProper() const { return std::isfinite(length()) && length() > _tolerance && length() > 0.0; }

  bool isLow(double x) const { return isSet() && std::abs(x - _low) <= _tolerance; }
  bool isHigh(double x) const { return isSet() && std::abs(x - _high) <= _tolerance; }
  bool isBoundary(double x) const { return isLow(x) || isHigh(x); }
  bool isBelow(double x) const { return x < _low - _tolerance; }
  bool isAbove(double x) const { return x > _high + _tolerance; }
  bool isContained(double x) const {
    return isSet() && _low <= _high && _low - _tolerance <= x && x <= _high + _tolerance;
  }
  bool isInside(double x) const { return isContained(x) && !isBoundary(x); }

  /// Whether this domain contains `other`, and whether it does so without touching its own boundary.
  bool isContained(const Gk_Domain& other) const;
  bool isInside(const Gk_Domain& other) const;

  /// Whether the ends agree within `tol`, or within the domain's own tolerance if `tol` is negative.
  bool isSame(const Gk_Domain& other, double tol = -1.0) const;

  /// The parameter at `fraction` of the way: exactly low at 0 and exactly high at 1.
  double locate(double fraction) const {
    return fraction == 0.0 ? _low : fraction == 1.0 ? _high : _low + fraction * length();
  }

  /// `x` clamped into the interval; `x` itself for an unset domain.
  double stick(double x) const { return !isSet() ? x : x < _low ? _low : x > _high ? _high : x; }

  /// `x` if it is contained, else `x` shifted into the interval by whole lengths; `x` where there is no period.
  double principalParam(double x) const;

  /// The map that takes this domain's ends to those of `other`; only a shift if this domain has no length.
  Gk_LinMap mapTo(const Gk_Domain& other) const;

  /// The common part; unset if there is none.
  Gk_Domain intersection(const Gk_Domain& other) const;

  /// [−high, −low].
  Gk_Domain operator-() const;

  /// Maps both ends and keeps their order and the tolerance. An unset domain stays unset.
  Gk_Domain& apply(const Gk_LinMap& map);

  /// Grows to hold the argument and says whether that changed anything.
  bool extend(double x);
  bool extend(const Gk_Domain& other);

 private:
  EndCondition _endCondition = Unset;
  double _low = 0.0;
  double _high = 0.0;
  double _tolerance = Gk_Def::FuzzKnot;
};
