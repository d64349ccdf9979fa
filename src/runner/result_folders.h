// The output folder of the offline run and its result folders: a match's
// job, the files a match may write, the run's lock and reserved names, and
// files written whole.
#ifndef KOLVADO_RUNNER_RESULT_FOLDERS_H
#define KOLVADO_RUNNER_RESULT_FOLDERS_H

#include <sys/types.h>

#include <string>

#include "coach/type_roles.h"
#include "config/config.h"
#include "tournament/tournament.h"

namespace runner {

struct Match_Job {
  std::string path;    // absolute
  std::string folder;  // absolute
  int status = -1;
  long peak_kib = 0;
  std::string name;    // the result folder's name in the output folder
  std::string reason;  // why the match failed, as its worker said it
  tournament::Match_Row row;  // its figures, once read
  bool have_figures = false;
  // Where our team's players played, once read: the team's name and each
  // player's places over the play_on cycles (for the pooled roles file).
  std::string team;
  Coach2002::Role_Tally roles;
  bool have_roles = false;
};

// Every file a worker may write into its result folder (besides the log
// texts the settings name), with the temporary names they are written
// under: cleared before each match, so that the folder holds only what that
// match wrote. A file the coach comes to write beside these goes here.
extern const char* const kResultFiles[];
extern const size_t kResultFileCount;
// The tournament index in the output folder, written last and whole.
extern const char* const kIndexFiles[];
extern const size_t kIndexFileCount;
// The index's temporary names: this prefix, the runner's process id, a dot
// and the file's name.
extern const char kIndexTemporary[];
// The folder of the index's team pages (tournament::team_pages).
extern const char kTeamsFolder[];
// Removes the team pages (the .html files) of folder, and the folder when
// nothing else is left in it: a file of the user's stays, and so does it.
void remove_team_pages(const std::string& folder);

// A name the output folder keeps for the run's own files: no result folder
// takes it.
bool reserved_name(const std::string& name);

// The pooled roles file of a team in the output folder: "roles_TEAM.conf",
// every character of the name but letters, digits, '-' and '_' made '_'.
std::string pooled_roles_name(const std::string& team);

// A file the worker names, as the user finds it: in the result folder
// unless its name says otherwise.
std::string in_folder(const Match_Job& job, const std::string& file);

// Empties a result folder of what an earlier run wrote there: the files
// the runner writes, and the log texts' files the settings name inside it.
bool clear_result_folder(const Match_Job& job, const TConfig& config, std::string* problem);

// A failed match leaves no empty files behind: its coach.err, when it has
// something to say, tells why.
void remove_empty_files(const Match_Job& job);

// A file written whole, or false with why (the file then removed).
bool write_new_file(const std::string& path, const std::string& text, std::string* error);

// Takes the output folder for this run: its lock (held until the run ends,
// and then released by the system however it ends), then the earlier
// index and what an earlier run that was killed left of its own, so that
// no index of an earlier run describes result folders this one rewrites.
// Returns 0, or the exit status with the line said.
int take_output_folder(const std::string& out);

}  // namespace runner

#endif
