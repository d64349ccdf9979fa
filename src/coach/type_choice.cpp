// The choice of our own players' types by a rule, and the online step that
// sends the changes before the first kick-off, substitutes tired players late
// in a half and records every reply.
#include "coach/type_choice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <random>
#include <unistd.h>

#include "coach/assignment.h"
#include "text/append.h"
#include "text/whole_file.h"

namespace Coach2002 {

namespace {


// Views in a row in which no player of ours moved before the types are
// chosen, and the move (metres) that still counts as standing still.
const int kStableViews = 5;
const float kStillDistance = 0.05f;
// Substitutions: a player's capacity is out below this share of
// stamina_capacity (about half a step of what the players tell of it).
const double kCapacityOutShare = 0.01;
// pt_max when player_param does not name it: the server's own default (it
// was 3 before version 12 of the server; 1 never lets a change be refused).
const int kServerDefaultPtMax = 1;

// Every type id as many times as a team may use it (at most eleven).
std::vector<int> type_slots(const Type_Worths& worths, const Type_Rules& rules) {
  // The slots come in ascending type id, which the tie-break of choose_types relies on. Three
  // known types with pt_max 1, of which type 0 alone is unlimited, give 11 + 1 + 1 = 13 slots.
  // Eleven copies are enough for a whole team, and a negative pt_max counts as none.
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
  va_list args;
  va_start(args, format);
  text::append_v(out, format, args);  // whole, however long
  va_end(args);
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

// ---- Choices.

bool choose_types(int rule, const Type_Worths& worths, const Type_Rules& rules, const bool present[kTeamSlots],
                  const Type_Role roles[kTeamSlots], const float depth[kTeamSlots], unsigned seed,
                  int types[kTeamSlots]) {
  // Everyone starts at -1, which the caller reads as no change. That is also the result for absent
  // players, for the goalie under the naive rule, and for the whole team when there are fewer
  // slots than players.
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
    // At equal depth further_forward puts the higher uniform number first: of players 9 and 11
    // side by side, 11 gets the faster type.
    std::stable_sort(players.begin(), players.end(), further_forward);
    for (size_t i = 0; i < players.size(); ++i) types[players[i]] = by_speed[i];
    return true;
  }
  if (rule == assign_types_random) {
    std::vector<int> shuffled(slots);
    // The same seed and slots repeat the choice with the same standard library; how std::shuffle
    // draws from the engine is not fixed by the language.
    std::mt19937 engine(seed);
    std::shuffle(shuffled.begin(), shuffled.end(), engine);
    for (size_t i = 0; i < players.size(); ++i) types[players[i]] = shuffled[i];
    return true;
  }
  // The model: the greatest total worth. Ties between equal worths go to the
  // lower type id through a tiny cost on the slot's position.
  std::vector<std::vector<double>> cost(players.size(), std::vector<double>(slots.size(), 0.0));
  // The assignment minimises, so worth enters with a minus sign. The cost on the position is tiny
  // by comparison: with 13 slots and 11 players it adds up to less than 11 * 12 * 1e-7, about
  // 0.000013, so it decides between worths that are practically equal.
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
    // Swapping types inside a role cannot change the total, because a worth depends on role and
    // type alone. Of two forwards at depths 5 and 12 holding types of speed 1.1 and 1.0, the one
    // at 12 ends up with the faster.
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

// The pointers are kept and read again at each step, so the settings, the world state and the
// cycle have to outlive this object. Until the first three are set process does nothing.
void TType_Choice::attach(TConfig* config, const TInfo* info, const int* cycle, Change_Function change,
                          void* context) {
  config_ = config;
  info_ = info;
  cycle_ = cycle;
  change_ = change;
  context_ = context;
}

void TType_Choice::say(const std::string& line) const { std::fprintf(stderr, "coach: player types: %s\n", line.c_str()); }

// The goalie flag of the current world state wins over the role read from the line-up, so the
// goalie is named as such even before read_roles has run.
Type_Role TType_Choice::role_for_record(int unum) const {
  if (unum >= 1 && unum <= 11 && info_ != nullptr && info_->teammates[unum].goalie) return role_goalie;
  return unum >= 1 && unum <= 11 ? roles_[unum] : role_midfielder;
}

int TType_Choice::server_pt_max() const { return info_->pt_max_named ? config_->pt_max : kServerDefaultPtMax; }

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
    if (info_->type_without_id) return "no choice: the server's player_type messages named no type id (no (id N))";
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
  if (roles_read_) {
    const int set = apply_role_settings(*config_, *info_, roles_);
    if (set > 0)
      say("the roles of " + std::to_string(set) + " players from the settings (role_N), the rest from where they stand");
  }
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

// Each attempt is recorded, but only a change that was really sent waits for a reply. pending_
// holds indices into events_, in the order of sending; pointers would be left dangling when the
// vector grows.
void TType_Choice::send_change(int unum, int type, bool substitution) {
  Type_Event e{*cycle_, unum, type, info_->teammates[unum].player_type, role_for_record(unum), false, substitution, "sent"};
  const int sent = change_ != nullptr ? change_(context_, unum, type) : -1;
  if (sent != 0) e.result = "not sent: send failed";
  events_.push_back(e);
  if (sent == 0) pending_.push_back(static_cast<int>(events_.size()) - 1);
}

void TType_Choice::on_message(const char* /*text*/) { on_message(); }

void TType_Choice::on_message() {
  if (config_ == nullptr || config_->assign_types == assign_types_off || info_ == nullptr) return;
  const int time = cycle_ != nullptr ? *cycle_ : 0;
  const Type_News& news = info_->type_news;
  const int unum = news.unum;
  const int type = news.type;
  switch (news.kind) {
    case type_news_accepted:
      // The reply to the oldest matching change.
      for (size_t i = 0; i < pending_.size(); ++i) {
        Type_Event& e = events_[static_cast<size_t>(pending_[i])];
        if (e.unum != unum || e.type != type) continue;
        e.result = "ok";
        pending_.erase(pending_.begin() + static_cast<long>(i));
        rules_.changed(unum, type, time);
        // A change restores his stamina in full.
        if (time > 0 && unum >= 1 && unum <= 11) restored_at_[unum] = time;
        if (time > 0 && time < cycles_of(info_->server_params.half_time, info_->server_params.simulator_step))
          ++first_half_subs_;
        say("player " + std::to_string(unum) + " is now of type " + std::to_string(type) +
            (time > 0 ? " (substitution " + std::to_string(rules_.subs_used()) + " of " +
                            std::to_string(rules_.subs_max()) + ")"
                      : ""));
        return;
      }
      return;
    case type_news_refused: {
      // Any refusal answers the oldest change still waiting for its reply.
      if (pending_.empty()) return;
      Type_Event& e = events_[static_cast<size_t>(pending_.front())];
      pending_.erase(pending_.begin());
      e.result = std::string("refused: ") + news.refusal;
      say("the server refused player " + std::to_string(e.unum) + " type " + std::to_string(e.type) + ": " +
          news.refusal);
      return;
    }
    case type_news_changed: {
      for (int index : pending_) {
        const Type_Event& e = events_[static_cast<size_t>(index)];
        if (e.unum == unum && e.type == type) return;  // ours: its reply follows
      }
      // The server's own change: its assignment at the first kick-off, at game
      // time 0, of one of our players to an announced type. Any other is no
      // change of this record.
      const bool announced = type >= 0 && type < kMaxPlayerTypes && type < info_->player_type_count &&
                             info_->player_types[type].known;
      if (unum < 1 || unum > 11 || !announced || time != 0 || kicked_off_) {
        say("ignored (change_player_type " + std::to_string(unum) + " " + std::to_string(type) +
            "): no change of ours nor the server's assignment at the kick-off");
        return;
      }
      Type_Event e{time, unum, type, -1, role_for_record(unum), true, false, "ok"};
      events_.push_back(e);
      say("the server gave player " + std::to_string(unum) + " type " + std::to_string(type));
      return;
    }
    case type_news_none:
      return;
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

bool TType_Choice::stamina_margin(int unum, int cycle, int half_end, int half_start, double* margin) const {
  const World_Player_Info& p = info_->teammates[unum];
  if (!p.seen || p.goalie || unum == info_->our_goalie || roles_[unum] == role_goalie) return false;
  const stamina::Stamina_Params& sp = stamina_->params();
  const stamina::Player_Condition& c = stamina_->condition(unum);
  const bool has_capacity = sp.stamina_capacity > 0;
  if (has_capacity && c.capacity < kCapacityOutShare * sp.stamina_capacity) {
    // Out: he recovers nothing more this half; the lower his stamina, the worse.
    *margin = c.stamina - 2.0 * sp.stamina_max;
    return true;
  }
  // What he spent since he was last full, a cycle on average, against what
  // he has left until the half's end.
  const int since = std::max(half_start, restored_at_[unum]);
  const int run = cycle - since;
  if (run <= 0) return false;
  const double spent = (sp.stamina_max - c.stamina) + (has_capacity ? sp.stamina_capacity - c.capacity : 0.0);
  const double rate = std::max(0.0, spent) / run;
  const double left = c.stamina + (has_capacity ? c.capacity : 1e12);
  *margin = left - rate * (half_end - cycle) - sp.effort_dec_thr * sp.stamina_max;
  return true;
}

// At a stoppage from cycle substitution_from on (in the second half; with
// substitution_halves 12 also from a half earlier in the first, one of the
// subs there), the field players whose capacity is out or whose stamina
// will not last to the half's end, the worst first, each to the best type
// for his role the server would accept.
void TType_Choice::substitution_step() {
  const int cycle = *cycle_;
  const Server_Param_Info& sp = info_->server_params;
  const Play_Mode mode = info_->play_mode;
  const bool stopped = mode != play_on && mode != before_kick_off && mode != time_over && mode != other_mode;
  if (stopped && !in_stoppage_) ++stoppages_;
  in_stoppage_ = stopped;
  if (stamina_ == nullptr || !stopped || stoppages_ == last_sub_stoppage_) return;
  const int half = cycles_of(sp.half_time, sp.simulator_step);
  if (half <= 0) return;
  const int from = config_->substitution_from;
  const int half_index = cycle / half;  // 0 the first, 1 the second
  const bool both = config_->substitution_halves == 12;
  int quota = rules_.subs_max() - rules_.subs_used();
  if (half_index == 1 && cycle >= from) {
    // All that are left.
  } else if (both && half_index == 0 && cycle >= from - half) {
    quota = std::min(quota, std::max(1, rules_.subs_max() / 3) - first_half_subs_);
  } else {
    return;
  }
  if (quota <= 0 || !pending_.empty()) return;
  // Every player's type must be known, else the uses of the types are not.
  for (int u = 1; u <= 11; ++u)
    if (info_->teammates[u].seen && rules_.type_of(u) < 0) return;
  last_sub_stoppage_ = stoppages_;
  const int half_start = half_index * half;
  const int half_end = half_start + half;
  struct Candidate {
    int unum;
    double margin;
  };
  Candidate tired[kTeamSlots];
  int count = 0;
  for (int u = 1; u <= 11; ++u) {
    double margin = 0;
    if (!stamina_margin(u, cycle, half_end, half_start, &margin) || margin >= 0) continue;
    tired[count++] = Candidate{u, margin};
  }
  if (count == 0) return;
  // The worst first (ties: the lower number); at most eleven.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && tired[j].margin < tired[j - 1].margin; --j) std::swap(tired[j], tired[j - 1]);
  const Type_Worths worths = type_worths(*info_, config_->type_weights);
  Type_Rules planned = rules_;
  for (int i = 0; i < count && quota > 0; ++i) {
    const int u = tired[i].unum;
    int best = -1;
    for (int t = 0; t < worths.type_count; ++t) {
      if (!worths.known[t] || planned.refusal(u, true, t, mode, cycle) != nullptr) continue;
      if (best < 0 || worths.worth[roles_[u]][t] > worths.worth[roles_[u]][best]) best = t;
    }
    if (best < 0) continue;
    const stamina::Player_Condition& c = stamina_->condition(u);
    std::string line;
    append_format(&line, "substituting player %d (estimated stamina %.0f, capacity %.0f, short by %.0f) with type %d",
                  u, c.stamina, c.capacity, -tired[i].margin, best);
    say(line);
    planned.changed(u, best, cycle);
    send_change(u, best, true);
    --quota;
  }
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
  std::string reason;
  const bool ok = text::write_whole_file(path, json(), &reason);
  std::printf("%s %s\n", ok ? "Player types written:" : "Player types not written:", path.c_str());
  if (!ok) {
    // A file that was asked for and not written fails the run.
    std::fprintf(stderr, "coach: cannot write %s: %s\n", path.c_str(), reason.c_str());
    config_->note_output_failure(path, reason);
  }
}

}  // namespace Coach2002

