/*
 * Runs one complete export on eight threads over the same curves and faces and compares each
 * result with that of a run made alone. Every run builds its own exporters and kernel utilities,
 * while the geometry and the document are shared. The result is gathered as text, so any
 * difference in an array or an evaluated point shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "curves/KLOVEllipse.h"
#include "exporter/KLOVGeometryKernelUtilsFactory.h"
#include "exporter/KLOVGkRedirectorGeometryExporter.h"
#include "exporter/KLOVGkScaledGeometryExporter.h"
#include "support/matchers.h"
#include "support/threads.h"
#include "translator.h"

namespace klov::test {
namespace {

TEST(Exporters, EightTranslatorsReadOneModel) {
  std::vector<KLOVCurve3DHandle> curves = {share(new KLOVEllipse3D({1, 2, 3}, {3, 0, 0}, {0, 2, 0})),
                                           share(curveAlongX(2, {0, 0, 1, 1, 1, 2, 2}, {0, 1, 2, 2, 4, 5}))};
  std::vector<Gk_Surface3Handle> faces;
  for (const auto& sample : sampleCurves()) curves.push_back(share(sample.shape));
  for (const auto& sample : sampleNets()) faces.push_back(share(sample.shape));
  KLOVDocument document("indirect", KLOVUnit::Inch);

  const auto translate = [&] {
    KLOVGeometryKernelUtils* utils =
        KLOVGeometryKernelUtilsFactory::Create(KLOVUnit::Inch, KLOVGeometryKernelUtils::ZRK);
    EXPECT_NE(utils, nullptr);
    KLOVGkGeometryExporter plain(&document);
    KLOVGkScaledGeometryExporter scaled(&document);
    KLOVGkRedirectorGeometryExporter redirector(&document, nullptr);
    std::string file;
    double uv[] = {0.5, 0.5}, point[3], direction[3];
    for (const KLOVCurve3DHandle& curve : curves) {
      file += dumpOf(readCurve<3>(redirector, idOf(curve, scaled)).value());
      EXPECT_TRUE(scaled.GetCurveEvalAtParam(idOf(curve, scaled), 1, point, direction).IsSuccess());
      file += std::to_string(point[0]);
    }
    for (const Gk_Surface3Handle& face : faces) {
      file += dumpOf(readNet(redirector, idOf(face, plain)).value());
      EXPECT_TRUE(scaled.GetSurfaceEvalAtParam(idOf(face, scaled), uv, point, direction).IsSuccess());
      file += std::to_string(point[0]);
    }
    KLOVGeometryKernelUtilsFactory::Release(utils, KLOVGeometryKernelUtils::ZRK);
    return file;
  };
  const std::string alone = translate();
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long texts.
  onEightThreads([&](int) { EXPECT_TRUE(translate() == alone); });
}

}  // namespace
}  // namespace klov::test
