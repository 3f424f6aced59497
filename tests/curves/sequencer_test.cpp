/*
 * Checks the sequencer, which sorts loose curves into chains by matching their end points within a
 * tolerance and turns curves round where that is needed. The tests supply their own curve classes:
 * named straight segments for cases worked out by hand, and wrappers of library curves for random
 * runs that are cut up and must come back whole. Control runs from order, which builds the chains,
 * to the queries for sequences and gaps, and then to init, which undoes it. The sequencer reverses
 * the caller's own objects, so the tests read the outcome straight from the pieces they made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurveSequencer.h"
#include "curves/KLOVLine.h"
#include "support/reports.h"
#include "support/samples.h"

namespace klov::test {
namespace {

using Curves = KLOVDynamicArray<KLOVSequenceBaseCurveHandle>;
using Chain = KLOVCurveSequencer::crvChain;
using ChainHandle = KLOVCurveSequencer::crvChainHandle;
using LinkHandle = KLOVCurveSequencer::crvLinkHandle;

constexpr double kTol = 0.01;

// A straight curve over the range 2 to 3, hence the t - 2 in evalPoint: t = 2.25 gives the point a
// quarter of the way. Ends is the link type for the point's dimension.
template <class Point, class Ends>
struct Segment : KLOVSequenceBaseCurve {
  Segment(char name, const Point& start, const Point& end) : name(name), start(start), end(end) {}

  KLOVPoint* evalPoint(double t) override { return new Point(start + (end - start) * (t - 2)); }
  void reverse() override {
    std::swap(start, end);
    reversed = !reversed;
  }
  Link* createLink() override { return new Ends; }
  Gk_Domain getRange() override { return {2, 3}; }

  char name;
  Point start, end;
  bool reversed = false;
};

using Flat = Segment<KLOVPoint2D, Link2D>;
using Spatial = Segment<KLOVPoint3D, Link3D>;

/// Segments x0 y0 x1 y1, named A, B, C, ….
Curves segments(const std::vector<std::array<double, 4>>& rows) {
  Curves curves;
  for (const auto& r : rows) curves.Add(new Flat(static_cast<char>('A' + curves.Count()), {r[0], r[1]}, {r[2], r[3]}));
  return curves;
}

/// The names, in lower case for a reversed segment; a dot for an empty handle.
std::string spell(const Curves& curves) {
  std::string text;
  for (const KLOVSequenceBaseCurveHandle& curve : curves) {
    const auto* segment = static_cast<const Flat*>(curve.get());
    text += segment ? static_cast<char>(segment->name + (segment->reversed ? 'a' - 'A' : 0)) : '.';
  }
  return text;
}

TEST(Sequencer, ChainsSegmentsAndMeasuresTheGaps) {
  const struct {
    const char* name;
    std::vector<std::array<double, 4>> rows;
    std::string chains;
    // The joint gap is the widest within the chains. The end gaps run from one chain's end to the
    // next one's start, and from the last end back to the first start. In "second chain follows",
    // A ends at (4, 0) and cb starts at (4, 1), which gives 1; cb ends at (0, 2), which is 2 from
    // A's start. The value -1 stands for nothing measured, as with three chains.
    double joinGap, minEndGap, maxEndGap;
  } cases[] = {
      {"nothing", {}, "", -1, -1, -1},
      {"one", {{0, 0, 1, 0}}, "A|", -1, 1, 1},
      {"head to head", {{0, 0, 3, 0}, {3, 4, 3, 0.005}}, "Ab|", 0.005, 5, 5},
      {"tail to tail", {{0, 0, 3, 0}, {0, 0, 0, 4}}, "bA|", 0, 5, 5},
      {"head to head on a line", {{0, 0, 1, 0}, {2, 0, 1, 0}}, "Ab|", 0, 2, 2},
      {"tail to tail on a line", {{0, 0, 1, 0}, {0, 0, -1, 0}}, "bA|", 0, 2, 2},
      {"near tie goes to the end", {{0, 0, 1, 0}, {1, 5e-6, 0, 0}}, "AB|", 0, 0, 0},
      // Both ends of a piece no longer than the tolerance come near the chain's end; the nearer one meets it.
      {"as long as the tolerance, turned", {{0, 0, 0.01, 0}, {0.02, 0, 0.01, 0}}, "Ab|", 0, 0.02, 0.02},
      {"shorter than the tolerance, turned", {{0, 0, 0.005, 0}, {0.01, 0, 0.005, 0}}, "Ab|", 0, 0.01, 0.01},
      {"shorter than the tolerance, before", {{0, 0, 0.005, 0}, {-0.008, 0, 0, 0}}, "BA|", 0, 0.013, 0.013},
      {"two short pieces", {{0, 0, 0.004, 0.003}, {0.004, 0.003, 0, 0.006}}, "AB|", 0, 0.006, 0.006},
      {"closed takes no more", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}, {0, 0, -2, 0}}, "ABC|D|", 0, 0, 2},
      {"second chain follows", {{0, 0, 4, 0}, {0, 2, 2, 5}, {2, 5, 4, 1}}, "A|cb|", 0, 1, 2},
      {"bridge",
       {{0, 0, 1, 0}, {1, 4, 2, 3}, {2, 3, 2, 1}, {2, 1, 1, 0.002}},
       "Adcb|",
       0.002,
       std::sqrt(17),
       std::sqrt(17)},
      {"three apart", {{0, 0, 1, 0}, {1, 1, 0, 1}, {0, 2, 1, 2}}, "A|B|C|", -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Curves input = segments(c.rows);
    const std::string asGiven = spell(input);
    KLOVCurveSequencer sequencer(input, kTol);
    // The second run finds the segments already turned by the first and must reach the same
    // result.
    for (int run = 0; run < 2; ++run) {
      std::string chains;
      for (int i = 0, count = sequencer.order(); i < count; ++i) chains += spell(sequencer.getFlatSeq(i, i + 1)) + "|";
      EXPECT_EQ(chains, c.chains);
      EXPECT_NEAR(sequencer.maxJoinGap(), c.joinGap, 1e-12);
      EXPECT_NEAR(sequencer.minEndGap(), c.minEndGap, 1e-12);
      EXPECT_NEAR(sequencer.maxEndGap(), c.maxEndGap, 1e-12);
    }
    // Ordering reverses the caller's own segments; init turns them back and drops the chains, so
    // even the range 0, 0 comes back empty.
    sequencer.init();
    EXPECT_EQ(spell(input), asGiven);
    EXPECT_EQ(sequencer.getFlatSeq(0, 0).Count(), 0);
  }
}

TEST(Sequencer, RebuildsShuffledLoopsInSpace) {
  constexpr int kLoops = 3;
  constexpr int kSides = 40;
  // The remainder makes the last side end on the very numbers the first one starts from, so gaps
  // of exactly 0 can be expected. Sides are about 0.157 long, well above the tolerance.
  const auto corner = [](int loop, int i) {
    const double angle = 2 * std::numbers::pi * (i % kSides) / kSides;
    return KLOVPoint3D(std::cos(angle), std::sin(angle), loop);
  };
  Random random;
  for (int trial = 0; trial < 20; ++trial) {
    // The list begins with an empty handle, which must not count as a side.
    Curves input(1, nullptr);
    for (int i = 0; i < kLoops * kSides; ++i) {
      auto* side = new Spatial('A', corner(i / kSides, i), corner(i / kSides, i + 1));
      if (random.uniform(0, 1) < 0.5) side->reverse();
      input.InsertAt(static_cast<int>(random.uniform(0, input.Count())), side);
    }
    KLOVCurveSequencer sequencer(input, kTol);
    ASSERT_EQ(sequencer.order(), kLoops);
    for (int loop = 0; loop < kLoops; ++loop) {
      const Curves sides = sequencer.getFlatSeq(loop, loop + 1);
      ASSERT_EQ(sides.Count(), kSides);
      const auto side = [&](int i) { return static_cast<const Spatial*>(sides[i % kSides].get()); };
      for (int i = 0; i < kSides; ++i) EXPECT_EQ(side(i)->end.DistanceTo(side(i + 1)->start), 0.0);
    }
  }
}

/// A caller's wrapper of one of the library's curves over part of its domain. Turning it round changes only the way it
/// is read.
template <int N>
struct Piece : KLOVSequenceBaseCurve {
  using Point = detail::PointOf<N>;

  Piece(int index, const KLOVHandle<detail::BaseCurveOf<N>>& curve, const Gk_Domain& range)
      : index(index), curve(curve), range(range) {}

  KLOVPoint* evalPoint(double t) override { return new Point(at(t)); }
  void reverse() override { reversed = !reversed; }
  Link* createLink() override { return new std::conditional_t<N == 2, Link2D, Link3D>; }
  Gk_Domain getRange() override { return range; }

  // A reversed piece reads its curve mirrored about the middle of the range: over 2 to 5, t = 2
  // reads 5. The curve object stays as it is.
  Point at(double t) const { return curve->eval(reversed ? range.low() + range.high() - t : t, nullptr); }
  Point start() const { return at(range.low()); }
  Point end() const { return at(range.high()); }

  int index;
  KLOVHandle<detail::BaseCurveOf<N>> curve;
  Gk_Domain range;
  bool reversed = false;
};

template <int N>
detail::PointOf<N> randomVector(Random& random, double size) {
  detail::PointOf<N> vector;
  for (int i = 0; i < N; ++i) vector[i] = random.uniform(-size, size);
  return vector;
}

/// A line, or a cubic B-spline over a range of its own that bulges unless `straight`, from `start` to `end`.
template <int N>
Piece<N>* makePiece(Random& random, int index, const detail::PointOf<N>& start, const detail::PointOf<N>& end,
                    bool straight) {
  using Point = detail::PointOf<N>;
  const Point chord = end - start;
  if (random.uniform(0, 1) < 0.5) {
    // A spatial line runs at unit speed, a flat one at the speed of its direction.
    return new Piece<N>(index, new detail::LineOf<N>(start, chord), {0, N == 3 ? chord.Length() : 1.0});
  }
  const double bulge = straight ? 0.0 : 0.2 * chord.Length();
  const Point points[] = {start, start + chord / 3 + randomVector<N>(random, bulge),
                          start + chord * (2.0 / 3) + randomVector<N>(random, bulge), end};
  std::vector<double> coordinates;
  for (const Point& point : points)
    coordinates.insert(coordinates.end(), point.Components().begin(), point.Components().end());
  const double low = random.uniform(-5, 5);
  const double breaks[] = {low, low + random.uniform(0.5, 3)};
  // Multiplicity 3 at both ends, equal to the degree, makes the spline start and end on its outer
  // points. Six knots serve four points here, one fewer at each end than where clamped ends are
  // written with degree + 1.
  const int mults[] = {3, 3};
  const detail::BSplineDefOf<N> def(3, 4, coordinates.data(), 2, breaks, mults, nullptr, false);
  return new Piece<N>(index, new detail::BSCurveOf<N>(detail::BSCurveDefOf<N>(def)), def.domain());
}

/// How long the steps of a run are, in tolerances, and whether its pieces always meet exactly.
struct Steps {
  double shortest = 100;
  double longest = 300;
  bool exact = false;
};

/// A run of `count` pieces, on one line if `straight`, cut apart, scrambled and turned at random. Each joint gap is
/// below a fifth of `tol`, and none in a quarter of the runs. Every step moves at least a tenth of its length along the
/// run's axis. Where the steps are much longer than `tol`, no end of a piece comes near a joint other than its own.
template <int N>
Curves cutRun(Random& random, double tol, bool straight, int count, const Steps& steps = {}) {
  using Point = detail::PointOf<N>;
  const double scale = 100 * tol;
  // Two slips meet at a joint, so a gap stays within 0.198 tol, under the 0.2 tol that the check
  // allows.
  const double slip = 0.099 * tol;  // The most that one end of a joint lies off the joint.
  Point axis;
  while (axis.Length() < 0.5) axis = randomVector<N>(random, 1);
  axis = axis.Normalize();
  const bool exact = random.uniform(0, 1) < 0.25 || steps.exact;
  // On a straight run the offset stays on the axis, so the pieces remain in line. Otherwise
  // dividing by sqrt(N) keeps the whole vector, not just its components, within slip.
  const auto offset = [&] {
    if (exact) return Point();
    return straight ? axis * random.uniform(-slip, slip) : randomVector<N>(random, slip / std::sqrt(N));
  };

  std::vector<Point> joints = {randomVector<N>(random, 10 * scale)};
  for (int i = 0; i < count; ++i) {
    // The added vector is at most 0.45 * sqrt(3) = 0.78 long, so at least 0.22 of a sum no longer
    // than 1.78 points along the axis. A bent run therefore cannot turn back on itself.
    const Point direction = straight ? axis : (axis + randomVector<N>(random, 0.45)).Normalize();
    joints.push_back(joints.back() + direction * (random.uniform(steps.shortest, steps.longest) * tol));
  }
  Curves pieces;
  Point start = joints[0];
  for (int i = 0; i < count; ++i) {
    const Point end = joints[i + 1] + (i + 1 < count ? offset() : Point());
    // The piece keeps its index i, so its true place in the run survives the shuffle.
    Piece<N>* piece = makePiece<N>(random, i, start, end, straight);
    if (random.uniform(0, 1) < 0.5) piece->reverse();
    pieces.InsertAt(static_cast<int>(random.uniform(0, pieces.Count() + 1)), piece);
    // The next piece starts from the joint, not from the previous end, so offsets do not add up
    // along the run.
    start = joints[i + 1] + offset();
  }
  return pieces;
}

/// Expects the run back whole, in its order or the reverse, with every joint met, and then every piece as it was given.
template <int N>
void rejoinsScrambledRun(Random& random, double tol, bool straight, int count, const Steps& steps) {
  using Segment = Piece<N>;
  const Curves input = cutRun<N>(random, tol, straight, count, steps);
  std::vector<bool> given(count);
  for (const KLOVSequenceBaseCurveHandle& curve : input) {
    const auto* segment = static_cast<const Segment*>(curve.get());
    given[segment->index] = segment->reversed;
  }

  KLOVCurveSequencer sequencer(input, tol);
  ASSERT_EQ(sequencer.order(), 1);
  const Curves chain = sequencer.getFlatSeq(0, 0);
  ASSERT_EQ(chain.Count(), count);
  const auto piece = [&](int k) { return static_cast<const Segment*>(chain[k].get()); };
  // Either direction is a right answer, so the first piece decides which one the loop expects.
  const bool backward = piece(0)->index != 0;
  double widest = -1;
  for (int k = 0; k < count; ++k) {
    ASSERT_EQ(piece(k)->index, backward ? count - 1 - k : k);
    if (k == 0) continue;
    // Both points follow the pieces' present direction, so a piece turned the wrong way shows up
    // here as a gap.
    const double gap = piece(k - 1)->end().DistanceTo(piece(k)->start());
    EXPECT_LE(gap, 0.2 * tol) << k;
    widest = std::max(widest, gap);
  }
  // The margin scales with tol because the runs span twelve orders of magnitude in size.
  EXPECT_NEAR(sequencer.maxJoinGap(), widest, 1e-9 * tol);
  const double ends = piece(0)->start().DistanceTo(piece(count - 1)->end());
  EXPECT_NEAR(sequencer.minEndGap(), ends, 1e-9 * tol);
  EXPECT_NEAR(sequencer.maxEndGap(), ends, 1e-9 * tol);

  sequencer.init();
  for (const KLOVSequenceBaseCurveHandle& curve : input) {
    const auto* segment = static_cast<const Segment*>(curve.get());
    EXPECT_EQ(segment->reversed, given[segment->index]);
  }
}

/// `trials` runs of each kind, straight and bent, in the plane and in space, at three sizes, with 2 to `most` pieces.
void rejoinsScrambledRuns(int trials, int most, const Steps& steps) {
  Random random;
  for (const double scale : {1e-6, 1.0, 1e6}) {
    for (const bool straight : {true, false}) {
      for (int trial = 0; trial < trials; ++trial) {
        // Cycles through the sizes: with most = 10, trials 0 to 8 give 2 to 10 pieces, and trial 9
        // starts again at 2.
        const int count = 2 + trial % (most - 1);
        SCOPED_TRACE(testing::Message() << "scale " << scale << (straight ? " straight" : " bent") << ", trial "
                                        << trial << ", " << count << " pieces");
        {
          SCOPED_TRACE("plane");
          rejoinsScrambledRun<2>(random, 0.01 * scale, straight, count, steps);
        }
        {
          SCOPED_TRACE("space");
          rejoinsScrambledRun<3>(random, 0.01 * scale, straight, count, steps);
        }
        // A failed ASSERT leaves just the helper it is in, so the loops have to stop themselves.
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(Sequencer, RejoinsRunsCutIntoScrambledPieces) { rejoinsScrambledRuns(60, 10, {}); }

// Both ends of each piece lie within the tolerance of a joint, and often of two.
TEST(Sequencer, RejoinsRunsOfPiecesShorterThanTheTolerance) { rejoinsScrambledRuns(25, 13, {0.3, 0.9, true}); }

TEST(Sequencer, ReadsRangesOfChainsLeniently) {
  KLOVCurveSequencer sequencer(segments({{0, 0, 1, 0}, {1, 0, 1, 1}, {5, 0, 6, 0}, {8, 0, 9, 0}}), kTol);
  ASSERT_EQ(sequencer.order(), 3);
  // The segments form the chains AB, C and D. Bounds outside the three chains are cut back, and an
  // end of 0 means up to the last chain.
  EXPECT_EQ(spell(sequencer.getFlatSeq(-1, 9)), "ABCD");
  EXPECT_EQ(spell(sequencer.getFlatSeq(1, 0)), "CD");
  // Here the start lies past the end and falls back to 0, which leaves chain 0.
  EXPECT_EQ(spell(sequencer.getFlatSeq(2, 1)), "AB");
  // Takes the curve at one position from each chain in the range. C has no second curve, so
  // position 1 leaves an empty handle there, and -1 does not count from the back.
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 0, 0)), "ACD");
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 2, 1)), "B.");
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 2, -1)), "..");

  KLOVCurveSequencer(sequencer).init();
  EXPECT_EQ(spell(sequencer.getFlatSeq(0, 0)), "ABCD");
}

TEST(Sequencer, KeepsEveryCurveOnceWhateverItsEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Mixes undefined and infinite ends, pieces shorter than the tolerance and one of no length. No
  // particular order is expected, so the test asks just that the ten curves come back once each.
  const std::vector<std::array<double, 4>> rows = {
      {nan, 0, 0, 0},   {0, 0, 0.004, 0},     {0.004, 0, nan, nan},     {0.008, 0, 0.004, 0},    {inf, 0, 0.008, 0},
      {0, 0.003, 0, 0}, {nan, nan, 0, 0.003}, {0.004, 0.003, 0, 0.003}, {-inf, 1, 0.004, 0.003}, {0.006, 0, 0.006, 0}};
  Random random;
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::array<double, 4>> scrambled;
    for (const auto& row : rows) scrambled.insert(scrambled.begin() + random.uniform(0, scrambled.size() + 0.99), row);
    KLOVCurveSequencer sequencer(segments(scrambled), kTol);
    sequencer.order();
    std::string names = spell(sequencer.getFlatSeq(0, 0));
    std::transform(names.begin(), names.end(), names.begin(), [](char c) { return std::toupper(c); });
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, "ABCDEFGHIJ");
  }
}

TEST(Sequencer, NeverJoinsCurvesOfDifferentDimensions) {
  KLOVCurveSequencer sequencer({new Flat('A', {0, 0}, {1, 0}), new Spatial('B', {5, 5, 5}, {6, 6, 6})}, kTol);
  EXPECT_REPORTS(EXPECT_EQ(sequencer.order(), 2));
}

TEST(SequencerChain, WrapsPositionsAndReportsMissingEnds) {
  const Curves curves = segments({{0, 0, 3, 0}, {3, 4, 3, 0}});
  const LinkHandle first = new KLOVCurveSequencer::crvLink(curves[0], true);
  // Run against its curve, B goes from (3, 0) to (3, 4) and starts where A ends, so compareLink
  // asks for no further reversal.
  const LinkHandle backward = new KLOVCurveSequencer::crvLink(curves[1], false);
  const ChainHandle chain = new Chain(kTol);
  compareInfo fit;
  chain->add(first, fit);
  ASSERT_TRUE(chain->compareLink(backward, fit));
  EXPECT_FALSE(fit.reverse);
  chain->add(backward, fit);
  EXPECT_EQ(std::as_const(*chain)[-1], backward);
  // Indexing wraps round the two links, so -4 is position 0, while getLinklength answers -1 past
  // the end.
  EXPECT_EQ(std::as_const(*chain)[-4], first);
  EXPECT_EQ(chain->getLinklength(1), 4);
  EXPECT_EQ(chain->getLinklength(2), -1);
  EXPECT_FALSE(chain->closed());

  const ReportLog log;
  Chain endless(kTol);
  EXPECT_FALSE(endless.closed());
  EXPECT_FALSE(endless.compareChain(chain, fit));
  EXPECT_FALSE(endless.compareLink(first, fit));
  EXPECT_TRUE(endless.addChain(chain, fit));
  EXPECT_TRUE(endless.addChain(chain, {0, 1, true, false}));
  EXPECT_TRUE(endless.addChain(chain, {0, 1, false, false}));
  EXPECT_EQ(endless.size(), 6);
  std::string sites;
  for (const ReportLog::Entry& entry : log.entries()) sites += std::to_string(entry.line) + " ";
  // Compares the line that each report carries, in the order raised, so moving a reporting
  // statement changes this text.
  EXPECT_EQ(sites, "296 394 450 494 501 ");
}

}  // namespace
}  // namespace klov::test
