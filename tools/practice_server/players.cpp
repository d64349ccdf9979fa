// The scripted players: who runs to the ball, where the others stand, and
// what the player at the ball does with it: he controls it, carries it
// with short kicks to himself (the dribbles), and after a few of them
// passes, clears or shoots; defenders close him down and now and then
// tackle.
#include "practice_server/match.h"

#include <cmath>
#include <cstring>

namespace practice {

namespace {
const int kPredictionCycles = 40;
// A defender who closes down a carried ball goes for it in this share of
// the steps; otherwise he stays this far from it, towards his goal.
const double kPressChance = 0.005;
const double kMarkDistance = 3.0;
// A defender who closes down and has the carried ball within reach plays
// it in this share of the steps.
const double kWinCarried = 0.15;
// A ball is carried while its carrier is this near it.
const double kCarriedDistance = 5.0;
// A defender within tackling distance of a ball at an opponent's feet
// tackles in this share of the steps.
const double kTackleChance = 0.13;
// A player at the ball makes up to this many dribbles before he passes.
const int kMostDribbles = 22;
// Pressed near the touchline, a player kicks the ball out up the line in
// this share of his decisions.
const double kOutOfTouch = 0.16;
// Within the shooting range a player with a clear way shoots in this share
// of his decisions; beyond it, up to the long shot range, in this one.
const double kShotChance = 0.8;
const double kLongShot = 0.45;
// Shots go at this far from the goal's middle (metres), and a defender
// this near the ball's path (plus 2 cm a metre of his distance) blocks it.
const double kShotAimLow = 3.0;
const double kShotAimHigh = 8.0;
const double kShotBlockWidth = 0.5;
// The distance from the goal within which a player shoots when the way is
// clear, the one within which he shoots when pressed, and the farthest he
// shoots from.
const double kShotRange = 22.0;
const double kPressedShotRange = 26.0;
const double kLongShotRange = 30.0;
// Within this distance of the goal a player looks for a teammate in the
// shooting range in this share of his decisions.
const double kFinalPassRange = 40.0;
const double kFinalPassChance = 0.3;
// A pass the opponents may reach first is played in this share of the
// choices; the passer allows them this margin (metres).
const double kRiskyPass = 0.002;
const double kPassMargin = 0.8;
// A forward who runs behind the defenders counts this much more as a
// receiver, and a ball to him is risked in this share of the choices.
const double kRunnerBonus = 3.0;
const double kRiskyThroughBall = 0.05;
// While a forward makes a run, the player at the ball looks for him in
// this share of his decisions.
const double kThroughBallChance = 0.06;
// A dribble goes where the opponents leave the ball this much room
// (metres), the nearer the goal's direction the better.
const double kDribbleRoom = 2.0;
// A midfielder or forward with the ball beyond this x (towards the goal he
// attacks) and this far from the middle makes for the goal line (reached
// at kBylineRun), and shoots only once nearer the middle.
const double kBylineFrom = 24.0;
const double kBylineWidth = 10.0;
const double kBylineRun = 49.5;
// Along the line the ball drifts towards the goal by up to this share of
// its speed.
const double kBylineDrift = 0.08;
// Each push on his way there aims this much nearer the middle (metres).
const double kBylineCut = 1.8;
// Beyond this x he keeps going for the line and along it until he is this
// near the middle.
const double kBylineNear = 45.0;
const double kBylineInner = 7.0;
// A ball of the other team faster than this gets stopped only within this
// distance.
const double kFastBall = 1.4;
const double kFastBallReach = 0.6;
// A shot is on its way until it is slower than this; while it is, a field
// player stops it only when it passes this near him.
const double kShotOverSpeed = 0.5;
const double kShotBlockReach = 0.3;
// The deepest a defender's formation place goes (own goal at -52.5).
const double kDeepestLine = -30.0;
// A keeper holds a ball at his hands with a chance that falls by this much
// per metre a cycle of its speed.
const double kCatchSpeedFactor = 0.4;
// Pressed in his own half, a defender clears the ball in this share of
// his decisions; a forward starts a run behind the defenders in this share
// of the steps his team has the ball.
const double kClearChance = 0.1;
const double kRunChance = 0.03;
// A carrier reached by an opponent shields the ball in this share of the
// steps.
const double kShieldChance = 0.9;
// Within this distance of the touchline he pokes the ball out instead.
const double kPokeOutBand = 6.0;

double clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

bool is_set_piece(Mode_Kind kind) {
  return kind == mode_kick_off || kind == mode_kick_in || kind == mode_free_kick || kind == mode_corner_kick ||
         kind == mode_goal_kick;
}

// Letters of the players' say messages: no double quote.
const char kSayLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ().+-*/?<>_ ";
}  // namespace

bool Match::in_reach(const Player& p) const { return p.pos.dist(ball_.pos) <= kickable_area(p); }

int Match::possession_side() const {
  int found = -1;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      if (!in_reach(players_[side][i])) continue;
      if (found >= 0 && found != side) return -1;
      found = side;
    }
  }
  return found;
}

