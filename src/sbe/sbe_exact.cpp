// The exact estimator: each view's touches (a kick flag with the ball in
// that player's own kickable area, the onset of a tackle with the ball in
// his tackle area, a goalie's catch the referee announced), the movements
// between touches and possession.
#include "sbe/sbe_exact.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "geometry/field.h"

namespace {
// Positions are printed to 6 significant digits (1e-4 m on the pitch): a
// player this much beyond his kickable area may still have had the ball.
const float kReachMargin = 0.0002f;
// The ball of a foul's free kick lies where the fouler stood.
const float kFoulSpotMargin = 0.01f;
// The ball's velocity is printed to 6 significant digits.
const float kVelocityMargin = 1e-4f;
// Passes opened after this cycle are not written to the pass log.
const int kLastLoggedCycle = 6000;
const double kDegToRad = 3.14159265358979323846 / 180.0;
// The strongest kick command the server takes (its maxpower).
const float kMaxKickPower = 100.0f;
// Printed numbers and the server's caps: a push this much beyond the
// strongest kick is still taken as the kick's.
const float kPushMargin = 0.01f;

bool is_offside_event(int event) { return event == offside_l || event == offside_r; }
}  // namespace

TSBE_Exact::TSBE_Exact(TConfig* config, const TInfo* info, const int* cycle, const char* pass_log_path)
    : config_(config), info_(info), cycle_(cycle) {
  attach_team_records(our_players, their_players, kTeamEntries, config, info, cycle);
  if (pass_log_path == nullptr) return;
  pass_log_path_ = pass_log_path;
  log_file = open_pass_log(config_, pass_log_path);
}

TSBE_Exact::~TSBE_Exact() {
  if (log_file != nullptr) std::fclose(log_file);
}

void TSBE_Exact::close_log() { close_pass_log(config_, &log_file, pass_log_path_); }

Team_Side TSBE_Exact::side_of(Team_Value team) const {
  if (team == our_team) return info_->side;
  return info_->side == side_left ? side_right : side_left;
}

// ---- player types ----

int TSBE_Exact::player_type_of(Team_Value team, int unum) const {
  if (unum < 1 || unum > 11) return -1;
  const World_Player_Info& w = world(team, unum);
  if (team == our_team && w.player_type >= 0 && w.player_type < info_->player_type_count) return w.player_type;
  if (w.goalie && w.type_changes == 0) return 0;
  return types_ != nullptr ? types_->type_of(team, unum) : -1;
}

float TSBE_Exact::widest_kickable_area() const {
  const Server_Param_Info& sp = info_->server_params;
  float widest = 0.0f;
  for (int t = 0; t < info_->player_type_count; ++t) {
    const Player_Type_Info& type = info_->player_types[t];
    if (!type.known) continue;
    const float area = type.kickable_area(sp.ball_size);
    if (area > widest) widest = area;
  }
  if (widest > 0.0f) return widest;
  return sp.player_size + sp.kickable_margin + config_->kickable_margin_delta_max + sp.ball_size;
}

float TSBE_Exact::kickable_area_of(Team_Value team, int unum) const {
  const int type = player_type_of(team, unum);
  if (type >= 0 && type < info_->player_type_count && info_->player_types[type].known) {
    return info_->player_types[type].kickable_area(info_->server_params.ball_size);
  }
  if (type == 0 && info_->player_type_count == 0) {
    return info_->server_params.kickable_area();
  }
  return widest_kickable_area();
}

void TSBE_Exact::work_out_areas() {
  if (widest_types_ != info_->player_type_count) {
    widest_types_ = info_->player_type_count;
    widest_ = widest_kickable_area();
  }
  const float ball = info_->server_params.ball_size;
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11; ++unum) {
      const int type = player_type_of(static_cast<Team_Value>(team), unum);
      float area = widest_;
      if (type >= 0 && type < info_->player_type_count && info_->player_types[type].known)
        area = info_->player_types[type].kickable_area(ball);
      else if (type == 0 && info_->player_type_count == 0)
        area = kickable_area_of(static_cast<Team_Value>(team), unum);
      areas_[team][unum] = area;
    }
  }
}

// ---- touches ----

