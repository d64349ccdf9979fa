// The opponents' player types from the decay of their velocities, and the
// "(pt ...)" freeform message.
#include "coach/opponent_types.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Coach2002 {

namespace {
// Steps that contradicted some type before any type may be taken as known.
const int kMinObservations = 8;
// Contradictions the type taken may have had (collisions and placements that
// happened to fit some other type), besides one for every kOutlierShare
// steps.
const int kAllowedOutliers = 2;
const int kOutlierShare = 50;
// Every other candidate must have been contradicted this much more often.
const int kMargin = 6;
// After so many steps with every type contradicted too often, the views do
// not show his type (the server moves him otherwise, or a type change went
// unannounced): he is no longer observed until his type changes.
const int kGiveUpObservations = 200;
const int kMaxObservations = 60000;
// A cycle's distance from the edges of a freeform window of the server that
// the teller keeps, in case its count of the play_on cycles is off: the
// server's count is later than the teller's when the coach's message reaches
// it a cycle late or play_on was seen late; earlier only when views were
// missed.
const int kWindowMargin = 2;
// Cycles after a message in which the server's refusal may still come as its
// answer; a refusal later, or with no message sent, answers none of ours.
const int kReplyCycles = 2;
// Cycles between two messages, unless the second tells every type.
const int kResendGap = 50;
// Letters of the pt message: 'A' for type 0 to 'Z'.
const int kLetters = 26;

// Largest rounding error of a number printed with six significant digits
// (half a unit of its sixth digit), or with a fixed number of decimals
// (fixed is half a unit of the last one), read back as a float.
double print_error(double value, double fixed = 0.0) {
  const double a = std::fabs(value);
  if (fixed > 0.0) return fixed + a * 1.2e-7;
  double unit;
  if (a >= 100.0)
    unit = a * 5e-6;
  else if (a >= 10.0)
    unit = 5e-5;
  else if (a >= 1.0)
    unit = 5e-6;
  else if (a >= 0.1)
    unit = 5e-7;
  else if (a >= 0.01)
    unit = 5e-8;
  else
    unit = a * 5e-6;
  return unit + a * 1.2e-7;
}

// The decays that fit one component: velocity v = decay * move d, with the
// rounding of v and of both positions. False when the component bounds
// nothing (the move may be zero).
bool decay_range(double from, double to, double v, double fixed, double* low, double* high) {
  const double d = to - from;
  const double ed = print_error(from, fixed) + print_error(to, fixed);
  if (std::fabs(d) <= ed) return false;
  const double ev = print_error(v, fixed);
  const double d_low = d - ed;
  const double d_high = d + ed;
  const double v_low = v - ev;
  const double v_high = v + ev;
  // v / d is monotone in each of them while d keeps its sign: the smallest
  // ratio divides the smallest v by the largest |d| when that v is above
  // zero (by the smallest |d| when below), and the largest alike.
  double lo;
  double hi;
  if (d > 0.0) {
    lo = v_low / (v_low >= 0.0 ? d_high : d_low);
    hi = v_high / (v_high >= 0.0 ? d_low : d_high);
  } else {
    lo = v_high / (v_high >= 0.0 ? d_high : d_low);
    hi = v_low / (v_low >= 0.0 ? d_low : d_high);
  }
  *low = lo;
  *high = hi;
  return true;
}
}  // namespace

void TOpponent_Types::attach(const TConfig* config, const TInfo* info, Team_Value team) {
  config_ = config;
  info_ = info;
  team_ = team;
}

void TOpponent_Types::set_decimals(int decimals) {
  fixed_error_ = decimals > 0 ? 0.5 * std::pow(10.0, -decimals) : 0.0;
}

int TOpponent_Types::known_count() const {
  int n = 0;
  for (int unum = 1; unum <= 11; ++unum) n += opponents_[unum].type >= 0 ? 1 : 0;
  return n;
}

std::string TOpponent_Types::unknown_reason() const {
  const int unknown = 11 - known_count();
  if (unknown <= 0) return std::string();
  std::string line = "Unknown: " + std::to_string(unknown) + " of 11: ";
  if (info_ == nullptr || info_->player_type_count < 2)
    return line + "no player types were announced, so none can be told from the movement";
  int never_seen = 0;    // in no view since his last type change
  int no_type_fits = 0;  // every type contradicted too often
  int few_steps = 0;     // too few steps that tell types apart
  int alike = 0;         // types that moved alike
  for (int unum = 1; unum <= 11; ++unum) {
    const Opponent& o = opponents_[unum];
    if (o.type >= 0) continue;
    if (o.views == 0)
      ++never_seen;
    else if (o.given_up)
      ++no_type_fits;
    else if (o.observations < kMinObservations)
      ++few_steps;
    else
      ++alike;
  }
  line += "their types could not be told from their movement (";
  bool first = true;
  const auto part = [&](int count, const char* text) {
    if (count == 0) return;
    line += (first ? "" : ", ") + std::to_string(count) + " " + text;
    first = false;
  };
  part(never_seen, "never seen");
  part(few_steps, "not seen moving freely");
  part(no_type_fits, "moved as no announced type would");
  part(alike, "between types that move alike");
  return line + ")";
}

