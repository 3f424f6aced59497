#include "curves/KLOVCurveSequencer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

using klov::detail::check;
using klov::detail::CheckSite;
using klov::detail::isIndex;

using crvLink = KLOVCurveSequencer::crvLink;
using crvChain = KLOVCurveSequencer::crvChain;
using crvLinkHandle = KLOVCurveSequencer::crvLinkHandle;

namespace {

constexpr const char* kSource = "KLOVCurveSequencer";
constexpr CheckSite kClosedSite{kSource, 296};
constexpr CheckSite kCompareChainSite{kSource, 394};
constexpr CheckSite kCompareLinkSite{kSource, 450};
constexpr CheckSite kAppendSite{kSource, 494};
constexpr CheckSite kPrependSite{kSource, 501};

/// The part of the tolerance below which a gap, or the difference of two, counts as none.
constexpr double kNegligible = 0.001;

/// Never null, so that a link always has ends to show.
std::unique_ptr<Link> createEnds(const KLOVSequenceBaseCurveHandle& curve) {
  std::unique_ptr<Link> ends(curve ? curve->createLink() : nullptr);
  if (!check(ends != nullptr)) ends = std::make_unique<Link3D>();
  return ends;
}

void connect(crvLink& first, crvLink& second) {
  first.setNext(&second);
  second.setPrev(&first);
}

/// A chain whose ends all but coincide takes nothing more.
bool isSealed(const crvChain& chain) { return chain.length() <= kNegligible * chain.tolerance(); }

}  // namespace

crvLink::crvLink(const KLOVSequenceBaseCurveHandle& curve, bool forward) : _curve(curve), _ends(createEnds(curve)) {
  _ends->setForward(forward);
  if (!curve) return;
  const Gk_Domain range = curve->getRange();
  const auto pointAt = [&](double t) { return std::unique_ptr<KLOVPoint>(curve->evalPoint(t)); };
  setStartPt(pointAt(forward ? range.low() : range.high()).get());
  setEndPt(pointAt(forward ? range.high() : range.low()).get());
}

void crvLink::reverse() {
  _ends->reverse();
  if (_curve) _curve->reverse();
}

crvLinkHandle crvChain::operator[](int i) { return check(isIndex(i, size())) ? _links[i] : crvLinkHandle(); }

crvLinkHandle crvChain::operator[](int i) const {
  return check(size() > 0) ? _links[(i % size() + size()) % size()] : crvLinkHandle();
}

KLOVSequenceBaseCurveHandle crvChain::getLinkCurve(int i) const {
  return isIndex(i, size()) ? _links[i]->getCurve() : KLOVSequenceBaseCurveHandle();
}

double crvChain::getLinklength(int i) const { return isIndex(i, size()) ? _links[i]->length() : kNoGap; }

KLOVPoint* crvChain::startPt() const { return check(_ends != nullptr) ? _ends->startPt() : nullptr; }

KLOVPoint* crvChain::endPt() const { return check(_ends != nullptr) ? _ends->endPt() : nullptr; }

void crvChain::setStartPt(const KLOVPoint* point) {
  if (check(_ends != nullptr)) _ends->setStartPt(point);
}

void crvChain::setEndPt(const KLOVPoint* point) {
  if (check(_ends != nullptr)) _ends->setEndPt(point);
}

double crvChain::length() const { return check(_ends != nullptr) ? _ends->length() : kNoGap; }

bool crvChain::closed() const {
  return check(_ends != nullptr, kClosedSite) && startPt()->IsWithinTolerance(*endPt(), _tol);
}

double crvChain::pointDist(const KLOVPoint* p, const KLOVPoint* q) {
  // Points that cannot be compared must never pass for a joint.
  if (!check(p && q && p->GetDimension() == q->GetDimension())) return std::numeric_limits<double>::infinity();
  return p->DistanceTo(*q);
}

bool crvChain::compareLink(const crvLinkHandle& link, compareInfo& fit) const {
  return check(_ends && link, kCompareLinkSite) && compare(link->startPt(), link->endPt(), fit);
}

bool crvChain::compareChain(const crvChainHandle& chain, compareInfo& fit) const {
  return check(_ends && chain && chain->_ends, kCompareChainSite) && compare(chain->startPt(), chain->endPt(), fit);
}

