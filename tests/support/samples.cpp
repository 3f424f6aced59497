/*
 * Builds curves and nets for the awkward cases of B-splines and picks parameters at which to
 * compare them. A layout becomes knots first, then control points scattered about an ellipse or a
 * torus, the first of them repeated where a direction is periodic. Knots and points draw from one
 * generator seeded from the layout, so adding or reordering a draw changes what follows. The
 * shapes without a domain are written out by hand instead.
 */
#include "support/samples.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace klov::test {
namespace {

constexpr Ends kAllEnds[] = {Ends::Clamped, Ends::Unclamped, Ends::Periodic, Ends::ClampedPeriodic};

bool isPeriodic(const Layout& layout) { return layout.ends == Ends::Periodic || layout.ends == Ends::ClampedPeriodic; }

std::string nameOf(const Layout& layout) {
  const char* const names[] = {"clamped", "unclamped", "periodic", "periodic with a clamped seam"};
  return "degree " + std::to_string(layout.degree) + ", " + std::to_string(layout.spans) + " spans, " +
         names[static_cast<int>(layout.ends)];
}

Gk_Partition makeKnots(const Layout& layout, Random& random) {
  const int p = layout.degree;
  std::vector<double> knots = {-0.75};
  for (int span = 0; span < layout.spans; ++span) {
    // Makes the knot after the second span double. Degree 1 is left out, as a double knot there
    // would let the curve break apart.
    if (span == 2 && p > 1) knots.push_back(knots.back());
    knots.push_back(knots.back() + random.uniform(0.4, 1.6));
  }
  const std::size_t perPeriod = knots.size() - 1;
  const double period = knots.back() - knots.front();
  for (int k = 1; k < p; ++k) {
    double before = knots.front();
    double after = knots.back();
    if (layout.ends == Ends::Periodic) {
      // The fixed index walks back through the period, because each insertion at the front shifts
      // the knots by one. From 0 1 3 the first pass adds -2 and 4, the second -3 and 6. Both
      // values must be read before either is inserted; in a period shorter than the degree, they
      // come from knots added earlier.
      before = knots[perPeriod - 1] - period;
      after = knots[knots.size() - perPeriod] + period;
    } else if (layout.ends == Ends::Unclamped) {
      before -= random.uniform(0.4, 1.6);
      after += random.uniform(0.4, 1.6);
    }
    knots.insert(knots.begin(), before);
    knots.push_back(after);
  }
  return {p, knots.data(), static_cast<int>(knots.size()), false, Gk_Def::FuzzKnot};
}

/// How many control points come before the first that repeats an earlier one.
int distinctPoints(const Layout& layout, const Gk_Partition& knots) {
  if (!isPeriodic(layout)) return knots.n_points();
  // With degree 3, a seam knot of multiplicity 1 leaves the last three points as repeats, and one
  // of multiplicity 3 only the last.
  return knots.n_points() - 1 - layout.degree + knots.mltp(knots.begin());
}

/// Control point `i` of `count` lies this far round: a whole turn if periodic, else most of one.
double angleOf(const Layout& layout, int i, int count) { return (isPeriodic(layout) ? KLOV2PI : 4.0) * i / count; }

}  // namespace

KLOVBSplineDef3D makeCurve(const Layout& layout, bool rational) {
  // The seed leaves out the ends and `rational`, so curves that differ only in these have the same
  // knots within the domain.
  Random random(layout.degree * 100 + layout.spans);
  const Gk_Partition knots = makeKnots(layout, random);
  // Points past these are copied from `distinct` places back. That may reach a point which is
  // itself a copy, as with degree 7 over three periodic spans.
  const int distinct = distinctPoints(layout, knots);
  KLOVPolygonWeight3D points;
  for (int i = 0; i < distinct; ++i) {
    const double angle = angleOf(layout, i, distinct);
    const KLOVPoint3D position = KLOVPoint3D(8.0 * std::cos(angle), 5.0 * std::sin(angle), 2.0) + random.point(1.0);
    points.add(KLOVWeightPoint3D(position, rational ? random.uniform(0.5, 2.0) : 1.0, true));
  }
  while (points.size() < knots.n_points()) points.add(points[points.size() - distinct]);
  return {knots, points, isPeriodic(layout)};
}

