// Tests of TPoint and the angle helpers: normalisation in degrees and radians,
// the arc test, the operators' special cases and mod.
#include "geometry/geometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "same_float.h"

namespace {

// The infinities in these tests can be compared with EXPECT_EQ, since infinity equals itself. NaN
// equals nothing, itself included, so a table that expects kNaN has to go through SameFloat.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kFloatPi = 3.14159274f;  // the float nearest to pi, above pi

// One row holds an input angle and the exact float expected back. The degree and radian tests
// share the type, so the unit is that of the test holding the table.
struct Angle_Case {
  float in;
  float out;
};

// Both ends of the range stay as they are, and the sign of the input picks the end: 540 gives 180,
// but -540 gives -180. 1e9 is an exact float, 2777777 turns plus 280 degrees, so the answer must
// be exactly -80.
TEST(AngleNormalisation, DegreesIntoClosedRange) {
  const Angle_Case cases[] = {
      {180.0f, 180.0f},   {-180.0f, -180.0f}, {540.0f, 180.0f},  {-540.0f, -180.0f},
      {190.0f, -170.0f},  {-190.0f, 170.0f},  {0.0f, 0.0f},      {359.0f, -1.0f},
      {-0.5f, -0.5f},     {725.25f, 5.25f},   {3780.0f, 180.0f}, {-3780.0f, -180.0f},
      {7200.5f, 0.5f},    {-3960.0f, 0.0f},   {1e9f, -80.0f},    // far off: brought in exactly
      {kInf, kInf},       {-kInf, -kInf},     {kNaN, kNaN},      // left alone, and no endless loop
  };
  for (const Angle_Case& c : cases) {
    EXPECT_THAT(get_normal_angle_deg(c.in), SameFloat(c.out)) << "in " << c.in;
    // The in-place variant works on its own copy and must give the same float as the returning
    // one.
    float in_place = c.in;
    normalize_angle_deg(&in_place);
    EXPECT_THAT(in_place, SameFloat(c.out)) << "in place, in " << c.in;
  }
}

// kFloatPi lies just above pi, so it counts as out of range and loses a full turn: 3.14159274 -
// 6.28318531 rounds to -3.1415925. The degree test has no such flip, because 180 is an exact
// float.
TEST(AngleNormalisation, RadiansIntoClosedRange) {
  const Angle_Case cases[] = {
      {kFloatPi, -3.1415925f},  // no float equals pi: the nearest lies above it
      {-kFloatPi, 3.1415925f},
      {0.0f, 0.0f},
      {3.0f, 3.0f},
      {-3.0f, -3.0f},
      {4.712389f, -1.5707964f},
      {-4.712389f, 1.5707964f},
      {kInf, kInf},
      {kNaN, kNaN},
  };
  for (const Angle_Case& c : cases) {
    EXPECT_THAT(get_normal_angle_rad(c.in), SameFloat(c.out)) << "in " << c.in;
    float in_place = c.in;
    normalize_angle_rad(&in_place);
    EXPECT_THAT(in_place, SameFloat(c.out)) << "in place, in " << c.in;
  }
}

TEST(AngleNormalisation, FarOffAnglesEndInRange) {
  // 100 less 16 turns (100.5309649) is -0.5309649.
  EXPECT_NEAR(get_normal_angle_rad(100.0f), -0.5309649f, 1e-5f);
  EXPECT_NEAR(get_normal_angle_rad(-1000.0f), -1000.0f + 159 * 6.283185307179586, 1e-4f);
  // Neighbouring floats of this size lie much further apart than one turn, so taking off a turn at
  // a time would never change the value. No exact result is expected, only that the call returns
  // with an angle in range.
  const float huge[] = {1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (float a : huge) {
    const float deg = get_normal_angle_deg(a);
    EXPECT_TRUE(deg >= -180.0f && deg <= 180.0f) << a << " -> " << deg;
    const float rad = get_normal_angle_rad(a);
    EXPECT_TRUE(rad >= -3.1415927f && rad <= 3.1415927f) << a << " -> " << rad;
  }
}

// The bounds and the angle are in degrees. The flag gives the direction of the sweep from first to
// second, so the same two bounds describe either an arc or the rest of the circle.
struct Arc_Case {
  float first;
  float second;
  bool increasing;
  float angle;
  bool inside;
};

// The seam is at 180/-180. 350 to 10 is taken as -10 to 10, so 0 is inside and 20 is not. The
// tested angle is compared as given: 360 is outside -30 to 30 although it points the same way as
// 0, so callers must normalise it first.
TEST(ArcTest, BoundsAndSeam) {
  const Arc_Case cases[] = {
      // an arc that does not cross the seam keeps its bounds
      {-30, 30, true, 30, true},
      {-30, 30, true, -30, true},
      {-30, 30, true, 0, true},
      {-30, 30, true, 31, false},
      // the decreasing sweep is the complement
      {-30, 30, false, 30, false},
      {-30, 30, false, 180, true},
      {-30, 30, false, -31, true},
      // across the seam the bounds are left out
      {170, -170, true, 180, true},
      {170, -170, true, -180, true},
      {170, -170, true, 170, false},
      {170, -170, true, -170, false},
      {170, -170, true, 0, false},
      {170, -170, false, 0, true},
      // the bounds are normalised, the tested angle is not
      {350, 10, true, 0, true},
      {350, 10, true, 20, false},
      {-30, 30, true, 360, false},
  };
  for (const Arc_Case& c : cases) {
    EXPECT_EQ(is_between_2_angles(c.first, c.second, c.increasing, c.angle), c.inside)
        << c.first << " to " << c.second << (c.increasing ? " increasing" : " decreasing") << ", angle " << c.angle;
  }
}

// Angles are in radians, and the lengths come from 3-4-5 triangles, which keeps exact comparison
// possible.
TEST(PointMeasures, LengthAndAngle) {
  EXPECT_EQ(TPoint(3, 4).abs(), 5.0f);
  EXPECT_EQ(TPoint(-3, -4).abs(), 5.0f);
  EXPECT_EQ(TPoint(-1, 0).ang(), kFloatPi);
  EXPECT_EQ(TPoint(0, 0).ang(), 0.0f);
  EXPECT_EQ(TPoint(0, 2).ang(), 1.5707964f);
  EXPECT_EQ(TPoint(0, -2).ang(), -1.5707964f);
  EXPECT_EQ(TPoint(4, 6).dist(TPoint(1, 2)), 5.0f);
  // direction in which the point lies as seen from the other
  EXPECT_EQ(TPoint(1, 3).relative_ang(TPoint(1, 1)), 1.5707964f);
  EXPECT_EQ(TPoint(1, 1).relative_ang(TPoint(1, 3)), -1.5707964f);
}

TEST(PointOperators, Arithmetic) {
  EXPECT_EQ(TPoint(1, 2) + TPoint(3, -5), TPoint(4, -3));
  EXPECT_EQ(TPoint(1, 2) - TPoint(3, -5), TPoint(-2, 7));
  EXPECT_EQ(TPoint(2, 3) * TPoint(4, -5), TPoint(8, -15));  // component-wise, not a dot product
  EXPECT_EQ(TPoint(2, 3) * 1.5f, TPoint(3, 4.5f));
  EXPECT_EQ(TPoint(3, -6) / 3.0f, TPoint(1, -2));
  // One point runs through the compound operators, each step starting from the result before it,
  // so an early failure also upsets the later checks.
  TPoint p(1, 2);
  p += TPoint(1, 1);
  EXPECT_EQ(p, TPoint(2, 3));
  p -= TPoint(4, 4);
  EXPECT_EQ(p, TPoint(-2, -1));
  p *= -3.0f;
  EXPECT_EQ(p, TPoint(6, 3));
  p /= 2.0f;
  EXPECT_EQ(p, TPoint(3, 1.5f));
  p.insert(-7, 8);
  EXPECT_EQ(p, TPoint(-7, 8));
}

// Plain float division would give -inf for -1 / 0 and NaN for 0 / 0. These operators give +inf in
// both coordinates whatever the signs of the point and of the zero.
TEST(PointOperators, DivisionByZeroIsPositiveInfinity) {
  const TPoint points[] = {TPoint(-1, -2), TPoint(1, 2), TPoint(0, 0), TPoint(-3, 4)};
  const float zeros[] = {0.0f, -0.0f};
  for (const TPoint& p : points) {
    for (float z : zeros) {
      const TPoint q = p / z;
      EXPECT_EQ(q.x, kInf) << p.x << "," << p.y << " / " << z;
      EXPECT_EQ(q.y, kInf) << p.x << "," << p.y << " / " << z;
      TPoint r = p;
      r /= z;
      EXPECT_EQ(r.x, kInf);
      EXPECT_EQ(r.y, kInf);
    }
  }
}

TEST(PointOperators, NegationFlipsTheSignOfZero) {
  // EXPECT_EQ cannot tell -0 from 0, hence signbit. Computing 0 - x instead of negating would give
  // +0 and fail here.
  const TPoint n = -TPoint(0, 0);
  EXPECT_TRUE(std::signbit(n.x));
  EXPECT_TRUE(std::signbit(n.y));
  EXPECT_EQ(n, TPoint(0, 0));  // -0 equals 0
  EXPECT_EQ(-TPoint(1, -2), TPoint(-1, 2));
}

TEST(PointOperators, EqualityIsExact) {
  EXPECT_TRUE(TPoint(1, 2) == TPoint(1, 2));
  EXPECT_FALSE(TPoint(1, 2) == TPoint(1, 2.001f));
  EXPECT_TRUE(TPoint(1, 2) != TPoint(1, 2.001f));
  // 1.0000001f is the next float above 1, so a single step of rounding already makes two points
  // unequal.
  EXPECT_TRUE(TPoint(1, 2) != TPoint(1.0000001f, 2));
  EXPECT_FALSE(TPoint(1, 2) != TPoint(1, 2));
  const TPoint nan(kNaN, 0);
  EXPECT_TRUE(nan != nan);
}

// set_length and normalize both scale to the given length: (3, 4) has length 5, so length 10
// doubles it to (6, 8).
TEST(PointLength, SetLengthKeepsDirection) {
  TPoint p(3, 4);
  p.set_length(10);
  EXPECT_EQ(p, TPoint(6, 8));
  TPoint q(0, -2);
  q.normalize(5);
  EXPECT_EQ(q, TPoint(0, -5));
  TPoint r(-3, 4);
  r.set_length(0);
  EXPECT_EQ(r, TPoint(0, 0));
}

// A zero vector has no direction to keep, so even the target length 0 gives NaN, where (-3, 4)
// above gives (0, 0). Callers must test for the zero vector themselves.
TEST(PointLength, ZeroVectorBecomesNaN) {
  const float lengths[] = {2.0f, 0.0f, -1.0f};
  for (float len : lengths) {
    TPoint p(0, 0);
    p.set_length(len);
    EXPECT_TRUE(std::isnan(p.x)) << len;
    EXPECT_TRUE(std::isnan(p.y)) << len;
    TPoint q(0, 0);
    q.normalize(len);
    EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y)) << len;
  }
}