bool crvChain::compare(const KLOVPoint* start, const KLOVPoint* end, compareInfo& fit) const {
  struct Gaps {
    double atEnd, atStart;
  };
  const Gaps same{pointDist(endPt(), start), pointDist(startPt(), end)};
  const Gaps opposite{pointDist(endPt(), end), pointDist(startPt(), start)};
  // A piece that touches the chain in one orientation only must take that one. The sums alone do not tell: along a
  // straight run they agree up to the gaps themselves, whichever way the piece lies.
  const auto touches = [&](const Gaps& gaps) { return gaps.atEnd <= _tol || gaps.atStart <= _tol; };
  // Both orientations touch where the piece, or the chain, is shorter than the tolerance; then the nearest joint tells
  // which end meets the chain.
  const auto nearest = [](const Gaps& gaps) { return std::min(gaps.atEnd, gaps.atStart); };
  if (touches(same) != touches(opposite)) {
    fit.reverse = touches(opposite);
  } else if (touches(same)) {
    fit.reverse = nearest(opposite) < nearest(same);
  } else {
    fit.reverse = opposite.atEnd + opposite.atStart < same.atEnd + same.atStart;
  }
  const Gaps& gaps = fit.reverse ? opposite : same;
  fit.atEnd = gaps.atEnd <= gaps.atStart;
  fit.gap = fit.atEnd ? gaps.atEnd : gaps.atStart;
  fit.otherGap = fit.atEnd ? gaps.atStart : gaps.atEnd;
  return fit.gap <= _tol;
}

bool crvChain::joinsAtEnd(const compareInfo& fit) const {
  return fit.atEnd || std::abs(fit.gap - fit.otherGap) <= kNegligible * _tol;
}

bool crvChain::add(crvLinkHandle link, compareInfo fit) {
  if (!link) return false;
  if (!_ends) _ends = createEnds(link->getCurve());
  if (_links.empty()) {
    link->setNext(nullptr);
    link->setPrev(nullptr);
    append(link);
    setStartPt(link->startPt());
    setEndPt(link->endPt());
    return true;
  }

  if (fit.reverse) link->reverse();
  if (joinsAtEnd(fit)) {
    append(link);
    setEndPt(link->endPt());
  } else {
    prepend(link);
    setStartPt(link->startPt());
  }
  return true;
}

bool crvChain::addChain(crvChainHandle chain, compareInfo fit) {
  if (!chain) return false;
  if (_links.empty()) {
    // Only `add` makes ends, and never without a link, so there are none to set.
    appendChain(chain);
    return true;
  }

  if (fit.reverse) chain->reverse();
  if (joinsAtEnd(fit)) {
    appendChain(chain);
    if (check(_ends != nullptr, kAppendSite)) setEndPt(chain->endPt());
  } else {
    prependChain(chain);
    if (check(_ends != nullptr, kPrependSite)) setStartPt(chain->startPt());
  }
  return true;
}

void crvChain::appendChain(const crvChainHandle& chain) {
  if (!check(chain && chain.get() != this)) return;
  for (const crvLinkHandle& link : chain->_links) append(link);
}

void crvChain::prependChain(const crvChainHandle& chain) {
  if (!check(chain && chain.get() != this)) return;
  for (int i = chain->size() - 1; i >= 0; --i) prepend(chain->_links[i]);
}

void crvChain::append(const crvLinkHandle& link) {
  if (!_links.empty()) connect(*_links.back(), *link);
  _links.push_back(link);
}

void crvChain::prepend(const crvLinkHandle& link) {
  if (!_links.empty()) connect(*link, *_links.front());
  _links.push_front(link);
}

void crvChain::reverse() {
  if (_ends) _ends->reverse();
  for (const crvLinkHandle& link : std::exchange(_links, {})) {
    link->reverse();
    link->setNext(nullptr);
    link->setPrev(nullptr);
    prepend(link);
  }
}

KLOVCurveSequencer::~KLOVCurveSequencer() = default;

namespace {

/// A position and the dimension of its space.
struct Spot {
  std::array<double, 3> at{};
  int dim = 0;

