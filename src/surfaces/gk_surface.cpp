#include "surfaces/gk_surface.h"

#include "surfaces/gk_surfcallback.h"

using klov::detail::check;

Gk_Surface3::Registry Gk_Surface3::_mapIdToSurface;

template <class Result>
Result Gk_Surface3::findOrMake(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map) {
  if (!check(base.IsValid())) return nullptr;
  const std::uint64_t id = base->GetPersistentIdentifier();
  const auto make = [&](Registry::Entry entry) { return new Gk_Surface3(base, forward, map, entry); };
  if (!base->IsMappingHandledByNativeSystem()) return _mapIdToSurface.findOrAdd<Result>(id, [&] { return make(id); });

  // The lock spans the native map's calls, so that threads that ask at once for the face of one base get one face,
  // whichever of the faces offered to it the base's map keeps.
  const KLOVMutex::LockGuard_t lock(_mapIdToSurface.mutex());
  Gk_BaseSurface3Handle kept;
  base->GetFromNativeMap(id, kept);
  if (!kept) {
    const Gk_Surface3Handle offered = make({});
    base->AddToNativeMap(id, offered);
    base->GetFromNativeMap(id, kept);
  }
  if (auto* face = dynamic_cast<Gk_Surface3*>(kept.get())) return Result(face);
  return Result(make({}));
}

Gk_Surface3* Gk_Surface3::Create(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map) {
  return findOrMake<Gk_Surface3*>(base, forward, map);
}

Gk_Surface3Handle Gk_Surface3::CreateHandle(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map) {
  return findOrMake<Gk_Surface3Handle>(base, forward, map);
}

Gk_Surface3Handle Gk_Surface3::CreateAsIs(const Gk_BaseSurface3Handle& base) {
  if (!check(base.IsValid())) return nullptr;
  const std::uint64_t id = base->GetPersistentIdentifier();
  const Gk_Surface3Handle found =
      base->IsMappingHandledByNativeSystem()
          ? CreateHandle(base, true, {})
          : _mapIdToSurface.findHeldOrAdd<Gk_Surface3Handle>(id, [&] { return new Gk_Surface3(base, true, {}, id); });
  // A face handed in as the base is as it is already.
  const bool isAsIs = found && (found == base || (found->_base == base && found->_forward && !found->_isMapped));
  if (isAsIs) return found;
  Gk_Surface3Handle asIs(new Gk_Surface3(base, true, {}, {}));
  asIs->_named = found;
  return asIs;
}

Gk_Surface3* Gk_Surface3::Get(std::uint64_t id) { return _mapIdToSurface.find(id); }

void Gk_Surface3::ReleaseIdToSurfaceMap() { _mapIdToSurface.clear(); }

Gk_Surface3::Gk_Surface3(const Gk_BaseSurface3Handle& base, bool forward, const Gk_BiLinMap& map, Registry::Entry entry)
    : _base(base), _map(map), _forward(forward), _isMapped(map != Gk_BiLinMap()), _entry(entry) {}

Gk_Surface3::Gk_Surface3(const Gk_Surface3& other)
    : Gk_BaseSurface3(other),
      _base(other._base),
      _map(other._map),
      _forward(other._forward),
      _isMapped(other._isMapped) {}

void Gk_Surface3::LowerReference() { _mapIdToSurface.release(*this, _entry); }

Gk_Surface3Handle Gk_Surface3::Copy() const { return CreateHandle(_base->clone(), _forward, _map); }

Gk_BaseSurface3Handle Gk_Surface3::clone() const {
  const Gk_BaseSurface3Handle base = _base->clone();
  return check(base.IsValid()) ? new Gk_Surface3(base, _forward, _map, {}) : nullptr;
}

Gk_SurfaceType3::Enum Gk_Surface3::GetGkSurfaceType3() const { return _base->GetGkSurfaceType3(); }

bool Gk_Surface3::isAnalytic() const { return _base->isAnalytic(); }

KLOVPoint3D Gk_Surface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const KLOVPoint3D point = _base->eval(_isMapped ? _map.invert(uv) : uv, frame);
  if (frame && _isMapped) frame->apply(_map);
  if (frame && !_forward) frame->flipNormal();
  return point;
}

