/*
 * Evaluates a surface at a fixed distance along the unit normal of a reference, and searches it by
 * point. The definition owns the reference and the signed distance, which must change together
 * under a transformation. The offset shares the reference's parameters, so ranges and evaluation
 * pass straight through, while inversion is handed to the search on the offset itself, which
 * evaluates back through here.
 */
#include "surfaces/gk_offsetsurface.h"

#include <cmath>

#include "surfaces/gk_missingsurface.h"
#include "surfaces/gk_offsetnormal.h"
#include "surfaces/gk_offsetsearch.h"
#include "surfaces/gk_offsetsurfacexltr.h"

using klov::detail::check;

namespace {

const Gk_BaseSurface3& referenceOf(const Gk_OffsetSurface3Def& def) {
  return klov::detail::surfaceOrMissing(def.ReferenceSurface());
}

// A range of zero length, low equal to high, still passes; an infinite or reversed one does not.
bool isBoxable(const Gk_Domain& domain) { return domain.isFinite() && domain.low() <= domain.high(); }

}  // namespace

// The base is wrapped in a face, which is why baseSurface() has to unwrap it again.
Gk_OffsetSurface3Def::Gk_OffsetSurface3Def(const Gk_BaseSurface3Handle& base, double distance)
    : _reference(Gk_Surface3::CreateAsIs(base)), _offset(distance) {}

const Gk_BaseSurface3Handle& Gk_OffsetSurface3Def::baseSurface() const {
  // The result is a reference, so the empty handle must outlive the call.
  static const Gk_BaseSurface3Handle none;
  return check(_reference.IsValid()) ? _reference->getBase() : none;
}

void Gk_OffsetSurface3Def::apply(const KLOVMorph3D& morph) {
  if (!check(_reference.IsValid())) return;
  _reference->apply(morph);
  _offset *= morph.scaleFactor();
  // The sign depends on the reference as already mirrored, so this has to follow its
  // transformation. A distance of 2 under a scale factor of 3 becomes 6, or −6 where the mirror
  // flips the normal.
  if (morph.isMirror() && klov::detail::mirrorFlipsNormal(*_reference)) _offset = -_offset;
}

KLOVResult Gk_OffsetSurface3Def::GetBoundingBox(const Gk_Span&, KLOVBox3D& box) const { return box.Reset(); }

void Gk_OffsetSurface3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Offset Surface");
  const KLOVStreamFormatter::Indent indent(out);
  out << KLOVStreamFormatter::margin << "Base Surface: ";
  if (const Gk_BaseSurface3* base = baseSurface()) base->dump(out);
  out.line("Offset Distance: ", _offset);
}

Gk_BaseSurface3* Gk_OffsetSurface3::Copy() const { return new Gk_OffsetSurface3(*this); }

Gk_BaseSurface3Handle Gk_OffsetSurface3::clone() const {
  if (!check(ReferenceSurface().IsValid())) return {};
  const Gk_Surface3Handle reference = ReferenceSurface()->Copy();
  return reference.IsValid() ? new Gk_OffsetSurface3(Gk_OffsetSurface3Def(reference, offset())) : nullptr;
}

Gk_BaseSurface3Handle Gk_OffsetSurface3::flatten(const Gk_Span& span, const Gk_ApproxInfo* info,
                                                 Gk_SurfApproxInfoHandle* record) const {
  Gk_OffsetSurfaceXltr translator(span, info ? info->getTolerance() : 0.0, {}, this);
  referenceOf(*this).traverse(&translator);
  if (record) *record = translator.getApproxInfo();
  return translator.getResult();
}

Gk_SurfaceType3::Enum Gk_OffsetSurface3::GetGkSurfaceType3() const { return Gk_SurfaceType3::Offset; }

KLOVPoint3D Gk_OffsetSurface3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  // The normal comes from the tangents, so a smaller frame is served through a local one of size 2
  // and receives the point alone.
  if (!frame || frame->size() < 2) {
    Gk_Flat3 tangents(2);
    const KLOVPoint3D point = eval(uv, &tangents);
    if (frame) frame->reset(point);
    return point;
  }
  const Gk_BaseSurface3& reference = referenceOf(*this);
  reference.eval(uv, frame);
  frame->setNormal(klov::detail::unitNormal(reference, uv, *frame));
  // Only the point and normal become the offset's; the derivatives in the frame stay the
  // reference's. A zero normal leaves the point on the reference.
  return frame->location() += frame->normal() * offset();
}

KLOVPoint2D Gk_OffsetSurface3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!klov::detail::checkOrClear(p.IsFinite() && std::isfinite(offset()) && ReferenceSurface().IsValid(), frame)) {
    return klov::detail::neutralParameters(*this);
  }
  const KLOVPoint2D uv = klov::detail::nearestOnOffset(*this, p);
  if (frame) eval(uv, frame);
  return uv;
}

KLOVPoint2D Gk_OffsetSurface3::invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const {
  const bool isComputable = p.IsFinite() && guess.IsFinite() && std::isfinite(offset());
  if (!klov::detail::checkOrClear(isComputable && ReferenceSurface().IsValid(), frame)) {
    return klov::detail::neutralParameters(*this);
  }
  // No frame is passed to the descent, because it would receive the offset's own derivatives,
  // whereas callers get the same kind of frame as from eval().
  const KLOVPoint2D uv = klov::detail::descendOnOffset(*this, p, guess, nullptr, klov::detail::Turn::Any);
  if (frame) {
    *frame = Gk_Flat3(klov::detail::kNewtonFrameSize);
    eval(uv, frame);
  }
  return uv;
}

Gk_Domain Gk_OffsetSurface3::uPrincipalRange() const { return referenceOf(*this).uPrincipalRange(); }

Gk_Domain Gk_OffsetSurface3::vPrincipalRange() const { return referenceOf(*this).vPrincipalRange(); }

KLOVBSplineNetDef3D Gk_OffsetSurface3::bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                               Gk_SurfApproxInfoHandle* record) const {
  const Gk_BaseSurface3Handle flat = flatten(span, info, record);
  return flat.IsValid() ? flat->bspline(span, info, record) : KLOVBSplineNetDef3D();
}

KLOVResult Gk_OffsetSurface3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  box.Reset();
  if (!isBoxable(span.uDomain()) || !isBoxable(span.vDomain()) || !std::isfinite(offset())) return KLOVResult::Failure;
  const KLOVResult result = referenceOf(*this).GetBoundingBox(span, box);
  if (!result.IsSuccess()) return result;
  // Each component of a unit normal is at most 1 in size, so the distance bounds the shift along
  // every axis, whichever its sign: a side from 0 to 4 with offset −2 grows to −2 to 6. The box
  // may be larger than needed.
  const KLOVPoint3D margin = KLOVPoint3D(1.0, 1.0, 1.0) * std::abs(offset());
  return box.Set(box.low() - margin, box.high() + margin, Gk_Def::FuzzKnot);
}

void Gk_OffsetSurface3::apply(const KLOVMorph3D& morph) { Gk_OffsetSurface3Def::apply(morph); }

void Gk_OffsetSurface3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVSnapper3D* Gk_OffsetSurface3::getSnapper() const { return referenceOf(*this).getSnapper(); }
