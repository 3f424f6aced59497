/*
 * Builds and transposes nets of weight 1 points by way of the weighted net type, and prints a net
 * as a header with its row count followed by the indented rows.
 */
#include "polynomial/KLOVPolynetPoint3D.h"

KLOVPolynetPoint3D::KLOVPolynetPoint3D(int rows, int columns, const KLOVPoint3D& fill)
    : KLOVPolygonNetWeight3D(KLOVPolynetWeightPoint3D(rows, columns, KLOVWeightPoint3D(fill, 1.0, true))) {}

KLOVPolynetPoint3D KLOVPolynetPoint3D::transpose() const { return KLOVPolynetWeightPoint3D(net()).transpose(); }

bool KLOVPolynetPoint3D::dump(KLOVStreamFormatter& out) const {
  out.line("KLOVPolynetPoint3D : ", size());
  const KLOVStreamFormatter::Indent indent(out);
  for (const KLOVPolygonWeight3D& row : *this) {
    row.Dump(out);
    out << KLOVStreamFormatter::endl;
  }
  return true;
}
