// The index of a tournament: for each replayed match its file, result
// folder, teams, score and key figures (or why it could not be read), and
// for each team its record over its matches, as index.csv, teams.csv and
// index.html in the output folder.
#ifndef KOLVADO_TOURNAMENT_TOURNAMENT_H
#define KOLVADO_TOURNAMENT_TOURNAMENT_H

#include <string>
#include <vector>

#include "figures/figures.h"

namespace tournament {

// One team's figures in one match, as the match page has them
// (figures/figures.h: the one definition of a pass, the game log's counts).
using Team_Figures = figures::Team_Figures;

// One match: left team first.
struct Match_Row {
  std::string file;    // the game log
  std::string folder;  // the result folder, relative to the output folder
  std::string error;   // why the match could not be read; empty when it was
  std::string mode;    // the statistics mode ("classic", "exact")
  bool page = false;   // the folder holds match_report.html
  int cycles = 0;      // the last cycle read
  // A log that ends before the end of the match: read, but left out of the
  // records and the team tables (counted beside them); why in incomplete.
  bool complete = true;
  std::string incomplete;
  Team_Figures teams[2];
  // The game log's counts of every player and the types he played.
  figures::Log_Counts log;
};

// A row's figures as one line without line ends (what a worker hands the
// runner), and back; false for a line that is not one.
std::string encode_figures(const Match_Row& row);
bool decode_figures(const std::string& line, Match_Row* row);

using figures::possession_share;

// The three files, whole.
std::string index_csv(const std::vector<Match_Row>& rows);
std::string teams_csv(const std::vector<Match_Row>& rows);
std::string index_html(const std::vector<Match_Row>& rows);
// One row per team per match read: its figures and the opponent's.
std::string team_matches_csv(const std::vector<Match_Row>& rows);
// One row per player of a team over its whole matches: the game log's
// per-player counts summed, the types he played.
std::string players_csv(const std::vector<Match_Row>& rows);


}  // namespace tournament

#endif