// The ball's velocity is not what the untouched ball would have: the
// previous velocity decayed, with the server's noise of up to ball_rand of
// the speed in each component.
bool TSBE_Exact::ball_changed() const {
  const Server_Param_Info& sp = info_->server_params;
  const TPoint expected = prev_ball_vel_ * sp.ball_decay;
  const TPoint d = info_->ball.vel - expected;
  const float tolerance = expected.abs() * sp.ball_rand + kVelocityMargin;
  return std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance;
}

// ball in the area a tackle reaches from player: up to tackle_dist in
// front of him (tackle_back_dist behind) and tackle_width to each side, in
// the direction his body had.
bool TSBE_Exact::within_tackle_reach(TPoint player, float body_angle, TPoint ball) const {
  const Server_Param_Info& sp = info_->server_params;
  const TPoint rel = ball - player;
  const double a = -static_cast<double>(body_angle) * kDegToRad;
  const float c = static_cast<float>(std::cos(a));
  const float s = static_cast<float>(std::sin(a));
  const float x = rel.x * c - rel.y * s;
  const float y = rel.x * s + rel.y * c;
  const float reach = x > 0.0f ? sp.tackle_dist : sp.tackle_back_dist;
  return std::fabs(x) <= reach + kReachMargin && std::fabs(y) <= sp.tackle_width + kReachMargin;
}

namespace {
bool listed(const Exact_Step& step, Team_Value team, int unum) {
  for (int i = 0; i < step.touch_count; ++i)
    if (step.touches[i].team == team && step.touches[i].unum == unum) return true;
  return false;
}

void add_touch(Exact_Step* step, Team_Value team, int unum, int kind) {
  if (step->touch_count >= kMaxTouches || listed(*step, team, unum)) return;
  Touch& touch = step->touches[step->touch_count++];
  touch.team = team;
  touch.unum = unum;
  touch.kind = kind;
}

void remove_touch(Exact_Step* step, Team_Value team, int unum) {
  int kept = 0;
  for (int i = 0; i < step->touch_count; ++i) {
    const Touch& t = step->touches[i];
    if (t.team != team || t.unum != unum) step->touches[kept++] = t;
  }
  step->touch_count = kept;
}

Team_Value opponents_of(Team_Value team) { return team == our_team ? their_team : our_team; }
}  // namespace

int TSBE_Exact::nearest_tackler(const Exact_Step& step, Team_Value team) const {
  int best = 0;
  float best_distance = 0.0f;
  for (int unum = 1; unum <= 11; ++unum) {
    if (!step.prev_seen[team][unum] || !step.seen[team][unum]) continue;
    const TPoint pos = step.prev_pos[team][unum];
    const float d = pos.dist(step.prev_ball_pos);
    if (best != 0 && d >= best_distance) continue;
    if (!within_tackle_reach(pos, step.prev_body[team][unum], step.prev_ball_pos)) continue;
    best = unum;
    best_distance = d;
  }
  return best;
}

