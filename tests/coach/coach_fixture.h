// Shared pieces of the advice tests: a coach bound to its own world state and
// a recorder of what it says, the transcript format of the golden files and
// the snapshot lists the scenarios start from.
#ifndef COACH_TEST_COACH_FIXTURE_H
#define COACH_TEST_COACH_FIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "coach/kolvadocoach.h"
#include "parser/types.h"

// Golden texts: one said text per line with its line feeds, tabs and
// backslashes written as \n, \t and \\; "== ..." lines head each step of a
// scenario; lines starting with '#' are comments.
inline std::string escape_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

inline std::string unescape_text(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += line[i];
    }
  }
  return out;
}

// The lines of a golden file under tests/coach/data/, comments left out.
inline std::vector<std::string> golden_lines(const std::string& name) {
  const std::string path = std::string(COACH_ADVICE_DATA) + "/" + name;
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

// Texts of a golden file that holds one batch and no step headings.
inline std::vector<std::string> golden_texts(const std::string& name) {
  std::vector<std::string> texts;
  for (const std::string& line : golden_lines(name)) texts.push_back(unescape_text(line));
  return texts;
}

// A coach attached to a world state of its own; what it says is recorded.
struct Coach_Bench {
  TConfig config;
  std::unique_ptr<TInfo> info{new TInfo};
  int cycle = 0;
  Coach2002::TKolvado_Coach coach;
  std::vector<std::string> said;

  static int record(void* context, const char* text) {
    static_cast<Coach_Bench*>(context)->said.push_back(text);
    return 0;
  }

  Coach_Bench() { coach.attach(&config, info.get(), &cycle, &Coach_Bench::record, this); }

  // One global view at this cycle and play mode.
  void view(int at, Play_Mode mode) {
    cycle = at;
    info->play_mode = mode;
    coach.process();
  }

  // The position of one player as a view leaves it.
  void place(bool ours, int unum, float x, float y = 0.0f, bool goalie = false) {
    World_Player_Info& player = ours ? info->teammates[unum] : info->opponents[unum];
    player.unum = unum;
    player.pos = TPoint(x, y);
    player.seen = true;
    player.goalie = goalie;
  }
};

// Puts the snapshot lists in place as if a snapshot had found them.
inline void set_lists(Coach2002::TKolvado_Coach* coach, const std::vector<int>& ours,
                      const std::vector<int>& theirs) {
  coach->snapshot_taken = true;
  coach->tm_count = static_cast<int>(ours.size());
  for (size_t i = 0; i < ours.size(); ++i) coach->tm_uni[i] = ours[i];
  coach->opp_count = static_cast<int>(theirs.size());
  for (size_t i = 0; i < theirs.size(); ++i) coach->opp_uni[i] = theirs[i];
}

// The lists of the left-side example: our 2 to 11 from our goal out, their
// 3, 2, 4, 5, ..., 11 from their goal out (their 11 most advanced).
inline std::vector<int> our_ten() { return {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
inline std::vector<int> their_ten() { return {3, 2, 4, 5, 6, 7, 8, 9, 10, 11}; }

#endif
