/*
 * Answers curve queries by forwarding them to a base curve, taking parameters through an affine
 * map on the way in and bringing results back on the way out. The map runs from own to base
 * parameter in space and from base to own in the plane, so the shared template picks the map or
 * its inverse by N. On top of that, the 3D and 2D classes look curves up by the base's persistent
 * identifier, each in a static registry of its own, and hand releases back to it through
 * LowerReference. Space curves also try a native map first, and rebuild their parameter map when a
 * morph changes the base's.
 */
#include "curves/KLOVCurve.h"

#include <cmath>

using klov::detail::check;

namespace klov::detail {

template <int N>
void SharedCurve<N>::reexpress(Derivatives* derivatives) const {
  // The factor is dt/ds, with t the base parameter and s the shared one. At scale 2, t = 2s in
  // space gives 2 and s = 2t in the plane gives 0.5, so a first derivative of 10 becomes 20 or 5.
  if (derivatives) derivatives->applyRate(N == 3 ? _map.scale() : 1.0 / _map.scale());
}

template <int N>
double SharedCurve<N>::toOwn(double t) const {
  const double s = N == 3 ? _map.invert(t) : _map.apply(t);
  return check(std::isfinite(s)) ? s : 0.0;
}

template <int N>
BSplineDefOf<N> SharedCurve<N>::toOwn(const BSplineDefOf<N>& def) const {
  // The base may hand out its own arrays, and apply() edits them in place.
  BSplineDefOf<N> result = def.Copy();
  result.apply(mapToOwn());
  return result;
}

template <int N>
bool SharedCurve<N>::isDefined() const {
  return _base && _base->isDefined();
}

template <int N>
PointOf<N> SharedCurve<N>::eval(double s, Derivatives* derivatives) const {
  if (!checkBase()) return {};
  const Point point = _base->eval(toBase(s), derivatives);
  reexpress(derivatives);
  return point;
}

template <int N>
double SharedCurve<N>::invert(const Point& point, Derivatives* derivatives) const {
  if (!checkBase()) return 0.0;
  const double t = _base->invert(point, derivatives);
  reexpress(derivatives);
  return toOwn(t);
}

template <int N>
double SharedCurve<N>::invertNewton(const Point& point, Derivatives* derivatives, double start) const {
  if (!checkBase()) return start;
  // The start value arrives in the shared parameter and has to be converted before the search.
  // Under the space map s ↦ 2s + 1, a start of 3 goes in as 7, and a result of 9 comes back as 4.
  const double t = _base->invertNewton(point, derivatives, toBase(start));
  reexpress(derivatives);
  return toOwn(t);
}

template <int N>
bool SharedCurve<N>::snapToPoint(const Point& point, double s) {
  return checkBase() && _base->snapToPoint(point, toBase(s));
}

template <int N>
double SharedCurve<N>::length(const Gk_Domain& domain) const {
  return checkBase() ? _base->length(toBase(domain)) : 0.0;
}

template <int N>
Gk_Domain SharedCurve<N>::principalRange() const {
  return checkBase() ? _base->principalRange().apply(mapToOwn()) : Gk_Domain();
}

template <int N>
void SharedCurve<N>::apply(const KLOVMorph<N>& morph) {
  if (_base) _base->apply(morph);
}

template <int N>
KLOVResult SharedCurve<N>::GetBoundingBox(const Gk_Domain& domain, KLOVBox<N>& box) const {
  if (!checkBase()) return KLOVResult::Failure;
  // Only the domain needs the map: the box is in coordinates of the space or plane, which a change
  // of parameter leaves alone.
  return _base->GetBoundingBox(toBase(domain), box);
}

template <int N>
BSplineDefOf<N> SharedCurve<N>::bspline(const Gk_Domain& domain, double tolerance, double* error) const {
  if (!checkBase()) return {};
  return toOwn(_base->bspline(toBase(domain), tolerance, error));
}

template <int N>
Gk_Domain SharedCurve<N>::getDomain() const {
  return checkBase() ? _base->getDomain() : Gk_Domain();
}

template <int N>
void SharedCurve<N>::traverse(CurveCallbackOf<N>* callback) const {
  // The map has to go in before the base shows its definition, because a handler may read getMap()
  // at once. Nested shared curves add their maps in turn, outermost first.
  if (callback) callback->apply(_map);
  if (_base) _base->traverse(callback);
}

template <int N>
Snapper<N>* SharedCurve<N>::getSnapper() const {
  return checkBase() ? _base->getSnapper() : new Snapper<N>();
}

template <int N>
void SharedCurve<N>::dump(KLOVStreamFormatter& out) const {
  out << _map;
  if (checkBase()) _base->dump(out);
}

template <int N>
std::uint64_t SharedCurve<N>::GetPersistentIdentifier() const {
  return checkBase() ? _base->GetPersistentIdentifier() : 0;
}

// The member bodies are visible only here and the header declares these two instantiations extern,
// so another N would not link without a line of its own.
template class SharedCurve<2>;
template class SharedCurve<3>;

}  // namespace klov::detail

