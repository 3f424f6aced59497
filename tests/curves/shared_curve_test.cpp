/*
 * Checks the shared curves, which put a linear parameter map in front of a base curve and can be
 * found again by an identifier. The first tests follow the lifetime: creation, lookup in the
 * registry or in a map that the base supplies, and removal with the last handle. The later ones
 * follow the parameter through evaluation, conversion, transforms and clones. The map's direction
 * differs between the two kinds: in space it leads from the curve's parameter to the base's, in
 * the plane from the base's to the curve's.
 */
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "curve_fixtures.h"
#include "framework/KLOVIdentifier.h"
#include "support/registry_checks.h"

using namespace klov::test;
using namespace klov::detail;

namespace {

KLOVBaseCurve3DHandle newLine3D() { return new KLOVLine3D({1, 0, 0}, {0, 0, 2}); }
KLOVBaseCurve2DHandle newLine2D() { return new KLOVLine2D({1, 0}, {0, 2}); }

template <class Shared, class Base>
void expectRegistration(const Base& base, void (*release)()) {
  const std::uint64_t id = base->GetPersistentIdentifier();
  KLOVHandle<Shared> first = share(base, {2, 1});
  // The second request finds the registered curve, so its scale of 3 is ignored and the first
  // scale of 2 stays.
  EXPECT_EQ(share(base, {3, 0}).get(), first.get());
  EXPECT_EQ(first->getMap().scale(), 2.0);

  // A copy is registered under an identifier of its own, with the same map; the clone below is not
  // registered.
  const KLOVHandle<Shared> copy = first->Copy();
  EXPECT_NE(copy->GetPersistentIdentifier(), id);
  EXPECT_EQ(Shared::Get(copy->GetPersistentIdentifier()), copy.get());
  EXPECT_EQ(copy->getMap().shift(), 1.0);
  const Base clone = first->clone();
  EXPECT_EQ(Shared::Get(clone->GetPersistentIdentifier()), nullptr);
  EXPECT_EQ(Shared::Get(id), first.get());

  release();
  EXPECT_EQ(Shared::Get(id), nullptr);
  // The registry was emptied while first still lives, so a second curve can take the same
  // identifier. Destroying first must then leave newer's entry alone.
  KLOVHandle<Shared> newer = share(base, {3, 0});
  first = nullptr;
  EXPECT_EQ(Shared::Get(id), newer.get());
  newer = nullptr;
  EXPECT_EQ(Shared::Get(id), nullptr);
  // The caller's handle is the one reference left; a higher count would mean that something still
  // held on to the base.
  EXPECT_EQ(base->GetReferenceCount(), 1);
  EXPECT_REPORTS(EXPECT_FALSE(share(Base(), {}).IsValid()));
}

TEST(SharedCurve, IsRegisteredForAsLongAsItLives) {
  expectRegistration<KLOVCurve3D>(newLine3D(), KLOVCurve3D::ReleaseIdToCurveMap);
  expectRegistration<KLOVCurve2D>(newLine2D(), KLOVCurve2D::ReleaseIdToPCurveMap);

  const KLOVCurve3DHandle registered = KLOVCurve3D::Create(newLine3D(), nullptr);
  EXPECT_EQ(KLOVCurve3D::Create(registered, nullptr), registered.get());
  // CreateNotShared makes a separate object over the same base. It dies at the end of this
  // statement, and the registered curve must still be found afterwards.
  EXPECT_NE(KLOVCurve3DHandle(KLOVCurve3D::CreateNotShared(registered->getBase(), nullptr)).get(), registered.get());
  EXPECT_EQ(KLOVCurve3D::Get(registered->GetPersistentIdentifier()), registered.get());
}

class NativeLine : public KLOVLine3D {
 public:
  using Map = std::map<std::uint64_t, KLOVBaseCurve3DHandle>;
  explicit NativeLine(Map* map) : _map(map) {}

  bool IsMappingHandledByNativeSystem() const override { return true; }
  bool AddToNativeMap(std::uint64_t id, KLOVBaseCurve3DHandle curve) const override {
    // emplace refuses an identifier the map already holds and gives false; a null map refuses
    // everything. The stored handle keeps the curve alive.
    return _map && _map->emplace(id, curve).second;
  }
  bool GetFromNativeMap(std::uint64_t id, KLOVBaseCurve3DHandle& curve) const override {
    if (_map && _map->contains(id)) curve = _map->at(id);
    return curve.IsValid();
  }

