// Formatted appends: a short text goes through a buffer on the stack, a
// longer one is formatted again straight into the grown string.
#include "text/append.h"

#include <cstdio>

namespace text {

bool append_v(std::string* out, const char* format, va_list args) {
  char buffer[256];
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) {
    va_end(again);
    return false;
  }
  const size_t length = static_cast<size_t>(n);
  if (length < sizeof buffer) {
    out->append(buffer, length);
  } else {
    const size_t start = out->size();
    out->resize(start + length + 1);
    std::vsnprintf(&(*out)[start], length + 1, format, again);
    out->resize(start + length);
  }
  va_end(again);
  return true;
}

bool append(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = append_v(out, format, args);
  va_end(args);
  return ok;
}

}  // namespace text