void TOpponent_Types::set_type(int unum, int type, int cycle) {
  if (unum < 1 || unum > 11) return;
  opponents_[unum].type = type;
  opponents_[unum].found_cycle = type >= 0 ? cycle : -1;
  news_ = true;
}

bool TOpponent_Types::take_news() {
  const bool news = news_;
  news_ = false;
  return news;
}

void TOpponent_Types::read_decays() {
  decay_types_ = info_->player_type_count;
  type_count_ = decay_types_ < kMaxPlayerTypes ? decay_types_ : kMaxPlayerTypes;
  if (type_count_ < 0) type_count_ = 0;
  announced_ = 0;
  for (int t = 0; t < kMaxPlayerTypes; ++t) {
    // No step fits a type that was not announced.
    decay_low_[t] = 1e30;
    decay_high_[t] = -1e30;
  }
  for (int t = 0; t < type_count_; ++t) {
    const Player_Type_Info& type = info_->player_types[t];
    if (!type.known) continue;
    announced_ |= std::uint64_t{1} << t;
    const double decay = type.player_decay;
    const double e = print_error(decay);
    decay_low_[t] = decay - e;
    decay_high_[t] = decay + e;
  }
}

void TOpponent_Types::observe(Opponent* o, TPoint from, TPoint to, TPoint velocity) {
  double low = -1e30;
  double high = 1e30;
  bool bounded = false;
  double lo = 0.0;
  double hi = 0.0;
  if (decay_range(from.x, to.x, velocity.x, fixed_error_, &lo, &hi)) {
    low = lo;
    high = hi;
    bounded = true;
  }
  if (decay_range(from.y, to.y, velocity.y, fixed_error_, &lo, &hi)) {
    if (lo > low) low = lo;
    if (hi < high) high = hi;
    bounded = true;
  }
  if (!bounded || low > high) return;

  if (decay_types_ != info_->player_type_count) read_decays();
  std::uint64_t fitting = 0;
  for (int t = 0; t < type_count_; ++t)
    fitting |= static_cast<std::uint64_t>(decay_high_[t] >= low && decay_low_[t] <= high) << t;
  // Nothing fits: the server did more than move and decay him.
  // Everything fits: the step says nothing.
  if (fitting == 0 || fitting == announced_) return;
  // The counts stop short of the top of their range.
  if (o->observations >= kMaxObservations) {
    o->given_up = true;
    return;
  }
  ++o->observations;
  const std::uint64_t contradicted = announced_ & ~fitting;
  for (int t = 0; t < type_count_; ++t)
    o->contradictions[t] = static_cast<std::uint16_t>(o->contradictions[t] + (contradicted >> t & 1u));
}

std::uint64_t TOpponent_Types::taken_types() const {
  if (config_ == nullptr || config_->pt_max != 1) return 0;
  std::uint64_t taken = 0;
  for (int unum = 1; unum <= 11; ++unum) {
    int type = opponents_[unum].type;
    if (type < 0 && team_ == our_team) type = info_->teammates[unum].player_type;
    if (type >= 0 && type < kMaxPlayerTypes) taken |= std::uint64_t{1} << type;
  }
  taken |= retired_;
  if (config_->allow_mult_default_type) taken &= ~std::uint64_t{1};
  return taken;
}

bool TOpponent_Types::decide(Opponent* o, std::uint64_t taken, int cycle) {
  if (o->type >= 0 || o->observations < kMinObservations) return false;
  if (decay_types_ != info_->player_type_count) read_decays();
  const std::uint64_t candidates = announced_ & ~taken;
  int best = -1;
  int best_count = 0;
  int second_count = 0x7FFFFFFF;
  for (int t = 0; t < type_count_; ++t) {
    if ((candidates >> t & 1u) == 0) continue;
    const int c = o->contradictions[t];
    if (best < 0 || c < best_count) {
      if (best >= 0) second_count = best_count;
      best = t;
      best_count = c;
    } else if (c < second_count) {
      second_count = c;
    }
  }
  if (best < 0) return false;
  if (best_count > kAllowedOutliers + o->observations / kOutlierShare) {
    if (o->observations >= kGiveUpObservations) o->given_up = true;
    return false;
  }
  if (second_count != 0x7FFFFFFF && second_count < best_count + kMargin) return false;
  o->type = best;
  o->found_cycle = cycle;
  return true;
}

