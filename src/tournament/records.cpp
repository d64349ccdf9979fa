// A team's record over its matches, and the cells and links the tables and pages share.
#include "tournament/records.h"

#include <cstdio>

#include "text/escape.h"

namespace tournament {
namespace detail {

// Adds up each team's results over the matches and formats the pieces that tables and pages are
// made of: percentages, CSV lines, escaped HTML text and link targets. team_records is the one
// step that looks at whole rows; it makes an entry per team name, and the entries come out in byte
// order of the names because they sit in a std::map. Of the two lists of figures, kCounters reads
// values through functions, while kFields gives pointers to members, through which sums can be
// written as well.
const char kSides[2] = {'l', 'r'};

// shots_other is worked out by a method, which a pointer to a data member could not reach, so each
// entry holds a function.
const Counter kCounters[10] = {
    {"passes", [](const Team_Figures& t) { return t.passes; }},
    {"passes_completed", [](const Team_Figures& t) { return t.passes_completed; }},
    {"interceptions", [](const Team_Figures& t) { return t.interceptions; }},
    {"shots", [](const Team_Figures& t) { return t.shots; }},
    {"shots_goal", [](const Team_Figures& t) { return t.shots_goal; }},
    {"shots_missed", [](const Team_Figures& t) { return t.shots_missed; }},
    {"shots_caught", [](const Team_Figures& t) { return t.shots_caught; }},
    {"shots_offside", [](const Team_Figures& t) { return t.shots_offside; }},
    {"shots_other", [](const Team_Figures& t) { return t.shots_other(); }},
    {"dribbles", [](const Team_Figures& t) { return t.dribbles; }},
};

// The numbers of a team in the text form, in its order.
int Team_Figures::*const kFields[16] = {
    &Team_Figures::passes,         &Team_Figures::passes_completed, &Team_Figures::passes_intercepted,
    &Team_Figures::passes_stopped, &Team_Figures::passes_open,      &Team_Figures::interceptions,
    &Team_Figures::dribbles,       &Team_Figures::shots,            &Team_Figures::shots_goal,
    &Team_Figures::shots_caught,   &Team_Figures::shots_blocked,    &Team_Figures::shots_missed,
    &Team_Figures::shots_offside,  &Team_Figures::shots_stopped,    &Team_Figures::shots_open,
    &Team_Figures::possession_cycles,
};

std::string percent(int part, int whole) {
  if (whole <= 0) return std::string();
  char text[32];
  // The 100.0 comes first so that the division is not one of integers: 1 of 3 gives 33.3.
  std::snprintf(text, sizeof text, "%.1f", 100.0 * part / whole);
  return text;
}

std::string possession_percent(int own, int other) {
  if (own + other <= 0) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 100.0 * possession_share(own, other));
  return text;
}

std::map<std::string, Team_Record> team_records(const std::vector<Match_Row>& rows) {
  std::map<std::string, Team_Record> teams;
  for (const Match_Row& row : rows) {
    if (!row.error.empty()) continue;
    for (int side = 0; side < 2; ++side) {
      const Team_Figures& own = row.teams[side];
      const Team_Figures& other = row.teams[1 - side];
      // Made before the test for a complete match, so a team with nothing but matches cut short
      // still has an entry.
      Team_Record& r = teams[own.name];
      if (!row.complete) {
        ++r.incomplete;
        continue;
      }
      ++r.played;
      if (own.goals > other.goals)
        ++r.wins;
      else if (own.goals == other.goals)
        ++r.draws;
      else
        ++r.losses;
      r.goals_for += own.goals;
      r.goals_against += other.goals;
      for (int Team_Figures::*field : kFields) r.sums.*field += own.*field;
      r.possession_against += other.possession_cycles;
      if (own.possession_cycles + other.possession_cycles > 0) {
        // One share per match, whatever its length, beside the cycle totals in sums and
        // possession_against, in which long matches weigh more.
        r.possession_shares += possession_share(own.possession_cycles, other.possession_cycles);
        ++r.possession_matches;
      }
    }
  }
  return teams;
}

std::string csv_line(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i > 0 ? "," : "") + text::csv_field(cells[i]);
  return line + "\n";
}

std::string html(const std::string& raw) { return text::escape_html(raw); }

// Takes a raw path once: a percent sign is escaped too, as %25, so a second call would change the
// result. Slashes stay, keeping the folders apart.
std::string url(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // char may be signed; without the cast a byte above 0x7f would give a negative index into
    // kHex. Byte 0xC3 becomes %C3.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '/' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace detail
}  // namespace tournament