 private:
  Map* _map;
};

TEST(SharedCurve, LivesInANativeMapUnlessThatRefusesIt) {
  NativeLine::Map native;
  for (NativeLine::Map* map : {&native, static_cast<NativeLine::Map*>(nullptr)}) {
    const KLOVBaseCurve3DHandle base = new NativeLine(map);
    const KLOVCurve3DHandle curve = KLOVCurve3D::Create(base, nullptr);
    EXPECT_EQ(KLOVCurve3DHandle(KLOVCurve3D::Create(base, nullptr)), curve);
    // With a native map the library's own registry has no entry; when the null map refuses the
    // curve, the registry takes it instead. The native size stays 1, since the second pass adds
    // nothing there.
    EXPECT_EQ(KLOVCurve3D::Get(base->GetPersistentIdentifier()), map ? nullptr : curve.get());
    EXPECT_EQ(native.size(), 1U);
  }
}

/// Curves whose base keeps them in a native map of its own.
struct NativeCurves : CurvesInSpace {
  static Base newBase() { return new NativeLine(&native); }
  // The map's own handle has to go too, or the curve would outlive the last handle a test holds.
  static void letGo(const Base& base) { native.erase(base->GetPersistentIdentifier()); }
  inline static NativeLine::Map native;
};

TEST(SharedCurve, ComesFromCreateWithItsCountAsItStands) {
  expectCreateToLeaveTheCountAlone<CurvesInSpace>();
  expectCreateToLeaveTheCountAlone<CurvesInThePlane>();
}

TEST(SharedCurve, LeavesTheRegistryUnderTheIdentifierItCameWith) {
  expectTheEntryToLeaveUnderItsFirstIdentifier<CurvesInSpace>();
  expectTheEntryToLeaveUnderItsFirstIdentifier<CurvesInThePlane>();
}

TEST(SharedCurve, IsFreedAfterItsLastHandleWhateverWayItWasTaken) {
  expectFreedAfterTheLastHandle<CurvesInSpace>();
  expectFreedAfterTheLastHandle<CurvesInThePlane>();
  expectFreedAfterTheLastHandle<NativeCurves>();
}

/// `curve` is a line through a map.
template <int N>
void expectOwnParameterThroughout(const BaseCurveOf<N>& curve) {
  const PointOf<N> start = curve.eval(2, nullptr);
  const PointOf<N> end = curve.eval(5, nullptr);
  CurveDerivativesOf<N> record(3);
  EXPECT_NEAR(curve.invert(end, &record), 5, 1e-12);
  // The parameter interval from 2 to 5 is 3 long, so in the curve's own parameter the derivative
  // is the chord over 3, whatever the map's scale.
  EXPECT_THAT(record[1], IsNear((end - start) / 3, 1e-12));
  EXPECT_NEAR(curve.invertNewton(start, &record, 40), 2, 1e-12);
  EXPECT_THAT(record[1], IsNear((end - start) / 3, 1e-12));
  EXPECT_NEAR(curve.length({2, 5}), start.DistanceTo(end), 1e-12);

  KLOVBox<N> box;
  EXPECT_TRUE(curve.GetBoundingBox({2, 5}, box).IsSuccess());
  EXPECT_THAT(box.low() + box.high(), IsNear(start + end, 1e-12));
  const auto def = curve.bspline({2, 5});
  EXPECT_THAT(def.domain(), IsDomain(2, 5));
  EXPECT_THAT(def.eval(2).GetCoords(), IsNear(start, 1e-12));
}

TEST(SharedCurve, WorksInItsOwnParameter) {
  // In space the first map sends 2 to 5 onto 4 to 11.5 of the base; the second sends it onto 2.2
  // to 1, backwards.
  for (const Gk_LinMap map : {Gk_LinMap(2.5, -1), Gk_LinMap(-0.4, 3)}) {
    expectOwnParameterThroughout<3>(*share(newLine3D(), map));
    expectOwnParameterThroughout<2>(*share(newLine2D(), map));
  }

  const KLOVBSplineDef3D segment = curveAlongX(1, {1, 5}, {0, 1});
  const KLOVCurve3DHandle curve = share(KLOVBaseCurve3DHandle(new KLOVBSCurve3D(segment)), {-2, 1});
  const KLOVCurve2DHandle flat = share(KLOVBaseCurve2DHandle(new KLOVBSCurve2D(flatten(segment))), {-2, 1});
  // Base parameters 1 and 5 become 0 and -2 in space, from b = -2s + 1, but -1 and -9 in the
  // plane, from s = -2b + 1. The snaps below reach base parameter 5 through -2 and -9.
  EXPECT_THAT(curve->principalRange(), IsDomain(-2, 0));
  EXPECT_THAT(flat->principalRange(), IsDomain(-9, -1));
  EXPECT_THAT(curve->getDomain(), IsDomain(1, 5));
  EXPECT_TRUE(curve->snapToPoint({1, 0.05, 0}, -2));
  EXPECT_TRUE(flat->snapToPoint({1, 0.05}, -9));
}

TEST(SharedCurve, TakesItsBaseCurvesMapByDefaultAndAfterATransform) {
  const KLOVCurve3DHandle own = KLOVCurve3D::Create(newLine3D(), nullptr);
  // With no map given, the curve takes its base's: the line itself runs at unit speed, and scale 2
  // restores the speed of the direction it was made from. Growth by 10 has to raise it to 20, or
  // the points would not land on their images.
  EXPECT_EQ(own->getMap().scale(), 2.0);
  own->apply(KLOVMorph3D(10.0));
  EXPECT_EQ(own->getMap().scale(), 20.0);

  // A negation is the caller's map, which a transform keeps.
  const KLOVCurve3DHandle curve = KLOVCurve3D::Create(newLine3D(), nullptr);
  curve->negate();
  EXPECT_TRUE(curve->isNegate());
  // Parameter 3 becomes -6 on the base. After growth by 10 it must give -60, so the sign stays
  // while the scale grows.
  EXPECT_THAT(curve->eval(3, nullptr), IsNear(KLOVPoint3D(1, 0, -6), 0.0));
  curve->apply(KLOVMorph3D(10.0));
  EXPECT_TRUE(curve->isNegate());
  EXPECT_THAT(curve->eval(3, nullptr), IsNear(KLOVPoint3D(10, 0, -60), 0.0));

  const KLOVCurve2DHandle flat = share(newLine2D(), {-1, 0});
  flat->apply(KLOVMorph2D(10.0));
  EXPECT_THAT(flat->eval(3, nullptr), IsNear(KLOVPoint2D(10, -60), 0.0));
}

/// Applies `morph` to the curve that `make` gives and expects each point at the same parameter to be the image of
/// the point there before.
template <int N, class Make, class Morph>
void expectImagesAfter(const Make& make, const Morph& morph) {
  const auto curve = make();
  const double params[] = {-1.3, 0.0, 0.4, 1.0, 2.2};
  std::vector<PointOf<N>> before;
  for (const double s : params) before.push_back(curve->eval(s, nullptr));
  curve->apply(morph);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_THAT(curve->eval(params[i], nullptr), IsNear(morph.mapPoint(before[i]), 1e-12)) << "at " << params[i];
  }
}

