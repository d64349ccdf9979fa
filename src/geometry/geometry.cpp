// Points and angle helpers, and the plane primitives built on them.
#include "geometry.h"

#include <cmath>
#include <limits>

namespace {
const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
}  // namespace

TPoint TPoint::operator/(const float& s) const {
  if (s == 0.0f) {
    const float inf = std::numeric_limits<float>::infinity();
    return TPoint(inf, inf);
  }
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

void TPoint::set_length(float len) {
  const float length = abs();
  const float factor = len / length;
  x = x * factor;
  y = y * factor;
  if (length == 0.0f) {  // 0 * (len / 0) is NaN for len != 0 and len == 0 alike
    x = std::numeric_limits<float>::quiet_NaN();
    y = std::numeric_limits<float>::quiet_NaN();
  }
}

float get_normal_angle_deg(float a) {
  normalize_angle_deg(&a);
  return a;
}

// Far-off angles are first brought near the range in one step, so that the
// loops below neither run for long nor get stuck where adding 360 no longer
// changes a float.
void normalize_angle_deg(float* a) {
  if (!std::isfinite(*a)) return;
  if (std::fabs(*a) > 3600.0f) *a = static_cast<float>(std::fmod(static_cast<double>(*a), 360.0));
  while (*a < -180.0f) *a += 360.0f;
  while (*a > 180.0f) *a -= 360.0f;
}

float get_normal_angle_rad(float a) {
  normalize_angle_rad(&a);
  return a;
}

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

double mod(double a, double b) {
  if (!(b > 0.0) || !std::isfinite(a)) return a;
  if (a / b > 1e6) return std::fmod(a, b);
  while (a >= b) a -= b;
  return a;
}
