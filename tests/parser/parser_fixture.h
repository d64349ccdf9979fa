// Shared fixture of the parser tests: a parser bound to fresh settings, world
// state and cycle, and helpers that feed it texts and compare whole states.
#ifndef COACH_TEST_PARSER_FIXTURE_H
#define COACH_TEST_PARSER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "parser/parser.h"
#include "stand_in.h"
#include "parser/types.h"

// The bytes of an object, to show that a message changed nothing else.
template <class T>
std::vector<unsigned char> bytes_of(const T& object) {
  std::vector<unsigned char> bytes(sizeof(T));
  std::memcpy(bytes.data(), static_cast<const void*>(&object), sizeof(T));
  return bytes;
}

// A copy of text in a heap block of exactly its length plus the zero byte, so
// the address sanitizer sees any read past the end.
inline std::unique_ptr<char[]> exact_copy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Settings of the classic statistics mode, whose views are those of client
// version 8.05; the readers of the exact mode's views have their own tests.
inline TConfig* classic_config() {
  TConfig* config = new TConfig;
  config->statistics_mode = statistics_classic;
  return config;
}

class ParserTest : public ::testing::Test {
 protected:
  std::unique_ptr<TConfig> config{classic_config()};
  std::unique_ptr<TInfo> info{new TInfo};
  int cycle = -1;
  TCoach_Parser parser{config.get(), info.get(), &cycle};

  void parse(const std::string& text) { parser.parse_message(exact_copy(text).get()); }
  int seen(const World_Player_Info* team) const {
    int count = 0;
    for (int unum = 1; unum <= 11; ++unum) count += team[unum].seen ? 1 : 0;
    return count;
  }
};

// The 22-player global view kept beside the tests (also the benchmark's).
inline std::string recorded_view() {
  std::string text = read_file(COACH_TEST_DATA "/parser/data/global_view_22.txt");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

#endif