  static Spot of(const KLOVPoint& point) {
    Spot spot{{}, point.GetDimension()};
    const std::span<const double> c = point.Components();
    std::copy_n(c.begin(), std::min<std::size_t>(c.size(), 3), spot.at.begin());
    return spot;
  }

  double distanceTo(const Spot& other) const {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += (at[i] - other.at[i]) * (at[i] - other.at[i]);
    return std::sqrt(sum);
  }
};

/// The ends of curves and chains that no joint has taken yet, sorted into cubes, so that the ends near a point are
/// found in constant time wherever few lie together.
class FreeEnds {
 public:
  struct End {
    Spot spot;
    const void* owner;  ///< A link not placed yet, or a chain.
    crvChain* chain;    ///< The chain that the end closes, if any.
    std::size_t serial;
  };

  /// Cubes twice as wide as the tolerance; one cube for all if it is not finite.
  explicit FreeEnds(double tol) : _cube(std::isfinite(tol) ? (tol > 0.0 ? 2.0 * tol : 1.0) : 0.0) {}

  void add(const KLOVPoint* point, const void* owner, crvChain* chain, std::size_t serial) {
    if (!point) return;
    const End end{Spot::of(*point), owner, chain, serial};
    _cubes[cubeOf(end.spot)].push_back(end);
  }

  void remove(const KLOVPoint* point, const void* owner) {
    if (!point) return;
    const Spot spot = Spot::of(*point);
    const auto cube = _cubes.find(cubeOf(spot));
    if (cube == _cubes.end()) return;
    std::vector<End>& ends = cube->second;
    // Compared bit for bit, so that an end with NaN is found again too.
    using Bits = std::array<std::uint64_t, 3>;
    const auto found = std::find_if(ends.begin(), ends.end(), [&](const End& end) {
      return end.owner == owner && std::bit_cast<Bits>(end.spot.at) == std::bit_cast<Bits>(spot.at) &&
             end.spot.dim == spot.dim;
    });
    if (found == ends.end()) return;
    *found = ends.back();
    ends.pop_back();
    if (ends.empty()) _cubes.erase(cube);
  }

  /// Calls `visit` for every end in the space of `spot` within `reach` of it, and for some farther ones. It looks
  /// into the cubes that the box of that reach overlaps: 2 along each axis for a reach up to the tolerance.
  template <class Visit>
  void near(const Spot& spot, double reach, Visit visit) const {
    Spot low = spot;
    Spot high = spot;
    for (int i = 0; i < spot.dim && i < 3; ++i) {
      low.at[i] -= reach;
      high.at[i] += reach;
    }
    const Cube first = cubeOf(low);
    const Cube last = cubeOf(high);
    for (std::int64_t i = first[0]; i <= last[0]; ++i) {
      for (std::int64_t j = first[1]; j <= last[1]; ++j) {
        for (std::int64_t l = first[2]; l <= last[2]; ++l) {
          const auto cube = _cubes.find({i, j, l});
          if (cube == _cubes.end()) continue;
          for (const End& end : cube->second) {
            if (end.spot.dim == spot.dim) visit(end);
          }
        }
      }
    }
  }

  template <class Visit>
  void near(const KLOVPoint* point, double reach, Visit visit) const {
    if (point) near(Spot::of(*point), reach, visit);
  }

 private:
  using Cube = std::array<std::int64_t, 3>;

  struct CubeHash {
    std::size_t operator()(const Cube& cube) const {
      std::uint64_t h = 0;
      for (const std::int64_t c : cube) h = (h ^ static_cast<std::uint64_t>(c)) * 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };

  /// All ends share one cube where the tolerance is not finite, and far-off ones share the outermost cubes.
  Cube cubeOf(const Spot& spot) const {
    Cube cube{};
    if (_cube == 0.0) return cube;
    constexpr double kFarthest = 0x1p60;
    for (int i = 0; i < 3; ++i) {
      const double c = std::floor(spot.at[i] / _cube);
      cube[i] = std::isnan(c) ? 0 : static_cast<std::int64_t>(std::clamp(c, -kFarthest, kFarthest));
    }
    return cube;
  }

