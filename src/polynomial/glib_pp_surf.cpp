/*
 * Stores a surface as a grid of polynomial patches in row order, v running fastest, and evaluates,
 * joins, cuts and converts it. Evaluation picks a patch by bisection over the strips of each
 * direction and passes the call on to it. Building from raw patches first closes the joints, then
 * decides whether opposite boundaries meet, and only then closes the seams. Conversion to a
 * B-spline finds the strips that a range touches, copies and cuts their patches, raises them to
 * common degrees and merges their Bezier nets into one. Most helpers take a direction, so that the
 * same code serves u and v through `slot`.
 */
#include "polynomial/glib_pp_surf.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "polynomial/glib_bs_surf.h"
#include "polynomial/glib_decomposition.h"
#include "polynomial/glib_nonrational.h"
#include "polynomial/glib_power_basis.h"
#include "polynomial/glib_pp_crv.h"
#include "polynomial/glib_pp_support.h"

using namespace klov::detail;

namespace {

constexpr int kSpaceDimension = 3;
constexpr int kSeparatorLength = 87;

/// The control points of a grid of `pieces` with `nV` to a row, v running fastest. A joint is the later piece's.
std::vector<double> joinedBezierNets(const std::vector<GLIB_PP_Patch>& pieces, std::size_t nV, int uDeg, int vDeg) {
  const std::size_t dim = pieces.front().GetDim();
  const std::size_t pieceRow = (vDeg + 1) * dim;
  // Neighbours share their boundary points, so two pieces of degree 3 in v need 2·3 + 1 = 7 points
  // to a row, not 8.
  const std::size_t netRow = (nV * vDeg + 1) * dim;
  std::vector<double> points((pieces.size() / nV * uDeg + 1) * netRow);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::unique_ptr<GLIB_Bez_CntrMat> net(pieces[p].GetBezCntrMat(uDeg, vDeg));
    // Piece p stands in row p / nV and column p % nV. With nV = 2 and both degrees 3, piece 3
    // starts at net row 3, point 3. Pieces are written in ascending order, which is why the later
    // one prevails on shared points.
    double* corner = &points[p / nV * uDeg * netRow + p % nV * vDeg * dim];
    for (int k = 0; k <= uDeg; ++k) std::copy_n(&net->pts[k * pieceRow], pieceRow, corner + k * netRow);
  }
  return points;
}

// Takes the surface over because removing knots changes it. Null gives an empty definition, so
// callers can pass on a refused conversion unchecked.
KLOVBSplineNetDef3D leanDefinition(std::unique_ptr<GLIB_BS_Surf> flat, double knotTol) {
  if (!flat) return {};
  flat->RemoveAllExtraKnots();
  return flat->GetGkBsSurf(knotTol);
}

// Length and unit direction are written apart, so that a joint smooth in direction but not in
// speed can be told from a kink.
void writeTangent(std::FILE* file, char name, const KLOVPoint3D& tangent, int i, int column, int joint) {
  const KLOVPoint3D unit = tangent.Normalize();
  std::fprintf(file, "u-index = %d, v-index = %d \t, %c-len = %lf \t, %c-deriv = %lf %lf %lf at u = %d, v = %d\n", i,
               column, name, tangent.Length(), name, unit[0], unit[1], unit[2], i, joint);
}

}  // namespace

GLIB_PP_Surf::GLIB_PP_Surf(const KLOVBSplineNetDef3D& net)
    : _ends{net.isUPeriodic() ? EndCondition::Periodic : EndCondition::Open,
            net.isVPeriodic() ? EndCondition::Periodic : EndCondition::Open} {
  GLIB_PP_Patch** patches = nullptr;
  GetPPFromGkBs3(net, &patches, &_counts[U], &_counts[V]);
  // Only the array is freed here; each patch passes to its slot. Nothing is snapped, and as the
  // net has already settled both end conditions, a later `SetEndCond()` leaves them as they are.
  const std::unique_ptr<GLIB_PP_Patch*[]> array(patches);
  for (int k = 0; k < NumU() * NumV(); ++k) _patches.emplace_back(array[k]);
}

GLIB_PP_Surf::GLIB_PP_Surf(int nU, int nV, GLIB_PP_Patch* const* patches) {
  // On refusal no patch has been taken over, so they all still belong to the caller.
  if (!check(patches && valueCount({nU, nV}).value_or(0) > 0)) return;
  _counts = {nU, nV};
  for (int k = 0; k < nU * nV; ++k) _patches.emplace_back(patches[k]);
  // The joints come first, because `SetEndCond()` compares and snaps the outer boundaries in the
  // shape that the joining leaves them.
  Make_G0_Continuous();
  SetEndCond();
}

