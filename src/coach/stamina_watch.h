// Our players' stamina, recovery and capacity in the live coach: the
// stamina room's estimator fed from the world state (each global view a
// step, each heard message of one of our players, each of their types as
// the server tells it), and, with export_stats on, its estimate of every
// player seen in every cycle kept for datacomp/stamina.csv.
#ifndef KOLVADO_COACH_STAMINA_WATCH_H
#define KOLVADO_COACH_STAMINA_WATCH_H

#include <string>
#include <vector>

#include "parser/types.h"
#include "stamina/stamina_model.h"

namespace Coach2002 {

// The stamina model's parameters and a type's part of them, from what the
// server announced (its defaults until it did).
stamina::Stamina_Params stamina_params(const Server_Param_Info& server);
stamina::Stamina_Type stamina_type(const Player_Type_Info& type);
stamina::Stamina_Mode stamina_mode(Play_Mode mode);

class TStamina_Watch {
 public:
  // team: our team's name as the server knows it (the text is read at each
  // message, so it may be set later); keep_rows: keep every cycle's
  // estimate for the export.
  void attach(const TInfo* info, const char* team, bool keep_rows);

  // After each global view of cycle: the types' news, then one step.
  void on_view(int cycle);
  // After each message: a heard message of one of our players.
  void on_message();
  // Our player unum is of type now (a change the server accepted, also to
  // his own type): before the first kick-off his condition stays, later he
  // is restored in full. The views' types count where they differ.
  void note_type(int unum, int type, int cycle);

  const stamina::Stamina_Estimator& estimator() const { return estimator_; }
  long steps() const { return steps_; }
  long heard() const { return heard_; }

  // The kept estimates as CSV: "cycle,unum,stamina,recovery,capacity".
  std::string csv() const;

 private:
  struct Row {
    int cycle;
    int unum;
    float stamina, recovery, capacity;
  };
  void start();

  const TInfo* info_ = nullptr;
  const char* team_ = nullptr;
  bool keep_rows_ = false;
  bool started_ = false;
  stamina::Stamina_Estimator estimator_;
  int known_type_[kTeamSlots] = {};
  int last_row_cycle_ = -1;
  std::size_t last_row_start_ = 0;
  long steps_ = 0;
  long heard_ = 0;
  std::vector<Row> rows_;
};

}  // namespace Coach2002

#endif
