// The coach's advice policy: the field snapshot taken once during open play
// and the defensive and offensive CLang batches sent while play is stopped.
#include "coach/kolvadocoach.h"

#include <cstdarg>
#include <cstdio>

namespace Coach2002 {

namespace {
// Uniform numbers of a team.
const int kFirstUniform = 1;
const int kLastUniform = 11;
// A rule count never exceeds the players a list can hold.
const int kMaxRules = kSnapshotSize - 1;
// Defensive rules 1 to 4 place a player, the later ones mark.
const int kPlacingRules = 4;
// Offensive points defined around the ball: OffPt0 to OffPt7.
const int kOffensivePoints = 8;
// Base rule count a batch of the other kind sets back.
const int kBaseRuleCount = 3;
// Cycles after our goal before the rise in the goal difference is answered.
const int kWaitAfterOurGoal = 2000;
// After this cycle every stoppage with an unequal score gets an offensive batch.
const int kLateGameCycle = 5000;
// Consecutive play_on calls the snapshot waits for (more than these).
const int kSnapshotPlayOnCalls = 30;
// The ball must be below this x for the snapshot.
const float kSnapshotBallX = 10.0f;
// Cycles between snapshots (with the initial -990: none before cycle 11).
const int kSnapshotInterval = 1000;

// Offensive points, by number: the offset from the ball, its x signed towards
// the opponents' goal (true) or towards ours (false).
struct Offensive_Point {
  const char* format;
  bool forward;
};
const Offensive_Point kOffensivePointTable[kOffensivePoints] = {
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c0 10) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c0 -10) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c0 15) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c0 -15) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c10 -15) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c10 -15) )))", true},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c10 -15) )))", false},
    {"(define (definer \"OffPt%d\" ((pt ball) + (pt %c10 -15) )))", false},
};

// The activation text "(rule (on (NAME NAME ... )))", built in a bounded
// buffer; each name is followed by one blank.
class Rule_List {
 public:
  Rule_List() { length_ = std::snprintf(text_, sizeof text_, "(rule (on ("); }
  // Appends the rule name format (one %d) with number and a blank.
  bool add(const char* format, int number) {
    char name[32];
    const int n = std::snprintf(name, sizeof name, format, number);
    if (n < 0 || n >= static_cast<int>(sizeof name)) return false;
    const int left = static_cast<int>(sizeof text_) - length_;
    const int added = std::snprintf(text_ + length_, static_cast<size_t>(left), "%s ", name);
    if (added < 0 || added >= left) return false;
    length_ += added;
    ++count_;
    return true;
  }
  // The finished text, or null when it did not fit.
  const char* finish() {
    const int left = static_cast<int>(sizeof text_) - length_;
    const int added = std::snprintf(text_ + length_, static_cast<size_t>(left), ")))");
    if (added < 0 || added >= left) return nullptr;
    return text_;
  }
  int count() const { return count_; }

 private:
  char text_[kClangTextSize];
  int length_ = 0;
  int count_ = 0;
};

// Formats one CLang text; false when it does not fit (cut, it would say
// something else, so it is not sent).
bool format_text(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool format_text(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
  va_end(args);
  return n >= 0 && n < size;
}

int smaller(int a, int b) { return a < b ? a : b; }

// Cycles from one time to another, wide enough for any two times a view can
// carry (they span the whole range of int).
long long cycles_between(int from, int to) { return static_cast<long long>(to) - from; }

// Appends every present field player of one team (uniform order).
int collect_field_players(const World_Player_Info* players, TPoint* pos, int* uni) {
  int count = 0;
  for (int unum = kFirstUniform; unum <= kLastUniform; ++unum) {
    const World_Player_Info& player = players[unum];
    if (!player.seen || player.goalie) continue;
    pos[count] = player.pos;
    uni[count] = unum;
    ++count;
  }
  return count;
}

// Orders a list by x ascending with adjacent exchanges from the front; only a
// strictly greater x moves, so equal x keeps the uniform order.
void sort_by_x(TPoint* pos, int* uni, int count) {
  for (int pass = 0; pass < count; ++pass) {
    for (int j = 0; j + 1 < count; ++j) {
      if (pos[j].x > pos[j + 1].x) {
        const TPoint p = pos[j];
        pos[j] = pos[j + 1];
        pos[j + 1] = p;
        const int u = uni[j];
        uni[j] = uni[j + 1];
        uni[j + 1] = u;
      }
    }
  }
}

// Entry i moves to count - 1 - i, through a copy of the list.
void reverse_list(TPoint* pos, int* uni, int count) {
  TPoint pos_copy[kSnapshotSize];
  int uni_copy[kSnapshotSize];
  for (int i = 0; i < count; ++i) {
    pos_copy[i] = pos[i];
    uni_copy[i] = uni[i];
  }
  for (int i = 0; i < count; ++i) {
    pos[count - 1 - i] = pos_copy[i];
    uni[count - 1 - i] = uni_copy[i];
  }
}
}  // namespace

