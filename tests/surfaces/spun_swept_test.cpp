/*
 * Tests surfaces made by turning a profile curve about an axis or by sliding it along a vector. In
 * both, u is the parameter of the profile, while v is the angle in radians or the multiple of the
 * vector. Many of the tests run over the list from profiles() and compare the surfaces with points
 * worked out directly from the curve. Profiles are held by handles and may be shared between
 * surfaces, so several tests also check who sees a change to a curve and which shared curve the
 * registry holds for a base.
 */
#include "curves/KLOVBSCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "curves/KLOVPeriodicCurve3D.h"
#include "support/reports.h"
#include "support/surface_checks.h"
#include "surfaces/gk_spunsurface.h"
#include "surfaces/gk_sweptsurface.h"

namespace klov::test {
namespace {

using Point = KLOVPoint3D;

const Point kX(1, 0, 0);
const Point kY(0, 1, 0);
const Point kZ(0, 0, 1);
const Point kOblique(1, -0.5, 2);
const Gk_Domain kTurn(0, 2 * kPi);

KLOVCurve3DHandle shared(const KLOVBaseCurve3DHandle& base) { return KLOVCurve3D::Create(base, nullptr); }
// The map is this function's own copy, so the address passed to Create is valid only until the
// call returns.
KLOVCurve3DHandle shared(const KLOVBaseCurve3DHandle& base, Gk_LinMap map) { return KLOVCurve3D::Create(base, &map); }
KLOVBaseCurve3DHandle curveOf(const KLOVBSplineDef3D& def) { return new KLOVBSCurve3D(KLOVBSCurveDef3D(def)); }

struct Profile {
  std::string name;
  KLOVCurve3DHandle curve;
  Gk_Domain domain;
};

/// In and out of a plane with the z axis, on one side of it and across it; most have a parameter map.
std::vector<Profile> profiles() {
  std::vector<Profile> result{
      {"line across the axis", shared(new KLOVLine3D({1, 0, 0}, {1, 0, 2})), {-3, 4}},
      {"skew line", shared(new KLOVLine3D({1, 0, 0}, {0, 1, 1})), {-3, 3}},
      {"level skew line", shared(new KLOVLine3D({1, 0, 0}, {0, 2, 0})), {-3, 3}},
      {"ellipse across the axis", shared(new KLOVEllipse3D({1, 0, 0}, kX * 3, kZ)), kTurn},
      {"tilted ellipse", shared(new KLOVEllipse3D({4, 0, 0}, {2, 1, 0}, {0, 1, 1}), {-2, 1}), {0, kPi}},
  };
  // The negative factor of the map reverses these curves as well as rescaling them. Their domain
  // is therefore asked of the mapped curve and not taken from the definition.
  for (const auto& [name, def] : sampleCurves()) {
    const KLOVCurve3DHandle curve = shared(curveOf(def), {-0.5, 1});
    result.push_back({name, curve, curve->principalRange()});
  }
  return result;
}

TEST(SpunAndSwept, MoveTheProfileAsItIsMapped) {
  const Point root(1, 2, 3);
  for (const auto& [name, curve, domain] : profiles()) {
    SCOPED_TRACE(name);
    const Gk_SpunSurface3 spun(curve, root, kOblique, kY, domain);
    const Gk_SweptSurface3 swept(curve, kOblique, domain);
    const double u = domain.locate(0.37);
    const Point point = curve->eval(u, nullptr);
    // Turning takes place about the root and not the origin: the root is subtracted, the rest is
    // rotated by 2 radians, and the root is added again.
    EXPECT_THAT(spun.eval({u, 2}), IsNear(root + KLOVAffine3D(kOblique, 2) * (point - root), 1e-14));
    // The direction is not normalised, so v is no distance. The vector is about 2.29 long, and v =
    // 2 moves the point by about 4.58.
    EXPECT_THAT(swept.eval({u, 2}), IsNear(point + kOblique * 2, 1e-14));
    // The u range reported is that of the whole curve, even where the surface was given a narrower
    // domain.
    EXPECT_TRUE(spun.uPrincipalRange().isSame(curve->principalRange()));
    EXPECT_TRUE(swept.uPrincipalRange().isSame(curve->principalRange()));
  }
}

// A base has one registered shared curve, so each mapped one stands alone in the registry while the surfaces are made.
TEST(SpunAndSwept, OfABaseProfileFollowItInItsOwnParametersWhateverSharedCurveOfItIsRegistered) {
  const std::pair<const char*, Gk_LinMap> maps[] = {{"a reversing map", {-1, 0.3}}, {"a scaling map", {2.5, -0.4}}};
  const std::pair<const char*, KLOVBaseCurve3DHandle (*)()> bases[] = {
      {"line",
       [] {
         return KLOVBaseCurve3DHandle(new KLOVLine3D({1, 0, 0}, {1, 0, 2}));
       }},
      {"ellipse",
       [] {
         return KLOVBaseCurve3DHandle(new KLOVEllipse3D({4, 0, 0}, kX, {0, 1, 1}));
       }},
      {"rational B-spline",
       [] {
         return curveOf(makeCurve({3, 5, Ends::Clamped}, true));
       }},
  };
  const Point root(1, 2, 3);
  for (const auto& [kind, make] : bases) {
    SCOPED_TRACE(kind);
    const KLOVBaseCurve3DHandle base = make();
    // This curve has no map and stays out of the registry. It gives the true points in the
    // parameters of the base without disturbing what the surfaces find registered.
    const KLOVCurve3DHandle own = KLOVCurve3D::CreateNotShared(base, nullptr);
    const Gk_Domain range = own->principalRange();
    // A curve without a set range, such as an endless line, gets an arbitrary finite stretch to
    // take the grid from.
    const Gk_Domain domain = range.isSet() ? range : Gk_Domain(-1, 2);
    std::vector<KLOVPoint2D> grid;
    for (const double u : {0.1, 0.5, 0.85}) {
      for (const double v : {0.0, 1.1, 4.0}) grid.emplace_back(domain.locate(u), v);
    }
    const auto pointsOf = [&](const Gk_BaseSurface3& surface) {
      std::vector<Point> points;
      for (const KLOVPoint2D& uv : grid) points.push_back(surface.eval(uv));
      return points;
    };

    // These surfaces are temporaries that end with their statements, so they no longer hold a
    // shared curve of the base when the mapped ones are registered below.
    const std::vector<Point> spunAlone = pointsOf(Gk_SpunSurface3(base, root, kOblique, kY, domain));
    const std::vector<Point> sweptAlone = pointsOf(Gk_SweptSurface3(base, kOblique));
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const Point profile = own->eval(grid[i][0], nullptr);
      EXPECT_THAT(spunAlone[i], IsNear(root + KLOVAffine3D(kOblique, grid[i][1]) * (profile - root), 1e-13));
      EXPECT_THAT(sweptAlone[i], IsNear(profile + kOblique * grid[i][1], 1e-13));
    }
    for (const auto& [name, map] : maps) {
      SCOPED_TRACE(std::string("while a shared curve with ") + name + " is registered");
      // The handle ends with each pass of the loop, which leaves the registry free for the curve
      // with the next map.
      const KLOVCurve3DHandle other = shared(base, map);
      // Without this the test could pass for nothing: the surfaces are only put to the test while
      // the mapped curve really is the registered one.
      ASSERT_EQ(KLOVCurve3D::Get(base->GetPersistentIdentifier()), other.get());
      const Gk_SpunSurface3 spun(base, root, kOblique, kY, domain);
      EXPECT_EQ(spun.RevolvedCurve()->GetPersistentIdentifier(), base->GetPersistentIdentifier());
      const std::vector<Point> spunPoints = pointsOf(spun);
      const std::vector<Point> sweptPoints = pointsOf(Gk_SweptSurface3(base, kOblique));
      for (std::size_t i = 0; i < grid.size(); ++i) {
        // The tolerance is zero because a registered map must have no influence at all, not merely
        // a small one.
        EXPECT_THAT(spunPoints[i], IsNear(spunAlone[i], 0.0));
        EXPECT_THAT(sweptPoints[i], IsNear(sweptAlone[i], 0.0));
      }
    }
  }
}

TEST(SpunAndSwept, InvertToTheNearestPoint) {
  for (const auto& [name, curve, domain] : profiles()) {
    SCOPED_TRACE(name);
    expectInvertsToNearest(Gk_SpunSurface3(curve, {}, kZ, kX, domain), {domain, kTurn}, 1);
    // With an unset domain the surface itself names no part of the profile, yet the same span is
    // used for the check.
    expectInvertsToNearest(Gk_SpunSurface3(curve, {}, kZ, kX, {}), {domain, kTurn}, 1);
    expectInvertsToNearest(Gk_SweptSurface3(curve, kOblique), {domain, {-5, 5}}, 1);
  }
}

TEST(SpunAndSwept, ConvertToExactNetsAndLeaveTheProfileAlone) {
  for (const auto& [name, curve, domain] : profiles()) {
    SCOPED_TRACE(name);
    // Both surfaces are built on this curve, so a conversion that altered it, say by trimming it
    // or changing its map, would show up in the second dump.
    const std::string before = dumpOf(*curve);
    // The v range starts before zero and covers 3.4 radians. That is more than half a turn, which
    // a single rational quadratic segment with positive weights cannot reach, so the spun net
    // needs several arcs.
    const Gk_Span span(domain, {-0.4, 3});
    const Gk_SpunSurface3 spun(curve, {1, 2, 3}, kOblique, kX, domain);
    const Gk_SweptSurface3 swept(curve, kOblique);
    const KLOVBSplineNetDef3D spunNet = spun.bspline(span);
    const KLOVBSplineNetDef3D sweptNet = swept.bspline(span);
    EXPECT_EQ(dumpOf(*curve), before);
    EXPECT_GE(sweptNet.uDegree(), 3);
    EXPECT_FALSE(spunNet.isUPeriodic() || sweptNet.isUPeriodic());

    // The nets have the parameter of the profile's B-spline form, which for an ellipse is not its own.
    const KLOVCurve3DHandle form = shared(curveOf(curve->bspline(domain)));
    const bool isEllipse = curve->GetKLOVCurveType() == KLOVCurveType::Ellipse;
    const Gk_Span netSpan(isEllipse ? form->principalRange() : domain, span.vDomain());
    // For an ellipse the nets are compared with surfaces built on the B-spline form, and for other
    // curves with surfaces on the profile itself.
    const KLOVCurve3DHandle truth = isEllipse ? form : curve;
    // A rational arc does not run through its angle at constant speed, so v of the spun net is
    // compared as arcs. The swept net is linear in v and has to match in both parameters.
    expectNetOf(spunNet, Gk_SpunSurface3(truth, {1, 2, 3}, kOblique, kX, {}), netSpan, Along::Same, Along::Arcs);
    expectNetOf(sweptNet, Gk_SweptSurface3(truth, kOblique), netSpan, Along::Same, Along::Same);
  }
}

TEST(SpunAndSwept, ClonesKeepMapDomainAndPeriod) {
  const KLOVBaseCurve3DHandle arc = new KLOVEllipse3D({4, 0, 0}, kX, kZ);
  const KLOVCurve3DHandle curve = shared(new KLOVPeriodicCurve3D(arc, {0, 1}), {-2, 1});
  const Gk_SpunSurface3 spun(curve, {}, kZ, kY, {0.1, 0.4});
  const Gk_SweptSurface3 swept(curve, kOblique, {0.1, 0.4});
  const Gk_BaseSurface3Handle spunClone = spun.clone();
  const Gk_BaseSurface3Handle sweptClone = swept.clone();
  // The value 1.7 lies far outside the domain from 0.1 to 0.4, so a clone that lost the map or the
  // period of its curve would give another point.
  const KLOVPoint2D uv(1.7, 0.5);
  const Point onSpun = spun.eval(uv);
  const Point onSwept = swept.eval(uv);

  // Only the original curve is moved. The clones must stay exactly where they were, which requires
  // that each has a copy of the profile.
  curve->apply(similarity());
  EXPECT_THAT(spunClone->eval(uv), IsNear(onSpun, 0.0));
  EXPECT_THAT(sweptClone->eval(uv), IsNear(onSwept, 0.0));

  const auto& spunDef = dynamic_cast<const Gk_SpunSurface3Def&>(*spunClone);
  EXPECT_THAT(spunDef.getSpinCurveDomain(), IsDomain(0.1, 0.4));
  EXPECT_THAT(spunDef.GetXAxisDirection(), IsNear(kY, 0.0));
  // The curve that the clone turns must be the very object registered for the clone's own base,
  // not a second one beside it.
  EXPECT_EQ(KLOVCurve3D::Get(spunDef.spinCurve()->GetPersistentIdentifier()), spunDef.RevolvedCurve().get());
  EXPECT_THAT(dynamic_cast<const Gk_SweptSurface3Def&>(*sweptClone).GetSweptCurveDomain(), IsDomain(0.1, 0.4));
}

TEST(SpunAndSwept, FollowATransform) {
  const KLOVBaseCurve3DHandle line = new KLOVLine3D({1, 0, 0}, {1, 0, 2});
  Gk_SweptSurface3 swept(line, kOblique);
  Gk_SpunSurface3 spun(line, kY, kZ * 3, kX);
  const KLOVMorph3D morph = similarity();
  // Each point is taken just before its own surface is moved. Both surfaces start from one line,
  // and the check at the end would find it moved twice if they both kept hold of it.
  for (Gk_BaseSurface3* surface : std::initializer_list<Gk_BaseSurface3*>{&swept, &spun}) {
    const Point before = surface->eval({0.3, 2});
    surface->apply(morph);
    EXPECT_THAT(surface->eval({0.3, 2}), IsNear(morph.mapPoint(before), 1e-14));
  }
  // The axis was given with length 3, but its direction is compared with the image of the unit
  // vector, so the spun surface normalises it.
  EXPECT_THAT(spun.axis().direction(), IsNear(morph.affine() * kZ, 1e-15));
  EXPECT_THAT(spun.GetXAxisDirection(), IsNear(morph.mapVector(kX), 1e-15));

  // The spun surface shares the line, while the swept one has a clone of it.
  EXPECT_THAT(line->eval(0, nullptr), IsNear(morph.mapPoint(kX), 1e-15));
}

TEST(SpunAndSwept, KeepTheParameterOfAMappedProfileThroughATransform) {
  std::vector<Profile> cases = profiles();
  Gk_LinMap inner(-2, 0.5);
  cases.push_back({"mapped line", shared(new KLOVLine3D(kX, kOblique), {-3, 1}), {0, 1}});
  // Here one mapped curve is wrapped in another, so the surface has to keep the combined effect of
  // two maps.
  cases.push_back({"nested", shared(KLOVCurve3D::CreateNotShared(new KLOVLine3D(kX, kZ), &inner), {3, 1}), {0, 1}});
  for (const auto& [name, curve, domain] : cases) {
    Gk_SweptSurface3 swept(curve, kOblique, domain);
    Gk_SpunSurface3 spun(curve, kY, kZ, kX, domain);
    for (Gk_BaseSurface3* surface : std::initializer_list<Gk_BaseSurface3*>{&swept, &spun}) {
      const KLOVPoint2D uv(domain.locate(0.3), 2);
      // The surfaces are built on the same curve, so the point is read only now, after the surface
      // before it in the list has been transformed.
      const Point before = surface->eval(uv);
      surface->apply(similarity());
      EXPECT_THAT(surface->eval(uv), IsNear(similarity().mapPoint(before), 1e-12)) << name;
    }
  }
}

TEST(SpunAndSwept, DumpTheirDefinitions) {
  const KLOVBaseCurve3DHandle line = new KLOVLine3D(kX, kZ);
  const Gk_SpunSurface3 spun(line, {}, kZ * 2, kX);
  const std::string lineText = "  Line : \n    RootPoint: 1 0 0\n    Direction: 0 0 1\n";
  // The type by which the surface is passed decides what is dumped: nothing as a Gk_SpunSurface3,
  // the whole text as a Gk_SpunSurface3Def. The axis was given with length 2 and is printed with
  // length 1.
  EXPECT_EQ(dumpOf(spun), "");
  EXPECT_EQ(dumpOf<Gk_SpunSurface3Def>(spun), "Spun Surface\n  Spin Curve: " + lineText +
                                                  "  Axis :   Line : \n    RootPoint: 0 0 0\n    Direction: 0 0 1\n");
  EXPECT_EQ(dumpOf(Gk_SweptSurface3(line, kY)),
            "Swept Surface\n  Sweep Curve: " + lineText + "  Sweep Direction : 0 1 0\n");
}

TEST(SpunAndSwept, AnswerNeutrallyWithoutAProfile) {
  for (const Gk_BaseSurface3Handle& surface :
       {Gk_BaseSurface3Handle(new Gk_SpunSurface3), Gk_BaseSurface3Handle(new Gk_SweptSurface3)}) {
    // The frame is filled beforehand, so a zero u derivative shows that eval clears it even when
    // there is no profile.
    Gk_Flat3 frame(kX, kY, kZ);
    KLOVBox3D box;
    EXPECT_REPORTS(EXPECT_EQ(surface->eval({1, 2}, &frame).Length() + frame.uDeriv().Length(), 0));
    EXPECT_REPORTS(EXPECT_EQ(surface->invert(kX).Length(), 0));
    EXPECT_REPORTS(EXPECT_FALSE(surface->uPrincipalRange().isSet()));
    EXPECT_REPORTS(EXPECT_EQ(surface->bspline({kTurn, kTurn}).uSize(), 0));
    EXPECT_REPORTS(EXPECT_EQ(surface->GetBoundingBox({kTurn, kTurn}, box), KLOVResult::Failure));
    EXPECT_REPORTS(EXPECT_FALSE(surface->clone().IsValid()));
    EXPECT_REPORTS(surface->apply(similarity()));
  }
  EXPECT_REPORTS(EXPECT_EQ(dumpOf(Gk_SpunSurface3Def(KLOVBaseCurve3DHandle(), {}, kZ, kX)), ""));
  EXPECT_REPORTS(EXPECT_EQ(dumpOf(Gk_SweptSurface3(KLOVBaseCurve3DHandle(), kZ)), ""));
}

TEST(Spun, InvertsIntoThePartOfTheProfileThatIsMeant) {
  // Each of these profiles covers its surface twice.
  const KLOVCurve3DHandle circle = shared(new KLOVEllipse3D({}, kX, kZ));
  const KLOVCurve3DHandle diameter = shared(new KLOVLine3D({}, kX));
  const Profile cases[] = {{"front", circle, {-kPi / 2, kPi / 2}},
                           {"back", circle, {kPi / 2, 3 * kPi / 2}},
                           {"radius", diameter, {0, 2}},
                           {"opposite radius", diameter, {-2, 0}}};
  for (const auto& [name, curve, domain] : cases) {
    const Gk_SpunSurface3 spun(curve, {}, kZ, kX, domain);
    // The grid keeps clear of the ends of the profile, where it may meet the axis and leave v
    // undetermined, and of the seam where v = 0 and v = 2 pi coincide.
    for (const KLOVPoint2D& uv : gridOver({{domain.locate(0.1), domain.locate(0.9)}, {0.1, 6}}, 5)) {
      Gk_Flat3 frame(2);
      const Point point = spun.eval(uv, &frame);
      EXPECT_THAT(spun.invert(point), IsNear(uv, 1e-12)) << name;
      EXPECT_THAT(spun.invert(point + frame.normal() * 0.1), IsNear(uv, 1e-12)) << name;
    }
  }
}

TEST(Spun, HasPolesWhereTheProfileEndsOnTheAxis) {
  const KLOVCurve3DHandle circle = shared(new KLOVEllipse3D({}, kX, kZ));
  // The circle meets the axis at pi/2 and 3 pi/2. A pole is expected only where an end of the
  // domain lies there: the domain from 0 to pi crosses the axis at pi/2 but ends off it, so it has
  // none.
  const struct {
    Gk_Domain domain;
    std::vector<double> poles;
  } cases[] = {{{kPi / 2, 3 * kPi / 2}, {kPi / 2, 3 * kPi / 2}}, {{0, kPi / 2}, {kPi / 2}}, {{0, kPi}, {}}, {{}, {}}};
  for (const auto& [domain, expected] : cases) {
    std::vector<double> found;
    for (const Gk_SurfacePole& pole : Gk_SpunSurface3(circle, {}, kZ * 5, kX, domain).getPoles()) {
      const double u = found.emplace_back(pole.getStartParam()[0]);
      // The pole is at height sin(u), 1 or -1, although the axis vector has length 5.
      EXPECT_THAT(pole.getPoint(), IsNear(kZ * sin(u), 1e-15));
      EXPECT_THAT(pole.getEndParam() - pole.getStartParam(), IsNear(KLOVPoint2D(0, 2 * kPi), 0.0));
    }
    // This compares without any tolerance, so the poles must start at exactly the ends of the
    // domain and come in ascending order.
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace klov::test