KLOVBSplineNetDef3D makeNet(const Layout& u, const Layout& v, bool rational) {
  Random random(u.degree * 1000 + v.degree * 100 + u.spans * 10 + v.spans);
  const Gk_Partition uKnots = makeKnots(u, random);
  const Gk_Partition vKnots = makeKnots(v, random);
  const int uDistinct = distinctPoints(u, uKnots);
  const int vDistinct = distinctPoints(v, vKnots);
  KLOVPolynetWeightPoint3D net(uKnots.n_points(), vKnots.n_points());
  for (int i = 0; i < net.size(); ++i) {
    for (int j = 0; j < net.columnCount(); ++j) {
      const double around = angleOf(u, i, uDistinct);
      const double across = angleOf(v, j, vDistinct);
      const double radius = 8.0 + 3.0 * std::cos(across);
      const KLOVPoint3D onTorus(radius * std::cos(around), radius * std::sin(around), 3.0 * std::sin(across));
      const KLOVPoint3D position = onTorus + random.point(0.3);
      net[i][j] = KLOVWeightPoint3D(position, rational ? random.uniform(0.7, 1.5) : 1.0, true);
      // Leaves a distinct point as it is and overwrites a repeated one with its original, which is
      // already final because neither index of the source is larger. The draws made for a repeated
      // point are spent all the same.
      net[i][j] = net[i % uDistinct][j % vDistinct];
    }
  }
  return {uKnots, vKnots, net, isPeriodic(u), isPeriodic(v)};
}

std::vector<Named<KLOVBSplineDef3D>> sampleCurves() {
  std::vector<Named<KLOVBSplineDef3D>> curves;
  const auto add = [&](const Layout& layout, bool rational) {
    curves.push_back({nameOf(layout) + (rational ? ", rational" : ""), makeCurve(layout, rational)});
  };
  for (int degree = 1; degree <= 7; ++degree) {
    for (const Ends ends : kAllEnds) {
      for (const bool rational : {false, true}) add({degree, 5, ends}, rational);
    }
    add({degree, 1, Ends::Clamped}, degree % 2 == 0);
    add({degree, 1, Ends::Unclamped}, degree % 2 == 1);
    add({degree, 3, Ends::Periodic}, degree % 2 == 0);
  }
  return curves;
}

std::vector<Named<KLOVBSplineNetDef3D>> sampleNets() {
  std::vector<Named<KLOVBSplineNetDef3D>> nets;
  for (const Ends uEnds : kAllEnds) {
    for (const Ends vEnds : kAllEnds) {
      const int index = static_cast<int>(nets.size());
      const Layout u{1 + (index + 2) % 5, 4, uEnds};
      const Layout v{1 + (index + 1) % 3, 5, vEnds};
      // Adding the row number shifts the pattern by one in every other row, so each kind of ends
      // occurs both rational and polynomial in either direction. By `index` alone, clamped ends in
      // v would never be rational.
      const bool rational = (index + index / 4) % 2 == 1;
      nets.push_back({nameOf(u) + " by " + nameOf(v) + (rational ? ", rational" : ""), makeNet(u, v, rational)});
    }
  }
  return nets;
}

