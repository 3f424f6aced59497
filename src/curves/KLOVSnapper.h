#pragma once

#include <cmath>
#include <vector>

#include "base/KLOVPoint.h"
#include "core/KLOVGeometryExport.h"

// Snapping replaces a computed point or direction by the exact one that it nearly is. Every snap works in place and
// says whether it took place; one that does not leaves its argument alone. A snapper serves one thread at a time.

namespace klov::detail {

/// The tolerances of snapping, which a derived controller may change, and its two elementary tests. It is destroyed
/// through its own type.
template <int N>
class SnapController {
 public:
  using Point = PointOf<N>;

  /// `Gk_Def::FuzzSnap` in the plane, `Gk_Def::FuzzReal` in space.
  virtual double getVecTol() const;

  /// `Gk_Def::FuzzSnap`.
  virtual double getPosTol() const;

  /// Whether a vector that is nearly perpendicular to the target is made exactly so; true.
  virtual bool isOrthoSnap() const;

  /// Moves `point` onto `target` if each coordinate agrees within `getPosTol()`.
  bool snapPos(const Point& target, Point* point) const;

  /// Gives `vector` the coordinates of the unit vector `target` if each agrees within `getVecTol()` up to its own sign.
  /// Failing that, removes a component along `target` that is below the tolerance, without normalising again.
  bool snapUnitVec(const Point& target, Point* vector) const;
};

/// Knows some exact geometry and has its controller compare a caller's point or vector with it. This base knows none.
/// Without a controller no snapper snaps anything.
template <int N>
class Snapper {
 public:
  using Point = PointOf<N>;

  Snapper() = default;
  Snapper(const Snapper&) = default;
  Snapper& operator=(const Snapper&) = default;
  virtual ~Snapper() = default;

  /// The controller stays the caller's and must outlive every snap.
  virtual SnapController<N>* getCntl() const;
  virtual void setCntl(SnapController<N>* controller);

  virtual bool snapPoint(Point* point);
  virtual bool snapUnitVector(Point* vector);

 protected:
  /// The controller's `snapPos`; false if there is no controller.
  bool snapOnto(const Point& target, Point* point) const;

 private:
  SnapController<N>* _controller = nullptr;
};

/// Owns further snappers and offers every request to all of them, each seeing what the ones before it left: in space
/// from the last pushed to the first, in the plane from the first to the last. It cannot be copied.
template <int N>
class SnapperStack : public Snapper<N> {
 public:
  SnapperStack() = default;
  SnapperStack(const SnapperStack&) = delete;
  SnapperStack& operator=(const SnapperStack&) = delete;
  ~SnapperStack() override;

  /// Also sets the controller of the entries present.
  void setCntl(SnapController<N>* controller) override;

  bool snapPoint(PointOf<N>* point) override;
  bool snapUnitVector(PointOf<N>* vector) override;

  /// Takes ownership of `snapper`.
  void push(Snapper<N>* snapper);

  /// Gives up the last entry, if there is one, without deleting it.
  void pop();

 private:
  std::vector<Snapper<N>*> _entries;
};

/// Snaps vectors onto a unit direction, or perpendicular to it.
template <int N>
class UnitVectorSnapper : public Snapper<N> {
 public:
  explicit UnitVectorSnapper(const PointOf<N>& direction) : _direction(direction) {}

  bool snapUnitVector(PointOf<N>* vector) override;

 private:
  PointOf<N> _direction;
};

extern template class KLOV_GEOMETRY_API SnapController<2>;
extern template class KLOV_GEOMETRY_API SnapController<3>;
extern template class KLOV_GEOMETRY_API Snapper<2>;
extern template class KLOV_GEOMETRY_API Snapper<3>;
extern template class KLOV_GEOMETRY_API SnapperStack<2>;
extern template class KLOV_GEOMETRY_API SnapperStack<3>;
extern template class KLOV_GEOMETRY_API UnitVectorSnapper<2>;
extern template class KLOV_GEOMETRY_API UnitVectorSnapper<3>;

}  // namespace klov::detail

using KLOVSnapController2D = klov::detail::SnapController<2>;
using KLOVSnapController3D = klov::detail::SnapController<3>;
using KLOVSnapper2D = klov::detail::Snapper<2>;
using KLOVSnapper3D = klov::detail::Snapper<3>;
using KLOVSnapperStack2D = klov::detail::SnapperStack<2>;
using KLOVSnapperStack3D = klov::detail::SnapperStack<3>;
using KLOVUnitVectorSnapper2D = klov::detail::UnitVectorSnapper<2>;
using KLOVUnitVectorSnapper3D = klov::detail::UnitVectorSnapper<3>;

/// Snaps points onto one point.
class KLOV_GEOMETRY_API KLOVPointSnapper3D : public KLOVSnapper3D {
 public:
  explicit KLOVPointSnapper3D(const KLOVPoint3D& point) : _point(point) {}

  bool snapPoint(KLOVPoint3D* point) override;

 private:
  KLOVPoint3D _point;
};

/// Whether two unit vectors are perpendicular within a tolerance, and the correction that makes them exactly so.
class KLOV_GEOMETRY_API KLOVUnitVectorOrthogonalSnapper3D {
 public:
  KLOVUnitVectorOrthogonalSnapper3D(const KLOVPoint3D& a, const KLOVPoint3D& b, double tol)
      : _dot(a * b), _snapped(std::abs(_dot) < tol) {}

  bool isSnapped() const { return _snapped; }

  /// Takes from `b` the multiple of `a` that the constructor measured.
  void apply(const KLOVPoint3D& a, KLOVPoint3D* b) const {
    if (b) *b -= a * _dot;
  }

 private:
  double _dot;
  bool _snapped;
};
