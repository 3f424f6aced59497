#include "support/models.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

// The file is a list of records, with numbers separated by white space:
//
//     curve    DIRECTION            count × (x y z weight)   3 × (t point first-derivative second-derivative)
//     surface  DIRECTION DIRECTION  points, v running fastest  3 × (u v point u-derivative v-derivative)
//     DIRECTION = degree count periodic nBreaks, then nBreaks × (value multiplicity) of the full knot vector

namespace klov::test {
namespace {

struct Direction {
  Gk_Partition knots;
  int count = 0;
  bool periodic = false;
};

std::istream& operator>>(std::istream& in, KLOVPoint& point) {
  for (double& c : point.Components()) in >> c;
  return in;
}

Direction readDirection(std::istream& in) {
  Direction direction;
  int degree = 0;
  int nBreaks = 0;
  in >> degree >> direction.count >> direction.periodic >> nBreaks;
  std::vector<double> values(nBreaks);
  std::vector<int> mults(nBreaks);
  for (int i = 0; i < nBreaks; ++i) in >> values[i] >> mults[i];
  direction.knots = Gk_Partition(degree, values.data(), nBreaks, mults.data(), nBreaks, true, Gk_Def::FuzzKnot);
  return direction;
}

KLOVPolygonWeight3D readPoints(std::istream& in, int count) {
  KLOVPolygonWeight3D points(count, {});
  for (KLOVWeightPoint3D& point : points) {
    KLOVPoint3D position;
    double weight = 0.0;
    in >> position >> weight;
    point = {position, weight, true};
  }
  return points;
}

ModelCurve readCurve(std::istream& in) {
  const Direction direction = readDirection(in);
  ModelCurve curve{{direction.knots, readPoints(in, direction.count), direction.periodic}, {}};
  for (auto& reference : curve.references) in >> reference.t >> reference.point >> reference.first >> reference.second;
  return curve;
}

ModelSurface readSurface(std::istream& in) {
  const Direction u = readDirection(in);
  const Direction v = readDirection(in);
  KLOVPolynetWeightPoint3D net;
  for (int i = 0; i < u.count; ++i) net.add(readPoints(in, v.count));
  ModelSurface surface{{u.knots, v.knots, net, u.periodic, v.periodic}, {}};
  for (auto& reference : surface.references) in >> reference.uv >> reference.point >> reference.du >> reference.dv;
  return surface;
}

Models readModels(const char* path) {
  Models all;
  if (!path || !*path) return all;
  std::ifstream in(path);
  for (std::string kind; in >> kind;) {
    if (kind == "curve") {
      all.curves.push_back(readCurve(in));
    } else {
      all.surfaces.push_back(readSurface(in));
    }
  }
  if (!in.eof() || all.curves.empty()) throw std::runtime_error(std::string("cannot read the models in ") + path);
  return all;
}

}  // namespace

const Models& models() {
  static const Models all = readModels(std::getenv("KLOV_MODELS"));
  return all;
}

}  // namespace klov::test
