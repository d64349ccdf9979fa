// Points, angles and the plane primitives (lines, rays, circles, arcs) of the
// coach. Positions are metres in the server's global field frame.
#ifndef COACH_GEOMETRY_H
#define COACH_GEOMETRY_H

// The one point and vector type: two floats, copied by value.
struct TPoint {
  float x;
  float y;

  TPoint() : x(0.0f), y(0.0f) {}
  TPoint(float x_, float y_) : x(x_), y(y_) {}

  void insert(float x_, float y_) { x = x_; y = y_; }

  TPoint operator+(const TPoint& o) const { return TPoint(x + o.x, y + o.y); }
  TPoint operator-(const TPoint& o) const { return TPoint(x - o.x, y - o.y); }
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
  bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TPoint& o) const { return !(*this == o); }

  float abs() const;
  // Radians in [-pi, pi]; (0, 0) gives 0.
  float ang() const;
  float dist(TPoint o) const { return (*this - o).abs(); }
  // Direction in which this point lies as seen from o, in radians.
  float relative_ang(TPoint o) const { return (*this - o).ang(); }
  // Rescales to length len; the zero vector becomes (NaN, NaN).
  void set_length(float len);
  void normalize(float len) { set_length(len); }
};

float get_normal_angle_deg(float a);
void normalize_angle_deg(float* a);
float get_normal_angle_rad(float a);
void normalize_angle_rad(float* a);
// Whether angle (degrees, already in [-180, 180]) lies on the arc from first
// to second, swept towards increasing angles when increasing is true.
bool is_between_2_angles(float first, float second, bool increasing, float angle);
// a reduced by whole multiples of b while it is not below b.
double mod(double a, double b);

#endif
