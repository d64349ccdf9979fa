// The output folder of the offline run and its result folders.
#include "runner/result_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace runner {

// Keeps the output folder and the result folders in a known state around a run. take_output_folder
// locks the output folder first and only then removes the earlier index and whatever else
// reserved_name recognises, so nothing is deleted while another run holds the lock. Each result
// folder is cleared by the names listed here, not by scanning it, so a file under another name
// stays. write_new_file creates files for callers that need all of the text or no file.
const char* const kResultFiles[] = {"report.txt",          "coach.err",
                                    "coachlog",            "events.csv",
                                    "summary.json",        "truth.csv",
                                    "world.txt",           "match_report.html",
                                    "opponent_types.json", "our_types.json",
                                    "events.csv.partial",  "summary.json.partial",
                                    "match_report.html.partial", "opponent_types.json.partial",
                                    "our_types.json.partial", "roles.conf", "stamina.csv",
                                    "stamina.csv.partial"};

// The tournament index in the output folder, written last and whole.
const char* const kIndexFiles[] = {"index.csv", "teams.csv", "index.html", "team_matches.csv", "players.csv"};
// The index's temporary names: this prefix, the runner's process id, a dot
// and the file's name.
const char kIndexTemporary[] = ".coach-log-";
// The team pages of the index, one file each.
const char kTeamsFolder[] = "teams";
// The counts are taken here because the header declares the arrays without a size, so sizeof
// cannot work on them in other files.
const size_t kResultFileCount = sizeof kResultFiles / sizeof kResultFiles[0];
const size_t kIndexFileCount = sizeof kIndexFiles / sizeof kIndexFiles[0];

namespace {
// Held locked by a run for as long as it writes into the output folder.
const char kLockFile[] = ".coach-log.lock";
}  // namespace

// Tests explicit ranges byte by byte, so the locale has no influence and a letter of two UTF-8
// bytes becomes two underscores: "FC-7 b" gives "roles_FC-7_b.conf".
std::string pooled_roles_name(const std::string& team) {
  std::string name = "roles_";
  for (const char c : team) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return name + ".conf";
}

// This decides more than which names a result folder may not take: take_output_folder deletes what
// it matches, the lock file apart, so a pattern added here also widens what a new run removes. The
// length of 11 for the roles files is "roles_" (6) plus ".conf" (5), which keeps the two parts
// from overlapping.
bool reserved_name(const std::string& name) {
  if (name == kLockFile) return true;
  // The team pages' folder, and its temporary and earlier forms.
  if (name == kTeamsFolder) return true;
  if (name.compare(0, std::strlen(kIndexTemporary), kIndexTemporary) == 0 &&
      (name.find(std::string(".") + kTeamsFolder) != std::string::npos))
    return true;
  // The pooled roles files, of any team.
  if (name.size() >= 11 && name.compare(0, 6, "roles_") == 0 && name.compare(name.size() - 5, 5, ".conf") == 0)
    return true;
  // Matches a finished index file by its whole name and a temporary one by prefix and ending,
  // whatever process id stands between: ".coach-log-4321.index.csv" starts with the prefix and
  // ends in ".index.csv". The size test comes before the subtraction, which would wrap around for
  // a shorter name.
  for (const char* index : kIndexFiles) {
    if (name == index) return true;
    const std::string dotted = std::string(".") + index;
    if (name.compare(0, std::strlen(kIndexTemporary), kIndexTemporary) == 0 && name.size() > dotted.size() &&
        name.compare(name.size() - dotted.size(), dotted.size(), dotted) == 0)
      return true;
  }
  return false;
}

// "./a.txt" and "a.txt" both give FOLDER/a.txt, while a name starting with '/' is returned
// unchanged.
std::string in_folder(const Match_Job& job, const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  return job.folder + "/" + (file.compare(0, 2, "./") == 0 ? file.substr(2) : file);
}