// The player of side who gets to the ball first, following its path; the
// cycles he needs in *cycles_out.
int Match::chaser(int side, int* cycles_out) const {
  int best = 0;
  int best_cycles = kPredictionCycles + 1;
  double best_dist = 1e9;
  const bool goalie_may = in_penalty_area(side, ball_.pos);
  for (int i = 0; i < kTeamSize; ++i) {
    const Player& p = players_[side][i];
    if (p.tackle_left > 0 || p.chase_ban > 0 || (p.goalie && !goalie_may)) continue;
    Ball b = ball_;
    int cycles = kPredictionCycles + 1;
    for (int k = 0; k <= kPredictionCycles; ++k) {
      if (p.pos.dist(b.pos) - kickable_area(p) <= k * params_.player_speed_max) {
        cycles = k;
        break;
      }
      move_ball(&b, params_);
    }
    const double d = p.pos.dist(ball_.pos);
    if (cycles < best_cycles || (cycles == best_cycles && d < best_dist)) {
      best = p.unum;
      best_cycles = cycles;
      best_dist = d;
    }
  }
  if (cycles_out != nullptr) *cycles_out = best_cycles;
  return best;
}

Vec2 Match::formation_target(const Player& p) const {
  const double dir = attack_sign(p.side);
  const double bx = ball_.pos.x * dir;
  double shift = 0.55 * bx + 10.0;
  if (p.unum >= 6 && p.unum <= 9) shift = 0.6 * bx + 12.0;
  if (p.unum >= 10) shift = 0.6 * bx + 16.0;
  // The side that played the ball last pushes up, the other drops back.
  if (last_kick_side_ == p.side) shift += 12.0;
  if (last_kick_side_ == other_side(p.side)) shift -= 4.0;
  // The back line holds at the edge of the area rather than falling back
  // onto its keeper.
  double tx = clamp(p.home.x + shift + p.wander.x, kDeepestLine, 45.0);
  double ty = p.home.y * 0.85 + ball_.pos.y * 0.3 + p.wander.y;
  // Forwards move into the box when the ball is near the goal.
  if (p.unum >= 9 && bx > 25.0) {
    tx = tx > 40.0 ? tx : 40.0;
    ty = ty * 0.4;
  }
  // Attackers keep level with the second-last defender (or the ball),
  // unless they are making a run.
  double deepest = -100.0;
  double second = -100.0;
  const int other = other_side(p.side);
  for (int i = 0; i < kTeamSize; ++i) {
    const double x = players_[other][i].pos.x * dir;
    if (x > deepest) {
      second = deepest;
      deepest = x;
    } else if (x > second) {
      second = x;
    }
  }
  const double line = second > bx ? second : bx;
  if (p.run_left > 0) {
    tx = line + 4.0;
  } else if (tx > 0.0 && tx > line - 0.5) {
    tx = line - 0.5 > 0.0 ? line - 0.5 : 0.0;
  }
  return Vec2(clamp(tx, -50.0, 50.0) * dir, clamp(ty, -31.0, 31.0));
}

Vec2 Match::goalie_target(const Player& p) const {
  const double dir = attack_sign(p.side);
  const Vec2 goal(-kPitchHalfLength * dir, 0.0);
  const Vec2 to_ball = ball_.pos - goal;
  const double out = clamp(1.0 + to_ball.length() * 0.08, 1.0, 4.0);
  Vec2 t = goal + to_ball.with_length(out);
  t.y = clamp(t.y, -6.0, 6.0);
  if (t.x * dir < -kPitchHalfLength + 0.5) t.x = (-kPitchHalfLength + 0.5) * dir;
  return t;
}