// Kicks: the kick flag with the ball of the previous view in his own
// kickable area (the server then always moves the ball, if only by less
// than its noise: a kick command reaches the ball exactly when it is
// within that area; in the modes that forbid kicks no touch counts, see
// resolve). Tackles, which may fail: a tackle flag that was not there
// before, with the ball in his tackle area and changed beyond the noise.
// A foul tackle leaves the tackler without a flag (he does not lie); the
// flag " f" goes to the opponents at the ball he charged, so its onset
// names a tackle of the nearest of their opponents who reached the ball.
// When the charged player kicked in that step his kick flag hid the foul
// flag until the next view: add_late_fouls gives the tackle to that step.
void TSBE_Exact::find_touches(Exact_Step* step) {
  if (!have_previous_) return;
  const bool changed = ball_changed();
  const int event = info_->referee_event;
  const bool foul_called =
      prev_mode_ == play_on && info_->play_mode != play_on && (event == foul_l || event == foul_r);
  // The team that fouled, when the referee called a foul in this step.
  const Team_Value fouling = (event == foul_l) == (info_->side == side_left) ? our_team : their_team;
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11; ++unum) {
      const Team_Value t = static_cast<Team_Value>(team);
      const World_Player_Info& w = world(t, unum);
      const Exact_Player_State& s = players_[team][unum];
      if (!w.seen || !s.seen) continue;
      if (w.kick_flag && s.pos.dist(prev_ball_pos_) <= areas_[team][unum] + kReachMargin) {
        add_touch(step, t, unum, touch_kick);
        // In the step of a called foul the charged team's kick reached the
        // ball only when it came before the foul: then the kicker is the
        // one charged, and his foul flag shows in the next view. A kick
        // after the foul missed (play had stopped).
        if (foul_called && t != fouling) step->foul_kicks[team] |= 1u << unum;
      }
      else if (changed && w.tackle_flag && !s.tackle_flag && within_tackle_reach(s.pos, s.body_angle, prev_ball_pos_))
        add_touch(step, t, unum, touch_tackle);
    }
  }
  // The onset of a foul flag: the foul was in this step when the ball
  // changed in play and nobody else touched it; else, when he kicked in the
  // step before, his kick flag hid the foul flag then. A foul the referee
  // called in this step names its tackler by the ball's spot (below).
  const bool changed_in_play = changed && info_->play_mode == play_on;
  const int flagged = step->touch_count;
  for (int team = 0; team < 2 && !foul_called; ++team) {
    for (int unum = 1; unum <= 11; ++unum) {
      const Team_Value t = static_cast<Team_Value>(team);
      const Exact_Player_State& s = players_[team][unum];
      if (!world(t, unum).foul_flag || s.foul_flag) continue;
      // A tackle flag of an opponent in this step shows the foul already.
      bool shown = false;
      for (int i = 0; i < step->touch_count; ++i)
        shown = shown || (step->touches[i].team != t && step->touches[i].kind == touch_tackle);
      if (shown) continue;
      if (s.kick_flag && !(changed_in_play && flagged == 0)) {
        step->late_fouls[team] |= 1u << unum;
        continue;
      }
      // The ball changed in this step with nobody's flag: the foul tackle
      // of this step, or a second tackle of a fouler who charged him in
      // the step before (a foul does not lay the fouler down) when the
      // ball then moved more than his own kick could move it.
      if (s.kick_flag && !kick_explains_push(steps_[current_], t, unum)) step->late_fouls[team] |= 1u << unum;
      if (!changed) continue;
      const int tackler = nearest_tackler(*step, opponents_of(t));
      if (tackler != 0) add_touch(step, opponents_of(t), tackler, touch_tackle);
    }
  }
  // A foul the referee calls: the server puts the ball for the free kick
  // where the fouler stood (outside the penalty area when he was in it:
  // the nearest of his team in tackle reach is taken then).
  if (foul_called) {
    const Team_Value team = fouling;
    int fouler = 0;
    for (int unum = 1; unum <= 11 && fouler == 0; ++unum) {
      const TPoint pos = step->prev_pos[team][unum];
      if (step->prev_seen[team][unum] && pos.dist(info_->ball.pos) <= kFoulSpotMargin &&
          within_tackle_reach(pos, step->prev_body[team][unum], prev_ball_pos_))
        fouler = unum;
    }
    if (fouler == 0) fouler = nearest_tackler(*step, team);
    if (fouler != 0) add_touch(step, team, fouler, touch_tackle);
  }
  if (info_->catch_announcements != prev_catches_) {
    const Team_Value team = info_->last_catch_side == info_->side ? our_team : their_team;
    const int goalie = team == our_team ? info_->our_goalie : info_->their_goalie;
    if (goalie >= 1 && goalie <= 11) add_touch(step, team, goalie, touch_catch);
  }
}

