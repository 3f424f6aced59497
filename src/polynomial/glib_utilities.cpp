/*
 * Holds the storage and arithmetic behind the library's points, point arrays and Bézier control
 * nets, and the two tolerances that threads share. The array types each own one block from
 * newValues, sized by valueCount from their counts, and reach it through values(), which works the
 * size out anew at each call. Copies, moves and assignments all keep one owner per block. Points
 * check that dimensions agree before they combine. Tolerances pass through one class template,
 * where thread 0 sets the value for all threads and another thread sets only its own.
 */
#include "polynomial/glib_utilities.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

#include "base/KLOVSingletonThreadPool.h"
#include "polynomial/glib_flat_points.h"
#include "polynomial/glib_power_basis.h"

using klov::detail::check;
using klov::detail::valueCount;

namespace {

// The most by which points that compare equal may lie apart. It is fixed: SetTol and SetZero do
// not change it.
constexpr double kSamePoint = 1e-6;
constexpr double kDefaultTol = 1e-3;
constexpr double kDefaultZero = 1e-5;

/// A new array of `count` values copied from `from`, or of zeros if it is null; null for none. The caller's block
/// takes it over at once.
double* newValues(std::size_t count, const double* from) {
  // make_unique fills the array with zeros, which is what remains when from is null. The released
  // block must be freed with delete[], as the owners' destructors do.
  if (count == 0) return nullptr;
  auto values = std::make_unique<double[]>(count);
  if (from) std::copy_n(from, count, values.get());
  return values.release();
}

double* newValues(std::span<const double> from) { return newValues(from.size(), from.data()); }

/// The `counted` values from `field` on. The counts are the only record of the array's size: a caller who raises one
/// gives the field a new array, and the allocator may well place it where the old one was.
std::span<double> viewOf(double* field, std::optional<int> counted) {
  // Null data or counts without a valid size give an empty span, so copying such an object yields
  // a null array beside the same counts.
  if (!field || !counted) return {};
  return {field, static_cast<std::size_t>(*counted)};
}

bool checkPointIndex(const GLIB_Bez_CntrPts& points, int i) {
  // The product is taken in long long so that a large index cannot overflow. With degree 3 and dim
  // 3, index 3 needs 4 · 3 = 12 values, just what the net has; a missing array has none and fails
  // for any dim above 0.
  return check(i >= 0 && i <= points.degree && points.dim >= 0 &&
               (i + 1LL) * points.dim <= std::ssize(points.values()));
}

/// One tolerance. Thread 0 cannot reach into other threads' storage, so it starts a new epoch instead: a thread's own
/// value holds only during the epoch in which it was set.
template <const double& kDefault>
class Tolerance {
 public:
  static double get() {
    if (isFirstThread()) return _ofFirstThread;
    noteOtherThread();
    // Say the epoch is 1 and a worker sets 0.01: it stores {0.01, 1} and reads 0.01. When thread 0
    // then sets 0.002, the epoch becomes 2, the worker's entry no longer matches, and it reads
    // 0.002.
    return _own.epoch == _epoch ? _own.value : _ofOtherThreads.load();
  }

  static void set(double value) {
    if (!check(!std::isnan(value))) return;
    if (isFirstThread()) {
      _ofFirstThread = value;
      _ofOtherThreads = value;
      // Raised only after the shared value is stored: a worker that sees the new epoch, and so
      // drops its own value, then finds the new one and not the one before it.
      ++_epoch;
    } else {
      noteOtherThread();
      _own = {value, _epoch};
    }
  }

  // Unlike set, this leaves the epoch alone, so values that workers set for themselves stay in
  // force. The workers' shared value goes back to the default only if no worker has yet read or
  // set this tolerance.
  static void restart() {
    _ofFirstThread = kDefault;
    if (!_hasOtherThreads) _ofOtherThreads = kDefault;
  }

 private:
  struct Own {
    double value;
    std::uint64_t epoch;
  };

  static bool isFirstThread() { return KLOVSingletonThreadPool::GetCurrentThreadID() == 0; }

  // Written once only, so that readers do not contend for the cache line.
  static void noteOtherThread() {
    if (!_hasOtherThreads) _hasOtherThreads = true;
  }

  static inline constinit std::atomic<double> _ofFirstThread = kDefault;
  static inline constinit std::atomic<double> _ofOtherThreads = kDefault;
  static inline constinit std::atomic<bool> _hasOtherThreads = false;
  static inline constinit std::atomic<std::uint64_t> _epoch = 1;
  // Starts with epoch 0 while the shared count starts at 1, so a thread that has set nothing falls
  // through to the shared value.
  static inline constinit thread_local Own _own{};
};

}  // namespace

GLIB_Point::GLIB_Point(int n, const double* values) : GLIB_Point(n) {
  if (n > 0 && check(values != nullptr)) std::copy_n(values, n, coords().begin());
}

// Coordinates lie in _few when they fit and otherwise in _many, with _nFew at 0. Earlier
// coordinates are not kept: all become 0. A negative n fails the check and counts as 0.
void GLIB_Point::setDim(int n) {
  const std::size_t size = check(n >= 0) ? n : 0;
  const bool isFew = size <= _few.size();
  _few.fill(0.0);
  _nFew = isFew ? size : 0;
  _many.assign(isFew ? 0 : size, 0.0);
}

