// Every kind of surface with its faces, offsets and visitors, and the curves and arcs that are taken from it.

#include <memory>
#include <sstream>

#include "damaged_curves.h"
#include "damaged_surfaces.h"
#include "surfaces/KLOVGkSurfCallBack.h"
#include "surfaces/gk_bssurface.h"
#include "surfaces/gk_eigensolver.h"
#include "surfaces/gk_isoparametricline.h"
#include "surfaces/gk_isoparametricrect.h"
#include "surfaces/gk_nurbssphere.h"
#include "surfaces/gk_offsetsurfacexltr.h"
#include "surfaces/gk_spunsurface3Sanity.h"

namespace klov::fuzz {
namespace {

KLOVPoint2D parameterOf(const Gk_BaseSurface3& surface, DamagedFile& file) {
  return file.parameter(usualSpan(surface));
}

Gk_Span spanOf(const Gk_BaseSurface3& surface, DamagedFile& file) { return file.span(usualSpan(surface)); }

// A free point may lie anywhere, while an evaluated one comes from a parameter of the surface
// itself.
KLOVPoint3D target(const Gk_BaseSurface3& surface, DamagedFile& file) {
  return file.flag() ? file.point<3>() : surface.eval(parameterOf(surface, file));
}

// Runs a printing routine for its side effects alone: the text goes to a local stream and is
// dropped on return.
template <class Write>
void discard(Write write) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  write(out);
}

void locate(const Gk_BaseSurface3& surface, DamagedFile& file) {
  // A draw of 0 becomes -1 here, so the constructor also meets a negative argument.
  Gk_Flat3 storage(file.choice(7) - 1);
  Gk_Flat3* frame = file.flag() ? &storage : nullptr;
  // Without a frame, storage keeps its constructed state, and the maps, normal() and the printing
  // below still run on it.
  surface.eval(parameterOf(surface, file), frame);
  storage.apply(file.biLinMap());
  storage.apply(file.morph());
  const KLOVPoint3D p = target(surface, file);
  file.flag() ? surface.invert(p, frame) : surface.invertNewton(p, frame, parameterOf(surface, file));
  storage.normal();
  discard([&](KLOVStreamFormatter& out) { out << storage; });
}

// Both conversions share one record, so the second may start with what the first left in it. The
// net is then evaluated at a parameter drawn from its own span, not from the surface's.
void convert(const Gk_BaseSurface3& surface, DamagedFile& file) {
  const Gk_Span span = spanOf(surface, file);
  const Gk_ApproxInfo info(file.tolerance(), Gk_ApproxInfo::Rational);
  Gk_SurfApproxInfoHandle record;
  surface.bspline(&info, &record);
  const KLOVBSplineNetDef3D net = file.flag() ? surface.bspline(span) : surface.bspline(span, &info, &record);
  net.eval(file.parameter(net.span()));
}

void describe(const Gk_BaseSurface3& surface, DamagedFile& file) {
  KLOVBox3D box;
  surface.GetBoundingBox(spanOf(surface, file), box);
  surface.isDefined();
  surface.isAnalytic();
  surface.GetSpan();
  for (const Gk_SurfacePole& pole : surface.getPoles()) pole.isElement(parameterOf(surface, file), file.point<2>());
  discard([&](KLOVStreamFormatter& out) { surface.dump(out); });
}

void snap(Gk_BaseSurface3& surface, DamagedFile& file) {
  KLOVPoint3D p = target(surface, file);
  KLOVPoint2D uv = parameterOf(surface, file);
  surface.snapToPoint(p, uv);
  // The cast makes the call look up snapToPoint in Gk_BSSurface3 rather than in the base class. It
  // gets the same p and uv variables as the call before.
  if (auto* net = dynamic_cast<Gk_BSSurface3*>(&surface)) net->snapToPoint(p, uv);
  // The caller owns the snapper, hence the unique_ptr; a null one is skipped.
  const std::unique_ptr<KLOVSnapper3D> snapper(surface.getSnapper());
  if (snapper) snapper->snapPoint(&p);
}

/// The surface that a clone, a translation or a flattening makes of `surface`; it may be empty.
Gk_BaseSurface3Handle derive(const Gk_BaseSurface3Handle& surface, DamagedFile& file) {
  const Gk_Span span = spanOf(*surface, file);
  // 0 clones, 1 flattens a temporary offset surface directly, 2 sends the surface to the
  // flattener's default callback, 3 traverses it with the plain translator and 4 uses that
  // translator's default callback.
  const int way = file.choice(5);
  if (way == 0) return surface->clone();
  if (way == 1) return Gk_OffsetSurface3(surface, file.real()).flatten(span, nullptr, nullptr);
  // The flattener is given the address of this offset, so the offset is declared first and
  // destroyed last. Ways 3 and 4 build both as well, and so consume the same draws from the file
  // as way 2.
  const Gk_OffsetSurface3 offset(surface, file.real());
  Gk_OffsetSurfaceXltr flattener(span, file.tolerance(), {}, &offset);
  Gk_SurfaceXltr plain(span, file.tolerance(), {});
  Gk_SurfaceXltr& translator = way == 2 ? flattener : plain;
  way == 3 ? surface->traverse(&translator) : translator.doDefaultCallback(surface);
  return translator.getSurface();
}

void exerciseArc(Gk_Arc3 arc, DamagedFile& file) {
  // Negation comes before the first call to domain(), so the parameters below are drawn from the
  // domain of the arc as it then stands.
  if (file.flag()) arc.negate();
  arc.eval(file.parameter(arc.domain())).tangent();
  arc.invert(file.point<3>()).pos();
  arc.length();
  KLOVBox3D box;
  arc.GetBoundingBox(file.domain(arc.domain()), box);
  arc.bspline(file.tolerance());
}

void takeCurves(const Gk_BaseSurface3Handle& surface, DamagedFile& file) {
  const KLOVPoint2D uv = parameterOf(*surface, file);
  const Gk_IsoParametricLine lines(Gk_Surface3::Create(surface, true, {}));
  const KLOVCurve3DHandle curve = file.flag() ? lines.isoU(uv[0]) : lines.isoV(uv[1]);
  // The parameter is any number from the file, not one drawn from the curve's range.
  if (curve.IsValid()) curve->eval(file.real(), nullptr);

  const Gk_IsoParametricRect rectangle(new Gk_BoundedSurface3(surface, spanOf(*surface, file)));
  const KLOVDynamicArray<Gk_Arc3> arcs = rectangle.getBoundary();
  // The index is drawn from the number of arcs, so an empty boundary has to be ruled out first.
  if (arcs.Count() > 0) exerciseArc(arcs[file.choice(arcs.Count())], file);
}

// Runs up to four operations in a row on one surface, so that later ones meet the state earlier
// ones left. A morph changes the surface in place, while derive replaces the handle and ends the
// loop if it returns an empty one.
void exerciseSurface(DamagedFile& file) {
  Gk_BaseSurface3Handle surface = damagedSurface(file);
  for (int step = 0; step < 4 && surface.IsValid(); ++step) {
    switch (file.choice(8)) {
      case 0:
        convert(*surface, file);
        break;
      case 1:
        describe(*surface, file);
        break;
      case 2:
        snap(*surface, file);
        break;
      case 3:
        surface->apply(file.morph());
        break;
      case 4:
        surface = derive(surface, file);
        break;
      case 5:
        takeCurves(surface, file);
        break;
      // Draws 6 and 7 both land here, which gives locate twice the share of any other operation.
      default:
        locate(*surface, file);
    }
  }
  KLOVGkSurfCallBack capture;
  // The handle is tested again because derive may have emptied it in the last step.
  if (surface.IsValid()) surface->traverse(&capture);
}

void checkSpunSurface(DamagedFile& file) {
  const Gk_SpunSurface3Handle spun = damagedSpunSurface(file);
  // Braces evaluate their items from left to right, so the span is drawn from the file before the
  // target.
  Gk_SpunSurface3Sanity sanity{spun, spanOf(*spun, file), target(*spun, file)};
  if (spun->RevolvedCurve().IsValid()) spun->RevolvedCurve()->traverse(&sanity);
  sanity.getSpanList();
  // The qualified name calls the dump of Gk_SpunSurface3Def itself, bypassing any override.
  discard([&](KLOVStreamFormatter& out) { spun->Gk_SpunSurface3Def::dump(out); });
}

void solveEigenvalues(DamagedFile& file) {
  const int order = file.choice(6);
  // One draw in eight picks the column count separately: order 3 followed by draws 0 and 5 gives a
  // 3 by 5 matrix. Order 0 leaves no elements to fill, and the solver still runs.
  KLOVMatrixOfdouble matrix(order, file.choice(8) == 0 ? file.choice(6) : order);
  for (int i = 0; i < matrix.uSize(); ++i) {
    for (int j = 0; j < matrix.vSize(); ++j) matrix.elem(i, j) = file.real();
  }
  Gk_EigenSolver(matrix).solve();
}

}  // namespace

// Of the 16 draws, 0 and 1 go to spun surfaces, 2 to a single arc, 3 to the unit sphere and the
// eigenvalue solver, and the other twelve to the general surface sequence.
void exercise(DamagedFile& file) {
  switch (file.choice(16)) {
    case 0:
    case 1:
      return checkSpunSurface(file);
    case 2: {
      const KLOVCurve3DHandle curve = damagedSharedCurve(file);
      return exerciseArc({curve, file.domain(curve->principalRange())}, file);
    }
    case 3:
      Gk_NurbsUnitSphere{file.choice(9) - 1, file.choice(9) - 1}.bspline(file.span({}));
      return solveEigenvalues(file);
    default:
      exerciseSurface(file);
  }
}

}  // namespace klov::fuzz
