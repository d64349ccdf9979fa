// The statistics export: the event table events.csv and the match summary
// summary.json, written once at the end of the run when export_stats is on.
#include "sbe/export.h"

#include <algorithm>
#include <cstdarg>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/append.h"
#include "text/escape.h"

// Turns the records an estimator kept into two text files. The overloads for TSBE and TSBE_Exact
// first reduce their object to a Statistics_View, so one path serves both. From there
// collect_events walks the players' linked lists of passes, dribbles and shots, flattens them into
// Export_Event rows and sorts them by starting cycle. events_csv prints those rows, while
// summary_json prints counters and figures and collects the events again to count received passes.
// export_statistics runs it all, writes both texts and reports the result. The records are only
// read; the log line and output failures go through the config.
const char* const kEventsHeader = "Type,Side1,Unum1,Time1,Mode1,X1,Y1,Side2,Unum2,Time2,X2,Y2,Success,Cell1,Cell2";

namespace {

using text::append;

// Play modes as the server's referee says them, by Play_Mode.
const char* const kModeWords[] = {
    "before_kick_off", "corner_kick_l", "corner_kick_r", "free_kick_l", "free_kick_r", "goal_kick_l",
    "goal_kick_r",     "kick_in_l",     "kick_in_r",     "kick_off_l",  "kick_off_r",  "play_on",
    "time_over",       "other",
};
const int kModeWordCount = static_cast<int>(sizeof kModeWords / sizeof kModeWords[0]);

// The mode is used directly as an index, so kModeWords must stay in the order of Play_Mode. A
// number outside the table becomes "other" instead of reading past its end.
const char* mode_word(int mode) { return mode >= 0 && mode < kModeWordCount ? kModeWords[mode] : "other"; }

// Row types of the shots, by Shoot_Outcome.
struct Shot_Type {
  int outcome;
  const char* type;
};
const Shot_Type kShotTypes[] = {
    {shoot_goaled, "shot_goal"},
    {shoot_missed, "shot_missed"},
    {shoot_offside, "shot_offside"},
    {shoot_caught, "shot_caught"},
    {shoot_blocked, "shot_blocked"},
    {shoot_stopped, "shot_stopped"},
};

// Searches by value, so the order of kShotTypes does not matter. shoot_unresolved has no entry, so
// a shot still under way when the run ended falls through to "shot_open".
const char* shot_type(int outcome) {
  for (const Shot_Type& t : kShotTypes)
    if (t.outcome == outcome) return t.type;
  return "shot_open";
}

// Converts from our/their to left/right. With info.side right, our_team gives right and their_team
// gives left. A value other than our_team counts as the opponents.
Team_Side side_of(Team_Value team, const TInfo& info) {
  if (team == our_team) return info.side;
  return info.side == side_left ? side_right : side_left;
}

char side_letter(Team_Side side) { return side == side_left ? 'l' : 'r'; }

// Stopped, offside and caught passes count as ended too: they get type "pass" and an end point,
// though pass_receiver finds no second player for them.
bool pass_ended(const Pass_Info& pass) { return pass.outcome != pass_unfinished; }

// The receiver's team, for a pass that ended at a player.
bool pass_receiver(const Pass_Info& pass, Team_Value* team) {
  if (pass.outcome == pass_to_ours) {
    *team = our_team;
  } else if (pass.outcome == pass_to_theirs) {
    *team = their_team;
  } else {
    return false;
  }
  // The team has already been written at this point, even if the uniform turns out to be out of
  // range. Callers must therefore go by the return value and not by *team.
  return pass.receiver_uniform >= 1 && pass.receiver_uniform <= 11;
}

void add_passes(const Player_Info& player, const TInfo& info, std::vector<Export_Event>* out) {
  for (const Pass_Info* pass = player.sent_passes.head; pass != nullptr; pass = pass->next) {
    // The empty braces zero every field, so the ones skipped below hold 0 or false. Readers must
    // check has_second and ended before using side2, unum2, time2, end or cell2.
    Export_Event e{};
    e.type = pass_ended(*pass) ? "pass" : "pass_open";
    // get_side2 gives the field side, which the row needs, whereas get_side, used for success
    // below, gives the team as a Team_Value. The two are not interchangeable.
    e.side1 = player.get_side2();
    e.unum1 = pass->get_sender_uniform();
    e.time1 = pass->start_cycle;
    e.mode1 = pass->start_mode;
    e.start = pass->get_start_point();
    e.cell1 = pass->start_grid.index;
    Team_Value receiver = our_team;
    e.has_second = pass_receiver(*pass, &receiver);
    if (e.has_second) {
      e.side2 = side_of(receiver, info);
      e.unum2 = pass->receiver_uniform;
    }
    e.ended = pass_ended(*pass);
    if (e.ended) {
      e.time2 = pass->end_cycle;
      e.end = pass->get_end_point();
      e.cell2 = pass->end_grid.index;
    }
    // has_second must be tested here because receiver starts as our_team and keeps that value when
    // nobody received the ball. Without the test, a pass of ours that was stopped would count as a
    // success.
    e.success = e.has_second && receiver == player.get_side();
    out->push_back(e);
  }
}

// Needs no TInfo, unlike the other two: the second player is the dribbler himself, so his side is
// copied and no team has to be converted to a side.
void add_dribbles(const Player_Info& player, std::vector<Export_Event>* out) {
  for (const Dribble_Info* dribble = player.dribbles.head; dribble != nullptr; dribble = dribble->next) {
    Export_Event e{};
    e.type = "dribble";
    e.side1 = player.get_side2();
    e.unum1 = dribble->get_dribbler_uniform();
    e.time1 = dribble->start_cycle;
    e.mode1 = dribble->start_mode;
    e.start = dribble->get_start_point();
    e.cell1 = dribble->start_grid.index;
    e.has_second = true;  // he has the ball again
    e.side2 = e.side1;
    e.unum2 = e.unum1;
    e.ended = true;
    // A dribble has no end cycle of its own. Its cycle is the one it was recorded in, which is
    // when the estimator also took its end point.
    e.time2 = dribble->cycle;
    e.end = dribble->get_end_point();
    e.cell2 = dribble->end_grid.index;
    e.success = true;
    out->push_back(e);
  }
}

void add_shots(const Player_Info& player, const TInfo& info, std::vector<Export_Event>* out) {
  for (const Shoot_Info* shot = player.shoots.head; shot != nullptr; shot = shot->next) {
    Export_Event e{};
    e.type = shot_type(shot->outcome);
    e.side1 = player.get_side2();
    e.unum1 = shot->get_shooter_uniform();
    e.time1 = shot->start_cycle;
    e.mode1 = shot->start_mode;
    e.start = shot->get_start_point();
    e.cell1 = shot->start_grid.index;
    // Only caught and blocked shots name a second player. The uniform is checked as well, so a
    // catcher of 0 leaves Side2 and Unum2 empty.
    e.has_second = (shot->outcome == shoot_caught || shot->outcome == shoot_blocked) && shot->catcher_uniform >= 1 &&
                   shot->catcher_uniform <= 11;
    if (e.has_second) {
      e.side2 = side_of(static_cast<Team_Value>(shot->catcher_team), info);
      e.unum2 = shot->catcher_uniform;
    }
    // Independent of has_second: a missed shot has ended and has an end point, but no second
    // player.
    e.ended = shot->outcome != shoot_unresolved;
    if (e.ended) {
      e.time2 = shot->end_cycle;
      e.end = shot->get_end_point();
      e.cell2 = shot->end_grid.index;
    }
    e.success = shot->outcome == shoot_goaled;
    out->push_back(e);
  }
}

// ---- text helpers ----


// A coordinate in metres with two decimals; empty when it is not a number.
void append_metres(std::string* out, float value) {
  // Writing nothing leaves the CSV field empty. The commas come from events_csv, so the columns
  // stay aligned.
  if (!std::isfinite(value)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  // A small negative value such as -0.004 rounds to "-0.00". It is written as "0.00", so zero has
  // one spelling in the table.
  out->append(std::strcmp(text, "-0.00") == 0 ? "0.00" : text);
}

// A JSON number, or null for infinity and NaN.
void append_json_number(std::string* out, float value) {
  // JSON has no notation for these values, and they do occur: the success percentage of a team
  // without passes is 0 / 0, which is NaN and becomes null.
  if (!std::isfinite(value)) {
    out->append("null");
    return;
  }
  append(out, "%.6g", static_cast<double>(value));
}


// ---- the summary ----

struct Counter_Key {
  const char* key;
  int (Team_Info::*value)() const;
};
// The order of this table is the order of the keys in "counters". The strings are the names
// readers of summary.json look up, so renaming one changes the format.
const Counter_Key kCounterKeys[] = {
    {"pass_count", &Team_Info::pass_count},
    {"success_pass_count", &Team_Info::success_pass_count},
    {"caught_shoot_count", &Team_Info::caught_shoot_count},
    {"goaled_shoot_count", &Team_Info::goaled_shoot_count},
    {"dribble_count", &Team_Info::dribble_count},
    {"kickabled", &Team_Info::kickabled},
    {"kickabled_w_kick", &Team_Info::kickabled_w_kick},
    {"cycles_have_ball", &Team_Info::cycles_have_ball},
};

struct Figure_Key {
  const char* key;
  // A plain function pointer, not a pointer to member as in Counter_Key, because the figures are
  // static functions of TSBE that take the team's record. They are therefore used for the exact
  // estimator's counters too.
  float (*value)(const Team_Info&);
};
const Figure_Key kFigureKeys[] = {
    {"percent_success_pass", &TSBE::percent_success_pass},
    {"percent_dribble", &TSBE::percent_dribble},
    {"percent_kickable_detection", &TSBE::percent_kickable_detection},
    {"average_cycles_hold_ball", &TSBE::average_cycles_hold_ball},
};

struct Player_Key {
  const char* key;
  int (Player_Info::*value)() const;
};
const Player_Key kPlayerKeys[] = {
    {"sent_passes", &Player_Info::get_sent_passes_count},
    {"success_passes", &Player_Info::get_success_passes_count},
    {"received_passes", &Player_Info::get_received_passes_count},
    {"shoots", &Player_Info::get_shoot_count},
    {"dribbles", &Player_Info::get_dribble_count},
};

// The completed passes of his teammates each player of side got (the
// estimator keeps no received passes of its own), by uniform number.
std::vector<int> received_of(const std::vector<Export_Event>& events, Team_Side side) {
  // Indexed directly by uniform number, so entry 0 stays 0. A row "pass" from l 4 to l 9 with
  // success adds one to entry 9 of the left side; "pass_open" and "dribble" rows fail the
  // comparison of the type.
  std::vector<int> received(kTeamEntries, 0);
  for (const Export_Event& e : events)
    if (e.side1 == side && std::strcmp(e.type, "pass") == 0 && e.success && e.has_second && e.side2 == e.side1 &&
        e.unum2 != e.unum1 && e.unum2 >= 1 && e.unum2 < kTeamEntries)
      ++received[static_cast<size_t>(e.unum2)];
  return received;
}

void append_team(std::string* out, const char* name, size_t name_size, Team_Side side, int score,
                 const Team_Info& stats, const Player_Info* players, const std::vector<int>& received,
                 const figures::Log_Counts* log, const Player_Types& types) {
  // The log's counts and the types are stored by field side, not by ours and theirs. The index
  // must therefore come from side: when we play on the right, our numbers are in [1].
  const int index = side == side_left ? 0 : 1;
  out->append("{\n      \"name\": ");
  // strnlen stops at the size of the buffer, so a name that fills it without a terminating zero is
  // not read past its end. name_size must be the size of the buffer name points to.
  text::append_json_string(out, name, strnlen(name, name_size));
  append(out, ",\n      \"side\": \"%c\",\n      \"score\": %d,\n      \"counters\": {", side_letter(side), score);
  bool first = true;
  for (const Counter_Key& c : kCounterKeys) {
    append(out, "%s\"%s\": %d", first ? "" : ", ", c.key, (stats.*c.value)());
    first = false;
  }
  out->append("},\n      \"figures\": {");
  first = true;
  for (const Figure_Key& f : kFigureKeys) {
    append(out, "%s\"%s\": ", first ? "" : ", ", f.key);
    append_json_number(out, f.value(stats));
    first = false;
  }
  out->append("},\n      \"players\": [");
  // Starts at 1 because entry 0 stands for no uniform number. players and received must both have
  // kTeamEntries entries, as they are indexed by u.
  for (int u = 1; u < kTeamEntries; ++u) {
    append(out, "%s\n        {\"unum\": %d", u == 1 ? "" : ",", u);
    // The getter for received passes only marks the place of its key: it is compared but not
    // called, and the number is taken from received.
    for (const Player_Key& p : kPlayerKeys)
      append(out, ", \"%s\": %d", p.key,
             p.value == &Player_Info::get_received_passes_count ? received[static_cast<size_t>(u)]
                                                                 : (players[u].*p.value)());
    // His types: "type" when he played one alone (null otherwise), "types"
    // every one he played; after the statistics' own keys.
    if (types.present && u <= figures::kCountPlayers) {
      // These arrays start at uniform 1, hence u - 1, and the test against kCountPlayers above
      // keeps the index inside them. A player without a known type gets "type": null and an empty
      // "types" list.
      const std::vector<int> list = type_list(types.played[index][u - 1]);
      if (list.size() == 1)
        append(out, ", \"type\": %d", list[0]);
      else
        out->append(", \"type\": null");
      out->append(", \"types\": [");
      for (size_t i = 0; i < list.size(); ++i) append(out, "%s%d", i == 0 ? "" : ", ", list[i]);
      out->push_back(']');
    }
    // The game log's counts of the player, added after the statistics' own.
    if (log != nullptr && u <= figures::kCountPlayers)
      for (int c = 0; c < figures::kCounts; ++c)
        if (figures::kCountNames[c].per_player)
          append(out, ", \"%s\": %d", figures::kCountNames[c].name, log->player[index][u - 1][c]);
    out->push_back('}');
  }
  out->append("\n      ]");
  // The game log's counts of the team, a key after the players.
  if (log != nullptr) {
    out->append(",\n      \"log_counts\": {");
    // Team totals include the counts that are not per_player. As none is skipped, testing c == 0
    // is enough to place the commas.
    for (int c = 0; c < figures::kCounts; ++c)
      append(out, "%s\"%s\": %d", c == 0 ? "" : ", ", figures::kCountNames[c].name, log->team[index][c]);
    out->push_back('}');
  }
  out->append("\n    }");
}

}  // namespace



// ---- collecting ----

Statistics_View statistics_view(const TSBE& sbe) {
  // The view holds pointers into sbe, so it must not outlive it, while last_cycle is a copy from
  // this moment. log and types keep their null defaults until a caller sets them.
  return {sbe.our_players, sbe.their_players, &sbe.our_stats, &sbe.their_stats, sbe.last_cycle, nullptr};
}

Statistics_View statistics_view(const TSBE_Exact& sbe) {
  return {sbe.our_players, sbe.their_players, &sbe.our_stats, &sbe.their_stats, sbe.last_cycle, "exact"};
}

std::vector<Export_Event> collect_events(const TSBE& sbe, const TInfo& info) {
  return collect_events(statistics_view(sbe), info);
}

std::vector<Export_Event> collect_events(const Statistics_View& sbe, const TInfo& info) {
  std::vector<Export_Event> events;
  const Player_Info* const teams[] = {sbe.our_players, sbe.their_players};
  for (const Player_Info* players : teams) {
    // Covers entry 0 as well, unlike append_team. Events are pushed by team, then uniform, then
    // kind, and this order decides ties in the sort below.
    for (int u = 0; u < kTeamEntries; ++u) {
      add_passes(players[u], info, &events);
      add_dribbles(players[u], &events);
      add_shots(players[u], info, &events);
    }
  }
  // Must remain a stable sort. If a pass of ours and a shot of theirs both begin in cycle 10, the
  // pass stays first because it was pushed first; a plain sort could swap them and change the file
  // between equal runs.
  std::stable_sort(events.begin(), events.end(),
                   [](const Export_Event& a, const Export_Event& b) { return a.time1 < b.time1; });
  return events;
}

/* One line per event; empty fields where there is no second player or the
 * event never ended:
 *   Type,Side1,Unum1,Time1,Mode1,X1,Y1,Side2,Unum2,Time2,X2,Y2,Success,Cell1,Cell2
 *   pass,l,4,10,play_on,0.00,0.50,l,9,12,1.94,0.00,1,59,59
 *   shot_missed,r,9,200,play_on,-30.00,4.00,,,207,-52.60,1.20,0,65,55
 *   pass_open,l,3,450,play_on,-10.00,-5.00,,,,,,0,49,                     */
std::string events_csv(const std::vector<Export_Event>& events) {
  // Each row needs 14 commas for the 15 columns of kEventsHeader, whichever fields are empty. A
  // new column has to be added to the header, to the rows and to both branches of any condition
  // around it.
  std::string out(kEventsHeader);
  out.append("\n");
  for (const Export_Event& e : events) {
    append(&out, "%s,%c,%d,%d,%s,", e.type, side_letter(e.side1), e.unum1, e.time1, mode_word(e.mode1));
    append_metres(&out, e.start.x);
    out.push_back(',');
    append_metres(&out, e.start.y);
    out.push_back(',');
    // The pair brings its own inner comma, as in "l,9", so the other branch writes a lone comma to
    // keep both columns. The comma after Unum2 follows in either case.
    if (e.has_second) append(&out, "%c,%d", side_letter(e.side2), e.unum2);
    else out.push_back(',');
    out.push_back(',');
    if (e.ended) {
      append(&out, "%d,", e.time2);
      append_metres(&out, e.end.x);
      out.push_back(',');
      append_metres(&out, e.end.y);
    } else {
      // Stands for the commas after Time2 and X2. The one after Y2 opens the next append, for
      // ended and open events alike.
      out.append(",,");
    }
    append(&out, ",%d,%d,", e.success ? 1 : 0, e.cell1);
    if (e.ended) append(&out, "%d", e.cell2);
    out.push_back('\n');
  }
  return out;
}

Player_Types player_types(const Statistics_View& sbe) {
  // Types set by the run take precedence over the log's, even if their present is false. A log
  // that is not present counts as no log, and the default result then says that nothing is known.
  if (sbe.types != nullptr) return *sbe.types;
  Player_Types types;
  if (sbe.log == nullptr || !sbe.log->present) return types;
  types.present = true;
  types.source = "the game log's shows";
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < figures::kCountPlayers; ++i) types.played[side][i] = sbe.log->types[side][i];
  return types;
}

