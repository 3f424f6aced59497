#pragma once

#include <numbers>

/// The tolerances and constants that all geometry shares.
struct Gk_Def {
  static constexpr double FuzzPos = 1e-6;    ///< Compares positions.
  static constexpr double FuzzSnap = 1e-5;   ///< Compares a point with the geometry it is snapped onto.
  static constexpr double FuzzKnot = 1e-10;  ///< Compares knots and parameters.
  static constexpr double FuzzReal = 1e-12;  ///< Compares plain reals and unit vectors.
  static constexpr double KLOVPI = std::numbers::pi;
};

inline constexpr double KLOV2PI = 2.0 * Gk_Def::KLOVPI;