bool GLIB_Point::operator==(const GLIB_Point& other) const {
  // Equality within a distance is not transitive: 0 and 0.8e-6 are equal, as are 0.8e-6 and
  // 1.6e-6, but 0 and 1.6e-6 are not. Points of different dimensions fail the check and are
  // unequal.
  return check(GetDim() == other.GetDim()) && (*this - other).Length() <= kSamePoint;
}

GLIB_Point& GLIB_Point::operator+=(const GLIB_Point& other) {
  // On a mismatch the left side stays as it was, so operator+ then returns a copy of its left
  // operand.
  if (!check(GetDim() == other.GetDim())) return *this;
  std::transform(coords().begin(), coords().end(), other.coords().begin(), coords().begin(), std::plus());
  return *this;
}

GLIB_Point& GLIB_Point::operator-=(const GLIB_Point& other) {
  if (!check(GetDim() == other.GetDim())) return *this;
  std::transform(coords().begin(), coords().end(), other.coords().begin(), coords().begin(), std::minus());
  return *this;
}

GLIB_Point GLIB_Point::operator+(const GLIB_Point& other) const {
  GLIB_Point sum = *this;
  sum += other;
  return sum;
}

GLIB_Point GLIB_Point::operator-(const GLIB_Point& other) const {
  GLIB_Point difference = *this;
  difference -= other;
  return difference;
}

GLIB_Point GLIB_Point::operator*(double factor) const {
  GLIB_Point result = *this;
  for (double& c : result.coords()) c *= factor;
  return result;
}

GLIB_Point GLIB_Point::operator/(double divisor) const {
  GLIB_Point result = *this;
  for (double& c : result.coords()) c /= divisor;
  return result;
}

double GLIB_Point::operator*(const GLIB_Point& other) const {
  if (!check(GetDim() == other.GetDim())) return 0.0;
  return std::inner_product(coords().begin(), coords().end(), other.coords().begin(), 0.0);
}

double GLIB_Point::Length() const { return std::sqrt(*this * *this); }

bool GLIB_Point::IsFinite() const { return klov::detail::areFinite(coords()); }

void GLIB_Point::Normalize() {
  const double length = Length();
  // A vector of length 0 has no direction and is left unchanged, which avoids dividing by 0.
  if (length != 0.0) *this = *this / length;
}

GLIB_Point GLIB_Point::VectorProduct(const GLIB_Point& a, const GLIB_Point& b) {
  if (!check(a.GetDim() == 3 && b.GetDim() == 3)) return GLIB_Point(3);
  return KLOVPoint3D::VectorProduct(a.getGkPt3(), b.getGkPt3());
}

// Another dimension gives a default point without a failed check, so callers that care must test
// GetDim first, as VectorProduct does for 3D.
KLOVPoint2D GLIB_Point::getGkPt2() const { return GetDim() == 2 ? KLOVPoint2D(_few[0], _few[1]) : KLOVPoint2D(); }

KLOVPoint3D GLIB_Point::getGkPt3() const {
  return GetDim() == 3 ? KLOVPoint3D(_few[0], _few[1], _few[2]) : KLOVPoint3D();
}

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const GLIB_Point& point) {
  for (const double c : point.coords()) out << c << "\t";
  return out;
}

GLIB_Point_Array::GLIB_Point_Array(int dim, int count) {
  const auto size = valueCount({dim, count});
  if (!check(size.has_value())) return;
  this->dim = dim;
  this->count = count;
  data = newValues(*size, nullptr);
}

// Copies as many values as the counts say now, not as many as were first allocated, so counts and
// array must agree when a copy is made.
GLIB_Point_Array::GLIB_Point_Array(const GLIB_Point_Array& other) : dim(other.dim), count(other.count) {
  data = newValues(other.values());
}

// The source is left with zero counts and a null array, so its destructor frees nothing and
// values() on it is empty.
GLIB_Point_Array::GLIB_Point_Array(GLIB_Point_Array&& other) noexcept
    : dim(std::exchange(other.dim, 0)),
      count(std::exchange(other.count, 0)),
      data(std::exchange(other.data, nullptr)) {}

// The argument is already a copy or a moved object, so an allocation that throws does so before
// this object changes. After the swap its destructor frees the old array, and self-assignment
// needs no special case.
GLIB_Point_Array& GLIB_Point_Array::operator=(GLIB_Point_Array other) noexcept {
  std::swap(dim, other.dim);
  std::swap(count, other.count);
  std::swap(data, other.data);
  return *this;
}

// An array that a caller puts into the field must therefore come from new[], and the caller must
// free the one it replaces.
GLIB_Point_Array::~GLIB_Point_Array() { delete[] std::exchange(data, nullptr); }

std::span<double> GLIB_Point_Array::values() { return viewOf(data, valueCount({dim, count})); }

std::span<const double> GLIB_Point_Array::values() const { return const_cast<GLIB_Point_Array&>(*this).values(); }

