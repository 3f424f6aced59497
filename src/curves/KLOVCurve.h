#pragma once

#include <cstdint>

#include "core/KLOVRegistry.h"
#include "curves/KLOVBaseCurve.h"

class KLOVGeometryExporter;
struct KLOVIdentifier;

namespace klov::detail {

/// A base curve seen through an affine map of its parameter. Parameters, domains, derivatives and B-spline forms are
/// all in the shared curve's own parameter, with one exception: `getDomain` is the base curve's, unmapped.
///
/// The clone of a curve that cannot be cloned has no base. It is not `isDefined()`, and a query on it reports a failed
/// check and gives a neutral result. So does an inversion whose parameter is not finite, as under a map of scale 0.
template <int N>
class SharedCurve : public BaseCurveOf<N> {
 public:
  using Point = PointOf<N>;
  using Derivatives = CurveDerivativesOf<N>;
  using BaseHandle = KLOVHandle<BaseCurveOf<N>>;
  using BaseCurveOf<N>::bspline;

  SharedCurve& operator=(const SharedCurve&) = delete;

  const BaseHandle& getBase() const { return _base; }
  const Gk_LinMap& getMap() const { return _map; }

  /// Turns the map m into s ↦ m(−s).
  void negate() { _map.negate(); }
  bool isNegate() const { return _map.isNegate(); }

  bool isDefined() const override;
  Point eval(double s, Derivatives* derivatives) const override;
  double invert(const Point& point, Derivatives* derivatives) const override;
  double invertNewton(const Point& point, Derivatives* derivatives, double start) const override;
  bool snapToPoint(const Point& point, double s) override;
  double length(const Gk_Domain& domain) const override;
  Gk_Domain principalRange() const override;
  void apply(const KLOVMorph<N>& morph) override;
  KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox<N>& box) const override;
  BSplineDefOf<N> bspline(const Gk_Domain& domain, double tolerance, double* error) const override;
  Gk_Domain getDomain() const override;

  /// Hands the map to the visitor, then the visitor to the base curve.
  void traverse(CurveCallbackOf<N>* callback) const override;

  Snapper<N>* getSnapper() const override;
  void dump(KLOVStreamFormatter& out) const override;

  /// The base curve's.
  std::uint64_t GetPersistentIdentifier() const override;

 protected:
  SharedCurve(const BaseHandle& base, const Gk_LinMap& map) : _base(base), _map(map) {}
  SharedCurve(const SharedCurve&) = default;

  bool checkBase() const { return check(_base.get() != nullptr); }

  /// An independent copy of a B-spline form of the base curve, in the shared curve's own parameter.
  BSplineDefOf<N> toOwn(const BSplineDefOf<N>& def) const;

  BaseHandle _base;
  Gk_LinMap _map;

 private:
  double toBase(double s) const { return N == 3 ? _map.apply(s) : _map.invert(s); }
  double toOwn(double t) const;
  Gk_Domain toBase(Gk_Domain domain) const { return domain.apply(N == 3 ? _map : _map.inverse()); }
  Gk_LinMap mapToOwn() const { return N == 3 ? _map.inverse() : _map; }
  void reexpress(Derivatives* derivatives) const;
};

extern template class KLOV_GEOMETRY_API SharedCurve<2>;
extern template class KLOV_GEOMETRY_API SharedCurve<3>;

}  // namespace klov::detail

/// The curve in space that callers hold: its point at s is the base curve's at map(s). It is registered under the base
/// curve's persistent identifier, as it was when the curve was made, for as long as it lives.
///
/// The registry holds no reference, and `Create` and `Get` hand out a plain pointer without raising its count: a new
/// curve comes back with count 0, for the caller to take into a handle (one that no handle takes is never freed), and a
/// curve that was found with its count unchanged. When its last handle lets go, the curve leaves the registry and `Get`
/// of its identifier returns null. Any thread may call the static operations.
///
/// Take a new curve into a handle at once, or use `CreateHandle`: until a handle holds it, whatever takes a handle on
/// it and lets go frees it, on the caller's own thread too. The library's own constructions on a base curve leave such
/// a curve alone (see `CreateAsIs`). A curve that another thread may release is used only while a handle holds it.
/// `Create` for a base whose curve another thread may be letting go is therefore a race: the curve can die before the
/// caller takes its handle. On threads, use `CreateHandle`, which takes the handle under the registry's lock.
class KLOV_GEOMETRY_API KLOVCurve3D : public klov::detail::SharedCurve<3> {
 public:
  using SharedCurve::bspline;

  /// The curve registered for `base`; if there is none, a new one with `map`, or for a null `map` with the base curve's
  /// `GetParamMap()`. An empty handle is a failed check and gives null.
  static KLOVCurve3D* Create(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map);

  /// What `Create` gives, held by a handle that is taken before any other thread can let go of the curve.
  static KLOVCurve3DHandle CreateHandle(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map);

