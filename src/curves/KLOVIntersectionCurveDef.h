#pragma once

#include <optional>
#include <vector>

#include "base/KLOVPoint.h"
#include "base/KLOVVector.h"
#include "core/KLOVGeometryExport.h"
#include "core/KLOVHandle.h"

class Gk_Surface3;
using Gk_Surface3Handle = KLOVHandle<Gk_Surface3>;

/// One sample of an intersection curve: a position, perhaps with a parameter and a tangent. Copies are independent.
class KLOV_GEOMETRY_API KLOVIntersectionCurvePoint {
 public:
  KLOVIntersectionCurvePoint() = default;

  /// Copies what `param` and `tangent` point to; either may be null.
  KLOVIntersectionCurvePoint(const KLOVPoint3D& position, const double* param, const KLOVVector* tangent);

  const KLOVPoint3D& GetPosition() const { return _position; }

  /// Null where the sample has none; otherwise the sample's own, which lives as long as it does.
  double* GetParam() const { return _param ? &*_param : nullptr; }
  KLOVVector* GetTangent() const { return _tangent ? &*_tangent : nullptr; }

 private:
  KLOVPoint3D _position;
  mutable std::optional<double> _param;
  mutable std::optional<KLOVVector> _tangent;
};

/// One end of an intersection curve: its type, and perhaps a point. Copies are independent.
class KLOV_GEOMETRY_API KLOVIntersectionCurveLimit {
 public:
  static constexpr char kPlain = 'L';     ///< The samples just stop.
  static constexpr char kLoop = 'H';      ///< At both ends: the curve runs back into itself.
  static constexpr char kTerminal = 'T';  ///< The curve ends in the limit's point, beyond its samples.

  KLOVIntersectionCurveLimit() = default;

  /// Copies `*point`, if there is one. The second argument is not read.
  KLOVIntersectionCurveLimit(char type, const KLOVIntersectionCurvePoint&, const KLOVIntersectionCurvePoint* point);

  char GetType() const { return _type; }
  void SetType(char type) { _type = type; }

  /// The limit's own point, or null.
  KLOVIntersectionCurvePoint* GetPoint() const { return _point ? &*_point : nullptr; }

  /// Copies `*point`; null changes nothing.
  void SetPoint(const KLOVIntersectionCurvePoint* point);

 private:
  char _type = kPlain;
  mutable std::optional<KLOVIntersectionCurvePoint> _point;
};

/// The curve in which two surfaces meet, known by samples and limits. It is a record that a translator fills in and
/// reads back; nothing here evaluates it.
///
/// A copy has points and limits of its own and shares the surfaces. Any number of threads may read one record.
class KLOV_GEOMETRY_API KLOVIntersectionCurveDef3D {
 public:
  void AddPoint(const KLOVIntersectionCurvePoint& point) { _points.push_back(point); }
  int GetNumPoints() const { return static_cast<int>(_points.size()); }

  /// An index outside the samples reports a failed check and gives a default point.
  KLOVIntersectionCurvePoint GetPointAt(int i) const;

  const KLOVIntersectionCurveLimit& GetStartLimit() const { return _start; }
  const KLOVIntersectionCurveLimit& GetEndLimit() const { return _end; }
  void SetStartLimit(const KLOVIntersectionCurveLimit& limit) { _start = limit; }
  void SetEndLimit(const KLOVIntersectionCurveLimit& limit) { _end = limit; }

  void GetLeftSurface(Gk_Surface3Handle& surface) const { surface = _left; }
  void GetRightSurface(Gk_Surface3Handle& surface) const { surface = _right; }
  void GetFirstHelperSurface(Gk_Surface3Handle& surface) const { surface = _firstHelper; }
  void GetSecondHelperSurface(Gk_Surface3Handle& surface) const { surface = _secondHelper; }
  void SetLeftSurface(const Gk_Surface3Handle& surface) { _left = surface; }
  void SetRightSurface(const Gk_Surface3Handle& surface) { _right = surface; }
  void SetFirstHelperSurface(const Gk_Surface3Handle& surface) { _firstHelper = surface; }
  void SetSecondHelperSurface(const Gk_Surface3Handle& surface) { _secondHelper = surface; }

  void GetLeftSurfaceOrientation(short& orientation) const { orientation = _leftOrientation; }
  void GetRightSurfaceOrientation(short& orientation) const { orientation = _rightOrientation; }
  void SetLeftSurfaceOrientation(short orientation) { _leftOrientation = orientation; }
  void SetRightSurfaceOrientation(short orientation) { _rightOrientation = orientation; }

  /// Two numbers that the record only keeps; 1 and 0 at first.
  void GetParamInfo(double& first, double& second) const;
  void SetParamInfo(double first, double second);

  /// −1 until they are set.
  void GetStartEndPointsTolerance(double& start, double& end) const;
  void SetStartEndPointsTolerance(double start, double end);

  /// −1 until they are set.
  void GetBlendIndex(int& index) const { index = _blendIndex; }
  void GetBlendBoundIndex(int& index) const { index = _blendBoundIndex; }
  void SetBlendIndex(int index) { _blendIndex = index; }
  void SetBlendBoundIndex(int index) { _blendBoundIndex = index; }

  void GetCurveSense(bool& sense) const { sense = _curveSense; }
  void GetSpineCurveSense(bool& sense) const { sense = _spineCurveSense; }
  void SetCurveSense(bool sense) { _curveSense = sense; }
  void SetSpineCurveSense(bool sense) { _spineCurveSense = sense; }

  /// Whether both limits are `kLoop`, or both are `kTerminal` at exactly the same position.
  bool IsClosed() const;

  /// Whether the curve is closed and its first and last sample carry equal tangents.
  bool IsPeriodic() const;

 private:
  std::vector<KLOVIntersectionCurvePoint> _points;
  KLOVIntersectionCurveLimit _start;
  KLOVIntersectionCurveLimit _end;
  Gk_Surface3Handle _left;
  Gk_Surface3Handle _right;
  Gk_Surface3Handle _firstHelper;
  Gk_Surface3Handle _secondHelper;
  double _firstParamInfo = 1.0;
  double _secondParamInfo = 0.0;
  double _startTolerance = -1.0;
  double _endTolerance = -1.0;
  int _blendBoundIndex = -1;
  int _blendIndex = -1;
  short _leftOrientation = 0;
  short _rightOrientation = 0;
  bool _curveSense = true;
  bool _spineCurveSense = true;
};
