// Damaged geometry is refused: neither a neutral result nor a number that is not finite passes for an answer.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "curves/KLOVEllipse.h"
#include "curves/KLOVPeriodicCurve3D.h"
#include "exporter/KLOVGkRedirectorGeometryExporter.h"
#include "exporter/KLOVGkScaledGeometryExporter.h"
#include "foreign_geometry.h"
#include "support/matchers.h"
#include "support/reports.h"
#include "support/samples.h"
#include "surfaces/gk_cone.h"
#include "surfaces/gk_offsetsurface.h"
#include "surfaces/gk_sweptsurface.h"
#include "surfaces/gk_torus.h"
#include "translator.h"

namespace klov::test {
namespace {

const KLOVPoint3D kO, kX(1, 0, 0), kY(0, 1, 0), kNowhere(0, kNaN, 0);

struct HostileInput : testing::Test {
  HostileInput() { KLOVDirectConfig::SetDirectDocType("direct", true); }

  template <class Geometry>
  KLOVIdentifier add(const Geometry& geometry) {
    const auto object = share(geometry);
    alive.push_back(object);
    return idOf(object, exporter);
  }

  void expectRefusal(const char* name, KLOVResult result) {
    EXPECT_EQ(result, KLOVResult::Failure) << name;
    EXPECT_THAT(out, testing::Each(7.0)) << name;
    out.fill(7.0);
  }

  KLOVDocument inches{"direct", KLOVUnit::Inch};
  KLOVGkScaledGeometryExporter exporter{&inches};
  std::vector<KLOVReferenceHandle> alive;
  std::array<double, 3> out{7.0, 7.0, 7.0};
  double* const xyz = out.data();
  double& x = out[0];
};

TEST_F(HostileInput, AFailedCheckFailsTheEvaluation) {
  KLOVBSplineDef3D curve = makeCurve({3, 4, Ends::Clamped}, false);
  curve.controlPoints().add(KLOVWeightPoint3D());
  const KLOVBSplineNetDef3D net;
  double uv[] = {0.5, 0.5};
  const ReportLog failedChecks;
  expectRefusal("curve", exporter.GetCurveEvalAtParam(add(curve), 0.5, xyz, xyz));
  expectRefusal("net", exporter.GetSurfaceEvalAtParam(add(net), uv, xyz, xyz));
  expectRefusal("profile", exporter.GetSurfaceEvalAtParam(add(new Gk_SweptSurface3(share(curve), kY)), uv, xyz, xyz));
  EXPECT_EQ(exporter.GetCurveEvalAtParam(add(new KLOVLine3D(kO, kX)), 0.5, xyz, xyz), KLOVResult::Success);
}

TEST_F(HostileInput, NumbersThatAreNotFiniteAreNotPassedOn) {
  const KLOVEllipseDef3D circle(kO, kX, kY);
  const Gk_Surface3Handle floor = share(new Gk_Plane3(kO, kX, kY));
  KLOVToroidalSurfaceType kind{};
  KLOVIdentifier other;
  bool flag = false;
  const ReportLog failedChecks;
  expectRefusal("point", exporter.GetCurveEvalAtParam(add(new KLOVLine3D(kNowhere, kX)), 0, xyz, xyz));
  expectRefusal("line", exporter.GetLinearCurveData(add(new KLOVLine3D(kO, kNowhere)), xyz, xyz));
  expectRefusal("ellipse", exporter.GetCircularCurveData(add(new KLOVEllipse3D(kNowhere, kX, kY)), x, xyz, xyz, xyz));
  expectRefusal("plane", exporter.GetPlanarSurfaceData(add(new Gk_Plane3(kNowhere, kX, kY)), xyz, xyz, xyz));
  expectRefusal("cone",
                exporter.GetConicalSurfaceData(add(new Gk_Cone3(circle, kNaN, 0.6, 1, false)), x, x, x, xyz, xyz, xyz));
  expectRefusal("torus", exporter.GetToroidalSurfaceData(add(new Gk_Torus3({circle, kInfinity, true})), x, x, kind, xyz,
                                                         xyz, xyz));
  expectRefusal("offset",
                exporter.GetOffsetSurfaceData(add(new Gk_OffsetSurface3(Gk_OffsetSurface3Def(floor, kNaN))), x, other));
  const KLOVCurve3DHandle mapped = share(new KLOVLine3D(kO, kX), {1, kNaN});
  expectRefusal("map", exporter.GetCurveParameterization(idOf(mapped, exporter), x, x, flag));

  KLOVBSplineDef3D curve = makeCurve({3, 4, Ends::Clamped}, false);
  curve.controlPoint(2) *= kInfinity;
  EXPECT_FALSE(readCurve<3>(exporter, add(curve)));
  KLOVBSplineNetDef3D net = makeNet({2, 2, Ends::Clamped}, {2, 1, Ends::Clamped}, false);
  net.controlPoint(2, 1) *= kNaN;
  EXPECT_FALSE(readNet(exporter, add(net)));
}

TEST_F(HostileInput, AHugePeriodIsNotWoundAboutAnEllipse) {
  const KLOVBaseCurve3DHandle circle = new KLOVEllipse3D(kO, kX, kY);
  EXPECT_TRUE(readCurve<3>(exporter, add(new KLOVPeriodicCurve3D(circle, {0, 2 * KLOV2PI}))));
  EXPECT_REPORTS(EXPECT_FALSE(readCurve<3>(exporter, add(new KLOVPeriodicCurve3D(circle, {0, 1e6})))));
}

TEST_F(HostileInput, TheRedirectorCatchesWhatAnOwnerThrows) {
  struct Thrower : KLOVGkGeometryExporter {
    using KLOVGkGeometryExporter::KLOVGkGeometryExporter;
    KLOVCurve3D* GetCurve(std::uint64_t, bool) override { throwBadData(); }
    Gk_Surface3* GetSurface(std::uint64_t, bool) override { throwBadData(); }
  } owner(nullptr);
  KLOVGkRedirectorGeometryExporter redirector(nullptr, nullptr);
  const KLOVIdentifier id(&owner, "", &owner, "");
  expectRefusal("domain", redirector.GetCurveDomain(id, xyz));
  EXPECT_FALSE(readNet(redirector, id));
}

}  // namespace
}  // namespace klov::test
