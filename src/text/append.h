// printf-style formatting onto the end of a std::string, however long the
// text comes out.
#ifndef KOLVADO_TEXT_APPEND_H
#define KOLVADO_TEXT_APPEND_H

#include <cstdarg>
#include <string>

namespace text {

// Appends the formatted text to *out, whole: the string grows as far as
// the text needs. A format the C library cannot write (an encoding error)
// appends nothing and gives false.
bool append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool append_v(std::string* out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace text

#endif
