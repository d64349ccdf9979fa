// The central object: construction, settings, the init and the per-cycle
// chain run for each datagram.
#include "core.h"

#include <cstdio>
#include <cstring>

#include "export.h"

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
}

TCore::~TCore() {
  delete exact_sbe;
  delete sbe;
  delete info;
}

void TCore::get_config(int argc, char** argv) {
  TConfig::get_config(argc, argv);
  if (!port_configured) port = default_port();
  std::snprintf(link_->host, sizeof link_->host, "%s", server);
  link_->port = port;
  timer_step = simulator_step / 10;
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
  if (statistics_mode != statistics_exact || exact_sbe != nullptr) return;
  bool log_open = true;
  if (sbe != nullptr) {
    log_open = sbe->log_file != nullptr;
    if (log_open) std::fclose(sbe->log_file);
    sbe->log_file = nullptr;
  }
  exact_sbe = new TSBE_Exact(this, info, &cycle, log_open ? pass_log_path : nullptr);
}

void TCore::report_statistics(const char* folder) {
  if (exact_sbe != nullptr) {
    exact_sbe->log_report(true);
    export_statistics(statistics_view(*exact_sbe), this, *info, folder);
  } else {
    sbe->log_report(true);
    export_statistics(*sbe, this, *info, folder);
  }
}

void TCore::process_datagram(const char* text) {
  parser->parse_message(text);
  if (std::strncmp(text, "(init ", 6) == 0) {
    init_answered = true;
    switch_eye_when_answered();
  }
  if (info->message_kind == kMessageVisual) {
    view_received = true;
    rlog("a see received:calling decision");
    if (exact_sbe != nullptr)
      exact_sbe->update_behavior_model();
    else
      sbe->update_behavior_model();
    decision.decision();
    coach.process();
  } else if (std::strncmp(text, "(think)", 7) == 0) {
    // Synchronous mode: the server waits for this before the next step.
    link_->send_message("(done)");
  }
  silent_ticks = 0;
}

void TCore::switch_eye_when_answered() {
  if (!eye_due || eye_sent || !init_answered) return;
  eye_sent = true;
  switch_eye(eye_on);
}

int TCore::say_through(void* context, const char* text) { return static_cast<TCore*>(context)->say(text); }

void TCore::log_world_summary() {
  int ours = 0;
  int theirs = 0;
  for (int unum = 1; unum <= 11; ++unum) {
    ours += info->teammates[unum].seen ? 1 : 0;
    theirs += info->opponents[unum].seen ? 1 : 0;
  }
  char text[512];
  std::snprintf(text, sizeof text,
                "world: cycle %d play_mode %d side %c score %d:%d ball (%.2f,%.2f) players %d:%d goalies %d:%d "
                "teams \"%.60s\":\"%.60s\"",
                cycle, static_cast<int>(info->play_mode), info->side == side_left ? 'l' : 'r', info->our_score,
                info->their_score, static_cast<double>(info->ball.pos.x), static_cast<double>(info->ball.pos.y), ours,
                theirs, info->our_goalie, info->their_goalie, info->our_team_name, info->their_team_name);
  rlog(text);
}
