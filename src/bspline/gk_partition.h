#pragma once

#include <span>

#include "base/KLOVStreamFormatter.h"
#include "base/gk_def.h"
#include "base/gk_domain.h"
#include "base/gk_func.h"
#include "base/gk_linmap.h"
#include "core/KLOVDynamicArray.h"
#include "core/KLOVGeometryExport.h"

/// A distinct knot value and the number of knots at it.
class Gk_BreakPt {
 public:
  Gk_BreakPt() = default;
  Gk_BreakPt(double value, int mult) : value(value), mult(mult) {}

  /// Whether this value lies below the other's by more than `tol`.
  bool IsLess(const Gk_BreakPt& other, double tol) const {
    return !Gk_Func::equal(value, other.value, tol) && value < other.value;
  }

  double value = 0.0;
  int mult = 0;

 private:
  bool operator==(const Gk_BreakPt&) const { return false; }
};

/// The knot vector of a B-spline, kept as distinct values with multiplicities.
///
/// The first and last knot of the full vector are not stored, so a clamped end has multiplicity `degree()`:
///
///     full vector   0 0 0 0 0.5 1 1 1 1   (cubic, five control points)
///     breakpoints   (0, 3) (0.5, 1) (1, 3)
///
/// A *knot index* counts the stored knots one by one. Copies share their breakpoints and see each other's edits;
/// `Copy()` gives an independent partition. Const operations write nothing, so threads may share them.
class KLOV_GEOMETRY_API Gk_Partition {
 public:
  /// A breakpoint together with the running count that makes knot indices cheap.
  struct Break : Gk_BreakPt {
    int lastKnot = -1;  ///< The knot index of the breakpoint's last knot.
  };

  explicit Gk_Partition(int degree = 0, double knotTol = Gk_Def::FuzzKnot);

  /// From ascending values and their multiplicities; `dropEnds` says that they describe the full vector. A value that
  /// is listed twice in a row is one breakpoint.
  ///
  /// Counts that differ are a failed check, and the shorter one is used. Null arrays, negative multiplicities and
  /// values that decrease or are not finite are a failed check that leaves the partition empty.
  Gk_Partition(int degree, const double* values, int nValues, const int* mults, int nMults, bool dropEnds,
               double knotTol);

  /// From a flat sequence, in which knots within `Gk_Def::FuzzKnot` times its extent of each other are one breakpoint.
  /// Bad knots leave the partition empty, as above.
  Gk_Partition(int degree, const double* knots, int nKnots, bool dropEnds, double knotTol);

  /// The knots of one Bézier span: both ends of `domain`, inserted `degree` times. Ends that coincide or are not finite
  /// make fewer than two breakpoints.
  static Gk_Partition oneSpan(int degree, const Gk_Domain& domain);

  [[nodiscard]] Gk_Partition Copy() const;

  /// Takes breakpoints of its own if they are shared, so that an edit reaches no other holder.
  void Detach() { _breaks.Detach(); }
  bool SharesWith(const Gk_Partition& other) const { return _breaks.SharesWith(other._breaks); }

  int degree() const { return _degree; }
  double knotTol() const { return _knotTol; }
  void setKnotTol(double knotTol) { _knotTol = knotTol; }

  int n_brk() const { return _breaks.Count(); }
  int n_knots() const { return n_brk() == 0 ? 0 : _breaks.end()[-1].lastKnot + 1; }

  /// How many control points go with these knots.
  int n_points() const { return n_knots() - _degree + 1; }

  /// All breakpoints, until the next edit.
  std::span<const Break> breaks() const { return _breaks.elements(); }

  /// The value of breakpoint `i`; 0 if there is no such breakpoint.
  double brk(int i) const { return hasBreak(i) ? _breaks.data()[i].value : 0.0; }
  int mltp(int i) const { return _breaks[i].mult; }

  /// A degree other than 0 and at least *three* breakpoints; a single span does not count.
  bool isValid() const { return _degree != 0 && n_brk() > 2; }

  /// Whether a B-spline of `count` control points can be evaluated over these knots: the counts match, and the domain
  /// has a length, however short. Knots that all coincide leave no span, nor a derivative.
  bool supports(int count) const {
    return _degree >= 1 && count > _degree && count == n_points() && domain().length() > 0.0;
  }

  /// False if a multiplicity exceeds the degree.
  bool HasValidKnotMultiplicities() const;

  /// The first and the last breakpoint of the domain; −1 and `n_brk()` for a degree below 1.
  int begin() const;
  int end() const;

  bool isClamped(bool atStart) const;
  Gk_Domain domain() const { return {brk(begin()), brk(end()), _knotTol}; }

  /// The knot index of the last knot of breakpoint `i`; −1 for a negative `i`.
  int knotIndex(int i) const { return i < 0 ? -1 : _breaks[i].lastKnot; }

