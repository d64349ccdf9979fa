// Test fixture of the behaviour statistics: settings, world state, parser and
// estimator wired as the coach wires them, fed with scenario rows turned into
// real server texts.
#ifndef COACH_TEST_SBE_FIXTURE_H
#define COACH_TEST_SBE_FIXTURE_H

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "parser/parser.h"
#include "sbe/sbe.h"
#include "stand_in.h"
#include "parser/types.h"
#include "view_builder.h"

// Shorthands for the players of a row.
inline View_Player O(int unum, float x, float y) { return View_Player{true, unum, x, y, false}; }
inline View_Player T(int unum, float x, float y) { return View_Player{false, unum, x, y, false}; }
inline View_Player OG(int unum, float x, float y) { return View_Player{true, unum, x, y, true}; }
inline View_Player TG(int unum, float x, float y) { return View_Player{false, unum, x, y, true}; }

class Sbe_Scenario {
 public:
  // side: the side named in the init reply. with_log: give the estimator a
  // pass log in a fresh temporary file.
  explicit Sbe_Scenario(Team_Side side = side_left, bool with_log = true) : parser(&config, &info, &cycle) {
    if (with_log) {
      char name[] = "/tmp/sbe_passlog_XXXXXX";
      const int fd = mkstemp(name);
      if (fd >= 0) close(fd);
      log_path = name;
    }
    sbe.reset(new TSBE(&config, &info, &cycle, with_log ? log_path.c_str() : nullptr));
    parser.parse_message(view_builder::init_reply(side).c_str());
  }
  ~Sbe_Scenario() {
    sbe.reset();
    if (!log_path.empty()) std::remove(log_path.c_str());
  }
  Sbe_Scenario(const Sbe_Scenario&) = delete;
  Sbe_Scenario& operator=(const Sbe_Scenario&) = delete;

  // The referee word (if any), then the view, through the parser; the
  // statistics run after the view as the coach runs them.
  void feed(const View_Row& row) {
    if (row.referee != nullptr) parser.parse_message(view_builder::referee(row.cycle, row.referee).c_str());
    parser.parse_message(view_builder::global_view(row, config.team_name).c_str());
    if (info.message_kind == kMessageVisual) sbe->update_behavior_model();
  }
  void feed(const std::vector<View_Row>& rows) {
    for (const View_Row& row : rows) feed(row);
  }
  // The same row written straight into the world state (for values no
  // server text carries).
  void feed_direct(const View_Row& row) {
    if (row.referee != nullptr) view_builder::fill_referee(row.referee, &info);
    view_builder::fill_view(row, &info, &cycle);
    sbe->update_behavior_model();
  }

  std::string pass_log() const { return read_file(log_path); }

  TConfig config;
  TInfo info;
  int cycle = 0;
  TCoach_Parser parser;
  std::unique_ptr<TSBE> sbe;
  std::string log_path;
};

#endif
