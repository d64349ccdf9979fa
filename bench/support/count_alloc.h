// Heap accounting for the benchmarks: every malloc, calloc, realloc and
// aligned allocation of the process (operator new included) is counted, and
// while a window is open the size of each is kept, so that a run can say how
// many allocations a stretch of work made and of what sizes.
#ifndef COACH_BENCH_COUNT_ALLOC_H
#define COACH_BENCH_COUNT_ALLOC_H

#include <cstddef>

namespace count_alloc {

// Sizes kept per window; later allocations are still counted.
const int kWindowSizes = 65536;

// False in a build whose allocator is not interposed (sanitizers).
bool counting();
// Allocations and bytes since the program started.
long allocations();
long bytes();
// Starts a window: the count and the size list begin at zero.
void open_window();
void close_window();
long window_allocations();
// The sizes of the first min(window_allocations(), kWindowSizes).
const std::size_t* window_sizes();

}  // namespace count_alloc

#endif
