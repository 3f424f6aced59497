/*
 * Checks which points and vectors a snapper moves, where it puts them and what it returns. Tables
 * of inputs go through expectSnaps, which tries every entry first without a controller and then
 * with one. The remaining tests cover a controller with its own tolerances, and the order and
 * ownership in stacks of snappers.
 */
#include <memory>

#include "curve_fixtures.h"

using namespace klov::test;
using namespace klov::detail;

namespace {

/// What is offered, and what it becomes if it snaps.
struct Snap {
  KLOVPoint3D given;
  // Empty means that the value must stay as given and the call must return false.
  std::vector<KLOVPoint3D> snapped = {};
};

void expectSnaps(KLOVSnapper3D* made, const std::vector<Snap>& points, const std::vector<Snap>& vectors) {
  // Takes ownership, so callers pass a fresh object from new or getSnapper.
  const std::unique_ptr<KLOVSnapper3D> snapper(made);
  KLOVSnapController3D controller;
  const auto expectAll = [&](const std::vector<Snap>& snaps, bool (KLOVSnapper3D::*snap)(KLOVPoint3D*)) {
    for (const auto& [given, snapped] : snaps) {
      SCOPED_TRACE(given);
      KLOVPoint3D value = given;
      snapper->setCntl(nullptr);
      EXPECT_FALSE((*snapper.*snap)(&value));
      snapper->setCntl(&controller);
      EXPECT_EQ((*snapper.*snap)(&value), !snapped.empty());
      EXPECT_THAT(value, IsNear(snapped.empty() ? given : snapped[0], 1e-15));
    }
  };
  expectAll(points, &KLOVSnapper3D::snapPoint);
  expectAll(vectors, &KLOVSnapper3D::snapUnitVector);
}

TEST(Snapping, OntoAPointAndADirection) {
  // Two coordinates off by 9e-6 still snap, though the distance is about 1.27e-5. With z off by
  // 2e-5 nothing moves, not even the x that is close enough.
  expectSnaps(new KLOVPointSnapper3D({1, 2, 3}), {{{1 + 9e-6, 2 - 9e-6, 3}, {{1, 2, 3}}}, {{1 + 9e-6, 2, 3 + 2e-5}}},
              {{{1, 2, 3}}});
  expectSnaps(new KLOVUnitVectorSnapper3D({0.6, 0.8, 0}), {{{0.6, 0.8, 0}}},
              {{{-0.6, -0.8, 5e-13}, {{-0.6, -0.8, 0}}},
               {{0.6 + 5e-13, -0.8, 0}, {{0.6, -0.8, 0}}},
               {{3e-13, 4e-13, 1}, {{0, 0, 1}}},
               {{0.6, 0.8, 1e-9}}});

  // The two directions have a dot product of 1e-4, within the limit of 1e-3, so apply clears x
  // exactly. At -0.1 they are too far from a right angle.
  const KLOVUnitVectorOrthogonalSnapper3D nearly({1, 0, 0}, {1e-4, 1, 0}, 1e-3);
  KLOVPoint3D vector(1e-4, 1, 0);
  nearly.apply({1, 0, 0}, &vector);
  EXPECT_TRUE(nearly.isSnapped());
  EXPECT_EQ(vector[0], 0.0);
  EXPECT_FALSE(KLOVUnitVectorOrthogonalSnapper3D({1, 0, 0}, {-0.1, 1, 0}, 1e-3).isSnapped());
}

TEST(Snapping, OntoCurves) {
  const KLOVLine3D line({1, 0, 0}, {0, 0, 2});
  expectSnaps(line.getSnapper(), {{{1, 5e-6, 7}, {{1, 0, 7}}}, {{1, 5e-5, 7}}},
              {{{5e-13, 0, -1}, {{0, 0, -1}}}, {{0.6, 0, 0.8}}});

  const KLOVEllipse3D ellipse({0, 0, 1}, {2, 0, 0}, {0, 1, 0});
  // The centre, the axis through it (z = 4) and the end of the long radius attract points; (1, 0,
  // 1), halfway along that radius, does not. Vectors snap into the plane of the ellipse.
  expectSnaps(
      ellipse.getSnapper(),
      {{{5e-6, 0, 1 + 5e-6}, {{0, 0, 1}}}, {{5e-6, 0, 4}, {{0, 0, 4}}}, {{2 + 5e-6, 0, 1}, {{2, 0, 1}}}, {{1, 0, 1}}},
      {{{1, 5e-13, 5e-13}, {{1, 0, 0}}}, {{0.6, 0.8, 5e-13}, {{0.6, 0.8, 0}}}, {{0.48, 0.64, 0.6}}});

  const KLOVBSCurve3D spline(curveAlongX(1, {0, 1}, {0, 1}));
  expectSnaps(spline.getSnapper(), {{{0, 0, 0}}}, {{{1, 0, 0}}});
}

TEST(Snapping, FollowsADerivedController) {
  struct Loose : KLOVSnapController2D {
    double getVecTol() const override { return 0.1; }
    double getPosTol() const override { return 0.5; }
    bool isOrthoSnap() const override { return false; }
  };
  KLOVPoint2D along(0.95, 0.05), across(0, 1), point(0.7, 0.3);
  EXPECT_TRUE(Loose().snapUnitVec({1, 0}, &along));
  EXPECT_FALSE(Loose().snapUnitVec({1, 0}, &across));
  EXPECT_TRUE(Loose().snapPos({1, 0}, &point));
}

/// What a stack that holds a, b and a popped c does to them.
template <int N>
std::string stackHistory() {
  struct Entry : Snapper<N> {
    Entry(std::string& history, char name) : history(history), name(name) {}
    ~Entry() override { history += {'~', name}; }
    bool snapPoint(PointOf<N>*) override {
      history += name;
      return true;
    }
    std::string& history;
    char name;
  };
  std::string history;
  Entry kept(history, 'c');
  {
    SnapperStack<N> stack;
    PointOf<N> point;
    stack.pop();
    EXPECT_FALSE(stack.snapPoint(&point));
    stack.push(new Entry(history, 'a'));
    stack.push(nullptr);
    stack.push(new Entry(history, 'b'));
    stack.push(&kept);
    stack.pop();
    EXPECT_TRUE(stack.snapPoint(&point));
  }
  // Copies before `kept` is destroyed. Its destructor appends "~c" to `history`, which could reach
  // the result if the compiler built `history` in the place of the return value.
  return std::string(history);
}

TEST(Snapping, StacksAskEveryEntryInOrderAndOwnThem) {
  // Both entries are asked although the first already returns true. In the plane the order is that
  // of pushing, in space the reverse, and destruction follows the same order.
  EXPECT_EQ(stackHistory<2>(), "ab~a~b");
  EXPECT_EQ(stackHistory<3>(), "ba~b~a");
  static_assert(!std::is_copy_constructible_v<KLOVSnapperStack3D> && !std::is_copy_assignable_v<KLOVEllipseSnapper3D>);
}

}  // namespace