Vec2 Match::aim(Vec2 vel, double degrees) {
  return Vec2::polar(vel.length(), vel.angle_deg() + random_.uniform(-degrees, degrees));
}

int Match::first_to_ball(const Player& kicker, Vec2 vel, int* who) const {
  Ball b;
  b.pos = ball_.pos;
  b.vel = vel;
  for (int k = 1; k <= kPredictionCycles; ++k) {
    move_ball(&b, params_);
    if (std::fabs(b.pos.x) > kPitchHalfLength || std::fabs(b.pos.y) > kPitchHalfWidth) return -1;
    // The kicker's opponents first: a tie goes to them.
    for (int n = 0; n < 2; ++n) {
      const int side = n == 0 ? other_side(kicker.side) : kicker.side;
      for (int i = 0; i < kTeamSize; ++i) {
        const Player& q = players_[side][i];
        if (&q == &kicker) continue;
        // The passer allows the opponents a margin: they may be quicker
        // to react than he thinks.
        const double margin = side == kicker.side ? 0.0 : kPassMargin;
        if (q.pos.dist(b.pos) - kickable_area(q) - margin <= k * params_.player_speed_max) {
          *who = q.unum;
          return side;
        }
      }
    }
  }
  return -1;
}

bool Match::choose_pass(const Player& p, double min_dist, Kick_Wish* wish, double near_goal) {
  const double dir = attack_sign(p.side);
  const Vec2 goal(kPitchHalfLength * dir, 0.0);
  const int other = other_side(p.side);
  double best_score = -1e9;
  int best = 0;
  Vec2 best_vel;
  for (int n = 0; n < 2 * kTeamSize; ++n) {
    const Player& r = players_[p.side][n % kTeamSize];
    if (r.unum == p.unum || r.goalie) continue;
    // Each teammate to his feet, and forwards also into the space ahead.
    const bool through = n >= kTeamSize;
    if (through && r.unum < 9) continue;
    const Vec2 target = r.pos + Vec2(dir * (through ? random_.uniform(4.0, 8.0) : 1.0), 0.0);
    if (std::fabs(target.x) > kPitchHalfLength - 3.0) continue;
    const double d = ball_.pos.dist(target);
    if (d < min_dist || d > 38.0) continue;
    if (near_goal > 0.0 && target.dist(goal) > near_goal) continue;
    const Vec2 vel = (target - ball_.pos).with_length(pass_speed(d, random_.uniform(0.7, 1.3), params_));
    int who = 0;
    const int first = first_to_ball(p, vel, &who);
    const bool safe = first == p.side;
    double open = 99.0;
    for (int j = 0; j < kTeamSize; ++j) {
      const double od = players_[other][j].pos.dist(r.pos);
      if (od < open) open = od;
    }
    const double gain = (target.x - ball_.pos.x) * dir;
    // A forward who runs behind the defenders is looked for, even when a
    // defender may get there first.
    const double run = r.run_left > 0 ? kRunnerBonus : 0.0;
    if (!safe && !random_.chance(r.run_left > 0 ? kRiskyThroughBall : kRiskyPass)) continue;
    const double score =
        0.08 * gain + 0.12 * (open < 8.0 ? open : 8.0) + 0.01 * d + run + random_.uniform(0.0, 0.5);
    if (score > best_score) {
      best_score = score;
      best = r.unum;
      best_vel = vel;
    }
  }
  if (best == 0 || best_score < 0.0) return false;
  *wish = Kick_Wish{p.side, p.unum, aim(best_vel, 4.0), "pass", best};
  return true;
}

Vec2 Match::shot_target(const Player& p) {
  const double dir = attack_sign(p.side);
  // Aim at the side of the goal the keeper leaves open.
  const Player& keeper = players_[other_side(p.side)][0];
  const double side_y = keeper.pos.y > ball_.pos.y * 0.2 ? -1.0 : 1.0;
  return Vec2(kPitchHalfLength * dir, side_y * random_.uniform(kShotAimLow, kShotAimHigh));
}