TKolvado_Coach::TKolvado_Coach()
    : opp_count(0),
      tm_count(0),
      play_on_cycles(0),
      snapshot_taken(false),
      last_snapshot_cycle(-990),
      current_formation(formation_4_4_2),
      last_contact_time(-1),
      prev_their_score(0),
      prev_our_score(0),
      defense_rule_count(kBaseRuleCount),
      offense_rule_count(kBaseRuleCount) {
  for (int i = 0; i < kSnapshotSize; ++i) {
    opp_uni[i] = 0;
    tm_uni[i] = 0;
  }
}

void TKolvado_Coach::attach(TConfig* config, const TInfo* info, const int* cycle, Say_Function say,
                            void* say_context) {
  config_ = config;
  info_ = info;
  cycle_ = cycle;
  say_ = say;
  say_context_ = say_context;
}

void TKolvado_Coach::log(const char* text) {
  if (config_ != nullptr) config_->rlog(text);
}

void TKolvado_Coach::log(const char* text, int value) {
  if (config_ != nullptr) config_->rlog(text, value);
}

void TKolvado_Coach::speak(const char* text) {
  if (say_ == nullptr) return;
  if (say_(say_context_, text) != 0 && config_ != nullptr) config_->rerror("advice not sent:", text);
}

void TKolvado_Coach::process() {
  if (info_ == nullptr || cycle_ == nullptr) return;
  const int cycle = *cycle_;
  if (get_last_contact_time() == cycle) return;

  log("The result is:");
  log("\t      our", info_->our_score);
  log("\t      opp", info_->their_score);

  snapshot_step();
  if (snapshot_taken) log_snapshot();

  if (!can_send_message()) return;
  set_last_contact_time(cycle);

  const int prev_goal_diff = prev_our_score - prev_their_score;
  const int current_goal_diff = info_->our_score - info_->their_score;
  log("prev_goal_diff:", prev_goal_diff);
  log("current_goal_diff:", current_goal_diff);

  if (info_->our_score != info_->their_score && cycle > kLateGameCycle) {
    make_formation_more_offensive();
    return;
  }
  if (current_goal_diff == prev_goal_diff) {
    log("no change, no advice!(for now)");
    return;
  }
  if (current_goal_diff < prev_goal_diff) {
    log("they are winning!!!");
    prev_our_score = info_->our_score;
    prev_their_score = info_->their_score;
    make_formation_more_defensive();
    return;
  }
  if (cycles_between(info_->our_last_goal_cycle, cycle) <= kWaitAfterOurGoal) return;
  log("we are winning!!!");
  prev_our_score = info_->our_score;
  prev_their_score = info_->their_score;
  make_formation_more_offensive();
}

void TKolvado_Coach::snapshot_step() {
  if (info_->play_mode == play_on)
    ++play_on_cycles;
  else
    play_on_cycles = 0;
  if (!snapshot_taken && good_snapshot_pos() && cycles_between(last_snapshot_cycle, *cycle_) > kSnapshotInterval) {
    snapshot_taken = true;
    last_snapshot_cycle = *cycle_;
    take_snapshot();
  }
}

void TKolvado_Coach::log_snapshot() {
  log("Snapshot taken");
  log("\topp_count", opp_count);
  log("\ttm_count", tm_count);
  for (int i = 0; i < opp_count; ++i) log("    oppuni:", opp_uni[i]);
  for (int i = 0; i < tm_count; ++i) log("    tmuni:", tm_uni[i]);
}

bool TKolvado_Coach::good_snapshot_pos() const {
  return info_ != nullptr && info_->play_mode == play_on && info_->ball.pos.x < kSnapshotBallX &&
         play_on_cycles > kSnapshotPlayOnCalls;
}

void TKolvado_Coach::take_snapshot() {
  if (info_ == nullptr) return;
  opp_count = collect_field_players(info_->opponents, opp_pos, opp_uni);
  sort_by_x(opp_pos, opp_uni, opp_count);
  tm_count = collect_field_players(info_->teammates, tm_pos, tm_uni);
  sort_by_x(tm_pos, tm_uni, tm_count);
  if (info_->side == side_right)
    swap_teammate_snapshot();
  else
    swap_opponent_snapshot();
}

void TKolvado_Coach::swap_teammate_snapshot() { reverse_list(tm_pos, tm_uni, tm_count); }

void TKolvado_Coach::swap_opponent_snapshot() { reverse_list(opp_pos, opp_uni, opp_count); }

bool TKolvado_Coach::can_send_message() const { return info_ != nullptr && info_->play_mode != play_on; }

