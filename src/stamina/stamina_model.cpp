#include "stamina/stamina_model.h"

#include <algorithm>
#include <cmath>

#include "stamina/say_codec.h"

namespace stamina {

namespace {

const double kPi = 3.14159265358979323846;

double normal_angle(double deg) {
  if (!std::isfinite(deg)) return 0;
  deg = std::fmod(deg, 360.0);
  if (deg > 180) deg -= 360;
  if (deg < -180) deg += 360;
  return deg;
}

bool finite_view(const Player_View& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.vx) && std::isfinite(v.vy) &&
         std::isfinite(v.body);
}

// A view's position and its velocity disagree by more than this (metres)
// when the player was put somewhere (a move, the referee) or collided.
const double kMovedTolerance = 0.02;

}  // namespace

Stamina_Estimator::Stamina_Estimator(const Stamina_Params& params) : params_(params) {
  full_.stamina = params_.stamina_max;
  full_.recovery = params_.recover_init;
  full_.effort = 1.0;
  full_.capacity = params_.stamina_capacity;
  for (Follow& f : players_) restore(f);
}

void Stamina_Estimator::restore(Follow& f) const {
  f.now.stamina = params_.stamina_max;
  f.now.recovery = params_.recover_init;
  f.now.effort = f.type.effort_max;
  f.now.capacity = params_.stamina_capacity;
  f.dash_power = 0;
}

void Stamina_Estimator::set_type(int unum, const Stamina_Type& type) {
  if (unum < 1 || unum > kPlayers) return;
  Follow& f = players_[unum - 1];
  f.type = type;
  if (f.now.effort > type.effort_max) f.now.effort = type.effort_max;
  if (f.now.effort < type.effort_min) f.now.effort = type.effort_min;
  // Before the first kick-off every player is still full: his effort is his
  // type's highest.
  if (!stepped_ || mode_ == Stamina_Mode::before_kick_off) f.now.effort = type.effort_max;
}

void Stamina_Estimator::substitute(int unum, const Stamina_Type& type) {
  if (unum < 1 || unum > kPlayers) return;
  Follow& f = players_[unum - 1];
  f.type = type;
  restore(f);
  if (stepped_) {
    f.restored_cycle = cycle_;
    f.waiting = Said();
  }
}

const Player_Condition& Stamina_Estimator::condition(int unum) const {
  if (unum < 1 || unum > kPlayers) return full_;
  return players_[unum - 1].now;
}

double Stamina_Estimator::last_dash_power(int unum) const {
  if (unum < 1 || unum > kPlayers) return 0;
  return players_[unum - 1].dash_power;
}

int Stamina_Estimator::stamina_messages(int unum) const {
  if (unum < 1 || unum > kPlayers) return 0;
  return players_[unum - 1].told;
}

bool Stamina_Estimator::half_kick_off(int cycle, Stamina_Mode mode, bool* capacity_only) const {
  *capacity_only = false;
  // A kick-off that goes on restores once; a half's end passed while it
  // went on (a goal just before the end) is the next half's kick-off.
  if (mode != Stamina_Mode::kick_off) return false;
  const int half = std::max(1, params_.half_cycles);
  const int normal_end = half * std::max(0, params_.normal_halves);
  bool starts = !stepped_ || mode_ == Stamina_Mode::before_kick_off;
  if (!starts && cycle > cycle_) {
    // A half's end passed since the last view (the break itself unseen).
    for (int b = half; b < normal_end && !starts; b += half) starts = cycle_ < b && b <= cycle;
    const int extra = std::max(1, params_.extra_half_cycles);
    if (!starts && cycle > normal_end) {
      const int first = std::max(normal_end, cycle_ - (cycle_ - normal_end) % extra);
      for (int b = first; b <= cycle && !starts; b += extra) starts = cycle_ < b && b <= cycle;
    }
  }
  if (!starts) return false;
  // The server restores everything only at the kick-off of a normal half;
  // at the start of extra time only the capacity.
  *capacity_only = cycle > normal_end;
  return true;
}

double Stamina_Estimator::dash_cost(const Follow& f, const Player_View& view) const {
  const Player_View& last = f.last;
  if (!last.seen || !view.seen) return 0;
  const double decay = std::clamp(f.type.player_decay, 0.01, 1.0);
  // The movement of this step is the velocity before its decay.
  const double mx = view.vx / decay, my = view.vy / decay;
  if (std::fabs(view.x - last.x - mx) > kMovedTolerance ||
      std::fabs(view.y - last.y - my) > kMovedTolerance)
    return 0;
  const double ax = mx - last.vx, ay = my - last.vy;
  const double accel = std::hypot(ax, ay);
  if (!(accel > 1e-9)) return 0;
  const double rel = normal_angle(std::atan2(ay, ax) * 180.0 / kPi - last.body);
  // A dash backwards: by a negative power (the body's direction, twice the
  // power's cost) or by a positive one in a direction beyond 90 degrees
  // (what the sample players' library sends; the rate falls to
  // back_dash_rate).
  // Behind the body, an acceleration within the reach of the server's noise
  // (up to player_rand of the speed) is taken for noise: backward dashes are
  // rare.
  if (std::fabs(rel) > 90.0 && accel <= params_.player_rand * std::hypot(mx, my)) return 0;
  const bool negative = params_.backward_by_negative_power && std::fabs(rel) > 90.0;
  double dir = negative ? normal_angle(rel - 180.0) : rel;
  if (params_.dash_angle_step > 1e-6) dir = params_.dash_angle_step * std::rint(dir / params_.dash_angle_step);
  const double side = params_.side_dash_rate, back = params_.back_dash_rate;
  const double turn = std::fabs(dir);
  const double rate = std::clamp(turn > 90.0 ? back - (back - side) * (1.0 - (turn - 90.0) / 90.0)
                                             : side + (1.0 - side) * (1.0 - turn / 90.0),
                                 0.01, 1.0);
  const double gain = f.type.dash_power_rate * std::max(f.now.effort, 0.01) * rate;
  if (!(gain > 1e-9)) return 0;
  double power = accel / gain;
  const double most = negative ? -params_.min_dash_power : params_.max_dash_power;
  power = std::min(power, std::max(0.0, most));
  return negative ? 2.0 * power : power;
}

