/*
 * Installs `ReportLog::receive` for the library's reports before any test runs.
 */
#include <gmock/gmock.h>

#include "support/reports.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  Gk_ErrMgr::setHandler(klov::test::ReportLog::receive);
  return RUN_ALL_TESTS();
}
