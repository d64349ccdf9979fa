// Reader of the replay format of the practice server (see replay_file.h).
#include "replay_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#ifndef COACH_BENCH_DATA
#define COACH_BENCH_DATA "bench/data/match.txt"
#endif

namespace {
// The value 0 to 15, or -1 for a character that is no hexadecimal digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Escapes after the backslash; any other character stands for itself.
struct Escape {
  char letter;
  char byte;
};
const Escape kEscapes[] = {{'\\', '\\'}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'0', '\0'}};
}  // namespace

std::string decode_replay_line(const std::string& line) {
  size_t start = 0;
  // An optional time stamp: digits, then a tab.
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  // Digits without a tab after them belong to the message, so start stays 0; "12\t(hear" gives
  // start 3.
  if (digits > 0 && digits < line.size() && line[digits] == '\t') start = digits + 1;
  size_t end = line.size();
  // Drops the carriage return of a CRLF line ending; an escaped one is still a backslash and a
  // letter here, so it survives.
  if (end > start && line[end - 1] == '\r') --end;

  std::string out;
  // Decoding never lengthens the text, so this one reservation is enough.
  out.reserve(end - start);
  for (size_t i = start; i < end; ++i) {
    // A backslash that ends the line has no letter to escape and is kept as it is.
    if (line[i] != '\\' || i + 1 >= end) {
      out += line[i];
      continue;
    }
    const char letter = line[i + 1];
    bool done = false;
    for (const Escape& e : kEscapes) {
      if (e.letter == letter) {
        out += e.byte;
        // Only the letter is skipped here; the loop's own increment passes to the next character.
        i += 1;
        done = true;
        break;
      }
    }
    if (done) continue;
    // Both digits must lie before end. "\x41" gives 4 * 16 + 1 = 65, while "\xZZ" falls through
    // and yields "xZZ".
    if (letter == 'x' && i + 3 < end && hex_digit(line[i + 2]) >= 0 && hex_digit(line[i + 3]) >= 0) {
      out += static_cast<char>(hex_digit(line[i + 2]) * 16 + hex_digit(line[i + 3]));
      i += 3;
      continue;
    }
    out += letter;
    i += 1;
  }
  return out;
}

bool read_replay_file(const std::string& path, std::vector<Recorded_Message>* out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read the recorded match %s (scripts/bench.sh extracts it from bench/data)\n",
                 path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(file, line)) {
    std::string bytes = decode_replay_line(line);
    if (bytes.empty()) continue;
    // Tested on the decoded bytes, and before the move below empties them; 12 is the length of the
    // prefix.
    const bool view = bytes.compare(0, 12, "(see_global ") == 0;
    out->push_back(Recorded_Message{std::move(bytes), view});
  }
  if (out->empty()) {
    std::fprintf(stderr, "the recorded match %s holds no message\n", path.c_str());
    return false;
  }
  return true;
}

#ifndef COACH_BENCH_REAL_DATA
#define COACH_BENCH_REAL_DATA "bench/data/real_match.txt"
#endif

namespace {
// Takes the first "--data" that has an argument after it; as the last word it is left in place and
// the fallback is used.
std::string data_path(int* argc, char** argv, const char* fallback) {
  std::string path = fallback;
  for (int i = 1; i + 1 < *argc; ++i) {
    if (std::strcmp(argv[i], "--data") != 0) continue;
    // Copied before the shift, which overwrites this slot.
    path = argv[i + 1];
    // The shift includes the null pointer at argv[argc], so the shortened list stays
    // null-terminated: with argc 5 and i 2, entries 4 and 5 move to 2 and 3.
    for (int j = i; j + 2 <= *argc; ++j) argv[j] = argv[j + 2];
    *argc -= 2;
    break;
  }
  return path;
}
}  // namespace

std::string recorded_match_path(int* argc, char** argv) { return data_path(argc, argv, COACH_BENCH_DATA); }

std::string recorded_real_match_path(int* argc, char** argv) { return data_path(argc, argv, COACH_BENCH_REAL_DATA); }

// Removes the first match only; a repeated word stays for a later call.
bool take_option(int* argc, char** argv, const char* word) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], word) != 0) continue;
    for (int j = i; j + 1 <= *argc; ++j) argv[j] = argv[j + 1];
    *argc -= 1;
    return true;
  }
  return false;
}
