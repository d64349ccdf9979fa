// The referee of the practice match: set pieces, goals, the ball leaving
// the field, offside, the goalie's catch, half time and the end, with the
// words the simulator's referee says.
#include "practice_server/match.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace practice {

namespace {
// Decides when play stops and how it starts again, and puts each decision into the step's report.
// A judge either begins a set piece at once through start_set_piece or goes through stop_time,
// which keeps the next mode and ball spot in after_stop_ and after_stop_ball_ until
// end_stopped_time begins them. Offside takes two parts: watch_offside flags players, and
// judge_offside tests later who reaches the ball against those flags. All of them work on the same
// mode, ball and last kicker, so the order of the assignments matters.
double clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

// The modes that wait for a taker, and so the ones judge_clock may end with a dropped ball.
// Stopped modes such as a foul or a goal are not among them.
bool is_set_piece(Mode_Kind kind) {
  return kind == mode_kick_off || kind == mode_kick_in || kind == mode_free_kick || kind == mode_corner_kick ||
         kind == mode_goal_kick;
}

// A set piece nobody takes ends with a dropped ball after this many steps.
const int kDropBallSteps = 200;
}  // namespace

void Match::announce(const Play_Mode& mode, Step_Report* report) { report->words.push_back(play_mode_word(mode, score_)); }

// Needs ball_.pos already at the spot of the set piece, since the nearest player takes it. The
// search starts at 2, so the goalie takes only goal kicks; on equal distance the lower number
// wins.
int Match::choose_taker(const Play_Mode& mode) const {
  if (mode.kind == mode_kick_off) return 11;
  if (mode.kind == mode_goal_kick) return 1;
  int best = 2;
  double best_dist = 1e9;
  for (int unum = 2; unum <= kTeamSize; ++unum) {
    const double d = player(mode.side, unum).pos.dist(ball_.pos);
    if (d < best_dist) {
      best_dist = d;
      best = unum;
    }
  }
  return best;
}

void Match::kick_off_positions() {
  // Reads after_stop_, so a caller must store the coming kick-off there first. With anything else
  // stored, side 0 gets the kicker's places.
  const int kicker = after_stop_.kind == mode_kick_off ? after_stop_.side : 0;
  for (int side = 0; side < 2; ++side) {
    const double dir = attack_sign(side);
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      Player& p = at(side, unum);
      // Home places are kept as if attacking towards positive x; only x is mirrored for the other
      // side.
      p.pos = Vec2(p.home.x * dir, p.home.y);
      p.vel = Vec2();
      p.body = side == 0 ? 0.0 : 180.0;
      p.neck = 0.0;
      p.tackle_left = 0;
      p.foul_left = 0;
      p.dribbles_left = 0;
      p.hold_left = 0;
      p.point_left = 0;
      p.kick_cooldown = 0;
      p.chase_ban = 0;
      p.react_left = 0;
    }
    if (side == kicker) {
      at(side, 11).pos = Vec2(-0.4 * dir, 0.0);
      at(side, 10).pos = Vec2(-3.0 * dir, -6.0);
    }
  }
  ball_.pos = Vec2();
  ball_.vel = Vec2();
  ball_held_ = false;
}

void Match::clear_free_kick_circle() {
  const int side = other_side(mode_.side);
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    Player& p = at(side, unum);
    Vec2 away = p.pos - ball_.pos;
    if (away.length() >= kFreeKickDistance) continue;
    // A player standing on the ball gives no usable direction, so he is sent towards his own goal.
    if (away.length() < 0.01) away = Vec2(-attack_sign(side), 0.0);
    Vec2 to = ball_.pos + away.with_length(kFreeKickDistance + 0.05);
    if (std::fabs(to.x) > kPitchHalfLength || std::fabs(to.y) > kPitchHalfWidth) {
      // Off the field on that side: go round towards the own goal instead.
      to = ball_.pos + Vec2(-attack_sign(side), 0.0).with_length(kFreeKickDistance + 0.05);
    }
    p.pos = Vec2(clamp(to.x, -kPitchHalfLength, kPitchHalfLength), clamp(to.y, -kPitchHalfWidth, kPitchHalfWidth));
  }
}

