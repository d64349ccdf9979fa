// Tests of the numeric helpers: the linear solver's paths, powers, rounding
// beside <cmath>, arc functions in degrees, decay cycles and seeding.
#include "geometry/utils.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

#include "same_float.h"

namespace {

// Expected in both outputs when equation() reports no solution. They are compared like solved
// values, so a failing call has to write them too.
const double kNotFound = 3.4028234663852886e38;
const float kInf = std::numeric_limits<float>::infinity();

// The coefficients stand for a*x + b*y = c and d*x + e*y = f. x and y are the expected outputs
// even where solved is false.
struct Equation_Case {
  const char* name;
  double a, b, c, d, e, f;
  bool solved;
  double x, y;
};

TEST(Equation, EveryPath) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // In the parallel row the determinant is 1*2 - 1*2 = 0, while Cramer's numerators are 1*2 - 1*3
  // = -1 for x and 1*3 - 1*2 = 1 for y, hence -inf and inf. For the same line twice both
  // numerators are 0 as well, and 0/0 gives NaN.
  const Equation_Case cases[] = {
      {"both read off: 2x = 4, y = 5", 2, 0, 4, 0, 1, 5, true, 2, 5},
      {"y from x: 2x = 4, 3x + 2y = 12", 2, 0, 4, 3, 2, 12, true, 2, 3},
      {"y from x by the first row: x + y = 5, 4x = 8", 1, 1, 5, 4, 0, 8, true, 2, 3},
      {"x from y: 2y = 6, 3x + 2y = 12", 0, 2, 6, 3, 2, 12, true, 2, 3},
      {"x from y by the first row: x + y = 5, 2y = 6", 1, 1, 5, 0, 2, 6, true, 2, 3},
      {"eliminated: x + y = 3, x - y = 1", 1, 1, 3, 1, -1, 1, true, 2, 1},
      {"eliminated: 2x + 3y = 8, 5x - y = 3", 2, 3, 8, 5, -1, 3, true, 1, 2},
      {"no x: a = d = 0", 0, 1, 2, 0, 3, 4, false, kNotFound, kNotFound},
      {"no y: b = e = 0", 1, 0, 2, 3, 0, 4, false, kNotFound, kNotFound},
      // parallel lines are not recognised: reported solved, with non-finite values
      {"parallel: x + y = 1, 2x + 2y = 3", 1, 1, 1, 2, 2, 3, true, -inf, inf},
      {"the same line twice: x + y = 1, 2x + 2y = 2", 1, 1, 1, 2, 2, 2, true, nan, nan},
  };
  for (const Equation_Case& c : cases) {
    // Zero differs from kNotFound, so an output left unwritten shows up in the unsolved rows.
    double x = 0, y = 0;
    EXPECT_EQ(equation(c.a, c.b, c.c, c.d, c.e, c.f, &x, &y), c.solved) << c.name;
    // A plain EXPECT_EQ would fail on the row that expects NaN, since NaN never equals itself.
    EXPECT_THAT(x, SameFloat(c.x)) << c.name;
    EXPECT_THAT(y, SameFloat(c.y)) << c.name;
  }
}

struct Power_Case {
  float base;
  int n;
  float result;
};

TEST(IntPow, WholePowers) {
  // 2^-149 is the smallest positive float and 2^128 is just past the largest. INT_MIN has no
  // positive counterpart in int, so negating n would overflow there. INT_MIN + 1 is odd, so a base
  // of -2 underflows to negative zero.
  const Power_Case cases[] = {
      {2, -2, 0.25f},      {5, 0, 1},          {0, 0, 1},           {2, 10, 1024},        {-2, 3, -8},
      {-2, 4, 16},         {0.5f, -3, 8},      {10, 2, 100},        {10, -1, 0.1f},       {3, 15, 14348907},
      {0, -1, kInf},       {-0.0f, -1, -kInf}, {2, 128, kInf},      {0.5f, 149, std::ldexp(1.0f, -149)},
      {0.5f, 150, 0},      // underflows to zero
      // the extremes of n end at once, the most negative one included
      {2, INT_MAX, kInf},  {1, INT_MAX, 1},    {-1, INT_MAX, -1},   {-1, INT_MAX - 1, 1}, {0, INT_MAX, 0},
      {2, INT_MIN, 0},     {-1, INT_MIN, 1},   {0.5f, INT_MIN, kInf}, {-2, INT_MIN + 1, -0.0f},
  };
  for (const Power_Case& c : cases) {
    const float r = int_pow(c.base, c.n);
    EXPECT_THAT(r, SameFloat(c.result)) << c.base << " ^ " << c.n;
    // 0.0f == -0.0f holds, so the sign is compared separately.
    EXPECT_EQ(std::signbit(r), std::signbit(c.result)) << c.base << " ^ " << c.n;
  }
  EXPECT_TRUE(std::isnan(int_pow(std::nanf(""), INT_MAX)));
}

// Step by step in float: a power that is not a float on the way keeps the
// roundings of every step.
TEST(IntPow, RoundedAfterEachStep) {
  // The comparison below is exact, so the order of multiplications matters: repeated squaring
  // takes fewer steps and may round to a neighbouring float.
  float expected = 1.0f;
  for (int i = 0; i < 25; ++i) expected *= 1.1f;
  EXPECT_EQ(int_pow(1.1f, 25), expected);
  // A negative power is one division by the finished positive power, not a product of rounded
  // reciprocals.
  EXPECT_EQ(int_pow(1.1f, -25), 1.0f / expected);
}

