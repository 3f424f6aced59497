// A translator in miniature. Its reader builds a part in millimetres; its writer knows the part only by identifiers,
// and prints it in inches.

#include <KLOVGeometryRepresentation.h>

#include <cstdio>
#include <vector>

namespace {

/// The handles keep the geometry alive, and with that registered.
struct Part {
  std::vector<Gk_Surface3Handle> faces;
  std::vector<KLOVCurve3DHandle> edges;

  void addFace(Gk_BaseSurface3* surface, bool forward) {
    faces.emplace_back(Gk_Surface3::CreateHandle(surface, forward, {}));
  }
  void addEdge(KLOVBaseCurve3D* curve) { edges.emplace_back(KLOVCurve3D::CreateHandle(curve, nullptr)); }
};

// The centre, then two perpendicular vectors whose lengths are the ellipse's radii. Equal lengths
// make it a circle, and x before y gives a normal along +z. Radius 12.7 yields (12.7, 0, 0) and
// (0, 12.7, 0).
KLOVEllipseDef3D circleAboutZ(double radius, double z) { return {{0, 0, z}, {radius, 0, 0}, {0, radius, 0}}; }

/// A pin that stands on a plate, with a fillet at its foot, beside a curved ramp.
Part readPart() {
  constexpr double kRadius = 12.7;
  constexpr double kFillet = 2.54;
  constexpr double kHeight = 50.8;
  Part part;
  part.addFace(new Gk_Plane3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), true);
  // Cosine 1 and sine 0 mean a half angle of zero, so the radius stays 12.7 at every height.
  part.addFace(
      new Gk_Cone3(circleAboutZ(kRadius, 0), /*halfCosine=*/1, /*halfSine=*/0, /*inclineScale=*/1, /*isCylinder=*/true),
      true);
  // The fillet is hollow, so its face looks into the tube.
  part.addFace(new Gk_Torus3(Gk_Torus3Def(circleAboutZ(kRadius + kFillet, kFillet), kFillet, true)), false);
  // This circle and the next are where the fillet touches its neighbours. The tube's centre runs
  // at radius 12.7 + 2.54 = 15.24 and height 2.54, so it meets the plate straight below, at radius
  // 15.24, and the pin straight inward, at height 2.54.
  part.addEdge(new KLOVEllipse3D(circleAboutZ(kRadius + kFillet, 0)));
  part.addEdge(new KLOVEllipse3D(circleAboutZ(kRadius, kFillet)));
  part.addEdge(new KLOVEllipse3D(circleAboutZ(kRadius, kHeight)));

  // Multiplicities leave out the first and the last knot, so a clamped end has as many as the degree.
  const double knots[] = {0, 1};
  // Each sum must equal points + degree − 1: here 1 + 1 = 2 + 1 − 1 for two points of degree 1,
  // and below 2 + 2 = 3 + 2 − 1 for three points of degree 2.
  const int linear[] = {1, 1};
  const int quadratic[] = {2, 2};
  const double ramp[] = {
      25.4, 0,    0, 50.8, 0,    0, 76.2, 0,    25.4,  // first row, which is also an edge
      25.4, 25.4, 0, 50.8, 25.4, 0, 76.2, 25.4, 25.4,  // second row
  };
  // u crosses the two rows with degree 1 and v follows the three points of a row with degree 2, so
  // linear belongs to u and quadratic to v. Null weights make the surface non-rational.
  const KLOVBSplineNetDef3D net(1, 2, 2, 3, ramp, nullptr, 2, knots, linear, 2, knots, quadratic, false, false, false);
  // u runs along y and v starts along x, so u cross v points to −z there; the reversed face looks
  // up.
  part.addFace(new Gk_BSSurface3(net), false);
  // Reads just the first nine numbers of ramp, so the curve is the surface's edge at u = 0.
  part.addEdge(new KLOVBSCurve3D(KLOVBSplineDef3D(2, 3, ramp, 2, knots, quadratic, nullptr, false)));
  part.addEdge(new KLOVLine3D({25.4, 0, 0}, {0, 1, 0}));
  return part;
}

