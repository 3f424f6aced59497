#pragma once

#include "base/KLOVBox.h"
#include "base/KLOVPoint.h"
#include "base/KLOVResult.h"
#include "base/KLOVStreamFormatter.h"
#include "base/gk_domain.h"
#include "bspline/KLOVBSplineDef.h"
#include "core/KLOVGeometryExport.h"
#include "curves/KLOVCurve.h"

class Gk_Arc3;

/// One point of an arc, known by its parameter and evaluated when first asked for.
///
/// A ray points to its arc, which must outlive it and stay where it is. It belongs to one thread at a time.
class KLOV_GEOMETRY_API Gk_Ray3 {
 public:
  double par() const;
  KLOVPoint3D pos();

  /// The curve's first derivative, not a unit vector; zero on an arc without a curve.
  KLOVPoint3D tangent();

 protected:
  /// Has no parameter: asking for it is a failed check.
  Gk_Ray3() = default;

  Gk_Ray3(const Gk_Arc3* arc, double t) : _parameter(t), _arc(arc), _hasParameter(true) {}

  /// See `Gk_Arc3::invert`.
  Gk_Ray3(const Gk_Arc3* arc, KLOVPoint3D p);

 private:
  friend class Gk_Arc3;

  void evaluate();
  void take(const KLOVCurveDerivatives3D& derivatives);
  void shiftTowardsArc();

  KLOVPoint3D _position;
  KLOVPoint3D _tangent;
  double _parameter = 0.0;
  const Gk_Arc3* _arc = nullptr;
  bool _isEvaluated = false;
  bool _hasParameter = false;
};

/// A bounded piece of a curve, as a value. It shares the curve with all its other holders.
///
/// An arc without a defined curve behaves as its start point. Any number of threads may read an arc while none
/// changes it or its curve.
class KLOV_GEOMETRY_API Gk_Arc3 {
 public:
  Gk_Arc3() = default;

  /// Evaluates the end points. A curve that is missing or not defined, or an end that is not finite, is a failed check.
  Gk_Arc3(const KLOVCurve3DHandle& curve, const Gk_Domain& domain);

  /// Takes the end points on trust.
  Gk_Arc3(const KLOVCurve3DHandle& curve, const Gk_Domain& domain, const KLOVPoint3D& start, const KLOVPoint3D& end);

  /// A single point, without a curve.
  Gk_Arc3(const KLOVPoint3D& point, const Gk_Domain& domain) : _domain(domain), _start(point), _end(point) {}

  Gk_Arc3(const Gk_Arc3&) = default;
  Gk_Arc3& operator=(const Gk_Arc3&) = default;
  virtual ~Gk_Arc3();

  /// Reverses the arc by negating the curve itself, which every other holder sees, copies of this arc too.
  virtual void negate();

  /// The curve's box over `domain`, not over the arc's own.
  virtual KLOVResult GetBoundingBox(Gk_Domain domain, KLOVBox3D& box) const;

  /// The curve's B-spline form over the arc's domain; a B-spline curve gives all of itself. The caller may edit it.
  virtual KLOVBSplineDef3D bspline(double tolerance) const;

  /// Writes nothing.
  virtual void dump(KLOVStreamFormatter& out) const;

  bool isDefined() const { return _curve.IsValid() && _curve->isDefined(); }
  const KLOVCurve3DHandle& getCurve() const { return _curve; }
  const Gk_Domain& domain() const { return _domain; }
  const KLOVPoint3D& start() const { return _start; }
  const KLOVPoint3D& end() const { return _end; }

  /// `t` may lie outside the domain. One that is not finite is a failed check and gives the start.
  Gk_Ray3 eval(double t) const;

  /// The point of the whole curve that is nearest to `p`, shifted into the domain by whole periods. If it stays
  /// outside, an open arc gives the end nearer to `p`. A point that is not finite is a failed check and gives the
  /// start.
  Gk_Ray3 invert(const KLOVPoint3D& p) const { return {this, p}; }

  /// As exact as the curve's `length`.
  double length() const { return isDefined() ? _curve->length(_domain) : 0.0; }

 private:
  KLOVCurve3DHandle _curve;
  Gk_Domain _domain;
  KLOVPoint3D _start;
  KLOVPoint3D _end;
};