  double _cube;
  std::unordered_map<Cube, std::vector<End>, CubeHash> _cubes;
};

}  // namespace

/// One run of `order`: places the links and merges the chains, keeping track of the ends still free.
class KLOVCurveSequencer::Chaining {
 public:
  explicit Chaining(KLOVCurveSequencer& sequencer) : _s(sequencer), _free(sequencer._tol) {}

  void run() {
    std::vector<crvLinkHandle> links;
    for (const KLOVSequenceBaseCurveHandle& curve : _s._curves) {
      if (curve) links.emplace_back(new crvLink(curve, true));
    }
    for (const crvLinkHandle& link : links) {
      _free.add(link->startPt(), link.get(), nullptr, 0);
      _free.add(link->endPt(), link.get(), nullptr, 0);
    }
    for (const crvLinkHandle& link : links) place(link);
    mergeChains();
  }

 private:
  /// Offers the link to the chain with the nearest joint that no other end contests; else it starts a chain.
  void place(const crvLinkHandle& link) {
    crvChain* host = nullptr;
    std::size_t hostSerial = 0;
    compareInfo best;
    for (const KLOVPoint* end : {link->startPt(), link->endPt()}) {
      _free.near(end, _s._tol, [&](const FreeEnds::End& other) {
        crvChain* chain = other.chain;
        compareInfo fit;
        if (!chain || chain == host || !chain->compareLink(link, fit)) return;
        // The nearest joint wins; of equal ones, that of the chain made last.
        const bool isBetter = !host || fit.gap < best.gap || (fit.gap == best.gap && other.serial > hostSerial);
        if (isBetter && isClear(*chain, link->startPt(), link->endPt(), link.get(), fit)) {
          host = chain;
          hostSerial = other.serial;
          best = fit;
        }
      });
    }
    forget(link->startPt(), link->endPt(), link.get());
    if (!host) {
      crvChain& chain = *_s._chains.emplace_back(new crvChain(_s._tol));
      chain.add(link, {});
      const std::size_t serial = _serials.size();
      _serials[&chain] = serial;
      keep(chain, serial);
      return;
    }
    forget(host->startPt(), host->endPt(), host);
    host->add(link, best);
    keep(*host, hostSerial);
    _s._maxJoinGap = std::max(_s._maxJoinGap, best.gap);
  }

  // Joins chains into earlier ones, the earliest chain that any other takes first, into the earliest that takes it;
  // chain 0 only takes. A chain that none takes asks again only once the ends near its own have changed.
  void mergeChains() {
    std::set<std::size_t> toAsk;
    std::map<std::size_t, crvChainHandle> bySerial;
    for (const crvChainHandle& chain : _s._chains) bySerial[_serials[chain.get()]] = chain;
    for (const auto& [serial, chain] : bySerial) {
      if (serial > 0) toAsk.insert(serial);
    }
    while (!toAsk.empty()) {
      const std::size_t serial = *toAsk.begin();
      toAsk.erase(toAsk.begin());
      const auto asking = bySerial.find(serial);
      if (asking == bySerial.end()) continue;
      const crvChainHandle piece = asking->second;

      std::map<std::size_t, crvChain*> hosts;
      for (const KLOVPoint* end : {piece->startPt(), piece->endPt()}) {
        _free.near(end, _s._tol, [&](const FreeEnds::End& other) {
          if (other.chain && other.chain != piece.get() && bySerial.contains(other.serial)) {
            hosts[other.serial] = other.chain;
          }
        });
      }
      for (const auto& [hostSerial, host] : hosts) {
        // The ends that a merger changes; chains near them may now get another answer.
        std::vector<Spot> changed;
        for (const KLOVPoint* end : {host->startPt(), host->endPt(), piece->startPt(), piece->endPt()}) {
          if (end) changed.push_back(Spot::of(*end));
        }
        if (!absorb(*host, hostSerial, piece)) continue;
        bySerial.erase(asking);
        for (const Spot& spot : changed) {
          _free.near(spot, 2 * _s._tol, [&](const FreeEnds::End& other) {
            if (other.chain && other.serial > 0) toAsk.insert(other.serial);
          });
        }
        if (hostSerial > 0) toAsk.insert(hostSerial);
        break;
      }
    }
    // In the order they were made, as before.
    _s._chains.clear();
    for (const auto& [serial, chain] : bySerial) _s._chains.push_back(chain);
  }