bool Match::shot_path_clear(const Player& p, Vec2 target) const {
  const Vec2 path = target - ball_.pos;
  const double length = path.length();
  if (length <= 0.0) return true;
  const Vec2 unit = path * (1.0 / length);
  for (const Player& o : players_[other_side(p.side)]) {
    if (o.goalie) continue;
    const Vec2 rel = o.pos - ball_.pos;
    const double along = rel.x * unit.x + rel.y * unit.y;
    if (along < 0.0 || along > length) continue;
    const double across = std::fabs(rel.x * unit.y - rel.y * unit.x);
    if (across < kShotBlockWidth + 0.02 * along) return false;
  }
  return true;
}

bool Match::choose_shot(const Player& p, Vec2 target, Kick_Wish* wish) {
  *wish = Kick_Wish{p.side, p.unum, aim((target - ball_.pos).with_length(params_.ball_speed_max), 2.5), "shoot", 0};
  return true;
}

bool Match::wide_of_goal(const Player& p) const {
  const double x = ball_.pos.x * attack_sign(p.side);
  const double width = x > kBylineNear ? kBylineInner : kBylineWidth;
  return p.unum >= 6 && x > kBylineFrom && std::fabs(ball_.pos.y) > width;
}

bool Match::choose_dribble(const Player& p, Kick_Wish* wish) {
  const double dir = attack_sign(p.side);
  if (wide_of_goal(p)) {
    // A forward out wide near the goal runs at the goal line, then pushes
    // the ball along it towards the goal.
    const double wing = ball_.pos.y > 0.0 ? 1.0 : -1.0;
    Vec2 vel;
    if (ball_.pos.x * dir < kBylineRun) {
      const Vec2 to(dir * (kBylineRun + 1.0), ball_.pos.y - wing * kBylineCut);
      vel = (to - ball_.pos).with_length(random_.uniform(0.9, 1.3));
      const double room = (kPitchHalfLength - 1.2 - ball_.pos.x * dir) * (1.0 - params_.ball_decay);
      if (vel.x * dir > room) vel.x = dir * (room > 0.0 ? room : 0.0);
    } else {
      // Along the line, drifting a little towards the goal, but not so
      // much that the ball would cross the line before he reaches it.
      const double room = (kPitchHalfLength - 0.8 - ball_.pos.x * dir) * (1.0 - params_.ball_decay);
      const double speed = random_.uniform(1.2, 1.6);
      double drift = speed * random_.uniform(-0.02, kBylineDrift);
      if (drift > room) drift = room > 0.0 ? room : 0.0;
      vel = Vec2(dir * drift, -wing * speed);
    }
    *wish = Kick_Wish{p.side, p.unum, vel, "dribble", 0};
    return true;
  }
  const Vec2 goal(kPitchHalfLength * dir, 0.0);
  const int other = other_side(p.side);
  // Towards the goal, into the direction that keeps the ball farthest from
  // the opponents over its first few metres.
  const double goal_angle = (goal - ball_.pos).angle_deg() + random_.uniform(-25.0, 25.0);
  double angle = goal_angle;
  double best = -1e9;
  for (int n = -6; n <= 6; ++n) {
    const double a = goal_angle + 15.0 * n;
    const Vec2 unit = Vec2::polar(1.0, a);
    double clear = 99.0;
    for (int j = 0; j < kTeamSize; ++j) {
      const Player& o = players_[other][j];
      for (double along = 1.0; along <= 4.0; along += 1.0) {
        const double d = o.pos.dist(ball_.pos + unit * along) - along * 0.5;
        if (d < clear) clear = d;
      }
    }
    const double score = (clear < kDribbleRoom ? clear : kDribbleRoom) - 0.02 * std::fabs(15.0 * n);
    if (score > best) {
      best = score;
      angle = a;
    }
  }
  Vec2 vel = Vec2::polar(random_.uniform(0.6, 0.9), angle);
  // Keeps the ball on the field.
  const Vec2 landing = ball_.pos + vel * 10.0;
  if (std::fabs(landing.y) > kPitchHalfWidth - 3.0 && random_.chance(0.85)) vel.y = -vel.y * 0.5;
  if (std::fabs(landing.x) > kPitchHalfLength - 2.0) vel.x = -vel.x * 0.3;
  *wish = Kick_Wish{p.side, p.unum, vel, "dribble", 0};
  return true;
}

