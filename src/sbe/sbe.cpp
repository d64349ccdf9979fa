// The estimator of the behaviour statistics: the ball history and the kick
// and handler tests, shots, passes and dribbles, the possession counters, the
// pass log and the end-of-run report.
#include "sbe/sbe.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
const double kRadToDeg = 180.0 / 3.14159265358979323846;
// At or below this speed (metres per cycle) the ball counts as stopped.
const float kStoppedSpeed = 0.1f;
// Angular tolerance of the shot direction test, in degrees.
const float kShootTolerance = 6.0f;
// The untouched ball is followed for at most this many steps: far more than
// any real ball needs to slow to a stop, and a bound for values that are not
// numbers or a decay of 1 or more.
const int kMaxReachSteps = 1000;
// Passes opened after this cycle are not written to the pass log.
const int kLastLoggedCycle = 6000;

bool is_goal_event(int event) { return event == goal_l || event == goal_r; }
bool is_offside_event(int event) { return event == offside_l || event == offside_r; }
bool is_goalie_catch_event(int event) { return event == goalie_catch_ball_l || event == goalie_catch_ball_r; }

Team_Side other_side(Team_Side side) { return side == side_left ? side_right : side_left; }

// NaN is written "nan" whatever sign bit the division left on it.
float positive_nan(float value) { return std::isnan(value) ? std::fabs(value) : value; }

float ratio(int dividend, int divisor) {
  return positive_nan(static_cast<float>(dividend) / static_cast<float>(divisor));
}

float percent(int dividend, int divisor) {
  return positive_nan(static_cast<float>(dividend) / static_cast<float>(divisor) * 100.0f);
}
}  // namespace

void Ball_State::clear() {
  pos = TPoint();
  vel = TPoint();
  handler = handler_nobody;
  our_handler = 0;
  their_handler = 0;
  play_mode = before_kick_off;
  empty = true;
}

// ---- construction ----

TSBE::TSBE(TConfig* config, const TInfo* info, const int* cycle, const char* pass_log_path)
    : last_cycle(0),
      shoot_pending(false),
      shoot_goal(0),
      current_shoot(nullptr),
      pass_pending(false),
      current_pass(nullptr),
      kick_counted(false),
      history_head(0),
      log_file(nullptr),
      config_(config),
      info_(info),
      cycle_(cycle) {
  attach_team_records(our_players, their_players, kTeamEntries, config, info, cycle);
  if (pass_log_path == nullptr) return;
  pass_log_path_ = pass_log_path;
  log_file = open_pass_log(config_, pass_log_path);
}

TSBE::~TSBE() {
  if (log_file != nullptr) std::fclose(log_file);
}

void TSBE::close_log() { close_pass_log(config_, &log_file, pass_log_path_); }

// ---- ball history ----

Ball_State TSBE::get_ball_state(int k) const {
  if (k < 0 || k >= kBallHistorySize) return Ball_State();
  return entry(k);
}

// The ring turns back by one: the slot of the oldest entry becomes entry 0,
// taking the cycle of the entry before it until the update sets its own.
void TSBE::shift_back_ball_state() {
  const int previous_cycle = entry(0).cycle;
  history_head = (history_head + kBallHistorySize - 1) % kBallHistorySize;
  Ball_State& current = entry(0);
  current.clear();
  current.cycle = previous_cycle;
}

void TSBE::update_ball_state() {
  shift_back_ball_state();
  Ball_State& c = entry(0);
  c.pos = info_->ball.pos;
  c.vel = info_->ball.vel;
  c.play_mode = info_->play_mode;
  c.cycle = *cycle_;
  c.empty = false;
  // The lowest uniform within reach of each team; equality counts, and only
  // players seen in the latest view.
  const float reach = config_->kickable_area;
  int ours = 0;
  int theirs = 0;
  for (int i = 1; i <= 11 && ours == 0; ++i)
    if (info_->teammates[i].seen && info_->teammates[i].pos.dist(c.pos) <= reach) ours = i;
  for (int i = 1; i <= 11 && theirs == 0; ++i)
    if (info_->opponents[i].seen && info_->opponents[i].pos.dist(c.pos) <= reach) theirs = i;
  c.our_handler = ours;
  c.their_handler = theirs;
  if (ours != 0 && theirs != 0)
    c.handler = handler_both;
  else if (ours != 0)
    c.handler = handler_ours;
  else if (theirs != 0)
    c.handler = handler_theirs;
  else
    c.handler = handler_nobody;
}