std::vector<int> type_list(unsigned long long played) {
  std::vector<int> list;
  // Goes through the bits from the lowest up, which gives the ascending order. For played = 5,
  // bits 0 and 2 are set and the list is {0, 2}; 0 gives an empty list.
  for (int id = 0; id < 64; ++id)
    if ((played >> id & 1ull) != 0) list.push_back(id);
  return list;
}

/* {"format": "kolvado-coach-statistics", "version": 1, "cycles": 6000, "events": 412,
 *  "pitch": {...}, "grid": {...}, "score": {"l": 2, "r": 1},
 *  "teams": {"ours": {"name", "side", "score", "counters", "figures", "players"}, "theirs": {...}}} */
std::string summary_json(const TSBE& sbe, const TConfig& config, const TInfo& info, int event_count) {
  return summary_json(statistics_view(sbe), config, info, event_count);
}

std::string summary_json(const Statistics_View& sbe, const TConfig& config, const TInfo& info, int event_count) {
  const Team_Side ours = info.side;
  const Team_Side theirs = ours == side_left ? side_right : side_left;
  // Rounds up, so a partly filled last column is counted: a pitch 105 long with cells of 10 gives
  // (105 + 9) / 10 = 11. The cast drops a fraction of a metre first, and a cell size of 0 or less
  // gives 0 instead of a division by zero.
  const int columns = config.SBE_grid_X > 0 ? (static_cast<int>(config.pitch_length) + config.SBE_grid_X - 1) /
                                                  config.SBE_grid_X
                                            : 0;
  const int rows = config.SBE_grid_Y > 0 ? (static_cast<int>(config.pitch_width) + config.SBE_grid_Y - 1) /
                                               config.SBE_grid_Y
                                         : 0;
  std::string out = "{\n  \"format\": \"kolvado-coach-statistics\",\n  \"version\": 1,\n";
  if (sbe.mode != nullptr) append(&out, "  \"statistics_mode\": \"%s\",\n", sbe.mode);
  // event_count is written as the caller gave it and is not compared with the events collected
  // further down. It should be the number of rows in the table that goes with this summary.
  append(&out, "  \"cycles\": %d,\n  \"events\": %d,\n", sbe.last_cycle, event_count);
  out.append("  \"pitch\": {\"length\": ");
  append_json_number(&out, config.pitch_length);
  out.append(", \"width\": ");
  append_json_number(&out, config.pitch_width);
  out.append(", \"goal_width\": ");
  append_json_number(&out, config.goal_width);
  append(&out, "},\n  \"grid\": {\"cell_width\": %d, \"cell_height\": %d, \"columns\": %d, \"rows\": %d},\n",
         config.SBE_grid_X, config.SBE_grid_Y, columns, rows);
  // The keys are field sides with ours first. If we play on the right and lead 2 to 1, this gives
  // {"r": 2, "l": 1}, so readers must go by key and not by position.
  append(&out, "  \"score\": {\"%c\": %d, \"%c\": %d},\n", side_letter(ours), info.our_score, side_letter(theirs),
         info.their_score);
  // Our name as the server wrote it in the views, else the configured one.
  const bool named = info.our_team_name[0] != '\0';
  // The caller passes only the number of events, so the rows are collected again here. received_of
  // needs them for both teams.
  const std::vector<Export_Event> events = collect_events(sbe, info);
  const Player_Types types = player_types(sbe);
  out.append("  \"teams\": {\n    \"ours\": ");
  // The name and its size are chosen by the same condition and must stay paired. sizeof gives the
  // capacity only while both names are arrays inside their structs.
  append_team(&out, named ? info.our_team_name : config.team_name,
              named ? sizeof info.our_team_name : sizeof config.team_name, ours, info.our_score, *sbe.our_stats,
              sbe.our_players, received_of(events, ours), sbe.log, types);
  out.append(",\n    \"theirs\": ");
  append_team(&out, info.their_team_name, sizeof info.their_team_name, theirs, info.their_score, *sbe.their_stats,
              sbe.their_players, received_of(events, theirs), sbe.log, types);
  out.append("\n  }\n}\n");
  return out;
}

