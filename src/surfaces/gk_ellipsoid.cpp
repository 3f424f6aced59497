#include "surfaces/gk_ellipsoid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "base/gk_func.h"
#include "bspline/interpolation/gk_nurbsconic.h"
#include "curves/KLOVQuadricFoot.h"
#include "surfaces/gk_surfcallback.h"
#include "surfaces/gk_surfmath.h"
#include "surfaces/gk_surfsearch.h"

using klov::detail::Angle;

namespace {

/// The longitude and latitude of the surface point that lies in the direction of `p`, seen from the centre.
KLOVPoint2D anglesTowards(const Gk_Ellipsoid3Def& ellipsoid, const KLOVPoint3D& p) {
  const auto volume = [](const KLOVPoint3D& a, const KLOVPoint3D& b, const KLOVPoint3D& c) {
    return a * KLOVPoint3D::VectorProduct(b, c);
  };
  // Cramer's rule, of whose divisor the angles need only the sign.
  const KLOVPoint3D offset = klov::detail::scaledToUnit(p - ellipsoid.cen());
  const double sign = volume(ellipsoid.X(), ellipsoid.Y(), ellipsoid.Z()) < 0.0 ? -1.0 : 1.0;
  const double x = sign * volume(offset, ellipsoid.Y(), ellipsoid.Z());
  const double y = sign * volume(offset, ellipsoid.Z(), ellipsoid.X());
  const double z = sign * volume(offset, ellipsoid.X(), ellipsoid.Y());
  return {Gk_Func::atan2(y, x), Gk_Func::atan2(z, std::hypot(x, y))};
}

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// An ellipsoid in the frame of its own axes: the point centre + Σ f_i·axes[i] lies on it where
/// Σ (f_i / semiAxes[i])² = 1, and has the angles of the direction Σ (f_i / semiAxes[i])·mixing[i].
struct PrincipalFrame {
  std::array<Vector, 3> axes;  ///< Unit and perpendicular, the longest first.
  Vector semiAxes;
  std::array<Vector, 3> mixing;  ///< Unit and perpendicular.
};

/// Turns the pair (a, b) by the angle of cosine `c` and sine `s`.
void turn(Vector& a, Vector& b, double c, double s) {
  for (int i = 0; i < 3; ++i) {
    const double first = a[i];
    a[i] = first * c - b[i] * s;
    b[i] = first * s + b[i] * c;
  }
}

using Columns = std::array<Vector, 3>;

/// Turns pairs of `columns`, and the same pairs of `mixing`, until the columns are perpendicular up to rounding.
void turnPerpendicular(Columns& columns, Columns& mixing) {
  constexpr int kMostSweeps = 12;
  constexpr double kRounding = 4.0 * std::numeric_limits<double>::epsilon();
  // The turns converge quadratically: after a sweep where no pair was further from perpendicular than the square
  // root of rounding, the next would leave them as they are.
  constexpr double kLastTurns = 1e-16;
  constexpr std::array<std::array<int, 2>, 3> kPairs{{{0, 1}, {0, 2}, {1, 2}}};

  for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
    double largest = 0.0;
    for (const auto [j, k] : kPairs) {
      const double across = dot(columns[j], columns[k]);
      const double first = dot(columns[j], columns[j]);
      const double second = dot(columns[k], columns[k]);
      const double share = across * across / (first * second);  // The square of the angle's cosine.
      if (!(share > kRounding * kRounding)) continue;
      largest = std::max(largest, share);

      // The smaller of the turns that make the pair perpendicular has the tangent t of t² + 2t·cot − 1 = 0, with
      // cot = gap / (2·across): t = 2·across / (|gap| + h) with h = √(gap² + 4·across²), on the side of the gap.
      // Its cosine and sine share the divisor √(2h·(|gap| + h)).
      const double gap = second - first;
      const double hypotenuse = std::sqrt(gap * gap + 4.0 * across * across);
      const double sum = std::abs(gap) + hypotenuse;
      const double scale = 1.0 / std::sqrt(2.0 * hypotenuse * sum);
      const double sine = (gap < 0.0 ? -2.0 : 2.0) * across * scale;
      turn(columns[j], columns[k], sum * scale, sine);
      turn(mixing[j], mixing[k], sum * scale, sine);
    }
    if (largest < kLastTurns) break;
  }
}

