// The practice match: state, the order of one simulation step, the words
// of the play modes, and the trainer's commands.
#include "practice_server/match.h"

#include <cstdio>
#include <cstring>

namespace practice {

namespace {
// One row per play mode: its word, and whether a side letter follows.
struct Mode_Word {
  Mode_Kind kind;
  const char* stem;
  bool sided;
};
// Read both ways: play_mode_word() prints from it and trainer_play_mode() parses with it. A kind
// without a row prints as "play_on" and cannot be named by the trainer.
const Mode_Word kModeWords[] = {
    {mode_before_kick_off, "before_kick_off", false},
    {mode_play_on, "play_on", false},
    {mode_kick_off, "kick_off", true},
    {mode_kick_in, "kick_in", true},
    {mode_free_kick, "free_kick", true},
    {mode_corner_kick, "corner_kick", true},
    {mode_goal_kick, "goal_kick", true},
    {mode_goalie_catch, "goalie_catch_ball", true},
    {mode_goal, "goal", true},
    {mode_offside, "offside", true},
    {mode_foul_charge, "foul_charge", true},
    {mode_time_over, "time_over", false},
};

// The share of tackles on a player at the ball that the referee calls a
// foul.
const double kFoulShare = 0.85;

// The fewest and the most steps a keeper stands before he moves to a shot.
const int kKeeperReactionLeast = 5;
const int kKeeperReactionMost = 12;

// Where each uniform stands at a kick-off, in the left team's frame.
const Vec2 kKickOffPlaces[kTeamSize] = {
    {-50.0, 0.0},   {-35.0, -20.0}, {-36.0, -7.0}, {-36.0, 7.0}, {-35.0, 20.0}, {-20.0, -20.0},
    {-22.0, -6.0},  {-22.0, 6.0},   {-20.0, 20.0}, {-9.5, -5.0}, {-9.5, 5.0},
};
}  // namespace

// Sides and numbers such as catch_side and tackle_unum keep their old values, so read them only
// while the matching flag is true.
void Step_Report::clear() {
  words.clear();
  kick = Kick_Record();
  second_kick = Kick_Record();
  tackled = false;
  foul = false;
  card = false;
  caught = false;
  out = false;
  goal = false;
  offside = false;
  stopped_views = false;
  says.clear();
  type_changes.clear();
}

// The score is read for mode_goal alone: side 0 with score[0] at 2 gives "goal_l_2", so the goal
// must be counted before the word is made.
std::string play_mode_word(const Play_Mode& mode, const int score[2]) {
  for (const Mode_Word& w : kModeWords) {
    if (w.kind != mode.kind) continue;
    char text[64];
    if (mode.kind == mode_goal)
      std::snprintf(text, sizeof text, "%s_%c_%d", w.stem, side_letter(mode.side), score[mode.side]);
    else if (w.sided)
      std::snprintf(text, sizeof text, "%s_%c", w.stem, side_letter(mode.side));
    else
      std::snprintf(text, sizeof text, "%s", w.stem);
    return text;
  }
  return "play_on";
}

// The word need not end in a zero byte, because its length is compared first. For "kick_in_r" the
// stem has 7 characters and the size is 9, so the letter at index 8 gives side 1. On false, out is
// left untouched.
bool trainer_play_mode(const char* word, size_t size, Play_Mode* out) {
  for (const Mode_Word& w : kModeWords) {
    // A goal's word carries a score, and change_mode() refuses that mode as well.
    if (w.kind == mode_goal) continue;
    const size_t stem = std::strlen(w.stem);
    if (!w.sided) {
      if (size == stem && std::strncmp(word, w.stem, stem) == 0) {
        *out = Play_Mode{w.kind, 0};
        return true;
      }
      continue;
    }
    if (size == stem + 2 && std::strncmp(word, w.stem, stem) == 0 && word[stem] == '_' &&
        (word[stem + 1] == 'l' || word[stem + 1] == 'r')) {
      *out = Play_Mode{w.kind, word[stem + 1] == 'l' ? 0 : 1};
      return true;
    }
  }
  return false;
}

// Multiplying by attack_sign() mirrors x so that one test serves both sides; y needs no mirroring,
// as the area is symmetrical. The area reaches 2.0 behind the goal line.
bool in_penalty_area(int side, const Vec2& pos) {
  const double x = pos.x * attack_sign(side);  // own goal at -52.5 in this frame
  return x <= -kPitchHalfLength + kPenaltyLength && x >= -kPitchHalfLength - 2.0 &&
         pos.y > -kPenaltyHalfWidth && pos.y < kPenaltyHalfWidth;
}

Match::Match(const Match_Config& config)
    : config_(config), random_(config.seed), types_(make_player_types(config.seed)) {
  for (int side = 0; side < 2; ++side) {
    for (int unum = 1; unum <= kTeamSize; ++unum) {
      Player& p = at(side, unum);
      p.side = side;
      p.unum = unum;
      p.goalie = unum == 1;
      p.home = kKickOffPlaces[unum - 1];
    }
  }
  mode_ = Play_Mode{mode_before_kick_off, 0};
  // At least one stopped step is needed: step() calls end_stopped_time() when this counter falls
  // to zero, and a start at 0 would go straight to the running branch.
  stopped_left_ = config_.wait_views > 1 ? config_.wait_views : 1;
  after_stop_ = Play_Mode{mode_kick_off, 0};
  after_stop_ball_ = Vec2();
  kick_off_positions();
}

// Matches the whole name, not a prefix, and returns -1 for an unknown one. If both teams bear the
// same name, side 0 is found.
int Match::side_of(const char* name, size_t size) const {
  for (int side = 0; side < 2; ++side) {
    const std::string& n = config_.team_names[side];
    if (n.size() == size && std::strncmp(n.c_str(), name, size) == 0) return side;
  }
  return -1;
}

// The order matters: wishes are gathered, queued commands override them, a catch or tackle comes
// before the kicks, then everything moves, and the referee judges the new positions last. After
// time_over the report comes back empty.
void Match::step(Step_Report* report) {
  report->clear();
  if (finished_) return;
  for (int side = 0; side < 2; ++side) {
    for (Player& p : players_[side]) {
      p.kicked = false;
      if (p.foul_left > 0) --p.foul_left;
    }
  }
  if (stopped_left_ > 0) {
    // Time stands still; the players wait, a tackler still lies.
    report->stopped_views = true;
    for (int side = 0; side < 2; ++side) {
      for (Player& p : players_[side]) {
        // The kick_cooldown, chase_ban, hold_left and react_left countdowns pause in this branch.
        if (p.tackle_left > 0) --p.tackle_left;
      }
    }
    chatter(report);
    // With the counter at 3, the third stopped step ends the pause and the next step is the first
    // to reach the code below.
    if (--stopped_left_ == 0) end_stopped_time(report);
    return;
  }
  ++mode_age_;

  std::vector<Kick_Wish> wishes;
  Vec2 targets[2][kTeamSize];
  bool moves[2][kTeamSize];
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      // A player without a decision keeps moves false, and move_player() then gets a null target.
      targets[side][i] = players_[side][i].pos;
      moves[side][i] = false;
    }
  }
  int catch_side = -1;
  int tackle_side = -1;
  int tackle_unum = 0;
  if (config_.scripted)
    decide(&wishes, targets, moves, &catch_side, &tackle_side, &tackle_unum);
  else
    decide_still(&wishes);
  // A queued kick replaces what the players wanted, including a planned catch or tackle, for one
  // step. Stopped steps return before this point.
  if (queued_kick_) {
    wishes.assign(1, Kick_Wish{queued_side_, queued_unum_, queued_vel_, queued_intent_, 0});
    catch_side = -1;
    tackle_side = -1;
    queued_kick_ = false;
  }
  // Handled after the kick, so a tackle queued for the same step wins. The flag stays set until
  // the tackle branch has read it as forced.
  if (queued_tackle_) {
    wishes.clear();
    catch_side = -1;
    tackle_side = queued_side_;
    tackle_unum = queued_unum_;
  }

  // Saved before a catch or foul can change mode_; apply_kicks() and the referee need to know
  // which mode the kick was taken from.
  const Mode_Kind mode_before = mode_.kind;
  const Vec2 from = ball_.pos;
  if (catch_side >= 0) {
    Player& g = at(catch_side, 1);
    ball_held_ = true;
    ball_.vel = Vec2();
    ball_.pos = g.pos + Vec2(0.5 * attack_sign(catch_side), 0.0);
    last_kick_side_ = catch_side;
    last_kick_unum_ = 1;
    offside_watch_ = false;
    report->caught = true;
    report->catch_side = catch_side;
    report->catch_unum = 1;
    mode_ = Play_Mode{mode_goalie_catch, catch_side};
    mode_age_ = 0;
    taker_unum_ = 1;
    announce(mode_, report);
  } else if (tackle_side >= 0) {
    Player& t = at(tackle_side, tackle_unum);
    // The movement loop below already counts this step, so 9 are left when the step ends.
    t.tackle_left = 10;
    report->tackled = true;
    report->tackle_side = tackle_side;
    report->tackle_unum = tackle_unum;
    moves[tackle_side][tackle_unum - 1] = false;
    // A tackle on a player at the ball is often a foul; the referee sees
    // half of them.
    const bool forced = queued_tackle_;
    queued_tackle_ = false;
    bool foul_called = false;
    if (forced)
      foul_called = queued_foul_;
    else if (possession_side() == other_side(tackle_side))
      foul_called = random_.chance(kFoulShare);
    if (foul_called) {
      call_foul(t, report);
    } else if (forced || random_.chance(0.6)) {
      const double angle = (tackle_side == 0 ? 0.0 : 180.0) + random_.uniform(-50.0, 50.0);
      wishes.assign(1, Kick_Wish{tackle_side, tackle_unum, Vec2::polar(random_.uniform(1.0, 1.8), angle), "tackle", 0});
    } else {
      wishes.clear();
    }
  }
  if (mode_.kind != mode_foul_charge && catch_side < 0) apply_kicks(wishes, report, mode_before);
  // Once somebody has touched the ball, those who wished to kick stand still for the step. If they
  // all missed, they keep their moves.
  for (const Kick_Wish& w : wishes) {
    if (report->kick.happened || report->second_kick.happened) moves[w.side][w.unum - 1] = false;
  }

  // Everything moves.
  if (!ball_held_ && mode_.kind != mode_foul_charge) {
    if (report->kick.happened)
      move_ball(&ball_, params_);  // the kick drew the step's noise
    else
      roll_ball(&ball_, params_, &random_);
  }
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      Player& p = players_[side][i];
      const Vec2 before = p.pos;
      move_player(&p.pos, &p.vel, moves[side][i] ? &targets[side][i] : nullptr, params_);
      const Vec2 stepped = p.pos - before;
      const Vec2 to_ball = ball_.pos - p.pos;
      // Below this length the body keeps its old angle, so a tiny drift does not turn the player.
      if (stepped.length() > 0.05) p.body = stepped.angle_deg();
      // The neck is the ball's direction relative to the body, wrapped to half a turn and then cut
      // to 90 degrees either way. Ball at 170 and body at -150 give 320, which wraps to -40.
      double neck = to_ball.angle_deg() - p.body;
      while (neck > 180.0) neck -= 360.0;
      while (neck < -180.0) neck += 360.0;
      p.neck = neck > 90.0 ? 90.0 : (neck < -90.0 ? -90.0 : neck);
      if (p.tackle_left > 0) --p.tackle_left;
      if (p.kick_cooldown > 0) --p.kick_cooldown;
      if (p.chase_ban > 0) --p.chase_ban;
      if (p.hold_left > 0) --p.hold_left;
      if (p.react_left > 0) --p.react_left;
    }
  }
  // Done after the players have moved, so a held ball stays with the keeper and does not lag one
  // step behind him.
  if (ball_held_ && (mode_.kind == mode_goalie_catch || mode_.kind == mode_free_kick)) {
    const Player& g = at(mode_.side, 1);
    ball_.pos = g.pos + Vec2(0.5 * attack_sign(mode_.side), 0.0);
  }
  update_pointing(possession_side());
  if (mode_.kind != mode_foul_charge) ++time_;

  // The referee.
  if (report->kick.happened && mode_before != mode_play_on) {
    mode_ = Play_Mode{mode_play_on, 0};
    mode_age_ = 0;
    announce(mode_, report);
  }
  if (mode_.kind == mode_play_on) {
    judge_offside(report);
    // Checked again because judge_offside() may have changed the mode, and one step should not be
    // judged twice.
    if (mode_.kind == mode_play_on) judge_ball(from, report);
  }
  if (mode_.kind != mode_foul_charge) judge_clock(report);
  chatter(report);
}

