#pragma once

#include "surfaces/gk_basesurf.h"
#include "surfaces/gk_surface.h"

/// A face surface and a signed distance along its normal, as a value. Copies share the face with all its other holders.
/// A definition is destroyed through its own type.
///
/// Without a reference, whatever needs one reports a failed check and gives a neutral result.
class KLOV_GEOMETRY_API Gk_OffsetSurface3Def {
 public:
  Gk_OffsetSurface3Def() = default;

  /// The same reference, `distance` further on.
  Gk_OffsetSurface3Def(const Gk_OffsetSurface3Def& other, double distance)
      : _reference(other._reference), _offset(other._offset + distance) {}

  /// Offsets `base` along its own normal, in its own parameters, whatever faces of it are registered: the reference is
  /// `Gk_Surface3::CreateAsIs(base)`, which names the base to an exporter all the same.
  Gk_OffsetSurface3Def(const Gk_BaseSurface3Handle& base, double distance);
  Gk_OffsetSurface3Def(const Gk_Surface3Handle& face, double distance) : _reference(face), _offset(distance) {}

  const Gk_Surface3Handle& ReferenceSurface() const { return _reference; }

  /// The surface inside the reference, without the reference's map and sense.
  const Gk_BaseSurface3Handle& baseSurface() const;

  double offset() const { return _offset; }

  /// Transforms the reference for all its holders and scales the distance. Where that turns the reference's normal
  /// round, as a mirror may, the distance changes sign, so that the offset is the image of what it was.
  void apply(const KLOVMorph3D& morph);

  /// A definition alone has no box: it empties `box` and succeeds.
  virtual KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const;

  void dump(KLOVStreamFormatter& out) const;

 private:
  Gk_Surface3Handle _reference;
  double _offset = 0.0;
};

/// The surface F(u, v) + d·N(u, v) of a face F with unit normal N, in the face's parameters.
class KLOV_GEOMETRY_API Gk_OffsetSurface3 : public Gk_BaseSurface3, public Gk_OffsetSurface3Def {
 public:
  Gk_OffsetSurface3() = default;
  Gk_OffsetSurface3(const Gk_BaseSurface3Handle& base, double distance) : Gk_OffsetSurface3Def(base, distance) {}
  explicit Gk_OffsetSurface3(const Gk_OffsetSurface3Def& def) : Gk_OffsetSurface3Def(def) {}
  Gk_OffsetSurface3(const Gk_OffsetSurface3Def& def, double distance) : Gk_OffsetSurface3Def(def, distance) {}

  /// A new surface that the caller owns and that shares the reference. A clone has a registered reference of its own.
  Gk_BaseSurface3* Copy() const;
  Gk_BaseSurface3Handle clone() const override;

  /// A new registered face, in this surface's parameters, that stands for it over `span`: exactly for a plane, a
  /// sphere, a circular cone and a torus, else as a bicubic net through samples, with no bound on its error. Empty if
  /// the reference shows no such definition. `info` and `record` may be null; the record is left empty.
  Gk_BaseSurface3Handle flatten(const Gk_Span& span, const Gk_ApproxInfo* info, Gk_SurfApproxInfoHandle* record) const;

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override;

  /// The frame holds this surface's point and normal, but the **reference's** derivatives. At a pole the normal is
  /// taken from just inside.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;

  /// Both descend on the offset itself, within its reference's domain, sliding along an edge: there the offset's
  /// nearest point need not lie beside the reference's. `invert` starts at the reference's nearest point and half a
  /// turn from it, and where that does not settle it, at every patch of a B-spline reference that may come nearer and
  /// along every edge of bounds that cut the reference. `invertNewton` is continuous with its guess, as the
  /// interface's is. Where the offset crosses itself other than about an axis, one of its points may invert to another
  /// sheet. `invert` first brings a point more than a million sizes from an offset of a net nearer along its line, as
  /// the net does. A point, guess or distance that is not finite is reported, and answered by the origin of the
  /// parameter plane brought into the reference's domain.
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const override;

  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  /// The net of `flatten`'s surface; nothing is cached.
  using Gk_BaseSurface3::bspline;
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;

  /// The reference's box, grown by the distance.
  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;

  void apply(const KLOVMorph3D& morph) override;
  void traverse(Gk_SurfaceCallback3* callback) const override;

  /// That of the reference, which snaps onto the reference.
  KLOVSnapper3D* getSnapper() const override;

  /// Writes nothing; `Gk_OffsetSurface3Def::dump` writes the definition.
  using Gk_BaseSurface3::dump;
};

using Gk_OffsetSurface3Handle = KLOVHandle<Gk_OffsetSurface3>;