/// The frame of columns that are perpendicular up to rounding, with the mixing turned as they were. Each shorter
/// column is made perpendicular to the longer ones: what rounding leaves of it along them would tilt a thin axis by
/// its error over its length. Nothing where the shortest is too short to give a direction.
std::optional<PrincipalFrame> frameOfPerpendicular(const Columns& columns, const Columns& mixing) {
  constexpr double kLeastShare = 1e-12;
  Vector squares;
  for (int i = 0; i < 3; ++i) squares[i] = dot(columns[i], columns[i]);
  std::array<int, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int i, int j) { return squares[i] > squares[j]; });
  const Vector& longest = columns[order[0]];
  const Vector& middle = columns[order[1]];
  PrincipalFrame frame;
  for (int i = 0; i < 3; ++i) frame.mixing[i] = mixing[order[i]];
  frame.semiAxes[0] = std::sqrt(squares[order[0]]);
  const double along = dot(middle, longest) / squares[order[0]];
  Vector across;
  for (int i = 0; i < 3; ++i) {
    frame.axes[0][i] = longest[i] / frame.semiAxes[0];
    across[i] = middle[i] - longest[i] * along;
  }
  frame.semiAxes[1] = std::sqrt(dot(across, across));
  for (int i = 0; i < 3; ++i) frame.axes[1][i] = across[i] / frame.semiAxes[1];
  const Vector& a = frame.axes[0];
  const Vector& b = frame.axes[1];
  frame.axes[2] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double last = dot(columns[order[2]], frame.axes[2]);
  frame.semiAxes[2] = std::abs(last);
  if (last < 0.0) {
    for (double& x : frame.axes[2]) x = -x;
  }
  if (!(frame.semiAxes[2] > kLeastShare * frame.semiAxes[0])) return std::nullopt;
  return frame;
}

/// The matrix A of the columns X, Y and Z is B·Vᵀ, where turns V of pairs of columns make those of B = A·V
/// perpendicular: the points centre + A·w with |w| = 1 are centre + Σ b_i (v_i · w). Turning the columns themselves
/// keeps the digits of a thin semi-axis, which A·Aᵀ would square away, and the same turns of B and V keep them one
/// ellipsoid. Nothing for an ellipsoid so flat that it is nearly a disc or a segment.
std::optional<PrincipalFrame> principalFrame(const Gk_Ellipsoid3Def& ellipsoid) {
  // At unit size the fourth powers of the lengths neither overflow nor underflow.
  double size = 0.0;
  for (const KLOVPoint3D* axis : {&ellipsoid.X(), &ellipsoid.Y(), &ellipsoid.Z()}) {
    for (int i = 0; i < 3; ++i) size = std::max(size, std::abs((*axis)[i]));
  }
  if (!(size > 0.0 && std::isfinite(size))) return std::nullopt;
  const auto vector = [size](const KLOVPoint3D& p) { return Vector{p[0] / size, p[1] / size, p[2] / size}; };
  Columns columns{vector(ellipsoid.X()), vector(ellipsoid.Y()), vector(ellipsoid.Z())};
  Columns mixing{Vector{1, 0, 0}, Vector{0, 1, 0}, Vector{0, 0, 1}};
  turnPerpendicular(columns, mixing);
  std::optional<PrincipalFrame> frame = frameOfPerpendicular(columns, mixing);
  if (frame) {
    for (double& semiAxis : frame->semiAxes) semiAxis *= size;
  }
  return frame;
}

/// The angles of the point of the ellipsoid nearest to the point at `offset` from its centre.
KLOVPoint2D anglesOfNearest(const PrincipalFrame& frame, const KLOVPoint3D& offset) {
  const Vector target{offset[0], offset[1], offset[2]};
  Vector along;
  Vector squares;
  for (int i = 0; i < 3; ++i) {
    along[i] = dot(target, frame.axes[i]);
    squares[i] = frame.semiAxes[i] * frame.semiAxes[i];
  }
  const Vector foot = klov::detail::nearestOnQuadric<3>({squares, 1.0}, along);
  Vector direction{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) direction[j] += frame.mixing[i][j] * (foot[i] / frame.semiAxes[i]);
  }
  return {Gk_Func::atan2(direction[1], direction[0]),
          Gk_Func::atan2(direction[2], std::hypot(direction[0], direction[1]))};
}

KLOVPoint2D searchFrom(const Gk_Ellipsoid3& ellipsoid, const KLOVPoint3D& p, const KLOVPoint2D& guess) {
  klov::detail::SurfaceSearch search(ellipsoid, p);
  search.descendFrom(guess);

  // On a plane of symmetry the descent may rest on a saddle.
  const Gk_Domain turn(-Gk_Def::KLOVPI, Gk_Def::KLOVPI);
  search.scan(turn, [v = search.best()[1]](double u) { return KLOVPoint2D(u, v); });
  search.scan(turn, [u = search.best()[0]](double v) { return KLOVPoint2D(u, v); });

  // It may also have crossed the seam or a pole.
  const Angle u(search.best()[0]);
  const Angle v(search.best()[1]);
  const double side = v.cos() < 0.0 ? -1.0 : 1.0;
  return {Gk_Func::atan2(side * u.sin(), side * u.cos()), Gk_Func::atan2(v.sin(), side * v.cos())};
}

}  // namespace