  bool absorb(crvChain& host, std::size_t hostSerial, const crvChainHandle& piece) {
    compareInfo fit;
    if (!host.compareChain(piece, fit) || !isClear(host, piece->startPt(), piece->endPt(), piece.get(), fit)) {
      return false;
    }
    forget(host.startPt(), host.endPt(), &host);
    forget(piece->startPt(), piece->endPt(), piece.get());
    host.addChain(piece, fit);
    keep(host, hostSerial);
    _s._maxJoinGap = std::max(_s._maxJoinGap, fit.gap);
    return true;
  }

  /// Whether no end but those of the chain and the piece lies nearer to either end of the joint that `fit` describes
  /// than they lie to each other.
  bool isClear(const crvChain& chain, const KLOVPoint* start, const KLOVPoint* end, const void* piece,
               const compareInfo& fit) const {
    if (!(fit.gap > 0.0)) return true;
    const KLOVPoint* onChain = fit.atEnd ? chain.endPt() : chain.startPt();
    const KLOVPoint* onPiece = fit.atEnd != fit.reverse ? start : end;
    bool isContested = false;
    for (const KLOVPoint* joint : {onChain, onPiece}) {
      if (!joint) continue;
      const Spot spot = Spot::of(*joint);
      _free.near(spot, fit.gap, [&](const FreeEnds::End& other) {
        if (other.owner != &chain && other.owner != piece && other.spot.distanceTo(spot) < fit.gap) isContested = true;
      });
    }
    return !isContested;
  }

  void forget(const KLOVPoint* start, const KLOVPoint* end, const void* owner) {
    _free.remove(start, owner);
    _free.remove(end, owner);
  }

  /// A chain whose ends all but coincide takes nothing more, so its ends are no longer free.
  void keep(crvChain& chain, std::size_t serial) {
    if (isSealed(chain)) return;
    _free.add(chain.startPt(), &chain, &chain, serial);
    _free.add(chain.endPt(), &chain, &chain, serial);
  }

  KLOVCurveSequencer& _s;
  FreeEnds _free;
  std::unordered_map<const crvChain*, std::size_t> _serials;
};

int KLOVCurveSequencer::order() {
  init();
  Chaining(*this).run();
  measureEndGaps();
  return static_cast<int>(_chains.size());
}

void KLOVCurveSequencer::measureEndGaps() {
  if (_chains.size() == 1) _minEndGap = _maxEndGap = _chains[0]->length();
  if (_chains.size() != 2) return;
  compareInfo fit;
  _chains[0]->compareChain(_chains[1], fit);
  if (fit.reverse) _chains[1]->reverse();
  _minEndGap = fit.gap;
  _maxEndGap = fit.otherGap;
}

std::span<const KLOVCurveSequencer::crvChainHandle> KLOVCurveSequencer::chains(int first, int end) const {
  const int count = static_cast<int>(_chains.size());
  if (end < 1 || end > count) end = count;
  if (first < 0 || first > end) first = 0;
  return std::span(_chains).subspan(first, end - first);
}

KLOVDynamicArray<KLOVSequenceBaseCurveHandle> KLOVCurveSequencer::getFlatSeq(int first, int end) const {
  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> curves;
  for (const crvChainHandle& chain : chains(first, end)) {
    for (int i = 0; i < chain->size(); ++i) curves.Add(chain->getLinkCurve(i));
  }
  return curves;
}

KLOVDynamicArray<KLOVSequenceBaseCurveHandle> KLOVCurveSequencer::getPosCurve(int first, int end, int pos) const {
  KLOVDynamicArray<KLOVSequenceBaseCurveHandle> curves;
  for (const crvChainHandle& chain : chains(first, end)) curves.Add(chain->getLinkCurve(pos));
  return curves;
}

void KLOVCurveSequencer::resetCrvDir() {
  for (const crvChainHandle& chain : _chains) {
    for (int i = 0; i < chain->size(); ++i) {
      const crvLinkHandle link = (*chain)[i];
      if (!link->isForward()) link->reverse();
    }
  }
}

void KLOVCurveSequencer::init() {
  resetCrvDir();
  _chains.clear();
  _maxJoinGap = _minEndGap = _maxEndGap = kNoGap;
}
