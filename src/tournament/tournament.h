// The index of a tournament: for each replayed match its file, result
// folder, teams, score and key figures (or why it could not be read), and
// for each team its record over its matches, as index.csv, teams.csv and
// index.html in the output folder.
#ifndef KOLVADO_TOURNAMENT_TOURNAMENT_H
#define KOLVADO_TOURNAMENT_TOURNAMENT_H

#include <string>
#include <vector>

namespace tournament {

// One team's figures in one match. A pass is a finished pass of the
// statistics export (a "pass" row of events.csv: the ball played to
// someone, whoever got it); it is completed when a teammate got it, and
// intercepted when an opponent did. Shots go by outcome; possession is
// the cycles in which the team alone had the ball.
struct Team_Figures {
  std::string name;
  int goals = 0;
  int passes = 0;
  int passes_completed = 0;
  int interceptions = 0;  // the opponents' passes this team intercepted
  int shots = 0;
  int shots_goal = 0;
  int shots_missed = 0;
  int shots_caught = 0;
  int shots_offside = 0;
  int shots_other = 0;  // still open at the end
  int dribbles = 0;
  int possession_cycles = 0;
};

// One match: left team first.
struct Match_Row {
  std::string file;    // the game log
  std::string folder;  // the result folder, relative to the output folder
  std::string error;   // why the match could not be read; empty when it was
  std::string mode;    // the statistics mode ("classic", "exact")
  bool page = false;   // the folder holds match_report.html
  int cycles = 0;
  Team_Figures teams[2];
};

// A row's figures as one line without line ends (what a worker hands the
// runner), and back; false for a line that is not one.
std::string encode_figures(const Match_Row& row);
bool decode_figures(const std::string& line, Match_Row* row);

// A team's share of the possession cycles of both, in [0, 1]; 0 when
// neither had the ball.
double possession_share(int own, int other);

// The three files, whole.
std::string index_csv(const std::vector<Match_Row>& rows);
std::string teams_csv(const std::vector<Match_Row>& rows);
std::string index_html(const std::vector<Match_Row>& rows);


}  // namespace tournament

#endif
