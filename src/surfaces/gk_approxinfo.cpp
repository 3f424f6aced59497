/*
 * Supplies the empty default hooks and builds the record that tells a caller which rectangle a net
 * covers and which was asked for.
 */
#include "surfaces/gk_approxinfo.h"

void Gk_SurfApproxInfo::traverseParCurve(KLOVBSplineDef2D&) {}

void Gk_SurfApproxInfo::traverseParPoint(KLOVWeightPoint2D*) {}

void klov::detail::recordNet(Gk_SurfApproxInfoHandle* record, const Gk_Span& netSpan, const Gk_Span& askedSpan,
                             Gk_ApproxInfo::Form form) {
  if (record) *record = new Gk_SurfApproxInfo(netSpan, askedSpan, Gk_SurfApproxInfo::PCurvesKept, 0.0, form);
}
