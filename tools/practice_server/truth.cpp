// The ground-truth observer and its CSV file.
#include "practice_server/truth.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace practice {

namespace {
// The ball moves away from the goal the kicker's team defends.
bool fits_team(int side, double vx) { return side == 0 ? vx > 0.0 : vx < 0.0; }
}  // namespace

// A result of 0 means that the ball reaches no goal; observe hands another value on to
// heads_between_posts as the goal to test.
int ball_reaches_goal(Vec2 pos, Vec2 vel) {
  return gamelog::truth_ball_reaches_goal(pos.x, pos.y, vel.x, vel.y, kGoalHalfWidth);
}

bool heads_between_posts(Vec2 kick_point, Vec2 vel, int goal) {
  return gamelog::truth_heads_between_posts(kick_point.x, kick_point.y, vel.x, vel.y, goal, kGoalHalfWidth);
}

Ground_Truth::~Ground_Truth() {
  if (file_ != nullptr) std::fclose(file_);
}

// An existing file is overwritten. The header goes in at once, so the rows must come after this
// call.
bool Ground_Truth::open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(file_, "%s\n", kTruthHeader);
  return true;
}

// A missing position or velocity is passed on as null, so that it stays distinct from the point 0,
// 0. In the same way has_value tells a real 0 from no value. Callers use side -1 and number 0 for
// nobody.
void Ground_Truth::row(int cycle, const char* event, int side, int unum, const Vec2* pos, const Vec2* vel,
                       int other_side_value, int other_unum, const char* detail, long value, bool has_value) {
  const double pos_xy[2] = {pos != nullptr ? pos->x : 0.0, pos != nullptr ? pos->y : 0.0};
  const double vel_xy[2] = {vel != nullptr ? vel->x : 0.0, vel != nullptr ? vel->y : 0.0};
  gamelog::write_truth_row(file_, cycle, event, side, unum, pos != nullptr ? pos_xy : nullptr,
                           vel != nullptr ? vel_xy : nullptr, other_side_value, other_unum, detail, value, has_value);
}

void Ground_Truth::begin(const Match& match) {
  for (int side = 0; side < 2; ++side)
    row(match.time(), "team", side, 0, nullptr, nullptr, -1, 0, match.team_name(side).c_str(), 0, false);
  // The seed is written as text, since an unsigned 64-bit number may not fit the row's long value.
  // It has at most 20 digits, so 24 characters are enough.
  char seed[24];
  std::snprintf(seed, sizeof seed, "%llu", static_cast<unsigned long long>(match.config().seed));
  row(match.time(), "seed", -1, 0, nullptr, nullptr, -1, 0, seed, 0, false);
  if (file_ != nullptr) std::fflush(file_);
}

// For words that arise outside a step, as when a client changes the mode; observe writes those of
// a step itself.
void Ground_Truth::note_word(const Match& match, const std::string& word) {
  row(match.time(), "play_mode", -1, 0, &match.ball().pos, nullptr, -1, 0, word.c_str(), 0, false);
  if (file_ != nullptr) std::fflush(file_);
}

void Ground_Truth::end_pass(const Match& match, const char* outcome, int to_side, int to_unum) {
  // The row belongs to the cycle where the movement began and has the end as its value: a pass
  // kicked at 120 and received at 128 is a row of cycle 120 with value 128. Such rows therefore
  // stand later in the file than their cycle suggests.
  row(move_.cycle, "pass", move_.side, move_.unum, &move_.start, nullptr, to_side, to_unum, outcome, match.time(),
      true);
  move_.active = false;
  // Without a receiver, null is passed; the test also keeps number 0 from becoming index -1.
  gamelog::count_truth_pass(outcome, &teams_[move_.side], &players_[move_.side][move_.unum - 1],
                            to_side >= 0 && to_unum > 0 ? &players_[to_side][to_unum - 1] : nullptr);
}

void Ground_Truth::end_shot(const Match& match, const char* outcome) {
  row(move_.cycle, "shot", move_.side, move_.unum, &move_.start, nullptr, -1, 0, outcome, match.time(), true);
  move_.active = false;
  gamelog::count_truth_shot(outcome, &teams_[move_.side], &players_[move_.side][move_.unum - 1]);
}

// The movement ends because (side, unum) got the ball in open play; side
// -1 for players of both teams.
void Ground_Truth::end_movement(const Match& match, const char* how, int side, int unum) {
  const Ball& b = match.ball();
  // The touch is written before the movement's own row. It names the new player first and the
  // earlier kicker as the other one, with the cycle of his kick as the value.
  row(match.time(), "touch", side, unum, &b.pos, &b.vel, move_.side, move_.unum, how, move_.cycle, true);
  if (std::strcmp(how, "dribble") == 0) {
    ++teams_[move_.side].dribbles;
    ++players_[move_.side][move_.unum - 1].dribbles;
    row(move_.cycle, "dribble", move_.side, move_.unum, &move_.start, nullptr, move_.side, move_.unum, "",
        match.time(), true);
    move_.active = false;
    return;
  }
  if (side < 0) {
    // Both teams at the ball: the pass is withdrawn, a shot too.
    if (move_.shot) {
      row(move_.cycle, "shot", move_.side, move_.unum, &move_.start, nullptr, -1, 0, "contested", match.time(), true);
      move_.active = false;
    } else {
      end_pass(match, "contested", -1, 0);
    }
    return;
  }
  // A shot counts as caught when player number 1 gets to it. If another player does, it goes on
  // below and is counted as a pass, successful or intercepted, although it was open as a shot.
  if (move_.shot && unum == 1) {
    end_shot(match, "caught");
    return;
  }
  end_pass(match, side == move_.side ? "success" : "interception", side, unum);
}

