#pragma once

#include "base/KLOVPoint.h"
#include "base/gk_def.h"

/// A plain direction in space; the zero vector by default.
class KLOVVector {
 public:
  KLOVVector() = default;
  KLOVVector(double x, double y, double z) : _coordinates(x, y, z) {}
  explicit KLOVVector(const KLOVPoint3D& coordinates) : _coordinates(coordinates) {}

  double& operator[](int i) { return _coordinates[i]; }
  double operator[](int i) const { return _coordinates[i]; }
  const KLOVPoint3D& GetCoords() const { return _coordinates; }

  /// Compares within `Gk_Def::FuzzReal`.
  bool operator==(const KLOVVector& other) const {
    return _coordinates.IsWithinTolerance(other._coordinates, Gk_Def::FuzzReal);
  }

 private:
  KLOVPoint3D _coordinates;
};
