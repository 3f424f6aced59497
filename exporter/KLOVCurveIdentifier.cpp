// The members of the shared curves that need the exporter interface, which lies above them.

#include "curves/KLOVCurve.h"
#include "exporter/KLOVGeometryExporter.h"
#include "framework/KLOVIdentifier.h"

void KLOVCurve3D::GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& identifier, const char* name) {
  identifier = KLOVIdentifier(KLOVIdentifier::ObjectOf(GetPersistentIdentifier()),
                              KLOVGeometryExporter::KLOVGeometryTypeCurve, exporter, name ? name : "KLOVCurve3D");
}

void KLOVCurve2D::GetIdentifier(KLOVGeometryExporter* exporter, KLOVIdentifier& identifier) {
  identifier = KLOVIdentifier(KLOVIdentifier::ObjectOf(GetPersistentIdentifier()),
                              KLOVGeometryExporter::KLOVGeometryTypePCurve, exporter, "KLOVCurve2D");
}