// As the simulator: the goalie first, then the others by uniform number,
// each gets the lowest type not yet on his team's field (one of each
// type, the default type included); a player whose coach chose his type
// keeps it. Our coach hears "(change_player_type N T)" for each change.
void Match::assign_types_at_kick_off(Step_Report* report) {
  const int type_count = static_cast<int>(types_.size());
  for (int side = 0; side < 2; ++side) {
    std::vector<int> used(static_cast<size_t>(type_count), 0);
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      const Player& p = player(side, unum);
      // Chosen types are counted for the whole team first, so that a low number without a choice
      // cannot take a type that a later player's coach picked.
      if (p.type_chosen) ++used[static_cast<size_t>(p.type)];
    }
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      Player& p = at(side, unum);
      if (p.type_chosen && used[static_cast<size_t>(p.type)] <= 1) continue;
      // Of several players with the same chosen type only the last keeps it. If 3 and 5 both chose
      // type 4, the count is 2: player 3 lowers it to 1 and gets the lowest free type, then player
      // 5 finds 1 and stays. When no type is free, a player keeps the one he has.
      if (p.type_chosen) --used[static_cast<size_t>(p.type)];
      for (int type = 0; type < type_count; ++type) {
        if (used[static_cast<size_t>(type)] >= 1) continue;
        ++used[static_cast<size_t>(type)];
        if (p.type != type) {
          p.type = type;
          report->type_changes.push_back(Type_Change{side, unum, type});
        }
        break;
      }
    }
    // From now on every type on the field has been used once.
    for (int type = 0; type < kPlayerTypes; ++type) type_uses_[side][type] = 0;
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      const int type = player(side, unum).type;
      if (type >= 0 && type < kPlayerTypes) ++type_uses_[side][type];
    }
  }
}

// Starts play mode and ball together. The mode and the clamped ball go in first because
// choose_taker and clear_free_kick_circle read them.
void Match::start_set_piece(const Play_Mode& mode, Vec2 ball_pos, Step_Report* report) {
  mode_ = mode;
  mode_age_ = 0;
  ball_.pos = Vec2(clamp(ball_pos.x, -kPitchHalfLength, kPitchHalfLength),
                   clamp(ball_pos.y, -kPitchHalfWidth, kPitchHalfWidth));
  ball_.vel = Vec2();
  ball_held_ = false;
  offside_watch_ = false;
  taker_unum_ = choose_taker(mode);
  // At a kick-off the players already stand in their own places, so nobody is pushed away.
  if (mode.kind != mode_kick_off) clear_free_kick_circle();
  announce(mode_, report);
  if (mode.kind == mode_kick_off && !first_kick_off_done_) {
    // Types are dealt once a match; the kick-offs after goals and half time leave them alone.
    first_kick_off_done_ = true;
    assign_types_at_kick_off(report);
  }
}

// Leaves ball_.pos alone, so the ball stays where the caller put it while time stands still. The
// next mode is stored before the test of views, because with views of 0 or less the set piece
// begins inside this call and both modes are announced in the same step.
void Match::stop_time(const Play_Mode& mode, int views, const Play_Mode& next, Vec2 next_ball, Step_Report* report) {
  mode_ = mode;
  mode_age_ = 0;
  ball_.vel = Vec2();
  offside_watch_ = false;
  announce(mode_, report);
  after_stop_ = next;
  after_stop_ball_ = next_ball;
  stopped_left_ = views;
  if (views <= 0) {
    stopped_left_ = 0;
    end_stopped_time(report);
  }
}

