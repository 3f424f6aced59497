#pragma once

#include <vector>

#include "base/KLOVPoint.h"
#include "bspline/gk_span.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurveCallback.h"
#include "surfaces/gk_spunsurface.h"

/// Cuts the span of a spun surface where its profile crosses the axis, so that each piece stays on one side.
///
///     Gk_SpunSurface3Sanity sanity(surface, span, pointOfTheFace);
///     surface->RevolvedCurve()->traverse(&sanity);
///     const Gk_Span trimmed = sanity.getSpan();
///
/// The pieces are cut from the surface's `getSpinCurveDomain()` and keep the given span's v. They are in the surface's
/// u, whether the visitor is sent through the shared profile or the curve inside it. A profile that a handler cannot
/// deal with changes nothing. Copies and results are independent of the checker, which serves one thread at a time.
class KLOV_GEOMETRY_API Gk_SpunSurface3Sanity : public KLOVCurveCallback3D {
 public:
  /// `reference` is a point of the piece that is wanted. If it is not finite, or the surface or its profile is missing,
  /// a check fails and the handlers do nothing.
  Gk_SpunSurface3Sanity(const Gk_SpunSurface3Handle& surface, const Gk_Span& span, const KLOVPoint3D& reference);

  using KLOVCurveCallback3D::doCallback;

  /// Lists all pieces, and takes the list's first two for the span and the next span. It cuts where the curve crosses
  /// the axis, and gives up on a rational curve and on a control leg that is parallel to the axis.
  void doCallback(const KLOVBSCurveDef3D& def) override;

  /// For an ellipse in a plane with the axis. The span is the piece of the reference, the next span all that follows.
  /// Ahead of those, a circle that the axis cuts off centre lists its longer arc, if the domain reaches beyond π. An
  /// ellipse that misses the axis gets a whole turn if its domain covers more than three quarters.
  void doCallback(const KLOVEllipseDef3D& def) override;

  /// Keeps the side of the reference.
  void doCallback(const KLOVLineDef3D& def) override;

  /// The given span until a handler replaces it.
  Gk_Span getSpan() const { return _span; }

  /// Unset until a handler finds a second piece.
  Gk_Span getNextSpan() const { return _nextSpan; }

  /// The spans of all visits so far.
  KLOVDynamicArray<Gk_Span> getSpanList() const { return KLOVDynamicArray<Gk_Span>(_spanList); }

  /// Whether the first and the last crossing of a B-spline were one point.
  bool isCurveClosed() const { return _isClosed; }

 private:
  /// Leaves `getMap()` running from the definition's parameter to the caller's.
  void preProcessMap() { _map = _map.inverse(); }

  /// The angle `x`, moved by whole turns into the turn that starts at the low end of `domain`.
  double preprocess(const Gk_Domain& domain, double x) const;

  /// Whether a line in the ellipse's plane crosses it, and where. Touching is not crossing.
  bool intersectLineEllipse(const KLOVEllipse3D& ellipse, const KLOVLineDef3D& line, KLOVPoint3D& p1,
                            KLOVPoint3D& p2) const;

  /// The angles of a circle's longer arc, when a chord at the distance `toAxis` from the centre cuts it.
  Gk_Domain EvalPointsAndGetDomian(const KLOVEllipseDef3D& def, const KLOVPoint3D& toAxis, const KLOVPoint3D& centre,
                                   const double& radius);

  void keepLongerArc(const KLOVEllipseDef3D& def);
  /// A reference that lies off the profile keeps an off-centre ellipse whole, from the start of a domain at 0.
  void cutEllipseAt(const KLOVPoint3D& p1, const KLOVPoint3D& p2, bool isReferenceOffProfile);

  double anglePerU() const;
  Gk_Domain angleDomain() const;
  Gk_Domain toU(Gk_Domain angles) const;
  double uOf(const KLOVPoint3D& point) const;
  Gk_Span spanOver(const Gk_Domain& u) const { return {u, _span.vDomain()}; }
  void keep(const Gk_Domain& u);

  Gk_SpunSurface3Handle _surface;  ///< Empty if the constructor refused its arguments.
  KLOVPoint3D _referenceOnProfile;
  Gk_Span _span;
  Gk_Span _nextSpan;
  std::vector<Gk_Span> _spanList;
  bool _isClosed = false;
  double _referenceOffset = 0.0;  ///< How far the reference lies from its profile point.
};
