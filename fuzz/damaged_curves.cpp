/*
 * Draws a bare line, ellipse or B-spline from the byte stream, then, by further draws, may put a
 * periodic or shared curve around it. Both stages read from the same DamagedFile, so a draw added
 * or moved here shifts what the later bytes of a saved input mean. The two overloads of shared add
 * the registered curve on top, with or without a map and at times negated.
 */
#include "damaged_curves.h"

#include "curves/KLOVBSCurve.h"
#include "curves/KLOVEllipse.h"
#include "curves/KLOVLine.h"
#include "curves/KLOVPeriodicCurve3D.h"

namespace klov::fuzz {
namespace {

template <int N>
detail::LineDefOf<N> line(DamagedFile& file) {
  return {file.point<N>(), file.point<N>()};
}

/// Random axes would hardly ever make a circle.
KLOVEllipseDef3D ellipse(DamagedFile& file) {
  const KLOVPoint3D major = file.point<3>();
  return {file.point<3>(), major, file.flag() ? file.point<3>() : major.Orthogonalize() * major.Length()};
}

KLOVBaseCurve3DHandle bareCurve(DamagedFile& file) {
  // Kinds 2 and 3 both fall through to the last line, so half of the values give a B-spline.
  const int kind = file.choice(4);
  if (kind == 0) return new KLOVLine3D(line<3>(file));
  if (kind == 1) return new KLOVEllipse3D(ellipse(file));
  return new KLOVBSCurve3D(file.curve<3>());
}

KLOVBaseCurve2DHandle bareCurve2D(DamagedFile& file) {
  if (file.choice(3) == 0) return new KLOVLine2D(line<2>(file));
  return new KLOVBSCurve2D(file.curve<2>());
}

KLOVCurve3DHandle shared(const KLOVBaseCurve3DHandle& base, DamagedFile& file) {
  // Drawn even if the flag then leaves it out, so both outcomes use up the same bytes; Create
  // needs a named map to point to.
  Gk_LinMap map = file.linMap();
  KLOVCurve3DHandle curve = KLOVCurve3D::Create(base, file.flag() ? &map : nullptr);
  if (file.choice(4) == 0) curve->negate();
  return curve;
}

KLOVCurve2DHandle shared(const KLOVBaseCurve2DHandle& base, DamagedFile& file) {
  KLOVCurve2DHandle curve = KLOVCurve2D::Create(base, file.flag() ? file.linMap() : Gk_LinMap());
  if (file.choice(4) == 0) curve->negate();
  return curve;
}

}  // namespace

KLOVBaseCurve3DHandle damagedCurve(DamagedFile& file) {
  KLOVBaseCurve3DHandle curve = bareCurve(file);
  if (file.choice(8) == 0) {
    // Drawn around the range of the inner curve, hence before the handle is replaced by the
    // periodic one.
    const Gk_Domain period = file.domain(curve->principalRange());
    curve = new KLOVPeriodicCurve3D(curve, period);
  }
  if (file.choice(4) == 0) {
    Gk_LinMap map = file.linMap();
    curve = KLOVCurve3D::CreateNotShared(curve, &map);
  }
  return curve;
}

KLOVBaseCurve2DHandle damagedCurve2D(DamagedFile& file) {
  const KLOVBaseCurve2DHandle curve = bareCurve2D(file);
  if (file.choice(4) != 0) return curve;
  // A registered curve would be found again, map and all, by whoever shares the result.
  return shared(curve, file)->clone();
}

KLOVCurve3DHandle damagedSharedCurve(DamagedFile& file) { return shared(damagedCurve(file), file); }

KLOVCurve2DHandle damagedSharedCurve2D(DamagedFile& file) { return shared(damagedCurve2D(file), file); }

}  // namespace klov::fuzz