  /// The breakpoint that holds knot `k`: −1 before the first knot, the last one beyond the end. `offset`, if not null,
  /// receives `k` less that breakpoint's `knotIndex`. Costs O(log n).
  int breakIndex(int k, int* offset = nullptr) const;

  /// The value of knot `k`, read through `breakIndex`.
  double knot(int k) const { return brk(breakIndex(k)); }

  /// The breakpoint that holds the knot `j` places after the last knot of breakpoint `i`, and its value.
  int jthKnotIndexFromIthBreakPoint(int i, int j) const;
  double jthKnotValueFromIthBreakPoint(int i, int j) const { return brk(jthKnotIndexFromIthBreakPoint(i, j)); }

  /// The parameter that belongs to ratio `t` along leg `i` of the control polygon: a blend of Greville abscissae.
  double guessKnotCPData(int i, double t) const;

  /// The knot whose insertion puts a control point at ratio `t` along leg `i`.
  double knotToInsert(int i, double t) const;

  /// The stored knots one by one; if `full`, with the first and the last once more.
  KLOVDynamicArray<double> knotList(bool full) const;
  KLOVDynamicArray<float> fKnotList(bool full) const;

  /// The breakpoints as two new arrays. `withEnds` adds the full vector's end knots; a `periodic` sequence is always
  /// continued by one knot at each end.
  void breakMultList(KLOVDynamicArray<double>& values, KLOVDynamicArray<int>& mults, bool periodic,
                     bool withEnds) const;

  /// The differences between consecutive stored knots.
  KLOVDynamicArray<double> knotIntrvls(bool periodic) const;

  /// Whether a breakpoint lies within `knotTol()` of `t`. `index`, if not null, receives the nearest such breakpoint,
  /// or else the place where `t` would be inserted. Costs O(log n).
  bool find(double t, int* index) const;

  /// The left breakpoint of the span that serves `t`, from `begin()` to `end()` − 1. A parameter within `knotTol()` of
  /// a breakpoint belongs to the span that starts there. Costs O(log n).
  int findSpan(double t) const;

  /// As `find`, and moves the breakpoint that it finds onto `t`.
  bool bsearch(double t, int* index);

  /// Adds `mult` knots at `t` and returns their breakpoint's index. A breakpoint within `knotTol()` of `t` takes them
  /// and moves onto `t`. Appending costs O(log n). A `t` that is not finite is a failed check and gives −1.
  int insert(double t, int mult);

  /// Adds `r`, which may be negative, to the multiplicity of breakpoint `i` and returns the new multiplicity. Costs
  /// O(n − i), so edit many breakpoints through `assign`.
  int raiseMltp(int i, int r);

  /// Removes breakpoint `i` if there is one. Always true.
  bool remove(int i);

  /// Replaces all breakpoints, for every holder, by the given ones in their order. Costs O(n).
  void assign(std::span<const Gk_BreakPt> breakpoints);

  /// Takes in the breakpoints of `other`; where two meet, the larger multiplicity holds.
  void merge(const Gk_Partition& other);

  /// Raises the degree and every multiplicity by one.
  void raiseDegree();

  /// Keeps only the knots that the domain [a, b] needs and writes how many went at each end.
  Gk_Partition& makeOpen(double a, double b, int* nFront, int* nEnd, int work = 0);

  /// Continues a periodic sequence with `shift` knots a period by `degree()` knots at each end. Knots beyond the range
  /// of numbers are a failed check and change nothing.
  Gk_Partition& makePeriodic(int shift);

  /// This partition if it has `n` breakpoints; else a new one whose spans are divided evenly by breakpoints of
  /// multiplicity 0, each into n / `n_brk()` + 1 parts.
  Gk_Partition ensureNumBreaks(int n) const;

  /// Maps the values and scales the tolerance. A reversing map, or one that would round two breakpoints onto one
  /// value, is a failed check and changes nothing: `reverse()` first, then apply the negated map.
  void apply(const Gk_LinMap& map);

  /// Maps the domain onto `target`.
  void reparametrize(const Gk_Domain& target);

  /// Negates the values and restores their order: the domain [a, b] becomes [−b, −a].
  void reverse();

 private:
  bool hasBreak(int i) const { return klov::detail::isIndex(i, n_brk()); }
  bool checkRoomFor(long long moreKnots) const;
  void append(double value, int mult);
  void recountFrom(int i);
  int keepDegreeKnots(int from, int step);

  KLOVDynamicArray<Break> _breaks;
  int _degree;
  double _knotTol;
};

KLOV_GEOMETRY_API KLOVStreamFormatter& operator<<(KLOVStreamFormatter& out, const Gk_Partition& partition);

namespace klov::detail {

/// Whether `map` takes the breakpoints to finite values, no two of them rounded onto one.
bool keepsBreaksApart(const Gk_Partition& knots, const Gk_LinMap& map);

}  // namespace klov::detail
