#pragma once

// The coefficient algebra of arcs and patches; internal to the library.
//
// A polynomial a₀ + a₁s + … + aₙsⁿ is a flat array with `dim` values a power, lowest power first; its size tells the
// degree. A patch needs nothing more: each of its rows is such an array in u, and its whole array is a polynomial in v
// whose `dim` is the length of a row. With `dim` below 1 every function does nothing.

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "base/KLOVMorph.h"

namespace klov::detail {

/// The product of `factors`; nothing if one is negative or no int holds the product.
std::optional<int> valueCount(std::initializer_list<long long> factors);

/// Coefficients from up to four arrays of `count` values, one a coordinate.
struct Interleaved {
  int dim;                     ///< Up to the last array that is not null.
  bool isComplete;             ///< False if an array before that one is null; its coordinate is 0.
  std::vector<double> coeffs;  ///< `count`·`dim` values.
};
Interleaved interleave(int count, const double* x, const double* y, const double* z, const double* w);

/// Coordinate `d` of each of `count` coefficients in a new array (`delete[]`); zeros if there is no such coordinate.
double* newCoordinateArray(std::span<const double> coeffs, int dim, int count, int d);

/// Writes the derivative of the given order at `s` to the `dim` values of `result`; order 0 is the value.
void evalPower(std::span<const double> coeffs, int dim, double s, int order, std::span<double> result);

/// Turns Bezier control points over [0, 1] into coefficients, in place.
void bezierToPower(std::span<double> values, int dim);

/// The Bezier control points over [0, 1], of `degree` if that is above the polynomial's own.
std::vector<double> powerToBezier(std::span<const double> coeffs, int dim, int degree);

/// p(s) becomes p(factor·s).
void scalePower(std::span<double> coeffs, int dim, double factor);

/// p(s) becomes p(from + (to − from)·s), so that [0, 1] traces what [from, to] did. (1, 0) reverses.
void reparameterizePower(std::span<double> coeffs, int dim, double from, double to);

/// Moves p(1) by the `dim` values of `shift` and keeps p(0); each power takes a share in proportion to its exponent.
void shiftPowerEnd(std::span<double> coeffs, int dim, std::span<const double> shift);

/// Transforms the first three coordinates, or as many as there are before the weight of a rational piece. Here `dim`
/// is the size of one coefficient for a patch too, and the constant term comes first. A transform that is not finite is
/// a failed check of `source` and changes nothing.
void transformPower(std::span<double> coeffs, int dim, bool rational, const KLOVMorph3D& morph, const char* source);

/// ∫ y dx from 0 to `s`, where x and y are the first two coordinates; 0 if there are fewer.
double integrateYdX(std::span<const double> coeffs, int dim, double s);

}  // namespace klov::detail
