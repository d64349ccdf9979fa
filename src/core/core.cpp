// The central object: construction, settings, the init and the per-cycle
// chain run for each datagram.
#include "core/core.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "sbe/export.h"

// Ties the parser, the statistics, the type and stamina followers and the advice policy to one
// world state (info) and one clock (cycle), and runs them in a fixed order. A datagram enters at
// process_datagram and a view given as values at process_global_view; both meet in after_view. The
// helpers receive the address of cycle, and those that send also get a static function with this
// object as its context, so their commands come back through say and change_player_type. The
// caller must set parser and sbe before the first view, and read the settings before
// make_statistics. At the end of the run the report and close methods write the files and pass
// failures to note_output_failure.
TCore::TCore(TTransfer* link)
    : server_alive(true),
      cycle(0),
      silent_ticks(0),
      timer_step(0),
      sbe(nullptr),
      exact_sbe(nullptr),
      info(new TInfo),
      suspend_mask(nullptr),
      parser(nullptr),
      init_answered(false),
      view_received(false),
      eye_due(false),
      eye_sent(false),
      link_(link) {
  init_config();
  coach.attach(this, info, &cycle, &TCore::say_through, this);
  types.attach(this, info, &cycle, &TCore::change_through, this);
  opponent_types.attach(this, info);
  own_types.attach(this, info, our_team);
  type_teller.attach(info, &opponent_types, &TCore::say_through, this);
}

TCore::~TCore() {
  // The estimators go before info, which they were constructed with. The caller creates sbe but it
  // is deleted here, so a caller that deletes an estimator earlier must null the pointer, as the
  // replay does. The link and the parser stay the caller's.
  delete exact_sbe;
  delete sbe;
  delete info;
}

void TCore::get_config(int argc, char** argv) {
  TConfig::get_config(argc, argv);
  // Chosen only after the settings are read, so that a configured port wins over the default.
  if (!port_configured) port = default_port();
  std::snprintf(link_->host, sizeof link_->host, "%s", server);
  link_->port = port;
  // Integer division: a simulator_step of 100 gives a tick of 10 ms, so more than 100 silent ticks
  // is just over one second. A step below 10 gives 0, which disarms the timer in set_timer.
  timer_step = simulator_step / 10;
  // The trainer changes types under other rules and has no team of its own.
  if (offline && assign_types != assign_types_off) {
    std::fprintf(stderr, "coach: assign_types is for the online coach; off with -offline\n");
    assign_types = assign_types_off;
  }
}

const char* TCore::client_version() const { return statistics_mode == statistics_exact ? "14" : "8.05"; }

// "(init TEAM (version V))" to the online coaches' port, "(init (version
// V))" to the trainer's; replies "(init l ok)" / "(init r ok)" / "(init ok)"
// or "(error no_such_team)", "(error already_have_coach)", ...
int TCore::init() {
  link_->init_connection();
  char command[kCommandSize];
  if (offline)
    std::snprintf(command, sizeof command, "(init (version %s))", client_version());
  else
    std::snprintf(command, sizeof command, "(init %s (version %s))", team_name, client_version());
  return send(command);
}

// The classic estimator opened the pass log at start-up, or said once that
// it could not: the exact one takes the log over (and says nothing again).
void TCore::make_statistics(const char* pass_log_path) {
  // Does nothing in the classic mode, and a second call keeps the estimator already made.
  if (statistics_mode != statistics_exact || exact_sbe != nullptr) return;
  bool log_open = true;
  if (sbe != nullptr) {
    log_open = sbe->log_file != nullptr;
    // The stream is closed before the exact estimator is given a path for the log, so two streams
    // never write one file. The pointer is then cleared because it would name a closed stream.
    if (log_open) std::fclose(sbe->log_file);
    sbe->log_file = nullptr;
  }
  // Without a classic estimator log_open stays true and the path is passed on; a null path is
  // passed only when the classic one has no open log, or when the caller gave null.
  exact_sbe = new TSBE_Exact(this, info, &cycle, log_open ? pass_log_path : nullptr);
  exact_sbe->set_type_source(&inferred_types);
}