GLIB_PP_Surf::GLIB_PP_Surf(const GLIB_PP_Surf& other) : _counts(other._counts), _ends(other._ends) {
  for (const auto& patch : other._patches) {
    // An empty slot is copied as an empty slot; dropping it would shift the index of every patch
    // after it.
    _patches.push_back(patch ? std::make_unique<GLIB_PP_Patch>(*patch) : nullptr);
  }
}

GLIB_PP_Surf& GLIB_PP_Surf::operator=(const GLIB_PP_Surf& other) {
  // The copy is complete before anything here changes, so self-assignment works and an exception
  // while copying leaves this surface as it was.
  _patches = std::move(GLIB_PP_Surf(other)._patches);
  _counts = other._counts;
  _ends = other._ends;
  return *this;
}

GLIB_PP_Surf::~GLIB_PP_Surf() = default;

GLIB_PP_Patch* GLIB_PP_Surf::GetPatch(int i, int j) const {
  return check(isIndex(i, NumU()) && isIndex(j, NumV())) ? slot(U, i, j) : nullptr;
}

GLIB_UVBox GLIB_PP_Surf::GetUVBox() const {
  // Only the two corner patches matter, since the grid order puts the lowest start first and the
  // highest end last; gaps between them do no harm.
  if (!check(!_patches.empty() && _patches.front() && _patches.back())) return {0.0, 0.0, 0.0, 0.0};
  const GLIB_PP_Patch& first = *_patches.front();
  const GLIB_PP_Patch& last = *_patches.back();
  return {first.GetUStartParam(), first.GetVStartParam(), last.GetUEndParam(), last.GetVEndParam()};
}

GLIB_Point* GLIB_PP_Surf::Eval(double u, double v) const {
  const GLIB_PP_Patch* patch = patchAt(u, v);
  return patch ? patch->Eval(u, v) : nullptr;
}

GLIB_Point GLIB_PP_Surf::EvalNormal(double u, double v) const {
  const GLIB_PP_Patch* patch = patchAt(u, v);
  return patch ? patch->EvalNormal(u, v) : GLIB_Point(kSpaceDimension);
}

bool GLIB_PP_Surf::EvalUDeriv(double u, double v, int n, GLIB_Point* derivatives) const {
  const GLIB_PP_Patch* patch = patchAt(u, v);
  return patch && patch->EvalUDeriv(u, v, n, derivatives);
}

bool GLIB_PP_Surf::EvalVDeriv(double u, double v, int n, GLIB_Point* derivatives) const {
  const GLIB_PP_Patch* patch = patchAt(u, v);
  return patch && patch->EvalVDeriv(u, v, n, derivatives);
}

int GLIB_PP_Surf::Eval(double u, double v, double* point) const {
  const std::unique_ptr<const GLIB_Point> result(Eval(u, v));
  if (!result || !check(point != nullptr)) return kRefused;
  // This check only reports. The copy below goes on with at most three coordinates, so a point of
  // dimension 4 still yields its first three.
  check(result->GetDim() == kSpaceDimension);
  std::copy_n(result->coords().begin(), std::min(result->GetDim(), kSpaceDimension), point);
  return kDone;
}

void GLIB_PP_Surf::EvalNormal(double u, double v, double* normal) const {
  if (check(normal != nullptr)) std::copy_n(EvalNormal(u, v).coords().begin(), kSpaceDimension, normal);
}

int GLIB_PP_Surf::Make_G0_Continuous() {
  // Backwards, so that each patch moves onto neighbours that have their final shape.
  for (int i = NumU() - 1; i >= 0; --i) {
    for (int j = NumV() - 1; j >= 0; --j) {
      // A 2 by 2 grid is visited as (1,1), (1,0), (0,1), (0,0). Snapping (1,0) in v also moves a
      // corner of its u start boundary, so it must be done before (0,0) snaps onto that boundary.
      if (i + 1 < NumU()) snapOnto(U, i, j, i + 1);
      if (j + 1 < NumV()) snapOnto(V, j, i, j + 1);
    }
  }
  return kDone;
}