bool Match::choose_kick(const Player& p, Kick_Wish* wish) {
  const double dir = attack_sign(p.side);
  const Vec2 goal(kPitchHalfLength * dir, 0.0);
  const int other = other_side(p.side);
  double nearest = 99.0;
  for (int j = 0; j < kTeamSize; ++j) {
    const double d = players_[other][j].pos.dist(p.pos);
    if (d < nearest) nearest = d;
  }
  if (p.goalie) {
    if (choose_pass(p, 12.0, wish)) return true;
    const Vec2 to(dir * 10.0 + p.pos.x, random_.uniform(-25.0, 25.0));
    *wish = Kick_Wish{p.side, p.unum, aim((to - ball_.pos).with_length(2.8), 6.0), "clear", 0};
    return true;
  }
  Player& me = at(p.side, p.unum);
  // A ball that comes to him is brought under control first.
  if (ball_.vel.length() > 0.6 && last_kick_unum_ != p.unum) {
    me.dribbles_left = 1 + random_.below(kMostDribbles);
    me.hold_left = random_.chance(0.5) ? 2 : 0;
    const Vec2 vel = Vec2::polar(random_.uniform(0.0, 0.3), (goal - ball_.pos).angle_deg());
    *wish = Kick_Wish{p.side, p.unum, vel, "trap", 0};
    return true;
  }
  if (last_kick_side_ != p.side || last_kick_unum_ != p.unum) me.dribbles_left = 1 + random_.below(kMostDribbles);
  const double to_goal = p.pos.dist(goal);
  const bool wide = wide_of_goal(p);
  if (wide && me.dribbles_left < 4) me.dribbles_left = 4;
  if (to_goal < kLongShotRange && !wide) {
    const Vec2 target = shot_target(p);
    const bool clear = shot_path_clear(p, target);
    if ((to_goal < kShotRange && (clear || nearest < 3.0) && random_.chance(kShotChance)) ||
        (to_goal < kPressedShotRange && nearest < 3.0 && clear) || (clear && random_.chance(kLongShot)))
      return choose_shot(p, target, wish);
  }
  if (std::fabs(ball_.pos.y) > kPitchHalfWidth - 10.0 && nearest < 5.0 && random_.chance(kOutOfTouch)) {
    // Pressed near the touchline: the ball goes out up the line.
    const double wing = ball_.pos.y > 0.0 ? 1.0 : -1.0;
    const Vec2 to(ball_.pos.x + dir * random_.uniform(5.0, 15.0), wing * (kPitchHalfWidth + random_.uniform(2.0, 8.0)));
    *wish = Kick_Wish{p.side, p.unum, aim((to - ball_.pos).with_length(2.2), 6.0), "clear", 0};
    return true;
  }
  if (me.hold_left > 0) {
    // He keeps the ball close for a moment, turning with it.
    const Vec2 vel = Vec2::polar(random_.uniform(0.05, 0.25), random_.uniform(-180.0, 180.0));
    *wish = Kick_Wish{p.side, p.unum, vel, "hold", 0};
    me.hold_left = 0;
    return true;
  }
  // Short of the shooting range: the ball to a teammate who is in it.
  if (to_goal < kFinalPassRange && random_.chance(kFinalPassChance) && choose_pass(p, 5.0, wish, kShotRange - 4.0))
    return true;
  bool runner = false;
  for (const Player& r : players_[p.side]) runner = runner || r.run_left > 0;
  if (runner && random_.chance(kThroughBallChance) && choose_pass(p, 10.0, wish)) return true;
  if (me.dribbles_left > 0 && (nearest > 2.5 || random_.chance(0.5))) {
    --me.dribbles_left;
    return choose_dribble(p, wish);
  }
  // From the wing near the goal line: a cross into the box.
  if (ball_.pos.x * dir > 32.0 && std::fabs(ball_.pos.y) > 14.0 && random_.chance(0.5)) {
    const Vec2 to(dir * random_.uniform(40.0, 46.0), random_.uniform(-8.0, 8.0));
    *wish = Kick_Wish{p.side, p.unum, aim((to - ball_.pos).with_length(2.4), 5.0), "pass", 0};
    return true;
  }
  if (choose_pass(p, 10.0, wish)) return true;
  if (std::fabs(ball_.pos.y) > kPitchHalfWidth - 8.0 && nearest < 4.0 && random_.chance(kOutOfTouch)) {
    // Pressed near the touchline: the ball goes out up the line.
    const double wing = ball_.pos.y > 0.0 ? 1.0 : -1.0;
    const Vec2 to(ball_.pos.x + dir * random_.uniform(5.0, 15.0), wing * (kPitchHalfWidth + random_.uniform(2.0, 8.0)));
    *wish = Kick_Wish{p.side, p.unum, aim((to - ball_.pos).with_length(2.2), 6.0), "clear", 0};
    return true;
  }
  if (ball_.pos.x * dir < -20.0 && nearest < 5.0 && random_.chance(kClearChance)) {
    // Clear towards the nearer touchline.
    const double wing = ball_.pos.y > 0.0 ? 1.0 : -1.0;
    const Vec2 to(ball_.pos.x + dir * random_.uniform(20.0, 35.0), wing * random_.uniform(20.0, 30.0));
    *wish = Kick_Wish{p.side, p.unum, aim((to - ball_.pos).with_length(2.5), 6.0), "clear", 0};
    return true;
  }
  return choose_dribble(p, wish);
}

