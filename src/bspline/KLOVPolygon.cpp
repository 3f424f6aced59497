// The algebra of polygons and of nets, which is the same with rows for points.

#include "bspline/KLOVPolygon.h"

#include <algorithm>
#include <limits>

#include "base/gk_def.h"
#include "bspline/KLOVPolygonNet.h"

using klov::detail::check;

namespace {

// The names handed to `check` along with a condition, one for each kind of list.
constexpr const char* kPolygonSource = "KLOVPolygon";
constexpr const char* kNetSource = "KLOVPolygonNet";
constexpr const char* kWeightPolygonSource = "KLOVPolygonWeight3D";

// Giving element access one name for both kinds of list is what lets the templates below serve
// points and rows alike. The non-const forms return references, so an edit made through them lands
// in the list itself.
KLOVPoint& at(KLOVPolygon& polygon, int i) { return polygon.GetPoint(i); }
const KLOVPoint& at(const KLOVPolygon& polygon, int i) { return polygon.GetPoint(i); }
KLOVPolygon& at(KLOVPolygonNet& net, int i) { return net.GetPolygon(i); }
const KLOVPolygon& at(const KLOVPolygonNet& net, int i) { return net.GetPolygon(i); }

/// Gives a newly grown element the value of `source`.
void fill(KLOVPoint& fresh, const KLOVPoint& source) { fresh = source; }
// Points are appended, so `fresh` has to be empty, as a row just made by growing is. Copying point
// by point also leaves the two rows with separate storage.
void fill(KLOVPolygon& fresh, const KLOVPolygon& source) {
  for (int j = 0; j < source.size(); ++j) fresh.add(source.GetPoint(j));
}

/// Calls `edit(element, i)` on the first `count` elements, as far as the list has them.
template <class List, class Edit>
List& editFirst(List& list, int count, Edit edit) {
  // The bound is the shorter of the two, so `edit` may use `i` on a second operand of `count`
  // elements without running past either end.
  for (int i = 0; i < std::min(count, list.size()); ++i) edit(at(list, i), i);
  return list;
}

template <class List>
int countOfFactors(const List& list, const KLOVDynamicArray<double>& factors, const char* source) {
  // A mismatch is reported but does not stop the caller: `editFirst` then goes as far as both
  // reach. Four factors for six points scale the first four.
  check(factors.Count() == list.size(), source);
  return factors.Count();
}

template <class List>
bool agree(const List& a, const List& b, double tol) {
  // Lists of different length never agree, whatever the tolerance, while two empty ones do.
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    if (!at(a, i).IsWithinTolerance(at(b, i), tol)) return false;
  }
  return true;
}

template <class List>
bool endsMeet(const List& list) {
  // The size test keeps an empty list from being indexed. A single element is compared with
  // itself.
  return list.size() > 0 && at(list, 0).IsWithinTolerance(at(list, list.size() - 1), Gk_Def::FuzzPos);
}

template <class List>
List& cutBack(List& list, int front, int back) {
  // The back is cut from what the front cut has left. With front 2 and back 1, eight elements keep
  // those at 2 to 6.
  list.frontShrink(front);
  list.endShrink(back);
  return list;
}

// Extends the list by `n` elements at either end, each a copy of the one `shift` places further
// in. A B C with n = 2 and shift = 3 becomes B C A B C A B.
template <class List>
List& unroll(List& list, int n, int shift) {
  // A shift of 0 would copy an element onto itself, and one beyond the size would reach past the
  // old elements into the unfilled ones at the other end. A list that fails is left unchanged, as
  // an empty one always is.
  if (n < 1 || !check(shift >= 1 && shift <= list.size())) return list;
  // Both ends grow, or neither does.
  if (!check(n <= (std::numeric_limits<int>::max() - list.size()) / 2)) return list;
  // Both ends grow before anything is filled, so the old elements now start at index `n` and the
  // indices below are final.
  list.frontGrow(n);
  list.endGrow(n);
  // Working outwards lets a period shorter than n copy from elements that are new themselves.
  for (int i = n - 1; i >= 0; --i) fill(at(list, i), at(list, i + shift));
  for (int i = list.size() - n; i < list.size(); ++i) fill(at(list, i), at(list, i - shift));
  return list;
}

