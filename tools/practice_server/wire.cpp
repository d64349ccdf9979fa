// Number printing and the escaped line form of datagrams.
#include "practice_server/wire.h"

#include <time.h>

#include <cstdio>

namespace practice {

int64_t monotonic_us() {
  // The value -1 marks an origin not yet taken. The first call stores its own reading, so it
  // returns 0 and later calls count from there.
  static int64_t origin = -1;
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The cast comes before the multiplication so that the product is formed in 64 bits. Nanoseconds
  // are cut to whole microseconds: 12 s and 345678 ns give 12000345.
  const int64_t now = static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  if (origin < 0) origin = now;
  return now - origin;
}

int format_real(char* out, size_t size, double v) {
  if (size == 0) return 0;
  const int n = std::snprintf(out, size, "%g", v);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf returns the length the full text needs, not what it stored. With size 4, 52.5 needs 4
  // characters but only "52." fits, so the result is 3.
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

void append_real(std::string* text, double v) {
  // Six significant digits keep the text short: -1.79769e+308 takes 13 characters, so nothing is
  // cut here.
  char buffer[32];
  const int n = format_real(buffer, sizeof buffer, v);
  text->append(buffer, static_cast<size_t>(n));
}

namespace {
// Bytes with a short escape, and their letters.
struct Short_Escape {
  char byte;
  char letter;
};
// Both directions read this table, so a new pair works for escaping and unescaping alike. The
// backslash must stay in it, or a literal backslash in a message would read back as the start of
// an escape.
const Short_Escape kShortEscapes[] = {
    {'\\', '\\'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'}, {'\0', '0'},
};

// Returns -1 for a character that is no hex digit. Upper case is accepted although escape_line
// writes lower case, so hand-written files may use either.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string escape_line(const char* data, size_t size) {
  std::string out;
  out.reserve(size + 16);
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    const char c = data[i];
    bool done = false;
    for (const Short_Escape& e : kShortEscapes) {
      if (c == e.byte) {
        out.push_back('\\');
        out.push_back(e.letter);
        done = true;
        break;
      }
    }
    if (done) continue;
    // Where char is signed, a byte such as 0xe9 would be negative and index outside kHex. As
    // unsigned it splits into 14 and 9, written \xe9.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) {
      out.push_back('\\');
      out.push_back('x');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0x0f]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool unescape_line(const char* text, size_t size, std::string* out, std::string* error) {
  out->clear();
  out->reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (text[i] != '\\') {
      out->push_back(text[i]);
      continue;
    }
    if (i + 1 >= size) {
      *error = "a backslash ends the line";
      return false;
    }
    const char letter = text[++i];
    bool done = false;
    for (const Short_Escape& e : kShortEscapes) {
      if (letter == e.letter) {
        out->push_back(e.byte);
        done = true;
        break;
      }
    }
    if (done) continue;
    if (letter == 'x') {
      // Here i stands on the x. A digit past the end of the text counts as -1, so a cut escape
      // fails like a wrong digit and nothing is read out of bounds.
      const int high = i + 1 < size ? hex_value(text[i + 1]) : -1;
      const int low = i + 2 < size ? hex_value(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        *error = "\\x needs two hex digits";
        return false;
      }
      out->push_back(static_cast<char>(high * 16 + low));
      // Skips the two digits; the loop's own increment then leaves the second one behind.
      i += 2;
      continue;
    }
    *error = std::string("unknown escape \\") + letter;
    return false;
  }
  return true;
}

bool parse_replay_line(const std::string& line, Replay_Line* out, std::string* error) {
  size_t size = line.size();
  if (size > 0 && line[size - 1] == '\r') --size;
  size_t start = 0;
  out->has_time = false;
  out->time_us = 0;
  // A timestamp is a run of digits ended by a tab.
  size_t digits = 0;
  while (digits < size && digits < 19 && line[digits] >= '0' && line[digits] <= '9') ++digits;
  // Digits without a tab right after them belong to the message. A recorded message cannot be
  // mistaken for a stamp, since escape_line writes its tabs as \t. For 1843, a tab and a message,
  // the message starts at index 5.
  if (digits > 0 && digits < size && line[digits] == '\t') {
    int64_t t = 0;
    for (size_t i = 0; i < digits; ++i) t = t * 10 + (line[i] - '0');
    out->has_time = true;
    out->time_us = t;
    start = digits + 1;
  }
  return unescape_line(line.data() + start, size - start, &out->message, error);
}

std::string format_replay_line(int64_t time_us, const char* data, size_t size) {
  char stamp[32];
  const int n = std::snprintf(stamp, sizeof stamp, "%lld\t", static_cast<long long>(time_us));
  std::string line(stamp, static_cast<size_t>(n > 0 ? n : 0));
  line += escape_line(data, size);
  // Line feeds inside the message are already escaped, so this is the only one and one datagram
  // stays one line.
  line.push_back('\n');
  return line;
}

}  // namespace practice