// A file that is not there counts as cleared. The first other failure ends the work with *problem
// set, and the files before it in the list are already gone by then.
bool clear_result_folder(const Match_Job& job, const TConfig& config, std::string* problem) {
  std::vector<std::string> names(std::begin(kResultFiles), std::end(kResultFiles));
  // Only a bare file name from the settings joins the list: an empty one, one with a slash, "."
  // and ".." are passed over, as the last two name folders.
  for (const char* log : {config.rlog_file, config.rerr_file})
    if (log[0] != '\0' && std::strchr(log, '/') == nullptr && std::strcmp(log, ".") != 0 &&
        std::strcmp(log, "..") != 0)
      names.push_back(log);
  for (const std::string& name : names) {
    const std::string path = job.folder + "/" + name;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      *problem = "cannot clear the result folder: cannot remove " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void remove_empty_files(const Match_Job& job) {
  for (const char* name : kResultFiles) {
    const std::string path = job.folder + "/" + name;
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link is not a regular file here and stays,
    // even when it leads to an empty file.
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) unlink(path.c_str());
  }
}

bool write_new_file(const std::string& path, const std::string& text, std::string* error) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the text
  // never lands in a file elsewhere. When the open fails, nothing is removed.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  size_t at = 0;
  int failure = 0;
  // write may take only part of the text, so at moves on by what was taken and the loop asks for
  // the rest. An interrupted call (EINTR) is repeated from the same place, and a write of 0 bytes
  // is made an error so that the loop cannot spin without progress.
  while (at < text.size() && failure == 0) {
    const ssize_t wrote = write(fd, text.data() + at, text.size() - at);
    if (wrote > 0)
      at += static_cast<size_t>(wrote);
    else if (wrote < 0 && errno != EINTR)
      failure = errno;
    else if (wrote == 0)
      failure = EIO;
  }
  // Some file systems report a failed write only at close, so its result counts too, but an
  // earlier failure keeps its own reason.
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    *error = std::strerror(failure);
    unlink(path.c_str());
    return false;
  }
  return true;
}

int take_output_folder(const std::string& out) {
  const std::string lock_path = out + "/" + kLockFile;
  // O_CLOEXEC closes the descriptor in a program started by exec, which therefore does not hold on
  // to the lock.
  const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (lock < 0) {
    std::fprintf(stderr, "coach --log: cannot lock the output folder: cannot open %s: %s\n", lock_path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // LOCK_NB returns at once when the lock is taken instead of waiting. A folder in use gives
  // status 2, any other failure 1, and only a call interrupted by a signal is tried again.
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      std::fprintf(stderr,
                   "coach --log: %s is in use by another coach --log run: two runs cannot write one output "
                   "folder; wait for it to end, or give another -o\n",
                   out.c_str());
      close(lock);
      return 2;
    }
    std::fprintf(stderr, "coach --log: cannot lock the output folder %s: %s\n", out.c_str(), std::strerror(errno));
    close(lock);
    return 1;
  }
  // The lock stays open (and so held) for the rest of the run.
  for (const char* name : kIndexFiles) {
    const std::string path = out + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;  // said when the index is written
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "coach --log: cannot remove the earlier index %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  if (DIR* dir = opendir(out.c_str())) {
    // The names are gathered first and removed after closedir, so the folder does not change while
    // readdir walks through it.
    std::vector<std::string> left;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The lock file must stay: were it unlinked, another run could create and lock a new file of
      // that name while this one still holds the old.
      if (name != kLockFile && reserved_name(name)) left.push_back(out + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : left) {
      struct stat info;
      if (lstat(path.c_str(), &info) != 0) continue;
      // The earlier team pages go with the earlier index.
      if (S_ISDIR(info.st_mode))
        remove_team_pages(path);
      else
        unlink(path.c_str());
    }
  }
  return 0;
}

void remove_team_pages(const std::string& folder) {
  // A link in its place is not followed: the pages it leads to are no one's here.
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0) names.push_back(name);
  }
  closedir(dir);
  // Only the .html entries are unlinked, and rmdir then succeeds only on an empty folder, so its
  // failure is the normal outcome when something else is inside.
  for (const std::string& name : names) unlink((folder + "/" + name).c_str());
  rmdir(folder.c_str());
}

}  // namespace runner
