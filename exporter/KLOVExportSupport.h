#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "base/KLOVPoint.h"
#include "base/KLOVResult.h"
#include "base/gk_def.h"
#include "base/gk_domain.h"
#include "base/gk_exception.h"
#include "bspline/gk_partition.h"
#include "core/KLOVHashMap.h"
#include "exporter/KLOVGeometryExporter.h"

// What this library's exporters have in common. Not for translators.
namespace klov::detail {

/// What `query(*object)` answers; failure if there is no object, or if its data is so bad that it throws.
template <class Object, class Query>
KLOVResult ask(Object* object, Query query) {
  if (!object) return KLOVResult::Failure;
  try {
    return query(*object);
  } catch (const Gk_Exception&) {
    return KLOVResult::Failure;
  }
}

/// What `query(definition)` answers for the definition that `object` shows to a `Visitor`; failure unless it is of the
/// kind that `getter` gives.
template <class Visitor, class Object, class Getter, class Query>
KLOVResult askDefinition(const Object* object, Getter getter, Query query) {
  return ask(object, [&](const Object& found) {
    Visitor visitor;
    found.traverse(&visitor);
    return ask((visitor.*getter)(), query);
  });
}

/// Replaces `def`, whose arrays may be a registered object's own, by a copy whose jumps a `Repair` has closed.
template <class Repair, class Def>
KLOVResult closeJumps(Def& def) {
  def = def.Copy();
  return ask(&def, [](Def& copy) {
    Repair(&copy, Gk_Def::FuzzPos).makeG0KnotRemoval();
    return KLOVResult::Success;
  });
}

/// The query that assigns a definition to `target`.
template <class Def>
auto assignTo(Def& target) {
  return [&target](const Def& def) {
    target = def;
    return KLOVResult::Success;
  };
}

inline void writePoint(const KLOVPoint& point, double* out) {
  for (const double coordinate : point.Components()) *out++ = coordinate;
}

/// A number or a point, with the caller's place for it.
class Answer {
 public:
  Answer(double number, double& target) : _values{number}, _count(1), _target(&target) {}
  Answer(const KLOVPoint3D& point, double* target)
      : _values{point[0], point[1], point[2]}, _count(3), _target(target) {}

  bool isFinite() const { return std::isfinite(_values[0]) && std::isfinite(_values[1]) && std::isfinite(_values[2]); }
  void write() const { std::copy_n(_values.begin(), _count, _target); }

 private:
  std::array<double, 3> _values;
  int _count;
  double* _target;
};

/// Writes all the answers, or fails and writes none if one is not finite.
inline KLOVResult writeAll(std::initializer_list<Answer> answers) {
  if (!std::all_of(answers.begin(), answers.end(), std::mem_fn(&Answer::isFinite))) return KLOVResult::Failure;
  for (const Answer& answer : answers) answer.write();
  return KLOVResult::Success;
}

/// A range may be unbounded.
inline KLOVResult writeRange(const Gk_Domain& range, double* out) {
  if (std::isnan(range.low()) || std::isnan(range.high())) return KLOVResult::Failure;
  out[0] = range.low();
  out[1] = range.high();
  return KLOVResult::Success;
}

/// Writes the two points that `read(start, end)` gives, if it succeeds.
template <class Read>
KLOVResult writeEnds(Read read, double* start, double* end) {
  KLOVPoint3D first;
  KLOVPoint3D last;
  const KLOVResult result = read(first, last);
  return result.IsSuccess() ? writeAll({{first, start}, {last, end}}) : result;
}

inline bool hasFiniteKnots(const Gk_Partition& knots) {
  return std::all_of(knots.breaks().begin(), knots.breaks().end(),
                     [](const auto& knot) { return std::isfinite(knot.value); });
}

/// Whether the positions and weights of a control polygon are finite.
template <class Polygon>
bool hasFinitePoints(const Polygon& polygon) {
  return std::all_of(polygon.begin(), polygon.end(), [](const auto& point) {
    return point.GetCoords().IsFinite() && std::isfinite(point.GetWeight());
  });
}

/// Writes the Cartesian coordinates of a control polygon, and its weights unless `weights` is null.
template <class Polygon>
void writeControlPoints(const Polygon& polygon, double* points, double* weights) {
  for (int i = 0; i < polygon.size(); ++i) {
    const auto position = polygon[i].GetCoords();
    writePoint(position, points);
    points += position.GetDimension();
    if (weights) weights[i] = polygon[i].GetWeight();
  }
}

/// Hands out the breakpoints in two new arrays.
inline void exportKnots(const Gk_Partition& partition, int& count, double*& values, int*& mults) {
  count = partition.n_brk();
  values = new double[count];
  mults = new int[count];
  for (int i = 0; i < count; ++i) {
    values[i] = partition.breaks()[i].value;
    mults[i] = partition.breaks()[i].mult;
  }
}

inline KLOVParamClosureType closureOf(bool periodic) {
  return periodic ? KLOVParamClosureType::Periodic : KLOVParamClosureType::Open;
}

/// Frees each array and nulls its pointer.
template <class... T>
KLOVResult releaseArrays(T*&... arrays) {
  ((delete[] std::exchange(arrays, nullptr)), ...);
  return KLOVResult::Success;
}

/// Frees the samples of an intersection curve, with the numbers that `params` and `tangents` point to.
inline KLOVResult releaseIntersectionArrays(int nPoints, double*& points, double**& params, double**& tangents) {
  for (std::ptrdiff_t i = 0; params && i < nPoints; ++i) delete params[i];
  for (std::ptrdiff_t i = 0; tangents && i < std::ptrdiff_t{3} * nPoints; ++i) delete tangents[i];
  return releaseArrays(points, params, tangents);
}

/// Keeps the first definition stored under each valid identifier. What goes in and what comes out are independent
/// copies.
template <class Def>
class ApproximationCache {
 public:
  bool find(const KLOVIdentifier& id, Def& def) const {
    const Entry* stored = _entries.Find(id.GetPersistentIdentifier());
    if (stored) def = stored->def.Copy();
    return stored != nullptr;
  }

  void store(const KLOVIdentifier& id, const Def& def) {
    if (id.IsValid()) _entries.Add(id.GetPersistentIdentifier(), {def.Copy()});
  }

  KLOVResult remove(const KLOVIdentifier& id) {
    if (!id.IsValid()) return KLOVResult::Failure;
    _entries.Remove(id.GetPersistentIdentifier());
    return KLOVResult::Success;
  }

 private:
  /// Definitions have no virtual destructor; as members they are plainly destroyed through their own type.
  struct Entry {
    Def def;
  };

  KLOVHashMap<std::uint64_t, Entry> _entries;
};

}  // namespace klov::detail
