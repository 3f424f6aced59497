#include <gtest/gtest.h>

#include <memory>

#include "exporter/KLOVGeometryKernelUtilsFactory.h"
#include "support/reports.h"
#include "support/threads.h"

namespace klov::test {
namespace {

using Factory = KLOVGeometryKernelUtilsFactory;
using Utils = KLOVGeometryKernelUtils;

int liveUtils() {
  KLOVUlvaneLibrary library("KLOVZRKGeometryKernelUtils", "", "", true);
  library.SetUnloadable(false);
  KLOVUlvaneLibrary::Function count = nullptr;
  if (!library.Load().IsSuccess() || !library.GetFunction("countLiveUtils", count).IsSuccess()) return -1;
  return reinterpret_cast<int (*)()>(count)();
}

/// The entry point that made `utils`, if it was made for `unit`.
KLOVString makerOf(const Utils* utils, KLOVUnit unit) {
  KLOVIdentifier id;
  return utils && utils->GetObjectW(static_cast<unsigned long>(unit), id).IsSuccess() ? id.typeName : "";
}

TEST(KernelUtilsFactory, SharesAnObjectUntilItsLastRelease) {
  for (int round = 0; round < 2; ++round) {
    Utils* first = Factory::Create(KLOVUnit::Metre, Utils::ZRK);
    Utils* second = Factory::Create(KLOVUnit::Metre, Utils::ZRK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    Factory::Release(first, Utils::ZRK);
    EXPECT_EQ(liveUtils(), 1);
    Factory::Release(second, Utils::ZRK);
    EXPECT_EQ(liveUtils(), 0);
    EXPECT_NE(second, nullptr);
    Factory::Release(second, Utils::ZRK);
    EXPECT_EQ(liveUtils(), 0);
  }
}

TEST(KernelUtilsFactory, KeepsUnitsAndTypesApart) {
  Utils* metres = Factory::Create(KLOVUnit::Metre, Utils::ZRK);
  Utils* inches = Factory::Create(KLOVUnit::Inch, Utils::ZRK);
  Utils* tagged = Factory::Create(KLOVUnit::Metre, Utils::ZRKIC);
  EXPECT_EQ(makerOf(metres, KLOVUnit::Metre), "plain");
  EXPECT_EQ(makerOf(inches, KLOVUnit::Inch), "plain");
  EXPECT_EQ(makerOf(tagged, KLOVUnit::Metre), "tagged");
  Factory::Release(tagged, Utils::ZRKIC);
  EXPECT_EQ(liveUtils(), 2);
  Factory::Release(metres, Utils::ZRK);
  Factory::Release(inches, Utils::ZRK);
  EXPECT_EQ(liveUtils(), 0);
}

TEST(KernelUtilsFactory, WarnsOnlyWhenAnEntryPointMakesNothing) {
  const ReportLog log;
  ASSERT_TRUE(KLOVUlvaneLibrary("KLOVGeometryKernelUtils", "", "", true).Load().IsSuccess());
  EXPECT_EQ(Factory::Create(KLOVUnit::Metre, static_cast<Factory::KernelType>(7)), nullptr);
  EXPECT_TRUE(log.entries().empty());

  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(Factory::Create(KLOVUnit::Metre, Utils::Vusk), nullptr);
  ASSERT_EQ(log.entries().size(), 2U);
  EXPECT_EQ(log.entries()[1].kind, KLOVReport::Kind::Warning);
  EXPECT_EQ(log.entries()[1].message, "Can not load GeometryKernelUtils from KLOVVuskGeometryKernelUtils");
}

TEST(KernelUtilsFactory, ForgetsAnObjectThatItCannotRelease) {
  const auto createAndRelease = [] {
    Utils* utils = Factory::Create(KLOVUnit::Inch, Utils::Vusk);
    Factory::Release(utils, Utils::Vusk);
    return std::unique_ptr<Utils>(utils);
  };
  const auto first = createAndRelease();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(createAndRelease(), first);
}

TEST(KernelUtils, CopiesOutliveTheirSource) {
  Utils* utils = Factory::Create(KLOVUnit::Foot, Utils::ZRK);
  ASSERT_NE(utils, nullptr);
  Utils copy = *utils;
  Utils assigned = copy;
  assigned = *utils;
  Factory::Release(utils, Utils::ZRK);
  EXPECT_EQ(liveUtils(), 0);
  EXPECT_EQ(makerOf(&assigned, KLOVUnit::Foot), "plain");

  KLOVIdentifier id(&copy, "untouched", nullptr, "");
  EXPECT_EQ(copy.GetObjectW(99, id), KLOVResult::Failure);
  EXPECT_EQ(id.typeName, "untouched");
  EXPECT_EQ(copy.GetObjectW(0, id), KLOVResult::Failure);
  EXPECT_FALSE(id.IsValid());
}

TEST(KernelUtilsFactory, ServesEightThreads) {
  onEightThreads([](int thread) {
    const KLOVUnit unit = thread % 2 == 0 ? KLOVUnit::Metre : KLOVUnit::Inch;
    for (int round = 0; round < 200; ++round) {
      Utils* utils = Factory::Create(unit, Utils::ZRK);
      EXPECT_EQ(makerOf(utils, unit), "plain");
      Factory::Release(utils, Utils::ZRK);
    }
  });
  EXPECT_EQ(liveUtils(), 0);
}

}  // namespace
}  // namespace klov::test