bool TSBE::is_ball_kicked() const {
  const Ball_State& p = entry(1);
  const Ball_State& c = entry(0);
  const TPoint expected = p.vel * config_->ball_decay;
  const TPoint d = expected - c.vel;
  const float tolerance = expected.abs() * config_->ball_rand;
  return std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance;
}

bool TSBE::is_normal_change_of_ball_handler() const {
  const Ball_State& p = entry(1);
  const Ball_State& c = entry(0);
  if (p.handler != c.handler) return true;
  if (c.handler == handler_ours) return p.our_handler != c.our_handler;
  if (c.handler == handler_theirs) return p.their_handler != c.their_handler;
  return false;
}

// ---- shots ----

bool TSBE::is_pmode_ok_for_shoot() const { return entry(0).play_mode == play_on; }

// Our team attacks the goal at +x when it plays on the left. With both teams
// at the ball a ball moving towards the goal of its own half fits.
bool TSBE::is_not_an_own_goal() const {
  const int h = entry(1).handler;
  const float x = entry(0).pos.x;
  const float vx = entry(0).vel.x;
  const bool left = info_->side == side_left;
  switch (h) {
    case handler_ours:
      return left ? vx > 0.0f : vx < 0.0f;
    case handler_theirs:
      return left ? vx < 0.0f : vx > 0.0f;
    case handler_both:
      return (x > 0.0f && vx > 0.0f) || (x < 0.0f && vx < 0.0f);
    default:
      return false;
  }
}

// Follows the ball from entry 0 as the server moves an untouched ball.
int TSBE::can_ball_reach_goal_with_buffer(float lateral, float depth) const {
  TPoint p = entry(0).pos;
  TPoint v = entry(0).vel;
  const float half_length = config_->pitch_length / 2.0f;
  const float half_width = config_->pitch_width / 2.0f;
  const float mouth = config_->goal_width / 2.0f + lateral;
  for (int step = 0; step < kMaxReachSteps; ++step) {
    if (!(v.abs() > kStoppedSpeed)) return 0;  // also a velocity that is not a number
    p = p + v;
    v = v * config_->ball_decay;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    if (p.y <= -half_width || p.y >= half_width) return 0;
    const float t = std::fabs(static_cast<float>(static_cast<int>(p.y)));
    if (p.x <= -half_length + depth && t < mouth) return -1;
    if (p.x >= half_length - depth && t < mouth) return 1;
  }
  return 0;
}

// The goal mouth as seen from where the ball was kicked (entry 1), widened by
// the tolerance on each side; the ball's direction is that of entry 0.
bool TSBE::is_valid_shoot_direction(float tolerance, int goal) const {
  if (goal != 1 && goal != -1) return false;
  const TPoint k = entry(1).pos;
  const float d = static_cast<float>(entry(0).vel.ang() * kRadToDeg);
  const float x = goal * config_->pitch_length / 2.0f;
  const TPoint a(x, -config_->goal_width / 2.0f);
  const TPoint b(x, config_->goal_width / 2.0f);
  const float to_a = static_cast<float>(a.relative_ang(k) * kRadToDeg);
  const float to_b = static_cast<float>(b.relative_ang(k) * kRadToDeg);
  if (goal == 1) return is_between_2_angles(to_a - tolerance, to_b + tolerance, true, d);
  return is_between_2_angles(to_a + tolerance, to_b - tolerance, false, d);
}

void TSBE::log_shoot_analysing(bool, bool, bool, bool, bool, bool) {}

// The team that attacks the goal, at its handler of entry 1.
int TSBE::shooter_uniform_for(int goal) const {
  const Ball_State& p = entry(1);
  const bool left = info_->side == side_left;
  if (goal == 1) return left ? p.our_handler : p.their_handler;
  if (goal == -1) return left ? p.their_handler : p.our_handler;
  return 0;
}

void TSBE::save_shoot(int goal) {
  const int uniform = shooter_uniform_for(goal);
  if (uniform < 1 || uniform > 11) return;  // nobody of the attacking team had the ball
  const bool ours = (goal == 1) == (info_->side == side_left);
  Player_Info* shooter = ours ? &our_players[uniform] : &their_players[uniform];
  Shoot_Info* shot = shooter->add_shoot();
  shot->cycle = *cycle_;
  shot->set_shooter_uniform(uniform);
  shot->set_shooter(shooter);
  shot->set_start_point(entry(1).pos);
  shot->start_cycle = entry(1).cycle;
  shot->start_mode = entry(1).play_mode;
  current_shoot = shot;
  shoot_pending = true;
  shoot_goal = goal;
}

