/*
 * Keeps a surface's table of derivatives and its unit normal, and carries both through changes of
 * parameters and of space. The normal is cached apart from the table: filling the table drops it,
 * and the next request rebuilds it from the first derivatives. Both extractDeriv overloads end in
 * divideByWeight, which writes entries without dropping the normal, so one cached earlier outlives
 * them.
 */
#include "surfaces/gk_flat.h"

#include <algorithm>

#include "base/gk_def.h"

using klov::detail::check;

namespace {

constexpr const char* kSource = "gk_surfdir";

}  // namespace

Gk_Flat3::Gk_Flat3(int n) : _size(check(n >= 0) ? n : 0) {
  // Must match the size test in at(), which reads the vector only above the inline size.
  if (_size > kInlineSize) _large.resize(static_cast<std::size_t>(_size) * _size);
}

Gk_Flat3::Gk_Flat3(const KLOVMatrixOfKLOVPoint3D& derivatives, const KLOVPoint3D& normal)
    : Gk_Flat3(derivatives.uSize()) {
  check(derivatives.vSize() == _size);
  // Missing columns become zero. Filling drops the normal, so it has to be set afterwards.
  fill([&](int i, int j) { return j < derivatives.vSize() ? derivatives.elem(i, j) : KLOVPoint3D(); });
  setNormal(normal);
}

Gk_Flat3::Gk_Flat3(const KLOVPoint3D& p, const KLOVPoint3D& su, const KLOVPoint3D& sv) : Gk_Flat3(2) {
  reset(p, su, sv);
}

Gk_Flat3::Gk_Flat3(const KLOVPoint3D& p, const KLOVPoint3D& su, const KLOVPoint3D& sv, const KLOVPoint3D& normal)
    : Gk_Flat3(p, su, sv) {
  setNormal(normal);
}

KLOVPoint3D Gk_Flat3::normal() const {
  if (_normalValid) return _normal;
  _normal = _size < 2 ? KLOVPoint3D() : KLOVPoint3D::VectorProduct(at(1, 0), at(0, 1));
  const double length = _normal.Length();
  if (length > Gk_Def::FuzzReal) _normal /= length;
  _normalValid = true;
  return _normal;
}

void Gk_Flat3::apply(const Gk_BiLinMap& map) {
  // Comes before the table changes, because an uncached normal is computed here from the old
  // tangents.
  if (!map.isForward()) flipNormal();
  const bool cross = map.isCross();
  for (int i = 0; cross && i < _size; ++i) {
    for (int j = 0; j < i; ++j) std::swap(at(i, j), at(j, i));
  }

  // By the chain rule each new parameter divides by the slope of the row that gives it.
  const double perU = 1.0 / (cross ? map.getUMap().vSlope() : map.getUMap().uSlope());
  const double perV = 1.0 / (cross ? map.getVMap().uSlope() : map.getVMap().vSlope());
  // Entry (i, j) is scaled by perU^i · perV^j: with slopes 2 and 4, entry (1, 1) shrinks to an
  // eighth.
  double rowFactor = 1.0;
  for (int i = 0; i < _size; ++i, rowFactor *= perU) {
    double factor = rowFactor;
    for (int j = 0; j < _size; ++j, factor *= perV) at(i, j) *= factor;
  }
}

void Gk_Flat3::apply(const KLOVMorph3D& morph) {
  if (_size == 0) return;
  for (int i = 0; i < _size; ++i) {
    for (int j = 0; j < _size; ++j) at(i, j).Transform(morph, i + j > 0);
  }
  if (_normalValid) _normal = morph.mapVector(_normal).Normalize();
}

void Gk_Flat3::extractDeriv(const KLOVMatrixOfKLOVWeightPoint3D& h) {
  check(h.uSize() <= _size && h.vSize() <= _size, kSource);
  // A failed check does not stop the work; the minimum keeps the indices inside both tables.
  divideByWeight(h.elements().data(), h.vSize(), std::min({h.uSize(), h.vSize(), _size}));
}

void Gk_Flat3::extractDeriv(std::span<const KLOVWeightPoint3D> h) {
  if (check(h.size() == static_cast<std::size_t>(_size) * _size, kSource)) divideByWeight(h.data(), _size, _size);
}

// Leibniz's rule for A = w·S, solved for the highest derivative of S.
void Gk_Flat3::divideByWeight(const KLOVWeightPoint3D* h, std::ptrdiff_t stride, int count) {
  for (int k = 0; k < count; ++k) {
    // Ascending orders matter: each entry is solved from lower ones already written.
    for (int l = 0; k + l < count; ++l) {
      KLOVPoint3D rest = h[k * stride + l].GetWeightedCoords();
      double kChooseI = 1.0;
      for (int i = 0; i <= k; ++i) {
        double binomials = kChooseI;
        for (int j = 0; j <= l; ++j) {
          // The skipped term holds the unknown itself. With A = 6, w = 2, A' = 5 and w' = 1, S = 3
          // and S' = (5 − 3·1) / 2 = 1.
          if (i + j > 0) rest -= at(k - i, l - j) * (binomials * h[i * stride + j].GetWeight());
          if (j < l) binomials = binomials * (l - j) / (j + 1);
        }
        if (i < k) kChooseI = kChooseI * (k - i) / (i + 1);
      }
      at(k, l) = rest / h->GetWeight();
    }
  }
}

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_Flat3& frame) {
  out.line("Gk_Flat3 : ", frame._size);
  const KLOVStreamFormatter::Indent indent(out);
  for (int i = 0; i < frame._size; ++i) {
    out << KLOVStreamFormatter::margin;
    for (int j = 0; j < frame._size; ++j) out << frame.at(i, j) << "; ";
    out << KLOVStreamFormatter::endl;
  }
  // Prints the stored value without computing the normal.
  out.line("Normal: ", frame._normal);
  return out;
}
