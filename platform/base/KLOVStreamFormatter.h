#pragma once

#include <iosfwd>
#include <string_view>

#include "base/KLOVBaseExport.h"

/// What a formatter writes besides values.
enum class KLOVStreamFormatterObject { Margin, LineEnd };

/// The indented text stream of every `dump`. It belongs to one thread at a time.
class KLOV_BASE_API KLOVStreamFormatter {
 public:
  static constexpr auto margin = KLOVStreamFormatterObject::Margin;  ///< Two spaces a level.
  static constexpr auto endl = KLOVStreamFormatterObject::LineEnd;

  /// Raises the margin by one level for its lifetime.
  class Indent {
   public:
    explicit Indent(KLOVStreamFormatter& out) : _out(out) { _out.raiseMargin(); }
    Indent(const Indent&) = delete;
    Indent& operator=(const Indent&) = delete;
    ~Indent() { _out.lowerMargin(); }

   private:
    KLOVStreamFormatter& _out;
  };

  /// `stream` must outlive the formatter.
  explicit KLOVStreamFormatter(std::ostream& stream) : _stream(stream) {}

  void raiseMargin() { ++_level; }
  void lowerMargin() { _level -= _level > 0 ? 1 : 0; }

  KLOVStreamFormatter& operator<<(KLOVStreamFormatterObject object);
  KLOVStreamFormatter& operator<<(std::string_view text);
  KLOVStreamFormatter& operator<<(int value);

  /// Writes the shortest text that reads back as `value`, whatever the locale.
  KLOVStreamFormatter& operator<<(double value);

  /// Writes the margin, the items and a line end.
  template <class... Items>
  void line(const Items&... items) {
    ((*this << margin) << ... << items) << endl;
  }

 private:
  std::ostream& _stream;
  int _level = 0;
};
