// The exact truth of a recorded match and its CSV file. A touch is a kick
// that reached the ball (the kick counter rose), a tackle that reached it
// (the tackle counter rose with the tackle bit alone) or a goalie's catch
// (the catch counter rose without the catch-fault bit); a touch between
// show C and show C+1 moved the ball of show C, so its events carry cycle C.
#include "gamelog/truth.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "text/escape.h"
#include "geometry/field.h"

namespace gamelog {

// Turns the items of a game log into CSV rows and running counts. take() is handed the items in
// log order: a team item names the teams, a play mode is held until the next show, and a show is
// compared with the one before it to find touches. A touch by one player in play opens a movement
// (pass, shot or dribble) in move_, which a later touch, a stop of play or finish() ends with a
// row dated at its kick. finish() closes what is still open and writes the counters; after it
// take() ignores further items. Call open() before the first item and close() last, since close()
// reports write errors.
const char kTruthHeader[] = "cycle,event,side,unum,x,y,vx,vy,other_side,other_unum,detail,value";

namespace {


// Pairs the word written in a counter row with the member holding its number, so one loop writes a
// whole set of counts.
struct Team_Counter {
  const char* name;
  int Truth_Team_Counts::*field;
};
// The order here is the order of the counter rows in the file. An entry only gets a counter
// written; raising it is the work of count_truth_pass(), count_truth_shot(), show() and stop().
const Team_Counter kTeamCounters[] = {
    {"kicks", &Truth_Team_Counts::kicks},
    {"passes", &Truth_Team_Counts::passes},
    {"passes_success", &Truth_Team_Counts::passes_success},
    {"passes_intercepted", &Truth_Team_Counts::passes_intercepted},
    {"passes_stopped", &Truth_Team_Counts::passes_stopped},
    {"passes_offside", &Truth_Team_Counts::passes_offside},
    {"passes_caught", &Truth_Team_Counts::passes_caught},
    {"passes_contested", &Truth_Team_Counts::passes_contested},
    {"dribbles", &Truth_Team_Counts::dribbles},
    {"shots", &Truth_Team_Counts::shots},
    {"shots_goal", &Truth_Team_Counts::shots_goal},
    {"shots_missed", &Truth_Team_Counts::shots_missed},
    {"shots_caught", &Truth_Team_Counts::shots_caught},
    {"shots_offside", &Truth_Team_Counts::shots_offside},
    {"shots_other", &Truth_Team_Counts::shots_other},
    {"goals", &Truth_Team_Counts::goals},
    {"kickabled", &Truth_Team_Counts::kickabled},
    {"kickabled_w_kick", &Truth_Team_Counts::kickabled_w_kick},
    {"cycles_have_ball", &Truth_Team_Counts::cycles_have_ball},
};

// The same pairing for one player's counts. Only goals are kept apart among a player's shots; the
// other shot outcomes are counted for the team alone.
struct Player_Counter {
  const char* name;
  int Truth_Player_Counts::*field;
};
const Player_Counter kPlayerCounters[] = {
    {"kicks", &Truth_Player_Counts::kicks},
    {"passes", &Truth_Player_Counts::passes},
    {"passes_success", &Truth_Player_Counts::passes_success},
    {"passes_intercepted", &Truth_Player_Counts::passes_intercepted},
    {"passes_stopped", &Truth_Player_Counts::passes_stopped},
    {"passes_contested", &Truth_Player_Counts::passes_contested},
    {"passes_received", &Truth_Player_Counts::passes_received},
    {"interceptions", &Truth_Player_Counts::interceptions},
    {"dribbles", &Truth_Player_Counts::dribbles},
    {"shots", &Truth_Player_Counts::shots},
    {"shots_goal", &Truth_Player_Counts::shots_goal},
};

// Indexed by Touch_Kind in show(), so the words must stand in the order of that enum's values.
const char* const kTouchWords[] = {"kick", "tackle", "catch"};

// The ball moves away from the goal the kicker's team defends.
bool fits_team(int side, double vx) { return side == 0 ? vx > 0.0 : vx < 0.0; }

// Expects 0 or 1: any other value gives 'r', which is why write_truth_row() tests for a negative
// side before calling it.
char side_letter(int side) { return side == 0 ? 'l' : 'r'; }

bool mode_is(const char* mode, const char* word) { return std::strcmp(mode, word) == 0; }
bool mode_starts(const char* mode, const char* prefix) { return std::strncmp(mode, prefix, std::strlen(prefix)) == 0; }
}  // namespace

// The goal width comes from the log rather than from the pitch's default. show() takes 0 as
// reaching no goal and hands any other result on as the goal to test in
// truth_heads_between_posts().
int truth_ball_reaches_goal(double x, double y, double vx, double vy, double goal_half_width) {
  field::Pitch pitch;
  pitch.goal_half_width = goal_half_width;
  return field::ball_reaches_goal_area(pitch, x, y, vx, vy);
}

bool truth_heads_between_posts(double kick_x, double kick_y, double vx, double vy, int goal, double goal_half_width) {
  field::Pitch pitch;
  pitch.goal_half_width = goal_half_width;
  return field::heads_between_posts(pitch, kick_x, kick_y, vx, vy, goal);
}

// Closes without reporting. A caller who needs to know whether the rows reached the disk must call
// close() first, which clears file_ so that the stream is not closed twice.
Log_Truth::~Log_Truth() {
  if (file_ != nullptr) std::fclose(file_);
}

// True when no file is open, so a second call does no harm. The stream's error flag is read before
// fclose(), because the stream may not be touched afterwards, and fclose() itself can fail while
// writing the last buffered rows.
bool Log_Truth::close(std::string* error) {
  if (file_ == nullptr) return true;
  errno = 0;
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  // The first error row() or finish() saved wins, as errno may have changed since. Next comes what
  // fclose() left in errno, cleared above so that no stale code is reported, and EIO when neither
  // is known.
  const int code = write_error_ != 0 ? write_error_ : errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (!failed && closed) return true;
  *error = "cannot write " + path_ + ": " + std::strerror(code);
  return false;
}

// An existing file is emptied. The header's own write is not tested here: a failure stays in the
// stream's error flag, where row() and close() find it.
bool Log_Truth::open(const char* path, std::string* error) {
  path_ = path;
  file_ = std::fopen(path, "w");
  if (file_ == nullptr) {
    *error = std::string("cannot write ") + path + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(file_, "%s\n", kTruthHeader);
  return true;
}


// Absent values leave their fields empty: a negative side, a number of 0, a null pos or vel, or
// has_value false. With no file nothing is written, so the counting works without one.
void write_truth_row(std::FILE* file, int cycle, const char* event, int side, int unum, const double* pos,
                     const double* vel, int other_side, int other_unum, const char* detail, long value,
                     bool has_value) {
  if (file == nullptr) return;
  // A '\0' in the first place makes the text empty, which prints as an empty field.
  char side_text[2] = {side >= 0 ? side_letter(side) : '\0', '\0'};
  char other_text[2] = {other_side >= 0 ? side_letter(other_side) : '\0', '\0'};
  char unum_text[8] = "";
  char other_unum_text[8] = "";
  if (unum > 0) std::snprintf(unum_text, sizeof unum_text, "%d", unum);
  if (other_unum > 0) std::snprintf(other_unum_text, sizeof other_unum_text, "%d", other_unum);
  // Position and velocity fill two fields each, so the default is a lone comma: the row keeps its
  // columns when the pair is missing.
  char pos_text[64] = ",";
  char vel_text[64] = ",";
  if (pos != nullptr) std::snprintf(pos_text, sizeof pos_text, "%.6g,%.6g", pos[0], pos[1]);
  if (vel != nullptr) std::snprintf(vel_text, sizeof vel_text, "%.6g,%.6g", vel[0], vel[1]);
  // A flag of its own says whether there is a value, because 0 is a real value for a counter and
  // must be printed.
  char value_text[24] = "";
  if (has_value) std::snprintf(value_text, sizeof value_text, "%ld", value);
  // The detail holds names and words of the log as they stand (at most 40
  // characters of them): quoted as CSV quotes, when they need it, so that a
  // row always has its twelve fields.
  const std::string detail_text = text::csv_quoted(std::string(detail, strnlen(detail, 40)));
  std::fprintf(file, "%d,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", cycle, event, side_text, unum_text, pos_text, vel_text,
               other_text, other_unum_text, detail_text.c_str(), value_text);
}

// Keeps only the first write error. Output is buffered, so the failure may belong to an earlier
// row, and errno has to be read at once, before another call changes it.
void Log_Truth::row(int cycle, const char* event, int side, int unum, const double* pos, const double* vel,
                    int other_side, int other_unum, const char* detail, long value, bool has_value) {
  write_truth_row(file_, cycle, event, side, unum, pos, vel, other_side, other_unum, detail, value, has_value);
  if (write_error_ == 0 && file_ != nullptr && std::ferror(file_)) write_error_ = errno != 0 ? errno : EIO;
}

// Contested passes return before the total is raised, so passes is the sum of success, intercepted
// and stopped. Offside and caught are parts of stopped: one stopped_caught pass raises passes,
// passes_stopped and passes_caught. The receiver may be null and is credited only for a success or
// an interception.
void count_truth_pass(const char* outcome, Truth_Team_Counts* team, Truth_Player_Counts* kicker,
                      Truth_Player_Counts* receiver) {
  Truth_Team_Counts& t = *team;
  Truth_Player_Counts& p = *kicker;
  if (mode_is(outcome, "contested")) {
    ++t.passes_contested;
    ++p.passes_contested;
    return;
  }
  ++t.passes;
  ++p.passes;
  if (mode_is(outcome, "success")) {
    ++t.passes_success;
    ++p.passes_success;
    if (receiver != nullptr) ++receiver->passes_received;
  } else if (mode_is(outcome, "interception")) {
    ++t.passes_intercepted;
    ++p.passes_intercepted;
    if (receiver != nullptr) ++receiver->interceptions;
  } else {
    ++t.passes_stopped;
    ++p.passes_stopped;
    if (mode_is(outcome, "stopped_offside")) ++t.passes_offside;
    if (mode_is(outcome, "stopped_caught")) ++t.passes_caught;
  }
}

// A known outcome raises shots and exactly one of the five outcome counters, so these add up to
// shots. An unknown word changes nothing.
void count_truth_shot(const char* outcome, Truth_Team_Counts* team, Truth_Player_Counts* shooter) {
  struct Outcome {
    const char* name;
    int Truth_Team_Counts::*field;
  };
  static const Outcome kOutcomes[] = {{"goal", &Truth_Team_Counts::shots_goal},
                                      {"missed", &Truth_Team_Counts::shots_missed},
                                      {"caught", &Truth_Team_Counts::shots_caught},
                                      {"offside", &Truth_Team_Counts::shots_offside},
                                      {"other", &Truth_Team_Counts::shots_other}};
  for (const Outcome& o : kOutcomes) {
    if (!mode_is(outcome, o.name)) continue;
    ++team->shots;
    ++((*team).*(o.field));
    ++shooter->shots;
    if (o.field == &Truth_Team_Counts::shots_goal) ++shooter->shots_goal;
  }
}

// The player number 0 leaves the unum field empty, which tells a team's counter row from a
// player's.
void write_truth_team_counters(std::FILE* file, int cycle, int side, const Truth_Team_Counts& counts) {
  for (const Team_Counter& c : kTeamCounters)
    write_truth_row(file, cycle, "counter", side, 0, nullptr, nullptr, -1, 0, c.name, counts.*(c.field), true);
}

void write_truth_player_counters(std::FILE* file, int cycle, int side, int unum, const Truth_Player_Counts& counts) {
  for (const Player_Counter& c : kPlayerCounters)
    write_truth_row(file, cycle, "counter", side, unum, nullptr, nullptr, -1, 0, c.name, counts.*(c.field), true);
}

// The team's figure rises in every case, the player's only for a number from 1 to kTeamSize.
// Callers pass 0 for what belongs to no single player, such as a corner.
void Log_Truth::add_count(int side, int unum, figures::Count which, int by) {
  counts_.team[side][which] += by;
  if (unum >= 1 && unum <= kTeamSize) counts_.player[side][unum - 1][which] += by;
}

// A set piece, an offside or a foul: the play mode turning to it. The last
// letter names the team: the one awarded the set piece, the one caught
// offside, the one whose player fouled.
void Log_Truth::count_play_mode(const char* mode) {
  struct Mode_Count {
    const char* prefix;
    figures::Count which;
  };
  static const Mode_Count kModes[] = {
      {"corner_kick_", figures::count_corners},   {"free_kick_", figures::count_free_kicks},
      {"indirect_free_kick_", figures::count_indirect_free_kicks}, {"kick_in_", figures::count_kick_ins},
      {"goal_kick_", figures::count_goal_kicks},  {"offside_", figures::count_offsides},
      {"foul_charge_", figures::count_fouls},     {"penalty_kick_", figures::count_penalties},
      {"penalty_setup_", figures::count_penalties},
  };
  const size_t length = std::strlen(mode);
  // Guards the look at the last letter, which would read before the start of an empty mode.
  if (length < 2) return;
  const char letter = mode[length - 1];
  if (letter != 'l' && letter != 'r') return;
  for (const Mode_Count& m : kModes) {
    const size_t prefix = std::strlen(m.prefix);
    // The mode must be the prefix and one letter, nothing more: corner_kick_l has 13 characters
    // against a prefix of 12. Modes such as play_on or goal_l match no entry and are not counted.
    if (length == prefix + 1 && std::strncmp(mode, m.prefix, prefix) == 0) add_count(letter == 'l' ? 0 : 1, 0, m.which);
  }
}

namespace {

// The opponents' penalty area of the team attacking towards dir (+1 the
// right goal, -1 the left one): 16.5 m deep, 40.32 m wide, edges included.
bool in_their_penalty_area(double x, double y, double dir) { return x * dir >= 36.0 && std::fabs(y) <= 20.16; }
// The opponents' third: beyond 17.5 m past the centre line.
bool in_their_third(double x, double dir) { return x * dir > 17.5; }

}  // namespace

// Needs move_ to hold a movement with a valid side and number, as the number less one indexes
// players_. The row carries the kick's cycle and has the ending cycle as its value. Only the
// active flag is cleared, because the kick point and the kicker are still used below.
void Log_Truth::end_pass(int cycle, const char* outcome, int to_side, int to_unum, double end_x, double end_y) {
  const double start[2] = {move_.x, move_.y};
  row(move_.cycle, "pass", move_.side, move_.unum, start, nullptr, to_side, to_unum, outcome, cycle, true);
  move_.active = false;
  if (!mode_is(outcome, "contested")) {
    // Its direction, from the kick point to the ball of the show in which
    // the pass ended, against the way the team attacks.
    const double dir = move_.side == 0 ? 1.0 : -1.0;
    // Positive means towards the opponents' goal for either team: for the right team a ball going
    // from x 10 to x 2 gives (2 - 10) * -1 = 8 ahead.
    const double ahead = (end_x - move_.x) * dir;
    const double across = std::fabs(end_y - move_.y);
    // The larger part decides and a tie is sideways: 8 ahead and 5 across is forward, 3 and 4
    // sideways, -6 and 4 back.
    add_count(move_.side, move_.unum,
          ahead > across ? figures::count_passes_forward
                         : -ahead > across ? figures::count_passes_back : figures::count_passes_sideways);
    // Only passes that enter the zone count, so the start must lie outside it. One pass can count
    // in both: for the left team, from (10, 0) to (40, 0) crosses 17.5 and 36.
    if (mode_is(outcome, "success")) {
      if (in_their_third(end_x, dir) && !in_their_third(move_.x, dir))
        add_count(move_.side, move_.unum, figures::count_passes_final_third);
      if (in_their_penalty_area(end_x, end_y, dir) && !in_their_penalty_area(move_.x, move_.y, dir))
        add_count(move_.side, move_.unum, figures::count_passes_penalty_area);
    }
  }
  // A pass ended by the referee or contested has no receiver, and null keeps players_ from being
  // indexed with -1.
  count_truth_pass(outcome, &teams_[move_.side], &players_[move_.side][move_.unum - 1],
                   to_side >= 0 && to_unum > 0 ? &players_[to_side][to_unum - 1] : nullptr);
}

// The counterpart of end_pass() for a shot. The word must be one that count_truth_shot() knows, or
// the row is written and nothing counted.
void Log_Truth::end_shot(int cycle, const char* outcome) {
  const double start[2] = {move_.x, move_.y};
  row(move_.cycle, "shot", move_.side, move_.unum, start, nullptr, -1, 0, outcome, cycle, true);
  move_.active = false;
  count_truth_shot(outcome, &teams_[move_.side], &players_[move_.side][move_.unum - 1]);
}

// The movement ends at this step's touches (the kicker's own are handled
// by the caller).
void Log_Truth::end_at_touch(const Game_Log_Reader& reader, const Touch* touches, int count, int cycle) {
  const Log_Show& s = reader.show();
  const double ball[2] = {s.ball_x, s.ball_y};
  const double vel[2] = {s.ball_vx, s.ball_vy};
  bool sides[2] = {false, false};
  for (int i = 0; i < count; ++i) sides[touches[i].side] = true;
  // With both teams on the ball in one step nobody can be named as its winner, so the touch row
  // leaves its side and number empty.
  if (sides[0] && sides[1]) {
    row(cycle, "touch", -1, 0, ball, vel, move_.side, move_.unum, "contested", move_.cycle, true);
    if (move_.shot) {
      // The row is written here and not by end_shot(), since contested is no counted outcome: such
      // a shot raises neither shots nor any of its parts.
      const double start[2] = {move_.x, move_.y};
      row(move_.cycle, "shot", move_.side, move_.unum, start, nullptr, -1, 0, "contested", cycle, true);
      move_.active = false;
    } else {
      end_pass(cycle, "contested", -1, 0, s.ball_x, s.ball_y);
    }
    return;
  }
  // One team: the first toucher who is not the kicker.
  const Touch* by = nullptr;
  // Touches are gathered by side and then by number, so among several team-mates the lowest number
  // other than the kicker's is taken.
  for (int i = 0; i < count && by == nullptr; ++i)
    if (touches[i].side != move_.side || touches[i].unum != move_.unum) by = &touches[i];
  if (by == nullptr) return;
  const bool mate = by->side == move_.side;
  // Any kind of touch by the opposing goalie ends a shot as caught, a kick or tackle included.
  // This has to come before the test for a catch, which ends the movement as a pass.
  if (move_.shot && !mate && by->goalie) {
    row(cycle, "touch", by->side, by->unum, ball, vel, move_.side, move_.unum, "shot", move_.cycle, true);
    end_shot(cycle, "caught");
    return;
  }
  if (!mate && by->kind == touch_catch) {
    row(cycle, "touch", by->side, by->unum, ball, vel, move_.side, move_.unum, "caught", move_.cycle, true);
    end_pass(cycle, "stopped_caught", by->side, by->unum, s.ball_x, s.ball_y);
    return;
  }
  // A shot that gets this far was touched by a team-mate or by an opponent who is not the goalie.
  // Its touch row says shot, but the movement is closed and counted as a pass, successful or
  // intercepted.
  row(cycle, "touch", by->side, by->unum, ball, vel, move_.side, move_.unum,
      move_.shot ? "shot" : (mate ? "pass" : "interception"), move_.cycle, true);
  end_pass(cycle, mate ? "success" : "interception", by->side, by->unum, s.ball_x, s.ball_y);
}

// Play stops with the referee's word mode: what is open ends.
void Log_Truth::stop(const Game_Log_Reader& reader, const char* mode, int cycle) {
  const Log_Show& s = reader.show();
  const double ball[2] = {s.ball_x, s.ball_y};
  // The letter after goal_ is part of the test, so goal_kick_l does not pass for a goal. It stands
  // at index 5, as the letter of offside_l stands at index 8.
  const bool goal = mode_starts(mode, "goal_l") || mode_starts(mode, "goal_r");
  const bool offside = mode_starts(mode, "offside_");
  const bool out = mode_starts(mode, "kick_in_") || mode_starts(mode, "corner_kick_") || mode_starts(mode, "goal_kick_");
  if (goal) {
    const int scorer = mode[5] == 'l' ? 0 : 1;
    ++teams_[scorer].goals;
    char score[32];
    std::snprintf(score, sizeof score, "%d-%d", reader.team().score[0], reader.team().score[1]);
    row(cycle, "goal", scorer, 0, ball, nullptr, last_touch_side_, last_touch_unum_, score, 0, false);
  } else if (out) {
    row(cycle, "out", -1, 0, ball, nullptr, last_touch_side_, last_touch_unum_, mode, 0, false);
  } else if (offside) {
    row(cycle, "offside", mode[8] == 'l' ? 0 : 1, 0, ball, nullptr, -1, 0, "", 0, false);
  }
  // The goal, out and offside rows above are written even when no movement is open.
  if (!move_.active) return;
  if (move_.shot) {
    const int scorer = goal ? (mode[5] == 'l' ? 0 : 1) : -1;
    // A shot that ends in a goal for the other team is not the shooter's goal and gets the outcome
    // other.
    end_shot(cycle, goal ? (scorer == move_.side ? "goal" : "other") : offside ? "offside" : out ? "missed" : "other");
  } else {
    end_pass(cycle, goal ? "stopped_goal" : offside ? "stopped_offside" : out ? "stopped_out" : "stopped_other", -1, 0,
             s.ball_x, s.ball_y);
  }
}

// Settles all waiting tackles at once: those of the touching team are won, those of the other
// lost. Clearing each number counts a tackle once. If a left player has 2 open and a right player
// 1, a left touch adds 2 won and 1 lost.
void Log_Truth::resolve_tackles(int touched_by) {
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kTeamSize; ++i) {
      add_count(side, i + 1, side == touched_by ? figures::count_tackles_won : figures::count_tackles_lost,
            open_tackles_[side][i]);
      open_tackles_[side][i] = 0;
    }
}

// The order of the steps matters: touches first settle older tackles and end the open movement,
// then may start a new one; only then does a new play mode stop play, and possession follows. The
// previous show's values are replaced last, as all these steps compare with them.
void Log_Truth::show(const Game_Log_Reader& reader) {
  const Log_Show& s = reader.show();
  const double ball[2] = {s.ball_x, s.ball_y};
  const double vel[2] = {s.ball_vx, s.ball_vy};
  // Several shows may carry the same cycle. Touches are looked for in each of them, while
  // possession is counted only in the first.
  const bool repeated = have_previous_ && s.cycle == previous_cycle_;
  const int touch_cycle = have_previous_ ? previous_cycle_ : s.cycle;

  // The touches of the step into this show.
  Touch touches[2 * kTeamSize];
  int count = 0;
  int new_tackles[2][kTeamSize] = {};
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      const Log_Player& p = s.players[side][i];
      // The stored counters of an unlisted player stay as they are, so he is compared with his
      // last listed show when he returns.
      if (!p.listed) continue;
      // The types he played, his cards (a flag turning on).
      // (before the first kick-off every player shows type 0).
      if (p.state != 0 && p.type >= 0 && p.type < 32 && !mode_is(mode_, "before_kick_off"))
        counts_.types[side][i] |= 1u << p.type;
      // Only the change from off to on counts, as the flag may stay set in later shows. The old
      // state is therefore overwritten after both card tests.
      if ((p.state & kStateYellowCard) != 0 && (states_[side][i] & kStateYellowCard) == 0)
        add_count(side, i + 1, figures::count_yellow_cards);
      if ((p.state & kStateRedCard) != 0 && (states_[side][i] & kStateRedCard) == 0)
        add_count(side, i + 1, figures::count_red_cards);
      states_[side][i] = p.state;
      // The first show has nothing to compare with. Its counters may already be above 0 and only
      // serve as the starting point.
      if (have_previous_) {
        const unsigned st = p.state;
        // Every tackle counts here, whether or not it reached the ball, and a counter going from 3
        // to 5 adds 2.
        if (p.counts[count_tackle] > tackles_[side][i]) {
          add_count(side, i + 1, figures::count_tackles, p.counts[count_tackle] - tackles_[side][i]);
          new_tackles[side][i] = p.counts[count_tackle] - tackles_[side][i];
        }
        bool touched = false;
        Touch_Kind kind = touch_kick;
        // One touch per player and step at most, a kick before a tackle before a catch. This also
        // keeps the touches within their array of two full teams.
        if (p.counts[count_kick] > kicks_[side][i]) {
          touched = true;
        } else if (p.counts[count_tackle] > tackles_[side][i] && (st & kStateTackle) != 0 &&
                   (st & kStateTackleFault) == 0) {
          touched = true;
          kind = touch_tackle;
        } else if (p.counts[count_catch] > catches_[side][i] && (st & kStateCatch) != 0 &&
                   (st & kStateCatchFault) == 0) {
          touched = true;
          kind = touch_catch;
        }
        if (touched) {
          touches[count++] = Touch{side, i + 1, kind, (st & kStateGoalie) != 0};
          if (kind != touch_catch) {
            ++teams_[side].kicks;
            ++players_[side][i].kicks;
          }
          // The position is the ball's before the touch, the velocity the one it has after it.
          // When several players touch in one step, the last one looked at remains as the last
          // touch that goal and out rows name.
          row(touch_cycle, kind == touch_catch ? "catch" : "kick", side, i + 1, previous_ball_, vel, -1, 0,
              kTouchWords[kind], 0, false);
          last_touch_side_ = side;
          last_touch_unum_ = i + 1;
        }
      }
      kicks_[side][i] = p.counts[count_kick];
      tackles_[side][i] = p.counts[count_tackle];
      catches_[side][i] = p.counts[count_catch];
    }
  }

  // The tackles of earlier steps are won or lost at the next touch by one
  // team; this step's wait for a later one.
  if (count > 0) {
    bool sides[2] = {false, false};
    for (int i = 0; i < count; ++i) sides[touches[i].side] = true;
    // A step in which both teams touch the ball decides nothing, and the tackles stay open.
    if (sides[0] != sides[1]) resolve_tackles(sides[0] ? 0 : 1);
  }
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kTeamSize; ++i) open_tackles_[side][i] += new_tackles[side][i];

  if (count > 0) {
    // A lone touch by the kicker is a dribble only if the ball had left his reach. Otherwise
    // neither branch below applies, and an in-play kick simply starts the movement anew without a
    // row for the old one.
    const bool by_kicker_only = move_.active && count == 1 && touches[0].side == move_.side &&
                                touches[0].unum == move_.unum;
    if (move_.active && !by_kicker_only) {
      end_at_touch(reader, touches, count, s.cycle);
    } else if (by_kicker_only && move_.left_reach) {
      row(s.cycle, "touch", move_.side, move_.unum, ball, vel, move_.side, move_.unum, "dribble", move_.cycle, true);
      ++teams_[move_.side].dribbles;
      ++players_[move_.side][move_.unum - 1].dribbles;
      const double start[2] = {move_.x, move_.y};
      row(move_.cycle, "dribble", move_.side, move_.unum, start, nullptr, move_.side, move_.unum, "", s.cycle, true);
      move_.active = false;
    }
    // A touch in play by one player starts the next movement (a set
    // piece's kick starts play, so it counts); a catch holds the ball.
    const bool in_play = mode_is(mode_before_, "play_on") || mode_is(mode_, "play_on");
    if (count == 1 && touches[0].kind != touch_catch && in_play) {
      // A fresh record, so that left_reach of the last movement does not carry over.
      move_ = Movement();
      move_.active = true;
      move_.side = touches[0].side;
      move_.unum = touches[0].unum;
      move_.cycle = touch_cycle;
      // The movement starts where the ball lay before the touch, in the previous show.
      move_.x = previous_ball_[0];
      move_.y = previous_ball_[1];
      const double half = reader.goal_width() / 2.0;
      // A shot has to pass three tests: the ball as it now moves reaches a goal, its line from the
      // kick point runs between the posts, and it goes away from the kicker's own goal. A result
      // of 0 ends the tests before it is used as a goal.
      const int goal = truth_ball_reaches_goal(s.ball_x, s.ball_y, s.ball_vx, s.ball_vy, half);
      move_.shot = goal != 0 && truth_heads_between_posts(move_.x, move_.y, s.ball_vx, s.ball_vy, goal, half) &&
                   fits_team(move_.side, s.ball_vx);
    } else if (move_.active && !by_kicker_only) {
      move_.active = false;
    }
  }

  // The mode was stored by take() and waits for this show because its rows need the ball. It comes
  // after the touches, so a movement begun in this same step is also ended by the stop.
  if (mode_changed_) {
    mode_changed_ = false;
    row(s.cycle, "play_mode", -1, 0, ball, nullptr, -1, 0, mode_, 0, false);
    if (!mode_is(mode_, "play_on")) stop(reader, mode_, s.cycle);
  }

  // Whether the ball has left the kicker since his touch.
  if (move_.active && !move_.left_reach) {
    // Measured with the kickable area of the kicker's own type. Once set, the flag holds until the
    // next movement, even if the ball comes back within his reach.
    const Log_Player& k = s.players[move_.side][move_.unum - 1];
    const double dx = k.x() - s.ball_x;
    const double dy = k.y() - s.ball_y;
    if (std::sqrt(dx * dx + dy * dy) > reader.kickable_area(k.type)) move_.left_reach = true;
  }

  // Possession, as the coach's statistics count it, with each player's own
  // kickable area; once per cycle.
  if (!repeated) {
    // The lowest player number of each team within reach of the ball, 0 for none.
    int lowest[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < kTeamSize && lowest[side] == 0; ++i) {
        const Log_Player& p = s.players[side][i];
        if (!p.listed || p.state == 0) continue;
        const double dx = p.x() - s.ball_x;
        const double dy = p.y() - s.ball_y;
        if (std::sqrt(dx * dx + dy * dy) <= reader.kickable_area(p.type)) lowest[side] = i + 1;
      }
    }
    // The handler is -2 with nobody at the ball, -1 with both teams at it, otherwise the side of
    // the only team there.
    int handler = -2;
    int handler_unum = 0;
    if (lowest[0] != 0 && lowest[1] != 0) {
      handler = -1;
    } else if (lowest[0] != 0 || lowest[1] != 0) {
      handler = lowest[0] != 0 ? 0 : 1;
      handler_unum = lowest[handler];
    }
    bool kicked = false;
    for (int i = 0; i < count; ++i) kicked = kicked || touches[i].kind != touch_catch;
    const bool changed = handler != prev_handler_ || (handler >= 0 && handler_unum != prev_unum_);
    // Each new holder counts, also a team-mate: number 7, then nobody, then number 9 of the same
    // team makes 2, however many cycles each stays.
    if (changed && handler >= 0) ++teams_[handler].kickabled;
    // A kick found in this show was made from the one before, so it goes to the previous handler,
    // once for each spell. The flag is therefore reset only afterwards, when the handler has
    // changed.
    if (kicked && prev_handler_ >= 0 && !kick_counted_) {
      ++teams_[prev_handler_].kickabled_w_kick;
      kick_counted_ = true;
    }
    if (changed) kick_counted_ = false;
    const bool goalie = handler >= 0 && (s.players[handler][handler_unum - 1].state & kStateGoalie) != 0;
    if (handler >= 0 && !goalie && mode_is(mode_, "play_on")) {
      ++teams_[handler].cycles_have_ball;
      // Mirrored for the right team, so that positive x is always the attacking half: the ball at
      // -20 becomes 20, the final third. Exactly 17.5 or -17.5 belongs to the middle.
      const double x = s.ball_x * (handler == 0 ? 1.0 : -1.0);
      add_count(handler, 0, x < -17.5   ? figures::count_possession_own_third
                        : x > 17.5 ? figures::count_possession_final_third
                                   : figures::count_possession_middle_third);
      ++counts_.zones[handler][figures::zone_of(s.ball_x, s.ball_y, handler)];
    }
    // The ball at a player of a team in the opponents' penalty area, not so
    // the cycle before: an entry.
    const int in_area = handler >= 0 && in_their_penalty_area(s.ball_x, s.ball_y, handler == 0 ? 1.0 : -1.0)
                            ? handler
                            : -1;
    // Passing on inside the area is no new entry. A counted cycle without a sole handler there
    // resets entry_side_, so winning the ball again in the area counts once more.
    if (in_area >= 0 && entry_side_ != in_area) add_count(in_area, handler_unum, figures::count_penalty_area_entries);
    entry_side_ = in_area;
    prev_handler_ = handler;
    prev_unum_ = handler_unum;
  }

  have_previous_ = true;
  previous_cycle_ = s.cycle;
  previous_ball_[0] = s.ball_x;
  previous_ball_[1] = s.ball_y;
  previous_ball_[2] = s.ball_vx;
  previous_ball_[3] = s.ball_vy;
  // The mode before the next step, which lets a kick that turns a set piece into play_on count as
  // in play.
  std::memcpy(mode_before_, mode_, sizeof mode_);
}

