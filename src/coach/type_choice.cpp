// Our players' types: the worth model, the roles, the server's rules of type
// changes, and the online step that sends the changes and records the replies.
#include "coach/type_choice.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <unistd.h>

namespace Coach2002 {

namespace {

// Views in a row in which no player of ours moved before the types are
// chosen, and the move (metres) that still counts as standing still.
const int kStableViews = 5;
const float kStillDistance = 0.05f;
// Substitutions: only in the last kLateCycles of a half, at most one per
// stoppage (a run of views out of play_on), and only of a field player whose estimated stamina is below
// kTiredShare of stamina_max.
const int kLateCycles = 1000;
const float kTiredShare = 0.5f;
// pt_max when player_param does not name it: the server's own default (it
// was 3 before version 12 of the server; 1 never lets a change be refused).
const int kServerDefaultPtMax = 1;

// The server's refusals of a type change; any of them answers the oldest
// change still waiting for its reply.
const char* const kRefusalWords[] = {
    "cannot_sub_while_playon", "cannot_sub_while_penalty_shootouts", "no_subs_left",
    "out_of_range_player_type", "no_left_of_that_type",              "no_such_player",
    "max_of_that_type_on_field", "illegal_command_form",
};

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The leading integer of text (after blanks); false when there is none.
bool read_int(const char** text, int* value) {
  const char* p = *text;
  while (*p == ' ') ++p;
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p || v < -1000000 || v > 1000000) return false;
  *value = static_cast<int>(v);
  *text = end;
  return true;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Cycles in seconds of simulated time at simulator_step milliseconds a cycle
// (100 when that is not positive); 0 to 1e9.
int cycles_of(float seconds, float step_ms) {
  const double step = step_ms > 0.0f ? static_cast<double>(step_ms) : 100.0;
  const double cycles = static_cast<double>(seconds) * 1000.0 / step;
  if (!(cycles > 0.0)) return 0;
  return static_cast<int>(std::min(std::round(cycles), 1e9));
}

// Minimum-cost assignment of rows to distinct columns (rows <= columns):
// the shortest augmenting path method with potentials. cost[r][c];
// column_of[r] receives each row's column.
void assign_min_cost(const std::vector<std::vector<double>>& cost, std::vector<int>* column_of) {
  const int n = static_cast<int>(cost.size());
  const int m = n > 0 ? static_cast<int>(cost[0].size()) : 0;
  const double inf = 1e18;
  std::vector<double> u(static_cast<size_t>(n + 1), 0.0), v(static_cast<size_t>(m + 1), 0.0);
  std::vector<int> p(static_cast<size_t>(m + 1), 0), way(static_cast<size_t>(m + 1), 0);
  for (int i = 1; i <= n; ++i) {
    p[0] = i;
    int j0 = 0;
    std::vector<double> minv(static_cast<size_t>(m + 1), inf);
    std::vector<bool> used(static_cast<size_t>(m + 1), false);
    do {
      used[static_cast<size_t>(j0)] = true;
      const int i0 = p[static_cast<size_t>(j0)];
      double delta = inf;
      int j1 = 0;
      for (int j = 1; j <= m; ++j) {
        if (used[static_cast<size_t>(j)]) continue;
        const double cur = cost[static_cast<size_t>(i0 - 1)][static_cast<size_t>(j - 1)] -
                           u[static_cast<size_t>(i0)] - v[static_cast<size_t>(j)];
        if (cur < minv[static_cast<size_t>(j)]) {
          minv[static_cast<size_t>(j)] = cur;
          way[static_cast<size_t>(j)] = j0;
        }
        if (minv[static_cast<size_t>(j)] < delta) {
          delta = minv[static_cast<size_t>(j)];
          j1 = j;
        }
      }
      for (int j = 0; j <= m; ++j) {
        if (used[static_cast<size_t>(j)]) {
          u[static_cast<size_t>(p[static_cast<size_t>(j)])] += delta;
          v[static_cast<size_t>(j)] -= delta;
        } else {
          minv[static_cast<size_t>(j)] -= delta;
        }
      }
      j0 = j1;
    } while (p[static_cast<size_t>(j0)] != 0);
    do {
      const int j1 = way[static_cast<size_t>(j0)];
      p[static_cast<size_t>(j0)] = p[static_cast<size_t>(j1)];
      j0 = j1;
    } while (j0 != 0);
  }
  column_of->assign(static_cast<size_t>(n), -1);
  for (int j = 1; j <= m; ++j)
    if (p[static_cast<size_t>(j)] > 0) (*column_of)[static_cast<size_t>(p[static_cast<size_t>(j)] - 1)] = j - 1;
}

// Every type id as many times as a team may use it (at most eleven).
std::vector<int> type_slots(const Type_Worths& worths, const Type_Rules& rules) {
  std::vector<int> slots;
  const int count = std::min(worths.type_count, rules.player_types());
  for (int t = 0; t < count; ++t) {
    if (!worths.known[t]) continue;
    const int copies = rules.unlimited(t) ? 11 : std::min(std::max(rules.pt_max(), 0), 11);
    for (int k = 0; k < copies; ++k) slots.push_back(t);
  }
  return slots;
}

const char* role_name(Type_Role role) { return kTypeRoleNames[role]; }

void append_format(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string* out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out->append(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

const char* rule_word(int rule) {
  switch (rule) {
    case assign_types_model:
      return "model";
    case assign_types_naive:
      return "naive";
    case assign_types_random:
      return "random";
    default:
      return "off";
  }
}

}  // namespace

// ---- The worth model.

float real_top_speed(const Player_Type_Info& type, float maxpower) {
  const float still = 1.0f - type.player_decay;
  if (still <= 0.0f) return type.player_speed_max;
  return std::min(type.player_speed_max, maxpower * type.dash_power_rate * type.effort_max / still);
}

void type_features(const Player_Type_Info& type, const Server_Param_Info& params, float features[kTypeFeatures]) {
  const float top = real_top_speed(type, params.maxpower);
  features[feature_speed] = top;
  features[feature_accel] = std::min(type.player_speed_max, params.maxpower * type.dash_power_rate * type.effort_max);
  // The dash power that holds the top speed, the stamina it drains beyond
  // the recovery of a cycle, and the reserve above the effort threshold.
  const float rate = type.dash_power_rate * type.effort_max;
  const float hold = rate > 0.0f ? std::min(params.maxpower, top * (1.0f - type.player_decay) / rate) : params.maxpower;
  const float drain = hold - type.stamina_inc_max;
  const float reserve = params.stamina_max * (1.0f - params.effort_dec_thr) + type.extra_stamina;
  features[feature_stamina] = drain > 0.0f ? std::min(kStaminaCyclesCap, reserve / drain) : kStaminaCyclesCap;
  features[feature_kick_area] = type.player_size + type.kickable_margin + params.ball_size;
  features[feature_kick_noise] = -type.kick_rand;
  features[feature_turn] = -type.inertia_moment;
  features[feature_catch] = type.catchable_area_l_stretch;
}

Type_Worths type_worths(const TInfo& info, const float (&weights)[kTypeRoles][kTypeFeatures]) {
  Type_Worths w;
  w.type_count = std::min(info.player_type_count, kMaxPlayerTypes);
  float raw[kMaxPlayerTypes][kTypeFeatures] = {};
  float low[kTypeFeatures];
  float high[kTypeFeatures];
  bool any = false;
  for (int t = 0; t < w.type_count; ++t) {
    if (!info.player_types[t].known) continue;
    w.known[t] = true;
    type_features(info.player_types[t], info.server_params, raw[t]);
    w.speed[t] = raw[t][feature_speed];
    for (int f = 0; f < kTypeFeatures; ++f) {
      if (!any || raw[t][f] < low[f]) low[f] = raw[t][f];
      if (!any || raw[t][f] > high[f]) high[f] = raw[t][f];
    }
    any = true;
  }
  for (int t = 0; t < w.type_count; ++t) {
    if (!w.known[t]) continue;
    for (int r = 0; r < kTypeRoles; ++r) {
      float sum = 0.0f;
      for (int f = 0; f < kTypeFeatures; ++f) {
        // A spread within the rounding of the values is no spread.
        const float span = high[f] - low[f];
        const float size = std::max(1.0f, std::max(std::fabs(high[f]), std::fabs(low[f])));
        const float scaled = span > 1e-4f * size ? clamp01((raw[t][f] - low[f]) / span) : 0.0f;
        sum += weights[r][f] * scaled;
      }
      w.worth[r][t] = sum;
    }
  }
  return w;
}

// ---- Roles.

bool read_roles(const TInfo& info, Type_Role roles[kTeamSlots], float depth[kTeamSlots]) {
  const float sign = info.side == side_left ? 1.0f : -1.0f;
  int field[kTeamSlots];
  int count = 0;
  for (int u = 1; u <= 11; ++u) {
    roles[u] = role_midfielder;
    depth[u] = 0.0f;
    const World_Player_Info& p = info.teammates[u];
    if (!p.seen) continue;
    depth[u] = sign * p.pos.x;
    if (p.goalie) {
      roles[u] = role_goalie;
      continue;
    }
    field[count++] = u;
  }
  if (count < 2) return false;
  std::stable_sort(field, field + count, [&](int a, int b) { return depth[a] < depth[b]; });
  // Line index of each field player, from the back.
  int line[kTeamSlots] = {};
  int lines = 1;
  for (int i = 1; i < count; ++i) {
    if (depth[field[i]] - depth[field[i - 1]] > kLineGap) ++lines;
    line[i] = lines - 1;
  }
  for (int i = 0; i < count; ++i) {
    Type_Role role = role_midfielder;
    if (lines >= 2 && line[i] == 0) role = role_defender;
    if (lines >= 2 && line[i] == lines - 1) role = role_forward;
    roles[field[i]] = role;
  }
  return true;
}

// ---- Rules.

Type_Rules::Type_Rules() {
  for (int u = 0; u < kTeamSlots; ++u) type_[u] = -1;
}

void Type_Rules::set_limits(int player_types, int subs_max, int pt_max, bool allow_mult_default_type,
                            const Server_Param_Info& params) {
  player_types_ = std::min(std::max(player_types, 0), kMaxPlayerTypes);
  subs_max_ = subs_max;
  pt_max_ = pt_max;
  allow_mult_default_ = allow_mult_default_type;
  // half_time is in seconds of simulated time; a negative half has no end.
  if (params.half_time < 0.0f) {
    normal_time_ = -1;
  } else {
    const double halves = static_cast<double>(cycles_of(params.half_time, params.simulator_step)) *
                              std::max(0.0, static_cast<double>(params.nr_normal_halfs)) +
                          static_cast<double>(cycles_of(params.extra_half_time, params.simulator_step)) *
                              std::max(0.0, static_cast<double>(params.nr_extra_halfs));
    normal_time_ = static_cast<int>(std::min(halves, 1e9));
  }
}

bool Type_Rules::free_uses(int type) const {
  if (type < 0 || type >= player_types_) return false;
  return unlimited(type) || used_[type] < pt_max_;
}

const char* Type_Rules::refusal(int unum, bool present, int type, Play_Mode mode, int time) const {
  if (mode == play_on) return "cannot_sub_while_playon";
  if (normal_time_ >= 0 && time >= normal_time_) return "cannot_sub_while_penalty_shootouts";
  if (subs_ >= subs_max_) return "no_subs_left";
  if (type < 0 || type >= player_types_) return "out_of_range_player_type";
  if (!unlimited(type) && used_[type] > 0 && used_[type] >= pt_max_) return "no_left_of_that_type";
  if (unum < 1 || unum > 11 || !present) return "no_such_player";
  if (!unlimited(type) && on_field_[type] >= pt_max_ && !(substituted_[unum] && type_[unum] == type))
    return "max_of_that_type_on_field";
  return nullptr;
}

void Type_Rules::changed(int unum, int type, int time) {
  if (unum < 1 || unum > 11 || type < 0 || type >= kMaxPlayerTypes) return;
  const int old = substituted_[unum] ? type_[unum] : -1;
  if (old >= 0 && on_field_[old] > 0) --on_field_[old];
  ++on_field_[type];
  type_[unum] = type;
  substituted_[unum] = true;
  if (time > 0) {
    ++subs_;
    ++used_[type];
  }
}

void Type_Rules::kicked_off(const int types[kTeamSlots]) {
  for (int t = 0; t < kMaxPlayerTypes; ++t) {
    on_field_[t] = 0;
    used_[t] = 0;
  }
  for (int u = 1; u <= 11; ++u) {
    type_[u] = types[u];
    substituted_[u] = types[u] >= 0;
    if (types[u] < 0 || types[u] >= kMaxPlayerTypes) continue;
    ++on_field_[types[u]];
    ++used_[types[u]];
  }
}

// ---- Choices.

bool choose_types(int rule, const Type_Worths& worths, const Type_Rules& rules, const bool present[kTeamSlots],
                  const Type_Role roles[kTeamSlots], const float depth[kTeamSlots], unsigned seed,
                  int types[kTeamSlots]) {
  for (int u = 0; u < kTeamSlots; ++u) types[u] = -1;
  const std::vector<int> slots = type_slots(worths, rules);
  // More advanced first; at equal depth the higher uniform number (the usual
  // numbering puts the forwards last), as when a team stands in lines.
  const auto further_forward = [&](int a, int b) { return depth[a] != depth[b] ? depth[a] > depth[b] : a > b; };
  std::vector<int> players;
  for (int u = 1; u <= 11; ++u)
    if (present[u] && (rule != assign_types_naive || roles[u] != role_goalie)) players.push_back(u);
  if (players.empty() || slots.size() < players.size()) return false;

  if (rule == assign_types_naive) {
    // Fastest types first (ties: lower id), most advanced players first
    // (ties: lower uniform number).
    std::vector<int> by_speed(slots);
    std::stable_sort(by_speed.begin(), by_speed.end(),
                     [&](int a, int b) { return worths.speed[a] > worths.speed[b]; });
    std::stable_sort(players.begin(), players.end(), further_forward);
    for (size_t i = 0; i < players.size(); ++i) types[players[i]] = by_speed[i];
    return true;
  }
  if (rule == assign_types_random) {
    std::vector<int> shuffled(slots);
    std::mt19937 engine(seed);
    std::shuffle(shuffled.begin(), shuffled.end(), engine);
    for (size_t i = 0; i < players.size(); ++i) types[players[i]] = shuffled[i];
    return true;
  }
  // The model: the greatest total worth. Ties between equal worths go to the
  // lower type id through a tiny cost on the slot's position.
  std::vector<std::vector<double>> cost(players.size(), std::vector<double>(slots.size(), 0.0));
  for (size_t i = 0; i < players.size(); ++i)
    for (size_t j = 0; j < slots.size(); ++j)
      cost[i][j] = -static_cast<double>(worths.worth[roles[players[i]]][slots[j]]) + 1e-7 * static_cast<double>(j);
  std::vector<int> column_of;
  assign_min_cost(cost, &column_of);
  for (size_t i = 0; i < players.size(); ++i) {
    if (column_of[i] < 0) return false;
    types[players[i]] = slots[static_cast<size_t>(column_of[i])];
  }
  // Within a role every player weighs the types alike: the faster of the
  // role's types go to its more advanced players (the total stays the same).
  for (int r = 0; r < kTypeRoles; ++r) {
    std::vector<int> group;
    for (const int u : players)
      if (roles[u] == r) group.push_back(u);
    std::vector<int> kinds;
    for (const int u : group) kinds.push_back(types[u]);
    std::stable_sort(group.begin(), group.end(), further_forward);
    std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) { return worths.speed[a] > worths.speed[b]; });
    for (size_t i = 0; i < group.size(); ++i) types[group[i]] = kinds[i];
  }
  return true;
}

// ---- The online step.

TType_Choice::TType_Choice() {
  for (int u = 0; u < kTeamSlots; ++u) roles_[u] = role_midfielder;
}

void TType_Choice::attach(TConfig* config, const TInfo* info, const int* cycle, Change_Function change,
                          void* context) {
  config_ = config;
  info_ = info;
  cycle_ = cycle;
  change_ = change;
  context_ = context;
}

void TType_Choice::say(const std::string& line) const { std::fprintf(stderr, "coach: player types: %s\n", line.c_str()); }

Type_Role TType_Choice::role_for_record(int unum) const {
  if (unum >= 1 && unum <= 11 && info_ != nullptr && info_->teammates[unum].goalie) return role_goalie;
  return unum >= 1 && unum <= 11 ? roles_[unum] : role_midfielder;
}

int TType_Choice::server_pt_max() const { return pt_max_named_ ? config_->pt_max : kServerDefaultPtMax; }

void TType_Choice::set_limits() {
  rules_.set_limits(config_->player_types, config_->subs_max, server_pt_max(), config_->allow_mult_default_type != 0,
                    info_->server_params);
  limits_set_ = true;
}

// The conditions of the choice in the order they are waited for: the first
// one not met is the reason.
std::string TType_Choice::reason_not_chosen() const {
  const std::string late = "too late: the first kick-off came ";
  if (!info_->server_params.received) return late + "before the server's server_param";
  if (!info_->player_params_received) return late + "before the server's player_param";
  if (info_->player_type_count <= 0) {
    if (type_without_id_) return "no choice: the server's player_type messages named no type id (no (id N))";
    return late + "before any player_type was announced";
  }
  bool any_known = false;
  for (int t = 0; t < info_->player_type_count && t < kMaxPlayerTypes; ++t) any_known = any_known || info_->player_types[t].known;
  if (!any_known) return "no choice: every announced player type had impossible values";
  if (views_before_kick_off_ == 0) return late + "before the coach's first view of cycle 0 before the kick-off";
  if (last_seen_ < 11)
    return late + "while only " + std::to_string(last_seen_) + " of our 11 players were in the view";
  return late + "before the players stood still";
}

void TType_Choice::process() {
  if (config_ == nullptr || info_ == nullptr || cycle_ == nullptr || config_->assign_types == assign_types_off) return;
  if (!kicked_off_ && (*cycle_ > 0 || (info_->play_mode != before_kick_off && info_->play_mode != other_mode))) {
    if (*cycle_ > 0) note_kick_off();
    if (!chosen_ && outcome_ == "waiting") {
      outcome_ = reason_not_chosen();
      say(outcome_);
    }
    if (!kicked_off_) return;
  }
  if (!chosen_ && !kicked_off_) {
    wait_and_choose();
    return;
  }
  if (kicked_off_ && config_->substitutions) substitution_step();
}

void TType_Choice::wait_and_choose() {
  if (*cycle_ != 0 || info_->play_mode != before_kick_off) return;
  ++views_before_kick_off_;
  if (!info_->server_params.received || !info_->player_params_received || info_->player_type_count <= 0) return;
  int seen = 0;
  bool moved = false;
  for (int u = 1; u <= 11; ++u) {
    const World_Player_Info& p = info_->teammates[u];
    if (!p.seen) continue;
    ++seen;
    if (p.pos.dist(last_pos_[u]) > kStillDistance) moved = true;
    last_pos_[u] = p.pos;
  }
  last_seen_ = seen;
  if (seen < 11 || moved) {
    stable_views_ = 0;
    return;
  }
  if (++stable_views_ < kStableViews) return;

  set_limits();
  roles_read_ = read_roles(*info_, roles_, depth_);
  chosen_ = true;
  const Type_Worths worths = type_worths(*info_, config_->type_weights);
  bool present[kTeamSlots] = {};
  for (int u = 1; u <= 11; ++u) present[u] = info_->teammates[u].seen;
  unsigned seed = static_cast<unsigned>(config_->type_seed);
  if (seed == 0) seed = static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 16);
  int types[kTeamSlots];
  if (!roles_read_) {
    outcome_ = "no choice: fewer than two field players (not flagged goalie) in the view";
    say(outcome_);
    return;
  }
  if (!choose_types(config_->assign_types, worths, rules_, present, roles_, depth_, seed, types)) {
    // Every type as many times as the server lets the team use it.
    int usable = 0;
    for (int t = 0; t < std::min(worths.type_count, rules_.player_types()); ++t)
      if (worths.known[t]) usable += rules_.unlimited(t) ? 11 : std::min(std::max(rules_.pt_max(), 0), 11);
    int players = 0;
    for (int u = 1; u <= 11; ++u)
      players += present[u] && (config_->assign_types != assign_types_naive || roles_[u] != role_goalie) ? 1 : 0;
    outcome_ = "no choice: " + std::to_string(players) + " players to give types but only " + std::to_string(usable) +
               " uses of the announced types (player_types " + std::to_string(rules_.player_types()) + ", pt_max " +
               std::to_string(rules_.pt_max()) + ")";
    say(outcome_);
    return;
  }
  outcome_ = "chosen";
  std::string line = std::string("chose by the ") + rule_word(config_->assign_types) + " rule at cycle 0:";
  for (int u = 1; u <= 11; ++u) {
    if (types[u] < 0) continue;
    append_format(&line, " %d(%s)->%d", u, role_name(role_for_record(u)), types[u]);
  }
  say(line);
  // The changes in turn, each checked against the rules as they stand after
  // the ones before it.
  Type_Rules planned = rules_;
  for (int u = 1; u <= 11; ++u) {
    if (types[u] < 0) continue;
    const char* word = planned.refusal(u, present[u], types[u], info_->play_mode, *cycle_);
    if (word != nullptr) {
      Type_Event e{*cycle_, u, types[u], rules_.type_of(u), role_for_record(u), false, false,
                   std::string("not sent: ") + word};
      events_.push_back(e);
      say("not sending player " + std::to_string(u) + " type " + std::to_string(types[u]) + ": the server would refuse (" +
          word + ")");
      continue;
    }
    planned.changed(u, types[u], *cycle_);
    send_change(u, types[u], false);
  }
}