  /// A shared curve of `base` in the base's own parameters (its `GetParamMap()`), whatever else of the base is
  /// registered: the registered curve if it is such a curve over `base` itself and a handle holds it, else a new one
  /// that is registered if the base had none, and otherwise not. A curve that `Create` has handed out and that no
  /// handle holds yet is left as it is, count and all. A registered curve handed in as `base` comes back itself.
  /// Surfaces built on a profile wrap it so. An empty handle is a failed check and gives null.
  static KLOVCurve3DHandle CreateAsIs(const KLOVBaseCurve3DHandle& base);

  /// Always a new curve, which is not registered.
  static KLOVCurve3D* CreateNotShared(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map);

  /// Null if nothing is registered under `id`; curves in a native map are not found.
  static KLOVCurve3D* Get(std::uint64_t id);

  /// Forgets every registered curve and leaves them alive.
  static void ReleaseIdToCurveMap();

  /// The last reference on a registered curve takes it out of the registry under the registry's lock, so that no
  /// lookup finds it dying.
  void LowerReference() override;

  /// Over a clone of the base curve, with the same map: `Copy` is registered, `clone` is not.
  KLOVCurve3DHandle Copy() const;
  KLOVBaseCurve3DHandle clone() const override;

  KLOVCurveType::Enum GetKLOVCurveType() const override;
  bool GetParamScale(double& scale) const override;
  bool GetParamShift(double& shift) const override;
  KLOVResult GetLimits(KLOVPoint& start, KLOVPoint3D& end) const override;

  /// Transforms the base curve so that the point at every parameter becomes the image of what it was. A map that is
  /// the base curve's `GetParamMap()` becomes the base curve's new one; any other map, a negation included, is carried
  /// across what the morph does to the base curve's parameter.
  void apply(const KLOVMorph3D& morph) override;

  KLOVBSplineDef3D bspline(double tolerance, double* error) const override;

  /// Goes to the base curve unmapped.
  void SetDomain(const Gk_Domain& domain) override;

  /// What `bspline` would give after `negate()`.
  KLOVBSplineDef3D GetReversedBspline(const Gk_Domain& domain, double tolerance) const;

  /// Names this curve to `exporter`, with the class name `name`, or "KLOVCurve3D" if that is null.
  void GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& identifier, const char* name = nullptr);

 private:
  using Registry = klov::detail::Registry<KLOVCurve3D>;

  KLOVCurve3D(const KLOVBaseCurve3DHandle& base, Gk_LinMap map, Registry::Entry entry)
      : SharedCurve(base, map), _entry(entry) {}
  KLOVCurve3D(const KLOVCurve3D& other) : SharedCurve(other) {}

  /// `Create` as `Result`, a plain pointer or a handle, made under the registry's lock. With `isHeldOnly`, a registered
  /// curve that no handle holds yet is left to whoever `Create` handed it to, and the result is empty.
  template <class Result>
  static Result findOrMake(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map, bool isHeldOnly = false);

  static Registry _mapIdToCurve;

  /// Empty for a curve that no lookup of the registry reaches: one that is not shared, or kept in a native map.
  Registry::Entry _entry;
  /// For a curve that `CreateAsIs` made beside a registered curve with another map: that curve, kept alive so that the
  /// base's identifier, which an exporter reports for what is built on this curve, goes on naming a curve.
  KLOVCurve3DHandle _named;
};

/// The curve in a parameter plane that callers hold. Its map runs the other way than in space: its point at map(t) is
/// the base curve's at t. Registration, lifetime and threads are as for `KLOVCurve3D`, in a registry of its own.
class KLOV_GEOMETRY_API KLOVCurve2D : public klov::detail::SharedCurve<2> {
 public:
  static KLOVCurve2D* Create(const KLOVBaseCurve2DHandle& base, Gk_LinMap map);

  /// What `Create` gives, held by a handle that is taken before any other thread can let go of the curve.
  static KLOVCurve2DHandle CreateHandle(const KLOVBaseCurve2DHandle& base, Gk_LinMap map);

  static KLOVCurve2D* Get(std::uint64_t id);
  static void ReleaseIdToPCurveMap();

  void LowerReference() override;

  /// Over a clone of the base curve, with the same map: `Copy` is registered, `clone` is not.
  KLOVCurve2DHandle Copy() const;
  KLOVBaseCurve2DHandle clone() const override;

  /// Names this curve to `exporter`, with the class name "KLOVCurve2D".
  void GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& identifier);

 private:
  using Registry = klov::detail::Registry<KLOVCurve2D>;

  KLOVCurve2D(const KLOVBaseCurve2DHandle& base, Gk_LinMap map, Registry::Entry entry = {})
      : SharedCurve(base, map), _entry(entry) {}
  KLOVCurve2D(const KLOVCurve2D& other) : SharedCurve(other) {}

  template <class Result>
  static Result findOrMake(const KLOVBaseCurve2DHandle& base, Gk_LinMap map);

  // The default clone wraps what it rebuilds in an unregistered curve that keeps the maps it saw.
  friend class KLOVBaseCurve2D;

  static Registry _mapIdToPCurve;

  /// Empty for a clone, which no lookup of the registry reaches.
  Registry::Entry _entry;
};