// Whether the kick of team's unum alone could have given the ball the push
// it got in step: at most his type's kick power rate at full power, less
// for a ball off his body's direction or farther from him, with the kick's
// noise (up to twice his kick_rand) and the ball's own. An unknown type is
// given the strongest kick of all types.
bool TSBE_Exact::kick_explains_push(const Exact_Step& step, Team_Value team, int unum) const {
  if (!step.valid || !step.prev_seen[team][unum]) return true;
  const Server_Param_Info& sp = info_->server_params;
  float rate = 0.0f, margin = 0.0f, noise = 0.0f, size = sp.player_size;
  const int type = player_type_of(team, unum);
  if (type >= 0 && type < info_->player_type_count && info_->player_types[type].known) {
    const Player_Type_Info& pt = info_->player_types[type];
    rate = pt.kick_power_rate;
    margin = pt.kickable_margin;
    noise = pt.kick_rand;
    size = pt.player_size;
  } else {
    for (int i = 0; i < info_->player_type_count; ++i) {
      const Player_Type_Info& pt = info_->player_types[i];
      if (!pt.known) continue;
      rate = std::max(rate, pt.kick_power_rate);
      margin = std::max(margin, pt.kickable_margin);
      noise = std::max(noise, pt.kick_rand);
      size = std::max(size, pt.player_size);
    }
  }
  if (rate <= 0.0f || margin <= 0.0f || !(sp.ball_decay > 0.0f)) return true;
  const TPoint rel = step.prev_ball_pos - step.prev_pos[team][unum];
  const float gap = std::max(0.0f, rel.abs() - size - sp.ball_size);
  double dir = std::fabs(std::atan2(static_cast<double>(rel.y), static_cast<double>(rel.x)) / kDegToRad -
                         static_cast<double>(step.prev_body[team][unum]));
  dir = std::fmod(dir, 360.0);
  if (dir > 180.0) dir = 360.0 - dir;
  const float strongest =
      kMaxKickPower * rate * static_cast<float>(1.0 - 0.25 * dir / 180.0 - 0.25 * gap / margin);
  const TPoint before = step.ball_vel * (1.0f / sp.ball_decay);
  const TPoint push = before - step.prev_ball_vel;
  const float tolerance = std::max(0.0f, strongest) + 2.0f * noise * 1.4143f +
                          2.0f * sp.ball_rand * before.abs() + kPushMargin;
  return push.abs() <= tolerance;
}

// The foul flags of step that a kick flag hid in the view before: the foul
// tackle was made in pending's step, beside the charged player's kick.
void TSBE_Exact::add_late_fouls(const Exact_Step& step, Exact_Step* pending) {
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11; ++unum) {
      if ((pending->foul_kicks[team] & (1u << unum)) != 0) {
        const Team_Value t = static_cast<Team_Value>(team);
        if (!(world(t, unum).foul_flag && !players_[team][unum].foul_flag)) remove_touch(pending, t, unum);
      }
      if ((step.late_fouls[team] & (1u << unum)) == 0) continue;
      const Team_Value tackler_team = opponents_of(static_cast<Team_Value>(team));
      const int tackler = nearest_tackler(*pending, tackler_team);
      if (tackler != 0) add_touch(pending, tackler_team, tackler, touch_tackle);
    }
  }
}

void TSBE_Exact::fill_step(Exact_Step* step) {
  step->valid = true;
  step->cycle = *cycle_;
  step->prev_cycle = prev_cycle_;
  step->mode = info_->play_mode;
  step->prev_mode = prev_mode_;
  step->referee_event = info_->referee_event;
  step->prev_referee_event = info_->prev_referee_event;
  step->our_goal = have_previous_ && info_->our_score != prev_our_score_;
  step->their_goal = have_previous_ && info_->their_score != prev_their_score_;
  step->ball_pos = info_->ball.pos;
  step->ball_vel = info_->ball.vel;
  step->prev_ball_pos = prev_ball_pos_;
  step->prev_ball_vel = prev_ball_vel_;
  step->touch_count = 0;
  for (int team = 0; team < 2; ++team) {
    step->late_fouls[team] = 0;
    step->foul_kicks[team] = 0;
    unsigned kicks = 0;
    for (int unum = 1; unum <= 11; ++unum) {
      const World_Player_Info& w = world(static_cast<Team_Value>(team), unum);
      const Exact_Player_State& s = players_[team][unum];
      step->seen[team][unum] = w.seen;
      step->pos[team][unum] = w.pos;
      step->prev_seen[team][unum] = s.seen;
      step->prev_pos[team][unum] = s.pos;
      step->prev_body[team][unum] = s.body_angle;
      if (w.seen && w.kick_flag) kicks |= 1u << unum;
    }
    step->kick_flags[team] = kicks;
  }
  find_touches(step);
}

// ---- shots ----

int TSBE_Exact::attacked_goal(Team_Value team) const { return side_of(team) == side_left ? 1 : -1; }

