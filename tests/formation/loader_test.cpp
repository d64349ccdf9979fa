// Tests of the posts and formation loaders, their scanning helpers and stops,
// and the accessors by post kind and by formation slot.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "fixture.h"
#include "formation/formation.h"

using namespace Coach_Formation;

namespace {

// Feeds small posts and formation texts to the loaders through real files and compares the filled
// tables, the accessors' answers and the printed messages with expected values. The loading tests
// put their text in a Fixture_Dir and construct TForm_Config or TPositioning with the posts path
// first; a path that was never written stands in for a half that is not under test. Malformed text
// ends the process, so those cases run as death tests that match the message. The scanning helpers
// are called directly on local buffers. In the arrays of kinds, the index is the formation slot.
const char* const four_four_two[10] = {
    "right_defense_back", "left_defense_back", "right_defense", "left_defense", "right_midfield",
    "right_wing",         "left_midfield",     "right_attack",  "left_attack",  "left_wing"};
// Index is the slot here too: center_defense at index 4 is what the "352" case expects in slot 4.
// Slot 0 differs from four_four_two's, so reading the wrong block shows up at once.
const char* const three_five_two[10] = {
    "right_wing_defense", "left_wing_defense", "right_defense", "left_defense", "center_defense",
    "right_midfield",     "defensive_midfield", "right_attack", "left_midfield", "left_attack"};

// The line without its line end.
std::string chomp(const std::string& line) { return line.substr(0, line.size() - 1); }

// Samples the first and the last of the nine points, the flag and both bounds. The bounds of an
// unread record are -52.5 and 52.5, not the -50 and 50 that the slot accessors answer when a slot
// has no record, so the two defaults must not be merged.
void expect_default_post(const Post& record) {
  EXPECT_EQ(record.base_pos, TPoint(0, 0)) << record.name;
  EXPECT_EQ(record.forward_attraction, TPoint(0, 0)) << record.name;
  EXPECT_FALSE(record.behind_ball) << record.name;
  EXPECT_FLOAT_EQ(record.min_x, -52.5f) << record.name;
  EXPECT_FLOAT_EQ(record.max_x, 52.5f) << record.name;
}

// ---------------------------------------------------------------- posts file

struct Posts_Case {
  const char* name;
  std::string text;
  // The kind whose record the line must land in; the by-kind accessors are queried with it too.
  Player_Post kind;
  int first;  // the nine points hold first, first + 1, ... first + 17
  // The flag after conversion from the number in the text. The cases fix the rule as truncation
  // toward zero, then a test for non-zero: 0.9 and -0.9 give false, -1 and 1.5 give true.
  bool behind;
  float min_x, max_x;
  int untouched;  // a kind that must keep its defaults, or -1
};

// Loads one text per case and checks a single record completely. Where one keyword is the
// beginning of another, as with sweeper and sweeper_back, the case also names the other kind,
// because a loose prefix match would fill that record instead.
TEST(Form_Posts, ReadsEachLineIntoTheRecordOfItsKind) {
  // A posts line carries 21 numbers: nine points of two, then the flag, min_x and max_x. The cases
  // vary what may surround them: the delimiter, extra blanks, line ends, trailing text and a tail
  // beyond the line buffer. The striker is the one keyword shown to accept letters run into it;
  // sweeperx is refused in the next test.
  const Posts_Case cases[] = {
      {"blanks", post_line("striker", 1, "1", "-30", "10"), striker, 1, true, -30, 10, -1},
      {"commas", post_line("striker", 1, "1", "-30", "10", ","), striker, 1, true, -30, 10, -1},
      {"comma or parenthesis with blanks after it", post_line("center_attack", 3, "0", "-5", "5", ",  "),
       center_attack, 3, false, -5, 5, -1},
      {"parentheses", post_line("left_wing", 2, "0", "-1", "2", ")"), left_wing, 2, false, -1, 2, -1},
      {"several blanks after the keyword",
       "right_wing      " + post_line("", 5, "0", "-3", "3").substr(1), right_wing, 5, false, -3, 3, -1},
      {"sweeper_back is never taken for sweeper", post_line("sweeper_back", 4, "1", "-47", "-15"),
       sweeper_back, 4, true, -47, -15, sweeper},
      {"sweeper is never taken for sweeper_back", post_line("sweeper", 6, "1", "-46", "-10"), sweeper, 6,
       true, -46, -10, sweeper_back},
      {"striker followed directly by letters", post_line("strikerish", 7, "0", "-15", "48"), striker, 7,
       false, -15, 48, -1},
      {"behind_ball 0.9 is false", post_line("striker", 1, "0.9", "-30", "10"), striker, 1, false, -30, 10, -1},
      {"behind_ball -0.9 is false", post_line("striker", 1, "-0.9", "-30", "10"), striker, 1, false, -30, 10,
       -1},
      {"behind_ball -1 is true", post_line("striker", 1, "-1", "-30", "10"), striker, 1, true, -30, 10, -1},
      {"behind_ball 1.5 is true", post_line("striker", 1, "1.5", "-30", "10"), striker, 1, true, -30, 10, -1},
      {"comments and blank lines around",
       "# posts\n\n#\n" + post_line("left_defense", 9, "0", "-45", "-3") + "\n# end\n", left_defense, 9, false,
       -45, -3, center_defense},
      {"a later line replaces an earlier one",
       post_line("striker", 1, "1", "-30", "10") + post_line("striker", 20, "0", "-10", "40"), striker, 20,
       false, -10, 40, -1},
      {"text after the 21st number is ignored",
       chomp(post_line("striker", 1, "0", "-30", "10")) + " 99 junk)\n", striker, 1, false, -30, 10,
       -1},
      {"carriage return line ends", chomp(post_line("right_attack", 2, "1", "-15", "47")) + "\r\n", right_attack, 2, true, -15, 47, -1},
      {"a line longer than 499 characters keeps its head and drops its tail",
       chomp(post_line("striker", 1, "0", "-30", "10")) + std::string(700, ' ') + "\n", striker, 1, false,
       -30, 10, -1},
  };
  for (const Posts_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture_Dir dir;
    // The formation file does not exist here. The loader reports that and carries on, so the posts
    // can be checked alone.
    TForm_Config config(dir.write("posts.conf", c.text).c_str(), dir.path("none.rf").c_str());
    Post record = config.post(c.kind);
    EXPECT_EQ(record.post, c.kind);
    EXPECT_STREQ(record.name, post_kind_name(c.kind));
    // The points in the order they stand in the line, which differs from what the names might
    // suggest: the two attractions come last. Changing the order here without changing the file
    // format breaks the arithmetic below.
    const TPoint points[9] = {record.base_pos,           record.expanded_base_pos,   record.h_expanded_base_pos,
                              record.v_expanded_base_pos, record.integrated_base_pos, record.h_integrated_base_pos,
                              record.v_integrated_base_pos, record.rear_attraction, record.forward_attraction};
    for (int i = 0; i < 9; ++i) {
      // Point i holds the numbers at places 2i and 2i + 1. With first = 3 and i = 2 that is (7,
      // 8), so two swapped fields or a shifted read cannot go unnoticed.
      EXPECT_EQ(points[i], TPoint(c.first + 2 * i, c.first + 2 * i + 1)) << "point " << i;
    }
    EXPECT_EQ(record.behind_ball, c.behind);
    EXPECT_FLOAT_EQ(record.min_x, c.min_x);
    EXPECT_FLOAT_EQ(record.max_x, c.max_x);
    // The by-kind accessors read the same record.
    EXPECT_EQ(config.base_pos(c.kind), record.base_pos);
    EXPECT_EQ(config.v_integrated_base_pos(c.kind), record.v_integrated_base_pos);
    EXPECT_EQ(config.behind_ball(c.kind), c.behind);
    EXPECT_FLOAT_EQ(config.max_x(c.kind), c.max_x);
    // The cast picks the overload that looks up by kind; a plain int would be taken as a formation
    // slot. A negative value means there is no second kind to check.
    if (c.untouched >= 0) expect_default_post(config.post(static_cast<Player_Post>(c.untouched)));
  }
}

// A line that cannot be read must end the process rather than leave a half-filled record. The
// messages quote the offending line between bars, including its line end, which is why some
// patterns have a newline before the closing bar.
TEST(Form_Posts, MalformedLinesStopWithTheirMessage) {
  // In this style the child process runs the test anew up to the death statement, so the fixture
  // is written a second time. That works because the folder's name depends on the test alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::string text;
    // A regular expression searched for in the output. "[|]" and "[{]" are one-character classes
    // that make these signs literal; "^" and "$" are used where nothing else may be printed.
    const char* message;
  };
  const std::string full = post_line("striker", 1, "0", "-30", "10");
  // The last blank stands before max_x, so cutting there removes " 10" and the line end. Twenty
  // numbers remain, one short, and the line end is put back.
  const std::string twenty_numbers = full.substr(0, full.rfind(' ')) + "\n";
  const Case cases[] = {
      {"fewer than 21 numbers", "# ok\n" + twenty_numbers, "^loading post file\\.\\.\\.\nIllegal getfloat\\.\\.\\.Aborting\\.\\.\\.\\.\n$"},
      {"fewer than 21 numbers, blanks at the end", chomp(twenty_numbers) + "   \n",
       "Illegal getfloat\\.\\.\\.Aborting\\.\\.\\.\\."},
      {"leading blank", " " + post_line("striker", 1, "0", "-30", "10"), "Illegal line:Aborting:[|] striker 1 2 3"},
      {"unknown keyword", post_line("goalie", 1, "0", "-30", "10"), "Illegal line:Aborting:[|]goalie 1 2"},
      {"keyword run into letters", post_line("sweeperx", 1, "0", "-30", "10"), "Illegal line:Aborting:[|]sweeperx"},
      {"keyword at the line end", "sweeper\n", "Illegal line:Aborting:[|]sweeper\n[|]"},
      {"a line of blanks", "   \n", "Illegal line:Aborting:[|]   \n[|]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture_Dir dir;
    std::string posts = dir.write("posts.conf", c.text);
    std::string formation = dir.path("none.rf");
    // Passes only if the child ends with a failing status and its standard error matches. The
    // redirection must therefore come before the constructor, which does the loading and prints
    // the message.
    EXPECT_DEATH(
        {
          stdout_to_stderr();
          TForm_Config config(posts.c_str(), formation.c_str());
        },
        c.message);
  }
}

// ---------------------------------------------------------------- formation file

struct Formation_Case {
  const char* name;
  std::string text;
  // How many formations must be loaded, which can be fewer than the text holds: eight blocks give
  // 7.
  int count;
  int index;  // the formation checked
  const char* formation_name;
  int slot;   // the slot checked
  Player_Post kind;
  // 0 for the word free, 1 for restricted.
  int mode;
  // Searched for as a plain substring, not as a pattern.
  const char* notice;  // expected in the loader's output, or ""
};

// Puts the line under test in slot 0 and fills slots 1 to 9 with left_wing free, so the block has
// its ten lines and any stop is caused by that one line. The caller supplies the line end. The
// header "@f\n{\n" is five characters long, which the case with the name 433 relies on when it
// cuts it off with substr(5).
std::string with_mode_line(const char* line) {
  std::string text = "@f\n{\n";
  text += line;
  for (int i = 1; i < 10; ++i) text += "left_wing free\n";
  return text + "}\n";
}

// Each case checks one slot of one formation in detail and that the other slots were filled as
// well. The long name has 26 letters and keeps the 19 from a to s.
TEST(Form_Formations, ReadsBlocksIntoTheFormationTable) {
  // Three post lines come before the brace and must still take slots 0 to 2; the seven after it
  // take 3 to 9. Two cases look at slots 2 and 3, the two sides of the brace. The words behind the
  // brace would be an invalid post line if they were read.
  std::string brace_late = "@late\n";
  for (int i = 0; i < 3; ++i) brace_late += "right_wing restricted\n";
  brace_late += "{ anything here is ignored\n";
  for (int i = 0; i < 7; ++i) brace_late += "left_attack free\n";
  brace_late += "}\n";
  std::string eight;
  // Blocks f0 to f7. The table takes seven, so the last one kept is f6 at index 6 and f7 is
  // dropped with a notice.
  for (int i = 0; i < 8; ++i) eight += formation_block(("f" + std::to_string(i)).c_str(), four_four_two);
  // The comment is longer than the line buffer. Its remainder must be thrown away with it; read as
  // a line of its own, the x's would stop the loader as an invalid formation line.
  std::string long_comment = "@c\n{\n#" + std::string(700, 'x') + "\n";
  for (int i = 0; i < 10; ++i) long_comment += "striker free\n";
  long_comment += "}\n";
  // The carriage return must end up neither in the name nor in the mode word. Checking slot 9
  // shows that the ten lines were accepted.
  std::string crlf = "@crlf\r\n{\r\n";
  for (int i = 0; i < 10; ++i) crlf += "center_attack restricted\r\n";
  crlf += "}\r\n";

  const Formation_Case cases[] = {
      {"two formations", formation_block("442", four_four_two) + formation_block("352", three_five_two, "restricted"),
       2, 1, "352", 4, center_defense, 1, ""},
      {"lines between formations mean nothing",
       "text before\n# comment\n" + formation_block("442", four_four_two) + "stray } line\n{\n" +
           formation_block("352", three_five_two),
       2, 1, "352", 0, right_wing_defense, 0, ""},
      {"{ after some post lines", brace_late, 1, 0, "late", 2, right_wing, 1, ""},
      {"{ after some post lines, a slot after it", brace_late, 1, 0, "late", 3, left_attack, 0, ""},
      {"leading blanks, several blanks before restricted", with_mode_line("   striker      restricted\n"), 1, 0,
       "f", 0, striker, 1, ""},
      {"sweeper_back is never taken for sweeper", with_mode_line("sweeper_back free\n"), 1, 0, "f", 0,
       sweeper_back, 0, ""},
      {"whatever follows the mode word is ignored", with_mode_line("sweeper restricted) and more\n"), 1, 0, "f",
       0, sweeper, 1, ""},
      {"name after blanks, up to a parenthesis", "@   433)x\n{\n" + with_mode_line("striker free\n").substr(5), 1,
       0, "433", 0, striker, 0, ""},
      {"the same kind in several slots", with_mode_line("left_wing restricted\n"), 1, 0, "f", 9, left_wing, 0, ""},
      {"more than 7 formations: the extra ones are ignored", eight, 7, 6, "f6", 0, right_defense_back, 0,
       "Too many formations: only the first 7 are loaded"},
      {"a name longer than 19 characters is cut",
       formation_block("abcdefghijklmnopqrstuvwxyz", four_four_two), 1, 0, "abcdefghijklmnopqrs", 0,
       right_defense_back, 0, "Formation name cut to 19 characters: abcdefghijklmnopqrs\n"},
      {"a comment longer than 499 characters in a block", long_comment, 1, 0, "c", 9, striker, 0, ""},
      {"carriage return line ends", crlf, 1, 0, "crlf", 9, center_attack, 1, ""},
  };
  for (const Formation_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture_Dir dir;
    std::string posts = dir.path("none.conf");
    std::string formation = dir.write("formation.rf", c.text);
    // Capture starts right before the constructor and is closed right after it: gtest allows one
    // capture of a stream at a time, so it must end before the next case begins.
    testing::internal::CaptureStdout();
    TForm_Config config(posts.c_str(), formation.c_str());
    std::string output = testing::internal::GetCapturedStdout();
    // An assertion that leaves the test, because the index used next is only meaningful when the
    // expected number of formations was loaded.
    ASSERT_EQ(config.formation_count, c.count);
    const TFormation& read = config.formations[c.index];
    EXPECT_STREQ(read.name, c.formation_name);
    EXPECT_EQ(read.player_post(c.slot), c.kind);
    EXPECT_EQ(read.player_mode(c.slot), c.mode);
    // Compares addresses: a slot points at the config's own record of that kind, so several slots
    // of the same kind share one record.
    EXPECT_EQ(read.post_pointers[c.slot], config.post_pointer(c.kind));
    EXPECT_EQ(read.post_pointers[c.slot]->post, c.kind);
    for (int slot = 0; slot < formation_slots; ++slot) EXPECT_NE(read.post_pointers[slot], nullptr) << slot;
    EXPECT_NE(output.find(c.notice), std::string::npos) << output;
  }
}

// Covers the ways a block can be refused: a wrong number of lines, a missing brace or name, a bad
// keyword, a bad mode. Two messages differ by a single blank: "line|" reports the keyword, "line
// |" the mode word, so the patterns must keep that blank.
TEST(Form_Formations, MalformedBlocksStopWithTheirMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // A complete block comes first, so the short one has index 1 and the message must say (1) rather
  // than (0).
  std::string nine = formation_block("442", four_four_two) + "@short\n{\n";
  for (int i = 0; i < 9; ++i) nine += "striker free\n";
  nine += "}\n";
  std::string eleven = "@long\n{\n";
  for (int i = 0; i < 11; ++i) eleven += "striker free\n";
  eleven += "}\n";
  // The eleventh line is no post line at all, yet the count message is expected: the number of
  // lines is checked before the line is parsed.
  std::string eleven_bad = "@long\n{\n";
  for (int i = 0; i < 10; ++i) eleven_bad += "striker free\n";
  eleven_bad += "not a post line\n}\n";
  // Ten valid lines, so that the missing opening brace is the only thing to complain about when
  // the block closes.
  std::string unopened = "@open\n";
  for (int i = 0; i < 10; ++i) unopened += "striker free\n";
  unopened += "}\n";
  const Case cases[] = {
      {"nine post lines name the formation's index", nine, "Must have 10 posts in each formation\\(1\\)\\.\n$"},
      {"an eleventh post line", eleven, "Must have 10 posts in each formation\\(0\\)\\.\n$"},
      {"an eleventh line of any kind", eleven_bad, "Must have 10 posts in each formation\\(0\\)\\.\n$"},
      // Stopped at the eleventh line itself, before its slot is written.
      {"an eleventh post line, the file ending there", eleven.substr(0, eleven.size() - 2),
       "Must have 10 posts in each formation\\(0\\)\\.\n$"},
      {"} without {", unopened, "Block closed without opening [{]\n$"},
      {"no name", "@\n{\n}\n", "No name for formation\\.\n$"},
      {"only blanks for a name", "@    \n{\n}\n", "No name for formation\\.\n$"},
      {"no keyword", with_mode_line("goalie free\n"), "Invalid formation line[|]goalie free\n[|]\n$"},
      {"keyword run into letters", with_mode_line("strikerx free\n"), "Invalid formation line[|]strikerx free\n[|]"},
      {"keyword at the line end", with_mode_line("striker\n"), "Invalid formation line[|]striker\n[|]"},
      {"leading blanks before the brace", with_mode_line("  {\n"), "Invalid formation line[|]  [{]\n[|]"},
      {"unknown mode word", with_mode_line("striker  loose\n"), "Invalid formation line [|]striker  loose\n[|]"},
      {"no mode word", with_mode_line("striker   \n"), "Invalid formation line [|]striker   \n[|]"},
      {"a mode word run into letters", with_mode_line("striker freely\n"), "Invalid formation line [|]striker freely"},
      {"a very long mode word", with_mode_line(("striker restricted" + std::string(30, 'x') + "\n").c_str()),
       "Invalid formation line [|]striker restrictedxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture_Dir dir;
    std::string posts = dir.path("none.conf");
    std::string formation = dir.write("formation.rf", c.text);
    EXPECT_DEATH(
        {
          stdout_to_stderr();
          TForm_Config config(posts.c_str(), formation.c_str());
        },
        c.message);
  }
}

// A comment sign at the start of a line wins over the "@" behind it; otherwise "#@442" would begin
// a formation and the count would be 1.
TEST(Form_Formations, CommentsAndBlanksOnlyLoadNothingAndPrintOnlyTheLoadingLine) {
  Fixture_Dir dir;
  TForm_Config config(dir.path("none.conf").c_str(), dir.write("formation.rf", "# one\n\n#@442\n\n").c_str());
  EXPECT_EQ(config.formation_count, 0);
  testing::internal::CaptureStdout();
  // The constructor has already loaded once. Loading again by hand keeps the posts loader's line
  // out of the captured text. The path strings given to the constructor were temporaries and are
  // gone by now, so this needs the config to hold the path text itself.
  config.load_formation_file();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading formation file...\n");
  EXPECT_EQ(config.formation_count, 0);
}

// A block counts as a formation from its header on, even if its closing brace never comes. Here
// slots 0 and 1 are read, and slots 2 to 9 keep null pointers that the accessors must check before
// use.
TEST(Form_Formations, FileEndingInsideABlockKeepsTheSlotsReadSoFar) {
  Fixture_Dir dir;
  std::string text = formation_block("442", four_four_two) + "@cut\n{\nstriker restricted\nsweeper free\n";
  TPositioning positioning(dir.path("none.conf").c_str(), dir.write("formation.rf", text).c_str());
  ASSERT_EQ(positioning.formation_count, 2);
  // Needed because the first formation is current after loading; without it slot 1 would be 442's
  // left_defense_back.
  ASSERT_TRUE(positioning.set_current_formation("cut"));
  EXPECT_EQ(positioning.get_current_formation().player_post(1), sweeper);
  EXPECT_EQ(positioning.post(1).post, sweeper);
  // The slots never read answer as slots outside the formation.
  EXPECT_EQ(positioning.get_current_formation().post_pointers[2], nullptr);
  EXPECT_EQ(positioning.base_pos(2), TPoint(0, 0));
  EXPECT_FLOAT_EQ(positioning.min_x(2), -50);
  EXPECT_EQ(positioning.get_position(2, TPoint(1, 1)), TPoint(-50, 0));
  EXPECT_EQ(positioning.calc_position_by_attraction(9, TPoint(1, 1)), TPoint(0, 52));
  // The stored kind alone cannot tell an empty slot from a filled one, so membership has to depend
  // on the slot having a record.
  EXPECT_FALSE(positioning.is_post(center_defense));  // the kind an empty slot holds
  EXPECT_TRUE(positioning.is_post(striker));
}

// A missing file is no error that stops the program: the message is printed, the post table keeps
// its defaults and the formation table stays empty.
TEST(Form_Files, MissingFilesAreReportedAndLeaveDefaults) {
  Fixture_Dir dir;
  std::string posts = dir.path("none.conf");
  std::string formation = dir.path("none.rf");
  testing::internal::CaptureStdout();
  TPositioning positioning(posts.c_str(), formation.c_str());
  // Compared as a whole, which also fixes the order: posts first, then formations.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "loading post file...\n\ncan't open configuration file : " + posts +
                "\nloading formation file...\n\ncan't open configuration file : " + formation + "\n");
  EXPECT_EQ(positioning.formation_count, 0);
  EXPECT_FALSE(positioning.has_formation());
  for (int i = 0; i < post_kind_count; ++i) {
    expect_default_post(positioning.posts[i]);
  }
  // No formation: every slot answers as one outside 0 to 9.
  EXPECT_STREQ(positioning.get_current_formation().name, "");
  EXPECT_FALSE(positioning.set_current_formation(""));
  // Both ends and the middle of the valid slot range.
  for (int slot : {0, 5, 9}) {
    EXPECT_EQ(positioning.base_pos(slot), TPoint(0, 0));
    EXPECT_FALSE(positioning.behind_ball(slot));
    // Not read from the striker record that post(slot) returns below, whose own bound is -52.5.
    EXPECT_FLOAT_EQ(positioning.min_x(slot), -50);
    EXPECT_FLOAT_EQ(positioning.max_x(slot), 50);
    EXPECT_EQ(positioning.post(slot).post, striker);  // the table's first record
    EXPECT_EQ(positioning.get_current_base(slot), TPoint(0, 0));
    EXPECT_EQ(positioning.calc_position_by_attraction(slot, TPoint(3, 4)), TPoint(0, 52));
    EXPECT_EQ(positioning.get_position(slot, TPoint(3, 4)), TPoint(-50, 0));
    // Without a record nothing is clamped: 70 comes back unchanged although max_x answers 50 for
    // the same slot.
    EXPECT_FLOAT_EQ(positioning.limit_min_max(slot, 70), 70);
  }
  for (int kind = 0; kind < post_kind_count; ++kind) EXPECT_FALSE(positioning.is_post(static_cast<Player_Post>(kind)));
}

// ---------------------------------------------------------------- accessors

TEST(Form_Accessors, CurrentFormationByName) {
  Fixture_Dir dir;
  std::string text = formation_block("442", four_four_two) + formation_block("352", three_five_two) +
                     formation_block("442", three_five_two);
  TForm_Config config(dir.path("none.conf").c_str(), dir.write("formation.rf", text).c_str());
  ASSERT_EQ(config.formation_count, 3);
  EXPECT_EQ(config.current_formation_index, 0);
  EXPECT_FALSE(config.set_current_formation("433"));
  // "44" is the beginning of "442"; names must match in full.
  EXPECT_FALSE(config.set_current_formation("44"));
  EXPECT_FALSE(config.set_current_formation(nullptr));
  EXPECT_EQ(config.current_formation_index, 0);
  EXPECT_TRUE(config.set_current_formation("352"));
  EXPECT_EQ(config.current_formation_index, 1);
  EXPECT_STREQ(config.get_current_formation().name, "352");
  // Repeated while index 1 is current: a failed lookup that reset the choice to 0 would be missed
  // if tried only at the start.
  EXPECT_FALSE(config.set_current_formation("433"));
  EXPECT_EQ(config.current_formation_index, 1);
  EXPECT_TRUE(config.set_current_formation("442"));  // the first of that name
  EXPECT_EQ(config.current_formation_index, 0);
}

// Reads the slots of a loaded formation, then slots outside it. Every line is restricted, so mode
// 1 at slot 9 cannot be confused with the 0 answered out of range.
TEST(Form_Accessors, BySlotReadsTheCurrentFormationAndAnswersOutOfRange) {
  Fixture_Dir dir;
  // In 442 these kinds are slot 0 and slot 8. Slot 0 gets values unlike the out-of-range answers
  // (true, -47 and 5 against false, -50 and 50), which shows below that a bad slot does not simply
  // read slot 0.
  std::string posts = post_line("right_defense_back", 1, "1", "-47", "5") + post_line("left_attack", 40, "0", "-15", "47");
  TForm_Config config(dir.write("posts.conf", posts).c_str(),
                      dir.write("formation.rf", formation_block("442", four_four_two, "restricted")).c_str());
  TFormation formation = config.get_current_formation();
  EXPECT_EQ(formation.player_post(0), right_defense_back);
  EXPECT_EQ(formation.player_mode(9), 1);
  EXPECT_EQ(formation.player_post(10), static_cast<Player_Post>(0));
  EXPECT_EQ(formation.player_post(-1), static_cast<Player_Post>(0));
  EXPECT_EQ(formation.player_mode(-1), 0);
  EXPECT_EQ(formation.player_mode(10), 0);

  EXPECT_EQ(config.post(8).post, left_attack);
  // The left_attack line starts at 40, so point k is (40 + 2k, 41 + 2k); the seventh, k = 6, is
  // (52, 53).
  EXPECT_EQ(config.base_pos(8), TPoint(40, 41));
  EXPECT_EQ(config.expanded_base_pos(8), TPoint(42, 43));
  EXPECT_EQ(config.h_expanded_base_pos(8), TPoint(44, 45));
  EXPECT_EQ(config.v_expanded_base_pos(8), TPoint(46, 47));
  EXPECT_EQ(config.integrated_base_pos(8), TPoint(48, 49));
  EXPECT_EQ(config.h_integrated_base_pos(8), TPoint(50, 51));
  EXPECT_EQ(config.v_integrated_base_pos(8), TPoint(52, 53));
  EXPECT_TRUE(config.behind_ball(0));
  EXPECT_FLOAT_EQ(config.min_x(0), -47);
  EXPECT_FLOAT_EQ(config.max_x(8), 47);
  // The neighbours of the valid range and the extremes of int, where computing with the slot
  // before checking it could overflow.
  for (int slot : {-1, 10, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(slot);
    // Here post differs from the accessors after it: it falls back on an existing record, while
    // they answer fixed values.
    EXPECT_EQ(config.post(slot).post, right_defense_back);  // the record of slot 0
    EXPECT_EQ(config.base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.expanded_base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.h_expanded_base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.v_expanded_base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.integrated_base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.h_integrated_base_pos(slot), TPoint(0, 0));
    EXPECT_EQ(config.v_integrated_base_pos(slot), TPoint(0, 0));
    EXPECT_FALSE(config.behind_ball(slot));
    EXPECT_FLOAT_EQ(config.min_x(slot), -50);
    EXPECT_FLOAT_EQ(config.max_x(slot), 50);
  }
}

// The table is built without any file, so both paths may be missing here.
TEST(Form_Accessors, PostTableOrderAndKindLookups) {
  Fixture_Dir dir;
  TForm_Config config(dir.path("none.conf").c_str(), dir.path("none.rf").c_str());
  // The order of the records in the table, which callers that index posts directly depend on. The
  // first entry, striker, is also the fallback for a value that is no kind.
  const Player_Post order[post_kind_count] = {
      striker,            center_attack,      right_attack,       left_attack,       right_wing_attack,
      left_wing_attack,   center_midfield,    right_midfield,     left_midfield,     defensive_midfield,
      attacking_midfield, right_wing,         left_wing,          center_defense,    right_defense,
      left_defense,       right_defense_back, left_defense_back,  right_wing_defense, left_wing_defense,
      sweeper,            sweeper_back};
  for (int i = 0; i < post_kind_count; ++i) {
    EXPECT_EQ(config.posts[i].post, order[i]) << i;
    EXPECT_STREQ(config.posts[i].name, post_kind_name(order[i])) << i;
    EXPECT_EQ(config.post_pointer(order[i]), &config.posts[i]) << i;
  }
  // A value that is no kind falls back on the first slot.
  EXPECT_EQ(config.post_pointer(static_cast<Player_Post>(22)), &config.posts[0]);
  EXPECT_EQ(config.post(static_cast<Player_Post>(-1)).post, striker);

  const struct {
    int kind;
    int task;
  } tasks[] = {{0, 0}, {8, 0}, {9, 1}, {15, 1}, {16, 2}, {21, 2}, {-1, -1}, {22, -1}};
  for (const auto& t : tasks) EXPECT_EQ(config.general_task(static_cast<Player_Post>(t.kind)), t.task) << t.kind;
}

// ---------------------------------------------------------------- scanning helpers

TEST(Form_Scan, GetFloatReadsOneNumberAndStepsOverItsDelimiter) {
  const struct {
    const char* text;
    bool skip;
    float value;
    const char* rest;
  } cases[] = {
      {"1.5 2", true, 1.5f, "2"},
      {"1.5    2", true, 1.5f, "2"},
      {"-3.25,  4", true, -3.25f, "4"},
      {"0.5)0.3", true, 0.5f, "0.3"},
      {"7", true, 7.0f, ""},
      {"-3\n", true, -3.0f, "\n"},  // never past the line end
      {"1.5 2", false, 1.5f, "2"},  // blanks are skipped either way
      {"1.5,2", false, 1.5f, ",2"},
      {"abc 1", true, 0.0f, "1"},
      {"12abc 1", true, 12.0f, "1"},
      {", 1", true, 0.0f, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The helpers move a char pointer through the text, so they get a writable copy rather than
    // the literal.
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.text);
    char* cursor = line;
    EXPECT_FLOAT_EQ(TForm_Config::get_float(&cursor, c.skip), c.value);
    EXPECT_STREQ(cursor, c.rest);
  }
}

// This stop is what ends a posts line with too few numbers. An empty text and both kinds of line
// end count as the end of the line.
TEST(Form_Scan, GetFloatAtTheLineEndStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* text : {"", "\n", "\r\n"}) {
    SCOPED_TRACE(text);
    EXPECT_DEATH(
        {
          stdout_to_stderr();
          char line[8];
          std::snprintf(line, sizeof line, "%s", text);
          char* cursor = line;
          TForm_Config::get_float(&cursor, true);
        },
        "^Illegal getfloat\\.\\.\\.Aborting\\.\\.\\.\\.\n$");
  }
}

// Unlike get_float, get_integer steps over a line end ("5\n" leaves nothing) and without skip
// leaves the blanks in place. Numbers too large for an int are held at INT_MAX or INT_MIN.
TEST(Form_Scan, GetIntegerGetStringAndPassSpaces) {
  const struct {
    const char* text;
    bool skip;
    int value;
    const char* rest;
  } integers[] = {
      {"12 34", true, 12, "34"},  {"12    34", true, 12, "34"}, {"12}x", true, 12, "x"},
      {"-7)", true, -7, ""},       {"12 34", false, 12, " 34"},  {"5\n", true, 5, ""},
      {"99999999999", true, INT_MAX, ""}, {"-99999999999", true, INT_MIN, ""}, {"x", true, 0, ""},
  };
  for (const auto& c : integers) {
    SCOPED_TRACE(c.text);
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.text);
    char* cursor = line;
    EXPECT_EQ(TForm_Config::get_integer(&cursor, c.skip), c.value);
    EXPECT_STREQ(cursor, c.rest);
  }

