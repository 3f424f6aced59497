/*
 * Keeps one constant surface whose answers are empty, zero or null, and hands it out by reference.
 * The failed check is reported when the surface is fetched, not when it is queried, so a caller
 * that holds on to the reference gets one report for any number of queries.
 */
#include "surfaces/gk_missingsurface.h"

namespace {

class MissingSurface final : public Gk_BaseSurface3 {
 public:
  Gk_BaseSurface3Handle clone() const override { return {}; }
  Gk_SurfaceType3::Enum GetGkSurfaceType3() const override { return Gk_SurfaceType3::NoType; }
  bool isDefined() const override { return false; }

  KLOVPoint3D eval(const KLOVPoint2D&, Gk_Flat3* frame) const override {
    if (frame) frame->reset();
    return {};
  }
  KLOVPoint2D invert(const KLOVPoint3D&, Gk_Flat3* frame) const override {
    eval({}, frame);
    return {};
  }

  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  KLOVBSplineNetDef3D bspline(const Gk_Span&) const override { return {}; }
  KLOVResult GetBoundingBox(const Gk_Span&, KLOVBox3D& box) const override {
    return klov::detail::boxOfControlPoints({}, box);
  }

  void apply(const KLOVMorph3D&) override {}
  void traverse(Gk_SurfaceCallback3*) const override {}
  KLOVSnapper3D* getSnapper() const override { return nullptr; }
  std::uint64_t GetPersistentIdentifier() const override { return 0; }
};

}  // namespace

const Gk_BaseSurface3& klov::detail::missingSurface() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const MissingSurface missing;
  fail();
  return missing;
}