// The goal (+1 / -1) whose goal area the untouched ball (moved on as the
// server moves it, without its noise) reaches before it stops (0.1 m a
// step) or leaves the field over a side line; 0 none.
int TSBE_Exact::goal_area_reached(TPoint pos, TPoint vel) const {
  return field::ball_reaches_goal_area(pitch(), pos.x, pos.y, vel.x, vel.y);
}

// A shot: the ball after the touch heads, as seen from where it was played,
// between the posts of the goal the team attacks (widened by 6 degrees on
// each side), away from its own goal, and its untouched path reaches that
// goal's area.
bool TSBE_Exact::is_shot(const Exact_Step& step, Team_Value team) const {
  const int goal = attacked_goal(team);
  const double vx = step.ball_vel.x;
  if (goal == 1 ? !(vx > 0.0) : !(vx < 0.0)) return false;
  if (goal_area_reached(step.ball_pos, step.ball_vel) != goal) return false;
  return field::heads_between_posts(pitch(), step.prev_ball_pos.x, step.prev_ball_pos.y, vx, step.ball_vel.y, goal);
}

field::Pitch TSBE_Exact::pitch() const {
  const Server_Param_Info& sp = info_->server_params;
  field::Pitch p;
  p.half_length = sp.pitch_length / 2.0;
  p.half_width = sp.pitch_width / 2.0;
  p.goal_half_width = sp.goal_width / 2.0;
  p.ball_decay = sp.ball_decay;
  return p;
}

// ---- movements ----

void TSBE_Exact::start_movement(const Exact_Step& step, const Touch& touch) {
  movement.active = true;
  movement.team = touch.team;
  movement.unum = touch.unum;
  movement.start_cycle = step.prev_cycle;
  movement.start_mode = step.prev_mode;
  movement.start = step.prev_ball_pos;
  movement.shot = is_shot(step, touch.team);
  movement.left_reach = false;
}

/* Pass log line, as the classic estimator writes it: the cycle of the view
 * with the ball last at the kicker's feet, a blank, 1 when the pass reached
 * another player of our team, else 0. Sample: "1202 1". */
void TSBE_Exact::write_pass_line(const Exact_Step& step, int start_cycle, bool success) {
  if (log_file == nullptr || step.cycle == 0) return;
  if (start_cycle < 0 || start_cycle > kLastLoggedCycle) return;
  write_pass_log_line(config_, &log_file, pass_log_path_, start_cycle, success);
}

// outcome is a Pass_Outcome; the receiver only for a pass that reached a
// player (pass_to_ours / pass_to_theirs).
void TSBE_Exact::end_pass(const Exact_Step& step, int outcome, Team_Value receiver_team, int receiver) {
  movement.active = false;
  Player_Info* sender = record_of(movement.team, movement.unum);
  Team_Info& team = stats_of(movement.team);
  Pass_Info* pass = sender->add_sent_pass();
  pass->set_sender_uniform(movement.unum);
  pass->set_sender(sender);
  pass->set_start_point(movement.start);
  pass->start_cycle = movement.start_cycle;
  pass->start_mode = movement.start_mode;
  pass->set_end_point(step.ball_pos);
  pass->end_cycle = step.cycle;
  pass->outcome = outcome;
  team.add_pass_count();
  if (outcome == pass_to_ours || outcome == pass_to_theirs) {
    pass->set_receiver_uniform(receiver);
    if (receiver_team == movement.team) {
      sender->add_success_pass()->copy_fields(*pass);
      team.add_success_pass_count();
    }
    if (movement.team == our_team) write_pass_line(step, movement.start_cycle, receiver_team == our_team);
  }
}

void TSBE_Exact::end_shot(const Exact_Step& step, int outcome, Team_Value other_team_value, int other) {
  movement.active = false;
  Player_Info* shooter = record_of(movement.team, movement.unum);
  Team_Info& team = stats_of(movement.team);
  Shoot_Info* shot = shooter->add_shoot();
  shot->cycle = step.cycle;
  shot->set_shooter_uniform(movement.unum);
  shot->set_shooter(shooter);
  shot->set_start_point(movement.start);
  shot->start_cycle = movement.start_cycle;
  shot->start_mode = movement.start_mode;
  shot->outcome = outcome;
  shot->set_end_point(step.ball_pos);
  shot->end_cycle = step.cycle;
  if (outcome == shoot_caught || outcome == shoot_blocked) {
    shot->catcher_team = other_team_value;
    shot->catcher_uniform = other;
  }
  if (outcome == shoot_goaled) team.add_goaled_shoot_count();
  if (outcome == shoot_caught) team.add_caught_shoot_count();
}

