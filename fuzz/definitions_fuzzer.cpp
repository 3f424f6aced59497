// Partitions, and the evaluation and in-place edits of curve and surface definitions.

#include <sstream>

#include "bspline/KLOVPolygonUtil.h"
#include "bspline/gk_basisfunction.h"
#include "damaged_file.h"

namespace klov::fuzz {
namespace {

void query(const Gk_Partition& knots, DamagedFile& file) {
  const int i = file.integer(knots.n_brk());
  const double t = file.parameter(knots.domain());
  knots.jthKnotValueFromIthBreakPoint(i, file.integer(8) / 2 - 2);
  knots.breakIndex(i, nullptr);
  knots.guessKnotCPData(i, t);
  KLOVDynamicArray<double> values;
  KLOVDynamicArray<int> mults;
  knots.breakMultList(values, mults, file.flag(), file.flag());
  knots.ensureNumBreaks(file.choice(40));
  // No degree is refused, and the basis of a huge one takes its quadratic time.
  if (knots.degree() > 100) return;
  Gk_BasisFunction(knots).basisFunctions(t, nullptr);
  Gk_BasisFunction(knots).derivBasisFunctions(t, file.choice(5) - 1, nullptr);
}

void edit(Gk_Partition& knots, DamagedFile& file) {
  const Gk_Domain range = file.domain(knots.domain());
  switch (file.choice(8)) {
    case 0:
      knots.insert(range.low(), file.integer(3));
      break;
    case 1:
      knots.raiseMltp(file.integer(5), file.choice(5) - 2);
      break;
    case 2:
      knots.remove(file.integer(5));
      break;
    case 3:
      knots.merge(file.curve<2>().knots());
      break;
    case 4:
      knots.makeOpen(range.low(), range.high(), nullptr, nullptr);
      break;
    case 5:
      knots.makePeriodic(file.integer(8));
      break;
    case 6:
      knots.raiseDegree();
      break;
    default:
      knots.reparametrize(range);
  }
}

void exerciseCurve(DamagedFile& file) {
  KLOVBSplineDef3D curve = file.curve<3>();
  for (int step = 0; step < 4; ++step) {
    const double t = file.parameter(curve.domain());
    curve.eval(t);
    curve.evalDeriv(t, file.choice(6) - 1);
    curve.adjustError(t, {file.point<3>(), 0.0, false});
    KLOVTPolygonUtil3D(curve.controlPoints()).findLocation(file.point<3>(), nullptr, nullptr);
    query(curve.knots(), file);
    if (file.flag()) curve.apply(file.linMap());
    if (file.flag()) edit(curve.knots(), file);
  }
}

void exerciseNet(DamagedFile& file) {
  KLOVBSplineNetDef3D net = file.net();
  for (int step = 0; step < 3; ++step) {
    const KLOVPoint2D uv = file.parameter(net.span());
    net.eval(uv);
    net.evalDeriv(uv, file.choice(5) - 1);
    net.adjustError(uv, {file.point<3>(), 0.0, false});
    net.setPoles(file.flag(), file.tolerance());
    net.isURational();
    net.isVRational();
    KLOVPolynetUtil::findNearestColumnLocation(net.controlNet(), file.integer(4), file.point<3>(), nullptr, nullptr);
    net = net.Copy().apply(file.biLinMap());
  }
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  net.dump(out);
}

}  // namespace

void exercise(DamagedFile& file) { file.flag() ? exerciseCurve(file) : exerciseNet(file); }

}  // namespace klov::fuzz