TEST(SharedCurve, MovesThePointAtEachParameterToItsImageWhateverItsMap) {
  KLOVAffine3D flip;
  flip.SetColumn(1, {0, -1, 0});
  const std::pair<const char*, KLOVMorph3D> morphs[] = {
      {"translation", KLOVMorph3D(KLOVPoint3D(0, 10, -3))},
      {"rotation", KLOVMorph3D(KLOVPoint3D(1, 2, 2), 0.9)},
      {"growth", KLOVMorph3D(KLOVAffine3D(), {1, -2, 0.5}, 2.5)},
      {"shrinking", KLOVMorph3D(0.2)},
      {"mirror", KLOVMorph3D(flip, {0.3, 0, 0}, 1.0)},
      {"turned and grown mirror", KLOVMorph3D(KLOVAffine3D({0, 0, 1}, 0.4).multiply(flip), {}, 3.0)},
  };
  // Holds makers, not curves, because apply changes a curve in place and each morph needs a fresh
  // one.
  const std::pair<const char*, std::function<KLOVCurve3DHandle()>> curves[] = {
      {"reversed line",
       [] {
         return share(newLine3D(), {-1.5, 0.5});
       }},
      {"line in its own map", [] { return KLOVCurve3DHandle(KLOVCurve3D::Create(newLine3D(), nullptr)); }},
      {"negated line",
       [] {
         const KLOVCurve3DHandle curve = KLOVCurve3D::Create(newLine3D(), nullptr);
         curve->negate();
         return curve;
       }},
      {"scaled and shifted B-spline",
       [] {
         return share(new KLOVBSCurve3D(wavyCurve()), {-0.5, 1});
       }},
      {"stretched ellipse",
       [] {
         return share(new KLOVEllipse3D(tiltedEllipse()), {3, -1});
       }},
      {"reversed periodic ellipse",
       [] {
         return share(new KLOVPeriodicCurve3D(new KLOVEllipse3D(tiltedEllipse()), {0, 1}), {-2, 1});
       }},
      {"line in two maps",
       [] {
         // The maps act one after the other: 1 becomes 3 + 1 = 4 in the outer map and -2 * 4 + 0.5
         // = -7.5 on the line.
         Gk_LinMap inner(-2, 0.5);
         return share(KLOVCurve3D::CreateNotShared(newLine3D(), &inner), {3, 1});
       }},
  };
  for (const auto& [curve, make] : curves) {
    for (const auto& [kind, morph] : morphs) {
      SCOPED_TRACE(std::string(curve) + ", " + kind);
      expectImagesAfter<3>(make, morph);
    }
  }

  KLOVAffine2D turn;
  turn.SetColumn(0, {std::cos(0.9), std::sin(0.9)});
  turn.SetColumn(1, {-std::sin(0.9), std::cos(0.9)});
  KLOVAffine2D flipInThePlane;
  flipInThePlane.SetColumn(1, {0, -1});
  const std::pair<const char*, KLOVMorph2D> flatMorphs[] = {
      {"translation", KLOVMorph2D(KLOVPoint2D(0, 10))},
      {"rotation", KLOVMorph2D(turn, {}, 1.0)},
      {"growth", KLOVMorph2D(KLOVAffine2D(), {1, -2}, 2.5)},
      {"mirror", KLOVMorph2D(flipInThePlane, {0.3, 0}, 1.0)},
  };
  const std::pair<const char*, std::function<KLOVCurve2DHandle()>> flatCurves[] = {
      {"reversed line",
       [] {
         return share(newLine2D(), {-1.5, 0.5});
       }},
      {"scaled and shifted B-spline",
       [] {
         return share(new KLOVBSCurve2D(flatten(wavyCurve())), {-0.5, 1});
       }},
  };
  for (const auto& [curve, make] : flatCurves) {
    for (const auto& [kind, morph] : flatMorphs) {
      SCOPED_TRACE(std::string("in the plane, ") + curve + ", " + kind);
      expectImagesAfter<2>(make, morph);
    }
  }
}

