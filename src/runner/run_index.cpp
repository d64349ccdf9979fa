// The tournament index of the offline run.
#include "runner/run_index.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runner/log_options.h"

namespace runner {

tournament::Match_Row index_figures(const Statistics_View& view, const TInfo& info, const char* mode) {
  tournament::Match_Row row;
  row.mode = mode;
  row.cycles = view.last_cycle;
  const int ours = info.side == side_left ? 0 : 1;
  tournament::Team_Figures* const team = row.teams;
  team[ours].name = info.our_team_name;
  team[1 - ours].name = info.their_team_name;
  team[ours].goals = info.our_score;
  team[1 - ours].goals = info.their_score;
  team[ours].possession_cycles = view.our_stats->cycles_have_ball();
  team[1 - ours].possession_cycles = view.their_stats->cycles_have_ball();
  for (const Export_Event& e : collect_events(view, info)) {
    tournament::Team_Figures& t = team[e.side1 == side_left ? 0 : 1];
    const std::string type = e.type;
    if (type == "pass") {
      ++t.passes;
      if (e.success) ++t.passes_completed;
      if (!e.success && e.has_second && e.side2 != e.side1) ++team[e.side2 == side_left ? 0 : 1].interceptions;
    } else if (type == "dribble") {
      ++t.dribbles;
    } else if (type.compare(0, 5, "shot_") == 0) {
      ++t.shots;
      if (type == "shot_goal")
        ++t.shots_goal;
      else if (type == "shot_missed")
        ++t.shots_missed;
      else if (type == "shot_caught")
        ++t.shots_caught;
      else if (type == "shot_offside")
        ++t.shots_offside;
      else
        ++t.shots_other;
    }
  }
  return row;
}

void take_lines(const std::string& text, Match_Job* job) {
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.size() < 2 || line[1] != ' ') continue;
    if (line[0] == 'F') job->reason = line.substr(2);
    if (line[0] == 'R') job->have_figures = tournament::decode_figures(line.substr(2), &job->row);
    if (line[0] == 'P') {
      // "P TEAM TALLY": a team's name is one word.
      const size_t blank = line.find(' ', 2);
      if (blank == std::string::npos || blank == 2) continue;
      job->team = line.substr(2, blank - 2);
      job->have_roles = job->roles.decode(line.substr(blank + 1));
    }
  }
}

bool write_index(const std::string& out, const std::vector<Match_Job>& jobs, const std::vector<std::string>& missing,
                 std::string* problem) {
  std::vector<tournament::Match_Row> rows;
  for (const Match_Job& job : jobs) {
    tournament::Match_Row row = job.have_figures ? job.row : tournament::Match_Row();
    row.file = job.path;
    row.folder = job.name;
    if (job.status < 0)
      row.error = "not read";
    else if (job.status != 0)
      row.error = job.reason.empty() ? "failed" : job.reason;
    else if (!job.have_figures)
      row.error = "its figures did not reach the runner";
    row.page = access((job.folder + "/match_report.html").c_str(), F_OK) == 0;
    rows.push_back(row);
  }
  for (const std::string& input : missing) {
    tournament::Match_Row row;
    row.file = absolute(input);
    row.error = "the file does not exist";
    rows.push_back(row);
  }
  const std::string texts[] = {tournament::index_csv(rows), tournament::teams_csv(rows),
                               tournament::index_html(rows)};
  // All three under names of this run's own, then each put in its place:
  // the folder holds the whole new index or, when that fails, none.
  const size_t count = kIndexFileCount;
  std::vector<std::string> temporary;
  for (size_t i = 0; i < count; ++i)
    temporary.push_back(out + "/" + kIndexTemporary + std::to_string(getpid()) + "." + kIndexFiles[i]);
  auto remove_all = [&](size_t placed) {
    for (size_t i = 0; i < count; ++i) unlink((i < placed ? out + "/" + kIndexFiles[i] : temporary[i]).c_str());
  };
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    if (!write_new_file(temporary[i], texts[i], &error)) {
      *problem = "cannot write " + out + "/" + kIndexFiles[i] + ": " + error + " (no index written)";
      remove_all(0);
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (std::rename(temporary[i].c_str(), (out + "/" + kIndexFiles[i]).c_str()) != 0) {
      *problem = "cannot write " + out + "/" + kIndexFiles[i] + ": " + std::strerror(errno) + " (no index written)";
      remove_all(i);
      return false;
    }
  }
  return true;
}

}  // namespace runner
