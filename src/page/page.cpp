// The match page: the figures worked out from the statistics' records, the
// tables written as HTML and the data the page's script draws from.
#include "page/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "figures/team_colour.h"
#include "text/append.h"
#include "text/escape.h"
#include "page/page_assets.h"
#include "page/page_pictures.h"
#include "page/page_text.h"

namespace page {

namespace {

// Indexed 0 for left and 1 for right, the same order as Match::teams.
const char* const kSideWord[] = {"left", "right"};

// Compares the text of the type, not the pointer, so equal words held in different places still
// match.
bool is(const Export_Event& e, const char* type) { return std::strcmp(e.type, type) == 0; }
// A pass_open is a pass that was made but has no outcome; it counts among the passes here, while
// is_completed_pass refuses it.
bool is_pass(const Export_Event& e) { return is(e, "pass") || is(e, "pass_open"); }
// Only the five characters of the prefix are compared, so shot_goal, shot_missed, shot_open and
// any further shot_ type count as shots without being listed here.
bool is_shot(const Export_Event& e) { return std::strncmp(e.type, "shot_", 5) == 0; }
// A completed pass needs a second player of the passer's own side. has_second is tested before
// side2 because an event without a second player has no side to compare.
bool is_completed_pass(const Export_Event& e) {
  return is(e, "pass") && e.success && e.has_second && e.side2 == e.side1;
}

using text::append;
using text::escape_html;

// A team's name as the page writes it beside its figures and pictures, the
// coach's own team marked.
std::string team_label(const Team& team) {
  // The name is escaped before the marker is added, since the marker is markup itself. Callers put
  // the result into the page as it is; escaping it again would show the tags as text.
  std::string label = escape_html(team.name);
  if (team.ours) label += " <span class=\"ours\">(coach's team)</span>";
  return label;
}

// A coordinate for the data: two decimals, null when it is not a number.
void append_coordinate(std::string* out, double value) {
  // JSON has no notation for NaN or infinity, and printf would write words like nan or inf that
  // make the whole data block unparsable.
  if (!std::isfinite(value)) {
    out->append("null");
    return;
  }
  // Small negative values round to minus zero: -0.004 is printed as -0.00. The comparison below
  // replaces that text by 0.00, so the sign disappears only when no digit is left; -0.01 keeps it.
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  out->append(std::strcmp(text, "-0.00") == 0 ? "0.00" : text);
}

// ---- The tables.

using figures::kPassDefinition;

// One row of the key figures: the key goes into data-figure, sub marks a row that details the one
// above it, and a null note leaves the note out. Label, note and both values are written as markup
// without escaping, so pass literals, digits or text already escaped.
void figure_row(std::string* out, const char* key, const char* label, const char* note, const std::string& left,
                const std::string& right, bool sub = false) {
  append(out, "<tr data-figure=\"%s\"%s><th>%s", key, sub ? " class=\"sub\"" : "", label);
  if (note != nullptr) append(out, "<span class=\"note\">%s</span>", note);
  out->append("</th><td>");
  out->append(left);
  out->append("</td><td>");
  out->append(right);
  out->append("</td></tr>");
}

std::string count(int n) { return std::to_string(n); }

// Column t belongs to match.teams[t], so the left team comes first. Most rows read the counted
// events through figures_of, but goals come from the score and the ball-holding rows from the
// statistics kept in Team.
void figures_table(std::string* out, const Match& match) {
  // Both teams are counted before any row is written, because a row needs the two values side by
  // side.
  const Team_Figures f[2] = {figures_of(match, 0), figures_of(match, 1)};
  out->append("<table class=\"figures\"><thead><tr><th></th>");
  for (int t = 0; t < 2; ++t)
    append(out, "<th class=\"team-%c\"%s><span class=\"chip\"></span>%s</th>", side_letter(match.teams[t].side),
           match.teams[t].ours ? " data-ours=\"yes\"" : "", team_label(match.teams[t]).c_str());
  out->append("</tr></thead><tbody>");
  // The pointer to member lets one call read the same field from both teams, so the two cells of a
  // row cannot come from different figures.
  auto row = [&](const char* key, const char* label, const char* note, int Team_Figures::*field, bool sub = false) {
    figure_row(out, key, label, note, count(f[0].*field), count(f[1].*field), sub);
  };
  figure_row(out, "goals", "Goals", nullptr, count(match.teams[0].score), count(match.teams[1].score));
  // possession_percent is negative when neither team had a cycle with the ball, and since both
  // calls test the same sum, both cells then show a dash. Otherwise the text is made from the
  // counts: 300 cycles against 200 are 300 of 500 and 200 of 500.
  figure_row(out, "possession", "Possession",
             "share of the cycles of play on with the ball at a field player's feet (goalies' not counted)",
             possession_percent(match, 0) < 0 ? "–" : percent_text(match.teams[0].cycles_with_ball,
                                                      match.teams[0].cycles_with_ball + match.teams[1].cycles_with_ball),
             possession_percent(match, 1) < 0 ? "–" : percent_text(match.teams[1].cycles_with_ball,
                                                      match.teams[0].cycles_with_ball + match.teams[1].cycles_with_ball));
  row("passes", "Passes", kPassDefinition, &Team_Figures::passes);
  figure_row(out, "completed", "completed", "a teammate had the ball next", count(f[0].passes_completed),
             count(f[1].passes_completed), true);
  figure_row(out, "completion", "completion", "completed passes of all passes", percent_text(f[0].passes_completed, f[0].passes),
             percent_text(f[1].passes_completed, f[1].passes), true);
  row("intercepted", "intercepted", "a player of the other team had the ball next", &Team_Figures::passes_intercepted, true);
  row("stopped", "ended when play stopped", "ball out, offside, a foul, a goalie's catch", &Team_Figures::passes_stopped,
      true);
  row("open", "not ended", "still under way at the end, or another kick came first", &Team_Figures::passes_open, true);
  row("shots", "Shots", "kicks towards the goal that could reach it", &Team_Figures::shots);
  row("shot_goal", "scored", nullptr, &Team_Figures::shots_goal, true);
  row("shot_caught", "caught or saved by a goalie", nullptr, &Team_Figures::shots_caught, true);
  // These two outcomes get their rows only in exact mode; in any other mode the counts are left
  // out of the table rather than shown.
  if (match.mode == "exact") {
    row("shot_blocked", "blocked by a field player", nullptr, &Team_Figures::shots_blocked, true);
    row("shot_stopped", "ended when play stopped otherwise", nullptr, &Team_Figures::shots_stopped, true);
  }
  row("shot_missed", "missed (goal kick)", nullptr, &Team_Figures::shots_missed, true);
  row("shot_offside", "offside", nullptr, &Team_Figures::shots_offside, true);
  row("shot_open", "not resolved", nullptr, &Team_Figures::shots_open, true);
  row("dribbles", "Dribbles", "a kick after which the same player had the ball again", &Team_Figures::dribbles);
  figure_row(out, "got_ball", "Ball won or received", "times a player of the team got the ball at his feet",
             count(match.teams[0].got_ball), count(match.teams[1].got_ball));
  figure_row(out, "kept_and_kicked", "… and played on", "of those, the times the team kicked it before losing it",
             count(match.teams[0].kept_and_kicked), count(match.teams[1].kept_and_kicked), true);
  figure_row(out, "cycles_with_ball", "Cycles with the ball", "of play on, at a field player's feet",
             count(match.teams[0].cycles_with_ball), count(match.teams[1].cycles_with_ball));
  // The counts of the game log, a row each (a live run has none).
  if (match.log.present)
    for (int c = 0; c < figures::kCounts; ++c)
      figure_row(out, figures::kCountNames[c].name, figures::kCountNames[c].name, figures::kCountNames[c].definition,
                 count(f[0].counts[c]), count(f[1].counts[c]));
  out->append("</tbody></table>");
}

// Writes the eleven rows whether or not a player did anything, so an idle player shows zeros. The
// type column depends on match.types.present in both the head and the rows; the two tests must
// agree or the cells no longer line up with their headings.
void players_table(std::string* out, const Match& match, int team) {
  const std::vector<Player_Figures> players = players_of(match, team);
  append(out,
         "<table class=\"players team-%c\"><thead><tr><th>No.</th><th>Passes</th><th>Completed</th>"
         "<th>Received</th><th>Shots</th><th>Goals</th><th>Dribbles</th>%s</tr></thead><tbody>",
         side_letter(match.teams[team].side), match.types.present ? "<th>Type</th>" : "");
  for (int u = 1; u <= 11; ++u) {
    // players_of returns twelve entries indexed by uniform number, so entry 0 is skipped by
    // starting at 1.
    const Player_Figures& p = players[u];
    append(out, "<tr data-unum=\"%d\"><th>%d</th><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td>",
           u, u, p.passes, p.completed, p.received, p.shots, p.goals, p.dribbles);
    if (match.types.present) {
      // Every type he played, lowest id first; a dash when none is known.
      const int side = match.teams[team].side == side_left ? 0 : 1;
      // played is indexed by side and then by uniform number less one: player 7 of the right team
      // is found at [1][6].
      const std::vector<int> list = type_list(match.types.played[side][u - 1]);
      std::string types;
      for (size_t i = 0; i < list.size(); ++i) types += (i == 0 ? "" : ", ") + std::to_string(list[i]);
      // For types 0 and 4 both the attribute and the cell read "0, 4". With no known type the
      // attribute stays empty and only the visible cell gets the dash.
      append(out, "<td class=\"types\" data-types=\"%s\">%s</td>", types.c_str(), list.empty() ? "–" : types.c_str());
    }
    out->append("</tr>");
  }
  out->append("</tbody></table>");
}


// ---- The data of the pictures.

// The uniform number of the scorer of a goal: the player whose scoring shot
// ended within a few cycles of it; 0 when none did (an own goal, a goal
// the statistics saw no shot for).
int scorer_of(const Match& match, const Team& team, int goal_cycle) {
  // The first fitting shot in the order of the events wins. The distance counts both ways: for a
  // goal in cycle 1500 a shot that ended in 1490 or 1510 fits, one that ended in 1489 does not.
  // ended is tested before time2, which an unfinished event does not have.
  for (const Export_Event& e : match.events)
    if (is(e, "shot_goal") && e.side1 == team.side && e.ended && std::abs(e.time2 - goal_cycle) <= 10) return e.unum1;
  return 0;
}

// Writes one team as a JSON object: side, name, colours, score, possession per slice, goals and
// pass network. The pieces are appended in the order of the text, so brackets opened in one
// literal are closed in a later one.
void append_team_data(std::string* out, const Match& match, int t) {
  const Team& team = match.teams[t];
  out->append("{\"side\":\"");
  out->push_back(side_letter(team.side));
  out->append("\",\"name\":");
  append_json_string(out, team.name);
  const figures::Team_Colour colour = colour_of(match, t);
  append(out, ",\"ours\":%s,\"colour\":{\"deep\":\"%s\",\"bright\":\"%s\",\"pale\":\"%s\"},\"score\":%d,"
              "\"possession\":[", team.ours ? "true" : "false", colour.deep, colour.bright, colour.pale, team.score);
  // slice_count gives at least 1 even for a match of no cycles, so size() - 1 below is a valid
  // index.
  std::vector<int> slices(static_cast<size_t>(slice_count(match.cycles)), 0);
  for (const Cycle_Run& run : team.ball_runs) {
    // A run holds no more cycles than views came, and its last may be the
    // largest cycle a log can name: the counter is wider than the cycles.
    for (long long c = run.first; c <= run.last; ++c) {
      // A run may reach past match.cycles; such cycles are counted in the last slice instead of
      // being written beyond the vector.
      const int s = std::min(slice_of(static_cast<int>(c)), static_cast<int>(slices.size()) - 1);
      ++slices[static_cast<size_t>(s)];
    }
    // A cycle counted twice (it came twice) counts twice here too.
    const long long extra = run.cycles - (static_cast<long long>(run.last) - run.first + 1);
    // A run from 100 to 109 with 12 counted cycles spans 10, so 2 are extra and go to the slice of
    // cycle 109. Without this the slices would add up to less than the run's own count.
    if (extra > 0)
      slices[static_cast<size_t>(std::min(slice_of(run.last), static_cast<int>(slices.size()) - 1))] +=
          static_cast<int>(extra);
  }
  for (size_t i = 0; i < slices.size(); ++i) append(out, "%s%d", i == 0 ? "" : ",", slices[i]);
  out->append("],\"goals\":[");
  for (size_t i = 0; i < team.goal_cycles.size(); ++i) {
    // The cycle is written beside the minute because the minute is coarser: about 67 cycles share
    // one.
    const int cycle = team.goal_cycles[i];
    append(out, "%s{\"cycle\":%d,\"minute\":%d,\"unum\":%d}", i == 0 ? "" : ",", cycle, minute_of(cycle),
           scorer_of(match, team, cycle));
  }
  out->append("],\"network\":{\"nodes\":[");
  const Network net = network_of(match, t);
  for (size_t i = 0; i < net.nodes.size(); ++i) {
    // A node is the bare array number, x, y, touches, and a link below is a, b, passes from a to
    // b, passes from b to a. Readers go by position, so changing the order here changes the
    // meaning of the data.
    append(out, "%s[%d,", i == 0 ? "" : ",", net.nodes[i].unum);
    append_coordinate(out, net.nodes[i].x);
    out->push_back(',');
    append_coordinate(out, net.nodes[i].y);
    append(out, ",%d]", net.nodes[i].touches);
  }
  out->append("],\"links\":[");
  for (size_t i = 0; i < net.links.size(); ++i)
    append(out, "%s[%d,%d,%d,%d]", i == 0 ? "" : ",", net.links[i].a, net.links[i].b, net.links[i].a_to_b,
           net.links[i].b_to_a);
  out->append("]}}");
}

// Writes the object that html() places in the match-data element: cycles, mode, pitch, slices,
// both teams with the left one first, then the events.
void append_data(std::string* out, const Match& match) {
  append(out, "{\"cycles\":%d,\"mode\":", match.cycles);
  append_json_string(out, match.mode);
  out->append(",\"pitch\":{\"length\":");
  append_coordinate(out, match.pitch_length);
  out->append(",\"width\":");
  append_coordinate(out, match.pitch_width);
  out->append(",\"goal_width\":");
  append_coordinate(out, match.goal_width);
  append(out, "},\"slice_minutes\":%d,\"slices\":%d,\"teams\":[", kSliceMinutes, slice_count(match.cycles));
  append_team_data(out, match, 0);
  out->push_back(',');
  append_team_data(out, match, 1);
  // Names the twelve positions of an event row in the order in which the loop below fills them. A
  // field added or moved in one place must be added or moved in the other.
  out->append("],\"event_fields\":[\"type\",\"side\",\"unum\",\"time\",\"x\",\"y\",\"side2\",\"unum2\",\"time2\","
              "\"x2\",\"y2\",\"success\"],\"events\":[");
  bool first = true;
  for (const Export_Event& e : match.events) {
    // The type is written between quotes without escaping, so it has to be a plain word free of
    // quotes and backslashes.
    append(out, "%s[\"%s\",\"%c\",%d,%d,", first ? "" : ",\n", e.type, side_letter(e.side1), e.unum1, e.time1);
    first = false;
    append_coordinate(out, e.start.x);
    out->push_back(',');
    append_coordinate(out, e.start.y);
    // A missing second player still takes two places and a missing end three, filled with null.
    // Thus a row has twelve values in each case and success stays the last.
    if (e.has_second)
      append(out, ",\"%c\",%d,", side_letter(e.side2), e.unum2);
    else
      out->append(",null,null,");
    if (e.ended) {
      append(out, "%d,", e.time2);
      append_coordinate(out, e.end.x);
      out->push_back(',');
      append_coordinate(out, e.end.y);
    } else {
      out->append("null,null,null");
    }
    append(out, ",%d]", e.success ? 1 : 0);
  }
  out->append("]}");
}

}  // namespace

// ---- The match from the statistics.

Match match_of(const Statistics_View& sbe, const TConfig& config, const TInfo& info,
               std::vector<Export_Event> events) {
  // The statistics speak of our team and theirs, the page of left and right. This is where one is
  // turned into the other; from here on index 0 is the left team and only the ours flag tells
  // whose statistics they were.
  Match m;
  m.cycles = sbe.last_cycle;
  // A view without a mode is treated as classic, which html() and figures_table tell apart from
  // the text "exact".
  m.mode = sbe.mode != nullptr ? sbe.mode : "classic";
  m.pitch_length = config.pitch_length;
  m.pitch_width = config.pitch_width;
  m.goal_width = config.goal_width;
  const Team_Side ours = info.side;
  // The name given in the match information is preferred; while it is empty our own team takes the
  // one from the configuration.
  const bool named = info.our_team_name[0] != '\0';
  for (int k = 0; k < 2; ++k) {
    const bool our = k == 0;
    // The second team gets the side opposite to ours, so the two passes of the loop fill different
    // entries of m.teams.
    const Team_Side side = our ? ours : (ours == side_left ? side_right : side_left);
    Team& t = m.teams[side == side_left ? 0 : 1];
    const char* name = our ? (named ? info.our_team_name : config.team_name) : info.their_team_name;
    // A name may fill its array with no terminating zero, so its length is searched only within
    // the array it lies in. The limit has to follow the same choice as name above; the sizeof
    // works because these members are arrays, not pointers.
    const size_t limit = our ? (named ? sizeof info.our_team_name : sizeof config.team_name) : sizeof info.their_team_name;
    t.name.assign(name, strnlen(name, limit));
    t.side = side;
    t.ours = our;
    t.score = our ? info.our_score : info.their_score;
    const Team_Info& stats = our ? *sbe.our_stats : *sbe.their_stats;
    t.got_ball = stats.kickabled();
    t.kept_and_kicked = stats.kickabled_w_kick();
    t.cycles_with_ball = stats.cycles_have_ball();
    t.ball_runs = stats.ball_runs();
    t.goal_cycles = stats.goal_cycles();
  }
  // events was taken by value and is moved on, so a caller handing over a temporary pays for no
  // copy of the list.
  m.events = std::move(events);
  if (sbe.log != nullptr) m.log = *sbe.log;
  m.types = player_types(sbe);
  return m;
}

// ---- Figures.

int slice_of(int cycle) { return cycle <= 1 ? 0 : static_cast<int>((static_cast<long long>(cycle) - 1) * 3 / 1000); }

// Rounds up, so a slice only begun has its place: 3000 cycles give 9 slices and 3001 give 10. A
// slice lasts 1000/3 cycles, which is why the sums are done in thirds, and in a wider type since
// three times a large cycle would overflow an int.
int slice_count(int cycles) {
  if (cycles <= 0) return 1;
  return static_cast<int>((static_cast<long long>(cycles) * 3 + 999) / 1000);
}

// Counts the minute under way, starting from 1, at 3000 cycles for 45 minutes: cycle 67 is still
// in minute 1, cycle 68 in minute 2, cycle 3000 in minute 45 and cycle 3001 in minute 46. Cycles
// below 1 are put in the first minute.
int minute_of(int cycle) {
  return cycle <= 1 ? 1 : static_cast<int>((static_cast<long long>(cycle) - 1) * 45 / 3000) + 1;
}

// Combines two sources: the events counted for the team's side, and the values that Team already
// holds. goals is the score, so it can differ from shots_goal when a goal has no scoring shot
// among the events.
Team_Figures figures_of(const Match& match, int team) {
  const Team& t = match.teams[team];
  Team_Figures f = figures::team_figures(match.events, t.side);
  f.name = t.name;
  f.goals = t.score;
  f.possession_cycles = t.cycles_with_ball;
  // The log's counts are stored by the same team index as match.teams, left first, and are copied
  // only when there is a log.
  if (match.log.present)
    for (int c = 0; c < figures::kCounts; ++c) f.counts[c] = match.log.team[team][c];
  return f;
}

// The colours are worked out for the two names together, left name first, so asking for one team
// and then the other yields two halves of the same pair.
figures::Team_Colour colour_of(const Match& match, int team) {
  const std::pair<figures::Team_Colour, figures::Team_Colour> both =
      figures::team_colours(match.teams[0].name, match.teams[1].name);
  return team == 0 ? both.first : both.second;
}

// The team's part of the cycles in which either team had the ball, not of the whole match: 300
// against 200 gives 60 and 40. Returns -1 when there were none, which also avoids dividing by
// zero; callers test for a negative value.
double possession_percent(const Match& match, int team) {
  const int both = match.teams[0].cycles_with_ball + match.teams[1].cycles_with_ball;
  return both > 0 ? 100.0 * match.teams[team].cycles_with_ball / both : -1.0;
}

// Twelve entries let the uniform number serve as the index; entry 0 stays at zero. One walk over
// the events credits the kicker and, for a completed pass, the receiver as well.
std::vector<Player_Figures> players_of(const Match& match, int team) {
  std::vector<Player_Figures> players(12);
  const Team_Side side = match.teams[team].side;
  // Numbers outside 1 to 11 yield a null pointer, so an event with an unknown player cannot write
  // outside the vector.
  auto player = [&](int unum) -> Player_Figures* {
    return unum >= 1 && unum <= 11 ? &players[static_cast<size_t>(unum)] : nullptr;
  };
  for (const Export_Event& e : match.events) {
    if (e.side1 != side) continue;
    Player_Figures* p = player(e.unum1);
    // An event whose kicker is unknown is dropped whole, so its receiver gets no credit either and
    // the players' sums may stay below the team's figures.
    if (p == nullptr) continue;
    if (is_pass(e)) {
      ++p->passes;
      if (is_completed_pass(e)) {
        ++p->completed;
        // A pass that comes back to the passer himself stays a completed one, but he is not said
        // to have received it.
        if (e.unum2 != e.unum1)
          if (Player_Figures* r = player(e.unum2)) ++r->received;
      }
    } else if (is(e, "dribble")) {
      ++p->dribbles;
    } else if (is_shot(e)) {
      ++p->shots;
      if (is(e, "shot_goal")) ++p->goals;
    }
  }
  return players;
}

// Collects the places of each player and the passes between each pair in one walk, then turns the
// sums into means and the pairs into links. Only players with at least one usable place become
// nodes.
Network network_of(const Match& match, int team) {
  const Team_Side side = match.teams[team].side;
  double sum_x[12] = {};
  double sum_y[12] = {};
  int touches[12] = {};
  std::map<std::pair<int, int>, std::pair<int, int>> pairs;
  // Places that are not finite are left out, because a single NaN added to a sum would spoil the
  // player's mean for good.
  auto touch = [&](int unum, TPoint p) {
    if (unum < 1 || unum > 11 || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    sum_x[unum] += p.x;
    sum_y[unum] += p.y;
    ++touches[unum];
  };
  for (const Export_Event& e : match.events) {
    if (e.side1 != side || !is_pass(e)) continue;
    // The passer's place counts for every pass he made, completed or not; the receiver's place
    // below counts only for a completed pass with an end.
    touch(e.unum1, e.start);
    if (!is_completed_pass(e) || e.unum2 < 1 || e.unum2 > 11 || e.unum2 == e.unum1 || e.unum1 < 1 || e.unum1 > 11)
      continue;
    if (e.ended) touch(e.unum2, e.end);
    const int a = std::min(e.unum1, e.unum2);
    const int b = std::max(e.unum1, e.unum2);
    // The key puts the smaller number first, so both directions share one entry, which starts at
    // zero on first use. A pass from 7 to 3 has the key 3, 7 and raises second; one from 3 to 7
    // raises first.
    std::pair<int, int>& n = pairs[{a, b}];
    (e.unum1 == a ? n.first : n.second) += 1;
  }
  Network net;
  // Touches at (10, 0) and (20, 10) place the player at (15, 5). The test for touches also keeps
  // the division from being by zero.
  for (int u = 1; u <= 11; ++u)
    if (touches[u] > 0) net.nodes.push_back({u, sum_x[u] / touches[u], sum_y[u] / touches[u], touches[u]});
  for (const auto& p : pairs) {
    // Both ends have a place: a completed pass gives its sender one, and its
    // receiver one when it ended.
    if (touches[p.first.first] == 0 || touches[p.first.second] == 0) continue;
    net.links.push_back({p.first.first, p.first.second, p.second.first, p.second.second});
  }
  return net;
}

// Counts the team's events of whatever type by the zone in which they started; total is the sum
// over the zones.
Zones zones_of(const Match& match, int team) {
  Zones zones;
  const Team_Side side = match.teams[team].side;
  // Written as a negated comparison so that a size that is NaN is refused along with zero and
  // negative ones. The zones are then returned as they were created.
  if (!(match.pitch_length > 0) || !(match.pitch_width > 0)) return zones;
  for (const Export_Event& e : match.events) {
    if (e.side1 != side || !std::isfinite(e.start.x) || !std::isfinite(e.start.y)) continue;
    // A place beyond a line counts in the zone beside it.
    const double cx = (e.start.x + match.pitch_length / 2.0) / match.pitch_length * kZoneColumns;
    // Coordinates have their origin in the middle of the pitch, so half the size is added before
    // scaling. With a width of 68, y = -34 gives 0 and y = 34 gives kZoneRows, one past the last
    // row, which the limit below brings back.
    const double cy = (e.start.y + match.pitch_width / 2.0) / match.pitch_width * kZoneRows;
    // The limits are applied while the value is still a double: converting one that does not fit
    // an int would be undefined.
    const int c = static_cast<int>(std::min(std::max(std::floor(cx), 0.0), kZoneColumns - 1.0));
    const int r = static_cast<int>(std::min(std::max(std::floor(cy), 0.0), kZoneRows - 1.0));
    ++zones.kicks[c][r];
    ++zones.total;
  }
  return zones;
}

// Each entry points at its event inside match.events. The result may be used only while that match
// exists and its events are not changed, so do not call this on a temporary and keep the list.
std::vector<Shot_Place> shots_of(const Match& match, int team) {
  std::vector<Shot_Place> shots;
  const Team_Side side = match.teams[team].side;
  // The left team attacks the goal on the right, at x = length / 2.
  const double goal_x = (side == side_left ? 1.0 : -1.0) * match.pitch_length / 2.0;
  for (const Export_Event& e : match.events) {
    if (e.side1 != side || !is_shot(e)) continue;
    // With the goal at x = 52.5, a shot from (40.5, -5) is 12 ahead and 5 across: distance 13,
    // angle about 22.6 degrees. Both parts are taken without sign, so the angle lies between 0 and
    // 90 whichever wing the shot came from.
    const double ahead = std::fabs(goal_x - e.start.x);
    const double across = std::fabs(e.start.y);
    const double distance = std::hypot(ahead, across);
    const double angle = std::atan2(across, ahead) * 180.0 / M_PI;
    shots.push_back({&e, distance, angle});
  }
  return shots;
}

Directions directions_of(const Match& match, int team) {
  Directions d;
  // A game log takes precedence and the events are not looked at. from_log records which source
  // was used, since html() words the explanation under the bars by it.
  if (match.log.present) {
    d.from_log = true;
    d.forward = match.log.team[team][figures::count_passes_forward];
    d.sideways = match.log.team[team][figures::count_passes_sideways];
    d.back = match.log.team[team][figures::count_passes_back];
    return d;
  }
  const Team_Side side = match.teams[team].side;
  const double dir = side == side_left ? 1.0 : -1.0;
  for (const Export_Event& e : match.events) {
    if (e.side1 != side || !is_pass(e) || !e.ended) continue;
    if (!std::isfinite(e.start.x) || !std::isfinite(e.end.x) || !std::isfinite(e.start.y) || !std::isfinite(e.end.y))
      continue;
    // The right team attacks towards smaller x, so its sign is turned and a positive value means
    // towards the opponents' goal for either team.
    const double ahead = (e.end.x - e.start.x) * dir;
    const double across = std::fabs(e.end.y - e.start.y);
    // Both comparisons are strict, so a pass at exactly 45 degrees, or one that did not move, is
    // sideways. Ahead 6 and across 4 is forward, -6 and 4 is back, 3 and 4 is sideways.
    if (ahead > across)
      ++d.forward;
    else if (-ahead > across)
      ++d.back;
    else
      ++d.sideways;
  }
  return d;
}

// ---- Text.

void append_json_string(std::string* out, const std::string& text) {
  // The text ends up inside a script element, where a closing tag within a team name would cut the
  // data short; hence the escaping mode meant for that place.
  text::append_json_string(out, text.data(), text.size(), text::json_in_script);
}

// ---- The page.

std::string html(const Match& match) {
  const Team& left = match.teams[0];
  const Team& right = match.teams[1];
  // Escaped once here for the uses below that show the bare name; team_label does its own escaping
  // and must be given the raw Team.
  const std::string left_name = escape_html(left.name);
  const std::string right_name = escape_html(right.name);
  const Team& ours = left.ours ? left : right;
  const bool exact = match.mode == "exact";

  std::string out;
  // Only an estimate that saves repeated growth: 1000 events reserve 65536 + 72000 bytes. A longer
  // page still fits, as the string grows by itself.
  out.reserve(64 * 1024 + match.events.size() * 72);
  out.append("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  append(&out, "<title>%s %d : %d %s</title><style>", left_name.c_str(), left.score, right.score, right_name.c_str());
  // Appended as plain text, not through the formatting append, which would take a per cent sign in
  // the style sheet for a conversion. The script further down is handled likewise.
  out.append(kPageStyle);
  // Each team's colour, by the side it played on this match.
  const figures::Team_Colour colours[2] = {colour_of(match, 0), colour_of(match, 1)};
  // Comes after the fixed style sheet, so for the same selector these values win over any given
  // there.
  append(&out, ":root { --l: %s; --r: %s; --l-deep: %s; --r-deep: %s; --l-pale: %s; --r-pale: %s; }\n",
         colours[0].bright, colours[1].bright, colours[0].deep, colours[1].deep, colours[0].pale, colours[1].pale);
  out.append("</style></head><body>\n");

  append(&out,
         "<header><h1 class=\"title\"><span class=\"team-l\">%s</span> <span class=\"score\">%d : %d</span> "
         "<span class=\"team-r\">%s</span></h1>",
         left_name.c_str(), left.score, right.score, right_name.c_str());
  append(&out, "<p class=\"sub\">%d cycles · statistics of the coach of %s (%s side) · <span class=\"mode\" "
               "data-mode=\"%s\">%s statistics mode</span>: %s</p></header>\n",
         match.cycles, escape_html(ours.name).c_str(), kSideWord[ours.side == side_left ? 0 : 1],
         exact ? "exact" : "classic", exact ? "exact" : "classic",
         exact ? "from the server's own record of every kick, tackle and catch"
               : "estimated from the ball's and the players' movement between views");

  // Possession: a bar that needs no script.
  const int both = left.cycles_with_ball + right.cycles_with_ball;
  out.append("<section id=\"possession\"><h2>Possession</h2>");
  if (both > 0) {
    // The right share is formed as the rest to 100, so the two widths fill the bar: 300 cycles
    // against 200 give 60.0 and 40.0.
    const double share = 100.0 * left.cycles_with_ball / both;
    append(&out,
           "<div class=\"share\"><div class=\"share-l\" style=\"width:%.1f%%\"><span>%s %.0f %%</span></div>"
           "<div class=\"share-r\" style=\"width:%.1f%%\"><span>%.0f %% %s</span></div></div>",
           share, left_name.c_str(), share, 100.0 - share, 100.0 - share, right_name.c_str());
  } else {
    out.append("<p class=\"share-none\">Neither team had the ball at a field player's feet in play.</p>");
  }
  out.append("<p class=\"definition\">The share of the cycles of play on in which a field player of the team had "
             "the ball within kicking distance (a goalie holding it is not counted), of both teams' such cycles.</p>"
             "</section>\n");

  append(&out,
         "<section id=\"timeline\"><h2>Timeline</h2><div class=\"chart\" id=\"timeline-chart\"></div>"
         "<p class=\"definition\">Possession in slices of %d minutes; goals (large) and shots (small) above for "
         "%s, below for %s. A minute stands for 66⅔ cycles: the server's half of 3000 cycles for 45 minutes.</p>"
         "</section>\n",
         kSliceMinutes, left_name.c_str(), right_name.c_str());

  out.append("<section id=\"key-figures\"><h2>Key figures</h2>");
  figures_table(&out, match);
  out.append("</section>\n");

  out.append("<section id=\"networks\"><h2>Pass networks</h2><div class=\"pair\">");
  for (int t = 0; t < 2; ++t) {
    const Team& team = match.teams[t];
    const char s = side_letter(team.side);
    const Network net = network_of(match, t);
    int links = 0;
    // Adds both directions of the links drawn. Passes of a player to himself or between unknown
    // numbers have no link, so the caption can name fewer than the completed passes of the key
    // figures.
    for (const Network_Link& l : net.links) links += l.a_to_b + l.b_to_a;
    // The element ids end in the side letter, which differs between the two teams, so they stay
    // unique in the page.
    append(&out,
           "<figure class=\"team-%c\"><div class=\"picture\" id=\"network-%c\"></div><figcaption><span "
           "class=\"chip\"></span>%s, attacking to the %s: %d completed passes between %zu players</figcaption>"
           "</figure>",
           s, s, team_label(team).c_str(), team.side == side_left ? "right" : "left", links, net.nodes.size());
  }
  out.append("</div><p class=\"definition\">Each player at the mean of the places where he passed the ball or "
             "received a completed pass; a line between two players for the completed passes between them, the "
             "wider the more.</p></section>\n");

  out.append("<section id=\"heat-maps\"><h2>Where each team had the ball</h2><div class=\"pair\">");
  for (int t = 0; t < 2; ++t) {
    const Team& team = match.teams[t];
    const Zones zones = zones_of(match, t);
    append(&out, "<figure class=\"team-%c\">", side_letter(team.side));
    heat_map(&out, match, t);
    append(&out, "<figcaption><span class=\"chip\"></span>%s, attacking to the %s: %d kicks</figcaption></figure>",
           team_label(team).c_str(), team.side == side_left ? "right" : "left", zones.total);
  }
  append(&out,
         "</div><p class=\"definition\">The pitch in %d x %d zones, each shaded by the share of the team's kicks "
         "(passes, dribbles and shots) that its players made there: where it had the ball at a player's feet. "
         "The darkest zone is the one with the most.</p></section>\n",
         kZoneColumns, kZoneRows);

  out.append("<section id=\"shot-map\"><h2>Shots</h2><div class=\"pair\"><figure>");
  shot_map(&out, match);
  append(&out, "<figcaption>Each shot where it was taken, outlined in its team's colour: %s attacks to the right, "
               "%s to the left.</figcaption>", left_name.c_str(), right_name.c_str());
  shot_legend(&out, match);
  out.append("</figure><div>");
  shots_table(&out, match);
  out.append("</div></div><p class=\"definition\">Distance: from where the shot was taken to the middle of the goal "
             "it was aimed at. Angle: off the straight line out of that goal (0° right in front of it, 90° level "
             "with the goal line).</p></section>\n");

  out.append("<section id=\"pass-directions\"><h2>Passes by direction</h2>");
  direction_bars(&out, match);
  // Asking team 0 is enough: the source depends on match.log, which both teams share.
  append(&out, "<p class=\"definition\">Forward: the ball moved within 45 degrees of straight towards the "
               "opponents' goal line; back: towards the team's own; sideways: the rest. %s</p></section>\n",
         directions_of(match, 0).from_log ? "Counted from the game log, as the key figures' passes_forward, "
                                            "passes_sideways and passes_back."
                                          : "Counted from the passes above that ended (a pass not ended has no "
                                            "direction).");

  out.append("<section id=\"ball-play\"><details><summary><h2>Ball play: every pass, dribble and shot</h2></summary>"
             "<ul class=\"legend\" id=\"legend\"></ul><div class=\"pair\">");
  for (int t = 0; t < 2; ++t) {
    const Team& team = match.teams[t];
    const char s = side_letter(team.side);
    // The same function feeds the key figures, so this caption and that table agree.
    const Team_Figures f = figures_of(match, t);
    append(&out,
           "<figure class=\"team-%c\"><div class=\"picture\" id=\"play-%c\"></div><figcaption><span "
           "class=\"chip\"></span>%s: %d passes, %d dribbles, %d shots</figcaption></figure>",
           s, s, team_label(team).c_str(), f.passes, f.dribbles, f.shots);
  }
  out.append("</div></details></section>\n");

  out.append("<section id=\"players\"><h2>Players</h2><div class=\"pair\">");
  for (int t = 0; t < 2; ++t) {
    append(&out, "<div><h3 class=\"team-%c\"><span class=\"chip\"></span>%s</h3>", side_letter(match.teams[t].side),
           team_label(match.teams[t]).c_str());
    players_table(&out, match, t);
    out.append("</div>");
  }
  out.append("</div><p class=\"definition\">Received: the completed passes of his teammates that he got.");
  if (match.types.present) {
    out.append(" Type: the player types he played (ids as the server announced them), from ");
    out.append(escape_html(match.types.source));
    out.append(".");
  }
  out.append("</p></section>\n");

  // The data stands before the script because an inline script runs as soon as it is parsed: by
  // then the data and the chart elements above must already be in the document.
  out.append("<script type=\"application/json\" id=\"match-data\">");
  append_data(&out, match);
  out.append("</script>\n<script>");
  out.append(kPageScript);
  out.append("</script>\n</body></html>\n");
  return out;
}

// The page is built completely in memory before the file is written; the outcome and the error
// text are those of write_whole_file.
bool write_page(const Match& match, const std::string& path, std::string* error) {
  return write_whole_file(path, html(match), error);
}

const char* const kPageFile = "match_report.html";

bool write_match_page(const Statistics_View& sbe, const TConfig& config, const TInfo& info, const std::string& folder,
                      std::string* error) {
  // An empty folder means the current one. Without the dot the path would begin with a slash and
  // name a file in the root directory.
  const std::string dir = folder.empty() ? "." : folder;
  return write_page(match_of(sbe, config, info, collect_events(sbe, info)), dir + "/" + kPageFile, error);
}

}  // namespace page