void TType_Choice::send_change(int unum, int type, bool substitution) {
  Type_Event e{*cycle_, unum, type, info_->teammates[unum].player_type, role_for_record(unum), false, substitution, "sent"};
  const int sent = change_ != nullptr ? change_(context_, unum, type) : -1;
  if (sent != 0) e.result = "not sent: send failed";
  events_.push_back(e);
  if (sent == 0) pending_.push_back(static_cast<int>(events_.size()) - 1);
}

void TType_Choice::on_message(const char* text) {
  if (config_ == nullptr || config_->assign_types == assign_types_off) return;
  const int time = cycle_ != nullptr ? *cycle_ : 0;
  if (starts_with(text, "(ok change_player_type ")) {
    const char* p = text + std::strlen("(ok change_player_type ");
    int unum = 0;
    int type = 0;
    if (!read_int(&p, &unum) || !read_int(&p, &type)) return;
    // The reply to the oldest matching change.
    for (size_t i = 0; i < pending_.size(); ++i) {
      Type_Event& e = events_[static_cast<size_t>(pending_[i])];
      if (e.unum != unum || e.type != type) continue;
      e.result = "ok";
      pending_.erase(pending_.begin() + static_cast<long>(i));
      rules_.changed(unum, type, time);
      // A change restores his stamina in full.
      if (type < kMaxPlayerTypes && info_ != nullptr)
        effort_[unum] = info_->server_params.stamina_max + info_->player_types[type].extra_stamina;
      say("player " + std::to_string(unum) + " is now of type " + std::to_string(type) +
          (time > 0 ? " (substitution " + std::to_string(rules_.subs_used()) + " of " +
                          std::to_string(rules_.subs_max()) + ")"
                    : ""));
      return;
    }
    return;
  }
  if (starts_with(text, "(warning ") || starts_with(text, "(error ")) {
    if (pending_.empty()) return;
    const char* word = std::strchr(text, ' ') + 1;
    for (const char* refusal : kRefusalWords) {
      const size_t n = std::strlen(refusal);
      if (std::strncmp(word, refusal, n) != 0 || (word[n] != ')' && word[n] != '\0')) continue;
      Type_Event& e = events_[static_cast<size_t>(pending_.front())];
      pending_.erase(pending_.begin());
      e.result = std::string("refused: ") + refusal;
      say("the server refused player " + std::to_string(e.unum) + " type " + std::to_string(e.type) + ": " + refusal);
      return;
    }
    return;
  }
  if (starts_with(text, "(player_param ")) {
    if (std::strstr(text, "(pt_max ") != nullptr) pt_max_named_ = true;
    return;
  }
  if (starts_with(text, "(player_type ")) {
    const char* p = text + std::strlen("(player_type ");
    while (*p == ' ') ++p;
    if (!starts_with(p, "(id ")) type_without_id_ = true;
    return;
  }
  if (starts_with(text, "(change_player_type ")) {
    const char* p = text + std::strlen("(change_player_type ");
    int unum = 0;
    int type = 0;
    if (!read_int(&p, &unum) || !read_int(&p, &type)) return;  // an opponent's change names no type
    for (int index : pending_) {
      const Type_Event& e = events_[static_cast<size_t>(index)];
      if (e.unum == unum && e.type == type) return;  // ours: its reply follows
    }
    // The server's own change: its assignment at the first kick-off, at game
    // time 0, of one of our players to an announced type. Any other is no
    // change of this record.
    const bool announced = type >= 0 && type < kMaxPlayerTypes && info_ != nullptr &&
                           type < info_->player_type_count && info_->player_types[type].known;
    if (unum < 1 || unum > 11 || !announced || time != 0 || kicked_off_) {
      say("ignored (change_player_type " + std::to_string(unum) + " " + std::to_string(type) +
          "): no change of ours nor the server's assignment at the kick-off");
      return;
    }
    Type_Event e{time, unum, type, -1, role_for_record(unum), true, false, "ok"};
    events_.push_back(e);
    say("the server gave player " + std::to_string(unum) + " type " + std::to_string(type));
  }
}

