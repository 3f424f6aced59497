#include "base/KLOVStreamFormatter.h"

#include <array>
#include <charconv>
#include <ostream>
#include <string>

KLOVStreamFormatter& KLOVStreamFormatter::operator<<(KLOVStreamFormatterObject object) {
  return object == endl ? *this << "\n" : *this << std::string(2 * static_cast<std::size_t>(_level), ' ');
}

KLOVStreamFormatter& KLOVStreamFormatter::operator<<(std::string_view text) {
  _stream << text;
  return *this;
}

KLOVStreamFormatter& KLOVStreamFormatter::operator<<(int value) { return *this << std::to_string(value); }

KLOVStreamFormatter& KLOVStreamFormatter::operator<<(double value) {
  std::array<char, 32> text{};
  const char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return *this << std::string_view(text.data(), end - text.data());
}
