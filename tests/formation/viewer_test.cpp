// Tests of the formation viewer: it runs on the sample data from the
// repository root, prints the library's positions and writes an SVG picture.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "formation/formation.h"

using namespace Coach_Formation;

namespace {

struct Viewer_Run {
  int status;  // exit status, or -1 if it did not end normally
  std::string out;
  std::string err;
};

// A file that can't be opened gives an empty string, so a missing output shows up as a failed text
// check.
std::string read_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs the viewer in the repository root; gives up after 30 seconds.
Viewer_Run run_viewer(const Fixture_Dir& dir, const std::vector<std::string>& arguments) {
  std::string out_path = dir.path("stdout.txt");
  std::string err_path = dir.path("stderr.txt");
  pid_t pid = fork();
  // The child leaves through _exit, not exit, so it doesn't flush buffers copied from the test
  // program or run its exit handlers.
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before chdir, so their paths are resolved from the directory the
    // test runs in.
    if (out < 0 || err < 0 || chdir(COACH_SOURCE_DIR) != 0) _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(FORMATION_VIEWER));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer. The strings themselves belong to
    // the caller and outlive the call.
    argv.push_back(nullptr);
    execv(FORMATION_VIEWER, argv.data());
    // Reached only if execv failed, since on success it doesn't return.
    _exit(127);
  }
  Viewer_Run run{-1, "", ""};
  if (pid < 0) return run;
  int status = 0;
  pid_t done = 0;
  // waitpid gives 0 while the viewer is running, so the loop polls up to 3000 times at 10
  // milliseconds each.
  for (int i = 0; i < 3000 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After the kill a blocking waitpid collects the child, so no zombie is left. The status stays
  // -1, as it does when a signal ended the viewer.
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  // Read only after the child has ended, when its output is complete. After a timeout this still
  // returns what was printed so far.
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(Viewer, PrintsTheLibrarysPositionsAndWritesAPicture) {
  Fixture_Dir dir;
  std::string svg = dir.path("442.svg");
  Viewer_Run run = run_viewer(dir, {"442", "h_expanded", "10", "-5", "--svg", svg});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("formation 442, team mode h_expanded (6), ball (10.0, -5.0)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("picture written to " + svg), std::string::npos);

  // Each slot's row holds the library's target position.
  TPositioning positioning((std::string(COACH_SOURCE_DIR) + "/data/posts.conf").c_str(),
                           (std::string(COACH_SOURCE_DIR) + "/data/formation.rf").c_str());
  // The mode isn't set here because a new object starts in h_expanded, the mode given to the
  // viewer above.
  ASSERT_TRUE(positioning.set_current_formation("442"));
  for (int slot = 0; slot < formation_slots; ++slot) {
    TPoint target = positioning.get_position(slot, TPoint(10, -5));
    char row[128];
    // These widths must match the viewer's table. The kind name is padded or cut to 19 characters,
    // so long names still match.
    std::snprintf(row, sizeof row, "%4d %6d %-19.19s", slot, slot + 2,
                  post_kind_name(positioning.get_current_formation().player_post(slot)));
    size_t at = run.out.find(row);
    ASSERT_NE(at, std::string::npos) << row << "\n" << run.out;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%9.1f %8.1f\n", target.x, target.y);
    // Takes the end of the row, including its newline. The expected text is normally 9 + 1 + 8 + 1
    // = 19 characters, so with the newline at index 80 the slice runs from 62 to 80.
    EXPECT_EQ(run.out.substr(run.out.find('\n', at) - std::string(numbers).size() + 1, std::string(numbers).size()),
              numbers)
        << "slot " << slot;
  }

  std::string picture = read_file(svg);
  // rfind with position 0 can match only at the very start, so nothing may come before the XML
  // declaration.
  EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
  EXPECT_NE(picture.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(picture.find("width=\"105.00\" height=\"68.00\""), std::string::npos);  // the pitch to scale
  EXPECT_EQ(count(picture, "r=\"1.3\""), 10u);  // ten players
  EXPECT_NE(picture.find(">ball</text>"), std::string::npos);
  EXPECT_NE(picture.find("right_defense_back"), std::string::npos);
  EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
}

// The exit status separates two kinds of failure: 2 for a command line that can't be understood, 1
// for a well-formed request that can't be met, such as an unknown formation or an unwritable
// picture.
TEST(Viewer, ModeByNumberAndBadInvocations) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* in_output;
  } cases[] = {
      {"mode by number", {"352", "1", "-40", "-20"}, 0, "team mode integrated (1)"},
      {"list", {"--list"}, 0, "433\n"},
      {"unknown formation", {"4231", "base", "0", "0"}, 1, "no formation named 4231; loaded: 442 433 352"},
      {"unknown mode", {"442", "wide", "0", "0"}, 2, "unknown team mode: wide"},
      {"mode 7", {"442", "7", "0", "0"}, 2, "unknown team mode: 7"},
      {"ball not a number", {"442", "base", "x", "0"}, 2, "the ball position must be two numbers"},
      {"missing arguments", {"442", "base"}, 2, "usage:"},
      {"--svg without a file", {"442", "base", "0", "0", "--svg"}, 2, "usage:"},
      {"picture that cannot be written", {"442", "base", "0", "0", "--svg", "/nonexistent/dir/x.svg"}, 1,
       "cannot write /nonexistent/dir/x.svg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture_Dir dir;
    Viewer_Run run = run_viewer(dir, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Both streams are joined because the table doesn't say which one a message belongs to.
    EXPECT_NE((run.out + run.err).find(c.in_output), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
