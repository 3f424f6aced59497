#pragma once

#include <array>
#include <vector>

#include "bspline/KLOVBSplineDef.h"
#include "bspline/KLOVBSplineNetDef3D.h"

namespace klov::test {

/// A curve of a real model, with values that an independent program computed.
struct ModelCurve {
  struct Reference {
    double t;
    KLOVPoint3D point, first, second;
  };
  KLOVBSplineDef3D def;
  std::array<Reference, 3> references;
};

struct ModelSurface {
  struct Reference {
    KLOVPoint2D uv;
    KLOVPoint3D point, du, dv;
  };
  KLOVBSplineNetDef3D def;
  std::array<Reference, 3> references;
};

struct Models {
  std::vector<ModelCurve> curves;
  std::vector<ModelSurface> surfaces;
};

/// What the file named by the environment variable KLOV_MODELS holds; nothing if the variable is not set. All tests
/// of a program share it, so take a `Copy()` before editing. Throws if the file cannot be read.
const Models& models();

}  // namespace klov::test

#define SKIP_WITHOUT_MODELS() \
  if (klov::test::models().curves.empty()) GTEST_SKIP() << "KLOV_MODELS is not set"
