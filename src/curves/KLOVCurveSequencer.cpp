#include "curves/KLOVCurveSequencer.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  if (touches(same) != touches(opposite)) {
    fit.reverse = touches(opposite);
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

int KLOVCurveSequencer::order() {
  init();
  for (const KLOVSequenceBaseCurveHandle& curve : _curves) {
    if (curve) place(new crvLink(curve, true));
  }
  mergeChains();
  measureEndGaps();
  return static_cast<int>(_chains.size());
}

void KLOVCurveSequencer::place(const crvLinkHandle& link) {
  compareInfo fit;
  const auto host = std::find_if(_chains.rbegin(), _chains.rend(), [&](const crvChainHandle& chain) {
    return !isSealed(*chain) && chain->compareLink(link, fit);
  });
  if (host == _chains.rend()) {
    _chains.emplace_back(new crvChain(_tol))->add(link, {});
    return;
  }
  (*host)->add(link, fit);
  _maxJoinGap = std::max(_maxJoinGap, fit.gap);
}

// Always merges the earliest chain that some other takes, into the earliest that takes it; chain 0 only takes. The
// chains before `refused` were turned down by all, and since then only `grown` has changed, so they ask nobody else.
void KLOVCurveSequencer::mergeChains() {
  std::size_t refused = 1;
  crvChain* grown = nullptr;
  for (std::size_t i = 1; i < _chains.size(); ++i) {
    const crvChainHandle piece = _chains[i];
    if (i < refused && piece.get() != grown) {
      if (!absorb(*grown, piece)) continue;
    } else {
      const auto host =
          std::find_if(_chains.begin(), _chains.end(), [&](crvChain* chain) { return absorb(*chain, piece); });
      if (host == _chains.end()) continue;
      grown = *host;
    }
    _chains.erase(_chains.begin() + static_cast<std::ptrdiff_t>(i));
    refused = std::max(refused - 1, i);
    i = 0;
  }
}

bool KLOVCurveSequencer::absorb(crvChain& host, const crvChainHandle& piece) {
  compareInfo fit;
  if (&host == piece.get() || isSealed(host) || !host.compareChain(piece, fit)) return false;
  host.addChain(piece, fit);
  _maxJoinGap = std::max(_maxJoinGap, fit.gap);
  return true;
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
