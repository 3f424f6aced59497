#include "base/KLOVUnit.h"

#include <utility>

KLOVResult GetUnitScaleFactor(KLOVUnit unit, double& factor) {
  static constexpr std::pair<KLOVUnit, double> kMillimetres[] = {
      {KLOVUnit::Millimetre, 1.0},  {KLOVUnit::Centimetre, 10.0}, {KLOVUnit::Metre, 1e3}, {KLOVUnit::Kilometre, 1e6},
      {KLOVUnit::Micrometre, 1e-3}, {KLOVUnit::Inch, 25.4},       {KLOVUnit::Foot, 304.8}};
  for (const auto& [known, millimetres] : kMillimetres) {
    if (known != unit) continue;
    factor = millimetres;
    return KLOVResult::Success;
  }
  return KLOVResult::Failure;
}
