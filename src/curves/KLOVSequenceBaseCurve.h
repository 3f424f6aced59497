#pragma once

#include <utility>

#include "base/KLOVPoint.h"
#include "base/KLOVReferenceCount.h"
#include "base/gk_domain.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"

/// The two ends of a curve or of a chain, and whether it still runs in its own direction.
class KLOV_GEOMETRY_API Link {
 public:
  virtual ~Link() = default;

  /// The link's own points.
  virtual KLOVPoint* startPt() = 0;
  virtual KLOVPoint* endPt() = 0;

  /// The distance between the ends.
  virtual double length() const = 0;

  /// Swaps the ends and toggles `isForward()`.
  virtual void reverse() = 0;

  /// Each copies a point of the link's dimension; null changes nothing.
  virtual void setStartPt(const KLOVPoint* point) = 0;
  virtual void setEndPt(const KLOVPoint* point) = 0;

  bool isForward() const { return _forward; }
  void setForward(bool forward) { _forward = forward; }

 protected:
  Link() = default;
  Link(const Link&) = default;
  Link& operator=(const Link&) = default;

 private:
  bool _forward = true;
};

namespace klov::detail {

template <int N>
class PointLink : public Link {
 public:
  KLOVPoint* startPt() override { return &_start; }
  KLOVPoint* endPt() override { return &_end; }
  double length() const override { return _start.DistanceTo(_end); }

  void reverse() override {
    setForward(!isForward());
    std::swap(_start, _end);
  }

  void setStartPt(const KLOVPoint* point) override {
    if (point) _start.CopyIn(*point);
  }
  void setEndPt(const KLOVPoint* point) override {
    if (point) _end.CopyIn(*point);
  }

 private:
  PointOf<N> _start;
  PointOf<N> _end;
};

}  // namespace klov::detail

class KLOV_GEOMETRY_API Link2D : public klov::detail::PointLink<2> {};
class KLOV_GEOMETRY_API Link3D : public klov::detail::PointLink<3> {};

/// What `KLOVCurveSequencer` needs of a curve. A caller wraps each of its own curves in one of these.
class KLOV_GEOMETRY_API KLOVSequenceBaseCurve : public KLOVReferenceCount {
 public:
  /// A new `KLOVPoint2D` or `KLOVPoint3D`, which belongs to the caller, or null.
  virtual KLOVPoint* evalPoint(double t) = 0;

  /// Turns the curve round, in place.
  virtual void reverse() = 0;

  /// A new `Link2D` or `Link3D`, as suits the curve, which belongs to the caller.
  virtual Link* createLink() = 0;

  /// The curve starts at the low end.
  virtual Gk_Domain getRange() = 0;
};

using KLOVSequenceBaseCurveHandle = KLOVHandle<KLOVSequenceBaseCurve>;