// Defensive batch, n + 3 texts: "(delete all)", our half as "DefHalf", then
// per rule i (1-based) our i-th deepest player u against their i-th most
// advanced player o:
//   (define (definerule KDefB1 direc ((bpos "DefHalf")(do our {2} (pos
//     (((((pt 2 2) * (pt opp 11)) + (pt -52.5 0)) / (pt 3 3)) )) ) )))
// (u stands a third of the way from o to our goal) for rules 1 to 4, and
//   (define (definerule KDefM5 direc ((bpos "DefHalf")(do our {6} (mark {7})))))
// from rule 5 on; last "(rule (on (KDefB1 ... KDefM5 )))". A rule whose
// opponent is missing from the snapshot is left out; with no rule at all the
// activation text is not sent (the server refuses an empty list). Replies
// "(ok say)" or "(error could_not_parse_say)".
void TKolvado_Coach::make_formation_more_defensive() {
  if (info_ == nullptr) return;
  log("Making formation more defensive");
  const int n = smaller(smaller(defense_rule_count + 1, tm_count), kMaxRules);
  defense_rule_count = n;
  offense_rule_count = kBaseRuleCount;

  char text[kClangTextSize];
  speak("(delete all)");
  const char own_half = info_->side == side_right ? '+' : '-';
  if (format_text(text, sizeof text, "(define (definer \"DefHalf\" (rec (pt 0 -30) (pt %c52 30) )) )", own_half))
    speak(text);

  Rule_List rules;
  int left_out = 0;
  for (int i = 0; i < n; ++i) {
    const int opponent = opp_count - 1 - i;
    if (opponent < 0) {
      ++left_out;
      continue;
    }
    const int u = tm_uni[i];
    const int o = opp_uni[opponent];
    bool made;
    if (i < kPlacingRules)
      made = format_text(text, sizeof text,
                         "(define (definerule KDefB%d direc ((bpos \"DefHalf\")(do our {%d} (pos (((((pt 2 2) * "
                         "(pt opp %d)) + (pt %c52.5 0)) / (pt 3 3)) )) ) )))",
                         i + 1, u, o, own_half) &&
             rules.add("KDefB%d", i + 1);
    else
      made = format_text(text, sizeof text,
                         "(define (definerule KDefM%d direc ((bpos \"DefHalf\")(do our {%d} (mark {%d})))))", i + 1,
                         u, o) &&
             rules.add("KDefM%d", i + 1);
    if (made) speak(text);
  }
  if (left_out > 0) log("defensive rules left out, no such opponent in the snapshot:", left_out);
  if (rules.count() == 0) return;
  const char* activation = rules.finish();
  if (activation != nullptr) speak(activation);
}

// Offensive batch, 3 + n + min(n, 8) texts: "(delete all)", the opponents'
// half as "AttHalf", the points OffPt0 to OffPt7 (at most) around the ball,
// then per rule i (1-based) our i-th most advanced player on point i - 1:
//   (define \n\t\t    (definerule KOff1 direc \n    \t\t\t((bpos "AttHalf")
//   \n\t\t\t (do our {11} (pos "OffPt0" )) \n\t\t\t) \n\t\t    )\n\t\t)
// (the line feeds and tabs are sent), last "(rule (on (KOff1 ... )))".
// Rules 9 on name points that are never defined. With no rule the activation
// text is not sent.
void TKolvado_Coach::make_formation_more_offensive() {
  if (info_ == nullptr) return;
  const int n = smaller(smaller(offense_rule_count + 1, tm_count), kMaxRules);
  offense_rule_count = n;
  defense_rule_count = kBaseRuleCount;
  log("Making formation more offensive", n);

  char text[kClangTextSize];
  speak("(delete all)");
  const char forward = info_->side == side_left ? '+' : '-';
  const char backward = info_->side == side_left ? '-' : '+';
  if (format_text(text, sizeof text, "(define (definer \"AttHalf\" (rec (pt 0 -30) (pt %c52 30) )) )", forward))
    speak(text);

  for (int i = 0; i < n && i < kOffensivePoints; ++i) {
    const Offensive_Point& point = kOffensivePointTable[i];
    // The table's formats are all of one shape: "%d" then "%c".
    if (format_text(text, sizeof text, point.format, i, point.forward ? forward : backward)) speak(text);
  }

  Rule_List rules;
  for (int i = 0; i < n; ++i) {
    const int u = tm_uni[tm_count - 1 - i];
    if (format_text(text, sizeof text,
                    "(define \n\t\t    (definerule KOff%d direc \n    \t\t\t((bpos \"AttHalf\")\n\t\t\t (do our {%d} "
                    "(pos \"OffPt%d\" )) \n\t\t\t) \n\t\t    )\n\t\t)",
                    i + 1, u, i) &&
        rules.add("KOff%d", i + 1))
      speak(text);
  }
  if (rules.count() == 0) return;
  const char* activation = rules.finish();
  if (activation != nullptr) speak(activation);
}

}  // namespace Coach2002
