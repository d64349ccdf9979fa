// Interposes the C allocator of glibc for the whole benchmark binary (the
// C++ operators new and delete end up here too) and counts each call.
#include "count_alloc.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// The sanitizers bring their own allocator; under them nothing is counted.
#ifndef COACH_COUNT_ALLOC
#define COACH_COUNT_ALLOC 1
#endif

#if COACH_COUNT_ALLOC
extern "C" {
// These are glibc's own entry points; calling malloc from inside the replacement below would
// recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}
#endif

namespace {
long g_allocations = 0;
long g_bytes = 0;
bool g_window = false;
long g_window_allocations = 0;
// A fixed array, because note runs inside malloc and must not allocate while it records.
std::size_t g_sizes[count_alloc::kWindowSizes];

// Without the interposed functions nothing calls this, hence maybe_unused.
[[maybe_unused]] void note(std::size_t size) {
  ++g_allocations;
  g_bytes += static_cast<long>(size);
  if (!g_window) return;
  // Once the array is full only the count goes on: the 65537th allocation of a window is counted,
  // its size dropped.
  if (g_window_allocations < count_alloc::kWindowSizes) g_sizes[g_window_allocations] = size;
  ++g_window_allocations;
}
}  // namespace

namespace count_alloc {
bool counting() { return COACH_COUNT_ALLOC != 0; }
long allocations() { return g_allocations; }
long bytes() { return g_bytes; }
// Old sizes are not erased but overwritten from index 0, so only entries below the new count
// belong to this window.
void open_window() {
  g_window_allocations = 0;
  g_window = true;
}
void close_window() { g_window = false; }
long window_allocations() { return g_window_allocations; }
const std::size_t* window_sizes() { return g_sizes; }
}  // namespace count_alloc

#if COACH_COUNT_ALLOC
extern "C" {
void* malloc(std::size_t size) {
  note(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  // One call is one allocation of the whole block: calloc(4, 16) is noted as 64 bytes.
  note(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  // The full new size is added, not the growth, so going from 100 to 150 bytes adds 150.
  note(size);
  return __libc_realloc(p, size);
}
// Nothing is subtracted here, so the totals measure requests, not live memory.
void free(void* p) { __libc_free(p); }
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  note(size);
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  note(size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  note(size);
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif
