/*
 * Checks how two geometry records copy, compare and guard their data. The intersection record
 * derives its closed and periodic answers from its two limits and its sample tangents, so one
 * table pairs such inputs with both answers. Other tests change or reset a source after copying
 * it, to show that the copy stands on its own.
 */
#include <gtest/gtest.h>

#include "curves/KLOVConstRadiusRBBlendDef.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "support/matchers.h"
#include "support/reports.h"

namespace klov::test {
namespace {

using Sample = KLOVIntersectionCurvePoint;
using Limit = KLOVIntersectionCurveLimit;

// The address of x dies with this call, so the record has to hold its own copy of the number for
// GetParam to return later.
Sample sampleAt(double x, const KLOVVector* tangent = nullptr) { return {{x, 0, 0}, &x, tangent}; }

Limit limitAt(char type, double x) {
  const Sample point = sampleAt(x);
  return {type, {}, &point};
}

Limit bareLimit(char type) { return {type, sampleAt(1), nullptr}; }

TEST(IntersectionRecord, IsClosedByItsLimitsAndPeriodicByItsTangents) {
  const KLOVVector east(1, 0, 0);
  const KLOVVector north(0, 1, 0);
  // Two 'H' limits close the curve by themselves; two 'T' limits need points that agree exactly,
  // so 1 and 1 + 1e-15 leave it open. A closed curve is periodic when its first and last tangents
  // both exist and agree: east, north, east passes, as the middle one does not count.
  const struct {
    const char* name;
    Limit start, end;
    std::vector<const KLOVVector*> tangents;
    bool closed, periodic;
  } cases[] = {
      {"default", {}, {}, {&east, &east}, false, false},
      {"loop without samples", bareLimit('H'), bareLimit('H'), {}, true, false},
      {"smooth loop", bareLimit('H'), bareLimit('H'), {&east, &north, &east}, true, true},
      {"loop with a corner", bareLimit('H'), bareLimit('H'), {&east, &north}, true, false},
      {"tangent missing", bareLimit('H'), bareLimit('H'), {&east, nullptr}, true, false},
      {"mixed types", limitAt('H', 1), limitAt('T', 1), {}, false, false},
      {"same terminal", limitAt('T', 1), limitAt('T', 1), {&east, &east}, true, true},
      {"terminals a hair apart", limitAt('T', 1), limitAt('T', 1 + 1e-15), {}, false, false},
      {"terminal without a point", limitAt('T', 1), bareLimit('T'), {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KLOVIntersectionCurveDef3D curve;
    curve.SetStartLimit(c.start);
    curve.SetEndLimit(c.end);
    for (const KLOVVector* tangent : c.tangents) curve.AddPoint(sampleAt(0, tangent));
    EXPECT_EQ(curve.IsClosed(), c.closed);
    EXPECT_EQ(curve.IsPeriodic(), c.periodic);
  }
}

TEST(IntersectionRecord, AssignmentReplacesEverythingWithIndependentCopies) {
  KLOVIntersectionCurveDef3D source;
  source.AddPoint(sampleAt(1));
  source.SetStartLimit(limitAt('T', 2));
  KLOVIntersectionCurveDef3D target;
  target.AddPoint(sampleAt(7));
  target.SetEndLimit(limitAt('T', 8));

  target = source;
  source.AddPoint(sampleAt(3));
  *source.GetStartLimit().GetPoint()->GetParam() = 9;

  ASSERT_EQ(target.GetNumPoints(), 1);
  EXPECT_EQ(*target.GetPointAt(0).GetParam(), 1);
  EXPECT_EQ(*target.GetStartLimit().GetPoint()->GetParam(), 2);
  EXPECT_EQ(target.GetEndLimit().GetPoint(), nullptr);
  EXPECT_REPORTS(EXPECT_EQ(target.GetPointAt(1).GetParam(), nullptr));
}

TEST(IntersectionRecord, ALimitKeepsItsPointWhenGivenNoneOrItsOwn) {
  Limit limit = limitAt('T', 2);
  limit.SetPoint(nullptr);
  // Handing back its own point must not free that point before it is copied.
  limit.SetPoint(limit.GetPoint());
  ASSERT_NE(limit.GetPoint(), nullptr);
  EXPECT_EQ(*limit.GetPoint()->GetParam(), 2);
}

TEST(BlendRecord, HasSpineExtentsOnlyOnceTheyAreSet) {
  KLOVConstRadiusRBBlendDef blend;
  KLOVPoint3D start(9, 9, 9);
  KLOVPoint3D end;
  EXPECT_EQ(blend.GetSpineExtents(start, end), KLOVResult::Failure);
  // A failed read leaves the output arguments untouched.
  EXPECT_THAT(start, IsNear(KLOVPoint3D(9, 9, 9), 0));

  blend.SetSpineExtents({1, 2, 3}, {4, 5, 6});
  const KLOVConstRadiusRBBlendDef copy = blend;
  // Assigning a blank record also clears the extents, while the copy taken before keeps them.
  blend = KLOVConstRadiusRBBlendDef();
  EXPECT_EQ(blend.GetSpineExtents(start, end), KLOVResult::Failure);
  EXPECT_EQ(copy.GetSpineExtents(start, end), KLOVResult::Success);
  EXPECT_THAT(start, IsNear(KLOVPoint3D(1, 2, 3), 0));
  EXPECT_THAT(end, IsNear(KLOVPoint3D(4, 5, 6), 0));
}

}  // namespace
}  // namespace klov::test
