// Tests of lines, rays, circles and arcs: construction, parallels and
// equality, intersections, direction tests, projections and arc membership.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/geometry.h"
#include "same_float.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// A double, so that angles such as kPi - 0.17 are worked out in double and rounded to float only
// at the end.
const double kPi = 3.141592653589793;

// Builds the line a*x + b*y + c = 0 straight from its coefficients, so line(1, 0, -5) is x = 5.
// The tests of meetings and parallels thus do not depend on the construction methods tested below.
TLine line(float a, float b, float c) {
  TLine l;
  l.a = a;
  l.b = b;
  l.c = c;
  return l;
}

// Takes dir_angle from the direction so that the two agree. A TRay is an aggregate with no such
// link of its own; tests that need a zero direction or a certain angle fill it in directly.
TRay ray(TPoint origin, TPoint direction) { return TRay{origin, direction, direction.ang()}; }

// The ray from the origin along the x axis.
const TRay kAlongX = TRay{TPoint(0, 0), TPoint(1, 0), 0.0f};

// The point at this distance and angle (radians) from the origin, computed in double and then
// rounded to float.
TPoint polar(float length, double angle) {
  return TPoint(static_cast<float>(length * std::cos(angle)), static_cast<float>(length * std::sin(angle)));
}

// ---- lines ----

TEST(LineBuild, ThroughPointAndFromRay) {
  // A default line is x + y = 0, not an empty one.
  TLine l;
  EXPECT_EQ(l.a, 1.0f);
  EXPECT_EQ(l.b, 1.0f);
  EXPECT_EQ(l.c, 0.0f);

  l.line_from_point_to_angle(TPoint(1, 2), 0.0f);  // y = 2
  EXPECT_EQ(l.a, 0.0f);
  EXPECT_EQ(l.b, 1.0f);
  EXPECT_EQ(l.c, -2.0f);

  l.LineFromRay(ray(TPoint(1, 1), TPoint(2, 0)));  // 2y - 2 = 0
  EXPECT_EQ(l.a, 0.0f);
  EXPECT_EQ(l.b, 2.0f);
  EXPECT_EQ(l.c, -2.0f);

  // The coefficients follow from the direction (dx, dy) as a = -dy and b = dx, and c makes the
  // origin of the ray satisfy the equation: -4 * 1 + 3 * -1 + 7 = 0. They are not scaled to unit
  // length.
  l.LineFromRay(ray(TPoint(1, -1), TPoint(3, 4)));  // through (1, -1) and (4, 3)
  EXPECT_EQ(l.a, -4.0f);
  EXPECT_EQ(l.b, 3.0f);
  EXPECT_EQ(l.c, 7.0f);
}

// A zero direction would give a = b = 0, which describes no line. The result is instead a line
// with a = b = 1 through the origin of the ray, so c = -(1 + 1).
TEST(LineBuild, DegenerateRayGivesUnitCoefficients) {
  TLine l;
  l.LineFromRay(TRay{TPoint(1, 1), TPoint(0, 0), 0.0f});
  EXPECT_EQ(l.a, 1.0f);
  EXPECT_EQ(l.b, 1.0f);
  EXPECT_EQ(l.c, -2.0f);  // through the origin of the ray
}

TEST(LineBuild, SteepAngleStaysOnThePoint) {
  TLine l;
  // At a right angle the slope has no finite value, so the test puts points into the equation
  // instead of expecting certain coefficients.
  l.line_from_point_to_angle(TPoint(1, 2), static_cast<float>(kPi / 2));
  // nearly vertical through (1, 2): points above and below it satisfy it
  const TPoint on[] = {TPoint(1, 2), TPoint(1, 7), TPoint(1, -3)};
  for (const TPoint& p : on) EXPECT_NEAR(l.a * p.x + l.b * p.y + l.c, 0.0f, 1e-5f) << p.x << "," << p.y;
}

