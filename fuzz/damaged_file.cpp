/*
 * Turns bytes into numbers, and numbers into knots, points and whole curve or net definitions. The
 * function byte is the one source: the simple draws go through it and the larger builders through
 * those, so the order of calls decides what an input means. The highest byte values stand for odd
 * numbers and rare events, and the filler used after the end of the input stays below them. For a
 * curve or net, direction first settles how many points the knots call for, then points fills that
 * many. The fuzzer's entry point hands one such stream to exercise.
 */
#include "damaged_file.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "base/gk_exception.h"

namespace klov::fuzz {

int DamagedFile::byte() {
  if (atEnd()) {
    // Unsigned arithmetic wraps, so this may run forever. From the start value 1 the first result
    // is 15496 % 224 = 40. Results end at 223, below the 240 of real and the 250 of integer and
    // rarely, which keeps odd values out.
    _filler = _filler * 1664525 + 1013904223;
    return static_cast<int>((_filler >> 16) % 224);
  }
  const int value = _bytes.front();
  _bytes = _bytes.subspan(1);
  return value;
}

int DamagedFile::integer(int usual) {
  constexpr int kOdd[] = {-1, -7, 40, 1 << 20, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const int value = byte();
  // Bytes 250 to 255 index the six odd values. Below that, with usual 8, byte 20 gives 20 % 9 = 2;
  // usual must not be -1, which would divide by zero.
  return value >= 250 ? kOdd[value - 250] : value % (usual + 1);
}

double DamagedFile::real() {
  using Limits = std::numeric_limits<double>;
  constexpr double kOdd[] = {
      0.0, 1.0,  1e-300, 1e-13, 1e-9,          1e-6,    Limits::denorm_min(), 1e5,
      1e9, 1e17, 1e154,  1e300, Limits::max(), KLOV2PI, Limits::infinity(),   Limits::quiet_NaN()};
  const int value = byte();
  // Gives -7.5 to 7.4375 in steps of 1/16, which a double holds exactly. The 16 bytes from 240 up
  // match the 16 entries of kOdd, and one more draw sets the sign.
  if (value < 240) return (value - 120) / 16.0;
  return flag() ? -kOdd[value - 240] : kOdd[value - 240];
}

double DamagedFile::parameter(const Gk_Domain& domain) {
  switch (choice(8)) {
    case 0:
      return real();
    case 1:
      return (flag() ? domain.low() : domain.high()) + real() * 1e-11;
    default:
      // 33 choices over 32 reach both ends: 0 is the low end, 16 the middle, 32 the high end.
      return domain.isProper() ? domain.locate(choice(33) / 32.0) : real();
  }
}

Gk_Domain DamagedFile::domain(const Gk_Domain& around) {
  const int kind = choice(16);
  if (kind < 4) return kind == 0 ? Gk_Domain() : around;
  const double a = parameter(around);
  const double b = parameter(around);
  // Kind 4 passes the ends as drawn, so 3 and 1 stay reversed; higher kinds swap them to 1 and 3.
  // A NaN fails the comparison and is passed on either way.
  return kind == 4 || a < b ? Gk_Domain(a, b) : Gk_Domain(b, a);
}

double DamagedFile::tolerance() {
  constexpr double kUsual[] = {1e-6, 1e-3, 0.1};
  return rarely() ? real() : kUsual[choice(std::size(kUsual))];
}

KLOVMorph3D DamagedFile::morph() { return {KLOVAffine3D{point<3>(), real()}, point<3>(), real()}; }

Gk_Partition DamagedFile::Direction::partition() const {
  return {degree, values.data(), nBreaks(), mults.data(), nBreaks(), false, Gk_Def::FuzzKnot};
}

DamagedFile::Direction DamagedFile::direction(int usualDegree, int usualSpans) {
  Direction result;
  // The knots are laid out for p even when a rare draw stores another degree, which is how degree
  // and knots come to disagree.
  const int p = 1 + choice(usualDegree);
  result.degree = rarely() ? integer(usualDegree) : p;
  result.periodic = choice(4) == 0;
  const bool clamped = choice(3) != 0;
  // Unclamped ends have single knots, so 2 * (p - 1) extra breaks make up for the missing
  // multiplicity. For p = 3 and one span, both layouts hold 6 knots: two breaks of 3, or six of 1.
  const int nBreaks = 2 + choice(usualSpans) + (clamped ? 0 : 2 * (p - 1));
  const double unit = rarely() ? real() : 1.0;
  double value = real();
  int knots = 0;
  for (int i = 0; i < nBreaks; ++i) {
    const bool isEnd = i == 0 || i == nBreaks - 1;
    const int usual = clamped && isEnd ? p : 1;
    const int mult = choice(isEnd ? 16 : 4) == 0 ? choice(p + 3) : usual;
    knots += mult;
    // The sum above takes the multiplicity before this rare replacement, so the point count does
    // not follow the damage.
    result.mults.push_back(rarely() ? integer(p) : mult);
    result.values.push_back(value);
    value += rarely() ? real() : unit * (1 + choice(8)) / 4;
  }
  // A clamped cubic of one span has 6 knots and gets 6 - 3 + 1 = 4 points. The rare shift is -2 to
  // 2, and the floor of 0 keeps the count usable as a size.
  result.count = std::max(0, knots - p + 1 + (rarely() ? choice(5) - 2 : 0));
  return result;
}

DamagedFile::Points DamagedFile::points(int count, int dimension) {
  Points result;
  const bool rational = choice(3) == 0;
  const double unit = rarely() ? real() : 1.0;
  // Points that all coincide make a curve or a net one place, without tangents or a normal.
  const bool atOnePlace = choice(16) == 0;
  // Odd values come a few at a time: at every sixteenth coordinate no net would be left without NaN.
  for (int i = 0; i < count; ++i) {
    const bool repeats = i > 0 && (atOnePlace || choice(8) == 0);
    // A repeated point copies the first one or its neighbour, which closes a curve or doubles a
    // point. Without a repeat the index is not used; at i = 0 it would be -1.
    const int source = repeats && (atOnePlace || flag()) ? 0 : i - 1;
    for (int c = 0; c < dimension; ++c) {
      result.coordinates.push_back(repeats ? result.coordinates[source * dimension + c] : unit * (byte() - 128) / 16);
    }
    result.weights.push_back(rational ? (1 + choice(16)) / 8.0 : 1.0);
  }
  // Each further round has one chance in eight. The check on count keeps the remainder below from
  // dividing by zero.
  while (count > 0 && choice(8) == 0) {
    std::vector<double>& numbers = flag() ? result.weights : result.coordinates;
    const double odd = real();
    numbers[byte() % numbers.size()] = odd;
  }
  return result;
}

template <int N>
detail::WeightPolygonOf<N> DamagedFile::Points::polygon(int first, int count) const {
  detail::WeightPolygonOf<N> result;
  for (int i = first; i < first + count; ++i) {
    detail::PointOf<N> position;
    for (int c = 0; c < N; ++c) position[c] = coordinates[i * N + c];
    result.add(detail::WeightPointOf<N>(position, weights[i], true));
  }
  return result;
}

template <int N>
detail::BSplineDefOf<N> DamagedFile::curve() {
  const Direction t = direction(7, 6);
  const Points data = points(t.count, N);
  if (flag()) return {t.partition(), data.polygon<N>(0, t.count), t.periodic};
  return {t.degree,        t.count,        data.coordinates.data(), t.nBreaks(),
          t.values.data(), t.mults.data(), data.weights.data(),     t.periodic};
}

// The template's body is in this source file, so other files can link only to the dimensions
// instantiated here.
template KLOVBSplineDef2D DamagedFile::curve<2>();
template KLOVBSplineDef3D DamagedFile::curve<3>();

KLOVBSplineNetDef3D DamagedFile::net() {
  const Direction u = direction(4, 3);
  const Direction v = direction(4, 3);
  const Points data = points(u.count * v.count, 3);
  if (flag()) {
    KLOVPolynetWeightPoint3D rows;
    // Points lie row by row in u: with v.count = 4, row 2 starts at point 8.
    for (int i = 0; i < u.count; ++i) rows.add(data.polygon<3>(i * v.count, v.count));
    // Leaves one row shorter than the others. The check on the count keeps choice from dividing by
    // zero.
    if (rarely() && u.count > 0) rows[choice(u.count)].endShrink(1);
    return {u.partition(), v.partition(), rows, u.periodic, v.periodic};
  }
  return {u.degree,    v.degree,        u.count,        v.count,     data.coordinates.data(), data.weights.data(),
          u.nBreaks(), u.values.data(), u.mults.data(), v.nBreaks(), v.values.data(),         v.mults.data(),
          u.periodic,  v.periodic,      flag()};
}

}  // namespace klov::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Gk_ErrMgr::setHandler([](const KLOVReport&) {});
  klov::fuzz::DamagedFile file({data, size});
  // Holds a view of the fuzzer's buffer, not a copy, so it must not outlive this call.
  try {
    klov::fuzz::exercise(file);
  } catch (const Gk_Exception&) {
  }
  return 0;
}