// Players who stand still (tests): one at a moving ball within his reach
// stops it, unless he kicked it himself in the step before.
void Match::decide_still(std::vector<Kick_Wish>* kicks) {
  if (mode_.kind != mode_play_on || ball_held_ || ball_.vel.length() < 0.3) return;
  for (int side = 0; side < 2; ++side) {
    int best = 0;
    double best_dist = 1e9;
    for (int i = 0; i < kTeamSize; ++i) {
      const Player& p = players_[side][i];
      if (!in_reach(p) || p.kick_cooldown > 0) continue;
      const double d = p.pos.dist(ball_.pos);
      if (d < best_dist) {
        best = p.unum;
        best_dist = d;
      }
    }
    if (best != 0) kicks->push_back(Kick_Wish{side, best, Vec2(), "trap", 0});
  }
}

void Match::decide(std::vector<Kick_Wish>* kicks, Vec2 targets[2][kTeamSize], bool move[2][kTeamSize],
                   int* catch_side, int* tackle_side, int* tackle_unum) {
  const bool play = mode_.kind == mode_play_on;
  const bool set_piece = is_set_piece(mode_.kind);
  int chasers[2] = {0, 0};
  int reach_cycles[2] = {kPredictionCycles + 1, kPredictionCycles + 1};
  if (!play || ball_.vel.length() < kShotOverSpeed) shot_side_ = -1;
  if (play) {
    chasers[0] = chaser(0, &reach_cycles[0]);
    chasers[1] = chaser(1, &reach_cycles[1]);
    // The shooter's teammates leave his shot alone while it flies.
    if (shot_side_ >= 0) chasers[shot_side_] = 0;
    // A player carrying the ball goes after it himself.
    if (last_kick_side_ >= 0 && last_kick_unum_ > 1) {
      const Player& carrier = at(last_kick_side_, last_kick_unum_);
      if (carrier.tackle_left == 0 && carrier.chase_ban == 0 && carrier.pos.dist(ball_.pos) < 4.0 &&
          ball_.vel.length() < 1.2)
        chasers[last_kick_side_] = last_kick_unum_;
    }
  } else if (set_piece) {
    chasers[mode_.side] = taker_unum_;
  }
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      Player& p = players_[side][i];
      move[side][i] = true;
      if (p.tackle_left > 0 || p.react_left > 0) {
        move[side][i] = false;
        continue;
      }
      if (ball_held_ && p.goalie && side == mode_.side) {
        // The goalie holds the ball, then kicks it out of his hands.
        move[side][i] = false;
        if (mode_.kind == mode_free_kick && mode_age_ >= 15) {
          Kick_Wish wish{0, 0, Vec2(), "", 0};
          if (choose_kick(p, &wish)) kicks->push_back(wish);
        }
        continue;
      }
      if (chasers[side] == p.unum) {
        if (set_piece) {
          targets[side][i] = ball_.pos - Vec2(attack_sign(side) * 0.5, 0.0);
          const int ready = mode_.kind == mode_kick_off ? 1 : 4;
          if (in_reach(p) && mode_age_ >= ready) {
            Kick_Wish wish{0, 0, Vec2(), "", 0};
            if (mode_.kind == mode_kick_off) {
              const Player& r = at(side, random_.chance(0.5) ? 7 : 8);
              const double d = ball_.pos.dist(r.pos);
              wish = Kick_Wish{side, p.unum, (r.pos - ball_.pos).with_length(pass_speed(d, 0.6, params_)),
                               "kickoff", r.unum};
              kicks->push_back(wish);
            } else if (choose_pass(p, 5.0, &wish)) {
              kicks->push_back(wish);
            } else {
              const Vec2 to(ball_.pos.x + attack_sign(side) * 30.0, random_.uniform(-20.0, 20.0));
              kicks->push_back(Kick_Wish{side, p.unum, (to - ball_.pos).with_length(2.5), "clear", 0});
            }
          }
        } else {
          // Run to where the ball will be reached.
          Ball b = ball_;
          for (int k = 0; k <= kPredictionCycles; ++k) {
            if (p.pos.dist(b.pos) - kickable_area(p) <= k * params_.player_speed_max) break;
            move_ball(&b, params_);
          }
          targets[side][i] = b.pos.dist(p.pos) < 0.3 ? ball_.pos + ball_.vel : b.pos;
          // An opponent who carries the ball is closed down, not run into:
          // the defender keeps between him and the goal, and only now and
          // then goes for the ball.
          // So is one whose ball the opponents reach first: the defender
          // marks where they will get it.
          const int them = other_side(side);
          const bool carried = play && last_kick_side_ == them && last_kick_unum_ > 0 &&
                               ball_.vel.length() < 1.6 && at(them, last_kick_unum_).pos.dist(ball_.pos) < kCarriedDistance;
          const bool later = play && reach_cycles[side] > reach_cycles[them];
          if ((carried || later) && !random_.chance(kPressChance)) {
            Ball there = ball_;
            for (int k = 0; k < reach_cycles[them] && k < kPredictionCycles; ++k) move_ball(&there, params_);
            const Vec2 own_goal(-kPitchHalfLength * attack_sign(side), 0.0);
            targets[side][i] = there.pos + (own_goal - there.pos).with_length(kMarkDistance);
          }
          // A fast ball of the opponents is hard to stop: a field player
          // gets his foot to it only when it passes close to him.
          // A shot, as long as it flies, even nearer.
          const bool shot_by = shot_side_ == other_side(side) && p.pos.dist(ball_.pos) > kShotBlockReach;
          const bool fast_by = (last_kick_side_ == other_side(side) && ball_.vel.length() > kFastBall &&
                                p.pos.dist(ball_.pos) > kFastBallReach) ||
                               shot_by;
          // A carried ball that runs into a defender who closes down is
          // not always his.
          const bool lets_go = carried && !random_.chance(kWinCarried);
          if (play && in_reach(p) && p.kick_cooldown == 0 && !fast_by && !lets_go) {
            Kick_Wish wish{0, 0, Vec2(), "", 0};
            if (choose_kick(p, &wish)) kicks->push_back(wish);
          }
        }
        continue;
      }
      Vec2 t = p.goalie ? goalie_target(p) : formation_target(p);
      if (!play && side != mode_.side && (set_piece || mode_.kind == mode_goalie_catch)) {
        const Vec2 away = t - ball_.pos;
        if (away.length() < kFreeKickDistance + 0.5)
          t = ball_.pos + (away.length() > 0.0 ? away : Vec2(-attack_sign(side), 0.0)).with_length(kFreeKickDistance + 0.5);
      }
      t.x = clamp(t.x, -kPitchHalfLength, kPitchHalfLength);
      t.y = clamp(t.y, -kPitchHalfWidth, kPitchHalfWidth);
      targets[side][i] = t;
    }
  }
  if (!play || ball_held_) return;
  // A player who comes to a ball at an opponent's feet meets the
  // opponent's foot: the carrier shields it in the same step, and the
  // ball is contested.
  shield_ball(kicks);
  // A goalie catches a ball in his area, unless his own side played it to him.
  for (int side = 0; side < 2; ++side) {
    const Player& g = at(side, 1);
    if (g.tackle_left == 0 && g.catch_ban == 0 && last_kick_side_ != side && in_penalty_area(side, ball_.pos) &&
        g.pos.dist(ball_.pos) <= params_.catchable_area) {
      // A fast ball is harder to hold.
      if (random_.chance(1.0 - kCatchSpeedFactor * ball_.vel.length())) {
        *catch_side = side;
        return;
      }
      // Missed: he parries it wide.
      at(side, 1).catch_ban = 5;
      const double wide = (ball_.pos.y >= g.pos.y ? 1.0 : -1.0) * random_.uniform(70.0, 150.0);
      const double base = side == 0 ? 0.0 : 180.0;
      kicks->clear();
      kicks->push_back(Kick_Wish{side, 1, Vec2::polar(random_.uniform(1.2, 2.2), base + (side == 0 ? wide : -wide)),
                                 "clear", 0});
      return;
    }
  }
  // Now and then a defender near a ball held by an opponent tackles.
  const int holder = possession_side();
  if (holder >= 0) {
    const int side = other_side(holder);
    const Player& c = at(side, chasers[side] > 0 ? chasers[side] : 2);
    const double d = c.pos.dist(ball_.pos);
    if (!c.goalie && c.tackle_left == 0 && d > kickable_area(c) && d <= params_.tackle_dist &&
        random_.chance(kTackleChance)) {
      *tackle_side = side;
      *tackle_unum = c.unum;
    }
  }
}