void TType_Choice::note_kick_off() {
  kicked_off_ = true;
  if (!limits_set_) set_limits();
  int types[kTeamSlots];
  types[0] = -1;
  for (int u = 1; u <= 11; ++u) types[u] = info_->teammates[u].player_type;
  rules_.kicked_off(types);
  std::string line = "at the kick-off:";
  for (int u = 1; u <= 11; ++u) append_format(&line, " %d:%d", u, types[u]);
  say(line);
}

// Estimates each player's stamina from his movement between views of
// consecutive cycles (the dash power that explains his change of velocity,
// less the recovery of a cycle), and at a stoppage late in a half gives the
// most tired field player the best free type for his role.
void TType_Choice::substitution_step() {
  const int cycle = *cycle_;
  const Server_Param_Info& sp = info_->server_params;
  if (cycle == prev_cycle_) return;
  const bool consecutive = prev_cycle_ >= 0 && static_cast<long long>(cycle) == prev_cycle_ + 1LL;
  for (int u = 1; u <= 11; ++u) {
    const World_Player_Info& p = info_->teammates[u];
    const int t = p.player_type;
    const Player_Type_Info type = t >= 0 && t < kMaxPlayerTypes && info_->player_types[t].known
                                      ? info_->player_types[t]
                                      : Player_Type_Info();
    const float capacity = sp.stamina_max + type.extra_stamina;
    if (prev_cycle_ < 0 || !prev_seen_[u]) effort_[u] = capacity;
    if (consecutive && p.seen && prev_seen_[u]) {
      // A view shows the velocity after the step's decay: the player moved
      // by v / decay, of which the previous view's v came unpushed.
      const float decay = type.player_decay > 0.1f ? type.player_decay : 0.1f;
      const float ax = p.vel.x / decay - prev_vel_[u].x;
      const float ay = p.vel.y / decay - prev_vel_[u].y;
      const float rate = type.dash_power_rate * type.effort_max;
      float power = rate > 0.0f ? std::sqrt(ax * ax + ay * ay) / rate : 0.0f;
      power = std::min(power, sp.maxpower);
      effort_[u] = std::min(capacity, std::max(0.0f, effort_[u] - power + type.stamina_inc_max));
    }
    prev_seen_[u] = p.seen;
    prev_vel_[u] = p.vel;
  }
  prev_cycle_ = cycle;

  // The half's end: the server restores every player at half time.
  const int half = cycles_of(sp.half_time, sp.simulator_step);
  if (half <= 0) return;
  const int into_half = cycle % half;
  if (info_->play_mode == before_kick_off && into_half == 0) {
    for (int u = 1; u <= 11; ++u) effort_[u] = sp.stamina_max;
    return;
  }
  const Play_Mode mode = info_->play_mode;
  const bool stopped = mode != play_on && mode != before_kick_off && mode != time_over && mode != other_mode;
  if (stopped && !in_stoppage_) ++stoppages_;
  in_stoppage_ = stopped;
  if (!stopped || into_half < half - kLateCycles || stoppages_ == last_sub_stoppage_) return;
  if (rules_.subs_used() >= rules_.subs_max() || !pending_.empty()) return;
  // Every player's type must be known, else the uses of the types are not.
  for (int u = 1; u <= 11; ++u)
    if (info_->teammates[u].seen && rules_.type_of(u) < 0) return;
  int tired = -1;
  for (int u = 1; u <= 11; ++u) {
    if (!info_->teammates[u].seen || info_->teammates[u].goalie) continue;
    if (tired < 0 || effort_[u] < effort_[tired]) tired = u;
  }
  if (tired < 0 || effort_[tired] >= kTiredShare * sp.stamina_max) return;
  const Type_Worths worths = type_worths(*info_, config_->type_weights);
  int best = -1;
  for (int t = 0; t < worths.type_count; ++t) {
    if (!worths.known[t] || rules_.refusal(tired, true, t, mode, cycle) != nullptr) continue;
    if (best < 0 || worths.worth[roles_[tired]][t] > worths.worth[roles_[tired]][best]) best = t;
  }
  last_sub_stoppage_ = stoppages_;
  if (best < 0) return;
  say("substituting player " + std::to_string(tired) + " (estimated stamina " +
      std::to_string(static_cast<int>(effort_[tired])) + ") with type " + std::to_string(best));
  send_change(tired, best, true);
}

