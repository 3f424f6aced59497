#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "base/KLOVPoint.h"
#include "base/KLOVSpareElement.h"

/// A table of `uSize()` rows and `vSize()` columns. Unlike an array, a copy has elements of its own.
template <class T>
class KLOVMatrix {
 public:
  KLOVMatrix() = default;

  /// A negative size reports a failed check and gives the empty matrix.
  KLOVMatrix(int rows, int columns, const T& fill = T()) {
    if (!klov::detail::check(rows >= 0 && columns >= 0)) return;
    _elements.assign(static_cast<std::size_t>(rows) * columns, fill);
    _rows = rows;
    _columns = columns;
  }

  KLOVMatrix(const KLOVMatrix&) = default;
  KLOVMatrix(KLOVMatrix&& other) noexcept { swap(other); }
  KLOVMatrix& operator=(const KLOVMatrix&) = default;
  KLOVMatrix& operator=(KLOVMatrix&& other) noexcept {
    swap(other);
    return *this;
  }

  int uSize() const { return _rows; }
  int vSize() const { return _columns; }

  /// An index outside the matrix reports a failed check and gives a spare element.
  const T& elem(int i, int j) const {
    using klov::detail::isIndex;
    if (!isIndex(i, _rows) || !isIndex(j, _columns)) return klov::detail::spareElement<T>();
    return _elements[static_cast<std::size_t>(i) * _columns + j];
  }
  T& elem(int i, int j) { return const_cast<T&>(std::as_const(*this).elem(i, j)); }

  /// All elements, row after row.
  std::span<const T> elements() const { return _elements; }
  std::span<T> elements() { return _elements; }

  [[nodiscard]] KLOVMatrix transpose() const {
    KLOVMatrix result(_columns, _rows);
    for (int i = 0; i < _rows; ++i) {
      for (int j = 0; j < _columns; ++j) result.elem(j, i) = elem(i, j);
    }
    return result;
  }

 private:
  void swap(KLOVMatrix& other) noexcept {
    std::swap(_rows, other._rows);
    std::swap(_columns, other._columns);
    _elements.swap(other._elements);
  }

  int _rows = 0;
  int _columns = 0;
  std::vector<T> _elements;
};

using KLOVMatrixOfdouble = KLOVMatrix<double>;
using KLOVMatrixOfKLOVPoint3D = KLOVMatrix<KLOVPoint3D>;
using KLOVMatrixOfKLOVWeightPoint3D = KLOVMatrix<KLOVWeightPoint3D>;
