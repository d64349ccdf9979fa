// The practice server's run loop: start, the steps of a match or a
// replay, their pacing, and the files written on the way.
#include "practice_server/server.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "practice_server/messages.h"
#include "practice_server/wire.h"

namespace practice {

namespace {
// A volatile sig_atomic_t is a type that a signal handler may write. The loops below poll it, so a
// stop takes effect when the current wait or step is over, not in the middle of one.
volatile sig_atomic_t g_stop = 0;

// A text shorter than the prefix compares unequal, so it gives false without a length check first.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The clang delay of the simulator: during play_on the players hear the
// coach 50 cycles after he spoke.
const int kClangDelay = 50;

// Depth of the goals behind the goal lines.
const double kGoalDepth = 2.44;

// Where the ball is, as check_ball names it.
const char* ball_state_at(double x, double y) {
  const bool between_posts = y > -kGoalHalfWidth && y < kGoalHalfWidth;
  // The goals are tested before the field's limits, because a ball in a goal is also beyond the
  // goal line. Between the posts, 2 behind the line is still in the goal; 3 behind it is deeper
  // than 2.44 and falls through to out_of_field.
  if (between_posts && x < -kPitchHalfLength && x > -kPitchHalfLength - kGoalDepth) return "goal_l";
  if (between_posts && x > kPitchHalfLength && x < kPitchHalfLength + kGoalDepth) return "goal_r";
  // The comparisons are strict: a ball exactly on a line is still in the field.
  if (x < -kPitchHalfLength || x > kPitchHalfLength || y < -kPitchHalfWidth || y > kPitchHalfWidth)
    return "out_of_field";
  return "in_field";
}
}  // namespace

// Does nothing but set the flag, so it can be called from a signal handler.
void request_stop() { g_stop = 1; }

// protocol_ receives this object as its Game_Link while match_ is still null, so it must not call
// the game_ methods from its own constructor: outside a replay they use match_ without a check.
Server::Server(const Options& options) : options_(options), protocol_(this) {
  Match_Config config;
  // Index 0 is the left team throughout. With side "l" our team takes index 0; another value puts
  // it at index 1.
  const bool left = options_.side == "l";
  config.team_names[0] = left ? options_.team : options_.opponent;
  config.team_names[1] = left ? options_.opponent : options_.team;
  config.seed = options_.seed_value;
  config.cycles = options_.cycles;
  config.wait_views = options_.wait_views;
  config.chatter = options_.chatter;
  match_.reset(new Match(config));
  // These names stand in a replay until setup finds others in the recorded views.
  replay_teams_[0] = config.team_names[0];
  replay_teams_[1] = config.team_names[1];
}

Server::~Server() {
  if (players_log_ != nullptr) std::fclose(players_log_);
}

// The order matters. The replay is loaded first, since replaying_ decides whether a truth file is
// opened; the output files come before the sockets, so an unwritable path fails before a port is
// opened. The first failure leaves its text in *error and ends the setup.
bool Server::setup(std::string* error) {
  if (!options_.replay.empty()) {
    if (!replay_.load(options_.replay, error)) return false;
    replaying_ = true;
    // The teams are the ones the recorded views name, left team first.
    int found = 0;
    // Looks at the first global view of a step and goes on to the next step while no team has been
    // found, as with a view that has no players yet.
    for (const Replay_Step& step : replay_.steps()) {
      for (const std::string& m : step.messages) {
        if (!starts_with(m, "(see_global ")) continue;
        size_t at = 0;
        // The 5 skips the characters ((p " so that the name runs up to the next quote: ((p "Red"
        // 7) gives Red. Further players of the first team are passed over, and the search ends at
        // a second, different name.
        while (found < 2 && (at = m.find("((p \"", at)) != std::string::npos) {
          at += 5;
          const size_t end = m.find('"', at);
          if (end == std::string::npos) break;
          const std::string name = m.substr(at, end - at);
          if (found == 0 || name != replay_teams_[0]) replay_teams_[found++] = name;
        }
        break;
      }
      if (found > 0) break;
    }
    // With one name found, index 1 still holds the constructor's name, which can be the same one.
    // With team A on side "r" against B, the names start as B, A; a recording that shows just A
    // makes them A, A, and B is put at index 1.
    if (found == 1 && replay_teams_[1] == replay_teams_[0]) replay_teams_[1] = options_.opponent;
  }
  // A replay does not step match_, so there is no ground truth to write for it.
  if (!replaying_ && !options_.truth.empty() && !truth_.open(options_.truth, error)) return false;
  if (!options_.players_log.empty()) {
    players_log_ = std::fopen(options_.players_log.c_str(), "w");
    if (players_log_ == nullptr) {
      *error = "cannot write " + options_.players_log + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!options_.record.empty() && !record_out_.open(options_.record, error)) return false;
  if (!options_.record_incoming.empty() && !record_in_.open(options_.record_incoming, error)) return false;
  if (!protocol_.open(options_.host.c_str(), options_.coach_port, options_.trainer_port, !options_.no_coach_mode,
                      error))
    return false;
  // A recorder that was not opened is passed as null. The Server keeps ownership of both.
  protocol_.set_recorders(record_out_.is_open() ? &record_out_ : nullptr,
                          record_in_.is_open() ? &record_in_ : nullptr, options_.team);
  std::printf("practice_server: coach port %d, trainer port %d\n", protocol_.coach_port(), protocol_.trainer_port());
  if (replaying_)
    std::printf("practice_server: replaying %s (%zu steps)\n", options_.replay.c_str(), replay_.steps().size());
  else
    std::printf("practice_server: seed %llu, %s (left) against %s (right), %s mode\n",
                static_cast<unsigned long long>(options_.seed_value), match_->team_name(0).c_str(),
                match_->team_name(1).c_str(), options_.fast ? "fast" : "real-time");
  // Without the flush these lines would stay in the buffer when stdout is a pipe or a file, and a
  // program that reads the port numbers from there would wait for them.
  std::fflush(stdout);
  return true;
}

int Server::run() {
  std::string error;
  if (!setup(&error)) {
    std::fprintf(stderr, "practice_server: %s\n", error.c_str());
    return 1;
  }
  if (!wait_for_start()) {
    // What the coach said before giving up still reaches the players' log.
    deliver_clang(true);
    // wait_for_start returns false both for a stop and for the timeout; g_stop tells them apart. A
    // requested stop counts as a normal end.
    if (g_stop) return 0;
    std::fprintf(stderr, "practice_server: no client started the match within %g s\n", options_.connect_timeout);
    return 2;
  }
  const int status = replaying_ ? run_replay() : run_match();
  // Messages still held back by the delay are written now with their own delivery time. One spoken
  // at cycle 5980 in play_on is logged as 6030, even if the match ended at 6000.
  deliver_clang(true);
  record_out_.flush();
  record_in_.flush();
  if (players_log_ != nullptr) std::fflush(players_log_);
  if (!replaying_) {
    std::printf("practice_server: %s at cycle %d: %s %d - %d %s\n", match_->finished() ? "time_over" : "stopped",
                match_->time(), match_->team_name(0).c_str(), match_->score(0), match_->score(1),
                match_->team_name(1).c_str());
    if (!options_.truth.empty()) std::printf("practice_server: ground truth in %s\n", options_.truth.c_str());
  } else {
    std::printf("practice_server: replay ended at cycle %d\n", replay_time_);
  }
  if (players_log_ != nullptr)
    std::printf("practice_server: %ld coach messages in %s\n", clang_delivered_, options_.players_log.c_str());
  if (record_out_.is_open()) std::printf("practice_server: datagrams to the coach in %s\n", options_.record.c_str());
  if (record_in_.is_open())
    std::printf("practice_server: datagrams from the coach in %s\n", options_.record_incoming.c_str());
  std::printf("practice_server: %ld datagrams received, %ld sent\n", protocol_.received_count(),
              protocol_.sent_count());
  std::fflush(stdout);
  return status;
}

// Starts on an explicit request or as soon as there is a viewer. A connect timeout of zero or less
// waits without limit.
bool Server::wait_for_start() {
  const int64_t start = monotonic_us();
  while (!g_stop) {
    if (start_requested_ || protocol_.any_viewer()) return true;
    if (options_.connect_timeout > 0.0 &&
        static_cast<double>(monotonic_us() - start) > options_.connect_timeout * 1e6)
      return false;
    // Waits in slices of 50 ms, so that the stop flag and the timeout are looked at again even
    // when nothing arrives.
    protocol_.wait(50000);
  }
  return false;
}

void Server::send_step(const Step_Report& report) {
  const int time = game_time();
  for (const std::string& word : report.words) protocol_.send_all(referee_hear(time, word));
  // The player's own coach is told the new type, the opponent's coach just that the player
  // changed. Player 7 changing to type 3 gives (change_player_type 7 3) and (change_player_type
  // 7).
  for (const Type_Change& change : report.type_changes) {
    const std::string unum = std::to_string(change.unum);
    protocol_.send(protocol_.coach(change.side), "(change_player_type " + unum + " " + std::to_string(change.type) + ")");
    protocol_.send(protocol_.coach(other_side(change.side)), "(change_player_type " + unum + ")");
  }
  std::string views[3];
  // The text is built when the first viewer of a layout asks for it, and later viewers of that
  // layout share it. The returned reference points into views, which therefore has to outlive this
  // call.
  protocol_.send_viewers_by_version([&](double version) -> const std::string& {
    const View_Layout layout = view_layout_for(version);
    if (views[layout].empty()) views[layout] = see_global(*match_, layout);
    return views[layout];
  });
  for (const Say_Record& say : report.says)
    protocol_.send_coaches(player_hear(time, match_->team_name(say.side), say.unum, say.text), true);
}

// Fast mode: "(think)" to every viewer, then the next step when all have
// answered "(done)"; a viewer that never answered gets the short pause, one
// that answers gets up to the think timeout. Real time: the next tick.
void Server::pace(int64_t* next_tick) {
  if (options_.fast) {
    protocol_.send_thinks();
    const int64_t start = monotonic_us();
    // The limit is worked out anew on each pass, because it depends on which clients are still
    // awaited. It is measured from start, so arriving datagrams do not extend it.
    while (!protocol_.thinks_answered() && !g_stop) {
      const int64_t wait = protocol_.waiting_for_answering_client() ? static_cast<int64_t>(options_.think_timeout_ms) * 1000
                                                                     : options_.pause_us;
      const int64_t now = monotonic_us();
      if (now - start >= wait) {
        // Drops the outstanding answers, so that a silent client holds up a step no longer than
        // its limit.
        protocol_.give_up_thinks();
        break;
      }
      protocol_.wait(start + wait - now);
    }
    protocol_.wait(0);
    return;
  }
  // The next deadline is counted from the last one, not from the present time, so small delays do
  // not add up. With steps of 100 ms, a tick due at 1000 and noticed at 1030 is still followed by
  // one at 1100.
  for (;;) {
    const int64_t now = monotonic_us();
    if (now >= *next_tick || g_stop) break;
    protocol_.wait(*next_tick - now);
  }
  *next_tick += static_cast<int64_t>(options_.step_ms) * 1000;
}

// Integer division groups the cycles by hundreds: 100 to 199 give 1, and a line is printed when
// that number changes. A forced line, for a goal or the end, updates it too, so the same hundred
// is not printed twice. The start value of -1 lets the first call print.
void Server::print_progress(bool force) {
  if (!options_.progress) return;
  const int hundred = match_->time() / 100;
  if (!force && hundred == last_progress_) return;
  last_progress_ = hundred;
  std::printf("progress: cycle %d score %d-%d\n", match_->time(), match_->score(0), match_->score(1));
  std::fflush(stdout);
}

int Server::run_match() {
  truth_.begin(*match_);
  Step_Report report;
  report.clear();
  // The field before the kick-off stays for one full step before the first cycle is played.
  int64_t next_tick = monotonic_us() + static_cast<int64_t>(options_.step_ms) * 1000;
  send_step(report);  // the field before the kick-off
  pace(&next_tick);
  while (!match_->finished() && !g_stop) {
    match_->step(&report);
    // The observer looks at the match right after the step, before pace gives clients time to send
    // commands that move the ball or change the mode.
    truth_.observe(*match_, report);
    send_step(report);
    deliver_clang(false);
    print_progress(report.goal);
    pace(&next_tick);
  }
  truth_.finish(*match_);
  print_progress(true);
  return 0;
}

// Keeps what the game_ methods answer from during a replay, since match_ stands still then: the
// last view, its time, and whether play is on or has begun.
void Server::note_replay_message(const std::string& m) {
  if (starts_with(m, "(see_global ")) {
    last_view_ = m;
    int time = 0;
    if (std::sscanf(m.c_str(), "(see_global %d", &time) == 1) replay_time_ = time;
    return;
  }
  int time = 0;
  char word[64];
  // The scan stops at a space or a closing bracket and at 63 characters, which leaves room for the
  // zero byte. "(hear 31 referee kick_off_l)" gives kick_off_l. A message from another sender
  // fails at "referee", so the result is 1 and it is ignored.
  if (std::sscanf(m.c_str(), "(hear %d referee %63[^) ])", &time, word) == 2) {
    const std::string w = word;
    // A card does not interrupt play, so it leaves the flag as it was; other words, such as a free
    // kick, clear it. Cards are matched by prefix because more text can follow.
    if (w == "play_on" || w == "drop_ball")
      replay_play_on_ = true;
    else if (!starts_with(w, "yellow_card") && !starts_with(w, "red_card"))
      replay_play_on_ = false;
    // Once set, this stays set for the rest of the replay.
    if (starts_with(w, "kick_off")) replay_kicked_off_ = true;
  }
}

int Server::run_replay() {
  const int64_t origin = monotonic_us();
  int64_t first_time = -1;
  int64_t next_tick = origin;
  for (const Replay_Step& step : replay_.steps()) {
    if (g_stop) break;
    if (!options_.fast && step.has_time) {
      if (first_time < 0) first_time = step.time_us;
      // Recorded times are shifted so that the first one falls on the start of this run. If the
      // first step has time 120 and a later one 31450, the later one is due 31330 microseconds
      // after origin.
      next_tick = origin + (step.time_us - first_time);
      for (int64_t now = monotonic_us(); now < next_tick && !g_stop; now = monotonic_us())
        protocol_.wait(next_tick - now);
    }
    for (const std::string& m : step.messages) {
      // The state is updated before the message goes out, so that a question from the coach is not
      // answered from an older view than the one he was sent.
      note_replay_message(m);
      for (int side = 0; side < 2; ++side) protocol_.send(protocol_.coach(side), m);
    }
    // Comes after the step's messages, because they may have moved replay_time_ on and made held
    // messages due.
    deliver_clang(false);
    if (step.think) {
      const bool fast = options_.fast;
      options_.fast = true;  // a recorded think is answered in every mode
      pace(&next_tick);
      options_.fast = fast;
    } else if (options_.fast) {
      // Without a "(think)" there is no answer to await, so fast mode just leaves a short pause.
      protocol_.wait(options_.pause_us);
    } else if (!step.has_time) {
      // A step with neither a time nor a "(think)" is followed by one normal step length, counted
      // from now.
      next_tick = monotonic_us() + static_cast<int64_t>(options_.step_ms) * 1000;
      for (int64_t now = monotonic_us(); now < next_tick && !g_stop; now = monotonic_us())
        protocol_.wait(next_tick - now);
    }
  }
  return 0;
}

// Messages leave the queue once their time has come; with everything set they all leave, whatever
// their time. They are taken out and counted even when no log is open.
void Server::deliver_clang(bool everything) {
  const int now = game_time();
  // In order of their delivery time; equal times keep the order said.
  for (;;) {
    auto best = clang_.end();
    for (auto it = clang_.begin(); it != clang_.end(); ++it) {
      // The strict comparison keeps the earlier entry when two are due at the same time. At cycle
      // 120, entries due at 150, 100 and 100 give the second, then the third; the first stays.
      if ((everything || it->due <= now) && (best == clang_.end() || it->due < best->due)) best = it;
    }
    if (best == clang_.end()) break;
    if (players_log_ != nullptr)
      std::fprintf(players_log_, "(hear %d online_coach_%s %s)\n", best->due, best->side == 0 ? "left" : "right",
                   best->text.c_str());
    ++clang_delivered_;
    // Erasing from a deque invalidates its iterators, so the search begins again after each
    // removal.
    clang_.erase(best);
  }
  if (players_log_ != nullptr) std::fflush(players_log_);
}

int Server::game_time() const { return replaying_ ? replay_time_ : match_->time(); }

bool Server::game_play_on() const {
  return replaying_ ? replay_play_on_ : match_->mode().kind == mode_play_on;
}

bool Server::game_kicked_off() const {
  if (replaying_) return replay_kicked_off_;
  // A match that is back in the mode before kick-off after cycle 0 still counts as kicked off.
  return match_->mode().kind != mode_before_kick_off || match_->time() > 0;
}

// Gives -1 for a name that neither team has. If both teams have the same name, the left one is
// found.
int Server::game_team_side(const std::string& name) const {
  for (int side = 0; side < 2; ++side) {
    if (game_team_name(side) == name) return side;
  }
  return -1;
}

std::string Server::game_team_name(int side) const { return replaying_ ? replay_teams_[side] : match_->team_name(side); }

std::string Server::game_look(double client_version) const {
  if (!replaying_) return look_reply(*match_, view_layout_for(client_version));
  if (last_view_.empty()) return "(ok look 0 ((g r) 52.5 0) ((g l) -52.5 0))";
  // A recorded view becomes a look reply by exchanging its head: "(see_global 12 ((b) ..." turns
  // into "(ok look 12 ((b) ...". The client's version plays no part here.
  return "(ok look" + last_view_.substr(std::strlen("(see_global"));
}

const char* Server::game_ball_state() const {
  if (!replaying_) return ball_state_at(match_->ball().pos.x, match_->ball().pos.y);
  // The ball's position is read back out of the last view. If there is no view or no readable ball
  // in it, the ball is taken to be in the field.
  const size_t at = last_view_.find("((b) ");
  double x = 0.0;
  double y = 0.0;
  if (at != std::string::npos && std::sscanf(last_view_.c_str() + at, "((b) %lf %lf", &x, &y) == 2)
    return ball_state_at(x, y);
  return "in_field";
}

// In a replay the recorded preamble takes the place of the parameter messages, so the client sees
// the recorded session's values and not this server's.
void Server::game_after_init(Client* client) {
  if (replaying_) {
    for (const std::string& m : replay_.preamble()) protocol_.send(client, m);
    return;
  }
  protocol_.send(client, server_param_message());
  protocol_.send(client, player_param_message());
  for (const std::string& m : player_type_messages(*match_, client->version)) protocol_.send(client, m);
  if (client->kind != client_online_coach) return;
  for (int side = 0; side < 2; ++side) {
    for (int unum = 1; unum <= kTeamSize; ++unum) protocol_.send(client, clang_version_message(*match_, side, unum));
  }
}

bool Server::game_move_ball(double x, double y, bool has_vel, double vx, double vy) {
  // Commands that would change the game are accepted without effect in a replay, because the
  // recorded views cannot follow them.
  if (replaying_) return true;
  match_->place_ball(Vec2(x, y), has_vel ? Vec2(vx, vy) : Vec2());
  return true;
}

bool Server::game_move_player(int side, int unum, double x, double y, bool has_body, double body, bool has_vel,
                              double vx, double vy) {
  if (replaying_) return true;
  const Player& p = match_->player(side, unum);
  // What the command leaves out is filled in: the body keeps its present angle, the velocity
  // becomes that of a default Vec2.
  return match_->place_player(side, unum, Vec2(x, y), has_body ? body : p.body, has_vel ? Vec2(vx, vy) : Vec2());
}

bool Server::game_change_mode(const std::string& word) {
  Play_Mode mode;
  // The word is checked before the replay test, so an unknown mode is refused in both cases.
  if (!trainer_play_mode(word.c_str(), word.size(), &mode)) return false;
  if (replaying_) return true;
  std::string said;
  if (!match_->change_mode(mode, &said)) return false;
  // This change happens outside a step and so is in no Step_Report. The word has to be sent and
  // noted in the truth file here.
  if (!said.empty()) {
    protocol_.send_all(referee_hear(match_->time(), said));
    truth_.note_word(*match_, said);
  }
  return true;
}

int Server::game_player_type(int side, int unum) const {
  return replaying_ ? replay_types_[side][unum - 1] : match_->player(side, unum).type;
}

bool Server::game_type_in_use(int side, int type, int except_unum) const {
  if (!replaying_) return match_->type_in_use(side, type, except_unum);
  for (int unum = 1; unum <= kTeamSize; ++unum) {
    // Players count from 1 and the array from 0. except_unum lets a player's present type be left
    // out of the test.
    if (unum != except_unum && replay_types_[side][unum - 1] == type) return true;
  }
  return false;
}

int Server::game_type_uses(int side, int type) const { return replaying_ ? 0 : match_->type_uses(side, type); }

bool Server::game_time_up() const { return !replaying_ && match_->time() >= options_.cycles; }

void Server::game_set_player_type(int side, int unum, int type) {
  if (replaying_)
    replay_types_[side][unum - 1] = type;
  else
    match_->set_player_type(side, unum, type);
}

void Server::game_relay_clang(int side, const std::string& one_line) {
  const int now = game_time();
  // The delay depends on the mode at the moment of speaking: said at cycle 200 in play_on, a
  // message is due at 250; in another mode it is due at 200, and the call below writes it at once.
  // A later change of mode does not move it.
  clang_.push_back(Clang_Delivery{game_play_on() ? now + kClangDelay : now, side, one_line});
  deliver_clang(false);
}

// Sets a flag that wait_for_start looks at; the match itself is started from run.
void Server::game_start() { start_requested_ = true; }

}  // namespace practice