void TOpponent_Types::update(int cycle) {
  if (info_ == nullptr) return;
  const bool typed = info_->player_type_count >= 2;
  bool observed[kTeamSlots] = {};
  for (int unum = 1; unum <= 11; ++unum) {
    const World_Player_Info& w = seen_player(unum);
    Opponent& o = opponents_[unum];
    if (w.type_changes != o.changes) {
      if (o.type >= 0) {
        news_ = true;
        if (says_news())
          std::fprintf(stderr, "coach: opponent %d changed type, no longer known as type %d (cycle %d)\n", unum, o.type,
                     cycle);
        // After the first kick-off the server counts a type as used once
        // played: with pt_max 1 nobody of the team gets it again.
        if (cycle > 0 && o.type < kMaxPlayerTypes) retired_ |= std::uint64_t{1} << o.type;
      }
      // His evidence starts afresh, the substitution's views included: the
      // word comes before the step in which he first moves as his new type,
      // so the position of the last view still starts a step.
      const int changes = w.type_changes;
      const bool had_previous = o.have_previous;
      const TPoint previous = o.previous;
      o = Opponent();
      o.changes = changes;
      o.have_previous = had_previous;
      o.previous = previous;
    }
    if (!w.seen) {
      o.have_previous = false;
      continue;
    }
    if (o.views < kMaxObservations) ++o.views;
    // Our players' announced types need no finding.
    const bool announced = team_ == our_team && w.player_type >= 0;
    if (typed && o.type < 0 && !o.given_up && o.have_previous && !announced) {
      const int before = o.observations;
      observe(&o, o.previous, w.pos, w.vel);
      observed[unum] = o.observations != before;
    }
    o.previous = w.pos;
    o.have_previous = true;
  }
  std::uint64_t taken = 0;
  bool taken_known = false;
  for (int unum = 1; unum <= 11; ++unum) {
    if (!observed[unum]) continue;
    if (!taken_known) {
      taken = taken_types();
      taken_known = true;
    }
    if (!decide(&opponents_[unum], taken, cycle)) continue;
    taken = taken_types();
    news_ = true;
    if (says_news()) std::fprintf(stderr, "coach: opponent %d is of type %d (cycle %d)\n", unum, opponents_[unum].type, cycle);
  }
}

void pt_characters(const TOpponent_Types& types, char* text) {
  for (int unum = 1; unum <= 11; ++unum) {
    const int type = types.type_of(unum);
    text[unum - 1] = type >= 0 && type < kLetters ? static_cast<char>('A' + type) : '-';
  }
  text[11] = '\0';
}

void TType_Teller::attach(const TInfo* info, const TOpponent_Types* types, Say_Function say, void* context) {
  info_ = info;
  types_ = types;
  say_ = say;
  context_ = context;
}

bool TType_Teller::may_say(int cycle) const {
  if (info_->play_mode != play_on) return true;
  const Server_Param_Info& sp = info_->server_params;
  if (sp.freeform_wait_period <= 0 || sp.freeform_send_period <= 0) return false;
  // The server's rule: play_on has run more than freeform_wait_period cycles
  // and (cycles % freeform_wait_period) < freeform_send_period. The margins
  // shrink with a short window, the late edge's last: a window of 5 cycles
  // and more keeps both, one of 3 or 4 only the late one, and a window of 1
  // or 2 cycles leaves its first cycle.
  const int send = sp.freeform_send_period;
  const int early = send > 2 * kWindowMargin ? kWindowMargin : 0;
  const int late = send > kWindowMargin ? kWindowMargin : send - 1;
  const long long played = static_cast<long long>(cycle) - play_on_start_;
  if (played <= static_cast<long long>(sp.freeform_wait_period) + early) return false;
  const long long into = played % sp.freeform_wait_period;
  return into >= early && into < send - late;
}

int TType_Teller::wrong_cycles(int i) const {
  const Substitution& s = substitutions_[i];
  const int end = s.reach_cycle >= 0 ? s.reach_cycle : last_seen_cycle_;
  return end > s.cycle ? end - s.cycle : 0;
}