void GLIB_PP_Surf::SetEndCond() {
  for (const Direction d : {U, V}) {
    // A condition once decided is kept, even if the patches have been edited since; only the
    // snapping of a closed seam is repeated on a further call.
    if (_ends[d] == EndCondition::Undecided) _ends[d] = boundariesMeet(d) ? EndCondition::Closed : EndCondition::Open;
    if (_ends[d] != EndCondition::Closed) continue;
    for (int k = 0; k < _counts[GLIB_PP_Patch::other(d)]; ++k) snapOnto(d, _counts[d] - 1, k, 0);
  }
}

GLIB_BS_Surf* GLIB_PP_Surf::GetBsSurf(double uFrom, double vFrom, double uTo, double vTo) const {
  // Must come first: `stripsBetween` and `piecesOver` dereference slots without testing them.
  if (!checkComplete()) return nullptr;
  const std::optional<Strips> rows = stripsBetween(U, uFrom, uTo);
  const std::optional<Strips> columns = stripsBetween(V, vFrom, vTo);
  if (!check(rows && columns)) return nullptr;

  const std::vector<GLIB_PP_Patch> pieces = piecesOver(*rows, *columns);
  // The net has one degree a direction, so the highest among the pieces is used and the others are
  // raised to it. Starting from 1 turns a constant patch into a linear one.
  int uDeg = 1;
  int vDeg = 1;
  for (const GLIB_PP_Patch& piece : pieces) {
    uDeg = std::max(uDeg, piece.GetUDegree());
    vDeg = std::max(vDeg, piece.GetVDegree());
  }
  const int nU = rows->count();
  const int nV = columns->count();
  const int dim = pieces.front().GetDim();
  // Counts the separate nets, which bounds the joined one: two pieces of degree 3 give 8 points
  // here against 7 after joining.
  if (!check(valueCount({nU, uDeg + 1, nV, vDeg + 1, dim}).has_value())) return nullptr;
  return new GLIB_BS_Surf(
      uDeg, vDeg, nU * uDeg + 1, nV * vDeg + 1, dim, pieces.front().IsRational(),
      joinedBezierNets(pieces, nV, uDeg, vDeg).data(), nU + 1, nV + 1, bezierMultiplicities(nU, uDeg).data(),
      bezierMultiplicities(nV, vDeg).data(), rows->breaks.data(), columns->breaks.data(), rows->isWhole && IsUClosed(),
      columns->isWhole && IsVClosed(), rows->isWhole && IsUPeriodic(), columns->isWhole && IsVPeriodic());
}

KLOVBSplineNetDef3D GLIB_PP_Surf::GetGkBsSurf(double uFrom, double vFrom, double uTo, double vTo) const {
  return leanDefinition(std::unique_ptr<GLIB_BS_Surf>(GetBsSurf(uFrom, vFrom, uTo, vTo)), Gk_Def::FuzzKnot);
}

KLOVBSplineNetDef3D GLIB_PP_Surf::GetGkBsSurf(double knotTol, bool smooth) const {
  // If a corner patch is missing the box is all zeros; `GetBsSurf` then refuses as well and the
  // definition is empty.
  const GLIB_UVBox box = GetUVBox();
  GLIB_BSNetUtil3 net =
      leanDefinition(std::unique_ptr<GLIB_BS_Surf>(GetBsSurf(box.uMin, box.vMin, box.uMax, box.vMax)), knotTol);
  if (smooth) net.removeDegen();
  return net;
}

void GLIB_PP_Surf::apply(const KLOVMorph3D& morph) {
  for (const auto& patch : _patches) {
    if (patch) patch->apply(morph);
  }
}

void GLIB_PP_Surf::checkContinuity() const {
  const DebugFile file(std::fopen("continuity.txt", "w"));
  if (!file) return;
  const auto tangentAtJoint = [](const GLIB_PP_Patch* patch, Direction d, bool isBefore) {
    if (!patch) return KLOVPoint3D();
    const double u = patch->GetUStartParam();
    const double v = isBefore ? patch->GetVEndParam() : patch->GetVStartParam();
    // `tangent` takes the parameter of its own direction first, hence the swapped arguments for v.
    return d == U ? patch->tangent(U, u, v) : patch->tangent(V, v, u);
  };
  for (int i = 0; i < NumU(); ++i) {
    for (int j = 1; j < NumV(); ++j) {
      for (const Direction d : {U, V}) {
        // The column before the joint is read at its v end and the one after it at its v start, so
        // the two lines to compare stand together.
        for (const int column : {j - 1, j}) {
          writeTangent(file.get(), d == U ? 'u' : 'v', tangentAtJoint(slot(U, i, column), d, column < j), i, column, j);
        }
      }
      std::fprintf(file.get(), "%s\n", std::string(kSeparatorLength, '-').c_str());
    }
  }
}