  const struct {
    const char* text;
    int size;
    const char* out;
    // The length of the word in the text, not of the copy: for "abcdefghij" and a size of 5 it is
    // 10 while four letters and the terminator are stored. A result of size or more thus tells the
    // caller that the word was cut.
    int length;
    const char* rest;
  } strings[] = {
      {"  free rest", 20, "free", 4, " rest"},
      {"442)x", 20, "442", 3, ")x"},
      {"restricted\n", 20, "restricted", 10, "\n"},
      {"abcdefghij", 5, "abcd", 10, ""},  // cut to the buffer, the whole word consumed
      {"   ", 20, "", 0, ""},
  };
  for (const auto& c : strings) {
    SCOPED_TRACE(c.text);
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.text);
    char* cursor = line;
    char out[20];
    // Filled with a known sign so that a write behind the stated size becomes visible.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(TForm_Config::get_string(&cursor, out, c.size), c.length);
    EXPECT_STREQ(out, c.out);
    EXPECT_STREQ(cursor, c.rest);
    // With a size of 20, out[c.size] would itself lie outside the array.
    if (c.size < 20) {
      EXPECT_EQ(out[c.size], '#');  // nothing written past the buffer
    }
  }

  char line[] = "  \tx";
  char* cursor = line;
  TForm_Config::pass_spaces(&cursor);
  EXPECT_STREQ(cursor, "\tx");  // blanks are spaces only
}

}  // namespace