void TSBE::end_shoot() {
  shoot_pending = false;
  shoot_goal = 0;
}

void TSBE::add_dribble_of(Player_Info* sender, const Pass_Info& pass) {
  Dribble_Info* dribble = sender->add_dribble();
  dribble->cycle = *cycle_;
  dribble->start_cycle = pass.start_cycle;
  dribble->start_mode = pass.start_mode;
  dribble->set_dribbler_uniform(pass.get_sender_uniform());
  dribble->set_dribbler(sender);
  dribble->set_start_point(pass.get_start_point());
  dribble->set_end_point(entry(0).pos);
  stats_of(sender).add_dribble_count();
}

// The shooter gets a sent pass from the shot's start to where the receiver
// has the ball, counted for the shooter's team (as every pass is counted for
// its sender's); it is a success when the receiver is of that team. Back at
// the shooter himself it is a dribble. The shot itself is removed.
void TSBE::rewrite_shoot_as_pass(Team_Value receiver_team, int receiver) {
  Player_Info* shooter = current_shoot->get_shooter();
  Team_Info& team = stats_of(shooter);
  Pass_Info* pass = shooter->add_sent_pass();
  pass->set_sender_uniform(current_shoot->get_shooter_uniform());
  pass->set_receiver_uniform(receiver);
  pass->set_sender(shooter);
  pass->set_start_point(current_shoot->get_start_point());
  pass->start_cycle = current_shoot->start_cycle;
  pass->start_mode = current_shoot->start_mode;
  pass->set_end_point(entry(0).pos);
  pass->end_cycle = *cycle_;
  pass->outcome = receiver_team == our_team ? pass_to_ours : pass_to_theirs;
  const Team_Side receiver_side = receiver_team == our_team ? info_->side : other_side(info_->side);
  if (shooter->get_side2() == receiver_side && receiver == current_shoot->get_shooter_uniform()) {
    add_dribble_of(shooter, *pass);
    shooter->delete_sent_pass(pass);
  } else {
    team.add_pass_count();
    if (shooter->get_side2() == receiver_side) {
      shooter->add_success_pass()->copy_fields(*pass);
      team.add_success_pass_count();
    }
  }
  shooter->delete_shoot(current_shoot);
  current_shoot = nullptr;
  end_shoot();
}

// A shot taken for caught with no kick since (the ball went past the goalie)
// scored. Otherwise the scoring team's player who kicked the ball last gets a
// scored shot from where he had it (a pass of his under way becomes that
// shot). When the last kick was a player's of the other team only, it is an
// own goal: no shot, as the exact mode counts it.
void TSBE::credit_goal_without_shot(int event) {
  const bool left_scored = event == goal_l;
  const Team_Value scorer = left_scored == (info_->side == side_left) ? our_team : their_team;
  if (untouched_catch_ != nullptr && untouched_catch_->get_shooter()->get_side() == scorer) {
    Team_Info& team = stats_of(untouched_catch_->get_shooter());
    team.dec_caught_shoot();
    team.add_goaled_shoot_count();
    untouched_catch_->outcome = shoot_goaled;
    untouched_catch_->catcher_uniform = 0;
    untouched_catch_->set_end_point(entry(0).pos);
    untouched_catch_->end_cycle = *cycle_;
    untouched_catch_ = nullptr;
    return;
  }
  if (pass_pending && current_pass != nullptr && current_pass->get_sender()->get_side() == scorer) {
    // The kick that scored opened a pass: it is the shot.
    last_kick_.clear();
    last_kick_.pos = current_pass->get_start_point();
    last_kick_.cycle = current_pass->start_cycle;
    last_kick_.play_mode = current_pass->start_mode;
    (scorer == our_team ? last_kick_.our_handler : last_kick_.their_handler) = current_pass->get_sender_uniform();
    current_pass->get_sender()->delete_sent_pass(current_pass);
    current_pass = nullptr;
    pass_pending = false;
  }
  const int uniform = scorer == our_team ? last_kick_.our_handler : last_kick_.their_handler;
  if (uniform < 1 || uniform > 11) return;
  Player_Info* shooter = scorer == our_team ? &our_players[uniform] : &their_players[uniform];
  Shoot_Info* shot = shooter->add_shoot();
  shot->cycle = *cycle_;
  shot->set_shooter_uniform(uniform);
  shot->set_shooter(shooter);
  shot->set_start_point(last_kick_.pos);
  shot->start_cycle = last_kick_.cycle;
  shot->start_mode = last_kick_.play_mode;
  shot->outcome = shoot_goaled;
  shot->set_end_point(entry(0).pos);
  shot->end_cycle = *cycle_;
  stats_of(shooter).add_goaled_shoot_count();
}