void Stamina_Estimator::update(Follow& f) const {
  const Stamina_Params& p = params_;
  Player_Condition& c = f.now;
  if (c.stamina <= p.recover_dec_thr * p.stamina_max) {
    if (c.recovery > p.recover_min) c.recovery -= p.recover_dec;
    if (c.recovery < p.recover_min) c.recovery = p.recover_min;
  }
  if (c.stamina <= p.effort_dec_thr * p.stamina_max) {
    if (c.effort > f.type.effort_min) c.effort -= p.effort_dec;
    if (c.effort < f.type.effort_min) c.effort = f.type.effort_min;
  }
  if (c.stamina >= p.effort_inc_thr * p.stamina_max && c.effort < f.type.effort_max) {
    c.effort += p.effort_inc;
    if (c.effort > f.type.effort_max) c.effort = f.type.effort_max;
  }
  double gain = std::min(c.recovery * f.type.stamina_inc_max, p.stamina_max - c.stamina);
  if (p.stamina_capacity >= 0 && gain > c.capacity) gain = c.capacity;
  if (gain < 0) gain = 0;
  c.stamina = std::min(c.stamina + gain, p.stamina_max);
  if (p.stamina_capacity >= 0) c.capacity = std::max(0.0, c.capacity - gain);
}

void Stamina_Estimator::apply(Follow& f, const Said& said) const {
  const Stamina_Params& p = params_;
  Player_Condition& c = f.now;
  if (said.stamina >= 0) {
    const Said_Range r = said_range(said.stamina, 0, p.stamina_max);
    c.stamina = std::clamp(c.stamina, r.lower, r.upper);
    ++f.told;
  }
  if (said.recovery >= 0) {
    const Said_Range r = said_range(said.recovery, p.recover_min, p.recover_init);
    c.recovery = std::clamp(c.recovery, r.lower, r.upper);
  }
  if (said.capacity >= 0 && p.stamina_capacity >= 0) {
    const Said_Range r = said_range(said.capacity, 0, p.stamina_capacity);
    c.capacity = std::clamp(c.capacity, r.lower, r.upper);
  }
}

void Stamina_Estimator::step(int cycle, Stamina_Mode mode, const Player_View views[kPlayers]) {
  bool capacity_only = false;
  const bool kick_off = half_kick_off(cycle, mode, &capacity_only);
  for (int i = 0; i < kPlayers; ++i) {
    Follow& f = players_[i];
    Player_View view;
    if (views != nullptr && views[i].seen && finite_view(views[i])) view = views[i];
    if (kick_off && !capacity_only) {
      restore(f);
      // The first step only assumes what a restore gives.
      if (stepped_) {
        f.restored_cycle = cycle;
        if (f.waiting.cycle >= 0 && f.waiting.cycle <= cycle) f.waiting = Said();
      }
    } else {
      if (kick_off) f.now.capacity = params_.stamina_capacity;
      const double cost = dash_cost(f, view);
      f.dash_power = cost;
      const double spent = std::min(cost, f.now.stamina + f.type.extra_stamina);
      f.now.stamina = std::max(0.0, f.now.stamina - spent);
      update(f);
    }
    f.last = view;
    if (f.waiting.cycle >= 0 && f.waiting.cycle <= cycle) {
      apply(f, f.waiting);
      f.waiting = Said();
    }
  }
  cycle_ = cycle;
  mode_ = mode;
  stepped_ = true;
}

void Stamina_Estimator::hear(int cycle, int unum, const char* text, std::size_t length) {
  if (unum < 1 || unum > kPlayers) return;
  const Said_Condition told = decode_say(text, length);
  if (!told.any()) return;
  Said said;
  said.cycle = cycle;
  said.stamina = told.stamina;
  said.recovery = told.recovery;
  said.capacity = told.capacity;
  Follow& f = players_[unum - 1];
  if (cycle <= f.restored_cycle) return;
  if (stepped_ && cycle <= cycle_) {
    apply(f, said);
  } else {
    f.waiting = said;  // told ahead of its view: counts after that step
  }
}

}  // namespace stamina
