#include "base/gk_errmgr.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "base/KLOVCheckWatch.h"

namespace {

void writeToStandardError(const KLOVReport& report) {
  std::string text = report.kind == KLOVReport::Kind::Warning ? "KLOV warning" : "KLOV failed check";
  if (!report.source.empty()) text.append(" in ").append(report.source).append(":").append(std::to_string(report.line));
  if (!report.message.empty()) text.append(": ").append(report.message);
  if (text.back() != '\n') text.push_back('\n');
  std::fputs(text.c_str(), stderr);
}

std::atomic<KLOVReportHandler> currentHandler = writeToStandardError;
thread_local unsigned failuresOnThisThread = 0;

std::string_view textOf(const char* text) { return text ? text : ""; }

std::string_view stemOf(std::string_view path) {
  path.remove_prefix(path.find_last_of("/\\") + 1);
  return path.substr(0, path.find('.'));
}

}  // namespace

KLOVReportHandler Gk_ErrMgr::setHandler(KLOVReportHandler handler) {
  return currentHandler.exchange(handler ? handler : writeToStandardError);
}

void Gk_ErrMgr::checkAbort() {}

void Gk_ErrMgr::doAssert(const char* source, int line) {
  ++failuresOnThisThread;
  currentHandler.load()({KLOVReport::Kind::FailedCheck, stemOf(textOf(source)), line, {}});
}

void KLOVAssert(bool condition, const char* message) {
  if (condition) return;
  ++failuresOnThisThread;
  currentHandler.load()({KLOVReport::Kind::FailedCheck, {}, 0, textOf(message)});
}

klov::detail::CheckWatch::CheckWatch() : _failuresBefore(failuresOnThisThread) {}

bool klov::detail::CheckWatch::sawFailure() const { return failuresOnThisThread != _failuresBefore; }

void KLOVWarningEvent::Fire(const char* text) {
  currentHandler.load()({KLOVReport::Kind::Warning, {}, 0, textOf(text)});
}
