#pragma once

#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_linmap.h"
#include "core/KLOVGeometryExport.h"

/// One output coordinate as an affine function of u and v. Coefficients compare within `Gk_Def::FuzzReal`.
class KLOV_GEOMETRY_API Gk_LinMapExt {
 public:
  /// The row that gives u, or v, unchanged.
  explicit Gk_LinMapExt(bool isU = true) : Gk_LinMapExt(Gk_LinMap(), isU) {}
  Gk_LinMapExt(double uSlope, double vSlope, double abscissa) : _uSlope(uSlope), _vSlope(vSlope), _abscissa(abscissa) {}

  /// The row that applies `map` to u, or to v.
  Gk_LinMapExt(const Gk_LinMap& map, bool isU)
      : Gk_LinMapExt(isU ? map.scale() : 0.0, isU ? 0.0 : map.scale(), map.shift()) {}

  double uSlope() const { return _uSlope; }
  double vSlope() const { return _vSlope; }
  double abscissa() const { return _abscissa; }

  double apply(const KLOVPoint2D& uv) const { return _uSlope * uv[0] + _vSlope * uv[1] + _abscissa; }

  Gk_LinMap getUMap() const { return {_uSlope, _abscissa}; }
  Gk_LinMap getVMap() const { return {_vSlope, _abscissa}; }

  /// Whether the row depends on u alone, or on v alone.
  bool isUMap() const;
  bool isVMap() const;

  bool operator==(const Gk_LinMapExt& other) const;

 private:
  double _uSlope;
  double _vSlope;
  double _abscissa;
};

/// An affine map of the (u, v) plane. The library uses *straight* maps, which keep u and v apart, and *crossed* ones,
/// which exchange them. A singular map is a failed check wherever it would have to be inverted.
class KLOV_GEOMETRY_API Gk_BiLinMap {
 public:
  /// The identity.
  Gk_BiLinMap() : _uRow(true), _vRow(false) {}

  /// u′ = uMap(u) and v′ = vMap(v); if `cross`, u′ = uMap(v) and v′ = vMap(u).
  Gk_BiLinMap(const Gk_LinMap& uMap, const Gk_LinMap& vMap, bool cross) : _uRow(uMap, !cross), _vRow(vMap, cross) {}
  Gk_BiLinMap(const Gk_LinMapExt& uRow, const Gk_LinMapExt& vRow) : _uRow(uRow), _vRow(vRow) {}

  bool operator==(const Gk_BiLinMap&) const = default;

  /// The rows that give u′ and v′.
  const Gk_LinMapExt& getUMap() const { return _uRow; }
  const Gk_LinMapExt& getVMap() const { return _vRow; }

  /// The one-parameter maps that act on u and on v, whichever coordinate they give.
  Gk_LinMap getLinUMap() const { return (isCross() ? _vRow : _uRow).getUMap(); }
  Gk_LinMap getLinVMap() const { return (isCross() ? _uRow : _vRow).getVMap(); }

  KLOVPoint2D apply(const KLOVPoint2D& uv) const { return {_uRow.apply(uv), _vRow.apply(uv)}; }
  KLOVPoint2D invert(const KLOVPoint2D& mapped) const;
  Gk_BiLinMap inverse() const;

  /// Becomes this ∘ other (`other` runs first), or with `afterThis` other ∘ this.
  Gk_BiLinMap& compose(const Gk_BiLinMap& other, bool afterThis);

  /// A map that is neither straight nor crossed is a failed check and counts as straight.
  bool isCross() const;

  /// Whether the map keeps the plane's orientation.
  bool isForward() const { return checkedDeterminant() > 0.0; }

 private:
  double checkedDeterminant() const;

  Gk_LinMapExt _uRow;
  Gk_LinMapExt _vRow;
};

/// Not provided: reports a failed check and writes nothing.
KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_BiLinMap& map);
