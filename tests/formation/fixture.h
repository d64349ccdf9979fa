// Small fixture files for the formation tests: a folder per test, named after
// the test, so that a death test's child process writes the same files.
#ifndef COACH_FORMATION_FIXTURE_H
#define COACH_FORMATION_FIXTURE_H

#include <string>

// A folder under the build tree for the running test; removed at the end.
class Fixture_Dir {
 public:
  Fixture_Dir();
  ~Fixture_Dir();
  Fixture_Dir(const Fixture_Dir&) = delete;
  Fixture_Dir& operator=(const Fixture_Dir&) = delete;

  // Writes text to the file name in the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A posts line for keyword whose nine points hold first, first + 1, ...
// first + 17, followed by behind, min_x and max_x.
std::string post_line(const char* keyword, int first, const char* behind, const char* min_x,
                      const char* max_x, const char* separator = " ");

// A formation block: "@name", "{", ten post lines "<kind> <mode>", "}".
std::string formation_block(const char* name, const char* const (&kinds)[10], const char* mode = "free");

// Output of a death test's statement goes to standard error, where the
// death test matches it.
void stdout_to_stderr();

#endif