KLOVCurve3D::Registry KLOVCurve3D::_mapIdToCurve;

namespace {

// Compares exactly, with no tolerance. Maps that differ only by rounding count as different, which
// makes CreateAsIs build a new curve and apply compose maps instead of replacing one.
bool isSameMap(const Gk_LinMap& a, const Gk_LinMap& b) { return a.scale() == b.scale() && a.shift() == b.shift(); }

}  // namespace

template <class Result>
Result KLOVCurve3D::findOrMake(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map, bool isHeldOnly) {
  if (!check(base.IsValid())) return nullptr;
  const std::uint64_t id = base->GetPersistentIdentifier();
  // Runs only if no curve is found, so `map` has no effect on a curve that exists already.
  const auto make = [&](Registry::Entry entry) {
    return new KLOVCurve3D(base, map ? *map : base->GetParamMap(), entry);
  };

  // The lock spans the native map's calls too, so threads that ask at once for the curve of one base get one curve.
  const KLOVMutex::LockGuard_t lock(_mapIdToCurve.mutex());
  if (base->IsMappingHandledByNativeSystem()) {
    KLOVBaseCurve3DHandle curve;
    base->GetFromNativeMap(id, curve);
    // A curve already in the registry keeps a second one from being made for the native map; the
    // registry lookup below then returns it.
    if (!curve && !Get(id)) {
      curve = make({});
      // The count tells whether the native map kept the curve: the local handle is one reference,
      // so a count of 1 means that nobody else holds it.
      base->AddToNativeMap(id, curve);
    }
    // A curve that the native map does not hold dies with this handle, so the registry has to serve after all.
    if (curve && curve->GetReferenceCount() > 1) return Result(dynamic_cast<KLOVCurve3D*>(curve.get()));
  }
  if (isHeldOnly) return _mapIdToCurve.findHeldOrAdd<Result>(id, [&] { return make(id); });
  return _mapIdToCurve.findOrAdd<Result>(id, [&] { return make(id); });
}

KLOVCurve3D* KLOVCurve3D::Create(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map) {
  return findOrMake<KLOVCurve3D*>(base, map);
}

KLOVCurve3DHandle KLOVCurve3D::CreateHandle(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map) {
  return findOrMake<KLOVCurve3DHandle>(base, map);
}

KLOVCurve3DHandle KLOVCurve3D::CreateAsIs(const KLOVBaseCurve3DHandle& base) {
  if (!check(base.IsValid())) return nullptr;
  const Gk_LinMap own = base->GetParamMap();
  // With a null map, a curve made by this call gets the base's own map and passes the test below.
  // An older curve can fail it, through another map or another base object.
  const KLOVCurve3DHandle found = findOrMake<KLOVCurve3DHandle>(base, nullptr, true);
  // A registered curve handed in as the base is as it is already.
  const bool isAsIs = found && (found == base || (found->_base == base && isSameMap(found->_map, own)));
  if (isAsIs) return found;
  // The empty entry marks a curve outside the registry, where the base's identifier may already
  // belong to another curve.
  KLOVCurve3DHandle asIs(new KLOVCurve3D(base, own, {}));
  asIs->_named = found;
  return asIs;
}

KLOVCurve3D* KLOVCurve3D::CreateNotShared(const KLOVBaseCurve3DHandle& base, Gk_LinMap* map) {
  if (!check(base.IsValid())) return nullptr;
  return new KLOVCurve3D(base, map ? *map : base->GetParamMap(), {});
}

KLOVCurve3D* KLOVCurve3D::Get(std::uint64_t id) { return _mapIdToCurve.find(id); }

void KLOVCurve3D::ReleaseIdToCurveMap() { _mapIdToCurve.clear(); }

void KLOVCurve3D::LowerReference() { _mapIdToCurve.release(*this, _entry); }

KLOVCurve3DHandle KLOVCurve3D::Copy() const {
  Gk_LinMap map = _map;
  // A base that cannot be cloned gives an empty handle, which CreateHandle turns into a failed
  // check and null.
  return checkBase() ? CreateHandle(_base->clone(), &map) : nullptr;
}

