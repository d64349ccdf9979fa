// Numeric helpers beside the angle functions: a solver for two linear
// equations, powers, decimal rounding, arc functions in degrees, decay cycles and seeding.
#ifndef KOLVADO_GEOMETRY_UTILS_H
#define KOLVADO_GEOMETRY_UTILS_H

// Solves a*x + b*y = c, d*x + e*y = f. False, with both results set to the
// largest float, when a column is zero (a = d = 0 or b = e = 0). A singular
// system with non-zero columns is not recognised: the result is true and the
// values are infinite or NaN.
bool equation(double a, double b, double c, double d, double e, double f, double* x, double* y);
// base to the power n by repeated multiplication, rounded to float after each
// step; a negative n gives 1 / base^-n. Any n, the most negative included.
float int_pow(float base, int n);
// x rounded to digits decimal digits, halves away from zero. An overload
// beside the one-argument round of <cmath>, which it leaves alone.
float round(float x, int digits);
// Arccosine and arcsine in degrees; arguments beyond +-1 are taken as +-1.
float ACos(float x);
float ASin(float x);
// Cycles (not rounded to a whole number) a movement starting at speed and
// multiplied by decay every cycle needs to cover distance; -1 when it never
// gets there, when decay is negative or when speed is not positive.
float calc_cycles(float speed, float decay, float distance);
// Seeds random() with the microseconds of the time of day; returns the seed.
int randomize();

#endif