GLIB_PP_Patch* GLIB_PP_Surf::slot(Direction d, int i, int k) const {
  // With four columns, slot(U, 1, 2) and slot(V, 2, 1) both give index 6. The indices are not
  // checked here, and the result is null for an empty slot.
  return _patches[d == U ? i * NumV() + k : k * NumV() + i].get();
}

const GLIB_PP_Patch* GLIB_PP_Surf::patchAt(double u, double v) const {
  const GLIB_PP_Patch* patch = _patches.empty() ? nullptr : slot(U, patchIndex(U, u), patchIndex(V, v));
  check(patch != nullptr);
  return patch;
}

int GLIB_PP_Surf::patchIndex(Direction d, double parameter) const {
  if (!check(!_patches.empty())) return 0;
  // Bisection narrows the search for as long as it meets no empty slot.
  int low = 0;
  int high = _counts[d];
  // Strip `high`, if there is one, starts after the parameter, and `low` is 0 or starts no later
  // than it. For strips starting at 0, 1, 2, 3 and parameter 2, the range narrows from [0, 4) to
  // [2, 4) to [2, 3), so a joint goes to the later strip.
  for (int middle = high / 2; middle > low && slot(d, middle, 0); middle = low + (high - low) / 2) {
    (slot(d, middle, 0)->axis(d).start <= parameter ? low : high) = middle;
  }
  // Usually one strip is left. More remain when an empty slot stopped the bisection, and they are
  // tried in turn.
  for (int i = low; i < high; ++i) {
    const GLIB_PP_Patch* patch = slot(d, i, 0);
    if (patch && patch->axis(d).start <= parameter && parameter < patch->axis(d).end) return i;
  }
  // The end of the last strip also arrives here, as the test above excludes each strip's end.
  return _patches.front() && parameter <= _patches.front()->axis(d).start ? 0 : _counts[d] - 1;
}

/// Checks that there are patches, that none is missing or empty, and that all have one dimension.
bool GLIB_PP_Surf::checkComplete() const {
  // Patches are tested in order and the first failure stops, so a missing first patch is caught
  // before `_patches[0]` is dereferenced for the others.
  const auto fits = [this](const auto& patch) { return patch && patch->_dim > 0 && patch->_dim == _patches[0]->_dim; };
  return check(!_patches.empty() && std::all_of(_patches.begin(), _patches.end(), fits));
}

/// The strip that contains the parameter, at a joint the earlier one; 0 for a parameter well outside the box.
int GLIB_PP_Surf::isoStrip(Direction d, double parameter) const {
  const auto reaches = [&](int i, double tol) {
    return slot(d, i, 0) && parameter - slot(d, i, 0)->axis(d).end <= tol;
  };
  const int strip = patchIndex(d, parameter);
  // `patchIndex` prefers the later strip, so this steps back. For strips [0, 1] and [1, 2],
  // parameter 1 gives strip 1 and then 0, while 5 reaches neither end and falls back to 0 below.
  if (strip > 0 && reaches(strip - 1, Gk_Def::FuzzKnot)) return strip - 1;
  return reaches(strip, GLIB_Shared::GetZero()) ? strip : 0;
}

GLIB_PP_Crv* GLIB_PP_Surf::newIsoCurve(Direction d, double parameter) const {
  if (!check(!_patches.empty())) return nullptr;
  const int strip = isoStrip(d, parameter);
  // The arcs stay owned here until all exist, so an early return frees those already made.
  std::vector<std::unique_ptr<GLIB_PP_Arc>> arcs;
  for (int k = 0; k < _counts[GLIB_PP_Patch::other(d)]; ++k) {
    const GLIB_PP_Patch* patch = slot(d, strip, k);
    arcs.push_back(patch ? patch->isoArc(d, parameter) : nullptr);
    if (!check(arcs.back() != nullptr)) return nullptr;
  }
  // Allocated before any arc is released, so that a failure here leaks none.
  std::vector<GLIB_PP_Arc*> handedOver(arcs.size());
  std::transform(arcs.begin(), arcs.end(), handedOver.begin(), [](auto& arc) { return arc.release(); });
  return new GLIB_PP_Crv(static_cast<int>(handedOver.size()), handedOver.data(), kSpaceDimension);
}