TEST(SharedCurve, LeavesArraysThatItsBaseHandsOutAlone) {
  // Hands out its stored definition for both conversions, whatever domain or tolerance is asked
  // for. The shared curve has to express the result in its own parameter, so it must do that on a
  // copy.
  class Careless : public KLOVBSCurve3D {
    using KLOVBSCurve3D::KLOVBSCurve3D;
    KLOVBSplineDef3D bspline(double, double*) const override { return definition(); }
    KLOVBSplineDef3D bspline(const Gk_Domain&, double, double*) const override { return definition(); }
  };
  const KLOVBSplineDef3D def = wavyCurve();
  const KLOVCurve3DHandle curve = share(KLOVBaseCurve3DHandle(new Careless(def)), {-2, 1});
  const double s = curve->principalRange().locate(0.3);
  const KLOVPoint3D point = curve->eval(s, nullptr);
  EXPECT_THAT(curve->bspline(curve->principalRange()).eval(s).GetCoords(), IsNear(point, 1e-12));
  EXPECT_THAT(curve->bspline(1e-6, nullptr).eval(s).GetCoords(), IsNear(point, 1e-12));
  // The reversed spline runs over the negated range, so the same point sits at -s.
  EXPECT_THAT(curve->GetReversedBspline(-curve->principalRange(), 1e-6).eval(-s).GetCoords(), IsNear(point, 1e-12));
  // Knots rewritten in place would show here as a difference from a freshly built curve.
  EXPECT_EQ(dumpOf(def), dumpOf(wavyCurve()));
}

TEST(SharedCurve, OverACurveThatCannotBeClonedHasAnUndefinedClone) {
  const KLOVCurve3DHandle curve = KLOVCurve3D::Create(new Parabola3D(), nullptr);
  const KLOVBaseCurve3DHandle clone = curve->clone();
  EXPECT_TRUE(curve->isDefined());
  // The clone is a valid handle to an undefined curve, which accepts a transform but reports an
  // evaluation. Copy gives an invalid handle instead.
  EXPECT_FALSE(clone->isDefined());
  clone->apply(KLOVMorph3D(2.0));
  EXPECT_REPORTS(clone->eval(0, nullptr));
  EXPECT_REPORTS(EXPECT_FALSE(curve->Copy().IsValid()));
  EXPECT_FALSE(share(KLOVBaseCurve2DHandle(new Parabola<2>()), {})->clone()->isDefined());
}

TEST(SharedCurve, NamesItselfToAnExporter) {
  const KLOVCurve3DHandle curve = share(newLine3D(), {});
  const KLOVCurve2DHandle flat = share(newLine2D(), {});
  KLOVIdentifier id;
  // A null name leaves the class's own; a given one, as below, replaces it.
  curve->GetIdentifier(nullptr, id, nullptr);
  EXPECT_EQ(KLOVCurve3D::Get(id.GetPersistentIdentifier()), curve.get());
  EXPECT_EQ(id.typeName + " " + id.className, "KLOVGeometryTypeCurve KLOVCurve3D");
  curve->GetIdentifier(nullptr, id, "Spine");
  EXPECT_EQ(id.className, "Spine");
  flat->GetIdentifier(nullptr, id);
  EXPECT_EQ(KLOVCurve2D::Get(id.GetPersistentIdentifier()), flat.get());
  EXPECT_EQ(id.typeName + " " + id.className, "KLOVGeometryTypePCurve KLOVCurve2D");
}

}  // namespace
