// The editable curves, and the knot algorithms that every definition offers on their behalf.

#include "bspline/editing/KLOVBSpline.h"

#include <memory>
#include <variant>

using klov::detail::check;
using klov::detail::KnotEditor;

// Calls edit with a KnotEditor for whichever polygon type editablePolygon() holds. The visitor is
// compiled for every alternative, and std::visit needs one result type from all of them. A null
// polygon is a failed check and yields that type's zero value: false, or a null pointer.
template <class Edit>
auto KLOVBSplineDef::withEditor(Edit edit) {
  return std::visit(
      [&](auto* points) {
        // Answering true here would report an edit that never took place.
        if (!check(points != nullptr)) return decltype(edit(KnotEditor(*this, points))){};
        return edit(KnotEditor(*this, points));
      },
      editablePolygon());
}

bool KLOVBSplineDef::insertKnot(double t, int r) {
  return withEditor([&](auto editor) { return editor.insertKnot(t, r); });
}

bool KLOVBSplineDef::addKnot(int i, int r) {
  return withEditor([&](auto editor) { return editor.addKnot(i, r); });
}

bool KLOVBSplineDef::insertPeriodicKnots(double t, int r) {
  return withEditor([&](auto editor) { return editor.insertPeriodicKnots(t, r); });
}

bool KLOVBSplineDef::refineKnotVector(const Gk_Partition& x) {
  return withEditor([&](auto editor) { return editor.refineKnotVector(x); });
}

bool KLOVBSplineDef::degreeElevate(int n) {
  return withEditor([&](auto editor) { return editor.degreeElevate(n); });
}

KLOVPolygon* KLOVBSplineDef::SplitOpenPolygon(double t, Gk_Partition& opened) {
  // The return type is spelt out because Polygon differs between the alternatives; without it they
  // would return different pointer types. The unique_ptr frees the points when the split fails,
  // and on success the caller owns them.
  return withEditor([&]<class Polygon>(KnotEditor<Polygon> editor) -> KLOVPolygon* {
    auto points = std::make_unique<Polygon>();
    return editor.splitOpen(t, opened, *points) ? points.release() : nullptr;
  });
}

namespace klov::detail {

template <int N>
void EditableCurve<N>::makePeriodic() {
  editorOf(*this).makePeriodic();
}

template <int N>
void EditableCurve<N>::makeOpen(double a, double b) {
  editorOf(*this).makeOpen(a, b);
}

// The caller owns the new polygon and can hand it back through ReleasePolygon, which deletes it.
template <int N>
KLOVPolygon* EditableCurve<N>::GetHelperPolygon(int n) {
  return new Polygon(n, {});
}

template <int N>
KLOVPolygon* EditableCurve<N>::GetControlPolygonCopy() {
  return new Polygon(this->controlPoints().Copy());
}

template <int N>
void EditableCurve<N>::SetControlPolygon(const KLOVPolygon* polygon) {
  // A null argument also casts to null, so it fails the same check as a polygon of the wrong kind,
  // before anything is changed.
  const auto* typed = dynamic_cast<const Polygon*>(polygon);
  if (!check(typed != nullptr)) return;
  this->knots().Detach();
  // Plain copies of a polygon share their points; Copy() keeps later edits of the caller's polygon
  // out of this curve.
  this->controlPoints() = typed->Copy();
}

template <int N>
const KLOVPoint& EditableCurve<N>::GetPoint(int i) {
  return this->controlPoint(i);
}

template <int N>
void EditableCurve<N>::SetPoint(int i, KLOVPoint& point) {
  this->controlPoints().SetPoint(i, point);
}

template <int N>
void EditableCurve<N>::InsertPoint(int i, KLOVPoint& point) {
  // Only the polygon gains an entry here; the knots do not follow by themselves.
  this->Detach();
  this->controlPoints().insert(i, point);
}

template <int N>
void EditableCurve<N>::ReleasePolygon(KLOVPolygon* polygon) {
  delete polygon;
}

template <int N>
KLOVBSplineDef::EditablePolygon EditableCurve<N>::editablePolygon() {
  return &this->controlPoints();
}

template class EditableCurve<2>;
template class EditableCurve<3>;

}  // namespace klov::detail

// Builds one cubic Bézier piece per span, with inner control points a third of the span along the
// tangents. Parameters 0, 1, 3 give knots 0,0,0,1,1,3,3,3 and six control points. Inner data
// points are not stored: at a double knot the curve passes between the two neighbouring control
// points. Since *this is assigned last, an early return leaves the curve empty.
KLOVBSpline3D::KLOVBSpline3D(const KLOVPolygonWeight3D& points, const KLOVPolygonWeight3D& tangents,
                             const KLOVDynamicArray<double>& params) {
  const int last = points.size() - 1;
  if (last < 1 || tangents.size() != points.size() || params.Count() != points.size()) return;

  Gk_Partition cubic(3, Gk_Def::FuzzKnot);
  KLOVPolygonWeight3D polygon(1, points[0]);
  for (int i = 0; i < last; ++i) {
    const Gk_Domain span(params[i], params[i + 1], cubic.knotTol());
    if (!check(span.isProper())) return;
    cubic.insert(params[i], i == 0 ? 3 : 2);
    polygon.add(points[i] + tangents[i] * (span.length() / 3.0));
    polygon.add(points[i + 1] - tangents[i + 1] * (span.length() / 3.0));
  }
  cubic.insert(params[last], 3);
  polygon.add(points[last]);
  *this = KLOVBSpline3D(cubic, polygon, polygon.isClosed());
}