/// Moves the end boundary of slot `k` of strip `i` onto the start boundary of that of strip `next`.
void GLIB_PP_Surf::snapOnto(Direction d, int i, int k, int next) {
  GLIB_PP_Patch* patch = slot(d, i, k);
  const GLIB_PP_Patch* target = slot(d, next, k);
  // The target boundary is extracted as an arc of its own before the patch moves, so a direction
  // with a single strip can be snapped onto itself.
  if (patch && target) patch->snapEndTo(d, target->isoArc(d, target->axis(d).start).get());
}

bool GLIB_PP_Surf::boundariesMeet(Direction d) const {
  if (!checkComplete()) return false;
  const auto isStraight = [d](const auto& patch) { return patch->axis(d).degree == 1; };
  // A single strip that is linear across has nothing between its two boundaries to go round; if
  // they met, it would be collapsed, not closed.
  if (_counts[d] == 1 && std::all_of(_patches.begin(), _patches.end(), isStraight)) return false;
  for (int k = 0; k < _counts[GLIB_PP_Patch::other(d)]; ++k) {
    if (slot(d, _counts[d] - 1, k)->FindDistAdjPatchAtPrm(d, slot(d, 0, k)) > GLIB_Shared::GetTol()) return false;
  }
  return true;
}

std::optional<GLIB_PP_Surf::Strips> GLIB_PP_Surf::stripsBetween(Direction d, double from, double to) const {
  const auto strip = [&](int i) -> const GLIB_PP_Patch::Axis& { return slot(d, i, 0)->axis(d); };
  const double zero = GLIB_Shared::GetZero();
  const int count = _counts[d];
  // Written as the negation of what must hold, so that a NaN at either end is refused too.
  if (!(from < to && strip(0).start - from <= zero && to - strip(count - 1).end <= zero)) return std::nullopt;

  // An end that all but lies on a joint would leave a sliver of a span, so the strip within the range is stretched to
  // it. Short strips lower the allowance: none is lost, and none stretched by more than a tiny part of its length.
  const auto allowance = [&](int i) { return zero * std::min(1.0, strip(i).end - strip(i).start); };
  const auto isSliver = [&](double length, int i, int next) {
    return length <= std::min(allowance(i), allowance(next));
  };
  int first = patchIndex(d, from);
  int last = patchIndex(d, to);
  // An end exactly on a joint comes here as well: for strips [0, 1] and [1, 2] and a range up to
  // 1, `patchIndex` gives strip 1 with length 0, and it is dropped.
  if (first < last && isSliver(to - strip(last).start, last, last - 1)) --last;
  if (first < last && isSliver(strip(first).end - from, first, first + 1)) ++first;
  if (first > last) return std::nullopt;

  const bool isWhole = from - strip(0).start <= allowance(0) && strip(count - 1).end - to <= allowance(count - 1);
  // There is one break more than strips. The range 0.5 to 2.5 over [0, 1], [1, 2], [2, 3] gives
  // the breaks 0.5, 1, 2, 2.5 and three strips, and is not whole.
  Strips strips{first, {from}, isWhole};
  for (int i = first + 1; i <= last; ++i) strips.breaks.push_back(strip(i).start);
  strips.breaks.push_back(to);
  return strips;
}

/// Copies of the patches in grid order, the outer ones cut at the ends of the range.
std::vector<GLIB_PP_Patch> GLIB_PP_Surf::piecesOver(const Strips& rows, const Strips& columns) const {
  const auto cutToRange = [](GLIB_PP_Patch& piece, Direction d, const Strips& strips, int i) {
    // Inner pieces keep their own ends. With one strip both conditions hold, and the piece is cut
    // at both ends of the range.
    piece.cut(d, i == 0 ? strips.breaks.front() : piece.axis(d).start,
              i == strips.count() - 1 ? strips.breaks.back() : piece.axis(d).end);
  };
  std::vector<GLIB_PP_Patch> pieces;
  for (int i = 0; i < rows.count(); ++i) {
    for (int j = 0; j < columns.count(); ++j) {
      pieces.push_back(*slot(U, rows.first + i, columns.first + j));
      cutToRange(pieces.back(), U, rows, i);
      cutToRange(pieces.back(), V, columns, j);
    }
  }
  return pieces;
}