bool klov::detail::isSphere(const Gk_Ellipsoid3Def& ellipsoid) {
  const KLOVPoint3D& x = ellipsoid.X();
  const KLOVPoint3D& y = ellipsoid.Y();
  const KLOVPoint3D& z = ellipsoid.Z();
  return spanCircle(x, y) && spanCircle(y, z) && spanCircle(z, x);
}

double klov::detail::leastRadiusOfCurvature(const Gk_Ellipsoid3Def& ellipsoid) {
  const std::optional<PrincipalFrame> frame = principalFrame(ellipsoid);
  return frame ? frame->semiAxes[2] * (frame->semiAxes[2] / frame->semiAxes[0]) : 0.0;
}

void Gk_Ellipsoid3Def::apply(const KLOVMorph3D& morph) {
  _centre.Transform(morph, false);
  for (KLOVPoint3D* axis : {&_x, &_y, &_z}) axis->Transform(morph, true);
}

void Gk_Ellipsoid3Def::dump(KLOVStreamFormatter& out) const {
  out.line("Ellipsoid :");
  const KLOVStreamFormatter::Indent indent(out);
  out.line("X Axis ", _x);
  out.line("Y Axis ", _y);
  out.line("Z Axis ", _z);
  out.line("Center ", _centre);
}

Gk_BaseSurface3Handle Gk_Ellipsoid3::clone() const { return new Gk_Ellipsoid3(*this); }

KLOVPoint3D Gk_Ellipsoid3::eval(const KLOVPoint2D& uv, Gk_Flat3* frame) const {
  const Angle u(uv[0]);
  const Angle v(uv[1]);
  const auto derivative = [&](int i, int j) {
    const KLOVPoint3D fromCentre = v.turn(u.turn(X(), Y(), i), i == 0 ? Z() : KLOVPoint3D(), j);
    return i + j == 0 ? cen() + fromCentre : fromCentre;
  };
  if (frame) frame->fill(derivative);
  return derivative(0, 0);
}

KLOVPoint2D Gk_Ellipsoid3::invert(const KLOVPoint3D& p, Gk_Flat3* frame) const {
  if (!klov::detail::checkOrClear(p.IsFinite(), frame)) return {};

  // On a sphere the nearest point lies in the direction of p.
  const bool isRound = klov::detail::isSphere(*this);
  const std::optional<PrincipalFrame> principal = isRound ? std::nullopt : principalFrame(*this);
  const KLOVPoint2D uv = principal ? anglesOfNearest(*principal, p - cen())
                         : isRound ? anglesTowards(*this, p)
                                   : searchFrom(*this, p, anglesTowards(*this, p));

  // A point whose offset from the centre exceeds the largest number has no angles to compute.
  if (!klov::detail::checkOrClear(uv.IsFinite(), frame)) return {};
  if (frame) eval(uv, frame);
  return uv;
}

KLOVBSplineNetDef3D Gk_Ellipsoid3::bspline(const Gk_Span& span, const Gk_ApproxInfo*, Gk_SurfApproxInfoHandle*) const {
  return Gk_NurbsConic(klov::detail::kQuarterTurn).bsplineUVConic(this, span);
}

KLOVResult Gk_Ellipsoid3::GetBoundingBox(const Gk_Span& span, KLOVBox3D& box) const {
  return klov::detail::boxOfExactNet(*this, span, box);
}

void Gk_Ellipsoid3::traverse(Gk_SurfaceCallback3* callback) const {
  if (callback) callback->doCallback(*this, true);
}

KLOVSnapper3D* Gk_Ellipsoid3::getSnapper() const { return new KLOVEllipsoidSnapper3D(this); }

bool KLOVEllipsoidSnapper3D::snapPoint(KLOVPoint3D* point) {
  if (!_ellipsoid || !point || !getCntl()) return false;
  if (snapOnto(_ellipsoid->cen(), point)) return true;
  const KLOVPoint3D direction = (*point - _ellipsoid->cen()).Normalize();
  const double offAxis = KLOVPoint3D::VectorProduct(direction, _ellipsoid->Z().Normalize()).Length();
  return offAxis > getCntl()->getVecTol() && snapOnto(_ellipsoid->eval(_ellipsoid->invert(*point)), point);
}
