/*
 * Declares curve classes without defining them and names handle types for some of them, so a
 * header can mention a curve without pulling in its definition. The aliases in `klov::detail` turn
 * a dimension N into the planar or the spatial class at compile time, which lets one template body
 * serve both. Code that creates one of these objects or calls its members must include the class
 * definition itself.
 */
#pragma once

#include <type_traits>

#include "core/KLOVHandle.h"

// The names of the curve classes and their handles, for headers that only pass them on.

class KLOVBaseCurve2D;
class KLOVBaseCurve3D;
class KLOVBSCurve2D;
class KLOVBSCurve3D;
class KLOVBSCurveDef2D;
class KLOVBSCurveDef3D;
class KLOVCurve2D;
class KLOVCurve3D;
class KLOVCurveCallback2D;
class KLOVCurveCallback3D;
class KLOVCurveDerivatives2D;
class KLOVCurveDerivatives3D;
class KLOVEllipse3D;
class KLOVEllipseDef2D;
class KLOVEllipseDef3D;
class KLOVIntersectionCurveDef3D;
class KLOVLine2D;
class KLOVLine3D;
class KLOVLineDef2D;
class KLOVLineDef3D;
class KLOVSPCurveDef3D;

using KLOVBaseCurve2DHandle = KLOVHandle<KLOVBaseCurve2D>;
using KLOVBaseCurve3DHandle = KLOVHandle<KLOVBaseCurve3D>;
using KLOVBSCurve2DHandle = KLOVHandle<KLOVBSCurve2D>;
using KLOVBSCurve3DHandle = KLOVHandle<KLOVBSCurve3D>;
using KLOVCurve2DHandle = KLOVHandle<KLOVCurve2D>;
using KLOVCurve3DHandle = KLOVHandle<KLOVCurve3D>;
using KLOVEllipse3DHandle = KLOVHandle<KLOVEllipse3D>;
using KLOVLine2DHandle = KLOVHandle<KLOVLine2D>;
using KLOVLine3DHandle = KLOVHandle<KLOVLine3D>;

namespace klov::detail {

/// The same classes by dimension, for code that serves the plane and space alike.
template <int N>
using BaseCurveOf = std::conditional_t<N == 2, KLOVBaseCurve2D, KLOVBaseCurve3D>;
// As in the other aliases, the test is for 2 alone: N = 3 selects the spatial class, but so would
// 1 or 4, without an error.
template <int N>
using BSCurveOf = std::conditional_t<N == 2, KLOVBSCurve2D, KLOVBSCurve3D>;
template <int N>
using BSCurveDefOf = std::conditional_t<N == 2, KLOVBSCurveDef2D, KLOVBSCurveDef3D>;
template <int N>
using CurveCallbackOf = std::conditional_t<N == 2, KLOVCurveCallback2D, KLOVCurveCallback3D>;
template <int N>
using CurveDerivativesOf = std::conditional_t<N == 2, KLOVCurveDerivatives2D, KLOVCurveDerivatives3D>;
template <int N>
using EllipseDefOf = std::conditional_t<N == 2, KLOVEllipseDef2D, KLOVEllipseDef3D>;
template <int N>
using LineOf = std::conditional_t<N == 2, KLOVLine2D, KLOVLine3D>;
template <int N>
using LineDefOf = std::conditional_t<N == 2, KLOVLineDef2D, KLOVLineDef3D>;

}  // namespace klov::detail
