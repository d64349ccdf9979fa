// Tests of replay files: the parameters before the first view, the steps
// cut at "(think)" (or at each view without any), the replies left out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "practice_server/replay.h"

namespace practice {
namespace {

// Turns replay text into lines, builds or loads a Replay_File from them, and checks where its
// steps begin and end. Two tests build straight from parsed lines through this helper; the other
// two go through a temporary file, one written by Recorder and one by hand. A line that fails to
// parse is reported here but still added, so the later checks run too.
std::vector<Replay_Line> lines_of(const std::vector<std::string>& texts) {
  std::vector<Replay_Line> out;
  for (const std::string& t : texts) {
    Replay_Line l;
    std::string error;
    EXPECT_TRUE(parse_replay_line(t, &l, &error)) << t;
    out.push_back(l);
  }
  return out;
}

TEST(ReplayFile, StepsEndAtThink) {
  Replay_File file;
  // A step takes the time of its first kept message. The reply at 40 is dropped, so the first step
  // starts at 50 with the view, and the second at 70 with the referee's message, before its view
  // at 80.
  file.build(lines_of({"10\t(init l ok)", "20\t(server_param (a 1))", "30\t(player_param (b 2))",
                       "40\t(ok eye on)", "50\t(see_global 0 ((b) 0 0 0 0))", "60\t(think)",
                       "70\t(hear 0 referee kick_off_l)", "80\t(see_global 1 ((b) 1 0 0 0))",
                       "90\t(hear 1 (p \"Opponent\" 6) \"x\")", "95\t(ok say)", "100\t(think)"}));
  EXPECT_EQ(file.preamble(), (std::vector<std::string>{"(server_param (a 1))", "(player_param (b 2))"}));
  ASSERT_EQ(file.steps().size(), 2u);
  EXPECT_EQ(file.steps()[0].messages, std::vector<std::string>{"(see_global 0 ((b) 0 0 0 0))"});
  EXPECT_TRUE(file.steps()[0].think);
  EXPECT_EQ(file.steps()[0].time_us, 50);
  EXPECT_EQ(file.steps()[1].messages,
            (std::vector<std::string>{"(hear 0 referee kick_off_l)", "(see_global 1 ((b) 1 0 0 0))",
                                      "(hear 1 (p \"Opponent\" 6) \"x\")"}));
  EXPECT_TRUE(file.steps()[1].think);
  EXPECT_EQ(file.steps()[1].time_us, 70);
}

TEST(ReplayFile, WithoutThinkEachViewEndsAStep) {
  Replay_File file;
  file.build(lines_of({"(see_global 0 ((b) 0 0 0 0))", "(hear 0 referee kick_off_l)", "(see_global 1 ((b) 1 0 0 0))",
                       "(hear 1 referee play_on)"}));
  EXPECT_TRUE(file.preamble().empty());
  // Two views give three steps: view 0 alone, the kick-off message together with view 1, and the
  // message left over after the last view.
  ASSERT_EQ(file.steps().size(), 3u);
  EXPECT_EQ(file.steps()[1].messages.size(), 2u);
  EXPECT_FALSE(file.steps()[1].think);
  EXPECT_FALSE(file.steps()[1].has_time);
  EXPECT_EQ(file.steps()[2].messages, std::vector<std::string>{"(hear 1 referee play_on)"});
}

TEST(ReplayFile, RecorderWritesWhatLoadReads) {
  char path[] = "/tmp/practice-replay-XXXXXX";
  // mkstemp replaces the X's in place, so path has to be a writable array and not a pointer to a
  // literal.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    // The inner block destroys the recorder before load reads the same file.
    Recorder r;
    std::string error;
    ASSERT_TRUE(r.open(path, &error)) << error;
    const std::string view = "(see_global 0 ((b) 0 0 0 0))";
    const std::string say = "(hear 0 (p \"Opponent\" 6) \"a\\b\tc\")";
    // The length is given because the text holds a zero byte, which would otherwise end the string
    // after two characters.
    const std::string odd("(x\0y\n)", 6);
    r.write(5, view.data(), view.size());
    r.write(6, say.data(), say.size());
    r.write(7, odd.data(), odd.size());
    r.write(8, "(think)", 7);
  }
  Replay_File file;
  std::string error;
  ASSERT_TRUE(file.load(path, &error)) << error;
  // The three messages share one step, since only the last line is "(think)", and that line is not
  // kept as a message.
  ASSERT_EQ(file.steps().size(), 1u);
  EXPECT_EQ(file.steps()[0].messages,
            (std::vector<std::string>{"(see_global 0 ((b) 0 0 0 0))", "(hear 0 (p \"Opponent\" 6) \"a\\b\tc\")",
                                      std::string("(x\0y\n)", 6)}));
  std::remove(path);
  EXPECT_FALSE(file.load("/nonexistent/replay.txt", &error));
  EXPECT_NE(error.find("/nonexistent/replay.txt"), std::string::npos);
}

TEST(ReplayFile, BadLineIsNamed) {
  char path[] = "/tmp/practice-replay-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // In the file the second line holds a backslash followed by q, which is no known escape, so the
  // error must contain ":2:". The array's closing zero byte is left out of the write.
  const char text[] = "(see_global 0 ((b) 0 0 0 0))\n(bad \\q escape)\n";
  ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  close(fd);
  Replay_File file;
  std::string error;
  EXPECT_FALSE(file.load(path, &error));
  EXPECT_NE(error.find(":2:"), std::string::npos) << error;
  std::remove(path);
}

}  // namespace
}  // namespace practice