// The step's kicks: at most one player of each team touches the ball (the
// wishes of one team are one player's). Both kicks act on the same ball.
void Match::apply_kicks(const std::vector<Kick_Wish>& wishes, Step_Report* report, Mode_Kind mode_before) {
  const Kick_Wish* chosen[2] = {nullptr, nullptr};
  for (const Kick_Wish& w : wishes) {
    // Should one team hand in two wishes, the later replaces the earlier half of the time.
    if (chosen[w.side] == nullptr || random_.chance(0.5)) chosen[w.side] = &w;
  }
  // The coin decides whose touch fills report->kick and who counts as last to play the ball when
  // both teams reach it. With a wish from one team only, that team goes first.
  int first = random_.chance(0.5) ? 0 : 1;
  if (chosen[first] == nullptr) first = other_side(first);
  if (chosen[first] == nullptr) return;
  bool touched = false;
  const Vec2 start = ball_.pos;
  Vec2 accel_sum;
  Kick_Record* records[2] = {&report->kick, &report->second_kick};
  int n = 0;
  for (int k = 0; k < 2; ++k) {
    const Kick_Wish* w = chosen[k == 0 ? first : other_side(first)];
    if (w == nullptr) continue;
    Player& kp = at(w->side, w->unum);
    const Player_Type& type = types_[static_cast<size_t>(kp.type)];
    const bool tackle = std::strcmp(w->intent, "tackle") == 0;
    const double distance = kp.pos.dist(ball_.pos);
    kp.kicked = true;
    // Out of reach: the player still counts as having kicked, but gets no cooldown and fills no
    // record.
    if (distance > (tackle ? params_.tackle_dist : type.kickable_area())) continue;  // missed the ball
    const double effect = tackle ? 1.0 : kick_effect(distance, type.kickable_margin, params_);
    Vec2 wanted = accel_for(ball_, w->wanted_vel);
    // An effect of zero would make the cap zero and the division below meaningless, so 1.0 takes
    // its place.
    const double cap = params_.ball_accel_max * (effect > 0.0 ? effect : 1.0);
    const double share = wanted.length() / cap;
    const double noise = kick_noise_bound(tackle ? type.kick_rand * params_.tackle_rand_factor : type.kick_rand, share,
                                          distance, type.kickable_margin, ball_.vel.length(), params_);
    // The kick is tried on a copy and only its acceleration is kept, so the second kicker works
    // from the same ball as the first.
    Ball trial = ball_;
    const Kick_Result r = kick_ball(&trial, wanted, effect, params_, &random_, noise);
    accel_sum += r.accel;
    kp.kicked = true;
    const bool dribble = std::strcmp(w->intent, "dribble") == 0 || std::strcmp(w->intent, "trap") == 0 ||
                         std::strcmp(w->intent, "hold") == 0;
    // step() counts these down later in the same step, so 1 or 4 steps remain when it ends. Close
    // control thus allows a new touch sooner, and no chase ban.
    kp.kick_cooldown = dribble ? 2 : 5;
    kp.chase_ban = dribble ? 0 : 6;
    // A shot takes the keeper a moment to read.
    if (std::strcmp(w->intent, "shoot") == 0)
      at(other_side(w->side), 1).react_left =
          kKeeperReactionLeast + random_.below(kKeeperReactionMost - kKeeperReactionLeast + 1);
    last_kick_side_ = w->side;
    last_kick_unum_ = w->unum;
    touched = true;
    // Filled in order of touches, so if the first team misses, the other team's kick still lands
    // in report->kick.
    Kick_Record& rec = *records[n++];
    rec.happened = true;
    rec.side = w->side;
    rec.unum = w->unum;
    rec.ball_pos = start;
    rec.intent = w->intent;
    rec.target_unum = w->target_unum;
  }
  if (!touched) return;
  // A shot is remembered only if nobody else touched the ball; otherwise an older shot is
  // forgotten here.
  shot_side_ = n == 1 && std::strcmp(records[0]->intent, "shoot") == 0 ? records[0]->side : -1;
  // The accelerations add up on the one ball; then the step's noise.
  Ball result = ball_;
  Vec2 clean = result.vel + accel_sum;
  const double bound = params_.ball_rand * clean.length();
  Vec2 noise;
  if (bound > 0.0) noise = Vec2::polar(random_.uniform(0.0, bound), random_.uniform(-180.0, 180.0));
  result.vel = clean + noise;
  // Limited after the noise is added, so noise cannot lift the ball above its top speed.
  if (result.vel.length() > params_.ball_speed_max) result.vel = result.vel.with_length(params_.ball_speed_max);
  ball_.vel = result.vel;
  // Both records carry the ball's final velocity, not each player's share of it.
  for (int k = 0; k < n; ++k) records[k]->vel = ball_.vel;
  if (n == 2) {
    // Players of both teams kicked: nobody played it last on his own.
    last_kick_side_ = report->second_kick.side;
    last_kick_unum_ = report->second_kick.unum;
  }
  ball_held_ = false;
  // Offside is watched after kicks in open play and from free kicks; a kick from another mode,
  // such as a kick-in or corner, ends the watch.
  if (mode_before == mode_play_on || mode_before == mode_free_kick)
    watch_offside(last_kick_side_);
  else
    offside_watch_ = false;
}