// Two lines with the expected answers of SameSlope and ==. Equal lines are parallel too, so no row
// has equal without parallel.
struct Line_Pair_Case {
  const char* name;
  TLine first;
  TLine second;
  bool parallel;
  bool equal;
};

// Coefficients that differ by a common factor, even a negative one, describe the same line: x = 1
// equals -x = -1. Vertical lines have b = 0 and no finite slope, so they appear as the first line,
// the second and both.
TEST(LinePairs, ParallelAndEqual) {
  const Line_Pair_Case cases[] = {
      {"x = 1 and x = 5", line(1, 0, -1), line(1, 0, -5), true, false},
      {"x = 1 and 2x = 2", line(1, 0, -1), line(2, 0, -2), true, true},
      {"x = 1 and -x = -1", line(1, 0, -1), line(-1, 0, 1), true, true},
      {"y = x and 2y = 2x", line(1, -1, 0), line(2, -2, 0), true, true},
      {"y = x and y = x + 4", line(1, -1, 0), line(2, -2, 8), true, false},
      {"x = 1 and y = x", line(1, 0, -1), line(1, -1, 0), false, false},
      {"y = x and x = 1", line(1, -1, 0), line(1, 0, -1), false, false},
      {"y = x and y = 2x", line(1, -1, 0), line(2, -1, 0), false, false},
      {"y = 2 and x = 2", line(0, 1, -2), line(1, 0, -2), false, false},
  };
  for (const Line_Pair_Case& c : cases) {
    EXPECT_EQ(c.first.SameSlope(c.second), c.parallel) << c.name;
    EXPECT_EQ(c.first == c.second, c.equal) << c.name;
    EXPECT_EQ(c.first != c.second, !c.equal) << c.name;
  }
}

struct Line_Ray_Case {
  const char* name;
  TLine line;
  TRay ray;
  bool ahead;
  TPoint meeting;  // out, or the sentinel when it must be left alone
};

// The point is written even when the meeting lies behind the origin and the answer is false: x =
// -5 still gives (-5, 0). Only the parallel row leaves it alone. Callers must therefore go by the
// return value, not by whether the point changed.
TEST(LineRay, MeetingAheadOfTheOrigin) {
  const TPoint sentinel(99, 99);
  const Line_Ray_Case cases[] = {
      {"x = 5 ahead", line(1, 0, -5), kAlongX, true, TPoint(5, 0)},
      {"x = -5 behind", line(1, 0, 5), kAlongX, false, TPoint(-5, 0)},
      {"y = x ahead", line(1, -1, 0), ray(TPoint(-2, 1), TPoint(1, 0)), true, TPoint(1, 1)},
      {"y = 3 parallel", line(0, 1, -3), kAlongX, false, sentinel},
      {"vertical ray meets y = 2", line(0, 1, -2), ray(TPoint(4, 0), TPoint(0, 1)), true, TPoint(4, 2)},
  };
  for (const Line_Ray_Case& c : cases) {
    TPoint out = sentinel;
    EXPECT_EQ(c.line.RayIntersection(c.ray, out), c.ahead) << c.name;
    EXPECT_NEAR(out.x, c.meeting.x, 1e-5f) << c.name;
    EXPECT_NEAR(out.y, c.meeting.y, 1e-5f) << c.name;
    // The same question asked from the side of the ray must give the same answer and exactly the
    // same point.
    TPoint via_ray = sentinel;
    EXPECT_EQ(c.ray.intersection(c.line, via_ray), c.ahead) << c.name;
    EXPECT_EQ(via_ray, out) << c.name;
  }
}

