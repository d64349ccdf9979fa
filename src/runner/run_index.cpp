// The tournament index of the offline run.
#include "runner/run_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/log_options.h"

namespace runner {

// Turns matches into the tournament index. index_figures reduces one match to a row of figures,
// take_lines fills a job from the lines of text told about it, and write_index makes a row of each
// job and missing input and writes the index from them. In the rows, team 0 is the left side and
// team 1 the right, whichever is ours. The index is built under temporary names and then renamed,
// with the team pages' folder going first, and a failure on the way removes what was already
// placed.
tournament::Match_Row index_figures(const Statistics_View& view, const TInfo& info, const char* mode,
                                   const std::string& incomplete) {
  tournament::Match_Row row;
  row.mode = mode;
  row.cycles = view.last_cycle;
  row.complete = incomplete.empty();
  row.incomplete = incomplete;
  const std::vector<Export_Event> events = collect_events(view, info);
  for (int t = 0; t < 2; ++t) {
    const Team_Side side = t == 0 ? side_left : side_right;
    const bool ours = side == info.side;
    tournament::Team_Figures& team = row.teams[t];
    // This assigns the whole struct, so the name, goals, possession and counts have to be set
    // after it.
    team = figures::team_figures(events, side);
    team.name = ours ? info.our_team_name : info.their_team_name;
    team.goals = ours ? info.our_score : info.their_score;
    team.possession_cycles = (ours ? view.our_stats : view.their_stats)->cycles_have_ball();
    if (view.log != nullptr)
      for (int c = 0; c < figures::kCounts; ++c) team.counts[c] = view.log->team[t][c];
  }
  if (view.log != nullptr) row.log = *view.log;
  // The pass network: completed passes player to player, and where each
  // player passed or received the ball, seen with his team attacking right.
  auto place = [](const TPoint& p, int t, int* x_sum, int* y_sum, int* touches) {
    // The right team's points are turned by half a circle, both signs changed, so that both teams
    // attack towards positive x. The origin then moves to a corner, the point is held within 105
    // by 68 and kept in tenths: (-30, 10) for the right team becomes (30, -10), then 82.5 and 24,
    // adding 825 and 240. With touches counted beside them, the sums give a mean place.
    const double x = t == 0 ? p.x : -p.x, y = t == 0 ? p.y : -p.y;
    *x_sum += static_cast<int>(std::lround(std::min(std::max(x + 52.5, 0.0), 105.0) * 10));
    *y_sum += static_cast<int>(std::lround(std::min(std::max(y + 34.0, 0.0), 68.0) * 10));
    ++*touches;
  };
  for (const Export_Event& e : events) {
    if (std::strcmp(e.type, "pass") != 0 || !e.success || !e.has_second || e.side2 != e.side1) continue;
    // The numbers become array indexes less one, so both must lie in 1 to kCountPlayers. A pass
    // from a player to himself is no link.
    if (e.unum1 < 1 || e.unum1 > figures::kCountPlayers || e.unum2 < 1 || e.unum2 > figures::kCountPlayers ||
        e.unum1 == e.unum2)
      continue;
    const int t = e.side1 == side_left ? 0 : 1;
    tournament::Pass_Network& net = row.network[t];
    // The passer picks the row and the receiver the column: 7 to 9 counts in links[6][8].
    ++net.links[e.unum1 - 1][e.unum2 - 1];
    place(e.start, t, &net.x_sum[e.unum1 - 1], &net.y_sum[e.unum1 - 1], &net.touches[e.unum1 - 1]);
    // Without a recorded end the link still counts, but the receiver gets no touch, as there is no
    // place to add.
    if (e.ended) place(e.end, t, &net.x_sum[e.unum2 - 1], &net.y_sum[e.unum2 - 1], &net.touches[e.unum2 - 1]);
  }
  return row;
}

void take_lines(const std::string& text, Match_Job* job) {
  // Only text up to a newline is a line, so a last one cut off in the middle is ignored. Where a
  // letter comes twice, the later line replaces the earlier.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    // A line is one letter, a blank and its content: "F cannot open the log" makes the reason
    // "cannot open the log". Anything of another shape is skipped.
    if (line.size() < 2 || line[1] != ' ') continue;
    if (line[0] == 'F') job->reason = line.substr(2);
    if (line[0] == 'R') job->have_figures = tournament::decode_figures(line.substr(2), &job->row);
    if (line[0] == 'P') {
      // "P TEAM TALLY": a team's name is one word.
      const size_t blank = line.find(' ', 2);
      // A blank at position 2 means an empty team name; such a line, or one without a tally,
      // leaves the job's team and roles as they were.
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
    // The first case that fits gives the error, so the order matters: a job still at its initial
    // status of -1 is "not read", and missing figures are reported only for a match that ended
    // with status 0.
    if (job.status < 0)
      row.error = "not read";
    else if (job.status != 0)
      row.error = job.reason.empty() ? "failed" : job.reason;
    else if (!job.have_figures)
      row.error = "its figures did not reach the runner";
    else if (row.teams[0].name.empty() || row.teams[1].name.empty())
      row.error = "the log holds no match: no team line before its end";
    // Asks the disk, not the status, so a failed match that left a report still has its page
    // marked.
    row.page = access((job.folder + "/match_report.html").c_str(), F_OK) == 0;
    rows.push_back(row);
  }
  for (const std::string& input : missing) {
    tournament::Match_Row row;
    row.file = absolute(input);
    row.error = "the file does not exist";
    rows.push_back(row);
  }
  // The order must be that of kIndexFiles, since texts[i] is written under kIndexFiles[i]; the
  // assertion below checks the number of texts, not their order.
  const std::string texts[] = {tournament::index_csv(rows),         tournament::teams_csv(rows),
                               tournament::index_html(rows),        tournament::team_matches_csv(rows),
                               tournament::players_csv(rows)};
  static_assert(sizeof texts / sizeof texts[0] == 5, "one text for each file of the index");
  const std::vector<tournament::Team_Page> pages = tournament::team_pages(rows);
  // The team pages go into a folder of this run's own, put in the place of
  // teams/ with the index files; the earlier teams/ is removed first, so an
  // index that cannot be written leaves no team pages either.
  const std::string teams = out + "/" + kTeamsFolder;
  // The temporary folder lies in the output folder itself, so the rename stays within one
  // directory. A name such as ".coach-log-4321.teams" is one reserved_name knows, so a later run
  // clears it if this one is killed.
  const std::string new_teams = out + "/" + kIndexTemporary + std::to_string(getpid()) + "." + kTeamsFolder;
  // An earlier process may have had the same id; its leftover folder would make the mkdir below
  // fail.
  remove_team_pages(new_teams);
  remove_team_pages(teams);
  struct stat info;
  // Still there after the removal means a link, a plain file, or a folder holding something other
  // than pages, none of which is overwritten.
  if (lstat(teams.c_str(), &info) == 0) {
    *problem = "cannot write " + teams + ": something else is in its place (no index written)";
    return false;
  }
  if (mkdir(new_teams.c_str(), 0777) != 0) {
    *problem = "cannot write " + teams + ": " + std::strerror(errno) + " (no index written)";
    return false;
  }
  for (const tournament::Team_Page& page : pages) {
    std::string error;
    if (!write_new_file(new_teams + "/" + page.file, page.html, &error)) {
      *problem = "cannot write " + teams + "/" + page.file + ": " + error + " (no index written)";
      remove_team_pages(new_teams);
      return false;
    }
  }
  // All three under names of this run's own, then each put in its place:
  // the folder holds the whole new index or, when that fails, none.
  const size_t count = kIndexFileCount;
  std::vector<std::string> temporary;
  for (size_t i = 0; i < count; ++i)
    temporary.push_back(out + "/" + kIndexTemporary + std::to_string(getpid()) + "." + kIndexFiles[i]);
  // placed tells how many index files already have their final names. With placed at 2, index.csv
  // and teams.csv are removed from their places and the other three under their temporary names.
  // Both forms of the team folder are tried, as either may exist.
  auto remove_all = [&](size_t placed) {
    for (size_t i = 0; i < count; ++i) unlink((i < placed ? out + "/" + kIndexFiles[i] : temporary[i]).c_str());
    remove_team_pages(new_teams);
    remove_team_pages(teams);
  };
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    if (!write_new_file(temporary[i], texts[i], &error)) {
      *problem = "cannot write " + out + "/" + kIndexFiles[i] + ": " + error + " (no index written)";
      remove_all(0);
      return false;
    }
  }
  if (std::rename(new_teams.c_str(), teams.c_str()) != 0) {
    *problem = "cannot write " + teams + ": " + std::strerror(errno) + " (no index written)";
    remove_all(0);
    return false;
  }
  // Each rename replaces its target in one step. When number i fails, its file is still under the
  // temporary name, so i is the right count for remove_all.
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