void printVector(const char* label, const double* xyz) {
  std::printf("  %-8s (%g, %g, %g)\n", label, xyz[0], xyz[1], xyz[2]);
}

void printKnots(const char* label, int count, const double* knots, const int* mults) {
  std::printf("  %-8s", label);
  for (int i = 0; i < count; ++i) std::printf(" %g x%d", knots[i], mults[i]);
  std::printf("\n");
}

// Steps three numbers per point, so it does not suit parameter curves, which have two. Null
// weights print no weight lines.
void printControlPoints(int count, const double* points, const double* weights) {
  for (int i = 0; i < count; ++i, points += 3) {
    printVector("point", points);
    if (weights) std::printf("  weight   %g\n", weights[i]);
  }
}

/// Prints any curve or surface of the kinds above. Each operation answers whether the exporter had the data.
class Writer {
 public:
  explicit Writer(KLOVGeometryExporter& exporter) : _exporter(exporter) {}

  // type and sense start with values that stand if the exporter leaves them alone: Unknown leads
  // to the default case, and true prints as forward. The numbers in map are required by the call
  // but not used.
  bool writeFace(const KLOVIdentifier& id) {
    KLOVSurfaceType type{};
    double map[6];
    bool sense = true;
    _exporter.GetSurfaceType(id, type);
    _exporter.GetSurfaceParameterization(id, map[0], map[1], map[2], map[3], map[4], map[5], sense);
    std::printf("%s face: ", sense ? "forward" : "reversed");
    switch (type) {
      case KLOVSurfaceType::Plane:
        return writePlane(id);
      case KLOVSurfaceType::Cylinder:
        return writeCylinder(id);
      case KLOVSurfaceType::Torus:
        return writeTorus(id);
      // Kinds without a case, such as Cone and Sphere, are asked for as B-splines too; if the
      // exporter declines, the face counts as failed.
      default:
        return writeNurbsSurface(id);
    }
  }

  bool writeEdge(const KLOVIdentifier& id) {
    KLOV3DCurveType type{};
    _exporter.GetCurveType(id, type);
    std::printf("edge: ");
    switch (type) {
      case KLOV3DCurveType::Line:
        return writeLine(id);
      case KLOV3DCurveType::Ellipse:
        return writeEllipse(id);
      default:
        return writeNurbsCurve(id);
    }
  }

 private:
  // The y axis is not kept, as it follows from z cross x. For a plane or an ellipse, zAxis
  // receives the normal.
  struct Frame {
    double origin[3], xAxis[3], zAxis[3];

    void print() const {
      printVector("origin", origin);
      printVector("x axis", xAxis);
      printVector("z axis", zAxis);
    }
  };

  bool writePlane(const KLOVIdentifier& id) {
    Frame frame{};
    if (!_exporter.GetPlanarSurfaceData(id, frame.origin, frame.xAxis, frame.zAxis).IsSuccess()) return false;
    std::printf("plane\n");
    frame.print();
    return true;
  }

  bool writeCylinder(const KLOVIdentifier& id) {
    Frame frame{};
    double radius = 0;
    if (!_exporter.GetCylindricalSurfaceData(id, radius, frame.origin, frame.xAxis, frame.zAxis).IsSuccess()) {
      return false;
    }
    std::printf("cylinder of radius %g\n", radius);
    frame.print();
    return true;
  }

  bool writeTorus(const KLOVIdentifier& id) {
    Frame frame{};
    double majorRadius = 0, minorRadius = 0;
    KLOVToroidalSurfaceType kind{};
    const KLOVResult result =
        _exporter.GetToroidalSurfaceData(id, majorRadius, minorRadius, kind, frame.origin, frame.xAxis, frame.zAxis);
    if (!result.IsSuccess()) return false;
    std::printf("torus of radii %g and %g\n", majorRadius, minorRadius);
    frame.print();
    return true;
  }