// The first rule that matches decides.
bool TSBE::finish_incomplete_shoot(int) {
  if (!shoot_pending || current_shoot == nullptr) {
    if (is_goal_event(info_->referee_event) && entry(1).play_mode == play_on) credit_goal_without_shot(info_->referee_event);
    return false;
  }
  const Ball_State& c = entry(0);
  const int mode = info_->play_mode;
  const int event = info_->referee_event;
  Team_Info& shooter_team = stats_of(current_shoot->get_shooter());
  const bool our_goalie = c.handler == handler_ours && c.our_handler == info_->our_goalie;
  const bool their_goalie = c.handler == handler_theirs && c.their_handler == info_->their_goalie;

  int outcome = shoot_unresolved;
  if (is_goal_event(event)) {
    outcome = shoot_goaled;
    shooter_team.add_goaled_shoot_count();
  } else if (mode == goal_kick_l || mode == goal_kick_r) {
    outcome = shoot_missed;
  } else if (is_offside_event(event)) {
    outcome = shoot_offside;
  } else if (our_goalie || their_goalie) {
    outcome = shoot_caught;
    shooter_team.add_caught_shoot_count();
  }
  if (outcome != shoot_unresolved) {
    current_shoot->outcome = outcome;
    current_shoot->set_end_point(c.pos);
    current_shoot->end_cycle = *cycle_;
    if (outcome == shoot_caught) {
      untouched_catch_ = current_shoot;
      current_shoot->catcher_team = our_goalie ? our_team : their_team;
      current_shoot->catcher_uniform = our_goalie ? c.our_handler : c.their_handler;
    }
    end_shoot();
    return false;
  }

  if (c.handler == handler_ours || c.handler == handler_theirs) {
    if (!is_ball_kicked()) return false;
    if (c.handler == handler_ours)
      rewrite_shoot_as_pass(our_team, c.our_handler);
    else
      rewrite_shoot_as_pass(their_team, c.their_handler);
    return true;
  }
  // The ball kicked away at once by the player who had it in the previous
  // view: he played it as much as one who keeps it at his feet.
  const Ball_State& p = entry(1);
  if (c.handler == handler_nobody && (p.handler == handler_ours || p.handler == handler_theirs) && is_ball_kicked()) {
    if (p.handler == handler_ours)
      rewrite_shoot_as_pass(our_team, p.our_handler);
    else
      rewrite_shoot_as_pass(their_team, p.their_handler);
    return true;
  }
  if ((c.handler == handler_both || (c.handler == handler_nobody && p.handler == handler_both)) && is_ball_kicked()) {
    current_shoot->get_shooter()->delete_shoot(current_shoot);
    current_shoot = nullptr;
    end_shoot();
  }
  return false;
}

// ---- passes ----

void TSBE::save_pass() {
  const Ball_State& p = entry(1);
  Player_Info* sender = nullptr;
  if (p.handler == handler_ours && p.our_handler >= 1 && p.our_handler <= 11)
    sender = &our_players[p.our_handler];
  else if (p.handler == handler_theirs && p.their_handler >= 1 && p.their_handler <= 11)
    sender = &their_players[p.their_handler];
  if (sender == nullptr) return;
  Pass_Info* pass = sender->add_sent_pass();
  pass->set_sender_uniform(sender->get_uniform());
  pass->set_sender(sender);
  pass->set_start_point(p.pos);
  pass->start_cycle = p.cycle;
  pass->start_mode = p.play_mode;
  current_pass = pass;
  pass_pending = true;
}

/* Pass log line: the cycle before the pass was opened (the last one with the
 * ball at the kicker's feet), a blank, 1 when it reached another player of
 * our team, else 0. Sample: "1202 1". */
