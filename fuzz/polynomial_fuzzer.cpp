// The polynomial library: power-basis arcs, curves, patches and surfaces, and the ways from and to B-splines.

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "damaged_curves.h"
#include "damaged_file.h"
#include "polynomial/KLOVPolynetPoint3D.h"
#include "polynomial/glib_bs_crv.h"
#include "polynomial/glib_bs_surf.h"
#include "polynomial/glib_crv_2dto3d.h"
#include "polynomial/glib_nonrational.h"
#include "polynomial/glib_pp_crv.h"
#include "polynomial/glib_pp_surf.h"
#include "polynomial/glib_util_module.h"

namespace klov::fuzz {
namespace {

using Arc = std::unique_ptr<GLIB_PP_Arc>;
using Patch = std::unique_ptr<GLIB_PP_Patch>;

/// A degree, dimension or count that sizes an array of the caller's: sometimes negative, but never huge.
int size(DamagedFile& file, int usual) { return std::min(file.integer(usual), 9); }

// Tests for 1 and not for 0, so a choice of 0 keeps the usual value. The replacement goes through
// size and is at most 9, though it may be negative.
int mostly(DamagedFile& file, int usual) { return file.choice(16) == 1 ? size(file, 5) : usual; }

// Counts computed from a negative degree would otherwise turn into enormous vector sizes: a degree
// of -3 gives -2 coefficients, which becomes 0. The wide type leaves room for the products formed
// by the callers.
long long atLeastZero(long long count) { return std::max(count, 0LL); }

/// Odd values come a few at a time, or no array would be left without NaN.
std::vector<double> numbers(DamagedFile& file, long long count) {
  std::vector<double> values(atLeastZero(count));
  // The ordinary values are multiples of 1/16 from -4 to 3.9375, since (0 - 64) / 16 is -4 and
  // (127 - 64) / 16 is 3.9375. They are exact in binary, and the added zeros bring about
  // degenerate shapes.
  for (double& value : values) value = file.choice(4) == 0 ? 0.0 : (file.choice(128) - 64) / 16.0;
  while (!values.empty() && file.choice(8) == 1) values[file.choice(256) % values.size()] = file.real();
  return values;
}

// The overload for pointers: now and then it passes null in place of an argument that is otherwise
// valid.
template <class T>
T* mostly(DamagedFile& file, T* pointer) {
  return file.choice(32) == 1 ? nullptr : pointer;
}

/// Gives a block whose counts were changed a new array of as many values as they now say, as its callers must.
template <class Block>
void renewValues(Block& block, double* Block::*field, DamagedFile& file) {
  // The counts have to be changed before this is called, as the length comes from them. Only the
  // size of the block's values is used here; their contents must not be read, because the old
  // array no longer fits.
  const std::vector<double> values = numbers(file, std::ssize(block.values()));
  // A block without values gets null, and the copy below then has nothing to write.
  double* fresh = values.empty() ? nullptr : new double[values.size()];
  std::ranges::copy(values, fresh);
  // The exchange installs the new array and returns the old one to be freed. The block owns its
  // array, so the replacement has to come from new[] as well.
  delete[] std::exchange(block.*field, fresh);
}

GLIB_Point point(DamagedFile& file, int usualDim) {
  const int dim = mostly(file, usualDim);
  // The vector behind the pointer is a temporary that ends with this statement, so the point must
  // copy the numbers while it is built. With a negative dimension the vector is empty.
  return {dim, mostly(file, numbers(file, dim).data())};
}

Gk_Domain strip(DamagedFile& file, int i) {
  // Neighbouring strips share an end, [0, 1] and [1, 2] for instance, so pieces built on them join
  // without a gap. The rare other outcome can overlap, leave a gap or run backwards.
  return file.choice(16) == 1 ? Gk_Domain(file.real(), file.real()) : Gk_Domain(i, i + 1.0);
}

template <class Shape>
void dumpText(const Shape& shape) {
  std::ostringstream text;
  KLOVStreamFormatter out(text);
  shape.dump(out);
}

// Dimensions and indices are drawn independently, so the operators meet points of unequal size and
// coordinates that may not exist.
void exerciseValues(DamagedFile& file) {
  GLIB_Point a = point(file, 3);
  const GLIB_Point b = point(file, 3);
  a[file.integer(3)] = a == b ? a * b : b[file.integer(3)];
  a = (a + b) / file.real() - file.real() * GLIB_Point::VectorProduct(a, b);
  a.Normalize();
  a.getGkPt2();
  a.getGkPt3();
  BinomialCoeffRec(file.integer(60), file.integer(60));
  FallingFactorial(file.integer(20), file.integer(20));
  double t = 0.0;
  // The outputs may overlap: the second parameter can go to the same variable as the first, and
  // the point found can be written over a, which is also an input.
  Intersect3DLines(a, b, point(file, 3), point(file, 3), &t, mostly(file, &t), mostly(file, &a));
  Bola_2_Spline(a, b, point(file, 3), point(file, 3), point(file, 3));
  // With z fixed at zero the five points lie in one plane, which five freely drawn points hardly
  // ever do.
  const auto inPlane = [&] { return KLOVPoint3D(file.real(), file.real(), 0.0); };
  Bola_2_Spline(inPlane(), inPlane(), inPlane(), inPlane(), inPlane());

  const KLOVPolynetPoint3D net(size(file, 4), size(file, 4), file.point<3>());
  // Transposing acts on a copy, so the net dumped next is the one that was built.
  net.Copy().transpose().column(file.integer(4));
  dumpText(net);
}

// Arcs and curves

Arc arc(DamagedFile& file, const Gk_Domain& range, int dim) {
  const int degree = size(file, 5);
  const bool rational = file.choice(4) == 1;
  // Sized for at least four coordinates whatever the dimension, so that each block handed out
  // below lies inside it. Degree 3 in dimension 2 gives 4 * 4 = 16 values.
  const std::vector<double> values = numbers(file, atLeastZero(degree + 1LL) * std::max(dim, 4));
  // Coefficients are stored coordinate by coordinate: for degree 3, coordinate 2 starts at index
  // 8. Coordinates beyond the dimension get null, and a negative degree must be caught before the
  // index is formed, since the vector is then empty.
  const auto array = [&](int d) { return d < dim && degree >= 0 ? mostly(file, &values[d * (degree + 1)]) : nullptr; };
  // The raw pointer from the factory goes straight into an owning one, so an arc that is not used
  // further is still freed.
  const auto create = [](const auto&... arguments) { return Arc(GLIB_PP_Arc::Create_GLIB_PP_Arc(arguments...)); };
  switch (file.choice(4)) {
    case 0:
      if (file.choice(16) == 1) return create(file.integer(3), 0.0, 1.0, rational, file.integer(3), nullptr);
      return create(degree, range.low(), range.high(), rational, dim, mostly(file, values.data()));
    case 1:
      return create(degree, range.low(), range.high(), rational, array(0), array(1), array(2), array(3));
    case 2: {
      // Built with a degree that fits the values. Only afterwards is the degree altered, which is
      // why the array then has to be renewed.
      GLIB_Bez_CntrPts points(degree, dim, values.data());
      points.SetPoint(points.GetPoint(file.integer(3)), file.integer(3));
      points.degree = mostly(file, degree);
      // An unchanged degree keeps the array it has; a changed one would make the factory read by a
      // count the old array does not have.
      if (points.degree != degree) renewValues(points, &GLIB_Bez_CntrPts::pts, file);
      return create(range.low(), range.high(), rational, points);
    }
    default: {
      GLIB_Point_Array coeffs(dim, degree + 1);
      // The array is allocated by its constructor, and its own count says how many numbers to
      // draw.
      std::ranges::copy(numbers(file, std::ssize(coeffs.values())), coeffs.data);
      coeffs.dim = mostly(file, dim);
      if (coeffs.dim != dim) renewValues(coeffs, &GLIB_Point_Array::data, file);
      return create(range.low(), range.high(), rational, mostly(file, &coeffs));
    }
  }
}

template <class Shape>
Gk_Domain domainOf(const Shape& shape) {
  return {shape.GetInterval().min, shape.GetInterval().max};
}

/// What arcs and curves have in common.
template <class Shape>
void queryAndEdit(Shape& shape, const Gk_Domain& range, DamagedFile& file) {
  // Nine entries because size returns at most 9. The two numbers belong together: if the cap there
  // is raised, this vector has to grow too.
  std::vector<GLIB_Point> derivatives(9, point(file, shape.GetDim()));
  shape.EvalDeriv(range.low(), size(file, 3), mostly(file, derivatives.data()));
  GLIB_Point foot = shape.Eval(range.high());
  shape.Invert(point(file, shape.GetDim()), mostly(file, &foot));
  // The copy keeps input and output apart, as foot receives the result while the point to invert
  // is still needed.
  shape.Invert(GLIB_Point(foot), range.low(), &foot);
  // The array belongs to the caller. Deleting null is harmless, so no test is needed where a query
  // returns nothing.
  delete[] shape.FindBound(range.low(), range.high());
  shape.GetUArea(range.low(), range.high());
  if (file.choice(8) == 1) dumpText(shape);
  // The edits come after the queries, so those above see the shape as it was handed in, and the
  // range drawn from its interval still applies to them.
  if (file.flag()) shape.Reverse();
  if (file.flag()) shape.ReverseU();
  if (file.choice(4) == 1) shape.apply(file.morph());
}

void exercise(GLIB_PP_Arc& arc, DamagedFile& file) {
  const Gk_Domain range = file.domain(domainOf(arc));
  // This and the next four calls return memory the caller must free, with delete for objects and
  // delete[] for arrays. The two forms must not be mixed up.
  delete arc.GetBezCntrPts(range.low(), range.high(), size(file, 6));
  delete arc.MakePPArc(range.low(), range.high());
  delete arc.GetArcCoeffs();
  delete[] arc.Get1DimCoeff(file.integer(3));
  delete[] arc.GetVol();
  arc.GetMap();
  arc.InvertForValue(file.integer(2), file.real());
  arc.InvertForValue(file.integer(2), file.real(), range.low());
  arc.Length(size(file, 8));
  if (file.choice(8) == 1) arc.FindCurvedLength();
  // Opened once for the whole process and kept, since this function runs very often. Where the
  // device cannot be opened the pointer is null and the dump is skipped.
  static std::FILE* const scratch = std::fopen("/dev/null", "w");
  if (scratch) arc.dump(size(file, 1), scratch);
  queryAndEdit(arc, range, file);

  // The dimension is asked for here, after queryAndEdit, because the edits there come first and
  // this point should fit the arc as it now is.
  const GLIB_Point q = point(file, arc.GetDim());
  // In these nested choices the first flag decides whether to edit at all and the second which end
  // or value. The edits pile up on the same arc.
  if (file.flag()) file.flag() ? arc.SnapStartTo(q) : arc.SnapEndTo(q);
  if (file.flag()) file.flag() ? arc.SnapTo(q, nullptr) : arc.SetStartCoeff(mostly(file, &q));
  if (file.flag()) file.flag() ? arc.SetStartParam(range.low()) : arc.SetEndParam(range.high());
  if (file.choice(4) == 1) arc.reparameterize();
}

// Takes its curve by value, so copying is exercised as well and the caller's object keeps its
// knots.
void exercise(GLIB_BS_Crv flat, DamagedFile& file) {
  flat.RemoveIthKnotJtimes(file.integer(5), file.integer(4));
  if (file.flag()) flat.RemoveAllExtraKnots();
  delete[] flat.GetKnotVector(file.flag());
  // Both conversions are tried whatever the dimension of the curve, so at least one of them meets
  // a dimension it was not meant for.
  flat.GetGkBs2().eval(0.0);
  flat.GetGkBs3().eval(0.0);
}

void exercise(GLIB_PP_Crv curve, DamagedFile& file) {
  // The second round starts from what the first left behind, so queries also meet curves that have
  // been snapped, reversed or joined.
  for (int step = 0; step < 2; ++step) {
    const Gk_Domain range = file.domain(domainOf(curve));
    int dim = 0;
    // Starts as null so that the delete[] below is harmless if the evaluation allocates nothing.
    double* coordinates = nullptr;
    curve.Eval(range.low(), mostly(file, &dim), &coordinates);
    delete[] coordinates;
    curve.GetArcIndex(range.high());
    curve.GetMinDegree();
    curve.GetG1DiscArcIndices(file.tolerance());
    // The flat form may be absent. When present it is owned here, and exercise works on a copy of
    // it.
    if (const std::unique_ptr<GLIB_BS_Crv> flat{curve.GetBsCrv(range.low(), range.high())}) exercise(*flat, file);
    if (file.flag()) file.flag() ? curve.GetGkBs2().degree() : curve.GetGkBs3().degree();
    queryAndEdit(curve, range, file);

    double t = 0.0;
    if (file.flag()) curve.SnapTo(point(file, curve.GetDim()), mostly(file, &t), file.real(), file.flag());
    if (file.choice(4) == 1) curve.Reparameterize(file.real(), file.real());
    // The arc still belongs to the curve and must not be deleted. It is edited in place, so it may
    // stop meeting its neighbours, which is the state the continuity repair below then has to
    // face.
    if (GLIB_PP_Arc* own = curve.GetArc(file.integer(12))) exercise(*own, file);
    if (file.flag()) curve.Make_G0_Continuous();
    if (file.flag()) curve.SetEndCond(file.integer(3));
    // Copies the curve and assigns the copy to it, so the next round, or the destructor, works on
    // copied arcs.
    curve = GLIB_PP_Crv(curve);
  }
}

// Gives up ownership: after this the receiver has to free the pieces. The returned vector is
// itself a temporary at the call sites, so the receiver must copy the pointers out of it before
// the statement ends.
template <class Piece>
std::vector<Piece*> handOver(std::vector<std::unique_ptr<Piece>>& pieces) {
  std::vector<Piece*> pointers;
  // An empty slot yields null and still takes its place, so the count passed along remains right.
  for (auto& piece : pieces) pointers.push_back(piece.release());
  return pointers;
}

void exerciseArcs(DamagedFile& file) {
  const int count = size(file, 4);
  const int dim = 1 + file.choice(4);
  std::vector<Arc> arcs;
  // A negative count skips the loop, and the curve is then built from that negative count and an
  // empty array.
  for (int i = 0; i < count; ++i) {
    arcs.push_back(file.choice(16) == 1 ? nullptr : arc(file, strip(file, i), mostly(file, dim)));
  }
  // Closes the curve by moving the end of the last arc onto the start of the first, which normally
  // lies at 0. The count is tested first because front and back must not be called on an empty
  // vector.
  if (count > 0 && arcs.front() && arcs.back() && file.flag()) arcs.back()->SnapEndTo(arcs.front()->Eval(0.0));
  const GLIB_PP_Crv curve(count, handOver(arcs).data(), file.integer(3));

  GLIB_Bez_CntrPts piece(size(file, 3), size(file, 3), nullptr);
  // Takes the dimension of the first piece so that the two can be joined. A hundred numbers always
  // suffice, since degree and dimension are at most 9 and (9 + 1) * 9 is 90.
  GLIB_Bez_CntrPts next(size(file, 3), piece.dim, numbers(file, 100).data());
  std::array pieces{&piece, mostly(file, &next)};
  // The index runs from -1 to 2, so it also falls outside the pair of pieces.
  curve.FixCtrlPtAtBezierJoint(mostly(file, pieces.data()), file.choice(4) - 1);
  exercise(curve, file);
}

template <int N>
void exerciseCurveDefinition(DamagedFile& file) {
  // One definition feeds both forms, the flat one and the piecewise one, each through its own
  // conversion.
  const detail::BSplineDefOf<N> def = file.curve<N>();
  exercise(GLIB_BS_Crv(def), file);
  exercise(GLIB_PP_Crv(def), file);
}

// Patches and surfaces

Patch patch(DamagedFile& file, const Gk_Domain& u, const Gk_Domain& v, int uDeg, int vDeg, int dim) {
  // Normally rational exactly when there are four coordinates; the occasional replacement breaks
  // that agreement.
  const bool rational = mostly(file, dim) == 4;
  // Each factor is held at zero before multiplying. Otherwise two negative degrees would give a
  // positive count: -3 and -3 would make (-2) * (-2) = 4.
  const long long count = atLeastZero(uDeg + 1LL) * atLeastZero(vDeg + 1LL);
  const std::vector<double> values = numbers(file, count * std::max(dim, 4));
  // Plain pointer arithmetic, unlike the indexing in arc, so it also works when the count is zero
  // and the vector is empty: the offset is then zero as well.
  const auto array = [&](int d) { return d < dim ? mostly(file, values.data() + d * count) : nullptr; };
  const auto create = [](const auto&... arguments) { return std::make_unique<GLIB_PP_Patch>(arguments...); };
  switch (file.choice(3)) {
    case 0:
      return create(uDeg, vDeg, u.low(), u.high(), v.low(), v.high(), rational, dim, mostly(file, values.data()));
    case 1:
      return create(uDeg, vDeg, u.low(), u.high(), v.low(), v.high(), rational, array(0), array(1), array(2), array(3));
    default:
      GLIB_Bez_CntrMat net(uDeg, vDeg, dim, values.data());
      // Only the u degree is altered, and the array is renewed to suit, so the patch factory meets
      // a net whose degrees differ from those of its neighbours but whose memory matches.
      net.uDeg = mostly(file, uDeg);
      if (net.uDeg != uDeg) renewValues(net, &GLIB_Bez_CntrMat::pts, file);
      return create(u.low(), u.high(), v.low(), v.high(), rational, net);
  }
}

/// What patches and surfaces have in common.
template <class Shape>
void queryAndEdit(Shape& shape, const KLOVPoint2D& uv, DamagedFile& file) {
  delete shape.Eval(uv[0], uv[1]);
  shape.EvalNormal(uv[0], uv[1]);
  // Nine entries for the same reason as with arcs: the order asked for is at most 9.
  std::vector<GLIB_Point> derivatives(9, point(file, 3));
  shape.EvalUDeriv(uv[0], uv[1], size(file, 2), derivatives.data());
  shape.EvalVDeriv(uv[0], uv[1], size(file, 2), mostly(file, derivatives.data()));
  if (file.choice(4) == 1) shape.apply(file.morph());
}

void exercise(GLIB_PP_Patch& patch, const GLIB_PP_Patch* neighbour, const KLOVPoint2D& uv, DamagedFile& file) {
  using P = GLIB_PP_Patch;
  // The eight measures share one signature, so they can sit in one array. The neighbour handed to
  // the chosen one may be null.
  constexpr std::array kMeasures{&P::FindDistAdjPatchInU,      &P::FindDistAdjPatchInV,    &P::FindDistAdjPatchAtPrmInU,
                                 &P::FindDistAdjPatchAtPrmInV, &P::FindNormalDeviationInU, &P::FindNormalDeviationInV,
                                 &P::FindTagentDiscInU,        &P::FindTagentDiscInV};
  (patch.*kMeasures[file.choice(kMeasures.size())])(neighbour);
  if (file.choice(8) == 1) file.flag() ? patch.FindLenInU(uv[0]) : patch.FindLenInV(uv[1]);
  delete patch.GetBezCntrMat(size(file, 4), size(file, 4));
  delete[] patch.GetPatchBox();
  // The parentheses are needed: without them delete[] would apply to the flag alone and not to the
  // chosen array.
  delete[](file.flag() ? patch.GetXCoeff() : patch.GetWCoeff());
  queryAndEdit(patch, uv, file);

  // Without a neighbour the patch supplies the boundary itself.
  const GLIB_PP_Patch& source = neighbour ? *neighbour : patch;
  // The direction of the boundary is drawn apart from the end it is snapped to below, so a curve
  // along u may be offered to an end in v, with a degree that does not fit.
  const Arc boundary(file.flag() ? source.MakeArcUIsoparam(uv[0]) : source.MakeArcVIsoparam(uv[1]));
  if (file.flag()) file.flag() ? patch.SnapUEndTo(boundary.get()) : patch.SnapVEndTo(boundary.get());
  if (file.flag()) file.flag() ? patch.SetUStartCoeffs(boundary.get()) : patch.SetVStartCoeffs(boundary.get());
  if (file.flag()) patch.reparameterize();
}

// By value, as with flat curves: the knots removed here are still present in the caller's surface.
void exercise(GLIB_BS_Surf flat, DamagedFile& file) {
  flat.RemoveIthUKnotJtimes(file.integer(4), file.integer(3));
  flat.RemoveIthVKnotJtimes(file.integer(4), file.integer(3));
  if (file.flag()) flat.RemoveAllExtraKnots();
  delete[] flat.GetUKnotVector(file.flag());
  delete[] flat.GetVKnotVector(file.flag());
  flat.GetGkBsSurf(file.tolerance()).eval({0.0, 0.0});
}

void exercise(GLIB_PP_Surf surface, DamagedFile& file) {
  for (int step = 0; step < 2; ++step) {
    // Read again in each round, as the edits of the round before may have reversed or moved the
    // surface.
    const GLIB_UVBox box = surface.GetUVBox();
    const Gk_Domain u = file.domain({box.uMin, box.uMax});
    const Gk_Domain v = file.domain({box.vMin, box.vMax});
    double coordinates[3];
    surface.Eval(u.low(), v.low(), mostly(file, coordinates));
    surface.EvalNormal(u.high(), v.high(), mostly(file, coordinates));
    // The curve returned is owned by the caller. The parentheses make delete act on the result of
    // the choice.
    delete (file.flag() ? surface.MakeCrvUIsoparam(u.low()) : surface.MakeCrvVIsoparam(v.high()));
    if (file.flag()) {
      const std::unique_ptr<GLIB_BS_Surf> flat(surface.GetBsSurf(u.low(), v.low(), u.high(), v.high()));
      if (flat) exercise(*flat, file);
    }
    if (file.choice(4) == 1) surface.GetGkBsSurf(u.low(), v.low(), u.high(), v.high());
    if (file.choice(4) == 1) surface.GetGkBsSurf(file.tolerance(), file.flag());
    queryAndEdit(surface, KLOVPoint2D(u.high(), v.low()), file);

    // The indices are looked up from the parameters, and a place without a patch gives null. The
    // patch found stays the property of the surface, so it is edited in place and not freed.
    if (GLIB_PP_Patch* own = surface.GetPatch(surface.GetUPatchIndex(u.low()), surface.GetVPatchIndex(v.low()))) {
      // The neighbour is any patch of the surface, so it may be missing, lie elsewhere or be the
      // very patch under test.
      exercise(*own, surface.GetPatch(file.integer(2), file.integer(2)), {u.low(), v.low()}, file);
    }
    if (file.flag()) surface.Make_G0_Continuous();
    surface.SetEndCond();
    // Assigns a copy of the surface to itself, after the edits, so that copying also meets patches
    // that no longer join.
    surface = GLIB_PP_Surf(surface);
  }
}

void exercisePatches(DamagedFile& file) {
  // At most three each way, so no more than nine patches. A negative number skips the loops yet
  // still reaches the constructor.
  const int nU = std::min(size(file, 3), 3);
  const int nV = std::min(size(file, 3), 3);
  // Degrees and dimension are drawn once for the whole surface, so patches agree unless mostly
  // changes one of them. The degrees run from 0 to 3 and the dimension is 3 or 4.
  const int uDeg = file.choice(4);
  const int vDeg = file.choice(4);
  const int dim = 3 + file.choice(2);
  std::vector<Patch> patches;
  // The u index is the outer one, so patch (i, j) sits at i * nV + j: with nV = 3, patch (1, 2) is
  // number 5.
  for (int i = 0; i < nU; ++i) {
    for (int j = 0; j < nV; ++j) {
      patches.push_back(
          patch(file, strip(file, i), strip(file, j), mostly(file, uDeg), mostly(file, vDeg), mostly(file, dim)));
      // Leaves an empty slot in the grid and keeps the numbering of the others.
      if (file.choice(32) == 1) patches.back().reset();
    }
  }
  exercise(GLIB_PP_Surf(nU, nV, handOver(patches).data()), file);
}

void exerciseNetDefinition(DamagedFile& file) {
  GLIB_BSNetUtil3 net = file.net();
  // The edits are made on the net before it is broken into patches, so the conversion meets added
  // knots and merged ones.
  if (file.flag()) net.addUKnot(file.integer(4), file.integer(4));
  if (file.flag()) net.addVKnot(file.integer(4), file.integer(4));
  if (file.flag()) net.removeDegen();
  exercise(GLIB_PP_Surf(net), file);
}

// Flat B-splines from the caller's arrays

struct FlatDirection {
  explicit FlatDirection(DamagedFile& file) {
    const Gk_Partition knots = file.curve<2>().knots();
    degree = knots.degree();
    // Held between -1 and 24, which bounds the array of points: two directions of 24 in dimension
    // 9 need 5184 numbers.
    count = std::clamp(mostly(file, knots.n_points()), -1, 24);
    knots.breakMultList(values, mults, false, file.flag());
    // Spoils a single entry, so the lists contradict the degree and count in one place only. The
    // length is tested first because a choice among none has no valid index.
    if (values.Count() > 0 && file.choice(8) == 1) values[file.choice(values.Count())] = file.real();
    if (mults.Count() > 0 && file.choice(8) == 1) mults[file.choice(mults.Count())] = file.integer(4);
  }

