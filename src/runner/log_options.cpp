// The command line of the offline run and the list of its inputs.
#include "runner/log_options.h"

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace runner {

namespace {

// Turns the words of the command line into Options and helps turn its paths into game logs and
// result folders. parse_options checks the words but leaves the inputs as typed; folder_logs
// expands a folder into sorted log paths, and match_name and make_folder serve the results.
// Problems with the command line end in usage(), whose return value is passed on as the exit
// status.
const char kUsage[] =
    "usage: coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth] [--no-page] [--jobs N] "
    "[-file CONF] [--statistics-mode classic|exact]\n";

int usage(const char* problem) {
  std::fprintf(stderr, "coach: %s\n%s", problem, kUsage);
  return 2;
}

}  // namespace

bool ends_with(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The length test comes first: without it the unsigned subtraction would wrap for a text shorter
  // than the suffix.
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  // Each leading "./" is dropped, so "././logs" in /home gives /home/logs, and "." gives the
  // folder itself. A ".." is kept as it stands.
  std::string rest = path;
  while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  if (rest.empty() || rest == ".") return cwd;
  return std::string(cwd) + "/" + rest;
}

bool make_folder(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    // Each slash ends one folder to make, and the end of the path the last: "a/b" makes "a", then
    // "a/b". The slash at index 0 is passed over, as it would give an empty name.
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so only this check tells
  // that the path is a folder.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The files named as game logs in a folder and the folders within it, in
// name order (a folder's files before those of its folders). A folder
// reached again (by a link) is not read twice.
bool folder_logs(const std::string& folder, std::vector<std::string>* out,
                 std::vector<std::pair<dev_t, ino_t>>* seen) {
  struct stat self;
  if (stat(folder.c_str(), &self) == 0) {
    // Device and inode identify the folder whatever path led to it, which also ends the recursion
    // when a link points back to a parent.
    const std::pair<dev_t, ino_t> id(self.st_dev, self.st_ino);
    if (std::find(seen->begin(), seen->end(), id) != seen->end()) return true;
    seen->push_back(id);
  }
  DIR* dir = opendir(folder.c_str());
  // The caller prints errno for this failure, so nothing that may change it should come between
  // opendir and the return.
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  std::vector<std::string> folders;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool log_name = ends_with(name, ".rcg") || ends_with(name, ".rcg.gz");
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      // A symbolic link that leads nowhere, or round in a loop.
      if (log_name) std::fprintf(stderr, "coach: skipped %s: %s\n", path.c_str(), std::strerror(errno));
      continue;
    }
    if (S_ISDIR(info.st_mode))
      folders.push_back(path);
    else if (log_name && S_ISREG(info.st_mode))
      names.push_back(path);
    else if (log_name)
      // A FIFO, a device, a socket: a folder's logs are its plain files
      // (given by name, such a file is read).
      std::fprintf(stderr, "coach: skipped %s: not a regular file\n", path.c_str());
  }
  // Closed before the recursion below, so that deep trees do not hold one open directory per
  // level.
  closedir(dir);
  std::sort(names.begin(), names.end());
  std::sort(folders.begin(), folders.end());
  out->insert(out->end(), names.begin(), names.end());
  for (const std::string& sub : folders)
    if (!folder_logs(sub, out, seen))
      std::fprintf(stderr, "coach: skipped the folder %s: %s\n", sub.c_str(), std::strerror(errno));
  return true;
}

// The result folder's name: the file's name without .gz and .rcg.
std::string match_name(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0: the whole path is the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // The order matters: "game.rcg.gz" becomes "game.rcg", then "game".
  if (ends_with(name, ".gz")) name.resize(name.size() - 3);
  if (ends_with(name, ".rcg")) name.resize(name.size() - 4);
  // A file called just ".rcg" leaves nothing, and "..rcg" leaves ".", neither of which can name a
  // new folder.
  if (name.empty() || name == "." || name == "..") name = "match";
  return name;
}

int parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Takes the next word as the option's value and moves i past it, so the loop does not read it
    // again as an input. Null when the option is the last word.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)what;
      return argv[++i];
    };
    if (word == "--log") continue;
    if (word == "--team") {
      const char* v = value("NAME");
      if (v == nullptr || v[0] == '\0') return usage("--team needs a team name");
      o->team = v;
    } else if (word == "--side") {
      const char* v = value("l|r");
      if (v == nullptr || (std::strcmp(v, "l") != 0 && std::strcmp(v, "r") != 0))
        return usage("--side takes l or r");
      o->side = v[0] == 'l' ? 0 : 1;
    } else if (word == "-o") {
      const char* v = value("DIR");
      if (v == nullptr || v[0] == '\0') return usage("-o needs a folder");
      o->out = v;
    } else if (word == "--jobs") {
      const char* v = value("N");
      char* end = nullptr;
      const long n = v != nullptr ? std::strtol(v, &end, 10) : 0;
      // v is tested first because end stays null without a value. "8x" stops at the x and is
      // refused, and an empty word gives 0, below the range.
      if (v == nullptr || *end != '\0' || n < 1 || n > 4096) return usage("--jobs takes a number from 1 up");
      o->jobs = static_cast<int>(n);
    } else if (word == "--statistics-mode") {
      const char* v = value("classic|exact");
      if (v == nullptr || (std::strcmp(v, "classic") != 0 && std::strcmp(v, "exact") != 0))
        return usage("--statistics-mode takes classic or exact");
      // The settings reader takes it.
    } else if (word == "--truth") {
      o->truth = true;
    } else if (word == "--no-page") {
      o->page = false;
    } else if (word == "-file") {
      // Skipped here so that the file's name does not become an input.
      ++i;  // the settings reader takes it
    } else if (word == "-offline") {
      return usage("-offline does not go with --log");
    } else if (word.size() > 1 && word[0] == '-') {
      return usage(("unknown option " + word).c_str());
    } else {
      o->inputs.push_back(word);
    }
  }
  if (o->inputs.empty()) return usage("--log needs at least one game log or folder");
  // Checked after the loop, so the order of the two options does not matter.
  if (!o->team.empty() && o->side >= 0) return usage("--team and --side do not go together");
  return 0;
}

int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts just the cores this process may run on: 4 when it is bound to 4 of
  // 16. The online count is the fallback, and 1 the least returned.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace runner