void TType_Teller::update(int cycle) {
  if (info_ == nullptr || types_ == nullptr) return;
  const bool on = info_->play_mode == play_on;
  if (on && !playing_) play_on_start_ = cycle;
  playing_ = on;
  if (cycle > last_seen_cycle_) last_seen_cycle_ = cycle;
  if (awaiting_ > 0 && static_cast<long long>(cycle) - last_cycle_ > kReplyCycles) awaiting_ = 0;
  // The server's word of a type change makes our players forget what they
  // were told of him: his type is to be told again, even if it is the same.
  for (int unum = 1; unum <= 11; ++unum) {
    const int changes = types_->opponent(unum).changes;
    if (changes == changes_[unum]) continue;
    changes_[unum] = changes;
    told_[unum - 1] = '-';
    before_[unum - 1] = '-';
    // An earlier substitution of his not told yet is told no more.
    for (int i = 0; i < substitution_count_; ++i) {
      Substitution& s = substitutions_[i];
      if (s.unum == unum && s.reach_cycle < 0) s.reach_cycle = cycle;
    }
    if (cycle > 0 && substitution_count_ < kMaxSubstitutions) {
      Substitution& s = substitutions_[substitution_count_++];
      s = Substitution();
      s.unum = unum;
      s.cycle = cycle;
    }
  }
  if (stopped_ || say_ == nullptr) return;

  char want[kTeamSlots];
  pt_characters(*types_, want);
  bool news = false;
  bool complete = true;
  bool substituted = false;  // tells the new type of a substituted player
  for (int i = 0; i < 11; ++i) {
    if (want[i] == '-') complete = false;
    if (want[i] != '-' && want[i] != told_[i]) {
      news = true;
      for (int k = 0; k < substitution_count_; ++k)
        if (substitutions_[k].unum == i + 1 && substitutions_[k].told_cycle < 0 && substitutions_[k].reach_cycle < 0)
          substituted = true;
    }
  }
  if (!news || !may_say(cycle)) return;
  // The gap saves the count of messages while the types are found one by
  // one; a substituted player's type goes out at once (at most subs_max a
  // match), above all while play is still stopped.
  if (last_cycle_ >= 0 && !complete && !substituted && static_cast<long long>(cycle) - last_cycle_ < kResendGap)
    return;
  const Server_Param_Info& sp = info_->server_params;
  // A negative count has no limit (as the server reads it).
  if (sp.say_coach_cnt_max >= 0 && sent_ >= sp.say_coach_cnt_max) {
    stopped_ = true;
    return;
  }
  char freeform[32];
  const int length = std::snprintf(freeform, sizeof freeform, "(pt %s)", want);
  if (length < 0 || length > sp.say_coach_msg_size) {
    stopped_ = true;
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "(freeform \"%s\")", freeform);
  if (say_(context_, text) != 0) return;
  ++sent_;
  ++awaiting_;
  if (first_cycle_ < 0) first_cycle_ = cycle;
  last_cycle_ = cycle;
  std::memcpy(before_, told_, sizeof told_);
  std::memcpy(told_, want, sizeof told_);
  for (int i = 0; i < substitution_count_; ++i) {
    Substitution& s = substitutions_[i];
    if (s.reach_cycle >= 0 || want[s.unum - 1] == '-') continue;
    s.type = want[s.unum - 1] - 'A';
    s.told_cycle = cycle;
    s.reach_cycle = on ? cycle + kPlayOnDelay : cycle;
  }
}

bool TType_Teller::reply(const char* text) {
  const bool refused_now = std::strncmp(text, "(error cannot_say_freeform_while_playon)", 40) == 0;
  const bool used_up = std::strncmp(text, "(error said_too_many_freeform_messages)", 39) == 0;
  if (!refused_now && !used_up) return false;
  // Only the coach's freeform messages get these answers: with none of ours
  // waiting for its answer the text answers nothing of ours.
  if (awaiting_ <= 0) {
    std::fprintf(stderr, "coach: (error %s) answers no pt message of ours; ignored\n",
                 used_up ? "said_too_many_freeform_messages" : "cannot_say_freeform_while_playon");
    return false;
  }
  --awaiting_;
  ++refused_;
  if (sent_ > 0) --sent_;
  std::memcpy(told_, before_, sizeof told_);
  // The substituted players that message told learn nothing from it.
  for (int i = 0; i < substitution_count_; ++i) {
    Substitution& s = substitutions_[i];
    if (s.told_cycle != last_cycle_ || s.told_cycle < 0) continue;
    s.type = -1;
    s.told_cycle = -1;
    s.reach_cycle = -1;
  }
  if (used_up) stopped_ = true;
  return true;
}

}  // namespace Coach2002
