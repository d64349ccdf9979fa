// Points, angles and the plane primitives (lines, rays, circles, arcs) of the
// coach. Positions are metres in the server's global field frame, angles radians.
#ifndef KOLVADO_GEOMETRY_GEOMETRY_H
#define KOLVADO_GEOMETRY_GEOMETRY_H

// The one point and vector type: two floats, copied by value.
struct TPoint {
  float x;
  float y;

  TPoint() : x(0.0f), y(0.0f) {}
  TPoint(float x_, float y_) : x(x_), y(y_) {}

  void insert(float x_, float y_) { x = x_; y = y_; }

  TPoint operator+(const TPoint& o) const { return TPoint(x + o.x, y + o.y); }
  TPoint operator-(const TPoint& o) const { return TPoint(x - o.x, y - o.y); }
  // Flips the sign of each coordinate, so 0 becomes -0.
  TPoint operator-() const { return TPoint(-x, -y); }
  // Component-wise product; there is no dot product.
  TPoint operator*(const TPoint& o) const { return TPoint(x * o.x, y * o.y); }
  TPoint operator*(const float& s) const { return TPoint(x * s, y * s); }
  // Division by zero gives (+inf, +inf) whatever the signs.
  TPoint operator/(const float& s) const;
  TPoint& operator+=(const TPoint& o) { x += o.x; y += o.y; return *this; }
  TPoint& operator-=(const TPoint& o) { x -= o.x; y -= o.y; return *this; }
  TPoint& operator*=(const float& s) { x *= s; y *= s; return *this; }
  TPoint& operator/=(const float& s);
  // Exact comparison, no tolerance.
  bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TPoint& o) const { return !(*this == o); }

  float abs() const;
  // Radians in [-pi, pi]; (0, 0) gives 0.
  float ang() const;
  float dist(TPoint o) const { return (*this - o).abs(); }
  // Direction in which this point lies as seen from o, in radians.
  float relative_ang(TPoint o) const { return (*this - o).ang(); }
  // Rescales to length len keeping the direction; the zero vector becomes (NaN, NaN).
  void set_length(float len);
  void normalize(float len) { set_length(len); }
};

// Angles into [-180, 180] degrees or [-pi, pi] radians; both bounds are kept
// as they are. Infinite and NaN angles come back unchanged.
float get_normal_angle_deg(float a);
void normalize_angle_deg(float* a);
float get_normal_angle_rad(float a);
void normalize_angle_rad(float* a);
// Whether angle (degrees, already in [-180, 180]) lies on the arc from first
// to second, swept towards increasing angles when increasing is true. An arc
// that does not cross the +-180 seam keeps its bounds, one that crosses it
// does not; with increasing false the result is the complement.
bool is_between_2_angles(float first, float second, bool increasing, float angle);
// a reduced by whole multiples of b while it is not below b; a negative a comes
// back unchanged, and so does a when b is not positive or a is not finite.
double mod(double a, double b);

struct TRay;

// The line a*x + b*y + c = 0.
struct TLine {
  float a;
  float b;
  float c;

  TLine() : a(1.0f), b(1.0f), c(0.0f) {}

  // The line through p in the direction angle (radians).
  void line_from_point_to_angle(TPoint p, float angle);
  // The line that carries r. A ray without direction gives a = b = 1 through its origin.
  void LineFromRay(TRay r);
  // Whether this line meets r ahead of its origin; the meeting point goes to
  // out, which is left alone when the line is parallel to r.
  bool RayIntersection(TRay r, TPoint& out) const;
  // Parallel lines; a line with b = 0 is parallel only to another with b = 0.
  bool SameSlope(TLine other) const;
  // The same point set: the coefficients are proportional (compared exactly).
  bool operator==(const TLine& o) const;
  bool operator!=(const TLine& o) const { return !(*this == o); }
};

// The ray from origin along the vector direction. dir_angle must be the ang()
// of direction: the vector serves the carrier line and parameters along the
// ray, the angle every angular test. Nothing keeps the two in step.
struct TRay {
  TPoint origin;
  TPoint direction;
  float dir_angle = 0.0f;