// ---- writing ----


bool export_statistics(const TSBE& sbe, TConfig* config, const TInfo& info, const char* folder) {
  return export_statistics(statistics_view(sbe), config, info, folder);
}

bool export_statistics(const Statistics_View& sbe, TConfig* config, const TInfo& info, const char* folder) {
  // Being switched off is not a failure, so the caller gets true.
  if (!config->export_stats) return true;
  // A null or empty folder means the current directory. Without this, an empty one would turn into
  // the path "/events.csv" at the root.
  const std::string dir = folder != nullptr && folder[0] != '\0' ? folder : ".";
  const std::string events_path = dir + "/events.csv";
  const std::string summary_path = dir + "/summary.json";
  const std::vector<Export_Event> events = collect_events(sbe, info);
  std::string events_error;
  std::string summary_error;
  // Each result is kept in its own variable rather than joined with &&, which would skip the
  // summary after a failed event table. The same events supply the rows here and the count in the
  // summary, so the two agree.
  const bool events_ok = write_whole_file(events_path, events_csv(events), &events_error);
  const bool summary_ok =
      write_whole_file(summary_path, summary_json(sbe, *config, info, static_cast<int>(events.size())), &summary_error);

  std::string line;
  if (events_ok && summary_ok) {
    line = "Statistics exported: " + events_path + " (" + std::to_string(events.size()) + " events), " + summary_path;
  } else {
    line = "Statistics export failed:";
    if (!events_ok) line += " cannot write " + events_path + ": " + events_error + ";";
    if (!summary_ok) line += " cannot write " + summary_path + ": " + summary_error + ";";
    if (events_ok) line += " " + events_path + " written;";
    if (summary_ok) line += " " + summary_path + " written;";
    // Removes the last semicolon. At least one part was added, since this branch runs only when a
    // file failed and each part ends in one. With only the summary failing, the line names its
    // error first and then says that events.csv was written.
    line.pop_back();
  }
  config->rlog(line.c_str(), true);
  // A file that was asked for and not written fails the run; standard error
  // names it too.
  if (!events_ok) {
    std::fprintf(stderr, "coach: cannot write %s: %s\n", events_path.c_str(), events_error.c_str());
    config->note_output_failure(events_path, events_error);
  }
  if (!summary_ok) {
    std::fprintf(stderr, "coach: cannot write %s: %s\n", summary_path.c_str(), summary_error.c_str());
    config->note_output_failure(summary_path, summary_error);
  }
  // Both failures have been noted in the config by now, so a caller that ignores this result does
  // not lose them.
  return events_ok && summary_ok;
}