// Letting go of a held ball is needed here, or the next running step could put it back beside the
// keeper. The play mode is not changed.
void Match::place_ball(Vec2 pos, Vec2 vel) {
  ball_.pos = pos;
  ball_.vel = vel;
  ball_held_ = false;
}

bool Match::place_player(int side, int unum, Vec2 pos, double body, Vec2 vel) {
  if (side < 0 || side > 1 || unum < 1 || unum > kTeamSize) return false;
  Player& p = at(side, unum);
  p.pos = pos;
  p.body = body;
  p.vel = vel;
  return true;
}

// The local report exists to catch what announce() writes; its first word goes back to the caller.
// The refused kinds return false and leave word untouched.
bool Match::change_mode(const Play_Mode& mode, std::string* word) {
  Step_Report report;
  report.clear();
  ball_held_ = false;
  switch (mode.kind) {
    case mode_play_on:
      stopped_left_ = 0;
      mode_ = mode;
      mode_age_ = 0;
      announce(mode_, &report);
      break;
    case mode_before_kick_off:
      kick_off_positions();
      stop_time(mode, config_.half_time_views, Play_Mode{mode_kick_off, 0}, Vec2(), &report);
      break;
    case mode_time_over:
      mode_ = mode;
      finished_ = true;
      announce(mode_, &report);
      break;
    case mode_offside:
      // The mode names the offending side, so the free kick goes to the other one: offside by side
      // 0 leads to a free kick for side 1 at the ball's place.
      stop_time(mode, config_.offside_views, Play_Mode{mode_free_kick, other_side(mode.side)}, ball_.pos, &report);
      break;
    case mode_foul_charge:
      stop_time(mode, config_.foul_views, Play_Mode{mode_free_kick, other_side(mode.side)}, ball_.pos, &report);
      break;
    case mode_goalie_catch:
      mode_ = mode;
      mode_age_ = 0;
      taker_unum_ = 1;
      // The ball's position is not set here; a running step brings it to the keeper after the
      // players have moved.
      ball_held_ = true;
      ball_.vel = Vec2();
      announce(mode_, &report);
      break;
    case mode_goal:
    case mode_kind_count:
      return false;
    default:
      stopped_left_ = 0;
      start_set_piece(mode, ball_.pos, &report);
      break;
  }
  *word = report.words.empty() ? std::string() : report.words.front();
  return true;
}

