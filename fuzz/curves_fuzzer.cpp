// Every kind of curve object, bare and shared, with visitors and snappers; the fitting of lines and circles; the
// intersection record; the sequencer.

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurveDefCallback.h"
#include "curves/KLOVCurveSequencer.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVIntersectionCurveDef.h"
#include "curves/KLOVLengthApproximator.h"
#include "damaged_curves.h"
#include "framework/KLOVIdentifier.h"

namespace klov::fuzz {
namespace {

using namespace klov::detail;

// Tests only for 2, so any other `N` gives the 3D type.
template <int N>
using SharedOf = std::conditional_t<N == 2, KLOVCurve2D, KLOVCurve3D>;

// The text is thrown away; the call is made to run the formatting code on damaged curves.
template <class Curve>
void dump(const Curve& curve) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  curve.dump(out);
}

template <int N>
KLOVMorph<N> morph(DamagedFile& file) {
  if constexpr (N == 3) {
    return file.morph();
  } else {
    // Braces fix the order of the three reads from left to right. With parentheses the order would
    // be up to the compiler, and the same input could give another morph.
    return {KLOVAffine2D(file.real()), file.point<2>(), file.real()};
  }
}

/// Anywhere, or on or just beside the curve at `t`, where snaps and fits succeed.
template <int N>
PointOf<N> pointAbout(const BaseCurveOf<N>& curve, double t, DamagedFile& file) {
  // Two of the five entries are 0.0, so the exact point on the curve is listed twice as often as
  // each other distance.
  constexpr double kOffsets[] = {0.0, 0.0, 1e-7, 1e-3, 1.0};
  return curve.eval(t, nullptr) + file.point<N>() * kOffsets[file.choice(std::size(kOffsets))];
}

template <int N>
void evaluate(const BaseCurveOf<N>& curve, DamagedFile& file) {
  // Passes −1 to 20, so records are also built from a negative number and from large ones.
  CurveDerivativesOf<N> record(file.choice(22) - 1);
  CurveDerivativesOf<N>* wanted = file.flag() ? &record : nullptr;
  const double t = file.parameter(curve.principalRange());
  curve.eval(t, wanted);
  curve.invertNewton(pointAbout<N>(curve, t, file), wanted, file.parameter(curve.principalRange()));
  curve.invert(file.flag() ? file.point<N>() : pointAbout<N>(curve, t, file), wanted);
  // Works on `record` even when `wanted` was null, so these operations also meet a record that no
  // curve has filled.
  record.apply(file.linMap());
  record.setDerivative(file.integer(4), record[file.integer(4)]);
}

template <int N>
void measure(const BaseCurveOf<N>& curve, DamagedFile& file) {
  const Gk_Domain domain = file.domain(curve.principalRange());
  KLOVBox<N> box;
  double error = 0.0;
  curve.length(domain);
  curve.GetBoundingBox(domain, box);
  curve.bspline(domain, file.tolerance(), &error).eval(domain.low());
  curve.getDomain();
  curve.isDefined();
}

void visit(const KLOVBaseCurve3D& curve, DamagedFile& file) {
  KLOVCurveDefCallback3D collector;
  KLOVLengthApproximator length(file.domain(curve.principalRange()));
  curve.traverse(&collector);
  curve.traverse(&length);
  KLOVPoint3D start, end;
  curve.GetLimits(start, end);
  curve.GetKLOVCurveType();
  curve.bspline(file.tolerance(), nullptr);
}

void visit(const KLOVBaseCurve2D& curve, DamagedFile& file) {
  KLOVCurveDefCallback2D collector;
  KLOVCurveCallback2D converter(file.domain(curve.principalRange()), file.tolerance(), {});
  curve.traverse(&collector);
  curve.traverse(&converter);
  // Called by hand after the traversal, so the default path runs for each kind of curve, on a
  // converter that has already been used.
  converter.doDefaultCallback(&curve);
}

// The unnamed file parameter keeps the signature in step with the 3D overload, so `snapAndFit` can
// call either in the same way.
void fit(const KLOVPolygon2D& points, KLOVSnapper2D* snapper, DamagedFile&) {
  KLOVLineUtil2D::fitLine(points, snapper);
}

void fit(const KLOVPolygon3D& points, KLOVSnapper3D* snapper, DamagedFile& file) {
  KLOVLineUtil3D::fitLine(points, snapper, file.tolerance());
  KLOVEllipseUtil::fitCircle(points, snapper, file.tolerance());
  KLOVEllipseUtil::fitCircle(file.point<3>(), file.point<3>(), file.point<3>(), file.point<3>(), snapper);
  KLOVEllipseUtil::mapAngle(file.real(), file.domain({0.0, KLOV2PI}));
}

template <int N>
void snapAndFit(const BaseCurveOf<N>& curve, DamagedFile& file) {
  // Declared before the stack that may point to it, so it is destroyed after the stack.
  SnapController<N> controller;
  SnapperStack<N> snapper;
  snapper.push(curve.getSnapper());
  snapper.push(new UnitVectorSnapper<N>(file.point<N>()));
  snapper.setCntl(file.choice(4) == 0 ? nullptr : &controller);

  PolygonOf<N> points;
  // Makes zero to six points, so the fits also meet an empty polygon and a single point.
  for (int i = file.choice(7); i > 0; --i) {
    PointOf<N> point = pointAbout<N>(curve, file.parameter(curve.principalRange()), file);
    snapper.snapPoint(&point);
    points.add(point);
  }
  PointOf<N> direction = file.point<N>().Normalize();
  snapper.snapUnitVector(&direction);
  fit(points, file.flag() ? &snapper : nullptr, file);
}

template <int N>
void useAsBSpline(BSCurveOf<N>& curve, DamagedFile& file) {
  const Gk_Domain domain = curve.getDomain();
  const double t = curve.invert(file.point<N>(), nullptr);
  // For a well-formed definition with a proper domain, inversion must land inside that domain.
  // Damaged curves are exempt from the rule. The abort turns a wrong parameter into a crash that
  // the fuzzer can report.
  if (curve.definition().isWellFormed() && domain.isProper() && !domain.isContained(t)) std::abort();
  curve.partition(domain);
  if (file.flag()) curve.subset(file.domain(domain));
  if constexpr (N == 2) curve.Apply(file.linMap());
}

template <int N>
void useAsShared(SharedOf<N>& curve, DamagedFile& file) {
  KLOVIdentifier identifier;
  curve.GetIdentifier(nullptr, identifier);
  curve.Get(curve.GetPersistentIdentifier());
  curve.negate();
  curve.Copy();
  if constexpr (N == 3) {
    curve.GetReversedBspline(file.domain(curve.principalRange()), file.tolerance());
    curve.SetDomain(file.domain(curve.getDomain()));
  }
}

template <int N>
void useOwnOperations(BaseCurveOf<N>* curve, DamagedFile& file) {
  // The tests are separate and not an `else` chain because one object may be both shared and a
  // B-spline. Casting pointers gives null on a mismatch, where casting references would throw.
  if (auto* shared = dynamic_cast<SharedOf<N>*>(curve)) useAsShared<N>(*shared, file);
  if (auto* bspline = dynamic_cast<BSCurveOf<N>*>(curve)) useAsBSpline<N>(*bspline, file);
  if (auto* line = dynamic_cast<LineOf<N>*>(curve)) line->partition(file.domain({}));
}

template <int N>
void exerciseCurve(KLOVHandle<BaseCurveOf<N>> curve, DamagedFile& file) {
  // Stops early once the handle is empty. Changes made by one step, such as a morph or a new
  // domain, stay for the next, so later steps run on curves already altered.
  for (int step = 0; step < 6 && curve; ++step) {
    const double t = file.parameter(curve->principalRange());
    switch (file.choice(10)) {
      case 0:
        measure<N>(*curve, file);
        break;
      case 1:
        visit(*curve, file);
        dump(*curve);
        break;
      case 2:
        snapAndFit<N>(*curve, file);
        break;
      case 3:
        curve->snapToPoint(pointAbout<N>(*curve, t, file), t);
        break;
      case 4:
        curve->apply(morph<N>(file));
        break;
      case 5:
        curve = file.flag() ? curve->clone() : curve->BaseCurveOf<N>::clone();
        // The second form names the base class and so skips virtual dispatch, running the base
        // version of `clone` even where a derived class overrides it.
        break;
      case 6:
        // `<N>` has to be spelled out: the handle converts to a plain pointer only when the
        // parameter type does not have to be deduced.
        useOwnOperations<N>(curve, file);
        break;
      default:
        evaluate<N>(*curve, file);
    }
  }
}

void exerciseRecord(DamagedFile& file) {
  KLOVIntersectionCurveDef3D record;
  for (int i = file.choice(4); i > 0; --i) {
    const KLOVVector tangent(file.real(), file.real(), file.real());
    record.AddPoint({file.point<3>(), nullptr, file.flag() ? &tangent : nullptr});
  }
  const KLOVIntersectionCurvePoint point = record.GetPointAt(file.integer(3));
  // Indexes the literal with 0 to 2, which picks one of its three letters and does not reach the
  // terminator.
  record.SetStartLimit({"LHT"[file.choice(3)], point, file.flag() ? &point : nullptr});
  record.SetEndLimit({"LHT"[file.choice(3)], point, file.flag() ? &point : nullptr});
  // Asks a temporary copy, so copying a record with its limits set is exercised too.
  KLOVIntersectionCurveDef3D(record).IsPeriodic();
}

/// A piece whose ends lie on a coarse grid, so that many meet. A damaged one lacks its ends or its link.
template <int N>
class Piece : public KLOVSequenceBaseCurve {
 public:
  explicit Piece(DamagedFile& file) : _damage(file.choice(32)) {
    for (PointOf<N>& end : _ends) {
      // Four by three grid places give 12 spots. A run with 23 pieces has 46 ends, so many share a
      // spot and differ only by the small offset.
      end[0] = file.choice(4) + file.real() * 1e-4;
      end[1] = file.choice(3);
    }
  }

