// The game log reader: plain and gzip files alike, the items of a match,
// and the messages for damaged, cut and foreign files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "gamelog/reader.h"
#include "scripted_match.h"

namespace {

using gamelog::Game_Log_Reader;
using gamelog::Item_Kind;

struct Summary {
  int shows = 0;
  int modes = 0;
  int teams = 0;
  int types = 0;
  int last_cycle = -1;
  unsigned long checksum = 0;  // of every show's cycle, positions' texts and counts
  std::string error;
  std::string warning;
  std::vector<std::string> notes;
  bool opened = false;
};

void count(Summary* s, const Game_Log_Reader& r, Item_Kind k) {
  if (k == gamelog::item_show) {
    ++s->shows;
    s->last_cycle = r.show().cycle;
    s->checksum = s->checksum * 31 + static_cast<unsigned long>(r.show().cycle);
    for (const auto& side : r.show().players) {
      for (const gamelog::Log_Player& p : side) {
        if (!p.listed) continue;
        for (const gamelog::Token& t : {p.x_text, p.y_text, p.vx_text, p.vy_text})
          s->checksum = s->checksum * 31 + std::hash<std::string>{}(std::string(t.text, static_cast<size_t>(t.length)));
        s->checksum = s->checksum * 31 + static_cast<unsigned long>(p.counts[gamelog::count_kick] + p.body + p.type) +
                      p.state;
      }
    }
  }
  if (k == gamelog::item_play_mode) ++s->modes;
  if (k == gamelog::item_team) ++s->teams;
  if (k == gamelog::item_player_type) ++s->types;
}

// The items of the file as one reader gives them (next()).
Summary read_in_one(const std::string& path) {
  Summary s;
  Game_Log_Reader r;
  s.opened = r.open(path.c_str());
  if (!s.opened) {
    s.error = r.error();
    return s;
  }
  for (Item_Kind k; (k = r.next()) != gamelog::item_end;) count(&s, r, k);
  s.error = r.error();
  s.warning = r.warning();
  s.notes = r.notes();
  return s;
}

// The same as two readers give them, one reading the lines and one parsing
// them, each line handed over as a copy, as between two threads, in a
// buffer with room after it; every other show is parsed by the first and
// handed over parsed.
Summary read_in_two(const std::string& path) {
  Summary s;
  Game_Log_Reader lines;
  s.opened = lines.open(path.c_str(), false);
  if (!s.opened) {
    s.error = lines.error();
    return s;
  }
  Game_Log_Reader items;
  bool going = true;
  int shows = 0;
  std::vector<char> copy;
  while (going && lines.next_whole_line()) {
    const bool show = std::string(lines.line(), 6) == "(show ";
    Item_Kind k;
    if (show && ++shows % 2 == 0 && lines.parse_current_show()) {
      const size_t length = lines.parsed_show_size() + lines.line_length();
      copy.assign(length + 1 + 16, '\0');
      lines.write_parsed_show(copy.data());
      k = items.take_parsed_show(copy.data(), length, lines.line_number());
      // Its texts are in its own copy of the line, not where it was parsed.
      const char* const begin = items.line();
      const char* const end = begin + items.line_length();
      for (const auto& side : items.show().players) {
        for (const gamelog::Log_Player& p : side) {
          if (!p.listed) continue;
          for (const gamelog::Token& t : {p.x_text, p.y_text, p.vx_text, p.vy_text})
            EXPECT_TRUE(t.text >= begin && t.text + t.length <= end) << path;
        }
      }
    } else {
      copy.assign(lines.line(), lines.line() + lines.line_length());
      copy.resize(copy.size() + 1 + 16, '\0');
      k = items.take_line(copy.data(), lines.line_length(), lines.line_number());
      if (lines.failed()) going = false;  // a show the first could not parse
    }
    if (k != gamelog::item_end) count(&s, items, k);
    going = going && k != gamelog::item_end;
  }
  if (going) items.take_end(lines);
  s.error = items.error();
  s.warning = items.warning();
  s.notes = items.notes();
  return s;
}

// Both ways, which must agree.
Summary read_all(const std::string& path) {
  const Summary one = read_in_one(path);
  const Summary two = read_in_two(path);
  EXPECT_EQ(one.opened, two.opened) << path;
  EXPECT_EQ(one.shows, two.shows) << path;
  EXPECT_EQ(one.modes, two.modes) << path;
  EXPECT_EQ(one.teams, two.teams) << path;
  EXPECT_EQ(one.types, two.types) << path;
  EXPECT_EQ(one.last_cycle, two.last_cycle) << path;
  EXPECT_EQ(one.checksum, two.checksum) << path;
  EXPECT_EQ(one.error, two.error) << path;
  EXPECT_EQ(one.warning, two.warning) << path;
  EXPECT_EQ(one.notes, two.notes) << path;
  return one;
}

class Reader : public ::testing::Test {
 protected:
  ~Reader() override { log_fixture::remove_dir(dir); }
  std::string dir = log_fixture::temp_dir();
  std::string match = log_fixture::scripted_match();
};

TEST_F(Reader, PlainAndGzipGiveTheSameItems) {
  const Summary plain = read_all(log_fixture::write_plain(dir, "a.rcg", match));
  // gzip is told by content: this one is named like a plain file, and is
  // made of two members, as concatenated gzip files are.
  const size_t half = match.size() / 2;
  const Summary packed =
      read_all(log_fixture::write_gzip(dir, "b.rcg", {match.substr(0, half), match.substr(half)}));
  for (const Summary* s : {&plain, &packed}) {
    EXPECT_TRUE(s->opened);
    EXPECT_EQ(s->error, "");
    EXPECT_EQ(s->warning, "");
    EXPECT_EQ(s->shows, 16);
    EXPECT_EQ(s->modes, 9);
    EXPECT_EQ(s->teams, 3);
    EXPECT_EQ(s->types, 2);
    EXPECT_EQ(s->last_cycle, 600);
  }
}

TEST_F(Reader, ShowFieldsAndParameters) {
  Game_Log_Reader r;
  ASSERT_TRUE(r.open(log_fixture::write_plain(dir, "a.rcg", match).c_str()));
  Item_Kind k;
  while ((k = r.next()) != gamelog::item_show) ASSERT_NE(k, gamelog::item_end);
  const gamelog::Log_Show& s = r.show();
  EXPECT_EQ(s.cycle, 1);
  const gamelog::Log_Player& l2 = s.players[0][1];
  EXPECT_TRUE(l2.listed);
  EXPECT_EQ(l2.type, 1);
  EXPECT_EQ(l2.state, 0x1u);
  EXPECT_DOUBLE_EQ(l2.x(), -0.5);
  EXPECT_EQ(std::string(l2.x_text.text, static_cast<size_t>(l2.x_text.length)), "-0.5");
  EXPECT_EQ(l2.body, 12);
  EXPECT_EQ(l2.counts[gamelog::count_turn], 5);
  EXPECT_FALSE(s.players[0][4].listed);
  EXPECT_EQ(s.players[1][0].state, 0x9u);
  EXPECT_DOUBLE_EQ(r.kickable_area(0), 1.085);
  EXPECT_DOUBLE_EQ(r.kickable_area(1), 1.185);
  EXPECT_EQ(r.half_time_cycles(), 300);
  EXPECT_EQ(std::string(r.team().names[1]), "Away");
}

// Lines of the scripted match: 1 ULG6, 2-5 parameters and types, 6 the
// first play mode, 7 the team, 8 the first show; the show at 3 is line 11.
TEST_F(Reader, DamagedForeignAndUnsupportedFiles) {
  std::string damaged = match;
  const size_t at = damaged.find("(show 3 ");
  damaged.replace(damaged.find("((l 2)", at), 6, "((x 2)");
  std::string damaged_second = match;  // a show that two readers hand over parsed
  const size_t second = damaged_second.find("(show 2 ");
  damaged_second.replace(damaged_second.find("((l 2)", second), 6, "((x 2)");
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"damaged", damaged, "line 11: malformed show: an object that is neither ball nor player"},
      {"damaged second", damaged_second, "line 10: malformed show: an object that is neither ball nor player"},
      {"foreign", "hello world\n", "not a game log (it does not start with ULG)"},
      {"empty", "", "empty file: not a game log"},
      {"version5", "ULG5\n(show 1 ...)\n", "unsupported game log version 5"},
      {"binary3", std::string("ULG\x03\x00\x01", 6), "unsupported game log version 3"},
      {"too long", "ULG6\n(msg 1 1 \"" + std::string(300 * 1024, 'x') + "\")\n", "line 2: longer than 262144 bytes"},
      {"not an item", "ULG6\nshow 1\n", "line 2: not an item of a game log"},
      {"malformed message", "ULG6\n(msg 1 1 \"ok\")\n(msg x 1 \"a\")\n", "line 3: malformed message line"},
  };
  for (const Case& c : cases) {
    const Summary s = read_all(log_fixture::write_plain(dir, "c.rcg", c.text));
    EXPECT_EQ(s.error, c.error) << c.name;
  }
}

