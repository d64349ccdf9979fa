// The practice match: state, the order of one simulation step, the words
// of the play modes, and the trainer's commands.
#include "match.h"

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
    {mode_time_over, "time_over", false},
};

// Where each uniform stands at a kick-off, in the left team's frame.
const Vec2 kKickOffPlaces[kTeamSize] = {
    {-50.0, 0.0},   {-35.0, -20.0}, {-36.0, -7.0}, {-36.0, 7.0}, {-35.0, 20.0}, {-20.0, -20.0},
    {-22.0, -6.0},  {-22.0, 6.0},   {-20.0, 20.0}, {-9.5, -5.0}, {-9.5, 5.0},
};
}  // namespace

void Step_Report::clear() {
  words.clear();
  kick = Kick_Record();
  caught = false;
  out = false;
  goal = false;
  offside = false;
  stopped_views = false;
  says.clear();
  type_changes.clear();
}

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

bool trainer_play_mode(const char* word, size_t size, Play_Mode* out) {
  for (const Mode_Word& w : kModeWords) {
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

bool in_penalty_area(int side, const Vec2& pos) {
  const double x = pos.x * attack_sign(side);  // own goal at -52.5 in this frame
  return x <= -kPitchHalfLength + kPenaltyLength && x >= -kPitchHalfLength - 2.0 &&
         pos.y > -kPenaltyHalfWidth && pos.y < kPenaltyHalfWidth;
}

Match::Match(const Match_Config& config) : config_(config), random_(config.seed) {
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
  stopped_left_ = config_.wait_views > 1 ? config_.wait_views : 1;
  after_stop_ = Play_Mode{mode_kick_off, 0};
  after_stop_ball_ = Vec2();
  kick_off_positions();
}

int Match::side_of(const char* name, size_t size) const {
  for (int side = 0; side < 2; ++side) {
    const std::string& n = config_.team_names[side];
    if (n.size() == size && std::strncmp(n.c_str(), name, size) == 0) return side;
  }
  return -1;
}

void Match::step(Step_Report* report) {
  report->clear();
  if (finished_) return;
  if (stopped_left_ > 0) {
    // Time stands still; the players wait.
    report->stopped_views = true;
    chatter(report);
    if (--stopped_left_ == 0) end_stopped_time(report);
    return;
  }
  ++mode_age_;

  std::vector<Kick_Wish> wishes;
  Vec2 targets[2][kTeamSize];
  bool moves[2][kTeamSize];
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      targets[side][i] = players_[side][i].pos;
      moves[side][i] = false;
    }
  }
  int catch_side = -1;
  int tackle_side = -1;
  int tackle_unum = 0;
  if (config_.scripted) decide(&wishes, targets, moves, &catch_side, &tackle_side, &tackle_unum);
  if (queued_kick_) {
    wishes.assign(1, Kick_Wish{queued_side_, queued_unum_, queued_vel_, queued_intent_, 0});
    catch_side = -1;
    tackle_side = -1;
    queued_kick_ = false;
  }

  const Mode_Kind mode_before = mode_.kind;
  const Vec2 from = ball_.pos;
  Kick_Record& kick = report->kick;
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
  } else {
    Kick_Wish chosen{0, 0, Vec2(), "", 0};
    bool have = false;
    if (tackle_side >= 0) {
      Player& t = at(tackle_side, tackle_unum);
      t.tackle_left = 10;
      if (random_.chance(0.6)) {
        const double angle = (tackle_side == 0 ? 0.0 : 180.0) + random_.uniform(-40.0, 40.0);
        chosen = Kick_Wish{tackle_side, tackle_unum, Vec2::polar(1.6, angle), "tackle", 0};
        have = true;
      }
    } else if (!wishes.empty()) {
      chosen = wishes[static_cast<size_t>(random_.below(static_cast<int>(wishes.size())))];
      have = true;
    }
    if (have) {
      Player& k = at(chosen.side, chosen.unum);
      const double distance = k.pos.dist(ball_.pos);
      const bool tackle = std::strcmp(chosen.intent, "tackle") == 0;
      const double effect = tackle ? 1.0 : kick_effect(distance, params_);
      kick_ball(&ball_, accel_for(ball_, chosen.wanted_vel), effect, params_, &random_);
      kick.happened = true;
      kick.side = chosen.side;
      kick.unum = chosen.unum;
      kick.ball_pos = ball_.pos;
      kick.vel = ball_.vel;
      kick.intent = chosen.intent;
      kick.target_unum = chosen.target_unum;
      const bool dribble = std::strcmp(chosen.intent, "dribble") == 0;
      k.kick_cooldown = dribble ? 3 : 5;
      k.chase_ban = dribble ? 0 : 6;
      last_kick_side_ = chosen.side;
      last_kick_unum_ = chosen.unum;
      ball_held_ = false;
      if (mode_before == mode_play_on || mode_before == mode_free_kick)
        watch_offside(chosen.side);
      else
        offside_watch_ = false;
    }
  }

  // Everything moves.
  if (!ball_held_) move_ball(&ball_, params_);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      Player& p = players_[side][i];
      const Vec2 before = p.pos;
      move_player(&p.pos, &p.vel, moves[side][i] ? &targets[side][i] : nullptr, params_);
      const Vec2 stepped = p.pos - before;
      const Vec2 to_ball = ball_.pos - p.pos;
      if (stepped.length() > 0.05) p.body = stepped.angle_deg();
      double neck = to_ball.angle_deg() - p.body;
      while (neck > 180.0) neck -= 360.0;
      while (neck < -180.0) neck += 360.0;
      p.neck = neck > 90.0 ? 90.0 : (neck < -90.0 ? -90.0 : neck);
      if (p.tackle_left > 0) --p.tackle_left;
      if (p.kick_cooldown > 0) --p.kick_cooldown;
      if (p.chase_ban > 0) --p.chase_ban;
    }
  }
  if (ball_held_ && (mode_.kind == mode_goalie_catch || mode_.kind == mode_free_kick)) {
    const Player& g = at(mode_.side, 1);
    ball_.pos = g.pos + Vec2(0.5 * attack_sign(mode_.side), 0.0);
  }
  update_pointing(possession_side());
  ++time_;

  // The referee.
  if (kick.happened && mode_before != mode_play_on) {
    mode_ = Play_Mode{mode_play_on, 0};
    mode_age_ = 0;
    announce(mode_, report);
  }
  if (mode_.kind == mode_play_on) {
    judge_offside(report);
    if (mode_.kind == mode_play_on) judge_ball(from, report);
  }
  judge_clock(report);
  chatter(report);
}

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
      stop_time(mode, config_.offside_views, Play_Mode{mode_free_kick, other_side(mode.side)}, ball_.pos, &report);
      break;
    case mode_goalie_catch:
      mode_ = mode;
      mode_age_ = 0;
      taker_unum_ = 1;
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

void Match::queue_kick(int side, int unum, Vec2 vel, const char* intent) {
  queued_kick_ = true;
  queued_side_ = side;
  queued_unum_ = unum;
  queued_vel_ = vel;
  queued_intent_ = intent;
}

bool Match::set_player_type(int side, int unum, int type) {
  if (side < 0 || side > 1 || unum < 1 || unum > kTeamSize || type < 0 || type >= kPlayerTypes) return false;
  Player& p = at(side, unum);
  p.type = type;
  p.type_chosen = true;
  return true;
}

bool Match::type_in_use(int side, int type, int except_unum) const {
  if (type == 0) return false;
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    if (unum != except_unum && player(side, unum).type == type) return true;
  }
  return false;
}

}  // namespace practice