// Report lines:
//   Opponents' types (uniform: type@cycle found, - unknown):
//    1:3@12 2:-  3:17@230 ...
//   Known: 10 of 11
//   Unknown: 1 of 11: their types could not be told from their movement (1 not seen moving freely)
//   pt messages: 2 sent, 0 refused, first at cycle 20, last "(pt DAR-...)"
// and in folder/opponent_types.json the same per opponent.
void TCore::report_opponent_types(const char* folder) {
  char line[512];
  rlog("Opponents' types (uniform: type@cycle found, - unknown):", true);
  int length = 0;
  for (int unum = 1; unum <= 11; ++unum) {
    const Coach2002::TOpponent_Types::Opponent& o = opponent_types.opponent(unum);
    // An entry takes at most 27 bytes (a two-digit number and two 11-character ints with their
    // marks), so eleven need at most 297 of the 512. The room check keeps length inside the buffer
    // should the format grow.
    const int room = static_cast<int>(sizeof line) - length;
    const int n = o.type >= 0 ? std::snprintf(line + length, static_cast<size_t>(room), " %d:%d@%d", unum, o.type,
                                              o.found_cycle)
                              : std::snprintf(line + length, static_cast<size_t>(room), " %d:-", unum);
    if (n > 0 && n < room) length += n;
  }
  rlog(line, true);
  std::snprintf(line, sizeof line, "Known: %d of 11", opponent_types.known_count());
  rlog(line, true);
  const std::string unknown = opponent_types.unknown_reason();
  if (!unknown.empty()) rlog(unknown.c_str(), true);
  if (tells_types()) {
    std::snprintf(line, sizeof line, "pt messages: %d sent, %d refused, first at cycle %d, last \"(pt %s)\"",
                  type_teller.sent(), type_teller.refused(), type_teller.first_cycle(), type_teller.told());
    rlog(line, true);
    report_substitution_beliefs();
  }
  // The log lines above are written in either case; only the JSON file depends on export_stats.
  if (!export_stats) return;

  std::string json = "{\n  \"opponents\": [\n";
  for (int unum = 1; unum <= 11; ++unum) {
    const Coach2002::TOpponent_Types::Opponent& o = opponent_types.opponent(unum);
    std::snprintf(line, sizeof line,
                  "    {\"unum\": %d, \"type\": %d, \"found_cycle\": %d, \"type_changes\": %d}%s\n", unum,
                  o.type, o.found_cycle, o.changes, unum < 11 ? "," : "");
    json += line;
  }
  // Ends without a comma or newline, because the optional sections below each begin with their own
  // ",\n" and the closing brace brings its own newline.
  std::snprintf(line, sizeof line, "  ],\n  \"known\": %d", opponent_types.known_count());
  json += line;
  if (tells_types()) {
    std::snprintf(line, sizeof line,
                  ",\n  \"pt_messages\": {\"sent\": %d, \"refused\": %d, \"first_cycle\": %d, \"told\": "
                  "\"%s\"}",
                  type_teller.sent(), type_teller.refused(), type_teller.first_cycle(), type_teller.told());
    json += line;
    json += ",\n  \"substitutions\": [";
    for (int i = 0; i < type_teller.substitution_count(); ++i) {
      const Coach2002::TType_Teller::Substitution& sub = type_teller.substitution(i);
      std::snprintf(line, sizeof line,
                    "%s\n    {\"unum\": %d, \"cycle\": %d, \"type\": %d, \"told_cycle\": %d, \"reach_cycle\": %d, "
                    "\"wrong_cycles\": %d}",
                    i > 0 ? "," : "", sub.unum, sub.cycle, sub.type, sub.told_cycle, sub.reach_cycle,
                    type_teller.wrong_cycles(i));
      json += line;
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of its
    // own after the last entry.
    json += type_teller.substitution_count() > 0 ? "\n  ]" : "]";
  }
  json += "\n}\n";
  const std::string dir = folder != nullptr && folder[0] != '\0' ? folder : ".";
  const std::string path = dir + "/opponent_types.json";
  std::string error;
  if (write_whole_file(path, json, &error))
    rlog(("Opponents' types exported: " + path).c_str(), true);
  else {
    // A file that was asked for and not written fails the run, as the other
    // exports do.
    rlog(("Opponents' types export failed: cannot write " + path + ": " + error).c_str(), true);
    std::fprintf(stderr, "coach: cannot write %s: %s\n", path.c_str(), error.c_str());
    // Besides the message, the failure is recorded, and main returns 1 when any is recorded.
    note_output_failure(path, error);
  }
}

// Report line, with the pt message on:
//   Opponents' substitutions: 2, wrong type believed 0 and 57 cycles (5 at 4120: told at 4120, 9 at 5530: told
//   at 5537 in play_on)
void TCore::report_substitution_beliefs() {
  const int count = type_teller.substitution_count();
  std::string text = "Opponents' substitutions: " + std::to_string(count);
  if (count > 0) {
    text += ", wrong type believed";
    // Puts a comma between the counts and "and" before the last: 0, 57 and 3 cycles give " 0, 57
    // and 3", while a single count gets just the leading space.
    for (int i = 0; i < count; ++i) text += (i > 0 ? (i + 1 < count ? ", " : " and ") : " ") +
                                            std::to_string(type_teller.wrong_cycles(i));
    text += " cycles (";
    for (int i = 0; i < count; ++i) {
      const Coach2002::TType_Teller::Substitution& sub = type_teller.substitution(i);
      char part[96];
      // A negative told_cycle marks a substitution our players were never told of. Otherwise " in
      // play_on" is added only when reach_cycle is later than told_cycle.
      if (sub.told_cycle < 0)
        std::snprintf(part, sizeof part, "%s%d at %d: not told", i > 0 ? ", " : "", sub.unum, sub.cycle);
      else
        std::snprintf(part, sizeof part, "%s%d at %d: told at %d%s", i > 0 ? ", " : "", sub.unum, sub.cycle,
                      sub.told_cycle, sub.reach_cycle > sub.told_cycle ? " in play_on" : "");
      text += part;
    }
    text += ")";
  }
  rlog(text.c_str(), true);
}

void TCore::follow_stamina() {
  follows_stamina_ = true;
  // The team name and export_stats are handed over here, so the settings must be final before this
  // call.
  stamina.attach(info, team_name, export_stats);
  // The estimator belongs to the stamina member, so the pointer stays valid for the life of this
  // object.
  types.set_stamina(&stamina.estimator());
}

void TCore::report_stamina(const char* folder) {
  if (!follows_stamina_ || !export_stats) return;
  const std::string dir = folder != nullptr && folder[0] != '\0' ? folder : ".";
  const std::string path = dir + "/stamina.csv";
  std::string error;
  if (write_whole_file(path, stamina.csv(), &error)) {
    rlog(("Stamina estimates exported: " + path).c_str(), true);
    return;
  }
  rlog(("Stamina estimates export failed: cannot write " + path + ": " + error).c_str(), true);
  std::fprintf(stderr, "coach: cannot write %s: %s\n", path.c_str(), error.c_str());
  note_output_failure(path, error);
}

void TCore::process_datagram(const char* text) {
  // Parsing comes first: the steps below read the message_kind, type_news and cycle it leaves
  // behind.
  parser->parse_message(text);
  if (follows_stamina_) {
    stamina.on_message();
    if (info->type_news.kind == type_news_accepted) stamina.note_type(info->type_news.unum, info->type_news.type, cycle);
  }
  if (assign_types != assign_types_off) types.on_message(text);
  if (std::strncmp(text, "(init ", 6) == 0) {
    // An error reply does not begin with "(init ", so it leaves the flag unset and "(eye on)"
    // unsent.
    init_answered = true;
    switch_eye_when_answered();
  }
  if (info->message_kind == kMessageVisual) {
    after_view();
  } else if (text[0] == '(' && text[1] == 'e' && tells_types() && !offline) {
    // The test above looks at two characters only, so any non-visual message that starts with "(e"
    // is handed over, not just errors. An empty text stops at the first character.
    type_teller.reply(text);
  } else if (std::strncmp(text, "(think)", 7) == 0) {
    // Synchronous mode: the server waits for this before the next step.
    link_->send_message("(done)");
  }
  // Any datagram, whatever its content, counts as a sign of life and restarts the count of
  // silence.
  silent_ticks = 0;
}

void TCore::process_global_view(int time, const float ball[4], const Seen_Player* players, int count) {
  // Takes the place of parse_message. The per-message steps, such as stamina.on_message and the
  // init check, do not run on this path.
  parser->take_global_view(time, ball, players, count);
  after_view();
  silent_ticks = 0;
}

void TCore::after_view() {
  view_received = true;
  rlog("a see received:calling decision");
  // Dumped before the statistics and the advice run, so the line shows the view as it was read.
  if (world_dump) dump_world();
  // The statistics come before the decision and the coach, which then work with figures that
  // include this view.
  update_statistics();
  decision.decision();
  if (follows_stamina_) stamina.on_view(cycle);
  if (assign_types != assign_types_off) types.process();
  coach.process();
  // Runs after update_statistics has brought opponent_types up to this cycle, since the teller
  // takes its types from there.
  if (follows_types() && tells_types() && !offline) type_teller.update(cycle);
}

void TCore::update_statistics() {
  // The types come first: the exact estimator reads this view's.
  if (follows_types() || exact_sbe != nullptr) opponent_types.update(cycle);
  if (exact_sbe != nullptr) {
    own_types.update(cycle);
    exact_sbe->update_behavior_model();
  } else {
    // Reached only without an exact estimator, and sbe is not checked: one of the two must exist
    // before the first view.
    sbe->update_behavior_model();
  }
}

void TCore::switch_eye_when_answered() {
  // Called both when the init reply arrives and when the start-up waits end. Whichever comes
  // second passes this test, and eye_sent turns away later calls.
  if (!eye_due || eye_sent || !init_answered) return;
  eye_sent = true;
  switch_eye(eye_on);
  if (offline) switch_ear(true);
}

// A plain function pointer cannot carry an object, so the context given at attach is cast back to
// the TCore it came from.
int TCore::say_through(void* context, const char* text) { return static_cast<TCore*>(context)->say(text); }

int TCore::change_through(void* context, int unum, int type) {
  return static_cast<TCore*>(context)->change_player_type(unum, type);
}

void TCore::log_world_summary() {
  int ours = 0;
  int theirs = 0;
  for (int unum = 1; unum <= 11; ++unum) {
    ours += info->teammates[unum].seen ? 1 : 0;
    theirs += info->opponents[unum].seen ? 1 : 0;
  }
  char text[512];
  // The names are cut at 60 characters each, which keeps the line within the buffer.
  std::snprintf(text, sizeof text,
                "world: cycle %d play_mode %d side %c score %d:%d ball (%.2f,%.2f) players %d:%d goalies %d:%d "
                "teams \"%.60s\":\"%.60s\"",
                cycle, static_cast<int>(info->play_mode), info->side == side_left ? 'l' : 'r', info->our_score,
                info->their_score, static_cast<double>(info->ball.pos.x), static_cast<double>(info->ball.pos.y), ours,
                theirs, info->our_goalie, info->their_goalie, info->our_team_name, info->their_team_name);
  rlog(text);
}

// One line per view, the field sides as the server names them:
//   CYCLE b X Y VX VY l1 X Y VX VY BODY NECK ... l11 ... r1 ... r11 ...
// e.g. "1371 b -12.0513 4.3307 0.812339 -0.0520158 l1 -49.9 0.21 -1.2e-09 0 91 -40 l2 - ...";
// a player the view did not name is "-". Numbers are printed with six
// significant digits, as the server prints them.
void TCore::dump_world() {
  if (world_dump_ == nullptr) {
    // After one failure the file is never opened again; reopening with "w" would also empty what
    // was already written.
    if (world_dump_failed_) return;
    world_dump_ = std::fopen(world_dump_path_.c_str(), "w");
    if (world_dump_ == nullptr) {
      world_dump_failed(errno);
      return;
    }
  }
  const auto g = [](float v) { return static_cast<double>(v); };
  std::fprintf(world_dump_, "%d b %.6g %.6g %.6g %.6g", cycle, g(info->ball.pos.x), g(info->ball.pos.y),
               g(info->ball.vel.x), g(info->ball.vel.y));
  // The world state is kept as ours and theirs, so the arrays are swapped when we play on the
  // right: then l1 is the opponents' number 1.
  const World_Player_Info* const left = info->side == side_left ? info->teammates : info->opponents;
  const World_Player_Info* const right = info->side == side_left ? info->opponents : info->teammates;
  for (int team = 0; team < 2; ++team) {
    const World_Player_Info* const players = team == 0 ? left : right;
    const char letter = team == 0 ? 'l' : 'r';
    for (int unum = 1; unum <= 11; ++unum) {
      const World_Player_Info& p = players[unum];
      if (!p.seen) {
        std::fprintf(world_dump_, " %c%d -", letter, unum);
        continue;
      }
      std::fprintf(world_dump_, " %c%d %.6g %.6g %.6g %.6g %.6g %.6g", letter, unum, g(p.pos.x), g(p.pos.y),
                   g(p.vel.x), g(p.vel.y), g(p.body_angle), g(p.neck_angle));
    }
  }
  // The stream's error flag is sticky, so this one test also catches a failed fprintf earlier in
  // the line.
  if (std::fputc('\n', world_dump_) == EOF || std::ferror(world_dump_)) {
    // Saved first, because fclose may change errno.
    const int error = errno;
    std::fclose(world_dump_);
    // With the pointer null, close_world_dump has nothing to do and the failure is not reported
    // twice.
    world_dump_ = nullptr;
    world_dump_failed(error);
  }
}

void TCore::world_dump_failed(int error) {
  world_dump_failed_ = true;
  std::fprintf(stderr, "coach: cannot write %s: %s; the world is not dumped\n", world_dump_path_.c_str(),
               std::strerror(error));
  note_output_failure(world_dump_path_, std::strerror(error));
}

void TCore::close_world_dump() {
  if (world_dump_ == nullptr) return;
  // Must be read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(world_dump_) != 0;
  const int closed = std::fclose(world_dump_);
  const int error = errno;
  world_dump_ = nullptr;
  // The last buffered lines may fail only when fclose flushes them, and then its errno is the
  // reason. An older error flag has no errno left to go with it, so EIO stands in.
  if (failed || closed != 0) world_dump_failed(closed != 0 ? error : EIO);
}

void TCore::close_pass_log() {
  // Both are asked to close, since either may hold the log; after make_statistics has moved it,
  // the classic estimator's log_file is null.
  if (exact_sbe != nullptr) exact_sbe->close_log();
  if (sbe != nullptr) sbe->close_log();
}