TEST_F(Reader, CutFilesKeepWhatCameBeforeTheCut) {
  // Cut inside the line of the show at 9: the shows before it are read.
  const size_t cut = match.find("(show 9 ") + 20;
  const Summary plain = read_all(log_fixture::write_plain(dir, "cut.rcg", match.substr(0, cut)));
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(plain.shows, 9);
  EXPECT_EQ(plain.warning, "cut short in line 22: its incomplete last line was left out");

  // A gzip file cut in its middle.
  const std::string whole = log_fixture::read_file(log_fixture::write_gzip(dir, "whole.rcg.gz", {match}));
  const Summary packed = read_all(log_fixture::write_plain(dir, "cut.rcg.gz", whole.substr(0, whole.size() * 2 / 3)));
  EXPECT_EQ(packed.error, "");
  EXPECT_GT(packed.shows, 0);
  EXPECT_LT(packed.shows, 16);
  EXPECT_NE(packed.warning.find("cut short"), std::string::npos) << packed.warning;

  // Whole lines, but the match never ended (a server killed mid-match).
  const size_t end = match.find("(playmode 600 time_over)");
  const Summary unfinished = read_all(log_fixture::write_plain(dir, "unfinished.rcg", match.substr(0, end)));
  EXPECT_EQ(unfinished.error, "");
  EXPECT_EQ(unfinished.shows, 15);
  EXPECT_EQ(unfinished.warning, "cut short: the log ends at cycle 301 (line 30) before the end of the match");
}

