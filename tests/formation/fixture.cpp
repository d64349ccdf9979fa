// Small fixture files for the formation tests, and text builders for them.
#include "fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Gives the running test a folder named after its suite and name, and builds the posts and
// formation text that tests put there. Nothing random goes into the name, so a child process
// running the same test arrives at the same paths.
Fixture_Dir::Fixture_Dir() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : name) {
    // A parameterized test has slashes in its name, which would make nested folders here.
    if (c == '/') c = '_';
  }
  dir_ = std::string(FORMATION_FIXTURES) + "/" + name;
  std::filesystem::create_directories(dir_);
}

Fixture_Dir::~Fixture_Dir() {
  // With an error_code a failed removal is ignored instead of throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}

std::string Fixture_Dir::write(const std::string& name, const std::string& text) const {
  std::string file_path = path(name);
  std::ofstream out(file_path, std::ios::binary | std::ios::trunc);
  out << text;
  return file_path;
}

std::string post_line(const char* keyword, int first, const char* behind, const char* min_x,
                      const char* max_x, const char* separator) {
  std::string line = keyword;
  line += " ";
  // With first 1 this writes 1 to 18, nine x and y pairs.
  for (int i = 0; i < 18; ++i) line += std::to_string(first + i) + separator;
  line += std::string(behind) + separator + min_x + separator + max_x + "\n";
  return line;
}

std::string formation_block(const char* name, const char* const (&kinds)[10], const char* mode) {
  std::string text = std::string("@") + name + "\n{\n";
  for (const char* kind : kinds) text += std::string("  ") + kind + " " + mode + "\n";
  return text + "}\n";
}

void stdout_to_stderr() {
  // Text still buffered must go out before the descriptor changes, or it would land in standard
  // error.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}
