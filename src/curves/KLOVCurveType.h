#pragma once

#include "core/KLOVGeometryExport.h"

/// The kind of a curve.
class KLOV_GEOMETRY_API KLOVCurveType {
 public:
  enum Enum : int {
    Unknown = 0,
    Line = 1,
    Ellipse = 2,  ///< Circles too.
    BSpline = 4,
    Intersection = 5,
    SPCurve = 6,  ///< A surface with a curve in its parameter plane.
  };

  Enum getType() const { return _type; }

 protected:
  void setType(Enum type) { _type = type; }

 private:
  Enum _type = Unknown;
};
