#pragma once

#include <array>
#include <optional>

#include "base/KLOVBox.h"
#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVResult.h"
#include "base/KLOVStreamFormatter.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "framework/KLOVIdentifier.h"

class Gk_Surface3;
class KLOVCurve3D;
using Gk_Surface3Handle = KLOVHandle<Gk_Surface3>;
using KLOVCurve3DHandle = KLOVHandle<KLOVCurve3D>;

enum class KLOVConstRadiusRBBlendType : int { Convex = 0, Concave = 1, Unknown = 2 };

/// The blend that a ball of constant radius sweeps as it rolls between two surfaces, its centre on the spine. It is a
/// record that a translator fills in and reads back; nothing here evaluates it.
///
/// Copies share the surfaces and the spine. Any number of threads may read one record. It is destroyed through its own
/// type.
class KLOV_GEOMETRY_API KLOVConstRadiusRBBlendDef {
 public:
  KLOVConstRadiusRBBlendDef() = default;

  /// `radii` holds two numbers, one a support surface.
  KLOVConstRadiusRBBlendDef(const Gk_Surface3Handle& first, const Gk_Surface3Handle& second,
                            const KLOVCurve3DHandle& spine, const double* radii, KLOVConstRadiusRBBlendType type);

  const Gk_Surface3Handle& FirstSupportSurface() const { return _first; }
  const Gk_Surface3Handle& SecondSupportSurface() const { return _second; }
  const KLOVCurve3DHandle& GetSpineCurve() const { return _spine; }
  KLOVConstRadiusRBBlendType GetType() const { return _type; }

  /// Writes two numbers.
  void GetRadii(double* radii) const;

  void SetSpineExtents(const KLOVPoint3D& start, const KLOVPoint3D& end) { _spineExtents = {start, end}; }

  /// Fails, and writes nothing, until the extents are set.
  KLOVResult GetSpineExtents(KLOVPoint3D& start, KLOVPoint3D& end) const;

  /// Succeeds and leaves `box` as it is.
  virtual KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const;

  /// Neither does anything.
  void Apply(const KLOVMorph3D&) {}
  void Dump(KLOVStreamFormatter&) const {}

 private:
  Gk_Surface3Handle _first;
  Gk_Surface3Handle _second;
  KLOVCurve3DHandle _spine;
  std::array<double, 2> _radii{};
  KLOVConstRadiusRBBlendType _type = KLOVConstRadiusRBBlendType::Unknown;
  std::optional<std::array<KLOVPoint3D, 2>> _spineExtents;
};

/// A blend known only by the identifier of a fillet surface that another representation owns.
class KLOV_GEOMETRY_API KLOVConstRadiusRBBlendDefFromFillet {
 public:
  KLOVConstRadiusRBBlendDefFromFillet() = default;
  explicit KLOVConstRadiusRBBlendDefFromFillet(const KLOVIdentifier& fillet) : _fillet(fillet) {}

  KLOVResult GetSurface(KLOVIdentifier& fillet) const {
    fillet = _fillet;
    return KLOVResult::Success;
  }

 private:
  KLOVIdentifier _fillet;
};