// Called once after a step, and the order inside matters: the step's touches close the open
// movement, a single touch opens a new one, then the step's events may close that one too, and the
// possession counters come last.
void Ground_Truth::observe(const Match& match, const Step_Report& report) {
  if (finished_) return;
  const int now = match.time();
  const Ball& ball = match.ball();
  for (const std::string& word : report.words)
    row(now, "play_mode", -1, 0, &ball.pos, nullptr, -1, 0, word.c_str(), 0, false);
  // Such a step adds its words to the file but leaves the open movement and the possession as they
  // were.
  if (report.stopped_views) {
    if (file_ != nullptr && !report.words.empty()) std::fflush(file_);
    return;
  }
  // A touch is dated to the cycle in which the player acted, one before the present time: seen at
  // 101, a kick belongs to 100. With a foul in the report the present time is used.
  const int before = report.foul ? now : now - 1;

  // The step's touches: kicks and tackles that reached the ball, a catch.
  const Kick_Record* kicks[2] = {nullptr, nullptr};
  int kick_count = 0;
  for (const Kick_Record* k : {&report.kick, &report.second_kick}) {
    if (!k->happened) continue;
    kicks[kick_count++] = k;
    ++teams_[k->side].kicks;
    ++players_[k->side][k->unum - 1].kicks;
    // Kicks count in every mode, touches just while play is on after the step. A catch adds a
    // touch as well, further below.
    if (match.mode().kind == mode_play_on) ++teams_[k->side].touches;
    row(before, "kick", k->side, k->unum, &k->ball_pos, &k->vel, -1, 0, k->intent, 0, false);
  }
  if (report.caught) {
    ++teams_[report.catch_side].touches;
    row(now, "catch", report.catch_side, report.catch_unum, &ball.pos, nullptr, -1, 0, "", 0, false);
  }
  if (report.offside)
    row(now, "offside", report.offside_side, report.offside_unum, &ball.pos, nullptr, -1, 0, "", 0, false);
  if (report.goal) {
    ++teams_[report.goal_side].goals;
    char score[32];
    std::snprintf(score, sizeof score, "%d-%d", match.score(0), match.score(1));
    row(now, "goal", report.goal_side, 0, &report.out_pos, nullptr, match.last_kick_side(), match.last_kick_unum(),
        score, 0, false);
  }
  if (report.out) {
    const std::string word = play_mode_word(match.mode(), match.scores());
    row(now, "out", -1, 0, &report.out_pos, nullptr, match.last_kick_side(), match.last_kick_unum(), word.c_str(), 0,
        false);
  }

  // The touches end the open movement.
  if (move_.active && kick_count > 0) {
    // The old movement has to end before the next block overwrites move_, because its row and
    // counters still need the old kicker and start.
    const Kick_Record& k = *kicks[0];
    if (kick_count == 2) {
      end_movement(match, "contested", -1, 0);
    } else if (k.side == move_.side && k.unum == move_.unum) {
      // Back at his feet: a dribble once the ball had left him; else one
      // possession, and the new touch starts the movement again.
      if (move_.left_reach)
        end_movement(match, "dribble", move_.side, move_.unum);
      else
        move_.active = false;
    } else if (k.side == move_.side) {
      // The word passed here just labels the touch row; end_movement decides the outcome from the
      // sides and move_.shot.
      end_movement(match, move_.shot ? "shot" : "pass", k.side, k.unum);
    } else {
      end_movement(match, move_.shot ? "shot" : "interception", k.side, k.unum);
    }
  }
  // A new movement starts at a touch in play by a single player.
  if (kick_count == 1) {
    const Kick_Record& k = *kicks[0];
    // The reset also clears shot and left_reach, which would otherwise carry over from the
    // movement before.
    move_ = Movement();
    move_.active = true;
    move_.side = k.side;
    move_.unum = k.unum;
    move_.cycle = before;
    move_.start = k.ball_pos;
    if (report.goal) {
      // After a goal the side that scored settles the matter: a kick into the own goal is no shot
      // and ends as a pass with "stopped_goal".
      move_.shot = report.goal_side == k.side;
    } else if (match.mode().kind == mode_play_on) {
      const int goal = ball_reaches_goal(ball.pos, ball.vel);
      // A shot has to meet three conditions: the ball has the speed to reach a goal, its line from
      // the kick point passes between the posts, and it moves away from the goal that the kicker's
      // own team defends.
      move_.shot = goal != 0 && heads_between_posts(k.ball_pos, ball.vel, goal) && fits_team(k.side, ball.vel.x);
    }
  } else if (kick_count == 2) {
    move_.active = false;
  }

  // Who is within kickable distance now.
  int lowest[2] = {0, 0};
  bool kicker_in_reach = false;
  for (int side = 0; side < 2; ++side) {
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      const Player& p = match.player(side, unum);
      if (p.pos.dist(ball.pos) > match.kickable_area(p)) continue;
      // Holds the smallest number within reach for each side, and 0 if there is nobody. It stands
      // for the team in the possession counters below.
      if (lowest[side] == 0) lowest[side] = unum;
      if (move_.active && side == move_.side && unum == move_.unum) kicker_in_reach = true;
    }
  }

  if (move_.active) {
    // The first event that applies names the outcome, so a goal goes before a ball that is out. A
    // movement opened by this same step can end here as well, as when a kick goes straight into
    // the goal. Without an event it stays open while play is on.
    if (report.goal) {
      if (move_.shot)
        end_shot(match, "goal");
      else
        end_pass(match, "stopped_goal", -1, 0);
    } else if (report.caught) {
      if (move_.shot)
        end_shot(match, "caught");
      else
        end_pass(match, report.catch_side == move_.side ? "success" : "stopped_caught", report.catch_side, 1);
    } else if (report.offside) {
      if (move_.shot)
        end_shot(match, "offside");
      else
        end_pass(match, "stopped_offside", -1, 0);
    } else if (report.out) {
      if (move_.shot)
        end_shot(match, "missed");
      else
        end_pass(match, "stopped_out", -1, 0);
    } else if (report.foul) {
      if (move_.shot)
        end_shot(match, "other");
      else
        end_pass(match, "stopped_foul", -1, 0);
    } else if (match.mode().kind != mode_play_on) {
      if (move_.shot)
        end_shot(match, "other");
      else
        end_pass(match, "stopped_other", -1, 0);
    } else if (!kicker_in_reach) {
      // Stays set until the next movement, so one step out of reach is enough to make the kicker's
      // return a dribble.
      move_.left_reach = true;
    }
  }

  // Possession, as the coach's statistics count it.
  int handler = -2;
  int handler_unum = 0;
  // handler is -2 for nobody, -1 when both teams reach the ball, else the side that has it. The
  // number stays 0 in the first two cases.
  if (lowest[0] != 0 && lowest[1] != 0) {
    handler = -1;
  } else if (lowest[0] != 0 || lowest[1] != 0) {
    handler = lowest[0] != 0 ? 0 : 1;
    handler_unum = lowest[handler];
  }
  // A teammate taking over counts as a new possession: 7 to 9 of the same side is a change, 7 to 7
  // is not.
  const bool changed = handler != prev_handler_ || (handler >= 0 && handler_unum != prev_unum_);
  if (changed && handler >= 0) ++teams_[handler].kickabled;
  // The kick is credited to the possession found after the previous step, since that player had
  // the ball when he kicked. Several kicks in one possession count once. This has to come before
  // the flag is cleared and prev_handler_ is replaced.
  if (kick_count > 0 && prev_handler_ >= 0 && !kick_counted_) {
    ++teams_[prev_handler_].kickabled_w_kick;
    kick_counted_ = true;
  }
  if (changed) kick_counted_ = false;
  // Cycles with player number 1 as the handler are left out.
  if (handler >= 0 && handler_unum != 1 && match.mode().kind == mode_play_on) ++teams_[handler].cycles_have_ball;
  prev_handler_ = handler;
  prev_unum_ = handler_unum;
  if (file_ != nullptr) std::fflush(file_);
}

void Ground_Truth::finish(const Match& match) {
  if (finished_) return;
  // Makes a second call do nothing and stops observe from adding rows after the end.
  finished_ = true;
  // A movement still open is closed first, because closing it changes the counters written below.
  if (move_.active) {
    if (move_.shot)
      end_shot(match, "other");
    else
      end_pass(match, "stopped_other", -1, 0);
  }
  const int now = match.time();
  for (int side = 0; side < 2; ++side) {
    gamelog::write_truth_team_counters(file_, now, side, teams_[side]);
    row(now, "counter", side, 0, nullptr, nullptr, -1, 0, "touches", teams_[side].touches, true);
  }
  for (int side = 0; side < 2; ++side)
    for (int unum = 1; unum <= kTeamSize; ++unum)
      gamelog::write_truth_player_counters(file_, now, side, unum, players_[side][unum - 1]);
  char score[32];
  std::snprintf(score, sizeof score, "%d-%d", match.score(0), match.score(1));
  // The last row has the final score as its detail, such as 2-1.
  row(now, "end", -1, 0, nullptr, nullptr, -1, 0, score, 0, false);
  if (file_ != nullptr) std::fflush(file_);
}

}  // namespace practice
