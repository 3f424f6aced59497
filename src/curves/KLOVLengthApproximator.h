#pragma once

#include "curves/KLOVCurveCallback.h"
#include "curves/KLOVEllipseDef.h"

/// Measures the arc of a visited circle over a range of angles; a shared curve's map plays no part. Any other curve
/// leaves the length at 0, and one that is no ellipse also reports a failed check.
class KLOV_GEOMETRY_API KLOVLengthApproximator : public KLOVCurveCallback3D {
 public:
  using KLOVCurveCallback3D::doCallback;

  explicit KLOVLengthApproximator(const Gk_Domain& angles) : _angles(angles) {}

  void doCallback(const KLOVEllipseDef3D& def) override;

  double length() const { return _length; }

 private:
  Gk_Domain _angles;
  double _length = 0.0;
};
