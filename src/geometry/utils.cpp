// Numeric helpers: the linear solver, powers, rounding, arc functions in
// degrees, decay cycles and seeding of the random generator.
#include "geometry/utils.h"

#include <sys/time.h>

#include <cmath>
#include <cstdlib>

namespace {
const double kPi = 3.141592653589793;
// The mark of a value that equation has not found yet: the largest float.
const double kNotFound = 3.4028234663852886e38;

// The time and the seed of the latest randomize().
struct timeval seed_time;
int seed_value = 0;

// 1 multiplied by base count times, rounded to float after each step. The
// magnitude of each step depends only on the magnitude before it, so once it
// stops changing it never changes again and the remaining steps only flip the
// sign for a negative base: huge counts end at once for the usual bases.
float repeated_product(float base, unsigned count) {
  float r = 1.0f;
  for (unsigned i = 0; i < count; ++i) {
    const float next = r * base;
    if (std::isnan(next)) return next;
    if (std::fabs(next) == std::fabs(r)) {
      const unsigned left = count - i - 1;
      return (std::signbit(base) && (left & 1u) != 0) ? -next : next;
    }
    r = next;
  }
  return r;
}
}  // namespace

// Rows are tried for a coefficient that is zero, so that x or y can be read
// off directly; what is still missing then comes from the other unknown, and
// only a system without zeros is eliminated.
bool equation(double a, double b, double c, double d, double e, double f, double* x, double* y) {
  *x = kNotFound;
  *y = kNotFound;
  if (a == 0.0 && d == 0.0) return false;
  if (b == 0.0 && e == 0.0) return false;

  if (b == 0.0 && a != 0.0) {
    *x = c / a;
  } else if (e == 0.0 && d != 0.0) {
    *x = f / d;
  }
  if (a == 0.0 && b != 0.0) {
    *y = c / b;
  } else if (d == 0.0 && e != 0.0) {
    *y = f / e;
  }

  const bool have_x = *x != kNotFound;
  const bool have_y = *y != kNotFound;
  if (have_x && have_y) return true;
  if (have_x) {
    *y = b == 0.0 ? (f - d * *x) / e : (c - a * *x) / b;
    return true;
  }
  if (have_y) {
    *x = a == 0.0 ? (f - e * *y) / d : (c - b * *y) / a;
    return true;
  }
  const double k = -(d / a);
  *y = (k * c + f) / (k * b + e);
  *x = (c - b * *y) / a;
  return true;
}

// The count of steps is unsigned, so -n is formed without overflow for the
// most negative n.
float int_pow(float base, int n) {
  if (n < 0) return 1.0f / repeated_product(base, 0u - static_cast<unsigned>(n));
  return repeated_product(base, static_cast<unsigned>(n));
}

// The magnitude is rounded and the sign put back, so that -1.2 gives -1 and
// -1.5 gives -2, the mirror of the positive side.
float round(float x, int digits) {
  const float scale = int_pow(10.0f, digits);
  const float scaled = x * scale;
  const double magnitude = std::fabs(scaled);
  const double whole = std::fmod(magnitude, 1.0) >= 0.5 ? std::ceil(magnitude) : std::floor(magnitude);
  return static_cast<float>(std::copysign(whole, static_cast<double>(scaled)) / scale);
}

float ACos(float x) {
  if (x >= 1.0f) return 0.0f;
  if (x <= -1.0f) return 180.0f;
  return static_cast<float>(std::acos(static_cast<double>(x)) * 180.0 / kPi);
}

float ASin(float x) {
  if (x >= 1.0f) return 90.0f;
  if (x <= -1.0f) return -90.0f;
  return static_cast<float>(std::asin(static_cast<double>(x)) * 180.0 / kPi);
}

// From distance = speed * (1 - decay^n) / (1 - decay): decay^n = t below.
// Without decay (decay = 1) the formula degenerates to 0 / 0; the movement
// then covers speed every cycle.
float calc_cycles(float speed, float decay, float distance) {
  if (decay < 0.0f) return -1.0f;
  if (speed <= 0.0f) return -1.0f;
  if (decay == 1.0f) return static_cast<float>(static_cast<double>(distance) / speed);
  const float t = static_cast<float>((static_cast<double>(decay) - 1.0) * distance / speed + 1.0);
  if (t <= 0.0f) return -1.0f;
  return static_cast<float>(std::log(static_cast<double>(t)) / std::log(static_cast<double>(decay)));
}

int randomize() {
  gettimeofday(&seed_time, nullptr);
  seed_value = static_cast<int>(seed_time.tv_usec);
  srandom(static_cast<unsigned>(seed_value));
  return seed_value;
}