template <class List>
void dumpElements(const List& list, KLOVStreamFormatter& out) {
  for (int i = 0; i < list.size(); ++i) out.line(at(list, i));
}

/// A copy of `a` in which each point has gone through `edit(point, i)`, as far as `count` goes.
template <class Edit>
KLOVPolygonWeight3D editedCopy(const KLOVPolygonWeight3D& a, int count, Edit edit) {
  // The result has the length of `a`, and points beyond `count` stay as they were in it. The edits
  // go to a copy, so neither operand changes.
  check(count == a.size(), kWeightPolygonSource);
  KLOVPolygonWeight3D result = a.Copy();
  for (int i = 0; i < std::min(count, a.size()); ++i) edit(result[i], i);
  return result;
}

}  // namespace

void KLOVPolygon::insert(int, const KLOVPoint&) {}

// Writes the elements only; `ElementList::Dump` puts the name and size before them and calls this
// within its indent.
void KLOVPolygon::Dump(KLOVStreamFormatter& out) const { dumpElements(*this, out); }

// Negates in place and returns the polygon itself, so `-p` changes `p`.
KLOVPolygon& KLOVPolygon::operator-() { return *this *= -1.0; }

void KLOVPolygon::Negate() { *this *= -1.0; }

KLOVPolygon& KLOVPolygon::operator*=(double factor) {
  return editFirst(*this, size(), [&](KLOVPoint& point, int) { point.Multiply(factor); });
}

KLOVPolygon& KLOVPolygon::operator/=(double divisor) {
  return editFirst(*this, size(), [&](KLOVPoint& point, int) { point.Divide(divisor); });
}

KLOVPolygon& KLOVPolygon::operator*=(const KLOVDynamicArray<double>& factors) {
  return editFirst(*this, countOfFactors(*this, factors, kPolygonSource),
                   [&](KLOVPoint& point, int i) { point.Multiply(factors[i]); });
}

KLOVPolygon& KLOVPolygon::operator/=(const KLOVDynamicArray<double>& divisors) {
  return editFirst(*this, countOfFactors(*this, divisors, kPolygonSource),
                   [&](KLOVPoint& point, int i) { point.Divide(divisors[i]); });
}

// Unlike the factor lists, a difference in length is not reported: adding three points to five
// changes the first three.
KLOVPolygon& KLOVPolygon::operator+=(const KLOVPolygon& other) {
  return editFirst(*this, other.size(), [&](KLOVPoint& point, int i) { point.Add(other.GetPoint(i)); });
}

KLOVPolygon& KLOVPolygon::operator-=(const KLOVPolygon& other) {
  return editFirst(*this, other.size(), [&](KLOVPoint& point, int i) { point.Substract(other.GetPoint(i)); });
}

bool KLOVPolygon::IsWithinTolerance(const KLOVPolygon& other, double tol) const { return agree(*this, other, tol); }

bool KLOVPolygon::isClosed() const { return endsMeet(*this); }

// With `n` for both counts this takes off what `makePeriodic` added.
KLOVPolygon& KLOVPolygon::makeOpen(int front, int back) { return cutBack(*this, front, back); }

KLOVPolygon& KLOVPolygon::makePeriodic(int n, int shift) { return unroll(*this, n, shift); }

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPolygon& polygon) {
  polygon.Dump(out);
  return out;
}

KLOVPolygonWeight3D operator*(const KLOVPolygonWeight3D& polygon, double factor) {
  return editedCopy(polygon, polygon.size(), [&](KLOVWeightPoint3D& point, int) { point *= factor; });
}

KLOVPolygonWeight3D operator*(double factor, const KLOVPolygonWeight3D& polygon) { return polygon * factor; }

KLOVPolygonWeight3D operator/(const KLOVPolygonWeight3D& polygon, double divisor) {
  return editedCopy(polygon, polygon.size(), [&](KLOVWeightPoint3D& point, int) { point /= divisor; });
}