  bool writeNurbsSurface(const KLOVIdentifier& id) {
    int uDegree = 0, vDegree = 0, nU = 0, nV = 0, nUKnots = 0, nVKnots = 0;
    double *points = nullptr, *weights = nullptr, *uKnots = nullptr, *vKnots = nullptr;
    int *uMults = nullptr, *vMults = nullptr;
    KLOVParamClosureType uClosure{}, vClosure{};
    const KLOVResult result =
        _exporter.GetNurbsSurfaceData(id, uDegree, vDegree, nU, nV, points, weights, nUKnots, uKnots, uMults, nVKnots,
                                      vKnots, vMults, uClosure, vClosure);
    if (!result.IsSuccess()) return false;
    std::printf("B-spline surface of degrees %d and %d, %d by %d points\n", uDegree, vDegree, nU, nV);
    printKnots("u knots", nUKnots, uKnots, uMults);
    printKnots("v knots", nVKnots, vKnots, vMults);
    // Points come row after row, with v running fastest: point (1, 1) of the ramp's 2 by 3 net is
    // number 1·3 + 1 = 4.
    printControlPoints(nU * nV, points, weights);
    // Arrays go back to the exporter that made them.
    return _exporter.DeleteNurbsSurfaceData(points, weights, uKnots, uMults, vKnots, vMults).IsSuccess();
  }

  bool writeLine(const KLOVIdentifier& id) {
    double point[3], direction[3];
    if (!_exporter.GetLinearCurveData(id, point, direction).IsSuccess()) return false;
    std::printf("line\n");
    printVector("through", point);
    printVector("along", direction);
    return true;
  }

  bool writeEllipse(const KLOVIdentifier& id) {
    Frame frame{};
    double majorRadius = 0, minorRadius = 0;
    const KLOVResult result =
        _exporter.GetEllipticalCurveData(id, majorRadius, minorRadius, frame.origin, frame.xAxis, frame.zAxis);
    if (!result.IsSuccess()) return false;
    std::printf("ellipse of radii %g and %g\n", majorRadius, minorRadius);
    frame.print();
    return true;
  }

  bool writeNurbsCurve(const KLOVIdentifier& id) {
    int degree = 0, nPoints = 0, nKnots = 0;
    double *points = nullptr, *knots = nullptr, *weights = nullptr;
    int* mults = nullptr;
    KLOVParamClosureType closure{};
    const KLOVResult result =
        _exporter.GetNurbsCurveData(id, degree, nPoints, points, nKnots, knots, mults, weights, closure);
    if (!result.IsSuccess()) return false;
    std::printf("B-spline curve of degree %d\n", degree);
    printKnots("knots", nKnots, knots, mults);
    printControlPoints(nPoints, points, weights);
    // Weights go last here but second in DeleteNurbsSurfaceData. Points, knots and weights share
    // one type, so the compiler accepts them in the wrong order.
    return _exporter.DeleteNurbsCurveData(points, knots, mults, weights).IsSuccess();
  }

  // Borrowed, so the exporter must outlive the writer.
  KLOVGeometryExporter& _exporter;
};

}  // namespace

int main() {
  // Declared first and so destroyed last: the handles hold the geometry for as long as the
  // document and the exporter exist. The document in turn outlives the exporter, which is built on
  // its address.
  const Part part = readPart();

  KLOVDocument document("Listing", KLOVUnit::Inch);
  KLOVGkScaledGeometryExporter exporter(&document);
  Writer writer(exporter);
  KLOVIdentifier id;
  std::printf("The part, in inches\n\n");
  for (const Gk_Surface3Handle& face : part.faces) {
    face->GetIdentifier(&exporter, id);
    if (!writer.writeFace(id)) return 1;
  }
  for (const KLOVCurve3DHandle& edge : part.edges) {
    edge->GetIdentifier(&exporter, id);
    if (!writer.writeEdge(id)) return 1;
  }
}
