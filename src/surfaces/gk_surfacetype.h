/*
 * Holds a surface kind as one 32-bit number; an enumerator converts to it implicitly, so a visitor
 * can assign one directly, and the default is NoType.
 */
#pragma once

#include <cstdint>

/// The kind of a surface, as a plain value.
class Gk_SurfaceType3 {
 public:
  enum Enum : std::int32_t {
    NoType = 0,
    Plane = 1,
    Cylinder = 2,
    Cone = 3,
    Sphere = 4,
    Ellipsoid = 5,
    Torus = 6,
    Spun = 7,
    Offset = 8,
    Swept = 9,
    BSpline = 10,
    ConstRadiusRBBlend = 11,
    ConstRadiusRBBlendFromFillet = 12,
  };

  Gk_SurfaceType3(Enum type = NoType) : _type(type) {}

  Enum getType() const { return _type; }

 private:
  Enum _type;
};
