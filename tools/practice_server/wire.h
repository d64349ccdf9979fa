// Small text helpers of the practice server's wire: numbers printed as the
// simulator prints them, and the escaped one-line form of a datagram used
// by replay and record files.
#ifndef KOLVADO_PRACTICE_SERVER_WIRE_H
#define KOLVADO_PRACTICE_SERVER_WIRE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace practice {

// Every text the server sends or receives fits in one datagram of this size.
const size_t kDatagramSize = 8192;

// Prints v as the simulator does (C++ stream defaults: up to 6 significant
// digits, trailing zeros dropped, exponent form for tiny or huge values):
// 52.5, 0, -12.0513, -1.2e-09, 5.30837e-38. Returns the length written
// (the text is cut to fit size).
int format_real(char* out, size_t size, double v);

// Appends the printed form of v to text.
void append_real(std::string* text, double v);

// Microseconds on a monotonic clock since the first call in this process;
// the timestamps of record files.
int64_t monotonic_us();

// Replay and record line form of one datagram (its zero byte left out):
//   \\ backslash, \n line feed, \t tab, \r carriage return, \0 zero byte,
//   \xHH any other byte below 0x20 or from 0x7f up; other bytes as they are.
// Sample: (hear 0 referee kick_off_l)   (say (define \n\t(definer "A" (pt 1 2))))
std::string escape_line(const char* data, size_t size);

// Reverses escape_line. False (and *error set) for an unknown escape or a
// \x without two hex digits.
bool unescape_line(const char* text, size_t size, std::string* out, std::string* error);

// One line of a replay or record file: "MICROSECONDS<TAB>MESSAGE" or just
// "MESSAGE". Sample: 1843\t(see_global 0 ((g r) 52.5 0) ...)
struct Replay_Line {
  bool has_time = false;
  int64_t time_us = 0;
  std::string message;  // unescaped bytes, without the zero byte
};

// Splits and unescapes one line (without its line feed; a trailing carriage
// return is dropped). False with *error for a bad escape.
bool parse_replay_line(const std::string& line, Replay_Line* out, std::string* error);

// The line for one datagram with its timestamp, line feed included.
std::string format_replay_line(int64_t time_us, const char* data, size_t size);

}  // namespace practice

#endif
