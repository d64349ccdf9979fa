// A team's record over its matches, and the cells and links the tables and pages share.
#ifndef KOLVADO_TOURNAMENT_RECORDS_H
#define KOLVADO_TOURNAMENT_RECORDS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tournament/tournament.h"

namespace tournament {
namespace detail {

extern const char kSides[2];

// The numbers of a team in the tables, in their order.
struct Counter {
  const char* name;
  int (*value)(const Team_Figures&);
};
extern const Counter kCounters[10];

// The numbers of a team in the text form, in its order.
extern int Team_Figures::*const kFields[16];
const size_t kFieldCount = 16;

// A percentage with one decimal; empty without a base.
std::string percent(int part, int whole);
std::string possession_percent(int own, int other);

// A team over its matches.
struct Team_Record {
  int played = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  int goals_for = 0;
  int goals_against = 0;
  Team_Figures sums;
  int possession_against = 0;  // the opponents' possession cycles
  double possession_shares = 0;  // the sum of its matches' shares, for the mean
  int possession_matches = 0;
  int incomplete = 0;  // its matches whose logs end early, left out of the rest
};

std::map<std::string, Team_Record> team_records(const std::vector<Match_Row>& rows);

std::string csv_line(const std::vector<std::string>& cells);
std::string html(const std::string& raw);
// A path as a link target: each byte that is not plainly safe in a URL is
// escaped.
std::string url(const std::string& path);

}  // namespace detail
}  // namespace tournament

#endif
