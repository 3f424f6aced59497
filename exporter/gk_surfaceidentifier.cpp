// Stands apart from the face surface because it needs the exporter interface.

#include "exporter/KLOVGeometryExporter.h"
#include "framework/KLOVIdentifier.h"
#include "surfaces/gk_surface.h"

void Gk_Surface3::GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& out) const {
  out = KLOVIdentifier(KLOVIdentifier::ObjectOf(GetPersistentIdentifier()),
                       KLOVGeometryExporter::KLOVGeometryTypeSurface, exporter, "Gk_Surface3");
}