  int degree;
  int count;
  KLOVDynamicArray<double> values;
  KLOVDynamicArray<int> mults;
};

void exerciseFlatArrays(DamagedFile& file) {
  const FlatDirection u(file);
  const FlatDirection v(file);
  const int dim = size(file, 4);
  // One array serves both shapes. With 5 by 4 points in dimension 3 it has 60 numbers, of which
  // the curve needs 15. The lower limit of 1 keeps the curve supplied when v has no points, and a
  // negative dimension ends up as an empty array.
  std::vector<double> points = numbers(file, atLeastZero(u.count) * std::max(v.count, 1) * dim);
  exercise(GLIB_BS_Crv(u.degree, u.count, dim, file.flag(), u.values.Count(), mostly(file, points.data()),
                       mostly(file, u.mults.data()), u.values.data(), file.flag(), file.flag()),
           file);
  GLIB_BS_Surf surface(u.degree, v.degree, u.count, v.count, dim, file.flag(), points.data(), u.values.Count(),
                       v.values.Count(), u.mults.data(), v.mults.data(), u.values.data(), mostly(file, v.values.data()),
                       file.flag(), file.flag(), file.flag(), file.flag());
  exercise(surface, file);

  const int degree = size(file, 4);
  // Ten more than the larger count, because a flat knot vector has count + degree + 1 entries and
  // the degree is at most 9.
  std::vector<double> knots = numbers(file, std::max(u.count, v.count) + 10);
  int removed = 0;
  // Both functions have the same signature and work directly on the arrays passed in, which is why
  // knots and points are not const here.
  const auto remove = file.flag() ? &GLIB_BS_Surf::RemoveSurfUKnot : &GLIB_BS_Surf::RemoveSurfVKnot;
  (surface.*remove)(dim, u.count, v.count, degree, knots.data(), points.data(), file.real(), file.integer(12),
                    file.integer(3), file.integer(4), mostly(file, &removed));
}

// Curves from parameter curves

KLOVCurve3DHandle construct(DamagedFile& file, Gk_Domain* domain) {
  const KLOVBSplineDef2D curve = file.curve<2>();
  KLOVPointSnapper3D snapper(file.point<3>());
  // The pack stands in the middle of the call, so one lambda serves surfaces described by a single
  // definition as well as the last case, which passes a net, a curve and another net.
  const auto on = [&](const auto&... surface) {
    return ConstructCurve(curve, surface..., snapper, file.tolerance(), domain);
  };
  const auto point = [&] { return file.point<3>(); };
  switch (file.choice(6)) {
    case 0:
      return on(Gk_Plane3Def{point(), point(), point()});
    case 1:
      return on(Gk_Cone3Def{{point(), point(), point()}, file.real(), file.real(), file.real(), file.flag()});
    case 2:
      return on(Gk_Ellipsoid3Def{point(), point(), point(), point()});
    case 3:
      return on(Gk_SpunSurface3Def{file.choice(16) == 1 ? KLOVBaseCurve3DHandle() : damagedCurve(file), point(),
                                   point(), point()});
    case 4:
      return on(file.net());
    default:
      return on(file.net(), file.curve<2>(), file.net());
  }
}

void exerciseConstruction(DamagedFile& file) {
  Gk_Domain domain;
  // No curve is a permitted answer and ends the run. If null was passed for the domain, the local
  // one keeps its default and the parameter is drawn from that.
  if (const KLOVCurve3DHandle curve = construct(file, mostly(file, &domain))) {
    curve->eval(file.parameter(domain), nullptr);
  }
}

}  // namespace

void exercise(DamagedFile& file) {
  constexpr std::array kAreas{
      exerciseValues,  exerciseArcs,          exerciseCurveDefinition<2>, exerciseCurveDefinition<3>,
      exercisePatches, exerciseNetDefinition, exerciseFlatArrays,         exerciseConstruction};
  // Comes before the tolerances are set, so it cannot undo them. Those settings belong to
  // GLIB_Shared and not to a shape, and so they apply to everything the chosen area builds.
  GLIB_Shared::StopEngine();
  if (file.choice(8) == 1) GLIB_Shared::SetTol(file.real());
  if (file.choice(8) == 1) GLIB_Shared::SetZero(file.real());
  // The choice is made by position, and each area appears once, so all eight are equally
  // represented in the array.
  kAreas[file.choice(kAreas.size())](file);
}

}  // namespace klov::fuzz