// ---- The record.

std::string TType_Choice::report_text() const {
  std::string out;
  if (config_ == nullptr || config_->assign_types == assign_types_off) return out;
  append_format(&out, "Player types (%s rule): %s\n", rule_word(config_->assign_types), outcome_.c_str());
  for (const Type_Event& e : events_) {
    append_format(&out, "  cycle %d player %d (%s) type %d%s: %s%s\n", e.cycle, e.unum, role_name(e.role), e.type,
                  e.by_server ? " by the server" : "", e.result.c_str(), e.substitution ? " (substitution)" : "");
  }
  if (info_ != nullptr && info_->player_type_count > 0) {
    // The announced types as the model sees them.
    const Type_Worths worths = type_worths(*info_, config_->type_weights);
    out.append("  type  speed  accel stamina  kick_area kick_rand inertia  catch | worth: goalie defender midfielder "
               "forward\n");
    for (int t = 0; t < worths.type_count; ++t) {
      if (!worths.known[t]) continue;
      float f[kTypeFeatures];
      type_features(info_->player_types[t], info_->server_params, f);
      append_format(&out, "  %4d %6.3f %6.3f %7.0f %10.3f %9.3f %7.2f %6.3f | %13.3f %8.3f %10.3f %7.3f\n", t,
                    static_cast<double>(f[feature_speed]), static_cast<double>(f[feature_accel]),
                    static_cast<double>(f[feature_stamina]), static_cast<double>(f[feature_kick_area]),
                    static_cast<double>(-f[feature_kick_noise]), static_cast<double>(-f[feature_turn]),
                    static_cast<double>(f[feature_catch]), static_cast<double>(worths.worth[role_goalie][t]),
                    static_cast<double>(worths.worth[role_defender][t]),
                    static_cast<double>(worths.worth[role_midfielder][t]),
                    static_cast<double>(worths.worth[role_forward][t]));
    }
  }
  if (info_ != nullptr) {
    out.append("  types at the end:");
    for (int u = 1; u <= 11; ++u) append_format(&out, " %d:%d", u, info_->teammates[u].player_type);
    out.append("\n");
  }
  return out;
}

