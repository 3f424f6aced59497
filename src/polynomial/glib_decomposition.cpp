/*
 * Turns B-splines into arrays of Bezier pieces in three steps: drop the weights, split the result
 * at its knots, and copy the control points of each piece into an arc or a patch. The split edits
 * a working copy in place, and the spans it lists index the control points of that copy, so the
 * two belong together. Outputs are cleared once their pointers are checked and filled only at the
 * end, so an early return in between leaves them empty.
 */
#include "polynomial/glib_decomposition.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "bspline/editing/KLOVKnotEditor.h"
#include "polynomial/glib_nonrational.h"
#include "polynomial/glib_pp_arc.h"
#include "polynomial/glib_pp_patch.h"

using klov::detail::check;

namespace {

constexpr const char* kSource = "glib_util_module";

struct BezierSpan {
  double start;
  double end;
  int firstPoint;
};

/// Splits a curve, or the u direction of a net, into Bezier pieces and lists them; none if it is not sound.
template <class Def>
std::vector<BezierSpan> splitIntoSpans(Def& def) {
  std::vector<BezierSpan> spans;
  if (!check(klov::detail::editorOf(def).splitIntoBezierPieces(), kSource)) return spans;
  const Gk_Partition& knots = def.knots();
  for (int i = 0; i + 1 < knots.n_brk(); ++i) {
    if (knots.brk(i) < knots.brk(i + 1)) {
      // Neighbouring pieces share an end point, so first points lie `degree` apart: with degree 3,
      // knot index 5 gives first point 3, and the piece takes points 3 to 6.
      spans.push_back({knots.brk(i), knots.brk(i + 1), knots.knotIndex(i) - def.degree() + 1});
    }
  }
  return spans;
}

template <class Polygon>
bool isFinite(const Polygon& points) {
  return std::all_of(points.begin(), points.end(), [](const auto& point) { return point.GetCoords().IsFinite(); });
}

/// Writes the Cartesian coordinates of `count` points from `first` on, and returns the place after them.
template <class Polygon, class Output>
Output writePositions(const Polygon& points, int first, int count, Output out) {
  for (int i = first; i < first + count; ++i) {
    const auto position = points[i].GetCoords();
    out = std::copy_n(position.Components().begin(), Polygon::kDimension, out);
  }
  return out;
}

template <class Piece>
Piece** handOver(std::vector<std::unique_ptr<Piece>> pieces) {
  if (pieces.empty()) return nullptr;
  // The array is allocated while the pieces still have their owners, so they are freed if that
  // throws; releasing them afterwards cannot throw.
  Piece** array = new Piece*[pieces.size()];
  std::transform(pieces.begin(), pieces.end(), array, [](auto& piece) { return piece.release(); });
  return array;
}

template <class Def>
void decomposeCurve(const Def& source, Def (&makeNonRational)(const Def&), GLIB_PP_Arc*** arcs, int* count) {
  if (!check(arcs && count, kSource)) return;
  *arcs = nullptr;
  *count = 0;
  // This comes before the split and its check, so such a curve yields no pieces without counting
  // as a failure.
  if (source.degree() == 0 || source.controlPoints().size() == 0) return;
  Def curve = makeNonRational(source);
  const std::vector<BezierSpan> spans = splitIntoSpans(curve);
  if (spans.empty() || !check(isFinite(curve.controlPoints()), kSource)) return;

  GLIB_Bez_CntrPts bezier(curve.degree(), Def::Polygon::kDimension, nullptr);
  std::vector<std::unique_ptr<GLIB_PP_Arc>> pieces;
  for (const BezierSpan& span : spans) {
    writePositions(curve.controlPoints(), span.firstPoint, bezier.degree + 1, bezier.pts);
    pieces.push_back(std::make_unique<GLIB_PP_Arc>(span.start, span.end, false, bezier));
  }
  *arcs = handOver(std::move(pieces));
  *count = static_cast<int>(spans.size());
}

}  // namespace

void GetPPFromGkBs2(const KLOVBSplineDef2D& curve, GLIB_PP_Arc*** arcs, int* count) {
  decomposeCurve(curve, MakeNonRatGkBs2, arcs, count);
}

void GetPPFromGkBs3(const KLOVBSplineDef3D& curve, GLIB_PP_Arc*** arcs, int* count) {
  decomposeCurve(curve, MakeNonRatGkBs3, arcs, count);
}

void GetPPFromGkBs3(const KLOVBSplineNetDef3D& net, GLIB_PP_Patch*** patches, int* nU, int* nV) {
  if (!check(patches && nU && nV, kSource)) return;
  *patches = nullptr;
  *nU = *nV = 0;
  KLOVBSplineNetDef3D byRows = GLIB_BSNetUtil3(net).makeNonRat();
  const std::vector<BezierSpan> uSpans = splitIntoSpans(byRows);
  if (uSpans.empty()) return;
  // The split works on u alone, so the net is transposed to split v. That leaves the number of
  // points along u as it was, so the first points in `uSpans` still hold, now as the second index
  // of `columns`.
  KLOVBSplineNetDef3D byColumns = byRows.transpose();
  const std::vector<BezierSpan> vSpans = splitIntoSpans(byColumns);
  const KLOVPolygonNetWeight3D& columns = byColumns.controlNet();
  if (vSpans.empty() || !check(std::all_of(columns.begin(), columns.end(), isFinite<KLOVPolygonWeight3D>), kSource)) {
    return;
  }

  GLIB_Bez_CntrMat bezier(byRows.uDegree(), byRows.vDegree(), KLOVPoint3D::kDimension, nullptr);
  std::vector<std::unique_ptr<GLIB_PP_Patch>> pieces;
  for (const BezierSpan& u : uSpans) {
    for (const BezierSpan& v : vSpans) {
      double* out = bezier.pts;
      for (int j = 0; j <= bezier.vDeg; ++j) {
        // The u index runs fastest: a bicubic patch is written as four runs of four points, 48
        // numbers in all.
        out = writePositions(columns[v.firstPoint + j], u.firstPoint, bezier.uDeg + 1, out);
      }
      pieces.push_back(std::make_unique<GLIB_PP_Patch>(u.start, u.end, v.start, v.end, false, bezier));
    }
  }
  *patches = handOver(std::move(pieces));
  *nU = static_cast<int>(uSpans.size());
  *nV = static_cast<int>(vSpans.size());
}