GLIB_Bez_CntrPts::GLIB_Bez_CntrPts(int degree, int dim, const double* data) {
  const auto size = valueCount({degree + 1LL, dim});
  // The degree needs its own test: -1 would give 0 points, a count that is not negative. Degree 3
  // in 3D takes 4 · 3 = 12 values, zeros if data is null.
  if (!check(degree >= 0 && size)) return;
  this->degree = degree;
  this->dim = dim;
  pts = newValues(*size, data);
}

GLIB_Bez_CntrPts::GLIB_Bez_CntrPts(const GLIB_Bez_CntrPts& other) : degree(other.degree), dim(other.dim) {
  pts = newValues(other.values());
}

GLIB_Bez_CntrPts::GLIB_Bez_CntrPts(GLIB_Bez_CntrPts&& other) noexcept
    : degree(std::exchange(other.degree, 0)),
      dim(std::exchange(other.dim, 0)),
      pts(std::exchange(other.pts, nullptr)) {}

GLIB_Bez_CntrPts& GLIB_Bez_CntrPts::operator=(GLIB_Bez_CntrPts other) noexcept {
  std::swap(degree, other.degree);
  std::swap(dim, other.dim);
  std::swap(pts, other.pts);
  return *this;
}

GLIB_Bez_CntrPts::~GLIB_Bez_CntrPts() { delete[] std::exchange(pts, nullptr); }

std::span<double> GLIB_Bez_CntrPts::values() { return viewOf(pts, valueCount({degree + 1LL, dim})); }

std::span<const double> GLIB_Bez_CntrPts::values() const { return const_cast<GLIB_Bez_CntrPts&>(*this).values(); }

GLIB_Point GLIB_Bez_CntrPts::GetPoint(int i) const {
  return checkPointIndex(*this, i) ? GLIB_Point(dim, pts + i * dim) : GLIB_Point(dim);
}

bool GLIB_Bez_CntrPts::SetPoint(const GLIB_Point& point, int i) {
  // A bad index is a failed check, but a point of the wrong dimension only returns false. Points
  // lie one after another, so point 2 in 3D starts at value 6.
  if (!checkPointIndex(*this, i) || point.GetDim() != dim) return false;
  std::copy_n(point.coords().begin(), dim, pts + i * dim);
  return true;
}

GLIB_Bez_CntrMat::GLIB_Bez_CntrMat(int uDeg, int vDeg, int dim, const double* data) {
  // Degrees 3 and 2 in 3D take 4 · 3 · 3 = 36 values. Adding 1LL keeps the largest int degree from
  // overflowing.
  const auto size = valueCount({uDeg + 1LL, vDeg + 1LL, dim});
  if (!check(uDeg >= 0 && vDeg >= 0 && size)) return;
  this->uDeg = uDeg;
  this->vDeg = vDeg;
  this->dim = dim;
  pts = newValues(*size, data);
}

GLIB_Bez_CntrMat::GLIB_Bez_CntrMat(const GLIB_Bez_CntrMat& other) : uDeg(other.uDeg), vDeg(other.vDeg), dim(other.dim) {
  pts = newValues(other.values());
}

GLIB_Bez_CntrMat::GLIB_Bez_CntrMat(GLIB_Bez_CntrMat&& other) noexcept
    : uDeg(std::exchange(other.uDeg, 0)),
      vDeg(std::exchange(other.vDeg, 0)),
      dim(std::exchange(other.dim, 0)),
      pts(std::exchange(other.pts, nullptr)) {}

GLIB_Bez_CntrMat& GLIB_Bez_CntrMat::operator=(GLIB_Bez_CntrMat other) noexcept {
  std::swap(uDeg, other.uDeg);
  std::swap(vDeg, other.vDeg);
  std::swap(dim, other.dim);
  std::swap(pts, other.pts);
  return *this;
}

GLIB_Bez_CntrMat::~GLIB_Bez_CntrMat() { delete[] std::exchange(pts, nullptr); }

std::span<double> GLIB_Bez_CntrMat::values() { return viewOf(pts, valueCount({uDeg + 1LL, vDeg + 1LL, dim})); }

std::span<const double> GLIB_Bez_CntrMat::values() const { return const_cast<GLIB_Bez_CntrMat&>(*this).values(); }

double GLIB_Shared::GetTol() { return Tolerance<kDefaultTol>::get(); }
void GLIB_Shared::SetTol(double tol) { Tolerance<kDefaultTol>::set(tol); }
// Goes through SetTol, so on thread 0 it also ends the values other threads set for themselves; on
// another thread it affects that thread alone.
void GLIB_Shared::ResetTol() { SetTol(kDefaultTol); }

double GLIB_Shared::GetZero() { return Tolerance<kDefaultZero>::get(); }
void GLIB_Shared::SetZero(double zero) { Tolerance<kDefaultZero>::set(zero); }
void GLIB_Shared::ResetZero() { SetZero(kDefaultZero); }

void GLIB_Shared::StartEngine() {
  Tolerance<kDefaultTol>::restart();
  Tolerance<kDefaultZero>::restart();
}

void GLIB_Shared::StopEngine() {
  ResetTol();
  ResetZero();
}
