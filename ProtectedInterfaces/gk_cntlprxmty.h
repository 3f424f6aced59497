#pragma once

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "base/KLOVPoint.h"
#include "base/gk_def.h"
#include "base/gk_errmgr.h"
#include "base/gk_func.h"
#include "bspline/KLOVPolygonUtil.h"
#include "bspline/editing/KLOVBSplineNetPoint3D.h"

class Gk_Flat3;

/// Finds the place on a control net that is nearest to a point, and from it parameters from which to invert the point.
///
/// The search is one pass over the rows and then at most four triangles. The object shares the arrays of the net, which
/// must be well formed, and writes nothing, so threads may share it.
template <class Net = KLOVBSplineNetPoint3D>
class Gk_CntlPrxmty {
 public:
  /// A place at `ratioU` from row `indexU` to the next, and at `ratioV` from column `indexV` to the next.
  struct Location {
    double ratioU = 0.0;
    double ratioV = 0.0;
    int indexU = 0;
    int indexV = 0;
    double distance = std::numeric_limits<float>::max();
  };

  /// The foot a + s·(b − a) + t·(d − a) of a point, with s and t clamped to [0, 1].
  struct Foot {
    double s;
    double t;
    double distance;
  };

  Gk_CntlPrxmty(const Net& net, const KLOVPoint3D& point) : _net(net), _point(point) {}

  /// There are no derivatives at a place on the net: a frame is a failed check and stays as it is.
  KLOVPoint2D startParameter(const Gk_Flat3* frame = nullptr) const {
    klov::detail::check(frame == nullptr);
    const Location place = findLocation();
    return {_net.uKnots().guessKnotCPData(place.indexU, place.ratioU),
            _net.vKnots().guessKnotCPData(place.indexV, place.ratioV)};
  }

  Location findLocation() const {
    const bool onlyPoles =
        (_net.uPole() == Net::BothPoles && _net.uSize() == 2) || (_net.vPole() == Net::BothPoles && _net.vSize() == 2);
    return onlyPoles ? Location() : refine(searchRows());
  }

  /// Nothing for a triangle without area.
  static std::optional<Foot> project(const KLOVPoint3D& a, const KLOVPoint3D& b, const KLOVPoint3D& d,
                                     const KLOVPoint3D& p) {
    const KLOVPoint3D e1 = b - a;
    const KLOVPoint3D e2 = d - a;
    const KLOVPoint3D w = p - a;
    const double det = (e2 * e2) * (e1 * e1) - (e1 * e2) * (e1 * e2);
    if (!(0.5 * KLOVPoint3D::VectorProduct(e1, e2).Length() > Gk_Def::FuzzReal) || det == 0.0) return std::nullopt;
    const double s = std::clamp(((w * e1) * (e2 * e2) - (w * e2) * (e1 * e2)) / det, 0.0, 1.0);
    const double t = std::clamp(((w * e2) * (e1 * e1) - (w * e1) * (e1 * e2)) / det, 0.0, 1.0);
    return Foot{s, t, (w - e1 * s - e2 * t).Length()};
  }

 private:
  Location searchRows() const {
    const int first = _net.uPole() == Net::FirstPole ? 1 : 0;
    const int stop = _net.uSize() - (_net.uPole() == Net::LastPole ? 1 : 0);
    std::optional<Location> best;
    for (int i = first; i < stop; ++i) {
      Location place;
      place.indexU = i;
      place.indexV = KLOVTPolygonUtil3D(_net.controlNet()[i]).findLocation(_point, &place.ratioV, &place.distance);
      if (place.indexV >= 0 && (!best || place.distance < best->distance)) best = place;
    }
    return best.value_or(Location());
  }

  /// The nearest place on the triangles around the control point at which `onRow` starts.
  Location refine(const Location& onRow) const {
    const int i = onRow.indexU;
    const int j = onRow.indexV;
    // A triangle with a side in a collapsed column has no area, so it is spanned from the next column instead.
    const bool atFirstPole = j == 0 && (_net.vPole() & Net::FirstPole) != 0;
    const bool atLastPole = j == _net.vSize() - 1 && (_net.vPole() & Net::LastPole) != 0;
    const int column = atFirstPole ? j + 1 : atLastPole ? j - 1 : j;

    std::optional<Location> best;
    for (const int otherRow : {i - 1, i + 1}) {
      for (const int otherColumn : {column - 1, column + 1}) {
        if (column != j && otherColumn != j) continue;
        const std::optional<Location> place = onTriangle(i, otherRow, column, otherColumn);
        if (place && (!best || place->distance < best->distance)) best = place;
      }
    }
    return correctedForWeights(best.value_or(onRow), i, j);
  }

  std::optional<Location> onTriangle(int row, int otherRow, int column, int otherColumn) const {
    if (Gk_Func::notInRange(0, otherRow, _net.uSize() - 1) || Gk_Func::notInRange(0, otherColumn, _net.vSize() - 1)) {
      return std::nullopt;
    }
    const auto position = [this](int i, int j) { return _net.controlPoint(i, j).GetCoords(); };
    const std::optional<Foot> foot =
        project(position(row, column), position(otherRow, column), position(row, otherColumn), _point);
    if (!foot) return std::nullopt;
    return Location{otherRow < row ? 1.0 - foot->s : foot->s, otherColumn < column ? 1.0 - foot->t : foot->t,
                    std::min(row, otherRow), std::min(column, otherColumn), foot->distance};
  }

  /// Turns ratios of length into ratios of the parameter, by the weights of column `j` and of row `i`.
  Location correctedForWeights(Location place, int i, int j) const {
    const auto weight = [this](int row, int column) { return _net.controlPoint(row, column).GetWeight(); };
    if (place.indexU < _net.uSize() - 1) {
      place.ratioU = Gk_Func::projectConvexRatio(place.ratioU, weight(place.indexU, j), weight(place.indexU + 1, j));
    }
    if (place.indexV < _net.vSize() - 1) {
      place.ratioV = Gk_Func::projectConvexRatio(place.ratioV, weight(i, place.indexV), weight(i, place.indexV + 1));
    }
    return place;
  }

  Net _net;
  KLOVPoint3D _point;
};
