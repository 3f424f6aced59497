#pragma once

/// The outcome of an interface operation: 0 for success, otherwise a failure code.
class KLOVResult {
 public:
  static constexpr long Success = 0;
  static constexpr long Failure = 0x1000001;
  static constexpr long NotAvailable = 0x1000004;  ///< The class has no such auxiliary data.
  static constexpr long NotProvided = 0x1000005;   ///< The class does not provide the operation.

  constexpr KLOVResult(long code = Success) : _code(code) {}

  constexpr operator long() const { return _code; }
  constexpr bool IsSuccess() const { return _code == Success; }

  /// Keeps the first failure.
  constexpr KLOVResult& operator&=(const KLOVResult& other) {
    if (IsSuccess()) _code = other._code;
    return *this;
  }

 private:
  long _code;
};
