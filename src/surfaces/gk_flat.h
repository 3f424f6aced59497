#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "base/KLOVMatrix.h"
#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVStreamFormatter.h"
#include "bspline/gk_bilinmap.h"
#include "core/KLOVGeometryExport.h"

/// The evaluation frame of a surface: a square table whose entry (i, j) is the surface differentiated i times by u and
/// j times by v, and the unit normal.
///
/// The caller chooses the size and may hand one frame to any number of evaluations. Up to size 3 a frame allocates
/// nothing. `normal()` writes a cache, so a frame belongs to one thread at a time.
class KLOV_GEOMETRY_API Gk_Flat3 {
 public:
  /// n × n zero vectors. A negative size is a failed check and gives size 0.
  explicit Gk_Flat3(int n);

  /// The normal is stored as given. A matrix that is not square is a failed check; its row count sets the size.
  Gk_Flat3(const KLOVMatrixOfKLOVPoint3D& derivatives, const KLOVPoint3D& normal);

  /// Size 2, with a zero twist.
  Gk_Flat3(const KLOVPoint3D& p, const KLOVPoint3D& su, const KLOVPoint3D& sv);
  Gk_Flat3(const KLOVPoint3D& p, const KLOVPoint3D& su, const KLOVPoint3D& sv, const KLOVPoint3D& normal);

  Gk_Flat3(const Gk_Flat3&) = default;
  Gk_Flat3& operator=(const Gk_Flat3&) = default;

  int size() const { return _size; }

  /// An entry outside the frame is a failed check and gives a spare element.
  const KLOVPoint3D& derivative(int i, int j) const {
    using klov::detail::isIndex;
    return isIndex(i, _size) && isIndex(j, _size) ? at(i, j) : klov::detail::spareElement<KLOVPoint3D>();
  }
  KLOVPoint3D& derivative(int i, int j) { return const_cast<KLOVPoint3D&>(std::as_const(*this).derivative(i, j)); }

  const KLOVPoint3D& location() const { return derivative(0, 0); }
  KLOVPoint3D& location() { return derivative(0, 0); }
  const KLOVPoint3D& uDeriv() const { return derivative(1, 0); }
  KLOVPoint3D& uDeriv() { return derivative(1, 0); }
  const KLOVPoint3D& vDeriv() const { return derivative(0, 1); }
  KLOVPoint3D& vDeriv() { return derivative(0, 1); }

  /// Leaves a cached normal as it is.
  void setDerivative(int i, int j, const KLOVPoint3D& value) { derivative(i, j) = value; }

  /// Starts an evaluation: forgets the normal, stores those of the arguments that the frame has room for and zeroes
  /// all other entries.
  void reset(const KLOVPoint3D& p = {}, const KLOVPoint3D& su = {}, const KLOVPoint3D& sv = {}) {
    fill([&](int i, int j) { return i + j > 1 ? KLOVPoint3D() : i == 1 ? su : j == 1 ? sv : p; });
  }

  /// A whole evaluation: forgets the normal and sets every entry (i, j) to `entry(i, j)`, row after row.
  template <class Entry>
  void fill(Entry entry) {
    _normalValid = false;
    for (int i = 0; i < _size; ++i) {
      for (int j = 0; j < _size; ++j) at(i, j) = entry(i, j);
    }
  }

  /// Su × Sv, made a unit vector unless it is at most `Gk_Def::FuzzReal` long; zero in a frame without tangents.
  /// Computed at the first call and then kept.
  KLOVPoint3D normal() const;
  void flipNormal() { setNormal(-normal()); }

  /// Takes the place of the computed normal until the next evaluation.
  void setNormal(const KLOVPoint3D& normal) {
    _normal = normal;
    _normalValid = true;
  }

  /// Re-expresses the derivatives in the parameters that `map` gives. A map that reverses the orientation flips the
  /// normal.
  void apply(const Gk_BiLinMap& map);

  /// Transforms the point, the derivatives and a cached normal, which stays a unit vector.
  void apply(const KLOVMorph3D& morph);

  /// The quotient rule: from the homogeneous derivatives of total order below the row count of `h`, the Cartesian
  /// ones. Other entries and the normal stay. Orders that the frame has no room for are a failed check.
  void extractDeriv(const KLOVMatrixOfKLOVWeightPoint3D& h);

  /// The same from `size()`² homogeneous derivatives, row after row.
  void extractDeriv(std::span<const KLOVWeightPoint3D> h);

  friend KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_Flat3& frame);

 private:
  static constexpr int kInlineSize = 3;

  const KLOVPoint3D& at(int i, int j) const {
    return (_size <= kInlineSize ? _small.data() : _large.data())[static_cast<std::ptrdiff_t>(i) * _size + j];
  }
  KLOVPoint3D& at(int i, int j) { return const_cast<KLOVPoint3D&>(std::as_const(*this).at(i, j)); }

  void divideByWeight(const KLOVWeightPoint3D* h, std::ptrdiff_t stride, int count);

  int _size;
  std::array<KLOVPoint3D, kInlineSize * kInlineSize> _small;
  std::vector<KLOVPoint3D> _large;
  mutable KLOVPoint3D _normal;
  mutable bool _normalValid = false;
};

KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_Flat3& frame);