std::string TType_Choice::json() const {
  std::string out = "{\n  \"format\": \"kolvado-coach-our-types\",\n  \"version\": 1,\n";
  append_format(&out, "  \"rule\": \"%s\",\n  \"outcome\": \"%s\",\n",
                config_ != nullptr ? rule_word(config_->assign_types) : "off", outcome_.c_str());
  append_format(&out, "  \"substitutions\": %d,\n", rules_.subs_used());
  out.append("  \"players\": [");
  for (int u = 1; u <= 11; ++u) {
    const int type = info_ != nullptr ? info_->teammates[u].player_type : -1;
    append_format(&out, "%s\n    {\"unum\": %d, \"role\": \"%s\", \"type\": %d}", u > 1 ? "," : "", u,
                  role_name(role_for_record(u)), type);
  }
  out.append("\n  ],\n  \"changes\": [");
  for (size_t i = 0; i < events_.size(); ++i) {
    const Type_Event& e = events_[i];
    append_format(&out,
                  "%s\n    {\"cycle\": %d, \"unum\": %d, \"role\": \"%s\", \"type\": %d, \"from\": %d, \"by\": \"%s\", "
                  "\"substitution\": %s, \"result\": \"%s\"}",
                  i > 0 ? "," : "", e.cycle, e.unum, role_name(e.role), e.type, e.old_type,
                  e.by_server ? "server" : "coach", e.substitution ? "true" : "false", e.result.c_str());
  }
  out.append(events_.empty() ? "]\n}\n" : "\n  ]\n}\n");
  return out;
}

void TType_Choice::write_report(const char* folder) const {
  if (config_ == nullptr || config_->assign_types == assign_types_off) return;
  const std::string text = report_text();
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!config_->export_stats) return;
  const std::string path = std::string(folder != nullptr && folder[0] != '\0' ? folder : ".") + "/our_types.json";
  std::FILE* file = std::fopen((path + ".partial").c_str(), "w");
  const std::string body = json();
  bool ok = file != nullptr && std::fwrite(body.data(), 1, body.size(), file) == body.size();
  int error = ok ? 0 : errno;
  if (file != nullptr && std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename((path + ".partial").c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) std::remove((path + ".partial").c_str());
  std::printf("%s %s\n", ok ? "Player types written:" : "Player types not written:", path.c_str());
  if (!ok) {
    // A file that was asked for and not written fails the run.
    const char* const reason = std::strerror(error != 0 ? error : EIO);
    std::fprintf(stderr, "coach: cannot write %s: %s\n", path.c_str(), reason);
    config_->note_output_failure(path, reason);
  }
}

}  // namespace Coach2002
