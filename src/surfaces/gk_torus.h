#pragma once

#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVEllipse.h"
#include "surfaces/gk_basesurf.h"

/// A torus, as a value: the major circle and the radius of the tube around it.
class KLOV_GEOMETRY_API Gk_Torus3Def {
 public:
  /// A tube wider than the major circle crosses the axis, which cuts it into an inner and an outer part. The type
  /// tells translators which part is meant; the surface always has both.
  enum Type { Ordinary = 0, InnerPart = 1, OuterPart = 2 };

  Gk_Torus3Def() = default;

  /// `isOuter` chooses the type where the minor radius exceeds the major one.
  Gk_Torus3Def(const KLOVEllipseDef3D& circle, double minorRadius, bool isOuter);

  /// The circle starts at `center` + `major`. Here the excess must be more than `Gk_Def::FuzzReal`.
  Gk_Torus3Def(const KLOVPoint3D& center, const KLOVPoint3D& axis, const KLOVPoint3D& major, double minorRadius,
               bool isOuter);

  Gk_Torus3Def(const Gk_Torus3Def&) = default;
  Gk_Torus3Def& operator=(const Gk_Torus3Def&) = default;
  virtual ~Gk_Torus3Def() = default;

  virtual void dump(KLOVStreamFormatter& out) const;

  const KLOVEllipseDef3D& base() const { return _base; }
  double minorRadius() const { return _minorRadius; }
  Type type() const { return _type; }

  /// Keeps the type. A mirror reverses v.
  void apply(const KLOVMorph3D& morph);

 private:
  KLOVEllipseDef3D _base;
  double _minorRadius = 0.0;
  Type _type = Ordinary;
};

/// A torus. u is the angle on the major circle; v is the angle around the tube, from 0 on the outer equator towards
/// the circle's normal. Any number of threads may read it while none calls `apply`.
class KLOV_GEOMETRY_API Gk_Torus3 : public Gk_BaseSurface3, public Gk_Torus3Def {
 public:
  Gk_Torus3() = default;
  explicit Gk_Torus3(const Gk_Torus3Def& definition) : Gk_Torus3Def(definition) {}
  Gk_Torus3(const KLOVPoint3D& center, const KLOVPoint3D& axis, const KLOVPoint3D& major, double minorRadius,
            bool isOuter)
      : Gk_Torus3Def(center, axis, major, minorRadius, isOuter) {}
  Gk_Torus3(const KLOVEllipse3D& circle, double minorRadius, bool isOuter)
      : Gk_Torus3Def(circle.definition(), minorRadius, isOuter) {}

  Gk_BaseSurface3Handle clone() const override;
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::Torus; }
  bool isAnalytic() const override { return true; }
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// Both angles may lie outside their principal ranges.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;

  Gk_Domain uPrincipalRange() const override { return {0.0, KLOV2PI}; }
  Gk_Domain vPrincipalRange() const override { return {0.0, KLOV2PI}; }

  /// An exact net in the parameters of `Gk_NurbsConic`, not in angles. It writes no record.
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  using Gk_BaseSurface3::bspline;

  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;
  void apply(const KLOVMorph3D& morph) override { Gk_Torus3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* callback) const override;
  KLOVSnapper3D* getSnapper() const override { return nullptr; }

  /// The two points where the tube crosses the axis, that on the side of the normal first; none for `Ordinary`.
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;

  /// Writes nothing; `Gk_Torus3Def::dump` writes the definition.
  using Gk_BaseSurface3::dump;
};

using Gk_Torus3Handle = KLOVHandle<Gk_Torus3>;
