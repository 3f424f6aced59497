#pragma once

#include <string_view>

#include "base/KLOVBaseExport.h"

/// A failed check or a warning. Its texts live as long as the call of the handler.
struct KLOVReport {
  enum class Kind { FailedCheck, Warning };

  Kind kind;
  std::string_view source;  ///< The reporting source file, without folder and extension; may be empty.
  int line;
  std::string_view message;  ///< May be empty.
};

/// Receives every report, on the thread that made it. When it returns, the library goes on with a neutral result.
using KLOVReportHandler = void (*)(const KLOVReport&);

/// Reports failed checks. Any thread may call in.
struct KLOV_BASE_API Gk_ErrMgr {
  /// Installs the host's handler and returns the previous one. Null restores the default, which writes one line to
  /// standard error.
  static KLOVReportHandler setHandler(KLOVReportHandler handler);

  /// Runs ahead of every `doAssert`: the place for a debugger's breakpoint. It never stops the program.
  static void checkAbort();

  static void doAssert(const char* source, int line);
};

/// Reports a failed check with `message` unless `condition` holds.
KLOV_BASE_API void KLOVAssert(bool condition, const char* message);

/// Sends warnings to the report handler.
struct KLOV_BASE_API KLOVWarningEvent {
  static void Fire(const char* text);
};

namespace klov::detail {

/// The name and line under which a check reports, for checks that hosts know by them.
struct CheckSite {
  const char* source;
  int line;
};

/// Returns `condition`, after reporting a failed check if it is false:
///
///     if (!check(count > 0)) return {};
inline bool check(bool condition, const char* source = __builtin_FILE(), int line = __builtin_LINE()) {
  if (condition) [[likely]] {
    return true;
  }
  Gk_ErrMgr::checkAbort();
  Gk_ErrMgr::doAssert(source, line);
  return false;
}

inline bool check(bool condition, const CheckSite& site) { return check(condition, site.source, site.line); }

/// Reports a failed check.
inline void fail(const char* source = __builtin_FILE(), int line = __builtin_LINE()) { check(false, source, line); }
inline void fail(const CheckSite& site) { check(false, site); }

}  // namespace klov::detail