KLOVPoint2D Gk_Surface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  const KLOVPoint2D uv = _base->invert(p, frame);
  if (frame) frame->apply(_map);
  return _map.apply(uv);
}

KLOVPoint2D Gk_Surface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  // The base knows where its parameters may go: a net keeps to its span, a bounded surface to its bounds, and an
  // offset's frames hold another surface's derivatives. A map of the parameters leaves the descent as it is.
  const KLOVPoint2D uv = _map.apply(_base->invertNewton(p, frame, _map.invert(guess)));
  if (frame && _isMapped) frame->apply(_map);
  if (frame && !_forward) frame->flipNormal();
  return uv;
}

Gk_Domain Gk_Surface3::uPrincipalRange() const { return principalSpan().uDomain(); }

Gk_Domain Gk_Surface3::vPrincipalRange() const { return principalSpan().vDomain(); }

KLOVBSplineNetDef3D Gk_Surface3::bspline(const Gk_ApproxInfo* info, Gk_SurfApproxInfoHandle* record) const {
  return toFace(_base->bspline(info, record));
}

KLOVBSplineNetDef3D Gk_Surface3::bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                         Gk_SurfApproxInfoHandle* record) const {
  // A record from an earlier call is in face parameters already, and must not be mapped again.
  Gk_SurfApproxInfoHandle fresh;
  const KLOVBSplineNetDef3D net = toFace(_base->bspline(toBase(span), info, record ? &fresh : nullptr));
  if (fresh.IsValid()) {
    fresh->setSpan(toFace(fresh->getSpan()));
    fresh->setOriginalSpan(toFace(fresh->getOriginalSpan()));
  }
  if (record) *record = fresh;
  return net;
}

KLOVResult Gk_Surface3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return _base->GetBoundingBox(toBase(span), box);
}

void Gk_Surface3::apply(const KLOVMorph3D& morph) { _base->apply(morph); }

void Gk_Surface3::traverse(Gk_SurfaceCallback3* callback) const {
  if (!callback) return;
  callback->apply(_map, _forward);
  _base->traverse(callback);
}

KLOVSnapper3D* Gk_Surface3::getSnapper() const { return _base->getSnapper(); }

bool Gk_Surface3::snapToPoint(const KLOVPoint3D& p, KLOVPoint2D& uv) {
  uv = _map.invert(uv);
  const bool snapped = _base->snapToPoint(p, uv);
  uv = _map.apply(uv);
  return snapped;
}

KLOVDynamicArray<Gk_SurfacePole> Gk_Surface3::getPoles() const {
  KLOVDynamicArray<Gk_SurfacePole> poles = _base->getPoles();
  poles.Detach();
  for (Gk_SurfacePole& pole : poles) pole.apply(_map);
  return poles;
}

void Gk_Surface3::dump(KLOVStreamFormatter& out) const {
  out.line("#Forward :", _forward ? "true" : "false");
  out << _map;
  _base->dump(out);
}

std::uint64_t Gk_Surface3::GetPersistentIdentifier() const { return _base->GetPersistentIdentifier(); }

Gk_Span Gk_Surface3::GetSpan() const { return _base->GetSpan(); }

Gk_Span Gk_Surface3::getSpanForAllFaces() const { return _base->getSpanForAllFaces(); }

Gk_Span Gk_Surface3::principalSpan() const {
  return toFace(Gk_Span(_base->uPrincipalRange(), _base->vPrincipalRange()));
}

Gk_Span Gk_Surface3::toBase(const Gk_Span& span) const {
  // Mapping puts the ends of a reversed domain in order, which would hide the fault from the base.
  if (span.uDomain().length() < 0.0 || span.vDomain().length() < 0.0) return {};
  Gk_Span result = span;
  result.apply(_map.inverse());
  return result;
}

Gk_Span Gk_Surface3::toFace(Gk_Span span) const {
  span.apply(_map);
  return span;
}

KLOVBSplineNetDef3D Gk_Surface3::toFace(KLOVBSplineNetDef3D net) const {
  // A base may hand out its own arrays, and apply() edits them in place.
  net.Detach();
  return _isMapped && net.vSize() != 0 ? net.apply(_map) : net;
}