  // p lies within 0.001 of the carrier line; points behind the origin count.
  bool OnRay(const TPoint& p) const;
  // Angular tolerance for a target: pi/8 closer than 1 m, otherwise the
  // half-angle under which a circle of radius 1 around the target is seen.
  float Allowed_AngleDiff(TPoint p) const;
  float Allowed_AngleDiff(float distance) const;
  // p lies ahead, within the tolerance for its distance.
  bool InRightDir(TPoint p) const;
  // The direction angle agrees with the ray within asin(0.2).
  bool InRightDir(float angle) const;
  // As InRightDir, against the reversed direction.
  bool InOppositeDir(const TPoint& p) const;
  bool InOppositeDir(float angle) const;
  // The two rays meet ahead of both origins; the point goes to out, which is
  // left alone when the rays are parallel.
  bool intersection(TRay other, TPoint& out) const;
  // The same as line.RayIntersection(*this, out).
  bool intersection(TLine line, TPoint& out) const;
  // Parameter t along direction at which the carrier line meets line; a
  // parallel line gives an infinite t, or NaN when the ray lies on it.
  float intersection(TLine line) const;
  // Number of meetings with the circle strictly ahead of the origin, nearer
  // first; with one meeting it goes to both outputs. Outputs not met are left alone.
  int CircleIntersect(float radius, TPoint center, TPoint& p1, TPoint& p2) const;
  // Foot of the perpendicular from p on the carrier line (origin when that
  // foot is not found on it).
  TPoint GetClosestPoint(const TPoint& p) const;
  // Signed distance along the ray to that foot.
  float GetClosestPointParam(const TPoint& p) const;
  float DistanceFromOrigin(const TPoint& p) const;
  // Angle between the ray and the direction to p.
  float StrechAngle(const TPoint& p) const;
  // Makes direction unit length; a zero direction is left as it is.
  void Normalize();
};

struct TCircle {
  TPoint center;
  float radius;

  TCircle() : center(), radius(1.0f) {}
  TCircle(TPoint center_, float radius_) : center(center_), radius(radius_) {}
};

// The part of the annulus between min_radius and max_radius around center
// that lies within half_width of the direction axis (radians).
struct TArc {
  TPoint center;
  float min_radius;
  float max_radius;
  float axis;
  float half_width;

  TArc() : center(), min_radius(2.0f), max_radius(4.0f), axis(0.0f), half_width(0.7853982f) {}
  TArc(TPoint center_, float min_radius_, float max_radius_, float axis_, float half_width_)
      : center(center_), min_radius(min_radius_), max_radius(max_radius_), axis(axis_), half_width(half_width_) {}

  void insert_by_delta(TPoint center_, float min_radius_, float max_radius_, float axis_, float half_width_);
  // The arc between two edge directions: the shorter way round from one edge to
  // the other, so edges at 170 and -170 degrees give the 20 degrees around 180.
  void insert_by_edges(TPoint center_, float min_radius_, float max_radius_, float edge1, float edge2);
  // Both radii and the angular bounds belong to the arc.
  bool is_point_in_the_arc(TPoint p) const;
  bool is_point_out_of_the_arc(TPoint p) const { return !is_point_in_the_arc(p); }
};

// Real roots of a*x^2 + b*x + c: 1 when |discriminant| < 0.001 (root in *x1),
// 0 when it is negative (nothing written), else 2 (the larger-numerator root
// (-b + sqrt) / 2a in *x1). a = 0 is not guarded: the roots come out infinite or NaN.
int quadratic_formula(float a, float b, float c, float* x1, float* x2);
// Meetings of line with the circle of radius around center: the number of
// points, the points in *p1 and *p2. Both points are always written: a
// coordinate that gets no root stays 0 and the other one is taken from the line.
int line_circle_intersect(TLine line, float radius, TPoint center, TPoint* p1, TPoint* p2);

#endif
