// Exact float comparison for the geometry tests: equal values, or NaN where a
// NaN is expected (and the printed value shows which one failed).
#ifndef COACH_TESTS_SAME_FLOAT_H
#define COACH_TESTS_SAME_FLOAT_H

#include <cmath>

#include <gmock/gmock.h>

MATCHER_P(SameFloat, expected, std::string(negation ? "is not " : "is exactly ") + testing::PrintToString(expected)) {
  return (std::isnan(arg) && std::isnan(expected)) || arg == expected;
}

#endif
