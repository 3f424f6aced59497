#pragma once

#include <cstdint>

#include "base/KLOVBox.h"
#include "base/KLOVMorph.h"
#include "base/KLOVPoint.h"
#include "base/KLOVReferenceCount.h"
#include "base/KLOVResult.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_domain.h"
#include "base/gk_linmap.h"
#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurveCallback.h"
#include "curves/KLOVCurveDerivatives.h"
#include "curves/KLOVCurveFwd.h"
#include "curves/KLOVCurveType.h"
#include "curves/KLOVSnapper.h"

/// A curve in space. Handles keep it alive; one that no handle takes may live on the stack.
///
/// Const operations write nothing, so any number of threads may read one curve while none changes it. Pointers to
/// records, errors and visitors may be null.
class KLOV_GEOMETRY_API KLOVBaseCurve3D : public KLOVReferenceCount {
 public:
  ~KLOVBaseCurve3D() override;

  virtual bool isDefined() const;

  /// An independent copy. The default rebuilds the line, ellipse or B-spline that `traverse` shows, under the parameter
  /// maps of the shared curves that the visit passes, and gives an empty handle for any other curve.
  virtual KLOVBaseCurve3DHandle clone() const;

  virtual KLOVCurveType::Enum GetKLOVCurveType() const = 0;

  /// The map that a shared curve takes when it is given none. A part that the curve declines is the identity's.
  virtual bool GetParamScale(double& scale) const = 0;
  virtual bool GetParamShift(double& shift) const;
  virtual Gk_LinMap GetParamMap() const;

  /// The point at `t`; `derivatives` receives as many orders as it has entries.
  virtual KLOVPoint3D eval(double t, KLOVCurveDerivatives3D* derivatives) const = 0;

  /// The end points; `KLOVResult::NotProvided` for every curve of this library.
  virtual KLOVResult GetLimits(KLOVPoint& start, KLOVPoint3D& end) const;

  /// The parameter of the point nearest to `point`, inside the domain of an open curve. `derivatives` receives the
  /// evaluation there; a curve that has to search leaves it with three entries.
  virtual double invert(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives) const = 0;

  /// Descends from `start` to the locally nearest point in at most 50 steps, inside `getDomain()` unless that is unset
  /// or the curve closes. `derivatives` is left with the position and two derivatives there.
  virtual double invertNewton(const KLOVPoint3D& point, KLOVCurveDerivatives3D* derivatives, double start) const;

  /// Bends the curve through `point` at `t`, if it can; the default cannot.
  virtual bool snapToPoint(const KLOVPoint3D& point, double t);

  /// Exact for lines only; see each class.
  virtual double length(const Gk_Domain& domain) const = 0;

  /// One period, or the whole of a bounded curve; unset by default.
  virtual Gk_Domain principalRange() const;

  virtual void apply(const KLOVMorph3D& morph) = 0;

  /// The default reports a failed check and gives `KLOVResult::Failure`.
  virtual KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox3D& box) const;

  /// The B-spline form, which is the caller's to edit; empty by default. The curves of this library provide only the
  /// form with a domain.
  virtual KLOVBSplineDef3D bspline(double tolerance, double* error) const;
  virtual KLOVBSplineDef3D bspline(const Gk_Domain& domain, double tolerance, double* error) const;

  /// Unset by default, and then `SetDomain` does nothing.
  virtual Gk_Domain getDomain() const;
  virtual void SetDomain(const Gk_Domain& domain);

  virtual void traverse(KLOVCurveCallback3D* callback) const = 0;

  /// A new snapper, which the caller deletes and which must not outlive the curve.
  virtual KLOVSnapper3D* getSnapper() const = 0;

  virtual void dump(KLOVStreamFormatter& out) const = 0;

  /// What the shared curve is registered under; the object's address by default.
  virtual std::uint64_t GetPersistentIdentifier() const;

  /// A curve of another geometry system may keep its shared curve in a map of its own, which holds the handle, in
  /// place of the registry. `Create` then hands out the curve with the map's reference alone, while `CreateHandle` adds
  /// the caller's own. By default it does not, and all four answer false. The registry calls these under its lock:
  /// code that takes the map's own lock at other times must not create, look up or let go of a shared curve while it
  /// holds it, or two threads may each wait for the lock that the other holds.
  virtual bool IsMappingHandledByNativeSystem() const;
  virtual bool AddToNativeMap(std::uint64_t id, KLOVBaseCurve3DHandle curve) const;
  virtual bool RemoveFromNativeMap(std::uint64_t id) const;
  virtual bool GetFromNativeMap(std::uint64_t id, KLOVBaseCurve3DHandle& curve) const;

  KLOVBSplineDef3D bspline(const Gk_Domain& domain) const { return bspline(domain, Gk_Def::FuzzPos, nullptr); }

 protected:
  KLOVBaseCurve3D() = default;
  KLOVBaseCurve3D(const KLOVBaseCurve3D&) = default;
  KLOVBaseCurve3D& operator=(const KLOVBaseCurve3D&) = default;
};

/// A curve in a surface's parameter plane. Every operation means what it does in `KLOVBaseCurve3D`.
class KLOV_GEOMETRY_API KLOVBaseCurve2D : public KLOVReferenceCount {
 public:
  ~KLOVBaseCurve2D() override;

  virtual bool isDefined() const;

  /// The default rebuilds a line or a B-spline, under the maps that the visit passes, and gives an empty handle for any
  /// other curve.
  virtual KLOVBaseCurve2DHandle clone() const;

  virtual KLOVPoint2D eval(double t, KLOVCurveDerivatives2D* derivatives) const = 0;
  virtual double invert(const KLOVPoint2D& point, KLOVCurveDerivatives2D* derivatives) const = 0;
  virtual double invertNewton(const KLOVPoint2D& point, KLOVCurveDerivatives2D* derivatives, double start) const;
  virtual bool snapToPoint(const KLOVPoint2D& point, double t);
  virtual double length(const Gk_Domain& domain) const = 0;
  virtual Gk_Domain principalRange() const;
  virtual void apply(const KLOVMorph2D& morph) = 0;
  virtual KLOVResult GetBoundingBox(const Gk_Domain& domain, KLOVBox2D& box) const;
  virtual KLOVBSplineDef2D bspline(const Gk_Domain& domain, double tolerance, double* error) const;
  virtual Gk_Domain getDomain() const;
  virtual void traverse(KLOVCurveCallback2D* callback) const = 0;
  virtual KLOVSnapper2D* getSnapper() const = 0;
  virtual void dump(KLOVStreamFormatter& out) const = 0;
  virtual std::uint64_t GetPersistentIdentifier() const;

  KLOVBSplineDef2D bspline(const Gk_Domain& domain) const { return bspline(domain, Gk_Def::FuzzPos, nullptr); }

 protected:
  KLOVBaseCurve2D() = default;
  KLOVBaseCurve2D(const KLOVBaseCurve2D&) = default;
  KLOVBaseCurve2D& operator=(const KLOVBaseCurve2D&) = default;
};
