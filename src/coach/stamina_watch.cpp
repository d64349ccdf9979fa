// Our players' stamina in the live coach, from the world state.
#include "coach/stamina_watch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "coach/type_rules.h"

namespace Coach2002 {

namespace {

// The rows of a normal match (two halves of 3000 cycles, eleven players)
// and a little more, kept from the start so that no cycle allocates.
const std::size_t kRowsReserved = 6200 * 11;

}  // namespace

// Copies the server's stamina settings one for one, but lets the lengths and number of halves
// replace the model's own values only when they are usable. start() calls this once, so parameters
// that change afterwards do not reach the estimator.
stamina::Stamina_Params stamina_params(const Server_Param_Info& s) {
  stamina::Stamina_Params p;
  p.stamina_max = s.stamina_max;
  p.stamina_capacity = s.stamina_capacity;
  p.recover_dec_thr = s.recover_dec_thr;
  p.recover_dec = s.recover_dec;
  p.recover_min = s.recover_min;
  p.recover_init = s.recover_init;
  p.effort_dec_thr = s.effort_dec_thr;
  p.effort_dec = s.effort_dec;
  p.effort_inc_thr = s.effort_inc_thr;
  p.effort_inc = s.effort_inc;
  p.max_dash_power = s.max_dash_power;
  p.min_dash_power = s.min_dash_power;
  p.back_dash_rate = s.back_dash_rate;
  p.side_dash_rate = s.side_dash_rate;
  p.dash_angle_step = s.dash_angle_step;
  p.player_rand = s.player_rand;
  // A half of zero or fewer cycles leaves the model's default length in place, as does an extra
  // half below.
  const int half = cycles_of(s.half_time, s.simulator_step);
  if (half > 0) p.half_cycles = half;
  const int extra = cycles_of(s.extra_half_time, s.simulator_step);
  if (extra > 0) p.extra_half_cycles = extra;
  // Zero is accepted here, unlike for the lengths above: only a negative count keeps the model's
  // default.
  if (s.nr_normal_halfs >= 0) p.normal_halves = static_cast<int>(s.nr_normal_halfs);
  return p;
}

stamina::Stamina_Type stamina_type(const Player_Type_Info& t) {
  stamina::Stamina_Type s;
  s.dash_power_rate = t.dash_power_rate;
  s.stamina_inc_max = t.stamina_inc_max;
  s.extra_stamina = t.extra_stamina;
  s.effort_max = t.effort_max;
  s.effort_min = t.effort_min;
  s.player_decay = t.player_decay;
  return s;
}

// Both sides' kick-offs become one mode, and every mode not named here, time_over included, counts
// as other.
stamina::Stamina_Mode stamina_mode(Play_Mode mode) {
  switch (mode) {
    case before_kick_off:
      return stamina::Stamina_Mode::before_kick_off;
    case kick_off_l:
    case kick_off_r:
      return stamina::Stamina_Mode::kick_off;
    case play_on:
      return stamina::Stamina_Mode::play_on;
    default:
      return stamina::Stamina_Mode::other;
  }
}

// Only the pointers are kept, so info and team must outlive their use here.
void TStamina_Watch::attach(const TInfo* info, const char* team, bool keep_rows) {
  info_ = info;
  team_ = team;
  keep_rows_ = keep_rows;
  // Zero is a valid type id, so -1 has to stand for "not told yet"; otherwise on_view would take a
  // player of type 0 as already known and never pass his type on.
  for (int& t : known_type_) t = -1;
  if (keep_rows_) rows_.reserve(kRowsReserved);
}

// The model takes the server's parameters at its first step (they come
// before any view).
void TStamina_Watch::start() {
  started_ = true;
  // This replaces the whole estimator, so it has to come before any set_type, whose effect would
  // otherwise be lost.
  estimator_ = stamina::Stamina_Estimator(stamina_params(info_->server_params));
  // A player whose type is not told yet is of the default type.
  if (info_->player_type_count > 0 && info_->player_types[0].known)
    for (int u = 1; u <= 11; ++u) estimator_.set_type(u, stamina_type(info_->player_types[0]));
}

void TStamina_Watch::note_type(int unum, int type, int cycle) {
  if (info_ == nullptr || unum < 1 || unum > 11 || type < 0 || type >= kMaxPlayerTypes) return;
  if (!started_) start();
  // Remembering the type keeps on_view from noting it again: after note_type(7, 3, 4000), a view
  // showing player 7 with type 3 causes no second substitution.
  known_type_[unum] = type;
  const Player_Type_Info& t = info_->player_types[type];
  const stamina::Stamina_Type s = t.known ? stamina_type(t) : stamina::Stamina_Type();
  if (cycle <= 0)
    estimator_.set_type(unum, s);
  else
    estimator_.substitute(unum, s);
}

void TStamina_Watch::on_view(int cycle) {
  if (info_ == nullptr) return;
  if (!started_) start();
  stamina::Player_View views[stamina::Stamina_Estimator::kPlayers];
  for (int u = 1; u <= 11; ++u) {
    const World_Player_Info& p = info_->teammates[u];
    // Type news goes in before the step below, so that the step already reckons with the new type.
    // A negative type means none is told and is passed over.
    if (p.player_type >= 0 && p.player_type != known_type_[u]) note_type(u, p.player_type, cycle);
    // The views count from 0 but the players from 1: player 7 is in views[6].
    stamina::Player_View& v = views[u - 1];
    v.seen = p.seen;
    v.x = p.pos.x;
    v.y = p.pos.y;
    v.vx = p.vel.x;
    v.vy = p.vel.y;
    v.body = p.body_angle;
  }
  estimator_.step(cycle, stamina_mode(info_->play_mode), views);
  ++steps_;
  if (!keep_rows_) return;
  // One row per player seen and cycle: a later view of the same cycle
  // replaces its rows.
  if (cycle == last_row_cycle_)
    rows_.resize(last_row_start_);
  else
    last_row_start_ = rows_.size();
  // From last_row_start_ to the end lie the rows of this cycle alone. If a cycle begins at row 22,
  // a second view of it cuts the rows back to 22 and fills them anew.
  last_row_cycle_ = cycle;
  for (int u = 1; u <= 11; ++u) {
    if (!views[u - 1].seen) continue;
    const stamina::Player_Condition& c = estimator_.condition(u);
    rows_.push_back(Row{cycle, u, static_cast<float>(c.stamina), static_cast<float>(c.recovery),
                        static_cast<float>(c.capacity)});
  }
}

// Takes only what a player of our own team said with his number known, hands it to the estimator,
// then brings his row of the current cycle up to date if rows are kept.
void TStamina_Watch::on_message() {
  if (info_ == nullptr || info_->message_kind != kMessageHear || info_->hear_sender != 'p') return;
  if (info_->hear_unum < 1 || team_ == nullptr || std::strcmp(info_->hear_team, team_) != 0) return;
  // A message may come before the first view, so the estimator may still have to be set up.
  if (!started_) start();
  ++heard_;
  const int unum = info_->hear_unum;
  estimator_.hear(info_->hear_time, unum, info_->hear_message, static_cast<std::size_t>(info_->hear_length));
  // Told in the cycle of the last view: its row says what is known now.
  if (!keep_rows_ || info_->hear_time != last_row_cycle_) return;
  // Unseen players have no row, so the place cannot be worked out from the number and is searched
  // for; without a row nothing changes.
  for (std::size_t i = last_row_start_; i < rows_.size(); ++i) {
    if (rows_[i].unum != unum) continue;
    const stamina::Player_Condition& c = estimator_.condition(unum);
    rows_[i].stamina = static_cast<float>(c.stamina);
    rows_[i].recovery = static_cast<float>(c.recovery);
    rows_[i].capacity = static_cast<float>(c.capacity);
  }
}

// With no rows kept, the result is the heading line alone. The 32 bytes reserved for each row fit
// a line such as "3000,11,8000.0,1.0000,130600.0", 31 with its newline; longer ones merely make
// the string grow.
std::string TStamina_Watch::csv() const {
  std::string out = "cycle,unum,stamina,recovery,capacity\n";
  out.reserve(out.size() + rows_.size() * 32);
  char line[96];
  for (const Row& r : rows_) {
    const int n = std::snprintf(line, sizeof line, "%d,%d,%.1f,%.4f,%.1f\n", r.cycle, r.unum,
                                static_cast<double>(r.stamina), static_cast<double>(r.recovery),
                                static_cast<double>(r.capacity));
    if (n > 0) out.append(line, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace Coach2002