// A float factor len / length would overflow for the tiniest vectors, and a
// float length for the largest ones.
TEST(PointLength, ExtremeVectorsKeepTheirDirection) {
  TPoint tiny(std::numeric_limits<float>::denorm_min(), 0);
  tiny.set_length(2);
  EXPECT_EQ(tiny, TPoint(2, 0));
  const float big = std::numeric_limits<float>::max();
  // The length here is max * sqrt(2), which no float can hold. Each coordinate of the result is 2
  // / sqrt(2) = 1.4142135.
  TPoint huge(big, -big);
  huge.set_length(2);
  EXPECT_NEAR(huge.x, 1.4142135f, 1e-6f);
  EXPECT_NEAR(huge.y, -1.4142135f, 1e-6f);
}

struct Mod_Case {
  double a;
  double b;
  double result;
};

// Reduction happens only while a is not below b, so a negative a comes back as it is: mod(-3, 2)
// is -3, where std::fmod gives -1. An exact multiple goes down to 0.
TEST(Mod, ReducesWhileNotBelow) {
  const Mod_Case cases[] = {
      {7.5, 2, 1.5}, {-3, 2, -3}, {4, 2, 0}, {1.5, 2, 1.5}, {2, 2, 0}, {10, 2.5, 0},
      // no divisor to reduce by, or nothing finite to reduce: back unchanged, and no endless loop
      {5, 0, 5}, {5, -2, 5}, {5, std::nan(""), 5},
  };
  for (const Mod_Case& c : cases) EXPECT_EQ(mod(c.a, c.b), c.result) << c.a << " mod " << c.b;
  EXPECT_EQ(mod(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
  // Subtracting 3 from 1e300 does not change the double, so plain repeated subtraction would never
  // end.
  const double far = mod(1e300, 3);
  EXPECT_TRUE(far >= 0 && far < 3) << far;
  EXPECT_EQ(mod(3e6 + 0.5, 1), 0.5);
}

}  // namespace
