#pragma once

#include <string>
#include <utility>

/// A text in UTF-8.
using KLOVString = std::string;

/// A text in plain characters, for places that know no encoding.
class KLOVStringAsciiCharUtil {
 public:
  /// Every byte outside ASCII becomes `replacement`, unless `keepEncoded` is set.
  KLOVStringAsciiCharUtil(KLOVString text, bool keepEncoded, char replacement) : _text(std::move(text)) {
    for (char& c : _text) {
      if (!keepEncoded && static_cast<unsigned char>(c) > 127) c = replacement;
    }
  }

  const char* c_str() const { return _text.c_str(); }

 private:
  std::string _text;
};