void Match::shield_ball(std::vector<Kick_Wish>* kicks) {
  bool wants[2] = {false, false};
  for (const Kick_Wish& w : *kicks) wants[w.side] = true;
  if (wants[0] == wants[1]) return;
  const int side = wants[0] ? 1 : 0;
  const Kick_Wish& taker = kicks->front();
  int best = 0;
  double best_dist = 1e9;
  for (int i = 0; i < kTeamSize; ++i) {
    const Player& p = players_[side][i];
    if (p.goalie || p.tackle_left > 0 || !in_reach(p)) continue;
    const double d = p.pos.dist(ball_.pos);
    if (d < best_dist) {
      best = p.unum;
      best_dist = d;
    }
  }
  if (best == 0 || !random_.chance(kShieldChance)) return;
  const Vec2 away = ball_.pos - at(other_side(side), taker.unum).pos;
  Vec2 vel = Vec2::polar(random_.uniform(0.2, 0.6), away.angle_deg() + random_.uniform(-60.0, 60.0));
  // Near the touchline he pokes it out.
  if (std::fabs(ball_.pos.y) > kPitchHalfWidth - kPokeOutBand)
    vel = Vec2(random_.uniform(-0.5, 0.5), (ball_.pos.y > 0.0 ? 1.0 : -1.0) * random_.uniform(1.2, 2.0));
  kicks->push_back(Kick_Wish{side, best, vel, "hold", 0});
}