TEST_F(Reader, DamagedCompressedData) {
  std::string bytes = log_fixture::read_file(log_fixture::write_gzip(dir, "whole.rcg.gz", {match + match + match}));
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  const Summary s = read_all(log_fixture::write_plain(dir, "bad.rcg.gz", bytes));
  EXPECT_NE(s.error.find("damaged compressed data"), std::string::npos) << s.error;
}

// A player's lists are read up to his own end: the command counts of the
// next player are not his, and a line of players without counts is read in
// one pass (the scan once ran to the end of the line for each of them).
TEST_F(Reader, EachPlayerKeepsToHisOwnLists) {
  const std::string with = " (v h 180) (fp 0 0) (s 8000 1 1 130600) (f l 1) (c 7 0 5 2 1 5 1 0 3 0 1 0))";
  const std::string without = " (v h 180) (fp 0 0) (s 8000 1 1 130600) (f l 1))";
  auto player = [](char side, int unum, const std::string& lists) {
    return std::string(" ((") + side + ' ' + std::to_string(unum) + ") 0 0x1 -10 " + std::to_string(unum) +
           " 0 0 0 0" + lists;
  };
  struct Case {
    const char* name;
    bool l1_counts, l2_counts;
  } cases[] = {{"none, then counts", false, true},
               {"counts, then none", true, false},
               {"none, none", false, false},
               {"counts, counts", true, true}};
  for (const Case& k : cases) {
    const std::string line = "(show 5 ((b) 0 0 0 0)" + player('l', 1, k.l1_counts ? with : without) +
                             player('l', 2, k.l2_counts ? with : without) + player('r', 3, without) + ")";
    Game_Log_Reader r;
    ASSERT_TRUE(r.open(log_fixture::write_plain(dir, "lists.rcg", "ULG6\n" + line + "\n").c_str()));
    ASSERT_EQ(r.next(), gamelog::item_show) << k.name << ": " << r.error();
    const gamelog::Log_Show& s = r.show();
    for (int unum : {1, 2}) {
      const gamelog::Log_Player& p = s.players[0][unum - 1];
      const bool counted = unum == 1 ? k.l1_counts : k.l2_counts;
      EXPECT_TRUE(p.listed) << k.name << ", l" << unum;
      EXPECT_DOUBLE_EQ(p.y(), unum) << k.name << ", l" << unum;
      EXPECT_EQ(p.counts[gamelog::count_kick], counted ? 7 : 0) << k.name << ", l" << unum;
      EXPECT_EQ(p.counts[gamelog::count_tackle], counted ? 3 : 0) << k.name << ", l" << unum;
    }
    EXPECT_TRUE(s.players[1][2].listed) << k.name;
  }

  // A line near the longest taken, of players without counts, then one of
  // the players with them: every player is read.
  std::string many = "(show 6 ((b) 0 0 0 0)";
  for (int i = 0; i < 3000; ++i) many += player(i % 2 == 0 ? 'l' : 'r', i / 2 % 11 + 1, without);
  many += player('l', 4, with) + ")";
  const size_t longest = Game_Log_Reader::kMaxLine;
  ASSERT_LT(many.size(), longest);
  Game_Log_Reader r;
  ASSERT_TRUE(r.open(log_fixture::write_plain(dir, "many.rcg", "ULG6\n" + many + "\n").c_str()));
  ASSERT_EQ(r.next(), gamelog::item_show) << r.error();
  EXPECT_EQ(r.show().players[0][3].counts[gamelog::count_kick], 7);
  EXPECT_EQ(r.show().players[1][10].counts[gamelog::count_kick], 0);
  EXPECT_TRUE(r.show().players[1][10].listed);
}