  // The comparison serves as the index: 0.0 gives the first end and 1.0 the second, matching
  // `getRange`. Reversing swaps the ends and leaves the range alone.
  KLOVPoint* evalPoint(double t) override { return _damage == kNoEnds ? nullptr : new PointOf<N>(_ends[t > 0.5]); }
  void reverse() override { std::swap(_ends[0], _ends[1]); }
  Link* createLink() override { return _damage == kNoLink ? nullptr : new PointLink<N>(); }
  Gk_Domain getRange() override { return {0.0, 1.0}; }

 private:
  static constexpr int kNoEnds = 30;
  static constexpr int kNoLink = 31;

  int _damage;
  PointOf<N> _ends[2];
};

// Of 32 kinds, one is an empty handle and one a 2D piece among the 3D ones, so callers must cope
// with both.
KLOVSequenceBaseCurveHandle piece(DamagedFile& file) {
  const int kind = file.choice(32);
  if (kind == 31) return {};
  if (kind == 30) return new Piece<2>(file);
  return new Piece<3>(file);
}

void exerciseSequencer(DamagedFile& file) {
  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> pieces;
  for (int i = file.choice(24); i > 0; --i) pieces.Add(piece(file));
  const auto count = std::count_if(pieces.begin(), pieces.end(), [](const auto& curve) { return curve.IsValid(); });
  KLOVCurveSequencer sequencer(pieces, file.tolerance());
  sequencer.order();
  // Ordering must neither lose nor repeat a piece, so the flat sequence has to hold as many as
  // there were valid handles. Empty handles are left out of `count`.
  if (sequencer.getFlatSeq(0, 0).Count() != count) std::abort();
  sequencer.getPosCurve(file.integer(4), file.integer(4), file.integer(4));
  KLOVCurveSequencer(sequencer).order();
  sequencer.init();
}

void exerciseChains(DamagedFile& file) {
  using Sequencer = KLOVCurveSequencer;
  // The fixed tolerance of 0.1 lies well below the grid step of 1 in `Piece` and well above the
  // 1e-4 factor on its offsets.
  const Sequencer::crvChainHandle chains[] = {new Sequencer::crvChain(file.tolerance()), new Sequencer::crvChain(0.1)};
  for (int step = 0; step < 8; ++step) {
    Sequencer::crvChain& chain = *chains[file.choice(2)].get();
    // Drawn independently of `chain`, so both can be the same object, and a chain is then compared
    // with and added to itself.
    const Sequencer::crvChainHandle& other = chains[file.choice(2)];
    compareInfo fit;
    if (file.flag()) {
      const Sequencer::crvLinkHandle link = new Sequencer::crvLink(piece(file), file.flag());
      chain.compareLink(link, fit);
      chain.add(link, fit);
    } else {
      chain.compareChain(other, fit);
      chain.addChain(other, fit);
    }
    if (file.flag()) chain.reverse();
    chain.closed();
    chain.getLinklength(file.integer(4));
    chain[file.integer(4)];
    // `std::as_const` selects the const version of the index operator, which the line before does
    // not reach.
    std::as_const(chain)[file.integer(4)];
  }
}

}  // namespace

// One input drives one group. Of ten choices, one goes to records and chains, one to the
// sequencer, three to 2D curves and five to 3D curves, two of those five shared.
void exercise(DamagedFile& file) {
  switch (file.choice(10)) {
    case 0:
      exerciseRecord(file);
      return exerciseChains(file);
    case 1:
      return exerciseSequencer(file);
    case 2:
    case 3:
      return exerciseCurve<2>(damagedCurve2D(file), file);
    case 4:
      return exerciseCurve<2>(damagedSharedCurve2D(file), file);
    case 5:
    case 6:
      return exerciseCurve<3>(damagedSharedCurve(file), file);
    default:
      return exerciseCurve<3>(damagedCurve(file), file);
  }
}

}  // namespace klov::fuzz