// Negative digits round to the left of the decimal point: 1234 to -2 digits is 1200.
struct Round_Case {
  float x;
  int digits;
  float result;
  float tolerance;  // 0: exact
};

TEST(Round, ToDecimalDigits) {
  const Round_Case cases[] = {
      {2.345f, 2, 2.35f, 1e-6f}, {0.5f, 0, 1, 0},       {0.4f, 0, 0, 0},      {1.2f, 0, 1, 0},
      {2.5f, 0, 3, 0},           {1234.0f, -2, 1200, 0}, {0.0f, 3, 0, 0},
      // negatives mirror the positives: halves go away from zero
      {-1.2f, 0, -1, 0},         {-0.5f, 0, -1, 0},     {-1.5f, 0, -2, 0},    {-1.7f, 0, -2, 0},
      {-2.345f, 2, -2.35f, 1e-6f}, {-0.2f, 0, 0, 0},
  };
  for (const Round_Case& c : cases) {
    const float r = round(c.x, c.digits);
    if (c.tolerance == 0) {
      // Negative zero passes as 0 here, so the row for -0.2f leaves the sign of its result open.
      EXPECT_EQ(r, c.result) << c.x << " to " << c.digits;
    } else {
      EXPECT_NEAR(r, c.result, c.tolerance) << c.x << " to " << c.digits;
    }
  }
}

// The two-argument round sits beside the one-argument ones of <cmath>.
TEST(Round, LeavesTheLibraryRoundAlone) {
  static_assert(std::is_same<decltype(round(1.0f, 2)), float>::value, "the float overload");
  static_assert(std::is_same<decltype(round(1.0, 2)), float>::value, "doubles convert to it");
  // With one argument the call still resolves to the library's version and keeps the double type.
  EXPECT_EQ(round(2.5), 3.0);
  EXPECT_EQ(round(-2.5), -3.0);
  EXPECT_EQ(std::round(-1.2f), -1.0f);
  EXPECT_EQ(round(-1.2, 0), -1.0f);
}

struct Arc_Function_Case {
  float x;
  float acos_deg;
  float asin_deg;
  float tolerance;  // 0: exact
};

TEST(ArcFunctions, DegreesAndClamping) {
  // Inputs beyond -1 and 1 count as the nearest end: 1.5 gives 0 and 90 degrees, where std::acos
  // and std::asin would return NaN.
  const Arc_Function_Case cases[] = {
      {1.5f, 0, 90, 0},  {1, 0, 90, 0},     {2, 0, 90, 0},        {-1, 180, -90, 0},
      {-3, 180, -90, 0}, {0, 90, 0, 0},     {0.5f, 60, 30, 1e-5f}, {-0.5f, 120, -30, 1e-5f},
  };
  for (const Arc_Function_Case& c : cases) {
    if (c.tolerance == 0) {
      EXPECT_EQ(ACos(c.x), c.acos_deg) << c.x;
      EXPECT_EQ(ASin(c.x), c.asin_deg) << c.x;
    } else {
      EXPECT_NEAR(ACos(c.x), c.acos_deg, c.tolerance) << c.x;
      EXPECT_NEAR(ASin(c.x), c.asin_deg, c.tolerance) << c.x;
    }
  }
}

// Distance is the sum of a speed that shrinks by the factor decay each cycle; cycles is -1 when it
// cannot be reached.
struct Cycles_Case {
  const char* name;
  float speed, decay, distance;
  float cycles;
  float tolerance;  // 0: exact
};

TEST(CalcCycles, ReachableAndUnreachable) {
  // Speed 2 with decay 0.5 covers 2 + 1 = 3 in two cycles and 3.5 in three, approaching 2 / (1 -
  // 0.5) = 4 without reaching it. With decay 1 the speed is constant, so the answer is 5 / 2 =
  // 2.5.
  const Cycles_Case cases[] = {
      {"reached in 2", 2, 0.5f, 3, 2, 0},
      {"reached in 3", 2, 0.5f, 3.5f, 3, 0},
      {"part of a cycle", 2, 0.5f, 1, 0.4150375f, 1e-6f},
      {"already there", 2, 0.5f, 0, 0, 0},
      {"a ball at 2.7 m/cycle covers 20 m", 2.7f, 0.94f, 20, 9.4995f, 1e-3f},
      {"the limit itself is never reached", 2, 0.5f, 4, -1, 0},
      {"beyond the limit", 2, 0.5f, 5, -1, 0},
      {"no speed", 0, 0.5f, 1, -1, 0},
      {"backwards", -1, 0.5f, 1, -1, 0},
      {"negative decay", 2, -0.1f, 1, -1, 0},
      {"no decay", 2, 1, 5, 2.5f, 0},
  };
  for (const Cycles_Case& c : cases) {
    const float n = calc_cycles(c.speed, c.decay, c.distance);
    if (c.tolerance == 0) {
      EXPECT_EQ(n, c.cycles) << c.name;
    } else {
      EXPECT_NEAR(n, c.cycles, c.tolerance) << c.name;
    }
  }
}

TEST(Randomize, SeedsTheGeneratorWithMicroseconds) {
  const int seed = randomize();
  EXPECT_GE(seed, 0);
  EXPECT_LE(seed, 999999);
  // Both draws must directly follow randomize(), because random() has one state for the whole
  // process and another draw in between would shift the sequence.
  const long first = random();
  const long second = random();
  // Reseeding with the returned value must replay the same two numbers, which shows that
  // randomize() returns the seed it really used.
  srandom(static_cast<unsigned>(seed));
  EXPECT_EQ(random(), first);
  EXPECT_EQ(random(), second);
}

}  // namespace
