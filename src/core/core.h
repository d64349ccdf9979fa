// The central object of the coach: the settings (inherited), the run flag,
// the clock, the world state, the statistics, the advice policy and one
// operation per command of the coach protocol.
#ifndef KOLVADO_CORE_CORE_H
#define KOLVADO_CORE_CORE_H

#include <csignal>
#include <cstdio>
#include <string>

#include "config/config.h"
#include "coach/kolvadocoach.h"
#include "coach/opponent_types.h"
#include "coach/stamina_watch.h"
#include "parser/parser.h"
#include "sbe/sbe.h"
#include "sbe/sbe_exact.h"
#include "coach/type_choice.h"
#include "core/transfer.h"
#include "parser/types.h"

// Decision hook between the statistics and the advice policy; empty.
class TDecision {
 public:
  void decision() {}
};

// Size of every command buffer, terminating zero byte included.
const int kCommandSize = 8192;

class TCore : public TConfig {
 public:
  volatile bool server_alive;  // cleared after more than 100 silent ticks
  int cycle;                   // time of the latest global view or look reply
  volatile int silent_ticks;
  int timer_step;  // milliseconds: simulator_step / 10
  TSBE* sbe;
  // The exact estimator, made by make_statistics in the exact statistics
  // mode; when it is there it takes the views instead of sbe.
  TSBE_Exact* exact_sbe;
  Coach2002::TKolvado_Coach coach;
  // Our players' types (assign_types); idle when that is off.
  Coach2002::TType_Choice types;
  // The opponents' types found from the views, and the "(pt ...)" message
  // that tells them to our players (see follows_types / tells_types).
  Coach2002::TOpponent_Types opponent_types;
  Coach2002::TType_Teller type_teller;
  // Our players' stamina from the views and what they say (the live coach:
  // a game log holds no says); the substitutions go by it.
  Coach2002::TStamina_Watch stamina;
  // Our players' types the server did not announce, found as the
  // opponents' are; with opponent_types the exact estimator's type source.
  Coach2002::TOpponent_Types own_types;
  Coach2002::TInferred_Types inferred_types{&own_types, &opponent_types};
  TInfo* info;
  sigset_t* suspend_mask;
  TDecision decision;
  TCoach_Parser* parser;
  bool init_answered;  // an init reply came from the server
  bool view_received;  // a global view or look reply came from the server
  // Set by main once the start-up waits are over: "(eye on)" goes out then,
  // or as soon as the init reply arrives when it comes later, so that it goes
  // to the port the reply came from.
  bool eye_due;
  bool eye_sent;

  explicit TCore(TTransfer* link);
  ~TCore();
  TCore(const TCore&) = delete;
  TCore& operator=(const TCore&) = delete;

  // Settings from the command line and the configuration file, then the
  // link's host and port and timer_step.
  void get_config(int argc, char** argv);
  void set_log_files() {}
  // Sets the link up and sends the init command.
  int init();
  // In the exact statistics mode, once the settings are read: the exact
  // estimator, which takes over the classic one's pass log (reopened at
  // pass_log_path; none when that could not be opened, or null).
  void make_statistics(const char* pass_log_path = "./datacomp/coachlog");
  // Follows our players' stamina from here on (the live coach, once the
  // settings are read): with export_stats on every cycle's estimate is kept
  // for report_stamina.
  void follow_stamina();
  bool follows_stamina() const { return follows_stamina_; }
  // With export_stats on, when followed: folder/stamina.csv, a row per
  // player seen and cycle (cycle,unum,stamina,recovery,capacity).
  void report_stamina(const char* folder);
  // When the opponents' types are followed: their part of the end-of-run
  // report and, with export_stats on, folder/opponent_types.json.
  void report_opponent_types(const char* folder);
  void report_substitution_beliefs();
  // The client version of the init command: 8.05, or 14 in the exact
  // statistics mode (the views then say who kicked, tackled or fouled).
  const char* client_version() const;

  // The per-cycle chain for one received datagram: parse it, answer the
  // synchronous mode's "(think)", and after a visual message run the
  // statistics, the decision hook and the advice policy.
  void process_datagram(const char* text);
  // The same for a global view given as its values (see
  // TCoach_Parser::take_global_view): what follows a view's text.
  void process_global_view(int time, const float ball[4], const Seen_Player* players, int count);
  // The chain's statistics step for one view: the players' types (followed,
  // or needed by the exact estimator), then the estimator in use.
  void update_statistics();

  // Sends "(eye on)" once, when it is due and the init has been answered;
  // the trainer then also sends "(ear on)", without which the server tells
  // it nothing it hears, the referee's words included. Runs with SIGIO
  // blocked (in the handler, or main blocks it).
  void switch_eye_when_answered();

  // One log line with what the world state holds at the end of the run
  // (written where the log settings say).
  void log_world_summary();
  // With world_dump on: one line per view to ./datacomp/world.txt (or the
  // file set_world_dump_path names), the ball and every player as read (see
  // dump_world in core.cpp); closed at the end. A failed write is said once
  // on standard error and noted among the output failures; the dump stops.
  void dump_world();
  void close_world_dump();
  void set_world_dump_path(const char* path) { world_dump_path_ = path; }
  // Closes the pass log of the estimator in use (at the end of the run).
  void close_pass_log();

  // Commands of the coach protocol; each returns the link's send result.
  int switch_eye(Eye_Status status);
  int switch_ear(bool on);
  int look();
  int check_ball();
  int say(const char* text);
  int change_player_type(int unum, int type);
  int move_player(Team_Value team, int unum, float x, float y);
  int move_player(Team_Value team, int unum, float x, float y, float c);
  int move_player(Team_Value team, int unum, float x, float y, float c, float d, float e);
  int move_ball(float x, float y);
  int move_ball(float x, float y, float c);
  int move_ball(float x, float y, float c, float d, float e);
  int change_mode(Play_Mode mode);

  // The say command as the advice policy calls it.
  static int say_through(void* context, const char* text);
  // The type change as the type choice calls it.
  static int change_through(void* context, int unum, int type);

 private:
  // The chain's steps after a visual message has been read.
  void after_view();
  int send(const char* command);
  bool move_player_text(Team_Value team, int unum, char* object, int size);
  int send_move(bool object_fits, int length, const char* command);

  TTransfer* link_;
  void world_dump_failed(int error);

  bool follows_stamina_ = false;
  FILE* world_dump_ = nullptr;
  bool world_dump_failed_ = false;
  std::string world_dump_path_ = "./datacomp/world.txt";
};

#endif
