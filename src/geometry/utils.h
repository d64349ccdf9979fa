// Numeric helpers beside the angle functions: a 2x2 linear solver, powers,
// decimal rounding, arc functions in degrees, decay cycles and seeding.
#ifndef COACH_UTILS_H
#define COACH_UTILS_H

#endif