// Items must come in log order, because a show is judged by the mode and the team data read before
// it.
void Log_Truth::take(const Game_Log_Reader& reader, Item_Kind kind) {
  if (finished_) return;
  switch (kind) {
    case item_team:
      // Team items may recur, for instance with a new score; the names are written only once.
      if (!started_) {
        started_ = true;
        for (int side = 0; side < 2; ++side)
          row(reader.team().cycle, "team", side, 0, nullptr, nullptr, -1, 0, reader.team().names[side], 0, false);
      }
      score_[0] = reader.team().score[0];
      score_[1] = reader.team().score[1];
      break;
    case item_play_mode:
      // Compared before mode_ is overwritten, so a repeated mode is not counted as another set
      // piece. The change flag is raised even then, and the next show writes a play_mode row.
      if (!mode_is(mode_, reader.play_mode().mode)) count_play_mode(reader.play_mode().mode);
      std::snprintf(mode_, sizeof mode_, "%s", reader.play_mode().mode);
      mode_changed_ = true;
      break;
    case item_show:
      show(reader);
      break;
    default:
      break;
  }
}

// Works once; later calls return at once. The file stays open for close().
void Log_Truth::finish(const Game_Log_Reader& reader) {
  if (finished_) return;
  finished_ = true;
  const int now = previous_cycle_;
  // No touch or stop will end the movement any more, so it ends at the last show's cycle and ball
  // with an outcome that claims no success.
  if (move_.active) {
    if (move_.shot)
      end_shot(now, "other");
    else
      end_pass(now, "stopped_other", -1, 0, previous_ball_[0], previous_ball_[1]);
  }
  // A tackle with no touch after it is lost.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < kTeamSize; ++i) {
      add_count(side, i + 1, figures::count_tackles_lost, open_tackles_[side][i]);
      open_tackles_[side][i] = 0;
    }
  counts_.present = true;
  for (int side = 0; side < 2; ++side) write_truth_team_counters(file_, now, side, teams_[side]);
  for (int side = 0; side < 2; ++side)
    for (int unum = 1; unum <= kTeamSize; ++unum)
      write_truth_player_counters(file_, now, side, unum, players_[side][unum - 1]);
  char score[32];
  std::snprintf(score, sizeof score, "%d-%d", reader.team().score[0], reader.team().score[1]);
  row(now, "end", -1, 0, nullptr, nullptr, -1, 0, score, 0, false);
  // Pushes the buffered rows out, so that a full disk is noticed here and the error is kept for
  // close() to report.
  if (file_ != nullptr && std::fflush(file_) != 0 && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
}

}  // namespace gamelog