void TSBE::write_pass_line(int pass_cycle, bool success) {
  if (log_file == nullptr || *cycle_ == 0) return;
  if (pass_cycle < 0 || pass_cycle > kLastLoggedCycle) return;
  write_pass_log_line(config_, &log_file, pass_log_path_, pass_cycle - 1, success);
}

void TSBE::finish_incomplete_pass(bool became_pass) {
  if (!pass_pending || current_pass == nullptr) return;
  const Ball_State& c = entry(0);
  const int mode = info_->play_mode;
  const int event = info_->referee_event;
  Pass_Info* pass = current_pass;
  Player_Info* sender = pass->get_sender();
  Team_Info& team = stats_of(sender);
  const bool single = c.handler == handler_ours || c.handler == handler_theirs;

  if (!became_pass && single && mode == play_on) {
    // The ball arrived at a player.
    pass->set_end_point(c.pos);
    pass->end_cycle = *cycle_;
    pass_pending = false;
    const Team_Value receiver_team = c.handler == handler_ours ? our_team : their_team;
    const int receiver = receiver_team == our_team ? c.our_handler : c.their_handler;
    pass->set_receiver_uniform(receiver);
    team.add_pass_count();
    config_->rlog("Pass received from uniform...", pass->get_sender_uniform());
    if (sender->get_side() != receiver_team) {
      // Intercepted; the outcome names the team that got the ball.
      pass->outcome = receiver_team == our_team ? pass_to_ours : pass_to_theirs;
      if (sender->get_side() == our_team) write_pass_line(pass->cycle, false);
    } else if (pass->get_sender_uniform() == receiver) {
      // Back at the sender: a dribble, not a pass.
      Dribble_Info* dribble = sender->add_dribble();
      dribble->cycle = *cycle_;
      dribble->start_cycle = pass->start_cycle;
      dribble->start_mode = pass->start_mode;
      dribble->set_dribbler_uniform(pass->get_sender_uniform());
      dribble->set_dribbler(sender);
      dribble->set_start_point(pass->get_start_point());
      dribble->set_end_point(pass->get_end_point());
      team.add_dribble_count();
      team.dec_pass();
      sender->delete_sent_pass(pass);
      current_pass = nullptr;
    } else {
      pass->outcome = receiver_team == our_team ? pass_to_ours : pass_to_theirs;
      sender->add_success_pass()->copy_fields(*pass);
      team.add_success_pass_count();
      if (receiver_team == our_team)
        write_pass_line(pass->cycle, true);
      else
        config_->rlog("pass received by opponent uniform:", receiver);
    }
  } else if (mode != play_on) {
    // Play stopped.
    pass->set_end_point(c.pos);
    pass->end_cycle = *cycle_;
    pass_pending = false;
    if (is_offside_event(event))
      pass->outcome = pass_offside;
    else if (is_goalie_catch_event(event))
      pass->outcome = pass_caught;
    else
      pass->outcome = pass_stopped;
    team.add_pass_count();
  } else if (c.handler == handler_both) {
    // Contested: withdrawn, whichever team sent it.
    const int pass_cycle = pass->cycle;
    sender->delete_sent_pass(pass);
    current_pass = nullptr;
    pass_pending = false;
    write_pass_line(pass_cycle, false);
  }
}

// ---- the per-cycle update ----