std::vector<Named<KLOVBSplineDef3D>> curvesWithoutDomain() {
  const double points[] = {0, 0, 0, 1, 2, 0, 3, 1, 1, 4, 0, 2};
  const double weights[] = {1, 0.5, 2, 1};
  const double fives[] = {5, 5, 5, 5};
  const double five = 5;
  const int six = 6;
  return {{"linear, knots 5 5 5 5", KLOVBSplineDef3D(1, 2, points, 4, fives, nullptr, false)},
          {"rational cubic, one breakpoint", KLOVBSplineDef3D(3, 4, points, 1, &five, &six, weights, false)},
          {"periodic cubic, one breakpoint", KLOVBSplineDef3D(3, 4, points, 1, &five, &six, nullptr, true)}};
}

std::vector<Named<KLOVBSplineNetDef3D>> netsWithoutDomain() {
  // Four by two points, and the same transposed.
  const double points[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 2, 0, 0, 2, 1, 0, 3, 0, 1, 3, 1, 1};
  const double five = 5;
  const int six = 6;
  const double ends[] = {0, 1};
  const int ones[] = {1, 1};
  // Both nets read the same list. In the second, u and v change places and u runs fastest, hence
  // the one flag that is true.
  return {{"u knots all 5", {3, 1, 4, 2, points, nullptr, 1, &five, &six, 2, ends, ones, false, false, false}},
          {"v knots all 5", {1, 3, 2, 4, points, nullptr, 2, ends, ones, 1, &five, &six, false, true, false}}};
}

KLOVBSplineDef2D flatten(const KLOVBSplineDef3D& curve) {
  KLOVPolygonWeight2D points;
  for (const KLOVWeightPoint3D& point : curve.controlPoints()) {
    const KLOVPoint3D weighted = point.GetWeightedCoords();
    // Dropping z from the weighted coordinates projects a rational curve exactly, provided the
    // weight stays. The point (4, 2, 1) of weight 0.5 becomes (2, 1) with weight 0.5, which still
    // lies at (4, 2). The final `false` says that the coordinates are already weighted.
    points.add(KLOVWeightPoint2D({weighted[0], weighted[1]}, point.GetWeight(), false));
  }
  return {curve.knots().Copy(), points, curve.isPeriodic()};
}

KLOVBSplineDef3D curveAlongX(int degree, const std::vector<double>& knots, const std::vector<double>& xs,
                             bool periodic) {
  KLOVPolygonWeight3D points;
  for (const double x : xs) points.add(KLOVWeightPoint3D({x, 0.0, 0.0}, 1.0, true));
  return {Gk_Partition(degree, knots.data(), static_cast<int>(knots.size()), false, Gk_Def::FuzzKnot), points,
          periodic};
}

std::vector<double> sampleParameters(const Gk_Partition& knots, int perSpan) {
  std::vector<double> parameters = {knots.domain().low()};
  for (int i = knots.begin(); i < knots.end(); ++i) {
    const Gk_Domain span(knots.brk(i), knots.brk(i + 1));
    // The offset keeps samples off the knots and the middle of a span: two per span fall at 0.185
    // and 0.685 of its length.
    for (int k = 0; k < perSpan; ++k) parameters.push_back(span.locate((k + 0.37) / perSpan));
  }
  parameters.push_back(knots.domain().high());
  return parameters;
}

std::vector<double> sampleParameters(const KLOVBSplineDef& curve) { return sampleParameters(curve.knots()); }

std::vector<KLOVPoint2D> sampleParameters(const KLOVBSplineNetDef3D& net) {
  std::vector<KLOVPoint2D> parameters;
  const std::vector<double> vs = sampleParameters(net.vKnots(), 2);
  for (const double u : sampleParameters(net.uKnots(), 2)) {
    for (const double v : vs) parameters.emplace_back(u, v);
  }
  return parameters;
}

bool hasAliasedRows(const KLOVPolygonNetWeight3D& net) {
  std::set<const KLOVWeightPoint3D*> storage;
  // Rows that share storage begin at the same address, so inserting the second one fails.
  return !std::all_of(net.begin(), net.end(), [&](const auto& row) { return storage.insert(row.begin()).second; });
}

}  // namespace klov::test
