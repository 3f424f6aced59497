#pragma once

#include <cstdint>

#include "bspline/gk_bilinmap.h"
#include "core/KLOVRegistry.h"
#include "surfaces/gk_basesurf.h"

class Gk_Surface3;
class KLOVGeometryExporter;
struct KLOVIdentifier;

using Gk_Surface3Handle = KLOVHandle<Gk_Surface3>;

/// The surface of a face: a shared base surface, a map from its parameters to the face's, and a sense. All operations
/// take and give face parameters.
///
/// A process-wide registry finds the face of a base by the base's persistent identifier, as it was when the face was
/// made. It holds no reference: a face lives by its callers' handles and leaves the registry when the last one lets go,
/// after which `Get` of its identifier returns null. `Create` and `Get` raise no count: a new face comes back with
/// count 0, for the caller to take into a handle (one that no handle takes is never freed), and a face that was found
/// with its count unchanged. Any thread may call the static operations.
///
/// Take a new face into a handle at once, or use `CreateHandle`: until a handle holds it, whatever takes a handle on it
/// and lets go frees it, on the caller's own thread too. The library's own constructions on a base leave such a face
/// alone (see `CreateAsIs`). A face that another thread may release is used only while a handle holds it. `Create` for
/// a base whose face another thread may be letting go is therefore a race: the face can die before the caller takes
/// its handle. On threads, use `CreateHandle`, which takes the handle under the registry's lock.
class KLOV_GEOMETRY_API Gk_Surface3 : public Gk_BaseSurface3 {
 public:
  /// The face of `base`, for the caller to take into a handle. If it has one already, `forward` and `map` are ignored.
  /// A null base is a failed check and gives null. Threads that ask at once for the face of a base that keeps its faces
  /// in a map of its own get the one that the map keeps; a map that keeps none leaves each caller a face of its own.
  static Gk_Surface3* Create(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map);

  /// What `Create` gives, held by a handle that is taken before any other thread can let go of the face.
  static Gk_Surface3Handle CreateHandle(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map);

  /// A face of `base` that is forward and in the base's own parameters, whatever else of the base is registered: the
  /// registered face if it is such a face over `base` itself and a handle holds it, else a new one that is registered
  /// if the base had none, and otherwise not. A face that `Create` has handed out and that no handle holds yet is left
  /// as it is, count and all. A registered face handed in as `base` comes back itself. Geometry built on a base wraps
  /// it so. A null base is a failed check and gives null.
  static Gk_Surface3Handle CreateAsIs(const Gk_BaseSurface3Handle& base);

  /// The face registered under `id`, or null. Takes no reference.
  static Gk_Surface3* Get(std::uint64_t id);

  /// Empties the registry and leaves the faces alive.
  static void ReleaseIdToSurfaceMap();

  Gk_Surface3& operator=(const Gk_Surface3&) = delete;

  /// The last reference takes the face out of the registry under the registry's lock, so that no lookup finds it dying.
  void LowerReference() override;

  /// Names this face for `exporter`, which finds it again through `Get`.
  void GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& out) const;

  /// A registered face over a clone of the base; `clone` gives one that is not registered. Both are empty if the base
  /// cannot be cloned.
  Gk_Surface3Handle Copy() const;
  Gk_BaseSurface3Handle clone() const override;

  /// Never null.
  const Gk_BaseSurface3Handle& getBase() const { return _base; }
  const Gk_BiLinMap& getMap() const { return _map; }

  /// False if the face's normal is opposite to Su × Sv.
  bool GetFaceSense() const { return _forward; }
  void SetFaceSense(bool forward) { _forward = forward; }
  bool isForward() const { return _forward == _base->IsRightHandedUV(); }

  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override;
  bool isAnalytic() const override;

  /// The frame's normal follows the sense after `eval` and `invertNewton`, but not after `invert`.
  KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const override;
  KLOVPoint2D invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const override;

  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  using Gk_BaseSurface3::bspline;
  KLOVBSplineNetDef3D bspline(const Gk_ApproxInfo* info, Gk_SurfApproxInfoHandle* record) const override;
  KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const override;

  /// Transforms the shared base.
  void apply(const KLOVMorph3D& morph) override;

  /// Adds the map and the sense to the visitor's, then shows it the base.
  void traverse(Gk_SurfaceCallback3* callback) const override;

  KLOVSnapper3D* getSnapper() const override;
  bool snapToPoint(const KLOVPoint3D& p, KLOVPoint2D& uv) override;
  KLOVDynamicArray<Gk_SurfacePole> getPoles() const override;

  /// The map has no text form, so a dump reports a failed check where it would stand.
  void dump(KLOVStreamFormatter& out) const override;

  /// The base's answers, in the base's parameters.
  std::uint64_t GetPersistentIdentifier() const override;
  Gk_Span GetSpan() const override;
  Gk_Span getSpanForAllFaces() const override;

 protected:
  /// Not registered.
  Gk_Surface3(const Gk_Surface3& other);

 private:
  using Registry = klov::detail::Registry<Gk_Surface3>;

  Gk_Surface3(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map, Registry::Entry entry);

  /// `Create` as `Result`, a plain pointer or a handle; one from the registry is made under its lock.
  template <class Result>
  static Result findOrMake(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map);

  Gk_Span principalSpan() const;
  Gk_Span toBase(const Gk_Span& span) const;
  Gk_Span toFace(Gk_Span span) const;
  KLOVBSplineNetDef3D toFace(KLOVBSplineNetDef3D net) const;

  static Registry _mapIdToSurface;

  Gk_BaseSurface3Handle _base;
  Gk_BiLinMap _map;
  bool _forward;
  bool _isMapped;          ///< Most faces have the identity map, and evaluate without it.
  Registry::Entry _entry;  ///< Empty for a clone, or a face kept in a native map: no lookup of the registry reaches it.
  /// For a face that `CreateAsIs` made beside a registered face of another sense or map: that face, kept alive so that
  /// the base's identifier, which an exporter reports for what is built on this face, goes on naming a face.
  Gk_Surface3Handle _named;
};
