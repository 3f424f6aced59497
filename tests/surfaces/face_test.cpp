// Faces, their registry, and the visitors that pass through them.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVLine.h"
#include "framework/KLOVIdentifier.h"
#include "support/matchers.h"
#include "support/registry_checks.h"
#include "support/reports.h"
#include "support/surfaces.h"
#include "surfaces/KLOVGkSurfCallBack.h"
#include "surfaces/gk_boundedsurface.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_plane.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_surfacexltr.h"

namespace {

using namespace klov::test;

// The parameters are the point's own coordinates: eval({3, 4}) gives (3, 4, 0), with the normal
// along +z. The expected values in the tests below can therefore be worked out by hand.
Gk_BaseSurface3Handle plane() { return new Gk_Plane3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }

/// Keeps its one face itself, if it is told to.
struct NativePlane : Gk_Plane3 {
  using Gk_Plane3::Gk_Plane3;
  bool IsMappingHandledByNativeSystem() const override { return true; }
  // The identifier is ignored, since this plane remembers a single face. Returning false leaves
  // `face` as it was and tells the caller that nothing was stored.
  bool AddToNativeMap(std::uint64_t, Gk_BaseSurface3Handle surface) const override {
    if (keeps) face = surface;
    return keeps;
  }
  bool GetFromNativeMap(std::uint64_t, Gk_BaseSurface3Handle& surface) const override {
    surface = face;
    return face.IsValid();
  }
  bool keeps = true;
  // A counted handle: while it is set, the face's count cannot fall to zero, so a test has to
  // clear it to let the face go. It is mutable because both map overrides are const.
  mutable Gk_BaseSurface3Handle face;
};

TEST(FaceRegistry, HoldsOneFaceABaseWhileThatFaceLives) {
  const Gk_BaseSurface3Handle base = plane();
  Gk_Surface3Handle face = Gk_Surface3::Create(base, true, {});
  // The second call asks for another sense and another map, yet gets the face that the base
  // already has. Whoever needs a second face with its own map needs a second base.
  EXPECT_EQ(Gk_Surface3Handle(Gk_Surface3::Create(base, false, crossingMap())), face);
  EXPECT_TRUE(face->GetFaceSense());

  KLOVIdentifier identifier;
  face->GetIdentifier(nullptr, identifier);
  EXPECT_EQ(identifier.typeName + " " + identifier.className, "KLOVGeometryTypeSurface Gk_Surface3");
  EXPECT_EQ(Gk_Surface3::Get(identifier.GetPersistentIdentifier()), face.get());

  const Gk_Surface3Handle copy = face->Copy();
  EXPECT_EQ(Gk_Surface3::Get(copy->GetPersistentIdentifier()), copy.get());
  // The temporary clone lives until the end of the full expression, so it still exists during the
  // lookup. Null here means that clone() registers nothing, unlike Copy() above, and not that the
  // clone has died.
  EXPECT_EQ(Gk_Surface3::Get(face->clone()->GetPersistentIdentifier()), nullptr);
  // This was the last handle on the face. The base lives on, so its identifier can still be asked
  // for, and it must now find nothing instead of a pointer to a freed face.
  face = nullptr;
  EXPECT_EQ(Gk_Surface3::Get(base->GetPersistentIdentifier()), nullptr);
  EXPECT_REPORTS(EXPECT_EQ(Gk_Surface3::Create({}, true, {}), nullptr));
}

TEST(FaceRegistry, LosesNoEntryToTheDeathOfAnotherFace) {
  const Gk_BaseSurface3Handle base = plane();
  Gk_Surface3Handle forgotten = Gk_Surface3::Create(base, true, {});
  // Empties the registry while `forgotten` still lives. The next Create finds no entry and makes a
  // second face on the same base, under the same identifier.
  Gk_Surface3::ReleaseIdToSurfaceMap();
  const Gk_Surface3Handle current = Gk_Surface3::Create(base, true, {});
  EXPECT_NE(current.get(), forgotten.get());
  // The dying face's identifier now leads to `current`. Its removal from the registry must check
  // whose entry stands there, or it would erase the one of the living face.
  forgotten = nullptr;
  EXPECT_EQ(Gk_Surface3::Get(base->GetPersistentIdentifier()), current.get());
}

TEST(FaceRegistry, LeavesFacesToANativeMap) {
  for (const bool keeps : {true, false}) {
    const KLOVHandle<NativePlane> base = new NativePlane;
    base->keeps = keeps;
    const Gk_Surface3Handle face = Gk_Surface3::Create(base, true, {});
    // With `keeps` the plane returns its stored face, so both calls agree. Without it nobody
    // remembers the first face, and the second call makes another one.
    EXPECT_EQ(Gk_Surface3Handle(Gk_Surface3::Create(base, true, {})) == face, keeps);
    // Null in both rounds: a base that answers for its own mapping leaves no entry in the shared
    // registry, even when it declines to store the face.
    EXPECT_EQ(Gk_Surface3::Get(face->GetPersistentIdentifier()), nullptr);
    base->face = nullptr;
  }
}

/// Faces whose base keeps them itself.
struct NativeFaces : Faces {
  using Base = KLOVHandle<NativePlane>;
  static Base newBase() { return new NativePlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }
  // The shared check drops its own handles, but the plane still holds one. Clearing it is what
  // lets the face be freed.
  static void letGo(const Base& base) { base->face = nullptr; }
};

TEST(FaceRegistry, HandsOutAFaceFromCreateWithItsCountAsItStands) { expectCreateToLeaveTheCountAlone<Faces>(); }

TEST(FaceRegistry, LetsAFaceLeaveUnderTheIdentifierItCameWith) {
  expectTheEntryToLeaveUnderItsFirstIdentifier<Faces>();
}

TEST(FaceRegistry, FreesAFaceAfterItsLastHandleWhateverWayItWasTaken) {
  expectFreedAfterTheLastHandle<Faces>();
  expectFreedAfterTheLastHandle<NativeFaces>();
}

/// Answers that it keeps its shared curve itself, and keeps none: the registry keeps them after all.
struct RefusingLine : KLOVLine3D {
  using KLOVLine3D::KLOVLine3D;
  bool IsMappingHandledByNativeSystem() const override { return true; }
};

// Until the caller takes a handle, a handle taken and dropped on its face or curve would free it.
TEST(FaceRegistry, LeavesWhatCreateHandedOutToItsCallerWhileOffsetsAndSpunSurfacesAreBuiltOnItsBase) {
  const Gk_BaseSurface3Handle base = plane();
  // Both lines run parallel to the z axis at distance 2, so spinning them about that axis gives a
  // cylinder of radius 2. At {3, 0} the point is (2, 0, 3).
  const KLOVBaseCurve3DHandle lines[] = {new KLOVLine3D(KLOVPoint3D(2, 0, 0), KLOVPoint3D(0, 0, 1)),
                                         new RefusingLine(KLOVPoint3D(2, 0, 0), KLOVPoint3D(0, 0, 1))};
  Gk_LinMap reversing(-1, 0);
  for (const KLOVBaseCurve3DHandle& line : lines) {
    for (const bool isAsIs : {true, false}) {
      SCOPED_TRACE(std::string(line->IsMappingHandledByNativeSystem() ? "refusing map, " : "") +
                   (isAsIs ? "forward and unmapped" : "reversed and mapped"));
      // Raw pointers on purpose: a handle would raise the count to one, and the test could no
      // longer see whether the surfaces built below take and drop the last reference.
      Gk_Surface3* const face = Gk_Surface3::Create(base, isAsIs, isAsIs ? Gk_BiLinMap() : crossingMap());
      KLOVCurve3D* const curve = KLOVCurve3D::Create(line, isAsIs ? nullptr : &reversing);
      {
        // The inner scope destroys both surfaces before the counts are read, so whatever handles
        // they took are released by then.
        const Gk_OffsetSurface3 offset(base, 1.0);
        const Gk_SpunSurface3 spun(line, {}, {0, 0, 1}, {1, 0, 0});
        // The same point is expected in both rounds. An offset built on the base goes by the
        // base's own normal and parameters, though the registered face may be reversed and
        // crossed; likewise the spun surface ignores the reversed curve.
        EXPECT_THAT(offset.eval({0.5, 0.25}), IsNear(KLOVPoint3D(0.5, 0.25, 1), 0.0));
        EXPECT_THAT(spun.eval({3, 0}), IsNear(KLOVPoint3D(2, 0, 3), 0.0));
      }
      // Compares addresses without following them. If the face or the curve had been freed,
      // reading its count below would touch dead memory, so a mismatch ends the test here.
      ASSERT_EQ(Gk_Surface3::Get(base->GetPersistentIdentifier()), face);
      ASSERT_EQ(KLOVCurve3D::Get(line->GetPersistentIdentifier()), curve);
      EXPECT_EQ(face->GetReferenceCount(), 0);
      EXPECT_EQ(curve->GetReferenceCount(), 0);
      // The first handles taken on the two objects. They go out of scope with this round and free
      // both, so that the next round's Create makes new ones with the other sense and map instead
      // of returning these.
      const Gk_Surface3Handle heldFace = face;
      const KLOVCurve3DHandle heldCurve = curve;
    }
    // Only the array's own handle is left; a higher count would mean that a curve or a spun
    // surface still holds the line.
    EXPECT_EQ(line->GetReferenceCount(), 1);
  }
  EXPECT_EQ(base->GetReferenceCount(), 1);
}

TEST(Face, TurnsTheNormalByItsMapAndOnlyInEvalByItsSense) {
  for (const bool forward : {true, false}) {
    const Gk_Surface3Handle face = Gk_Surface3::Create(plane(), forward, reversingMap());
    Gk_Flat3 frame(2);
    // The map takes u to 0.5 − u/2 and v to 2v + 6, so {-1, -2} lands on the plane's (1, 2).
    // Reversing one direction turns the normal to −z, and a reversed sense turns it back in eval.
    EXPECT_THAT(face->eval({-1, -2}, &frame), IsNear(KLOVPoint3D(1, 2, 0), 0.0));
    EXPECT_EQ(frame.normal()[2], forward ? -1 : 1);
    EXPECT_THAT(face->invert({1, 2, 5}, &frame), IsNear(KLOVPoint2D(-1, -2), 0.0));
    // The frame that invert fills carries the turn by the map but not the one by the sense, so it
    // is −1 in both rounds. Code that takes normals from both calls has to allow for that.
    EXPECT_EQ(frame.normal()[2], -1);
    EXPECT_REPORTS(
        EXPECT_THAT(dumpOf(*face), testing::StartsWith(forward ? "#Forward :true\nPlane" : "#Forward :false")));
  }
}

TEST(Face, CarriesRangesPolesAndRecordsThroughACrossingMap) {
  const Gk_Surface3Handle face =
      Gk_Surface3::Create(new Gk_Cone3({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, 0.8, 0.6, 1, false), true, crossingMap());
  // Crossing makes the cone's angle the face's u. The map sends an angle a to 2a + 1, so the full
  // turn becomes a range twice as long that starts at 1. The straight direction, now v, has no
  // range.
  EXPECT_THAT(face->uPrincipalRange(), IsDomain(1, 1 + 2 * KLOV2PI));
  EXPECT_FALSE(face->vPrincipalRange().isSet());

  const KLOVDynamicArray<Gk_SurfacePole> poles = face->getPoles();
  ASSERT_EQ(poles.Count(), 1);
  EXPECT_TRUE(poles[0].uOrVFlag());
  // The apex: the base radius 3 shrinks by 0.6 for every 0.8 of height, so it vanishes at height 3
  // · 0.8 / 0.6 = 4.
  EXPECT_THAT(face->eval(poles[0].getEndParam()), IsNear(KLOVPoint3D(0, 0, 4), 1e-14));

  const Gk_Span span({1, 4}, Gk_Domain(0, 2));
  Gk_SurfApproxInfoHandle record;
  const KLOVBSplineNetDef3D net = face->bspline(span, nullptr, &record);
  EXPECT_TRUE(record->getSpan().IsSameAs(net.span(), 1e-12));
  EXPECT_TRUE(record->getOriginalSpan().IsSameAs(span, 1e-12));
}

TEST(Visitors, GatherTheMapsAndSensesOfNestedFaces) {
  for (const bool outerForward : {true, false}) {
    const Gk_Surface3Handle inner = Gk_Surface3::Create(plane(), false, reversingMap());
    const Gk_BaseSurface3Handle bounded = new Gk_BoundedSurface3(inner, {});
    const Gk_Surface3Handle outer = Gk_Surface3::Create(bounded, outerForward, crossingMap());
    KLOVGkSurfCallBack capture;
    outer->traverse(&capture);
    outer->traverse(nullptr);
    // Senses multiply along the nesting. The inner face is reversed, so a forward outer face
    // yields a reversed result, and a reversed one cancels it.
    EXPECT_EQ(capture.isForward(), !outerForward);
    // The gathered map leads from the plane's parameters to those of the outer face, so evaluating
    // there gives back the plane's own point (3, 4, 0).
    EXPECT_THAT(outer->eval(capture.getMap().apply({3, 4})), IsNear(KLOVPoint3D(3, 4, 0), 1e-15));
  }
}

TEST(Visitors, TellEveryKind) {
  using Type = Gk_SurfaceType3;
  // A type without an entry here makes `at` throw below, so a new kind of surface has to be added
  // to this table.
  const std::map<Type::Enum, int> kinds{{Type::Plane, 14},     {Type::Cylinder, 15}, {Type::Cone, 16},
                                        {Type::Ellipsoid, 17}, {Type::Torus, 18},    {Type::BSpline, 19},
                                        {Type::Swept, 20},     {Type::Spun, 21},     {Type::Offset, 22}};
  for (const SurfaceCase& c : bareSurfaces(1.0)) {
    if (!c.hasDefinition()) continue;
    SCOPED_TRACE(c.name);
    const Type::Enum type = c.surface->GetGkSurfaceType3();
    Gk_SurfaceType3Callback visitor;
    KLOVGkSurfCallBack capture;
    c.surface->traverse(&visitor);
    c.surface->traverse(&capture);
    // A cylinder is passed to visitors as a cone, so this visitor cannot tell them apart. The
    // capture still can: its kind is 15 for a cylinder and 16 for a cone.
    EXPECT_EQ(visitor.type.getType(), type == Type::Cylinder ? Type::Cone : type);
    EXPECT_EQ(capture.kind(), kinds.at(type));
    EXPECT_EQ(capture.getConeDef() != nullptr, visitor.type.getType() == Type::Cone);
  }
}

TEST(Visitors, CaptureABlendButDoNotTranslateIt) {
  KLOVGkSurfCallBack copy;
  {
    KLOVGkSurfCallBack capture;
    capture.doCallback(KLOVConstRadiusRBBlendDef(), false);
    // The copy is read after the captured original is gone, so it must not point into it.
    copy = capture;
  }
  EXPECT_EQ(copy.getConstRadiusRBBlendDef()->GetType(), KLOVConstRadiusRBBlendType::Unknown);
  EXPECT_FALSE(copy.isForward());
  Gk_SurfaceXltr translator({}, 0.0, {});
  translator.doCallback(KLOVConstRadiusRBBlendDef(), true);
  EXPECT_FALSE(translator.getSurface().IsValid());
}

TEST(Visitors, FallBackOnTheNetOverTheirSpan) {
  const Gk_Span span({0, 4}, Gk_Domain(1, 2));
  Gk_SurfaceXltr translator(span, 0.0, {});
  // The map and the sense come before the surface, the order in which a traversal meets them on
  // its way down to the base.
  translator.apply(reversingMap(), false);
  translator.doDefaultCallback(plane());
  const Gk_Surface3Handle face = translator.getSurface();
  EXPECT_EQ(face->GetGkSurfaceType3(), Gk_SurfaceType3::BSpline);
  EXPECT_FALSE(face->GetFaceSense());
  // The span's low corner (0, 1) maps to 0.5 − 0 = 0.5 and 2 + 6 = 8 on the plane.
  EXPECT_THAT(face->eval(span.low()), IsNear(KLOVPoint3D(0.5, 8, 0), 1e-15));
  EXPECT_TRUE(translator.getSpan().IsSameAs(span, 1e-14));
  // The record speaks in the base's parameters, while getSpan keeps the face's: u from 0 to 4
  // becomes 0.5 down to −1.5.
  EXPECT_THAT(translator.getApproxInfo()->getSpan().uDomain(), IsDomain(-1.5, 0.5));
}

}  // namespace