void TSBE_Exact::end_dribble(const Exact_Step& step) {
  movement.active = false;
  Player_Info* dribbler = record_of(movement.team, movement.unum);
  Dribble_Info* dribble = dribbler->add_dribble();
  dribble->cycle = step.cycle;
  dribble->start_cycle = movement.start_cycle;
  dribble->start_mode = movement.start_mode;
  dribble->set_dribbler_uniform(movement.unum);
  dribble->set_dribbler(dribbler);
  dribble->set_start_point(movement.start);
  dribble->set_end_point(step.ball_pos);
  stats_of(movement.team).add_dribble_count();
}

// The next touch ends the movement: by players of both teams, contested
// (withdrawn, as a shot too);
// a pass by the catch of an opposing goalie, caught; by a teammate, a
// completed pass; by an opponent, an interception; by the kicker himself
// after the ball left him, a dribble, and without leaving him the same
// possession goes on. A shot ends caught by any touch of the opposing
// goalie, blocked by any other player, or as a dribble.
void TSBE_Exact::resolve_touches(const Exact_Step& step) {
  bool ours = false;
  bool theirs = false;
  bool kicker = false;
  const Touch* first = nullptr;  // the first player other than the kicker
  for (int i = 0; i < step.touch_count; ++i) {
    const Touch& t = step.touches[i];
    (t.team == our_team ? ours : theirs) = true;
    if (t.team == movement.team && t.unum == movement.unum) {
      kicker = true;
      continue;
    }
    if (first == nullptr) first = &t;
  }
  if (ours && theirs) {
    // Contested: the movement is withdrawn, shot or pass.
    movement.active = false;
    if (!movement.shot && movement.team == our_team) write_pass_line(step, movement.start_cycle, false);
    return;
  }
  if (first != nullptr) {
    const bool mate = first->team == movement.team;
    const int goalie = first->team == our_team ? info_->our_goalie : info_->their_goalie;
    if (movement.shot)
      end_shot(step, !mate && first->unum == goalie ? shoot_caught : shoot_blocked, first->team, first->unum);
    else if (!mate && first->kind == touch_catch)
      end_pass(step, pass_caught, first->team, first->unum);
    else
      end_pass(step, first->team == our_team ? pass_to_ours : pass_to_theirs, first->team, first->unum);
    return;
  }
  if (kicker && movement.left_reach) end_dribble(step);
}

// Play stopped with a movement under way: a shot scores (a goal of the
// kicker's team), is offside, missed (the ball out) or stopped; a pass
// ends as stopped (offside for an offside call).
void TSBE_Exact::resolve_stoppage(const Exact_Step& step) {
  const int mode = step.mode;
  const bool offside = is_offside_event(step.referee_event) || is_offside_event(step.prev_referee_event);
  if (step.our_goal || step.their_goal) {
    const Team_Value scorer = step.our_goal ? our_team : their_team;
    if (movement.shot)
      end_shot(step, scorer == movement.team ? shoot_goaled : shoot_stopped, movement.team, 0);
    else
      end_pass(step, pass_stopped, movement.team, 0);
    return;
  }
  const bool out = mode == goal_kick_l || mode == goal_kick_r || mode == corner_kick_l || mode == corner_kick_r ||
                   mode == kick_in_l || mode == kick_in_r;
  if (movement.shot)
    end_shot(step, offside ? shoot_offside : out ? shoot_missed : shoot_stopped, movement.team, 0);
  else
    end_pass(step, offside ? pass_offside : pass_stopped, movement.team, 0);
}

// ---- possession ----

