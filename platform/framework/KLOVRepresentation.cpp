/*
 * Defines both destructors out of line, in one translation unit.
 */
#include "framework/KLOVRepresentation.h"

KLOVRepresentation::~KLOVRepresentation() = default;

KLOVExportRepresentation::~KLOVExportRepresentation() = default;