// A tackle the referee calls a foul: the ball goes to where the tackler
// stood, time stands still, then the other side takes a free kick there.
// Now and then the tackler is booked.
void Match::call_foul(const Player& tackler, Step_Report* report) {
  report->foul = true;
  Player& t = at(tackler.side, tackler.unum);
  t.foul_left = 5;
  const double dir = attack_sign(tackler.side);
  Vec2 spot(clamp(tackler.pos.x, -kPitchHalfLength + 1.0, kPitchHalfLength - 1.0),
            clamp(tackler.pos.y, -kPitchHalfWidth + 1.0, kPitchHalfWidth - 1.0));
  // In the tackler's own penalty area the simulator would give a penalty
  // kick, which this match leaves out: the ball goes to the area's edge.
  if (in_penalty_area(tackler.side, spot)) spot.x = (-kPitchHalfLength + kPenaltyLength + 1.0) * dir;
  ball_.pos = spot;
  ball_.vel = Vec2();
  ball_held_ = false;
  last_kick_side_ = tackler.side;
  last_kick_unum_ = tackler.unum;
  stop_time(Play_Mode{mode_foul_charge, tackler.side}, config_.foul_views,
            Play_Mode{mode_free_kick, other_side(tackler.side)}, spot, report);
  // The random number is drawn only for a player without a card. Swapping the two tests would use
  // up more numbers and change the rest of the match for the same seed.
  if (t.card == 0 && random_.chance(0.08)) {
    t.card = 'y';
    report->card = true;
    char word[32];
    std::snprintf(word, sizeof word, "yellow_card_%c_%d", side_letter(tackler.side), tackler.unum);
    report->words.push_back(word);
  }
}

// The players must be placed before the set piece starts, because kick_off_positions also puts the
// ball on the centre spot.
void Match::end_stopped_time(Step_Report* report) {
  if (after_stop_.kind == mode_kick_off) kick_off_positions();
  start_set_piece(after_stop_, after_stop_ball_, report);
}

// Call it after the kicker is stored in last_kick_unum_, since he is never flagged. All x values
// are multiplied by dir, so larger means nearer the goal under attack for either side.
void Match::watch_offside(int side) {
  const double dir = attack_sign(side);
  const int other = other_side(side);
  double deepest = -100.0;
  double second = -100.0;
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    const double x = player(other, unum).pos.x * dir;
    if (x > deepest) {
      second = deepest;
      deepest = x;
    } else if (x > second) {
      second = x;
    }
  }
  const double ball_x = ball_.pos.x * dir;
  offside_watch_ = false;
  offside_side_ = side;
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    const double x = player(side, unum).pos.x * dir;
    // Being level is onside, as each test is strict. With opponents at 50, 40 and 30, second is
    // 40; with the ball at 20, a teammate at 42 is flagged and one at 40 is not.
    const bool flagged = unum != last_kick_unum_ && x > 0.0 && x > ball_x && x > second;
    offside_flags_[unum - 1] = flagged;
    if (flagged) offside_watch_ = true;
  }
}

void Match::judge_offside(Step_Report* report) {
  if (!offside_watch_) return;
  bool touched = false;
  for (int side = 0; side < 2; ++side) {
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      const Player& p = player(side, unum);
      if (!in_reach(p)) continue;
      if (side == offside_side_ && offside_flags_[unum - 1]) {
        report->offside = true;
        report->offside_side = side;
        report->offside_unum = unum;
        const Vec2 spot = p.pos;
        stop_time(Play_Mode{mode_offside, side}, config_.offside_views, Play_Mode{mode_free_kick, other_side(side)},
                  spot, report);
        return;
      }
      // The kicker still near his own ball does not end the watch; anyone else in reach does. It
      // ends only after the loop, so a flagged player in reach is called even when an opponent
      // reaches the ball too.
      if (side != offside_side_ || unum != last_kick_unum_) touched = true;
    }
  }
  if (touched) offside_watch_ = false;
}

