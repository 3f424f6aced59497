#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gk_errmgr.h"

namespace klov::test {

/// Collects the failed checks and warnings of all threads while it lives. Without one, any report fails the test.
class ReportLog {
 public:
  struct Entry {
    KLOVReport::Kind kind;
    std::string source;
    int line;
    std::string message;
  };

  ReportLog();
  ReportLog(const ReportLog&) = delete;
  ReportLog& operator=(const ReportLog&) = delete;
  ~ReportLog();

  const std::vector<Entry>& entries() const { return _entries; }

  /// The handler that the test programs install.
  static void receive(const KLOVReport& report);

 private:
  std::vector<Entry> _entries;
  ReportLog* _outer;
};

}  // namespace klov::test

/// Runs the statement and expects at least one report from it.
#define EXPECT_REPORTS(...)                                                      \
  do {                                                                           \
    const klov::test::ReportLog reportLog;                                       \
    __VA_ARGS__;                                                                 \
    EXPECT_FALSE(reportLog.entries().empty()) << "no report from " #__VA_ARGS__; \
  } while (false)
