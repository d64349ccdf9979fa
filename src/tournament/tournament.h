// The index of a tournament: for each replayed match its file, result
// folder, teams, score and key figures (or why it could not be read), and
// for each team its record over its matches, as index.csv, teams.csv and
// index.html in the output folder.
#ifndef KOLVADO_TOURNAMENT_TOURNAMENT_H
#define KOLVADO_TOURNAMENT_TOURNAMENT_H

#include <map>
#include <string>
#include <vector>

#include "figures/figures.h"

namespace tournament {

// One team's figures in one match, as the match page has them
// (figures/figures.h: the one definition of a pass, the game log's counts).
using Team_Figures = figures::Team_Figures;

// A team's completed passes in one match, player to player, and where its
// players played the ball: the pass network's data. Places are in
// decimetres, seen with the team attacking to the right (figures::zone_of's
// view): x from its own goal line (0 to 1050), y from its left touchline
// (0 to 680).
struct Pass_Network {
  int links[figures::kCountPlayers][figures::kCountPlayers] = {};  // [passer - 1][receiver - 1]
  int x_sum[figures::kCountPlayers] = {};  // over the player's touches: a pass's start, a received pass's end
  int y_sum[figures::kCountPlayers] = {};
  int touches[figures::kCountPlayers] = {};
};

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
  Pass_Network network[2];
};

// A team's page of the tournament: its file name under teams/ and the page.
struct Team_Page {
  std::string team;
  std::string file;  // e.g. "HELIOS_2.html": only letters, digits, '-' and '_' before ".html"
  std::string html;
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
// A page per team of the read matches, in the order of the names. A team's
// file is its name with every byte but letters, digits, '-' and '_' turned
// to '_'; a name whose file another team's took first gets "_2", "_3", ...
std::vector<Team_Page> team_pages(const std::vector<Match_Row>& rows);
// Each team's file name under teams/, by team name, as team_pages gives it.
std::map<std::string, std::string> team_files(const std::vector<Match_Row>& rows);


}  // namespace tournament

#endif
