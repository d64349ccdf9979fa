// Points and angle helpers, and the plane primitives built on them: lines,
// rays, circles and arcs. Results are floats; products and quotients run in double.
#include "geometry/geometry.h"

#include <cmath>
#include <limits>

namespace {
const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const float kInf = std::numeric_limits<float>::infinity();
// Tolerance of a ray's direction tests for an angle: asin(0.2).
const float kAngleTolerance = static_cast<float>(std::asin(0.2));
// Tolerance for a target closer than 1 m: pi/8.
const float kNearTolerance = static_cast<float>(kPi / 8.0);
// pi/2 as a float, so that a half circle given by float edges counts as one.
const float kQuarterTurn = static_cast<float>(kPi / 2.0);

// The length a vector is rescaled by: its length as a float, or the exact
// length when that float would overflow, so huge vectors keep their direction.
double scaling_length(float x, float y) {
  const double exact = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  const float rounded = static_cast<float>(exact);
  return std::isinf(rounded) ? exact : rounded;
}

// The line through p and q = p + (dx, dy); q is rounded to floats only after
// the test for a degenerate pair.
TLine line_through(TPoint p, float dx, float dy) {
  const double qx = static_cast<double>(p.x) + dx;
  const double qy = static_cast<double>(p.y) + dy;
  const TPoint q(static_cast<float>(qx), static_cast<float>(qy));
  TLine line;
  if (qx == p.x && qy == p.y) {
    line.a = 1.0f;
    line.b = 1.0f;
  } else {
    line.a = p.y - q.y;
    line.b = q.x - p.x;
  }
  line.c = static_cast<float>(-(static_cast<double>(line.a) * q.x + static_cast<double>(line.b) * q.y));
  return line;
}

// Where l1 and l2 meet; (+inf, +inf) for parallel lines. y comes from l1
// unless that overflows (l1 vertical), then from l2.
TPoint meet(const TLine& l1, const TLine& l2) {
  const double a1 = l1.a, b1 = l1.b, c1 = l1.c;
  const double a2 = l2.a, b2 = l2.b, c2 = l2.c;
  if (a2 * b1 == b2 * a1) return TPoint(kInf, kInf);
  const float x = static_cast<float>((b1 * c2 - b2 * c1) / (a1 * b2 - a2 * b1));
  float y = l1.b == 0.0f ? kInf : static_cast<float>(-(a1 * x + c1) / b1);
  if (y >= 1.7e151) y = l2.b == 0.0f ? kInf : static_cast<float>(-(a2 * x + c2) / b2);
  return TPoint(x, y);
}
}  // namespace

// ---- TPoint ----

TPoint TPoint::operator/(const float& s) const {
  if (s == 0.0f) return TPoint(kInf, kInf);
  return TPoint(x / s, y / s);
}

TPoint& TPoint::operator/=(const float& s) {
  *this = *this / s;
  return *this;
}

