#pragma once

#include <exception>

#include "base/KLOVBaseExport.h"
#include "base/KLOVResult.h"
#include "base/KLOVString.h"

/// The root of the product's exceptions.
class KLOV_BASE_API Gk_Marker : public std::exception {};

/// Thrown by value for geometry data that no neutral result can stand in for.
class KLOV_BASE_API Gk_Exception : public Gk_Marker {
 public:
  Gk_Exception(KLOVString message, KLOVResult result);

  const char* what() const noexcept override;
  KLOVResult result() const { return _result; }

 private:
  KLOVString _message;
  KLOVResult _result;
};