// from is the ball's place before the move. Nothing happens while the ball is on or inside the
// lines.
void Match::judge_ball(const Vec2& from, Step_Report* report) {
  const Vec2 to = ball_.pos;
  const bool over_goal_line = std::fabs(to.x) > kPitchHalfLength;
  const bool over_side_line = std::fabs(to.y) > kPitchHalfWidth;
  if (!over_goal_line && !over_side_line) return;
  // Which line the ball crossed first.
  double t_goal = 2.0;
  // A crossing is a fraction of the move, so 2.0 means not crossed. A ball going from 2 before the
  // goal line to 2 past it has t_goal 0.5; from 3 before the side line to 1 past it, t_side is
  // 0.75, so it left over the goal line. A tie also goes to the goal line.
  double t_side = 2.0;
  const double line_x = to.x > 0.0 ? kPitchHalfLength : -kPitchHalfLength;
  const double line_y = to.y > 0.0 ? kPitchHalfWidth : -kPitchHalfWidth;
  if (over_goal_line) t_goal = to.x != from.x ? (line_x - from.x) / (to.x - from.x) : 0.0;
  if (over_side_line) t_side = to.y != from.y ? (line_y - from.y) / (to.y - from.y) : 0.0;
  ball_.vel = Vec2();
  offside_watch_ = false;
  report->out_pos = from + (to - from) * (t_goal <= t_side ? t_goal : t_side);
  // Before anyone has kicked, the ball counts as kicked by side 0.
  const int kicked_last = last_kick_side_ >= 0 ? last_kick_side_ : 0;
  if (t_goal <= t_side) {
    const double y = report->out_pos.y;
    const int defending = line_x > 0.0 ? 1 : 0;
    const int attacking = other_side(defending);
    if (std::fabs(y) < kGoalHalfWidth) {
      ++score_[attacking];
      report->goal = true;
      report->goal_side = attacking;
      // Rests the ball just behind the line for the goal views; the kick-off brings it back to the
      // centre.
      ball_.pos = Vec2(line_x + (line_x > 0.0 ? 1.0 : -1.0), y);
      stop_time(Play_Mode{mode_goal, attacking}, config_.goal_views, Play_Mode{mode_kick_off, defending}, Vec2(),
                report);
      return;
    }
    report->out = true;
    const double corner_y = y > 0.0 ? 1.0 : -1.0;
    // Off a defender it is a corner, otherwise a goal kick.
    if (kicked_last == defending) {
      start_set_piece(Play_Mode{mode_corner_kick, attacking},
                      Vec2(line_x - (line_x > 0.0 ? 1.0 : -1.0), corner_y * (kPitchHalfWidth - 1.0)), report);
    } else {
      start_set_piece(Play_Mode{mode_goal_kick, defending},
                      Vec2(line_x - (line_x > 0.0 ? kGoalAreaLength : -kGoalAreaLength), corner_y * kGoalAreaHalfWidth),
                      report);
    }
    return;
  }
  report->out = true;
  start_set_piece(Play_Mode{mode_kick_in, other_side(kicked_last)}, Vec2(report->out_pos.x, line_y), report);
}

void Match::judge_clock(Step_Report* report) {
  if (mode_.kind == mode_goalie_catch && mode_age_ >= 1) {
    mode_ = Play_Mode{mode_free_kick, mode_.side};
    mode_age_ = 0;
    // Set by hand instead of through start_set_piece, which would pick an outfield player and
    // clear ball_held_.
    taker_unum_ = 1;
    clear_free_kick_circle();
    announce(mode_, report);
  } else if (is_set_piece(mode_.kind) && stopped_left_ == 0 && mode_age_ > kDropBallSteps) {
    report->words.push_back("drop_ball");
    mode_ = Play_Mode{mode_play_on, 0};
    mode_age_ = 0;
    ball_held_ = false;
    announce(mode_, report);
  }
  if (half_ == 1 && config_.cycles >= 2 && time_ >= config_.cycles / 2 && time_ < config_.cycles) {
    // Set at once so that half time comes only once. With 6000 cycles it falls at time 3000; a
    // match of one cycle has none.
    half_ = 2;
    report->words.push_back("half_time");
    // Stored before kick_off_positions, which reads it to give side 1 the kicker's places.
    after_stop_ = Play_Mode{mode_kick_off, 1};
    kick_off_positions();
    stop_time(Play_Mode{mode_before_kick_off, 0}, config_.half_time_views, Play_Mode{mode_kick_off, 1}, Vec2(),
              report);
  } else if (time_ >= config_.cycles) {
    report->words.push_back("time_up");
    mode_ = Play_Mode{mode_time_over, 0};
    stopped_left_ = 0;
    announce(mode_, report);
    finished_ = true;
  }
}

}  // namespace practice