// Bytes after the last gzip member: a following member is read, as gzip
// reads it; anything else is passed over with one note.
TEST_F(Reader, DataAfterTheCompressedData) {
  const std::string packed = log_fixture::read_file(log_fixture::write_gzip(dir, "one.rcg.gz", {match}));
  const std::string second = log_fixture::read_file(log_fixture::write_gzip(dir, "two.rcg.gz", {"\n"}));
  struct Case {
    const char* name;
    std::string bytes;
    const char* note;
  } cases[] = {
      {"garbage", packed + "garbage\n", "8 bytes after the compressed data start no gzip member: passed over"},
      {"one zero", packed + std::string(1, '\0'), "1 byte after the compressed data start no gzip member: passed over"},
      {"half a magic", packed + "\x1f", "1 byte after the compressed data start no gzip member: passed over"},
      {"another member", packed + second, nullptr},
      {"nothing", packed, nullptr},
  };
  for (const Case& c : cases) {
    const Summary s = read_all(log_fixture::write_plain(dir, "trailing.rcg.gz", c.bytes));
    EXPECT_TRUE(s.opened) << c.name;
    EXPECT_EQ(s.error, "") << c.name;
    EXPECT_EQ(s.warning, "") << c.name;
    EXPECT_EQ(s.shows, 16) << c.name;
    const std::vector<std::string> expected = c.note != nullptr ? std::vector<std::string>{c.note}
                                                                 : std::vector<std::string>{};
    EXPECT_EQ(s.notes, expected) << c.name;
  }
}

// A player type whose values cannot be is not taken: his players count
// with the server's parameters, and one note names the first such type.
TEST_F(Reader, ImpossiblePlayerTypesAreNotTaken) {
  std::string text = match;
  const std::string type1 = "(player_type (id 1)(player_speed_max 1.05)(player_size 0.3)(kickable_margin 0.8))";
  text.replace(text.find(type1), type1.size(),
               "(player_type (id 1)(player_speed_max 1.05)(player_size 0.3)(kickable_margin -0.8))\n"
               "(player_type (id 2)(player_decay 1.5)(player_size 0.3)(kickable_margin 0.9))\n"
               "(player_type (id 3)(player_size 1e999)(kickable_margin 0.9))\n"
               "(player_type (id 4)(player_decay 0.5)(player_size 0.4)(kickable_margin 0.9))");
  const std::string path = log_fixture::write_plain(dir, "types.rcg", text);
  EXPECT_EQ(read_all(path).notes.size(), 1u);  // and the same in two readers
  Game_Log_Reader r;
  ASSERT_TRUE(r.open(path.c_str()));
  while (r.next() != gamelog::item_end) {
  }
  EXPECT_EQ(r.error(), "");
  for (int id : {1, 2, 3}) {
    EXPECT_FALSE(r.player_type(id).known) << id;
    EXPECT_DOUBLE_EQ(r.kickable_area(id), 1.085) << id;  // the server's 0.3 + 0.7 + the ball's 0.085
  }
  EXPECT_TRUE(r.player_type(4).known);
  EXPECT_DOUBLE_EQ(r.kickable_area(4), 1.385);
  EXPECT_EQ(r.notes(), std::vector<std::string>{"player type 1 has an impossible kickable_margin (-0.8): its values "
                                                "are not taken (said for the first such type only)"});
}

TEST_F(Reader, MissingFile) {
  const Summary s = read_all(dir + "/none.rcg");
  EXPECT_FALSE(s.opened);
  EXPECT_EQ(s.error, "cannot open: No such file or directory");
}

}  // namespace
