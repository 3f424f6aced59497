#pragma once

#include <string_view>

/// The kind of data that a representation serves. Two types are equal when their names are.
class KLOVRepType {
 public:
  /// `name` must outlive the type, as a literal does.
  constexpr explicit KLOVRepType(std::string_view name) : _name(name) {}

  constexpr std::string_view GetName() const { return _name; }
  constexpr bool operator==(const KLOVRepType&) const = default;

 private:
  std::string_view _name;
};

inline constexpr KLOVRepType KLOVRepTypeAssembly("Assembly");
inline constexpr KLOVRepType KLOVRepTypeBRep("BRep");
inline constexpr KLOVRepType KLOVRepTypeDocumentFeature("DocumentFeature");
inline constexpr KLOVRepType KLOVRepTypeGeometry("Geometry");
inline constexpr KLOVRepType KLOVRepTypeHeader("Header");
inline constexpr KLOVRepType KLOVRepTypeManufacturing("Manufacturing");
inline constexpr KLOVRepType KLOVRepTypeMesh("Mesh");
inline constexpr KLOVRepType KLOVRepTypePMI("PMI");
inline constexpr KLOVRepType KLOVRepTypeVisualization("Visualization");
