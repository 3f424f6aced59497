#pragma once

#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVSequenceBaseCurve.h"

/// How a piece, a curve or a chain, fits onto a chain.
struct compareInfo {
  double gap = -1.0;       ///< At the nearer joint.
  double otherGap = -1.0;  ///< At the other joint, in the same orientation.
  bool atEnd = true;       ///< Whether the nearer joint is at the chain's end.
  bool reverse = false;    ///< Whether the piece must be turned round first.
};

/// Arranges loose curves into chains that join end to end within a tolerance, and turns curves round to suit.
///
/// A piece that comes within the tolerance of the chain in only one orientation takes that one, and one that does in
/// both, as a piece shorter than the tolerance may, takes the nearer joint. Otherwise it takes the orientation whose
/// two joints have the smaller sum of gaps, and its own in a tie.
///
/// Where a third end lies nearer to either end of a joint than they lie to each other, the joint is left to that end:
/// ends that meet exactly are never passed over for ends that merely come within the tolerance.
///
/// A sequencer and its chains belong to one thread. Copies share the curves and the chains made so far.
class KLOV_GEOMETRY_API KLOVCurveSequencer {
 public:
  /// A curve in a chain, with its end points.
  class KLOV_GEOMETRY_API crvLink : public KLOVReferenceCount {
   public:
    /// Unless `forward`, the link starts at the high end of the curve's range.
    crvLink(const KLOVSequenceBaseCurveHandle& curve, bool forward);
    crvLink(const crvLink&) = delete;
    crvLink& operator=(const crvLink&) = delete;

    KLOVSequenceBaseCurveHandle getCurve() const { return _curve; }
    bool isForward() const { return _ends->isForward(); }
    KLOVPoint* startPt() const { return _ends->startPt(); }
    KLOVPoint* endPt() const { return _ends->endPt(); }
    void setStartPt(const KLOVPoint* point) { _ends->setStartPt(point); }
    void setEndPt(const KLOVPoint* point) { _ends->setEndPt(point); }
    double length() const { return _ends->length(); }

    /// The neighbours in the chain, which are not owned.
    void setNext(crvLink* next) { _next = next; }
    void setPrev(crvLink* prev) { _prev = prev; }

    /// Turns the link and its curve round.
    void reverse();

   private:
    KLOVSequenceBaseCurveHandle _curve;
    std::unique_ptr<Link> _ends;
    crvLink* _next = nullptr;
    crvLink* _prev = nullptr;
  };

  class crvChain;
  using crvLinkHandle = KLOVHandle<crvLink>;

  /// Unlike other handles, it also stands for its chain; it must not be empty then.
  class crvChainHandle : public KLOVHandle<crvChain> {
   public:
    using KLOVHandle::KLOVHandle;
    operator crvChain&() const { return *get(); }
  };

  /// Links in order. The chain has ends from its first `add` on; to ask for them earlier is a failed check.
  class KLOV_GEOMETRY_API crvChain : public KLOVReferenceCount {
   public:
    explicit crvChain(double tol) : _tol(tol) {}
    crvChain(const crvChain&) = delete;
    crvChain& operator=(const crvChain&) = delete;

    int size() const { return static_cast<int>(_links.size()); }
    double tolerance() const { return _tol; }

    /// A position without a link is a failed check and gives an empty handle. The const form wraps around, so that −1
    /// is the last link.
    crvLinkHandle operator[](int i);
    crvLinkHandle operator[](int i) const;

    /// An empty handle and −1 for a position without a link.
    KLOVSequenceBaseCurveHandle getLinkCurve(int i) const;
    double getLinklength(int i) const;

    KLOVPoint* startPt() const;
    KLOVPoint* endPt() const;
    void setStartPt(const KLOVPoint* point);
    void setEndPt(const KLOVPoint* point);

    /// The gap between the two ends, and whether it is within the tolerance.
    double length() const;
    bool closed() const;

    static double pointDist(const KLOVPoint* p, const KLOVPoint* q);

    /// Each finds the best fit of the piece, and says whether its gap is within the tolerance.
    bool compareLink(const crvLinkHandle& link, compareInfo& fit) const;
    bool compareChain(const crvChainHandle& chain, compareInfo& fit) const;

    /// Each joins the piece as `fit` says, at the end where both gaps are alike. False for an empty handle.
    bool add(crvLinkHandle link, compareInfo fit);
    bool addChain(crvChainHandle chain, compareInfo fit);

    /// Each takes in the other chain's links, in their order, and leaves the ends as they are.
    void appendChain(const crvChainHandle& chain);
    void prependChain(const crvChainHandle& chain);

    /// Turns the chain and every curve in it round.
    void reverse();

   private:
    bool compare(const KLOVPoint* start, const KLOVPoint* end, compareInfo& fit) const;
    bool joinsAtEnd(const compareInfo& fit) const;
    void append(const crvLinkHandle& link);
    void prepend(const crvLinkHandle& link);

    double _tol;
    std::unique_ptr<Link> _ends;
    std::deque<crvLinkHandle> _links;
  };

  /// Shares the array, as every copy of one does. Empty handles in it are ignored.
  KLOVCurveSequencer(KLOVDynamicArray<KLOVSequenceBaseCurveHandle> curves, double tol) : _curves(curves), _tol(tol) {}
  KLOVCurveSequencer(const KLOVCurveSequencer&) = default;
  KLOVCurveSequencer& operator=(const KLOVCurveSequencer&) = default;
  virtual ~KLOVCurveSequencer();

  /// Builds the chains afresh and returns their number, in quadratic time at worst and about linear time where few ends
  /// lie within the tolerance of one another. The curves that it turns round
  /// stay so until `resetCrvDir`, `init` or the next `order`. Of exactly two chains, the second follows the first.
  int order();

  /// The curves of the chains first … end − 1, in order. An `end` outside 1 … the number of chains means all that
  /// remain; a `first` outside 0 … end means 0.
  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> getFlatSeq(int first, int end) const;

  /// The curve at `pos` in each of the same chains; an empty handle where a chain has none.
  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> getPosCurve(int first, int end, int pos) const;

  /// Gives every curve its own direction back.
  void resetCrvDir();

  /// `resetCrvDir()`, and forgets the chains and the gaps.
  void init();

  /// The largest gap that a joint bridges; −1 without a joint.
  double maxJoinGap() const { return _maxJoinGap; }

  /// For one chain the gap between its ends, for two the gaps between their facing ends; otherwise −1.
  double minEndGap() const { return _minEndGap; }
  double maxEndGap() const { return _maxEndGap; }

 private:
  static constexpr double kNoGap = -1.0;

  class Chaining;
  friend class Chaining;

  void measureEndGaps();
  std::span<const crvChainHandle> chains(int first, int end) const;

  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> _curves;
  double _tol;
  std::vector<crvChainHandle> _chains;
  double _maxJoinGap = kNoGap;
  double _minEndGap = kNoGap;
  double _maxEndGap = kNoGap;
};