void TSBE::update_behavior_model() {
  if (last_cycle == *cycle_ && *cycle_ != 0) return;
  last_cycle = *cycle_;
  update_ball_state();

  const bool kicked = is_ball_kicked();
  const bool changed = is_normal_change_of_ball_handler();
  const bool pmode = is_pmode_ok_for_shoot();
  const bool not_own = is_not_an_own_goal();
  // The ball's path is followed only when the other tests leave a shot
  // possible: they depend on nothing but the history, so the outcome is the
  // same, and most cycles skip the walk.
  int goal = 0;
  bool direction = false;
  if (kicked && changed && pmode && not_own) {
    goal = can_ball_reach_goal_with_buffer(config_->pitch_width / 2.0f, config_->goal_area_length);
    direction = is_valid_shoot_direction(kShootTolerance, goal);
  }
  const bool reach = goal == 1 || goal == -1;
  log_shoot_analysing(kicked, changed, reach, pmode, direction, not_own);

  const bool became_pass = finish_incomplete_shoot(shoot_goal);
  // A kick that would be a shot of a team none of whose players had the ball
  // is no shot: nobody could be credited with it.
  const bool shot = kicked && changed && reach && pmode && direction && not_own && shooter_uniform_for(goal) != 0;
  if (shot)
    save_shoot(goal);
  else if (kicked && changed && pmode && !shoot_pending)
    save_pass();
  finish_incomplete_pass(became_pass);

  const Ball_State& c = entry(0);
  const Ball_State& p = entry(1);
  // Who kicked: the player at the ball before the kick, else the one at it
  // now (the ball came and went within one step).
  if (kicked && p.handler != handler_nobody)
    last_kick_ = p;
  else if (kicked && c.handler != handler_nobody)
    last_kick_ = c;
  if (kicked && untouched_catch_ != nullptr && untouched_catch_->end_cycle != *cycle_) untouched_catch_ = nullptr;
  if (changed && c.handler == handler_ours)
    our_stats.add_kickabled();
  else if (changed && c.handler == handler_theirs)
    their_stats.add_kickabled();

  if (kicked && (p.handler == handler_ours || p.handler == handler_theirs) && !kick_counted) {
    (p.handler == handler_ours ? our_stats : their_stats).add_kickabled_w_kick();
    kick_counted = true;
  }
  if (changed) kick_counted = false;

  if (info_->play_mode == play_on) {
    if (c.handler == handler_ours && c.our_handler != info_->our_goalie) our_stats.add_cycles_have_ball(*cycle_);
    if (c.handler == handler_theirs && c.their_handler != info_->their_goalie)
      their_stats.add_cycles_have_ball(*cycle_);
  }
  our_stats.note_score(info_->our_score, *cycle_);
  their_stats.note_score(info_->their_score, *cycle_);
}

// ---- the report ----

float TSBE::percent_success_pass(const Team_Info& team) {
  return percent(team.success_pass_count(), team.pass_count());
}

float TSBE::percent_dribble(const Team_Info& team) { return percent(team.dribble_count(), team.kickabled_w_kick()); }

float TSBE::percent_kickable_detection(const Team_Info& team) {
  return percent(team.kickabled_w_kick(), team.kickabled());
}

float TSBE::average_cycles_hold_ball(const Team_Info& team) {
  return ratio(team.cycles_have_ball(), team.kickabled_w_kick());
}

namespace {
struct Counter_Line {
  const char* text;
  int (Team_Info::*value)() const;
};

const Counter_Line kCounterLines[] = {
    {"  Pass count:", &Team_Info::pass_count},
    {"  Success_pass_count:", &Team_Info::success_pass_count},
    {"  Caught shoot count:", &Team_Info::caught_shoot_count},
    {"  goaled shoot count:", &Team_Info::goaled_shoot_count},
    {"  dribble count:", &Team_Info::dribble_count},
    {"  kickabled:", &Team_Info::kickabled},
    {"  kickabled_w_kick:", &Team_Info::kickabled_w_kick},
    {"  cycles have ball:", &Team_Info::cycles_have_ball},
};

typedef float (*Figure)(const Team_Info&);
const Figure kFigures[] = {&TSBE::percent_success_pass, &TSBE::percent_dribble, &TSBE::percent_kickable_detection,
                           &TSBE::average_cycles_hold_ball};
// The labels of the figures: 31 characters for our team, 30 for theirs.
const char* const kOurFigureTexts[] = {"Percent of success pass       :", "Percent of dribble            :",
                                       "Percent of kickable detection :", "Average cycles hold ball      :"};
const char* const kTheirFigureTexts[] = {"Percent of success pass      :", "Percent of dribble           :",
                                         "Percent of kickable detection:", "Average cycles hold ball     :"};
}  // namespace

void log_statistics_report(TConfig* config, const Team_Info& ours, const Team_Info& theirs, bool flag) {
  config->rlog("Logging SBE information...", flag);
  config->rlog("Teammates:", flag);
  for (const Counter_Line& line : kCounterLines) config->rlog(line.text, (ours.*line.value)(), flag);
  for (int i = 0; i < 4; ++i) config->rlog(kOurFigureTexts[i], kFigures[i](ours), flag);
  config->rlog("---------------------------------", flag);
  config->rlog("Opponents:", flag);
  for (const Counter_Line& line : kCounterLines) config->rlog(line.text, (theirs.*line.value)(), flag);
  for (int i = 0; i < 4; ++i) config->rlog(kTheirFigureTexts[i], kFigures[i](theirs), flag);
}

void TSBE::log_report(bool flag) { log_statistics_report(config_, our_stats, their_stats, flag); }
