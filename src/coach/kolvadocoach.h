// The coach's advice policy: one snapshot of the field during open play, and
// the score-driven batches of CLang advice sent while play is stopped.
#ifndef KOLVADO_COACH_KOLVADOCOACH_H
#define KOLVADO_COACH_KOLVADOCOACH_H

#include "config/config.h"
#include "geometry/geometry.h"
#include "parser/types.h"

namespace Coach2002 {

// Sends one CLang text wrapped in a say command; returns 0 when sent.
typedef int (*Say_Function)(void* context, const char* text);

// Team shapes the coach may hold; the policy itself never changes them.
enum Formation {
  formation_4_4_2 = 0,
  formation_4_3_3 = 1,
  formation_3_5_2 = 2,
  formation_5_3_2 = 3,
  formation_3_4_3 = 4
};

// Room for one CLang text (the longest, an offensive rule, is about 130
// characters; an activation text of 11 rules about 100).
const int kClangTextSize = 512;
// Capacity of each snapshot list (uniform numbers 1 to 11).
const int kSnapshotSize = 12;

class TKolvado_Coach {
 public:
  // Snapshot of the field, each team's list ordered from its own goal out.
  TPoint opp_pos[kSnapshotSize];
  int opp_uni[kSnapshotSize];
  TPoint tm_pos[kSnapshotSize];
  int tm_uni[kSnapshotSize];
  int opp_count;
  int tm_count;
  int play_on_cycles;  // consecutive calls that found play_on
  bool snapshot_taken;  // never cleared: one snapshot per run
  int last_snapshot_cycle;

  // Advice state.
  Formation current_formation;
  int last_contact_time;  // cycle of the last call that found play stopped
  int prev_their_score;   // scores the policy last acted on
  int prev_our_score;
  int defense_rule_count;  // base of the next batch's rule count
  int offense_rule_count;

  TKolvado_Coach();
  // Binds the coach to the settings, the world state, the clock and the say
  // command it speaks through.
  void attach(TConfig* config, const TInfo* info, const int* cycle, Say_Function say, void* say_context);

  // Once per global view: the snapshot step, then, while play is stopped and
  // at most once per cycle value, the advice decision.
  void process();

  // Snapshot step.
  bool good_snapshot_pos() const;
  void take_snapshot();
  void swap_teammate_snapshot();
  void swap_opponent_snapshot();

  // Advice.
  bool can_send_message() const;
  int get_last_contact_time() const { return last_contact_time; }
  void set_last_contact_time(int time) { last_contact_time = time; }
  void make_formation_more_defensive();
  void make_formation_more_offensive();

  Formation get_current_formation() const { return current_formation; }
  void change_formation(Formation formation) { current_formation = formation; }
  Formation get_new_formation_by_policy() const { return formation_4_4_2; }
  void test() {}

 private:
  void snapshot_step();
  void log_snapshot();
  // Sends one text through the say command (nothing when none is bound).
  void speak(const char* text);
  void log(const char* text);
  void log(const char* text, int value);

  TConfig* config_ = nullptr;
  const TInfo* info_ = nullptr;
  const int* cycle_ = nullptr;
  Say_Function say_ = nullptr;
  void* say_context_ = nullptr;
};

}  // namespace Coach2002

#endif
