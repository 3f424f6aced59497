#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/KLOVMorph.h"
#include "bspline/KLOVBSplineNetDef3D.h"
#include "core/KLOVGeometryExport.h"
#include "polynomial/glib_pp_patch.h"
#include "polynomial/glib_utilities.h"

class GLIB_BS_Surf;
class GLIB_PP_Crv;

/// A piecewise polynomial surface: a grid of power-basis patches whose parameter boxes tile a rectangle, and an end
/// condition for each direction.
///
/// Derivatives are with respect to the normalised parameters of the patch at hand. A slot may lack its patch; repairs
/// and transforms skip it, and whatever needs it fails a check and gives null, false or zeros.
///
/// The surface owns its patches and copies them deeply; any number of threads may read one that none edits. What an
/// operation returns through a pointer is new and the caller's, except for `GetPatch`.
class KLOV_GEOMETRY_API GLIB_PP_Surf {
 public:
  /// One patch for each pair of spans; a rational net is replaced by a polynomial approximation first. A direction is
  /// periodic if the net is, and otherwise open.
  GLIB_PP_Surf(const KLOVBSplineNetDef3D& net);

  /// Takes over the patches, patch (i, j) at i·nV + j, but not the array; then `Make_G0_Continuous()` and
  /// `SetEndCond()`. A count below 1 or a null array is a failed check and gives a surface without patches.
  GLIB_PP_Surf(int nU, int nV, GLIB_PP_Patch* const* patches);

  GLIB_PP_Surf(const GLIB_PP_Surf& other);
  GLIB_PP_Surf& operator=(const GLIB_PP_Surf& other);
  virtual ~GLIB_PP_Surf();

  int NumU() const { return _counts[U]; }
  int NumV() const { return _counts[V]; }

  /// The surface's own patch; a failed check and null outside the grid.
  GLIB_PP_Patch* GetPatch(int i, int j) const;

  /// The patch that serves the parameter: the later one at a joint, the nearest one outside. Cost O(log n).
  int GetUPatchIndex(double u) const { return patchIndex(U, u); }
  int GetVPatchIndex(double v) const { return patchIndex(V, v); }

  GLIB_UVBox GetUVBox() const;

  /// A periodic direction is closed too.
  bool IsUClosed() const { return isClosed(U); }
  bool IsVClosed() const { return isClosed(V); }
  bool IsUPeriodic() const { return _ends[U] == EndCondition::Periodic; }
  bool IsVPeriodic() const { return _ends[V] == EndCondition::Periodic; }

  /// Each is that of the patch which serves (u, v). No direction repeats beyond the parameter box.
  GLIB_Point* Eval(double u, double v) const;
  GLIB_Point EvalNormal(double u, double v) const;
  bool EvalUDeriv(double u, double v, int n, GLIB_Point* derivatives) const;
  bool EvalVDeriv(double u, double v, int n, GLIB_Point* derivatives) const;

  /// Writes the three coordinates of the point. Another dimension, as of a rational patch, is a failed check, and no
  /// more than the first three are written. Returns 0, or 1 if there is no point.
  int Eval(double u, double v, double* point) const;

  /// Writes three coordinates.
  void EvalNormal(double u, double v, double* normal) const;

  /// The curve of constant u, and of constant v; at a joint that of the earlier patches.
  GLIB_PP_Crv* MakeCrvUIsoparam(double u) const { return newIsoCurve(U, u); }
  GLIB_PP_Crv* MakeCrvVIsoparam(double v) const { return newIsoCurve(V, v); }

  /// Moves the end boundaries of each patch onto its later neighbours, where their degrees agree. Returns 0.
  int Make_G0_Continuous();

  /// Decides the end conditions that are still undecided: a direction is closed if its two boundaries lie within
  /// `GLIB_Shared::GetTol()` of each other all along. Then closes the seam of each closed direction exactly, unless it
  /// is periodic.
  void SetEndCond();

  /// The surface over the range as a B-spline of one Bezier piece a patch. A direction that the range covers only in
  /// part is not closed there. A range that is empty or leaves the parameter box is a failed check and gives null.
  GLIB_BS_Surf* GetBsSurf(double uFrom, double vFrom, double uTo, double vTo) const;

  /// `GetBsSurf` as a definition, without the knots that `GLIB_BS_Surf::RemoveAllExtraKnots` finds superfluous; empty
  /// where that is null.
  KLOVBSplineNetDef3D GetGkBsSurf(double uFrom, double vFrom, double uTo, double vTo) const;

  /// The same for the whole surface, with that knot tolerance. `smooth` adds `GLIB_BSNetUtil3::removeDegen`.
  KLOVBSplineNetDef3D GetGkBsSurf(double knotTol, bool smooth) const;

  void apply(const KLOVMorph3D& morph);

  /// Writes the debug file "continuity.txt" in the working directory: the tangents on both sides of each joint between
  /// neighbours in v, at the joint's start.
  void checkContinuity() const;

 private:
  using Direction = GLIB_PP_Patch::Direction;
  static constexpr Direction U = GLIB_PP_Patch::U;
  static constexpr Direction V = GLIB_PP_Patch::V;

  enum class EndCondition { Undecided, Open, Closed, Periodic };

  /// The strips of one direction that a range meets, from `first` on, and the parameters that bound them within it.
  struct Strips {
    int first;
    std::vector<double> breaks;
    bool isWhole;

    int count() const { return static_cast<int>(breaks.size()) - 1; }
  };

  /// Slot `k` of strip `i`, which is a row for u and a column for v.
  GLIB_PP_Patch* slot(Direction d, int i, int k) const;
  const GLIB_PP_Patch* patchAt(double u, double v) const;
  int patchIndex(Direction d, double parameter) const;
  bool isClosed(Direction d) const { return _ends[d] == EndCondition::Closed || _ends[d] == EndCondition::Periodic; }
  bool checkComplete() const;

  int isoStrip(Direction d, double parameter) const;
  GLIB_PP_Crv* newIsoCurve(Direction d, double parameter) const;
  void snapOnto(Direction d, int i, int k, int next);
  bool boundariesMeet(Direction d) const;
  std::optional<Strips> stripsBetween(Direction d, double from, double to) const;
  std::vector<GLIB_PP_Patch> piecesOver(const Strips& rows, const Strips& columns) const;

  std::array<int, 2> _counts{};
  std::vector<std::unique_ptr<GLIB_PP_Patch>> _patches;
  std::array<EndCondition, 2> _ends{};
};