float TPoint::abs() const {
  return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

float TPoint::ang() const { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

// The factor is applied in double: a float len / length overflows for the
// tiniest vectors. The zero vector gets 0 * (len / 0), NaN.
void TPoint::set_length(float len) {
  const double factor = len / scaling_length(x, y);
  x = static_cast<float>(x * factor);
  y = static_cast<float>(y * factor);
}

// ---- angles ----

float get_normal_angle_deg(float a) {
  normalize_angle_deg(&a);
  return a;
}

// Far-off angles are first brought near the range in one exact step (fmod),
// so that the loops below neither run for long nor get stuck where adding 360
// no longer changes a float. The result is the one the loops alone would give.
void normalize_angle_deg(float* a) {
  if (!std::isfinite(*a)) return;
  if (std::fabs(*a) > 3600.0f) {
    *a = static_cast<float>(std::fmod(static_cast<double>(*a), 360.0));
    if (*a == 0.0f) *a = 0.0f;  // the loops end a whole turn on +0, fmod may give -0
  }
  while (*a < -180.0f) *a += 360.0f;
  while (*a > 180.0f) *a -= 360.0f;
}

float get_normal_angle_rad(float a) {
  normalize_angle_rad(&a);
  return a;
}

// As the degree version; each step is rounded back to a float, so the float
// nearest to pi (above pi) becomes -3.1415925.
void normalize_angle_rad(float* a) {
  if (!std::isfinite(*a)) return;
  if (std::fabs(*a) > 64.0f) *a = static_cast<float>(std::fmod(static_cast<double>(*a), kTwoPi));
  while (*a < -kPi) *a = static_cast<float>(*a + kTwoPi);
  while (*a > kPi) *a = static_cast<float>(*a - kTwoPi);
}

bool is_between_2_angles(float first, float second, bool increasing, float angle) {
  if (!increasing) return !is_between_2_angles(first, second, true, angle);
  normalize_angle_deg(&first);
  normalize_angle_deg(&second);
  if (first <= second) return first <= angle && angle <= second;
  return !(second <= angle && angle <= first);
}

// Quotients beyond a million turns are reduced by fmod: the loop would run
// long, and stop changing a once b is below its precision.
double mod(double a, double b) {
  if (!(b > 0.0) || !std::isfinite(a)) return a;
  if (a / b > 1e6) return std::fmod(a, b);
  while (a >= b) a -= b;
  return a;
}

// ---- TLine ----

void TLine::line_from_point_to_angle(TPoint p, float angle) {
  const float dx = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float dy = static_cast<float>(std::sin(static_cast<double>(angle)));
  *this = line_through(p, dx, dy);
}

void TLine::LineFromRay(TRay r) { *this = line_through(r.origin, r.direction.x, r.direction.y); }

bool TLine::RayIntersection(TRay r, TPoint& out) const {
  TLine carrier;
  carrier.LineFromRay(r);
  if (SameSlope(carrier)) return false;
  out = meet(*this, carrier);
  return r.InRightDir(out);
}

bool TLine::SameSlope(TLine other) const {
  if (b == 0.0f && other.b == 0.0f) return true;
  return static_cast<double>(a) / b == static_cast<double>(other.a) / other.b;
}

// Products of floats are exact in double. The third product tells apart two
// lines with b = 0 (x = 1 and x = 5), which the first two cannot.
bool TLine::operator==(const TLine& o) const {
  const double a1 = a, b1 = b, c1 = c;
  return a1 * o.b == b1 * o.a && c1 * o.b == b1 * o.c && a1 * o.c == c1 * o.a;
}

// ---- TRay ----

bool TRay::OnRay(const TPoint& p) const {
  const double off = static_cast<double>((p - origin).ang()) - dir_angle;
  return std::fabs(std::sin(off) * DistanceFromOrigin(p)) < 0.001;
}

float TRay::Allowed_AngleDiff(TPoint p) const { return Allowed_AngleDiff(DistanceFromOrigin(p)); }

float TRay::Allowed_AngleDiff(float distance) const {
  if (distance < 1.0f) return kNearTolerance;
  return static_cast<float>(std::asin(1.0 / distance));
}

bool TRay::InRightDir(TPoint p) const {
  const float theta = (p - origin).ang();
  return std::fabs(get_normal_angle_rad(theta - dir_angle)) < Allowed_AngleDiff(p);
}

bool TRay::InRightDir(float angle) const {
  return std::fabs(get_normal_angle_rad(angle - dir_angle)) < kAngleTolerance;
}

bool TRay::InOppositeDir(const TPoint& p) const {
  const float theta = (p - origin).ang();
  const float off = static_cast<float>(static_cast<double>(theta) - dir_angle + kPi);
  return std::fabs(get_normal_angle_rad(off)) < Allowed_AngleDiff(p);
}

bool TRay::InOppositeDir(float angle) const {
  const float off = static_cast<float>(static_cast<double>(angle) - dir_angle + kPi);
  return std::fabs(get_normal_angle_rad(off)) < kAngleTolerance;
}

bool TRay::intersection(TRay other, TPoint& out) const {
  TLine mine;
  TLine theirs;
  mine.LineFromRay(*this);
  theirs.LineFromRay(other);
  if (mine.SameSlope(theirs)) return false;
  out = meet(mine, theirs);
  return InRightDir(out) && other.InRightDir(out);
}

bool TRay::intersection(TLine line, TPoint& out) const { return line.RayIntersection(*this, out); }

float TRay::intersection(TLine line) const {
  const double a = line.a, b = line.b, c = line.c;
  return static_cast<float>((-c - a * origin.x - b * origin.y) / (a * direction.x + b * direction.y));
}

// Solves |origin + t * direction - center| = radius for t.
int TRay::CircleIntersect(float radius, TPoint center, TPoint& p1, TPoint& p2) const {
  const double dx = direction.x, dy = direction.y;
  const double ex = static_cast<double>(origin.x) - center.x;
  const double ey = static_cast<double>(origin.y) - center.y;
  const double u = dx * dx + dy * dy;
  const double b = 2.0 * (dx * ex + dy * ey);
  const double e = ex * ex + ey * ey;
  const double d = b * b - 4.0 * u * (e - static_cast<double>(radius) * radius);
  if (d < 0.0) return 0;
  const double s = static_cast<float>(std::sqrt(d));
  const double ta = (s - b) / (2.0 * u);
  const double tb = (-b - s) / (2.0 * u);
  const double t1 = ta <= tb ? ta : tb;
  const double t2 = ta <= tb ? tb : ta;
  auto at = [&](double t) {
    return TPoint(static_cast<float>(origin.x + t * dx), static_cast<float>(origin.y + t * dy));
  };
  if (t1 > 0.0) {
    p1 = at(t1);
    p2 = at(t2);
    return 2;
  }
  if (t2 > 0.0) {
    p1 = at(t2);
    p2 = p1;
    return 1;
  }
  return 0;
}

TPoint TRay::GetClosestPoint(const TPoint& p) const {
  TLine carrier;
  carrier.LineFromRay(*this);
  TLine perpendicular;
  perpendicular.a = carrier.b;
  perpendicular.b = -carrier.a;
  perpendicular.c = static_cast<float>(-(static_cast<double>(carrier.b) * p.x - static_cast<double>(carrier.a) * p.y));
  const TPoint foot = meet(carrier, perpendicular);
  return OnRay(foot) ? foot : origin;
}

float TRay::GetClosestPointParam(const TPoint& p) const {
  return static_cast<float>(DistanceFromOrigin(p) * std::cos(static_cast<double>(StrechAngle(p))));
}

float TRay::DistanceFromOrigin(const TPoint& p) const { return (p - origin).abs(); }

// The absolute value is taken before normalising, so the result may be negative.
float TRay::StrechAngle(const TPoint& p) const {
  const float theta = (p - origin).ang();
  return get_normal_angle_rad(std::fabs(theta - dir_angle));
}

void TRay::Normalize() {
  const double length = scaling_length(direction.x, direction.y);
  if (length == 0.0) return;
  direction.x = static_cast<float>(direction.x / length);
  direction.y = static_cast<float>(direction.y / length);
}

// ---- TArc ----

void TArc::insert_by_delta(TPoint center_, float min_radius_, float max_radius_, float axis_, float half_width_) {
  *this = TArc(center_, min_radius_, max_radius_, axis_, half_width_);
}

// The half-width is that of the shorter arc between the edges. Its middle is
// the mean of the edges unless the edges lie more than a quarter turn away
// from that mean (the arc crosses the +-180 seam): then the middle is the
// opposite direction. A half circle keeps the mean.
void TArc::insert_by_edges(TPoint center_, float min_radius_, float max_radius_, float edge1, float edge2) {
  center = center_;
  min_radius = min_radius_;
  max_radius = max_radius_;
  axis = get_normal_angle_rad((edge1 + edge2) * 0.5f);
  half_width = std::fabs(get_normal_angle_rad(edge1 - edge2)) * 0.5f;
  if (std::fabs(get_normal_angle_rad((edge1 - edge2) * 0.5f)) > kQuarterTurn)
    axis = get_normal_angle_rad(static_cast<float>(axis + kPi));
}

// The angle off the axis is normalised, so arcs around 180 degrees work.
bool TArc::is_point_in_the_arc(TPoint p) const {
  const float d = p.dist(center);
  if (d < min_radius || d > max_radius) return false;
  return std::fabs(get_normal_angle_rad((p - center).ang() - axis)) <= half_width;
}

// ---- free functions ----

int quadratic_formula(float a, float b, float c, float* x1, float* x2) {
  const double da = a, db = b;
  const double d = db * db - 4.0 * da * c;
  if (std::fabs(d) < 0.001) {
    *x1 = static_cast<float>(-db / (2.0 * da));
    return 1;
  }
  if (d < 0.0) return 0;
  const double s = static_cast<float>(std::sqrt(d));
  *x1 = static_cast<float>((s - db) / (2.0 * da));
  *x2 = static_cast<float>((-db - s) / (2.0 * da));
  return 2;
}

// Away from horizontal the line is solved for y (x = -(b*y + c) / a), a nearly
// horizontal one for x at its fixed y = -c / b.
int line_circle_intersect(TLine line, float radius, TPoint center, TPoint* p1, TPoint* p2) {
  *p1 = TPoint();
  *p2 = TPoint();
  const double a = line.a, b = line.b, c = line.c;
  const double cx = center.x, cy = center.y, r = radius;
  if (std::fabs(a) > 0.001) {
    const double u = b / a;
    const double m = c / a + cx;
    const int roots = quadratic_formula(static_cast<float>(u * u + 1.0), static_cast<float>(2.0 * (u * m - cy)),
                                        static_cast<float>(m * m - r * r + cy * cy), &p1->y, &p2->y);
    p1->x = static_cast<float>(-(b * p1->y + c) / a);
    p2->x = static_cast<float>(-(b * p2->y + c) / a);
    return roots;
  }
  const double w = c / b + cy;
  const int roots = quadratic_formula(1.0f, static_cast<float>(-2.0 * cx), static_cast<float>(w * w + cx * cx - r * r),
                                      &p1->x, &p2->x);
  p1->y = static_cast<float>(-c / b);
  p2->y = p1->y;
  return roots;
}