void TSBE_Exact::update_possession(const Exact_Step& step) {
  int lowest[2] = {0, 0};
  const TPoint ball = info_->ball.pos;
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11 && lowest[team] == 0; ++unum) {
      const World_Player_Info& w = world(static_cast<Team_Value>(team), unum);
      if (!w.seen) continue;
      const TPoint d = w.pos - ball;
      const float area = areas_[team][unum];
      if (d.x * d.x + d.y * d.y <= area * area) lowest[team] = unum;
    }
  }
  int now = handler_nobody;
  if (lowest[0] != 0 && lowest[1] != 0)
    now = handler_both;
  else if (lowest[0] != 0)
    now = handler_ours;
  else if (lowest[1] != 0)
    now = handler_theirs;
  const bool changed = now != handler || (now == handler_ours && lowest[0] != our_handler) ||
                       (now == handler_theirs && lowest[1] != their_handler);
  if (changed && now == handler_ours) our_stats.add_kickabled();
  if (changed && now == handler_theirs) their_stats.add_kickabled();
  if ((handler == handler_ours || handler == handler_theirs) && !kick_counted) {
    for (int i = 0; i < step.touch_count; ++i) {
      if (step.touches[i].team == static_cast<Team_Value>(handler)) {
        stats_of(step.touches[i].team).add_kickabled_w_kick();
        kick_counted = true;
        break;
      }
    }
  }
  if (changed) kick_counted = false;
  handler = now;
  our_handler = lowest[0];
  their_handler = lowest[1];
  if (info_->play_mode == play_on) {
    if (now == handler_ours && our_handler != info_->our_goalie) our_stats.add_cycles_have_ball(*cycle_);
    if (now == handler_theirs && their_handler != info_->their_goalie) their_stats.add_cycles_have_ball(*cycle_);
  }
  our_stats.note_score(info_->our_score, *cycle_);
  their_stats.note_score(info_->their_score, *cycle_);
}

// ---- the per-view update ----

void TSBE_Exact::remember_view() {
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11; ++unum) {
      const World_Player_Info& w = world(static_cast<Team_Value>(team), unum);
      Exact_Player_State& s = players_[team][unum];
      s.seen = w.seen;
      s.pos = w.pos;
      s.body_angle = w.body_angle;
      s.kick_flag = w.kick_flag;
      s.tackle_flag = w.tackle_flag;
      s.foul_flag = w.foul_flag;
    }
  }
  prev_ball_pos_ = info_->ball.pos;
  prev_ball_vel_ = info_->ball.vel;
  prev_mode_ = info_->play_mode;
  prev_cycle_ = *cycle_;
  prev_our_score_ = info_->our_score;
  prev_their_score_ = info_->their_score;
  prev_catches_ = info_->catch_announcements;
  have_previous_ = true;
}

// A touch counts when it was made in play or put the ball in play (the
// kick of a set play, after which the server lets play go on).
void TSBE_Exact::resolve(const Exact_Step& step) {
  const bool play_on_now = step.mode == play_on;
  const bool in_play = play_on_now || step.prev_mode == play_on;
  if (step.touch_count > 0 && in_play) {
    if (movement.active) resolve_touches(step);
    if (step.touch_count == 1 && step.touches[0].kind != touch_catch) start_movement(step, step.touches[0]);
  }
  if (!movement.active) return;
  if (!play_on_now) {
    resolve_stoppage(step);
    return;
  }
  // Whether the ball has left the kicker, from the view of his touch on.
  const int team = movement.team;
  const int unum = movement.unum;
  if (!step.seen[team][unum] || step.pos[team][unum].dist(step.ball_pos) > areas_[team][unum])
    movement.left_reach = true;
}

void TSBE_Exact::update_behavior_model() {
  ++views;
  last_cycle = *cycle_;
  work_out_areas();
  const int next = 1 - current_;
  Exact_Step& pending = steps_[current_];
  Exact_Step& step = steps_[next];
  fill_step(&step);
  if (pending.valid) {
    add_late_fouls(step, &pending);
    resolve(pending);
    pending.valid = false;
  }
  current_ = next;
  update_possession(step);
  remember_view();
}

void TSBE_Exact::finish() {
  Exact_Step& pending = steps_[current_];
  if (!pending.valid) return;
  resolve(pending);
  pending.valid = false;
}

void TSBE_Exact::log_report(bool flag) {
  finish();
  log_statistics_report(config_, our_stats, their_stats, flag);
}