void Match::update_pointing(int possession) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      Player& p = players_[side][i];
      p.wander = Vec2(clamp(p.wander.x + random_.uniform(-0.15, 0.15), -3.0, 3.0),
                      clamp(p.wander.y + random_.uniform(-0.15, 0.15), -3.0, 3.0));
      if (p.catch_ban > 0) --p.catch_ban;
      if (p.run_left > 0) {
        --p.run_left;
      } else if (p.unum >= 9 && possession == side && random_.chance(kRunChance)) {
        p.run_left = 15;
      }
    }
    for (int unum = 9; unum <= kTeamSize; ++unum) {
      Player& p = at(side, unum);
      if (p.point_left > 0) {
        if (--p.point_left == 0) p.point_ban = 5;
        continue;
      }
      if (p.point_ban > 0) {
        --p.point_ban;
        continue;
      }
      if (possession == side && random_.chance(0.02)) {
        p.point_left = 20;
        p.point_dir = (Vec2(kPitchHalfLength * attack_sign(side), 0.0) - p.pos).angle_deg();
      }
    }
  }
}

void Match::chatter(Step_Report* report) {
  if (config_.chatter <= 0.0) return;
  int count = static_cast<int>(config_.chatter);
  if (random_.chance(config_.chatter - count)) ++count;
  for (int n = 0; n < count; ++n) {
    Say_Record say{random_.below(2), 1 + random_.below(kTeamSize), std::string()};
    for (int c = 0; c < 10; ++c) say.text.push_back(kSayLetters[random_.below(sizeof kSayLetters - 1)]);
    report->says.push_back(say);
  }
}

}  // namespace practice