// The parameter counts lengths of the direction vector, not distance: x = 5 is 4 away from the
// origin (1, 0), but with direction (2, 0) the parameter is 2. A negative value means behind.
TEST(LineRay, ParameterAlongTheRay) {
  const TRay r = TRay{TPoint(1, 0), TPoint(2, 0), 0.0f};
  EXPECT_EQ(r.intersection(line(1, 0, -5)), 2.0f);   // x = 5 at 1 + 2t
  EXPECT_EQ(r.intersection(line(1, 0, 3)), -2.0f);   // x = -3, behind
  // a parallel line is not guarded: infinite, or NaN for the line carrying the ray
  EXPECT_EQ(r.intersection(line(0, 1, -3)), kInf);
  // Here the origin already lies on the line, so the division is 0 / 0 rather than a nonzero value
  // over 0.
  EXPECT_TRUE(std::isnan(r.intersection(line(0, 1, 0))));
}

// The other ray is tested against kAlongX. out is the point expected afterwards, which may be
// written even when meet is false.
struct Ray_Pair_Case {
  const char* name;
  TRay other;
  bool meet;
  TPoint out;
};

// The point is where the two carrying lines cross, and the answer is true only if it lies ahead on
// both rays. Rays on one line count as parallel even when they run towards each other, since they
// have no single crossing point.
TEST(RayRay, MeetingAheadOfBoth) {
  const TPoint sentinel(99, 99);
  const Ray_Pair_Case cases[] = {
      {"crossing ahead of both", ray(TPoint(5, -5), TPoint(0, 1)), true, TPoint(5, 0)},
      {"behind the other", ray(TPoint(5, 5), TPoint(0, 1)), false, TPoint(5, 0)},
      {"behind this one", ray(TPoint(-5, -5), TPoint(0, 1)), false, TPoint(-5, 0)},
      {"parallel", ray(TPoint(0, 3), TPoint(1, 0)), false, sentinel},
      {"opposite on one line", ray(TPoint(9, 0), TPoint(-1, 0)), false, sentinel},
  };
  for (const Ray_Pair_Case& c : cases) {
    TPoint out = sentinel;
    EXPECT_EQ(kAlongX.intersection(c.other, out), c.meet) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// ---- circles ----

struct Ray_Circle_Case {
  const char* name;
  TPoint center;
  float radius;
  // The returned count, which is not the number of distinct points. With 1, both points hold the
  // single meeting; a tangent ahead counts as 2 with equal points; with 0 neither point is
  // written.
  int count;
  TPoint p1;
  TPoint p2;
};

// The nearer meeting comes first: a circle of radius 1 around (5, 0) gives (4, 0), then (6, 0). A
// ray that starts on the circle does not meet it at its own origin, so only the far side (4, 0) is
// reported.
TEST(RayCircle, MeetingsAheadOfTheOrigin) {
  const TPoint sentinel(99, 99);
  const Ray_Circle_Case cases[] = {
      {"ahead", TPoint(5, 0), 1, 2, TPoint(4, 0), TPoint(6, 0)},
      {"behind", TPoint(-5, 0), 1, 0, sentinel, sentinel},
      {"from inside", TPoint(0, 0), 1, 1, TPoint(1, 0), TPoint(1, 0)},
      {"origin on the circle", TPoint(2, 0), 2, 1, TPoint(4, 0), TPoint(4, 0)},
      {"touching ahead", TPoint(3, 1), 1, 2, TPoint(3, 0), TPoint(3, 0)},
      {"passing by", TPoint(3, 5), 1, 0, sentinel, sentinel},
  };
  for (const Ray_Circle_Case& c : cases) {
    TPoint p1 = sentinel;
    TPoint p2 = sentinel;
    EXPECT_EQ(kAlongX.CircleIntersect(c.radius, c.center, p1, p2), c.count) << c.name;
    EXPECT_EQ(p1, c.p1) << c.name;
    EXPECT_EQ(p2, c.p2) << c.name;
  }
}

// The results are points, so a direction four times as long changes nothing. A zero direction
// gives 0 even though the origin lies inside the circle, and a division by its length would give
// NaN.
TEST(RayCircle, DirectionScaleDoesNotMatterAndZeroDirectionMeetsNothing) {
  TPoint p1, p2;
  const TRay longer = TRay{TPoint(0, 0), TPoint(4, 0), 0.0f};
  EXPECT_EQ(longer.CircleIntersect(1, TPoint(5, 0), p1, p2), 2);
  EXPECT_EQ(p1, TPoint(4, 0));
  EXPECT_EQ(p2, TPoint(6, 0));
  const TRay still = TRay{TPoint(0, 0), TPoint(0, 0), 0.0f};
  EXPECT_EQ(still.CircleIntersect(1, TPoint(0, 0), p1, p2), 0);
}

// Unlike a ray, a line has no origin to be ahead of, so meetings on both sides count.
struct Line_Circle_Case {
  const char* name;
  TLine line;
  float radius;
  TPoint center;
  int count;
  TPoint p1;
  TPoint p2;
};

// A tangent counts as 1 here, with both points set to it, while CircleIntersect counts it as 2.
// The order of the points depends on the line: x = 3 gives the larger y first, x + y = 5 the
// smaller x first, so callers should not rely on one order.
TEST(LineCircle, Meetings) {
  const Line_Circle_Case cases[] = {
      {"x = 3, radius 5", line(1, 0, -3), 5, TPoint(0, 0), 2, TPoint(3, 4), TPoint(3, -4)},
      {"y = 2, radius 2", line(0, 1, -2), 2, TPoint(0, 0), 1, TPoint(0, 2), TPoint(0, 2)},
      {"x + y = 5, radius 5", line(1, 1, -5), 5, TPoint(0, 0), 2, TPoint(0, 5), TPoint(5, 0)},
      {"x = 3 through the centre (3, 1)", line(1, 0, -3), 5, TPoint(3, 1), 2, TPoint(3, 6), TPoint(3, -4)},
      {"y = 1 around (2, 1)", line(0, 1, -1), 3, TPoint(2, 1), 2, TPoint(5, 1), TPoint(-1, 1)},
      // no meeting: the coordinate without a root stays 0, the other follows the line
      {"x = 10 misses", line(1, 0, -10), 5, TPoint(0, 0), 0, TPoint(10, 0), TPoint(10, 0)},
      {"y = 10 misses", line(0, 1, -10), 5, TPoint(0, 0), 0, TPoint(0, 10), TPoint(0, 10)},
  };
  for (const Line_Circle_Case& c : cases) {
    // In contrast to the ray version, both points are overwritten even when there is no meeting,
    // so only the count tells whether they are usable.
    TPoint p1(99, 99), p2(99, 99);
    EXPECT_EQ(line_circle_intersect(c.line, c.radius, c.center, &p1, &p2), c.count) << c.name;
    EXPECT_EQ(p1, c.p1) << c.name;
    EXPECT_EQ(p2, c.p2) << c.name;
  }
}

struct Quadratic_Case {
  const char* name;
  float a, b, c;
  int roots;
  float x1, x2;  // 99 where nothing may be written
};

// A discriminant close to 0 on either side counts as a double root, so that rounding does not
// split or lose a tangent: 1 - 4 * 0.249875 = 0.0005 gives the one root -0.5, while 0.002 already
// gives two. With positive a the larger root comes first. For a = 0 and b = 2 the numerators are 0
// and -4, hence NaN and -inf.
TEST(QuadraticFormula, Roots) {
  const Quadratic_Case cases[] = {
      {"double root", 1, 2, 1, 1, -1, 99},
      {"two roots", 1, 0, -4, 2, 2, -2},
      {"two roots, a = 2", 2, -2, -12, 2, 3, -2},
      {"no root", 1, 0, 1, 0, 99, 99},
      {"discriminant 0.0005 is a double root", 1, 1, 0.249875f, 1, -0.5f, 99},
      {"discriminant -0.0005 is a double root", 1, 1, 0.250125f, 1, -0.5f, 99},
      {"discriminant 0.002 gives two", 1, 0, -0.0005f, 2, static_cast<float>(std::sqrt(0.002f)) / 2,
       -static_cast<float>(std::sqrt(0.002f)) / 2},
      // a = 0 is not guarded: no crash, non-finite roots
      {"a = 0", 0, 2, 1, 2, kNaN, -kInf},
      {"a = b = 0", 0, 0, 1, 1, kNaN, 99},
  };
  for (const Quadratic_Case& c : cases) {
    // Both start at 99 so that a write to a root that does not exist shows up: a double root sets
    // only x1. NaN results need SameFloat.
    float x1 = 99, x2 = 99;
    EXPECT_EQ(quadratic_formula(c.a, c.b, c.c, &x1, &x2), c.roots) << c.name;
    EXPECT_THAT(x1, SameFloat(c.x1)) << c.name;
    EXPECT_THAT(x2, SameFloat(c.x2)) << c.name;
  }
}

// ---- rays ----

TEST(RayOnRay, WithinAMillimetreOfTheCarrier) {
  EXPECT_TRUE(kAlongX.OnRay(TPoint(-3, 0)));  // behind the origin counts
  EXPECT_TRUE(kAlongX.OnRay(TPoint(3, 0)));
  EXPECT_TRUE(kAlongX.OnRay(TPoint(0, 0)));
  // The tolerance is the distance across the ray, not an angle: 30 along it the limit is still
  // 0.001.
  EXPECT_TRUE(kAlongX.OnRay(TPoint(30, 0.0009f)));
  EXPECT_FALSE(kAlongX.OnRay(TPoint(30, 0.0011f)));
  EXPECT_FALSE(kAlongX.OnRay(TPoint(-3, 0.5f)));
  const TRay diagonal = ray(TPoint(1, 1), TPoint(1, 1));
  EXPECT_TRUE(diagonal.OnRay(TPoint(-4, -4)));
  EXPECT_FALSE(diagonal.OnRay(TPoint(-4, 4)));
}

// The tolerance is not steady in the distance. Below 1 it is fixed at pi/8, which also keeps
// distance 0 from dividing by zero; from 1 on it is asin(1 / distance), so it jumps to pi/2 at
// exactly 1 and then shrinks, to pi/6 at 2.
TEST(RayTolerance, TwoRanges) {
  EXPECT_EQ(kAlongX.Allowed_AngleDiff(0.5f), 0.3926991f);  // pi/8 under 1 m
  EXPECT_EQ(kAlongX.Allowed_AngleDiff(0.0f), 0.3926991f);
  EXPECT_EQ(kAlongX.Allowed_AngleDiff(2.0f), static_cast<float>(kPi / 6));  // asin(1/2)
  EXPECT_EQ(kAlongX.Allowed_AngleDiff(1.0f), static_cast<float>(kPi / 2));
  EXPECT_EQ(kAlongX.Allowed_AngleDiff(TPoint(0, 2)), static_cast<float>(kPi / 6));
  // The overload taking a point measures from the origin of the ray: (10, 10.5) is 0.5 away and
  // (12, 10) is 2 away. The direction of the ray plays no part.
  const TRay elsewhere = TRay{TPoint(10, 10), TPoint(0, 1), 1.5707964f};
  EXPECT_EQ(elsewhere.Allowed_AngleDiff(TPoint(10, 10.5f)), 0.3926991f);
  EXPECT_EQ(elsewhere.Allowed_AngleDiff(TPoint(12, 10)), static_cast<float>(kPi / 6));
}

struct Direction_Case {
  float distance;
  double angle;  // of the target, seen from the origin of kAlongX
  bool right;
};

// Each distance is tried just within and just beyond its tolerance, on both sides of the ray for
// the two nearer ones.
TEST(RayDirection, TargetWithinTheToleranceOfItsDistance) {
  const Direction_Case cases[] = {
      {0.5f, 0.35, true},  {0.5f, -0.35, true}, {0.5f, 0.42, false},  // pi/8 = 0.3927
      {2.0f, 0.50, true},  {2.0f, -0.50, true}, {2.0f, 0.55, false},  // pi/6 = 0.5236
      {10.0f, 0.09, true}, {10.0f, 0.11, false},                       // asin(0.1) = 0.1002
      {2.0f, kPi, false},
  };
  for (const Direction_Case& c : cases) {
    const TPoint target = polar(c.distance, c.angle);
    EXPECT_EQ(kAlongX.InRightDir(target), c.right) << "distance " << c.distance << ", angle " << c.angle;
    // Turning the target by half a circle must give InOppositeDir the same answer as InRightDir
    // gave for the target itself. In the last row the turned point lies straight ahead, so it is
    // not opposite.
    const TPoint behind = polar(c.distance, c.angle + kPi);
    EXPECT_EQ(kAlongX.InOppositeDir(behind), c.right) << "behind, distance " << c.distance << ", angle " << c.angle;
  }
}

// The overloads taking an angle know no distance, so they use one tolerance for all. Opposite
// works alike around pi: 3.0 is 0.14 away and passes, 2.9 is 0.24 away and does not.
TEST(RayDirection, AngleWithinAFixedToleranceAcrossTheSeam) {
  EXPECT_TRUE(kAlongX.InRightDir(0.2f));
  EXPECT_TRUE(kAlongX.InRightDir(-0.2f));
  EXPECT_FALSE(kAlongX.InRightDir(0.21f));
  // the tolerance is asin(0.2) as a float, 0.20135792, and the test is strict
  EXPECT_TRUE(kAlongX.InRightDir(0.2013579f));
  EXPECT_FALSE(kAlongX.InRightDir(static_cast<float>(std::asin(0.2))));
  EXPECT_FALSE(kAlongX.InOppositeDir(0.0f));
  EXPECT_TRUE(kAlongX.InOppositeDir(3.0f));
  EXPECT_TRUE(kAlongX.InOppositeDir(-3.0f));
  EXPECT_FALSE(kAlongX.InOppositeDir(2.9f));
  const TRay west = ray(TPoint(0, 0), TPoint(-1, 0));
  // The plain difference between pi and -3.1 is 6.24. It has to be normalised before it is
  // compared, or directions next to each other across the seam would be refused.
  EXPECT_TRUE(west.InRightDir(-3.1f));  // 0.04 away across the seam
  EXPECT_TRUE(west.InRightDir(3.1f));
  EXPECT_TRUE(west.InOppositeDir(0.1f));
  EXPECT_TRUE(west.InRightDir(TPoint(-5, -0.1f)));
}

// The projection goes onto the whole carrying line, so the parameter can be negative. For the
// diagonal, (4, 2) is (3, 1) from the origin, and half of (3, 1) * (1, 1) = 4 gives 2 steps of (1,
// 1), hence (3, 3).
TEST(RayProjection, ClosestPointAndParameter) {
  EXPECT_EQ(kAlongX.GetClosestPoint(TPoint(3, 4)), TPoint(3, 0));
  EXPECT_EQ(kAlongX.GetClosestPoint(TPoint(-2, 1)), TPoint(-2, 0));  // behind counts
  const TRay diagonal = ray(TPoint(1, 1), TPoint(1, 1));
  const TPoint foot = diagonal.GetClosestPoint(TPoint(4, 2));
  EXPECT_NEAR(foot.x, 3.0f, 1e-6f);
  EXPECT_NEAR(foot.y, 3.0f, 1e-6f);
  // the parameter goes through an angle rounded to a float
  EXPECT_NEAR(kAlongX.GetClosestPointParam(TPoint(3, 4)), 3.0f, 1e-6f);
  EXPECT_NEAR(kAlongX.GetClosestPointParam(TPoint(-2, 1)), -2.0f, 1e-6f);
  // The straight distance to the point, not the distance along the ray, which would be 3.
  EXPECT_EQ(kAlongX.DistanceFromOrigin(TPoint(3, 4)), 5.0f);
}

TEST(RayProjection, StretchAngle) {
  EXPECT_NEAR(kAlongX.StrechAngle(TPoint(1, 1)), 0.7853982f, 1e-7f);
  EXPECT_NEAR(kAlongX.StrechAngle(TPoint(1, -1)), 0.7853982f, 1e-7f);
  // the absolute value comes before the normalisation: past pi it turns negative
  const TRay r = TRay{TPoint(0, 0), polar(1, 3.0), 3.0f};
  // The directions 3.0 and -3.0 are 0.283 apart across the seam, but the absolute difference 6
  // normalises to -0.283. Callers that compare the result with a limit must allow for the sign.
  EXPECT_NEAR(r.StrechAngle(polar(1, -3.0)), 6.0f - 6.2831853f, 1e-6f);
}

// Only the direction changes; scaling does not turn it, so dir_angle stays valid. A zero direction
// is left at (0, 0), where TPoint::normalize would make it NaN.
TEST(RayNormalize, UnitLengthOrLeftAlone) {
  TRay r = TRay{TPoint(1, 2), TPoint(3, -4), -0.9272952f};
  r.Normalize();
  EXPECT_EQ(r.direction.x, 0.6f);
  EXPECT_EQ(r.direction.y, -0.8f);
  EXPECT_EQ(r.origin, TPoint(1, 2));
  EXPECT_EQ(r.dir_angle, -0.9272952f);
  TRay still = TRay{TPoint(1, 2), TPoint(0, 0), 0.0f};
  still.Normalize();
  EXPECT_EQ(still.direction, TPoint(0, 0));
  EXPECT_FALSE(std::signbit(still.direction.x));
}

// ---- arcs ----

struct Arc_Member_Case {
  TPoint p;
  bool inside;
};

// The default arc reaches pi/4 to each side of the x axis. Both radii belong to it, so (2, 0) and
// (4, 0) are inside, and the out test must be the exact opposite for each point.
TEST(ArcMembership, DefaultArc) {
  const TArc arc;
  EXPECT_EQ(arc.min_radius, 2.0f);
  EXPECT_EQ(arc.max_radius, 4.0f);
  EXPECT_EQ(arc.axis, 0.0f);
  EXPECT_EQ(arc.half_width, 0.7853982f);
  const Arc_Member_Case cases[] = {
      {TPoint(3, 0), true},  {TPoint(3, 3), false},  // 4.24 beyond the outer radius
      {TPoint(1, 0), false},                          // inside the inner radius
      {TPoint(2, 0), true},  {TPoint(4, 0), true},  {polar(3, 0.78), true}, {polar(3, -0.78), true},
      {polar(3, 0.79), false}, {TPoint(-3, 0), false},
  };
  for (const Arc_Member_Case& c : cases) {
    EXPECT_EQ(arc.is_point_in_the_arc(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(arc.is_point_out_of_the_arc(c.p), !c.inside) << c.p.x << "," << c.p.y;
  }
}

// Points are measured from the centre of the arc: (10, 13) lies 3 straight above (10, 10), along
// the axis pi/2. insert_by_delta replaces the earlier arc as a whole, centre included.
TEST(ArcMembership, ByDeltaAroundAnotherCentre) {
  TArc arc(TPoint(10, 10), 1, 5, 1.5707964f, 0.3f);
  EXPECT_TRUE(arc.is_point_in_the_arc(TPoint(10, 13)));
  EXPECT_FALSE(arc.is_point_in_the_arc(TPoint(13, 10)));
  arc.insert_by_delta(TPoint(0, 0), 1, 5, 0.0f, 0.3f);
  EXPECT_TRUE(arc.is_point_in_the_arc(TPoint(3, 0)));
  EXPECT_FALSE(arc.is_point_in_the_arc(TPoint(10, 13)));
  EXPECT_EQ(arc.center, TPoint(0, 0));
}

TEST(ArcMembership, AxisNearTheSeam) {
  const TArc arc(TPoint(0, 0), 1, 5, 3.0f, 0.3f);
  EXPECT_TRUE(arc.is_point_in_the_arc(polar(3, 3.1)));
  EXPECT_TRUE(arc.is_point_in_the_arc(polar(3, -3.1)));  // 0.18 away across the seam
  EXPECT_FALSE(arc.is_point_in_the_arc(polar(3, -2.9)));
}

TEST(ArcEdges, AxisAndHalfWidth) {
  TArc arc;
  arc.insert_by_edges(TPoint(1, 1), 2, 6, 0.2f, 0.6f);
  EXPECT_EQ(arc.center, TPoint(1, 1));
  EXPECT_EQ(arc.min_radius, 2.0f);
  EXPECT_EQ(arc.max_radius, 6.0f);
  EXPECT_NEAR(arc.axis, 0.4f, 1e-7f);
  EXPECT_NEAR(arc.half_width, 0.2f, 1e-7f);
  arc.insert_by_edges(TPoint(0, 0), 2, 6, 0.6f, 0.2f);  // the order of the edges does not matter
  EXPECT_NEAR(arc.axis, 0.4f, 1e-7f);
  EXPECT_NEAR(arc.half_width, 0.2f, 1e-7f);
  // The two edges split the circle into equal halves, so neither is the shorter. The plain mean
  // decides, and the axis is 0 rather than pi.
  arc.insert_by_edges(TPoint(0, 0), 2, 6, -1.5707964f, 1.5707964f);  // a half circle keeps the mean
  EXPECT_EQ(arc.axis, 0.0f);
  EXPECT_NEAR(arc.half_width, 1.5707963f, 1e-6f);
}

// Edges at 170 and -170 degrees (given to 7 digits): the 20 degrees around 180.
TEST(ArcEdges, AcrossTheSeam) {
  TArc arc;
  // The plain mean of the edges is 0, which points away from the wanted arc. The shorter way
  // between them is taken, so the axis turns by half a circle and the half width is 10 degrees,
  // not 170.
  arc.insert_by_edges(TPoint(0, 0), 2, 4, 2.9670597f, -2.9670597f);
  // The axis may come out as pi or as -pi, which are the same direction, so only its size is
  // compared.
  EXPECT_NEAR(std::fabs(arc.axis), kPi, 1e-6);
  EXPECT_NEAR(arc.half_width, 0.1745329f, 1e-6f);
  // 0.17 and 0.18 lie on either side of the half width 0.1745. (-5, 0) is on the axis but beyond
  // the outer radius 4.
  const Arc_Member_Case cases[] = {
      {TPoint(-3, 0), true},          {polar(3, kPi - 0.17), true}, {polar(3, -kPi + 0.17), true},
      {polar(3, kPi - 0.18), false},  {TPoint(3, 0), false},        {TPoint(-5, 0), false},
  };
  for (const Arc_Member_Case& c : cases) EXPECT_EQ(arc.is_point_in_the_arc(c.p), c.inside) << c.p.x << "," << c.p.y;
  // the same edges given beyond the range: 350 and 10 degrees are the 20 degrees around 0
  arc.insert_by_edges(TPoint(0, 0), 2, 4, 6.1086526f, 0.1745329f);
  EXPECT_NEAR(arc.axis, 0.0f, 1e-6f);
  EXPECT_NEAR(arc.half_width, 0.1745329f, 1e-6f);
  EXPECT_TRUE(arc.is_point_in_the_arc(TPoint(3, 0)));
  EXPECT_FALSE(arc.is_point_in_the_arc(TPoint(-3, 0)));
}

// A default circle is the unit circle around (0, 0), not an empty one with radius 0.
TEST(Circle, Defaults) {
  const TCircle unit;
  EXPECT_EQ(unit.center, TPoint(0, 0));
  EXPECT_EQ(unit.radius, 1.0f);
  const TCircle c(TPoint(2, -1), 3);
  EXPECT_EQ(c.center, TPoint(2, -1));
  EXPECT_EQ(c.radius, 3.0f);
}

}  // namespace
