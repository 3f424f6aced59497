#pragma once

#include <cstdint>

#include "base/KLOVBox.h"
#include "base/KLOVMorph.h"
#include "base/KLOVReferenceCount.h"
#include "base/KLOVResult.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "bspline/gk_span.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"
#include "curves/KLOVSnapper.h"
#include "surfaces/gk_approxinfo.h"
#include "surfaces/gk_flat.h"
#include "surfaces/gk_surfacetype.h"
#include "surfaces/gk_surfpole.h"

class Gk_BaseSurface3;
class Gk_SurfaceCallback3;

using Gk_BaseSurface3Handle = KLOVHandle<Gk_BaseSurface3>;

/// The interface of every surface. A concrete surface derives from it and from its definition, which holds the data.
///
/// Const operations write nothing, so any number of threads may read one surface. `apply` and `snapToPoint` change it
/// for every holder and need it to themselves. Wherever a frame is taken, it may be null.
class KLOV_GEOMETRY_API Gk_BaseSurface3 : public KLOVReferenceCount {
 public:
  ~Gk_BaseSurface3() override;

  /// An independent copy. By default it is built from what `traverse` shows, and is empty if that is no surface kind.
  virtual Gk_BaseSurface3Handle clone() const;

  virtual Gk_SurfaceType3::Enum GetGkSurfaceType3() const = 0;
  virtual bool IsRightHandedUV() const;
  virtual bool isDefined() const;
  virtual bool isAnalytic() const;

  /// The point at `uv`. The frame receives at least the derivatives whose total order is below its size, and keeps
  /// nothing from an earlier use.
  virtual KLOVPoint3D eval(const KLOVPoint2D& uv, Gk_Flat3* frame = nullptr) const = 0;

  /// The parameters of the point nearest to `p`, where the frame is filled. It may come back with size 3. A point that
  /// is not finite is a failed check.
  virtual KLOVPoint2D invert(const KLOVPoint3D& p, Gk_Flat3* frame = nullptr) const = 0;

  /// Descends from `guess` to a locally nearest point, never to a farther one. The result is continuous with the
  /// guess: a periodic parameter goes wherever the descent takes it, across a seam into the next turn, and is never
  /// moved by a period, but on a pole or beside it, where it names only the direction off the pole: there it comes
  /// back in the turn of the guess. A range that the surface does not close over bounds its parameter, and the descent
  /// slides along it. A guess inside those bounds that hits `p` is returned as it is. The frame comes back with size 3,
  /// filled at the result. One evaluation at the guess and one for each step tried; where a step leaves a range that
  /// may or may not repeat, a few more the first time, to find out.
  virtual KLOVPoint2D invertNewton(const KLOVPoint3D& p, Gk_Flat3* frame, KLOVPoint2D guess) const;

  /// One period of a periodic direction; else the unset domain.
  virtual Gk_Domain uPrincipalRange() const = 0;
  virtual Gk_Domain vPrincipalRange() const = 0;

  /// An independent net that covers `span`. It need not share the surface's parameters: around a circle it does not.
  /// A span that is needed and is empty, reversed or not finite is a failed check and gives an empty net.
  ///
  /// A surface provides the first or the third form and gets the other by default; without either, both are a failed
  /// check. So is the second form, which no surface of this library provides. `info` and `record` may be null.
  virtual KLOVBSplineNetDef3D bspline(const Gk_Span& span) const;
  virtual KLOVBSplineNetDef3D bspline(const Gk_ApproxInfo* info, Gk_SurfApproxInfoHandle* record) const;
  virtual KLOVBSplineNetDef3D bspline(const Gk_Span& span, const Gk_ApproxInfo* info,
                                      Gk_SurfApproxInfoHandle* record) const;

  /// A box that holds the surface over `span`, not the smallest. On failure the box is empty.
  virtual KLOVResult GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const;

  virtual void apply(const KLOVMorph3D& morph) = 0;

  /// Calls the visitor's handler for this surface's definition; nothing for a null visitor.
  virtual void traverse(Gk_SurfaceCallback3* callback) const = 0;

  /// A new snapper that the caller owns and the surface must outlive, or null.
  virtual KLOVSnapper3D* getSnapper() const = 0;

  /// Whether the surface was pulled through `p` at `uv`; never by default.
  virtual bool snapToPoint(const KLOVPoint3D& p, KLOVPoint2D& uv);

  virtual KLOVDynamicArray<Gk_SurfacePole> getPoles() const;
  virtual void dump(KLOVStreamFormatter& out) const;

  /// The key under which the surface's face is registered; by default its address.
  virtual std::uint64_t GetPersistentIdentifier() const;

  /// Unset by default.
  virtual Gk_Span GetSpan() const;
  virtual Gk_Span getSpanForAllFaces() const;

  /// A surface that answers true keeps its faces in a map of its own, which it guards itself, and not in the registry.
  /// Its map keeps the first face that it is given for an identifier, and `Create` hands that one to every caller:
  /// with the map's reference alone, while `CreateHandle` adds the caller's own. The registry calls these under its
  /// lock: code that takes the map's own lock at other times must not create, look up or let go of a face while it
  /// holds it, or two threads may each wait for the lock that the other holds.
  virtual bool IsMappingHandledByNativeSystem() const;
  virtual bool AddToNativeMap(std::uint64_t id, Gk_BaseSurface3Handle surface) const;
  virtual bool RemoveFromNativeMap(std::uint64_t id) const;
  virtual bool GetFromNativeMap(std::uint64_t id, Gk_BaseSurface3Handle& surface) const;

 protected:
  Gk_BaseSurface3() = default;
  Gk_BaseSurface3(const Gk_BaseSurface3&) = default;
  Gk_BaseSurface3& operator=(const Gk_BaseSurface3&) = default;
};

namespace klov::detail {

/// A check for a query that fills a frame: if it fails, the frame is cleared as well.
inline bool checkOrClear(bool condition, Gk_Flat3* frame, const char* source = __builtin_FILE(),
                         int line = __builtin_LINE()) {
  if (!condition && frame) frame->reset();
  return check(condition, source, line);
}

/// Makes `box` that of the control points of `net`; failure, and an empty box, if it has none or one is not finite.
KLOV_GEOMETRY_API KLOVResult boxOfControlPoints(const KLOVBSplineNetDef3D& net, KLOVBox3D& box);

/// `GetBoundingBox` for a surface whose net is exact and has positive weights. A span that is reversed or not finite
/// gives failure and an empty box, without a report.
KLOV_GEOMETRY_API KLOVResult boxOfExactNet(const Gk_BaseSurface3& surface, const Gk_Span& span, KLOVBox3D& box);

}  // namespace klov::detail