KLOVPolygonWeight3D operator+(const KLOVPolygonWeight3D& a, const KLOVPolygonWeight3D& b) {
  return editedCopy(a, b.size(), [&](KLOVWeightPoint3D& point, int i) { point += b[i]; });
}

KLOVPolygonWeight3D operator-(const KLOVPolygonWeight3D& a, const KLOVPolygonWeight3D& b) {
  return editedCopy(a, b.size(), [&](KLOVWeightPoint3D& point, int i) { point -= b[i]; });
}

void KLOVPolygonNet::Dump(KLOVStreamFormatter& out) const { dumpElements(*this, out); }

KLOVPolygonNet& KLOVPolygonNet::operator-() { return *this *= -1.0; }

void KLOVPolygonNet::Negate() { *this *= -1.0; }

// Each row scales its own points. Rows that share their points would be scaled once for every row
// holding them, so such a net needs `Detach` first.
KLOVPolygonNet& KLOVPolygonNet::operator*=(double factor) {
  return editFirst(*this, size(), [&](KLOVPolygon& row, int) { row *= factor; });
}

KLOVPolygonNet& KLOVPolygonNet::operator/=(double divisor) {
  return editFirst(*this, size(), [&](KLOVPolygon& row, int) { row /= divisor; });
}

// One factor per row: factors 1 and 2 on a net of two rows double every point of the second.
KLOVPolygonNet& KLOVPolygonNet::operator*=(const KLOVDynamicArray<double>& factors) {
  return editFirst(*this, countOfFactors(*this, factors, kNetSource),
                   [&](KLOVPolygon& row, int i) { row *= factors[i]; });
}

KLOVPolygonNet& KLOVPolygonNet::operator/=(const KLOVDynamicArray<double>& divisors) {
  return editFirst(*this, countOfFactors(*this, divisors, kNetSource),
                   [&](KLOVPolygon& row, int i) { row /= divisors[i]; });
}

// Lengths are matched twice, by rows here and then by points within each pair of rows.
KLOVPolygonNet& KLOVPolygonNet::operator+=(const KLOVPolygonNet& other) {
  return editFirst(*this, other.size(), [&](KLOVPolygon& row, int i) { row += other.GetPolygon(i); });
}

KLOVPolygonNet& KLOVPolygonNet::operator-=(const KLOVPolygonNet& other) {
  return editFirst(*this, other.size(), [&](KLOVPolygon& row, int i) { row -= other.GetPolygon(i); });
}

bool KLOVPolygonNet::IsWithinTolerance(const KLOVPolygonNet& other, double tol) const {
  return agree(*this, other, tol);
}

// Compares the first row with the last, and so says nothing about whether the columns at the two
// edges meet.
bool KLOVPolygonNet::isClosed() const { return endsMeet(*this); }

KLOVPolygonNet& KLOVPolygonNet::makeOpen(int front, int back) { return cutBack(*this, front, back); }

KLOVPolygonNet& KLOVPolygonNet::makePeriodic(int n, int shift) { return unroll(*this, n, shift); }

KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const KLOVPolygonNet& net) {
  net.Dump(out);
  return out;
}

KLOVPolynetWeightPoint3D::KLOVPolynetWeightPoint3D(int rows, int columns, const KLOVWeightPoint3D& fill) {
  array().Reserve(rows);
  // A new row is built on each turn because copies of one row would share its points, and an edit
  // to one would show in all.
  for (int i = 0; i < rows; ++i) add(KLOVPolygonWeight3D(columns, fill));
}

KLOVPolynetWeightPoint3D KLOVPolynetWeightPoint3D::transpose() const {
  KLOVPolynetWeightPoint3D result;
  // Columns have one common length only in a rectangular net; otherwise the result is empty.
  if (!check(isRectangular(), kNetSource)) return result;
  result.array().Reserve(columnCount());
  // Column j becomes row j, so a net of 2 rows and 3 columns gives 3 rows of 2 points.
  for (int j = 0; j < columnCount(); ++j) result.add(column(j));
  return result;
}
