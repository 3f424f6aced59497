// Builds a quarter circle from the arrays that a file would hold, and evaluates it.

#include <KLOVGeometryRepresentation.h>

#include <cmath>
#include <cstdio>

int main() {
  const double points[] = {10, 0, 0, 10, 10, 0, 0, 10, 0};
  const double weights[] = {1, std::sqrt(0.5), 1};
  const double knots[] = {0, 0, 0, 1, 1, 1};
  const KLOVBSplineDef3D arc(2, 3, points, 6, knots, weights, false);

  for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    const KLOVPoint3D point = arc.eval(t).GetCoords();
    std::printf("t = %.2f  (%7.4f, %7.4f)  radius %.12f\n", t, point[0], point[1], point.Length());
  }
}