// Takes effect in a later step(). The numbers are not checked here and are used there as indices,
// so side must be 0 or 1 and unum 1 to kTeamSize. queue_kick() writes the same side and number
// fields.
void Match::queue_tackle(int side, int unum, bool foul) {
  queued_tackle_ = true;
  queued_foul_ = foul;
  queued_side_ = side;
  queued_unum_ = unum;
}

// Only the intent pointer is kept, and it travels on into the step's report, so the text must
// outlive both; a string literal does. The word matters: "shoot", "dribble", "trap", "hold" and
// "tackle" are treated specially by apply_kicks().
void Match::queue_kick(int side, int unum, Vec2 vel, const char* intent) {
  queued_kick_ = true;
  queued_side_ = side;
  queued_unum_ = unum;
  queued_vel_ = vel;
  queued_intent_ = intent;
}

bool Match::set_player_type(int side, int unum, int type) {
  if (side < 0 || side > 1 || unum < 1 || unum > kTeamSize || type < 0 || type >= static_cast<int>(types_.size()))
    return false;
  Player& p = at(side, unum);
  p.type = type;
  p.type_chosen = true;
  // Choices made at time 0 are free. The bound on type keeps the index inside the table of uses
  // even if types_ is longer.
  if (time_ > 0 && type < kPlayerTypes) ++type_uses_[side][type];
  return true;
}

// Until the first kick-off is done, a type counts only if it was set through set_player_type(), so
// untouched defaults block nothing. except_unum leaves out one player, such as the one being
// changed.
bool Match::type_in_use(int side, int type, int except_unum) const {
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    const Player& p = player(side, unum);
    if (unum != except_unum && (p.type_chosen || first_kick_off_done_) && p.type == type) return true;
  }
  return false;
}

int Match::type_uses(int side, int type) const {
  if (side < 0 || side > 1 || type < 0 || type >= kPlayerTypes) return 0;
  return type_uses_[side][type];
}

}  // namespace practice
