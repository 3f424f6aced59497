#include "base/gk_exception.h"

#include <utility>

Gk_Exception::Gk_Exception(KLOVString message, KLOVResult result) : _message(std::move(message)), _result(result) {}

const char* Gk_Exception::what() const noexcept { return _message.c_str(); }
