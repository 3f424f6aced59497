#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/KLOVMorph.h"
#include "bspline/KLOVBSplineNetDef3D.h"

namespace klov::fuzz {

/// Turns the fuzzer's bytes into what a damaged file would give a translator. Most values are ordinary, so that deep
/// code is reached; NaN, infinities, zeros, huge and tiny values and counts that disagree are mixed in. When the bytes
/// run out, it goes on with ordinary values.
class DamagedFile {
 public:
  explicit DamagedFile(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

  bool atEnd() const { return _bytes.empty(); }

  /// One of 0 … count − 1, for the harness's own choices.
  int choice(int count) { return byte() % count; }
  bool flag() { return choice(2) == 1; }

  /// Mostly one of 0 … `usual`; sometimes negative or huge.
  int integer(int usual);
  double real();

  /// Mostly in or at the ends of `domain`.
  double parameter(const Gk_Domain& domain);
  KLOVPoint2D parameter(const Gk_Span& span) { return {parameter(span.uDomain()), parameter(span.vDomain())}; }
  Gk_Domain domain(const Gk_Domain& around);
  Gk_Span span(const Gk_Span& around) { return {domain(around.uDomain()), domain(around.vDomain())}; }
  double tolerance();

  template <int N>
  detail::PointOf<N> point() {
    detail::PointOf<N> result;
    for (int i = 0; i < N; ++i) result[i] = real();
    return result;
  }

  KLOVMorph3D morph();
  Gk_LinMap linMap() { return {real(), real()}; }
  Gk_BiLinMap biLinMap() { return {linMap(), linMap(), flag()}; }

  /// Built through the flat-array constructors, which refuse some damage, or from parts, which refuse none.
  template <int N>
  detail::BSplineDefOf<N> curve();
  KLOVBSplineNetDef3D net();

 private:
  struct Direction {
    int degree = 0;
    int count = 0;
    bool periodic = false;
    std::vector<double> values;
    std::vector<int> mults;

    int nBreaks() const { return static_cast<int>(values.size()); }
    Gk_Partition partition() const;
  };

  struct Points {
    std::vector<double> coordinates;
    std::vector<double> weights;

    template <int N>
    detail::WeightPolygonOf<N> polygon(int first, int count) const;
  };

  int byte();
  bool rarely() { return byte() >= 250; }
  Direction direction(int usualDegree, int usualSpans);
  Points points(int count, int dimension);

  std::span<const std::uint8_t> _bytes;
  std::uint32_t _filler = 1;
};

/// What each target defines. Failed checks are expected and silenced; of exceptions only `Gk_Exception` may escape.
void exercise(DamagedFile& file);

}  // namespace klov::fuzz
