/*
 * Wraps raw curves and surfaces in shared handles, asks them for identifiers, and reads NURBS data
 * back from a KLOVGeometryExporter as definitions that a test can compare. The usual path is
 * share, then idOf, which passes the exporter to the object, then readCurve or readNet with the
 * identifier so obtained. Both readers query, rebuild, release the arrays and check that no
 * pointer is left, so an array left behind fails the test that called them.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVCurve.h"
#include "exporter/KLOVGeometryExporter.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_surface.h"

// What the exporter tests do as a translator would: register geometry, name it, and rebuild it from exported arrays.
namespace klov::test {

// The map is taken by value, so the address handed on is good only for the length of the call.
inline KLOVCurve3DHandle share(KLOVBaseCurve3D* base, Gk_LinMap map = {}) { return KLOVCurve3D::Create(base, &map); }
inline KLOVCurve3DHandle share(const KLOVBSplineDef3D& def) { return share(new KLOVBSCurve3D(def)); }

inline KLOVCurve2DHandle share(const KLOVBSplineDef2D& def, Gk_LinMap map = {}) {
  return KLOVCurve2D::Create(new KLOVBSCurve2D(def), map);
}

inline Gk_Surface3Handle share(Gk_BaseSurface3* base, bool forward = true, const Gk_BiLinMap& map = {}) {
  return Gk_Surface3::Create(base, forward, map);
}
inline Gk_Surface3Handle share(const KLOVBSplineNetDef3D& def) { return share(new Gk_BSSurface3(def)); }

template <class Handle>
KLOVIdentifier idOf(const Handle& object, KLOVGeometryExporter& owner) {
  KLOVIdentifier id;
  object->GetIdentifier(&owner, id);
  return id;
}

/// Counts start as rubbish, as they may in a translator.
inline constexpr int kRubbish = 777'777'777;

template <class Def>
struct Final final : Def {
  using Def::Def;
};

/// Nothing if the query failed. The type is final because definitions have no virtual destructor.
template <class Def>
using Rebuilt = std::optional<Final<Def>>;

// For N other than 3 the parameter-curve functions are taken. Both arms of each choice are
// compiled whatever N is, so the two queries must share one signature, and so must the two
// releases.
template <int N>
Rebuilt<detail::BSplineDefOf<N>> readCurve(KLOVGeometryExporter& exporter, const KLOVIdentifier& id) {
  const auto query = N == 3 ? &KLOVGeometryExporter::GetNurbsCurveData : &KLOVGeometryExporter::GetNurbsPCurveData;
  const auto release =
      N == 3 ? &KLOVGeometryExporter::DeleteNurbsCurveData : &KLOVGeometryExporter::DeleteNurbsPCurveData;
  int degree = kRubbish, nPoints = kRubbish, nKnots = kRubbish;
  double *points = nullptr, *knots = nullptr, *weights = nullptr;
  int* mults = nullptr;
  KLOVParamClosureType closure{};
  Rebuilt<detail::BSplineDefOf<N>> def;
  if ((exporter.*query)(id, degree, nPoints, points, nKnots, knots, mults, weights, closure).IsSuccess()) {
    def.emplace(degree, nPoints, points, nKnots, knots, mults, weights, static_cast<int>(closure) == 3);
    // Weights must come back exactly when the rebuilt curve is rational; a null array is how a
    // non-rational one is told.
    EXPECT_EQ(weights != nullptr, def->isRational());
    EXPECT_TRUE((exporter.*release)(points, knots, mults, weights).IsSuccess());
  }
  // Reached on both paths: a failed query must leave the pointers null, and a release after a
  // successful one must have cleared them.
  EXPECT_FALSE(points || knots || mults || weights);
  return def;
}

inline Rebuilt<KLOVBSplineNetDef3D> readNet(KLOVGeometryExporter& exporter, const KLOVIdentifier& id) {
  int p = kRubbish, q = kRubbish, nU = kRubbish, nV = kRubbish, nUKnots = kRubbish, nVKnots = kRubbish;
  double *points = nullptr, *weights = nullptr, *uKnots = nullptr, *vKnots = nullptr;
  int *uMults = nullptr, *vMults = nullptr;
  KLOVParamClosureType uClosure{}, vClosure{};
  Rebuilt<KLOVBSplineNetDef3D> def;
  const KLOVResult result = exporter.GetNurbsSurfaceData(id, p, q, nU, nV, points, weights, nUKnots, uKnots, uMults,
                                                         nVKnots, vKnots, vMults, uClosure, vClosure);
  if (result.IsSuccess()) {
    def.emplace(p, q, nU, nV, points, weights, nUKnots, uKnots, uMults, nVKnots, vKnots, vMults,
                static_cast<int>(uClosure) == 3, static_cast<int>(vClosure) == 3, false);
    // One weight array serves both directions, so it must be there as soon as either of them is
    // rational.
    EXPECT_EQ(weights != nullptr, def->isURational() || def->isVRational());
    EXPECT_TRUE(exporter.DeleteNurbsSurfaceData(points, weights, uKnots, uMults, vKnots, vMults).IsSuccess());
  }
  EXPECT_FALSE(points || weights || uKnots || uMults || vKnots || vMults);
  return def;
}

}  // namespace klov::test
