/*
 * Resizes, fills and rescales a curve's position and derivatives, and works them out for a
 * rational curve from its homogeneous form. The entries are in an owned array or in the caller's
 * storage, and entries() picks which.
 */
#include "curves/KLOVCurveDerivatives.h"

#include <algorithm>

namespace klov::detail {

namespace {

template <int N>
constexpr const char* kClassName = N == 2 ? "KLOVCurveDerivatives2D" : "KLOVCurveDerivatives3D";

}  // namespace

template <int N>
void CurveDerivatives<N>::ensureSize(int size) {
  if (size == this->size()) return;
  // A record on borrowed storage moves to its own array here, and the caller's storage is no
  // longer written.
  if (!_array) _array.emplace();
  _array->Clear();
  _array->InsertAt(0, Point(), size);
}

template <int N>
void CurveDerivatives<N>::setDerivative(int k, const Point& value) {
  if (size() == 0) {
    ensureSize(1);
    entries()[0] = value;
  } else if (isIndex(k, size())) {
    entries()[k] = value;
  }
}

template <int N>
void CurveDerivatives<N>::applyRate(double rate) {
  if (rate == 1.0) return;
  double factor = 1.0;
  for (Point& entry : entries()) {
    // Entry k is multiplied by rate to the power k: at rate 2 the position stays, the first
    // derivative doubles and the second grows fourfold.
    entry *= factor;
    factor *= rate;
  }
}

template <int N>
void CurveDerivatives<N>::extractDeriv(std::span<const WeightPointOf<N>> homogeneous) {
  check(std::ssize(homogeneous) <= size(), kClassName<N>);
  const int count = std::min(static_cast<int>(homogeneous.size()), size());
  Point* entry = entries().data();

  // Leibniz's rule for (weighted coordinates) = weight · point, solved for the highest order.
  for (int k = 0; k < count; ++k) {
    Point rest = homogeneous[k].GetWeightedCoords();
    double binomial = 1.0;
    for (int i = 1; i <= k; ++i) {
      binomial = binomial * (k - i + 1) / i;
      // The lower orders are finished points by now. With weight 2, weight derivative 1 and
      // weighted values 4 and 6, entry 0 is 2 and entry 1 is (6 − 2·1) / 2 = 2.
      rest -= entry[k - i] * (binomial * homogeneous[i].GetWeight());
    }
    entry[k] = rest / homogeneous[0].GetWeight();
  }
}

template <int N>
void CurveDerivatives<N>::dump(KLOVStreamFormatter& out) const {
  out.line(kClassName<N>, " : ", size());
  const KLOVStreamFormatter::Indent indent(out);
  for (const Point& entry : entries()) out.line(entry);
}

template class CurveDerivatives<2>;
template class CurveDerivatives<3>;

}  // namespace klov::detail
