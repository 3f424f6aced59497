#pragma once

#include <algorithm>

#include "base/KLOVStreamFormatter.h"
#include "bspline/KLOVElementList.h"
#include "bspline/KLOVPolygon.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// An ordered list of rows, each a weighted polygon. Its operations are those of `KLOVPolygon` with rows for points.
///
/// Copies of a concrete net share their rows and points; `Copy()` gives an independent one. A net is destroyed
/// through its own type.
class KLOV_GEOMETRY_API KLOVPolygonNet {
 public:
  virtual int size() const = 0;
  virtual const KLOVPolygon& GetPolygon(int i) const = 0;
  virtual KLOVPolygon& GetPolygon(int i) = 0;

  /// Appends a row that shares the points of `row`. A polygon of another kind is a failed check.
  virtual void add(const KLOVPolygon& row) = 0;

  /// Add `n` empty rows, or remove up to `n` rows, at one end; as with polygons.
  virtual bool frontGrow(int n) = 0;
  virtual bool endGrow(int n) = 0;
  virtual bool frontShrink(int n) = 0;
  virtual bool endShrink(int n) = 0;

  /// Reverses the order of the rows, not that of their points.
  virtual void reverse() = 0;
  virtual void Dump(KLOVStreamFormatter& out) const;

  KLOVPolygonNet& operator=(const KLOVPolygonNet&) = default;

  /// Always false; compare with `IsWithinTolerance`.
  bool operator==(const KLOVPolygonNet&) const { return false; }

  KLOVPolygonNet& operator-();
  void Negate();
  KLOVPolygonNet& operator*=(double factor);
  KLOVPolygonNet& operator/=(double divisor);
  KLOVPolygonNet& operator*=(const KLOVDynamicArray<double>& factors);
  KLOVPolygonNet& operator/=(const KLOVDynamicArray<double>& divisors);
  KLOVPolygonNet& operator+=(const KLOVPolygonNet& other);
  KLOVPolygonNet& operator-=(const KLOVPolygonNet& other);

  bool IsWithinTolerance(const KLOVPolygonNet& other, double tol) const;
  bool isClosed() const;
  KLOVPolygonNet& makeOpen(int front, int back);

  /// Each new row has points of its own.
  KLOVPolygonNet& makePeriodic(int n, int shift);

 protected:
  KLOVPolygonNet() = default;
  KLOVPolygonNet(const KLOVPolygonNet&) = default;
  ~KLOVPolygonNet() = default;
};

KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPolygonNet& net);

namespace klov::detail {

/// A net of `Row`s.
template <class Net, class Row>
class RowList : public ElementList<Net, KLOVPolygonNet, Row> {
 public:
  using ElementList<Net, KLOVPolygonNet, Row>::ElementList;

  const Row& GetPolygon(int i) const final { return (*this)[i]; }
  Row& GetPolygon(int i) final { return (*this)[i]; }

  void add(const KLOVPolygon& row) final {
    const auto* typed = dynamic_cast<const Row*>(&row);
    if (check(typed != nullptr)) add(*typed);
  }
  void add(const Row& row) { this->array().Add(row); }
  void insert(int i, const Row& row) { this->array().InsertAt(i, row); }

  /// The length of row 0; 0 without rows.
  int columnCount() const { return this->size() == 0 ? 0 : (*this)[0].size(); }

  bool isRectangular() const {
    return std::all_of(this->begin(), this->end(), [this](const Row& row) { return row.size() == columnCount(); });
  }

  /// A copy of point `j` of every row.
  Row column(int j) const {
    Row result;
    result.array().Reserve(this->size());
    for (const Row& row : *this) result.add(row[j]);
    return result;
  }
};

}  // namespace klov::detail

class KLOVPolygonNetWeight2D : public klov::detail::RowList<KLOVPolygonNetWeight2D, KLOVPolygonWeight2D> {
 public:
  static constexpr const char* kName = "KLOVPolygonNetWeight2D";
  using RowList::RowList;
};

/// The control net of a surface: point j of row i is control point (i, j), with i along u and j along v.
class KLOVPolygonNetWeight3D : public klov::detail::RowList<KLOVPolygonNetWeight3D, KLOVPolygonWeight3D> {
 public:
  static constexpr const char* kName = "KLOVPolygonNetWeight3D";
  using RowList::RowList;
};

/// A rectangular control net.
class KLOV_GEOMETRY_API KLOVPolynetWeightPoint3D : public KLOVPolygonNetWeight3D {
 public:
  KLOVPolynetWeightPoint3D() = default;

  /// Shares the rows of `net`.
  KLOVPolynetWeightPoint3D(const KLOVPolygonNetWeight3D& net) : KLOVPolygonNetWeight3D(net) {}

  /// Every row has points of its own.
  KLOVPolynetWeightPoint3D(int rows, int columns, const KLOVWeightPoint3D& fill = {});

  /// An independent net with rows and columns exchanged. Rows of different lengths are a failed check and give an
  /// empty net.
  [[nodiscard]] KLOVPolynetWeightPoint3D transpose() const;
};
