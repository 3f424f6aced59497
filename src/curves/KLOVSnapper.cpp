/*
 * Snaps points and unit vectors onto fixed targets within tolerances. A snapper holds the target
 * and passes it to its controller, which compares and writes the result in place; without a
 * controller nothing is snapped. A stack offers the same point or vector to its entries in turn,
 * so what one entry snaps is the input of the next.
 */
#include "curves/KLOVSnapper.h"

#include <cmath>

#include "base/gk_def.h"
#include "base/gk_func.h"

namespace klov::detail {

namespace {

/// Visits the entries of a stack in its order, and says whether any visit answered true.
template <int N, class Visit>
bool offerToAll(const std::vector<Snapper<N>*>& entries, Visit visit) {
  bool accepted = false;
  // The loop goes on after a success. Three entries are visited as 0, 1, 2 in 2D but as 2, 1, 0 in
  // 3D, the last pushed first; null entries are skipped.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Snapper<N>* entry = entries[N == 2 ? i : entries.size() - 1 - i];
    if (entry && visit(entry)) accepted = true;
  }
  return accepted;
}

template <int N>
bool snapUpToSigns(const PointOf<N>& target, PointOf<N>& vector, double tol) {
  // Signs are matched coordinate by coordinate: with target (0.6, 0.8), a vector close to (0.6,
  // -0.8) becomes exactly that. Working on a copy leaves the vector untouched if a later
  // coordinate fails.
  PointOf<N> snapped = target;
  for (int i = 0; i < N; ++i) {
    if (Gk_Func::equal(target[i], vector[i], tol)) continue;
    if (!Gk_Func::equal(-target[i], vector[i], tol)) return false;
    snapped[i] = -target[i];
  }
  vector = snapped;
  return true;
}

}  // namespace

template <int N>
double SnapController<N>::getVecTol() const {
  return N == 2 ? Gk_Def::FuzzSnap : Gk_Def::FuzzReal;
}

template <int N>
double SnapController<N>::getPosTol() const {
  return Gk_Def::FuzzSnap;
}

template <int N>
bool SnapController<N>::isOrthoSnap() const {
  return true;
}

template <int N>
bool SnapController<N>::snapPos(const Point& target, Point* point) const {
  if (!point) return false;
  const double tol = getPosTol();
  for (int i = 0; i < N; ++i) {
    if (!Gk_Func::equal(target[i], (*point)[i], tol)) return false;
  }
  *point = target;
  return true;
}

template <int N>
bool SnapController<N>::snapUnitVec(const Point& target, Point* vector) const {
  if (!vector) return false;
  const double tol = getVecTol();
  if (snapUpToSigns<N>(target, *vector, tol)) return true;

  // For a unit target this is the vector's component along it, and removing it leaves the
  // perpendicular part: with target (1, 0), a vector (e, 1) becomes (0, 1) if |e| is below the
  // tolerance. The length is not rescaled. The negated comparison also turns away NaN.
  const double along = target * *vector;
  if (!isOrthoSnap() || !(std::abs(along) < tol)) return false;
  *vector -= target * along;
  return true;
}

template <int N>
SnapController<N>* Snapper<N>::getCntl() const {
  return _controller;
}

template <int N>
void Snapper<N>::setCntl(SnapController<N>* controller) {
  _controller = controller;
}

template <int N>
bool Snapper<N>::snapPoint(Point*) {
  return false;
}

template <int N>
bool Snapper<N>::snapUnitVector(Point*) {
  return false;
}

template <int N>
bool Snapper<N>::snapOnto(const Point& target, Point* point) const {
  const SnapController<N>* controller = getCntl();
  return controller && controller->snapPos(target, point);
}

template <int N>
SnapperStack<N>::~SnapperStack() {
  // The stack owns its entries, so each must come from new and be held only once.
  offerToAll(_entries, [](Snapper<N>* entry) {
    delete entry;
    return true;
  });
}

template <int N>
void SnapperStack<N>::setCntl(SnapController<N>* controller) {
  Snapper<N>::setCntl(controller);
  offerToAll(_entries, [&](Snapper<N>* entry) {
    entry->setCntl(controller);
    return true;
  });
}

template <int N>
bool SnapperStack<N>::snapPoint(PointOf<N>* point) {
  return offerToAll(_entries, [&](Snapper<N>* entry) { return entry->snapPoint(point); });
}

template <int N>
bool SnapperStack<N>::snapUnitVector(PointOf<N>* vector) {
  return offerToAll(_entries, [&](Snapper<N>* entry) { return entry->snapUnitVector(vector); });
}

template <int N>
void SnapperStack<N>::push(Snapper<N>* snapper) {
  _entries.push_back(snapper);
}

// The removed entry is not deleted, and the destructor no longer reaches it.
template <int N>
void SnapperStack<N>::pop() {
  if (!_entries.empty()) _entries.pop_back();
}

template <int N>
bool UnitVectorSnapper<N>::snapUnitVector(PointOf<N>* vector) {
  const SnapController<N>* controller = this->getCntl();
  return controller && controller->snapUnitVec(_direction, vector);
}

template class SnapController<2>;
template class SnapController<3>;
template class Snapper<2>;
template class Snapper<3>;
template class SnapperStack<2>;
template class SnapperStack<3>;
template class UnitVectorSnapper<2>;
template class UnitVectorSnapper<3>;

}  // namespace klov::detail

bool KLOVPointSnapper3D::snapPoint(KLOVPoint3D* point) { return snapOnto(_point, point); }
