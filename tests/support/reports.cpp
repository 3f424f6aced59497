/*
 * Keeps the living logs as a stack linked through `_outer`; a report goes to the innermost, or
 * fails the test if there is none.
 */
#include "support/reports.h"

#include <mutex>
#include <utility>

namespace klov::test {
namespace {

std::mutex logMutex;
ReportLog* innermostLog = nullptr;

}  // namespace

ReportLog::ReportLog() : _outer(std::exchange(innermostLog, this)) {}

// Logs must die in the reverse order of their creation.
ReportLog::~ReportLog() { innermostLog = _outer; }

void ReportLog::receive(const KLOVReport& report) {
  const std::lock_guard lock(logMutex);
  if (innermostLog) {
    innermostLog->_entries.push_back(
        {report.kind, std::string(report.source), report.line, std::string(report.message)});
  } else {
    ADD_FAILURE() << "unexpected report from " << report.source << ":" << report.line << " " << report.message;
  }
}

}  // namespace klov::test
