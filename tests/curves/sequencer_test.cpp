#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "curves/KLOVCurveSequencer.h"
#include "support/reports.h"
#include "support/samples.h"

namespace klov::test {
namespace {

using Curves = KLOVDynamicArray<KLOVSequenceBaseCurveHandle>;
using Chain = KLOVCurveSequencer::crvChain;
using ChainHandle = KLOVCurveSequencer::crvChainHandle;
using LinkHandle = KLOVCurveSequencer::crvLinkHandle;

constexpr double kTol = 0.01;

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
    double joinGap, minEndGap, maxEndGap;
  } cases[] = {
      {"nothing", {}, "", -1, -1, -1},
      {"one", {{0, 0, 1, 0}}, "A|", -1, 1, 1},
      {"head to head", {{0, 0, 3, 0}, {3, 4, 3, 0.005}}, "Ab|", 0.005, 5, 5},
      {"tail to tail", {{0, 0, 3, 0}, {0, 0, 0, 4}}, "bA|", 0, 5, 5},
      {"head to head on a line", {{0, 0, 1, 0}, {2, 0, 1, 0}}, "A|B|", -1, 1, 1},
      {"near tie goes to the end", {{0, 0, 1, 0}, {1, 5e-6, 0, 0}}, "AB|", 0, 0, 0},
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
    for (int run = 0; run < 2; ++run) {
      std::string chains;
      for (int i = 0, count = sequencer.order(); i < count; ++i) chains += spell(sequencer.getFlatSeq(i, i + 1)) + "|";
      EXPECT_EQ(chains, c.chains);
      EXPECT_NEAR(sequencer.maxJoinGap(), c.joinGap, 1e-12);
      EXPECT_NEAR(sequencer.minEndGap(), c.minEndGap, 1e-12);
      EXPECT_NEAR(sequencer.maxEndGap(), c.maxEndGap, 1e-12);
    }
    sequencer.init();
    EXPECT_EQ(spell(input), asGiven);
    EXPECT_EQ(sequencer.getFlatSeq(0, 0).Count(), 0);
  }
}

TEST(Sequencer, RebuildsShuffledLoopsInSpace) {
  constexpr int kLoops = 3;
  constexpr int kSides = 40;
  const auto corner = [](int loop, int i) {
    const double angle = 2 * std::numbers::pi * (i % kSides) / kSides;
    return KLOVPoint3D(std::cos(angle), std::sin(angle), loop);
  };
  Random random;
  for (int trial = 0; trial < 20; ++trial) {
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

TEST(Sequencer, ReadsRangesOfChainsLeniently) {
  KLOVCurveSequencer sequencer(segments({{0, 0, 1, 0}, {1, 0, 1, 1}, {5, 0, 6, 0}, {8, 0, 9, 0}}), kTol);
  ASSERT_EQ(sequencer.order(), 3);
  EXPECT_EQ(spell(sequencer.getFlatSeq(-1, 9)), "ABCD");
  EXPECT_EQ(spell(sequencer.getFlatSeq(1, 0)), "CD");
  EXPECT_EQ(spell(sequencer.getFlatSeq(2, 1)), "AB");
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 0, 0)), "ACD");
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 2, 1)), "B.");
  EXPECT_EQ(spell(sequencer.getPosCurve(0, 2, -1)), "..");

  KLOVCurveSequencer(sequencer).init();
  EXPECT_EQ(spell(sequencer.getFlatSeq(0, 0)), "ABCD");
}

TEST(Sequencer, NeverJoinsCurvesOfDifferentDimensions) {
  KLOVCurveSequencer sequencer({new Flat('A', {0, 0}, {1, 0}), new Spatial('B', {5, 5, 5}, {6, 6, 6})}, kTol);
  EXPECT_REPORTS(EXPECT_EQ(sequencer.order(), 2));
}

TEST(SequencerChain, WrapsPositionsAndReportsMissingEnds) {
  const Curves curves = segments({{0, 0, 3, 0}, {3, 4, 3, 0}});
  const LinkHandle first = new KLOVCurveSequencer::crvLink(curves[0], true);
  const LinkHandle backward = new KLOVCurveSequencer::crvLink(curves[1], false);
  const ChainHandle chain = new Chain(kTol);
  compareInfo fit;
  chain->add(first, fit);
  ASSERT_TRUE(chain->compareLink(backward, fit));
  EXPECT_FALSE(fit.reverse);
  chain->add(backward, fit);
  EXPECT_EQ(std::as_const(*chain)[-1], backward);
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
  EXPECT_EQ(sites, "296 394 450 494 501 ");
}

}  // namespace
}  // namespace klov::test
