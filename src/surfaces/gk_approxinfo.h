#pragma once

#include <cstdint>

#include "base/KLOVMorph.h"
#include "base/KLOVReferenceCount.h"
#include "base/gk_def.h"
#include "bspline/KLOVBSplineDef.h"
#include "bspline/gk_span.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"

/// What is asked of a conversion to a B-spline, as a plain value.
class KLOV_GEOMETRY_API Gk_ApproxInfo {
 public:
  enum Form : std::int32_t { Rational = 0, NonRational = 1 };

  Gk_ApproxInfo() = default;
  Gk_ApproxInfo(double tolerance, Form form, KLOVMorph3D morph = {})
      : _tolerance(tolerance), _form(form), _morph(morph) {}

  double getTolerance() const { return _tolerance; }
  Form getForm() const { return _form; }
  const KLOVMorph3D& getMorph() const { return _morph; }

 private:
  double _tolerance = Gk_Def::FuzzPos;
  Form _form = Rational;
  KLOVMorph3D _morph;
};

/// Describes the net that a surface's conversion returned. It lives as long as the handle that received it, and
/// belongs to one thread at a time.
class KLOV_GEOMETRY_API Gk_SurfApproxInfo : public KLOVReferenceCount, public Gk_ApproxInfo {
 public:
  /// What the conversion does to curves in the surface's parameter plane.
  enum Enum : std::int32_t { PCurvesKept = 0 };

  explicit Gk_SurfApproxInfo(const Gk_Span& span = {}, const Gk_Span& originalSpan = {}, Enum pCurveState = PCurvesKept,
                             double tolerance = 0.0, Form form = Rational)
      : Gk_ApproxInfo(tolerance, form), _pCurveState(pCurveState), _span(span), _originalSpan(originalSpan) {}

  /// Hooks for carrying parameter curves and points over to the net; they do nothing here.
  virtual void traverseParCurve(KLOVBSplineDef2D& curve);
  virtual void traverseParPoint(KLOVWeightPoint2D* point);

  /// The rectangle that the net covers, in the net's parameters.
  const Gk_Span& getSpan() const { return _span; }
  void setSpan(const Gk_Span& span) { _span = span; }

  /// The rectangle that was asked for.
  const Gk_Span& getOriginalSpan() const { return _originalSpan; }
  void setOriginalSpan(const Gk_Span& span) { _originalSpan = span; }

  Enum getPCurveState() const { return _pCurveState; }

 private:
  Enum _pCurveState;
  Gk_Span _span;
  Gk_Span _originalSpan;
};

using Gk_SurfApproxInfoHandle = KLOVHandle<Gk_SurfApproxInfo>;

namespace klov::detail {

/// Stores a new record with tolerance 0 in `*record`, unless `record` is null.
KLOV_GEOMETRY_API void recordNet(Gk_SurfApproxInfoHandle* record, const Gk_Span& netSpan, const Gk_Span& askedSpan,
                                 Gk_ApproxInfo::Form form);

}  // namespace klov::detail
