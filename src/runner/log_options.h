// The command line of the offline run and the list of its inputs: the
// options, the game logs named or found in folders, and the result folders'
// names.
#ifndef KOLVADO_RUNNER_LOG_OPTIONS_H
#define KOLVADO_RUNNER_LOG_OPTIONS_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace runner {

struct Options {
  std::vector<std::string> inputs;
  std::string team;
  int side = -1;
  std::string out = ".";
  bool truth = false;
  bool page = true;
  int jobs = 0;
  // The reading thread of a match may parse shows too: when each of its
  // three threads has a core of its own (else the sharing costs copies and
  // gains no time).
  bool share_parsing = true;
};

// Reads the words of "coach --log ...": 0, or the exit status with the usage said.
int parse_options(int argc, char** argv, Options* o);

// The cores the process may use.
int available_cores();

bool ends_with(const std::string& text, const char* suffix);
// The path from the current folder (as given when it cannot be told).
std::string absolute(const std::string& path);
// Makes the folder and those above it; whether it is a folder now.
bool make_folder(const std::string& path);
// The files named as game logs in a folder and the folders within it, in
// name order (a folder's files before those of its folders). A folder
// reached again (by a link) is not read twice.
bool folder_logs(const std::string& folder, std::vector<std::string>* out,
                 std::vector<std::pair<dev_t, ino_t>>* seen);
// The result folder's name: the file's name without .gz and .rcg.
std::string match_name(const std::string& path);

}  // namespace runner

#endif