KLOVBaseCurve3DHandle KLOVCurve3D::clone() const {
  // Unlike Copy, this gives a curve even without a base: one with the same map that is not
  // defined.
  return new KLOVCurve3D(checkBase() ? _base->clone() : _base, _map, {});
}

KLOVCurveType::Enum KLOVCurve3D::GetKLOVCurveType() const {
  return checkBase() ? _base->GetKLOVCurveType() : KLOVCurveType::Unknown;
}

bool KLOVCurve3D::GetParamScale(double& scale) const {
  scale = _map.scale();
  return true;
}

bool KLOVCurve3D::GetParamShift(double& shift) const {
  shift = _map.shift();
  return true;
}

KLOVResult KLOVCurve3D::GetLimits(KLOVPoint& start, KLOVPoint3D& end) const {
  if (!checkBase()) return KLOVResult::Failure;
  return _base->GetLimits(start, end);
}

void KLOVCurve3D::apply(const KLOVMorph3D& morph) {
  if (!_base) return;
  // A shared curve inside keeps the points at its own parameters where they were, so this map stays as it is.
  if (auto* inner = dynamic_cast<KLOVCurve3D*>(_base.get())) return inner->apply(morph);

  // The base curve's own map names its points by a parameter x that the morph keeps: its point at after(x) is the
  // image of its point at before(x), as a line's parameter is a length that a scaling stretches. So the base parameter
  // t becomes after(before⁻¹(t)), and the map follows.
  const Gk_LinMap before = _base->GetParamMap();
  // Must stay between the two reads of GetParamMap(), since the morph may change what it returns.
  _base->apply(morph);
  const Gk_LinMap after = _base->GetParamMap();
  // For equal maps the composition below would reduce to `after`; assigning it avoids rounding, so
  // later exact comparisons still match. A scale of 0 has no inverse to compose with.
  if (isSameMap(_map, before) || before.scale() == 0.0) {
    _map = after;
    return;
  }
  // Each step is applied after the map so far. With before x ↦ 2x, after x ↦ 6x and a map s ↦ 2s +
  // 1, the result is s ↦ 6s + 3: s = 1 used to reach t = 3, which is x = 1.5, and now reaches 9.
  _map.compose(before.inverse(), true).compose(after, true);
}

KLOVBSplineDef3D KLOVCurve3D::bspline(double tolerance, double* error) const {
  if (!checkBase()) return {};
  return toOwn(_base->bspline(tolerance, error));
}

void KLOVCurve3D::SetDomain(const Gk_Domain& domain) {
  if (_base) _base->SetDomain(domain);
}

KLOVBSplineDef3D KLOVCurve3D::GetReversedBspline(const Gk_Domain& domain, double tolerance) const {
  // The copy shares the base but has its own map, so negating it leaves this curve unchanged. It
  // lives on the stack and must not be taken into a handle. `domain` is in the reversed parameter:
  // under an identity map, [-3, -1] covers the base's [1, 3].
  KLOVCurve3D reversed(*this);
  reversed.negate();
  return reversed.bspline(domain, tolerance, nullptr);
}

KLOVCurve2D::Registry KLOVCurve2D::_mapIdToPCurve;

template <class Result>
Result KLOVCurve2D::findOrMake(const KLOVBaseCurve2DHandle& base, Gk_LinMap map) {
  if (!check(base.IsValid())) return nullptr;
  const std::uint64_t id = base->GetPersistentIdentifier();
  // If the identifier is registered already, the curve found keeps its own map and `map` is
  // dropped.
  return _mapIdToPCurve.findOrAdd<Result>(id, [&] { return new KLOVCurve2D(base, map, id); });
}

KLOVCurve2D* KLOVCurve2D::Create(const KLOVBaseCurve2DHandle& base, Gk_LinMap map) {
  return findOrMake<KLOVCurve2D*>(base, map);
}

KLOVCurve2DHandle KLOVCurve2D::CreateHandle(const KLOVBaseCurve2DHandle& base, Gk_LinMap map) {
  return findOrMake<KLOVCurve2DHandle>(base, map);
}

KLOVCurve2D* KLOVCurve2D::Get(std::uint64_t id) { return _mapIdToPCurve.find(id); }

void KLOVCurve2D::ReleaseIdToPCurveMap() { _mapIdToPCurve.clear(); }

void KLOVCurve2D::LowerReference() { _mapIdToPCurve.release(*this, _entry); }

KLOVCurve2DHandle KLOVCurve2D::Copy() const { return checkBase() ? CreateHandle(_base->clone(), _map) : nullptr; }

KLOVBaseCurve2DHandle KLOVCurve2D::clone() const { return new KLOVCurve2D(checkBase() ? _base->clone() : _base, _map); }
