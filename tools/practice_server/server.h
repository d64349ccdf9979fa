// The practice server's run: waits for a client to start the match, then
// plays it (or replays a recorded session) step by step in real time or
// in the simulator's synchronous mode, and writes the ground truth, the
// players' log and the record files.
#ifndef KOLVADO_PRACTICE_SERVER_SERVER_H
#define KOLVADO_PRACTICE_SERVER_SERVER_H

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "practice_server/match.h"
#include "practice_server/options.h"
#include "practice_server/protocol.h"
#include "practice_server/replay.h"
#include "practice_server/truth.h"

namespace practice {

// Set by SIGINT or SIGTERM: the server ends the match where it is.
void request_stop();

class Server : public Game_Link {
 public:
  explicit Server(const Options& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The whole run; the exit status (0 done, 1 bad setup, 2 nobody came).
  int run();

  // Game_Link
  int game_time() const override;
  bool game_play_on() const override;
  bool game_kicked_off() const override;
  int game_team_side(const std::string& name) const override;
  std::string game_team_name(int side) const override;
  std::string game_look(double client_version) const override;
  const char* game_ball_state() const override;
  void game_after_init(Client* client) override;
  bool game_move_ball(double x, double y, bool has_vel, double vx, double vy) override;
  bool game_move_player(int side, int unum, double x, double y, bool has_body, double body, bool has_vel, double vx,
                        double vy) override;
  bool game_change_mode(const std::string& word) override;
  int game_player_type(int side, int unum) const override;
  bool game_type_in_use(int side, int type, int except_unum) const override;
  int game_type_uses(int side, int type) const override;
  bool game_time_up() const override;
  void game_set_player_type(int side, int unum, int type) override;
  void game_relay_clang(int side, const std::string& one_line) override;
  void game_start() override;

 private:
  struct Clang_Delivery {
    int due;
    int side;
    std::string text;
  };

  Options options_;
  Protocol protocol_;
  std::unique_ptr<Match> match_;
  Ground_Truth truth_;
  Replay_File replay_;
  bool replaying_ = false;
  Recorder record_out_;
  Recorder record_in_;
  FILE* players_log_ = nullptr;
  std::deque<Clang_Delivery> clang_;
  long clang_delivered_ = 0;
  bool start_requested_ = false;
  // Replay state, read from what was sent.
  std::string replay_teams_[2];
  std::string last_view_;
  int replay_time_ = 0;
  bool replay_play_on_ = false;
  bool replay_kicked_off_ = false;
  int replay_types_[2][kTeamSize] = {};

  bool setup(std::string* error);
  bool wait_for_start();
  int run_match();
  int run_replay();
  void send_step(const Step_Report& report);
  void pace(int64_t* next_tick);
  void deliver_clang(bool everything);
  void note_replay_message(const std::string& message);
  void print_progress(bool force);
  int last_progress_ = -1;
};

}  // namespace practice

#endif
