#pragma once

#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_surfacexltr.h"

/// The visitor behind `Gk_OffsetSurface3::flatten`. Sent through the reference of an offset surface, it builds a face
/// that stands for the offset, in the offset's parameters and with its sense.
class KLOV_GEOMETRY_API Gk_OffsetSurfaceXltr : public Gk_SurfaceXltr {
 public:
  /// A null `surface` is a failed check and counts as a distance of 0.
  Gk_OffsetSurfaceXltr(const Gk_Span& span, double tolerance, const KLOVMorph3D& morph,
                       const Gk_OffsetSurface3* surface);

  using Gk_SurfaceXltr::doCallback;

  /// Adds the inner distance to the outer one and goes on to the inner reference.
  void doCallback(const Gk_OffsetSurface3Def& def, bool forward) override;

  /// Sampled over the visitor's span, which must be proper.
  void doCallback(const Gk_SweptSurface3Def& def, bool forward) override;
  void doCallback(const Gk_SpunSurface3Def& def, bool forward) override;

  /// Exact. The normal turns round at a pole, so the span decides on which side of it the offset is meant.
  /// An elliptic cone, or an ellipsoid that is no sphere, is a failed check and gives only a similar surface.
  void doCallback(const Gk_Torus3Def& def, bool forward) override;
  void doCallback(const Gk_Cone3Def& def, bool forward) override;
  void doCallback(const Gk_Ellipsoid3Def& def, bool forward) override;

  /// Sampled over the whole net.
  void doCallback(const Gk_BSSurface3Def& def, bool forward) override;

  void doCallback(const Gk_Plane3Def& def, bool forward) override;

  /// Samples the offset surface itself on an even grid over the span.
  void doDefaultCallback(const Gk_BaseSurface3* surface) override;

  /// Empty if no handler built a surface.
  Gk_Surface3Handle getResult() const { return _result; }

  /// Every breakpoint and the middle of every interval between two.
  static KLOVDynamicArray<double> sampleParams(const Gk_Partition& knots);

  /// The smooth bicubic net with the offset's points, tangents and twists on a grid. Each list needs at least two
  /// increasing values; otherwise a check fails and the net is empty.
  KLOVBSplineNetDef3D interpolateOffsetNet(KLOVDynamicArray<double> u, KLOVDynamicArray<double> v) const;

 private:
  double orientation(bool forward) const;
  double distanceFromDefinition(bool forward) const { return _distance * orientation(forward); }
  void setSampledResult(const Gk_BaseSurface3Handle& visited, KLOVDynamicArray<double> u, KLOVDynamicArray<double> v,
                        bool forward);
  void setNetResult(const KLOVBSplineNetDef3D& net, bool forward);

  /// The face, in the caller's parameters, whose offset is sampled; and the sum of the distances from it.
  Gk_Surface3Handle _reference;
  double _distance = 0.0;
};
