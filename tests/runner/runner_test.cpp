// coach --log under faults: writes that fail (a file size limit stands in
// for a full disk), result folders used again, inputs that are not there,
// a process limit, and stop signals to the runner.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "runner/result_folders.h"
#include "scripted_match.h"

namespace {

// How the runner is started: limits, and a user of its own (for the process
// limit, which counts every process of the user).
struct Start {
  rlim_t file_size = RLIM_INFINITY;
  rlim_t processes = RLIM_INFINITY;
  uid_t user = 0;  // 0: as the test
  rlim_t memory = RLIM_INFINITY;  // the address space
  rlim_t stack = RLIM_INFINITY;   // and each thread's stack with it
  std::string below = "";         // a working folder below dir, entered a folder at a time
  std::string binary = COACH_BINARY;
};

struct Runner {
  pid_t pid = -1;
  int err_fd = -1;
};

Runner start_runner(const std::string& dir, const std::vector<std::string>& args, const Start& how = Start()) {
  int err[2];
  if (pipe(err) != 0) return Runner();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (size_t at = 0; at < how.below.size();) {
      size_t end = how.below.find('/', at);
      if (end == std::string::npos) end = how.below.size();
      if (chdir(how.below.substr(at, end - at).c_str()) != 0) _exit(127);
      at = end + 1;
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(null);
    close(err[0]);
    close(err[1]);
    if (how.file_size != RLIM_INFINITY) {
      // The limit fails the writes beyond it, as a full disk does.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{how.file_size, how.file_size};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (how.user != 0) {
      if (setgroups(0, nullptr) != 0 || setgid(how.user) != 0 || setuid(how.user) != 0) _exit(126);
    }
    if (how.processes != RLIM_INFINITY) {
      // A sanitizer build's leak check needs a thread of its own at the
      // end of each process, which the limit may not leave it.
      const char* const options = std::getenv("ASAN_OPTIONS");
      const std::string asan = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
      const rlimit limit{how.processes, how.processes};
      setrlimit(RLIMIT_NPROC, &limit);
    }
    if (how.stack != RLIM_INFINITY) {
      const rlimit limit{how.stack, how.stack};
      setrlimit(RLIMIT_STACK, &limit);
    }
    if (how.memory != RLIM_INFINITY) {
      const rlimit limit{how.memory, how.memory};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(how.binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  return Runner{pid, err[0]};
}

struct Runner_Result {
  int status = -1;  // 128 + N when ended by signal N
  std::string err;
};

Runner_Result finish_runner(const Runner& runner) {
  Runner_Result run;
  char buffer[4096];
  for (ssize_t got; (got = read(runner.err_fd, buffer, sizeof buffer)) > 0;) run.err.append(buffer, got);
  close(runner.err_fd);
  int status = 0;
  waitpid(runner.pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

Runner_Result coach_log(const std::string& dir, const std::vector<std::string>& args, const Start& how = Start()) {
  return finish_runner(start_runner(dir, args, how));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The lines of text that contain part.
std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (contains(line, part)) found.push_back(line);
    start = end + 1;
  }
  return found;
}

class Log_Runner : public ::testing::Test {
 protected:
  ~Log_Runner() override { log_fixture::remove_dir(dir); }
  std::string dir = log_fixture::temp_dir();
  std::string match = log_fixture::scripted_match();
};

// A write that fails anywhere fails the match, with one line naming the
// log, every file that could not be written and why.
TEST_F(Log_Runner, FailedWritesFailTheMatchWithOneLineNamingTheFiles) {
  log_fixture::write_plain(dir, "m.rcg", match);
  struct Case {
    const char* what;
    const char* conf;
    std::vector<std::string> args;
    rlim_t limit;
    std::vector<std::string> files;
  } cases[] = {
      {"the truth", "", {"--truth", "--no-page"}, 8192, {"truth.csv"}},
      {"the export", "", {"--no-page"}, 3000, {"summary.json"}},
      {"the page", "", {}, 12000, {"match_report.html"}},
      {"the world dump", "world_dump on\n", {"--no-page"}, 3000, {"world.txt", "summary.json"}},
      {"the log texts", "save_log on\n", {"--no-page"}, 3000, {"/out/m/log:"}},
      {"nothing at all", "", {"--truth", "--no-page"}, 1,
       {"report.txt", "events.csv", "summary.json", "truth.csv", "coachlog"}},
  };
  for (const Case& c : cases) {
    log_fixture::write_plain(dir, "c.conf", c.conf);
    std::vector<std::string> args{"--log", "m.rcg", "--team", "Home", "-o", "out", "-file", "c.conf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Runner_Result run = coach_log(dir, args, Start{c.limit});
    EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
    const std::vector<std::string> said = lines_with(run.err, dir + "/m.rcg");
    ASSERT_EQ(said.size(), 1u) << c.what << ": " << run.err;
    EXPECT_EQ(said[0].rfind("coach: " + dir + "/m.rcg: cannot write " + dir + "/out/m/", 0), 0u) << said[0];
    for (const std::string& file : c.files) EXPECT_TRUE(contains(said[0], file)) << c.what << ": " << said[0];
    EXPECT_TRUE(contains(said[0], "File too large")) << said[0];
    EXPECT_TRUE(contains(run.err, "coach --log: 0 matches read, 1 failed")) << c.what << ": " << run.err;
  }
}

// A failed match's one line carries the settings' problems too, which a
// read match repeats in a warning line.
TEST_F(Log_Runner, AFailedMatchsLineCarriesTheSettingsProblems) {
  std::string damaged = match;
  damaged.replace(damaged.find("(show 5 "), 8, "(show x ");
  log_fixture::write_plain(dir, "d.rcg", damaged);
  log_fixture::write_plain(dir, "coach.conf", "statistics_mode exakt\n");
  const Runner_Result run = coach_log(dir, {"--log", "d.rcg", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> said = lines_with(run.err, dir + "/d.rcg");
  ASSERT_EQ(said.size(), 1u) << run.err;
  EXPECT_EQ(said[0], "coach: " + dir + "/d.rcg: line 13: malformed show: no cycle (settings: coach.conf: illegal line : "
                     "statistics_mode exakt (statistics_mode takes classic or exact))");
}

// A game log gets the exact estimator unless the settings or the command
// line choose one; the command line wins over the settings.
TEST_F(Log_Runner, StatisticsModeOfAReplay) {
  log_fixture::write_plain(dir, "m.rcg", match);
  struct Case {
    const char* conf;
    std::vector<std::string> args;
    bool exact;
  } cases[] = {
      {"", {}, true},
      {"", {"--statistics-mode", "classic"}, false},
      {"statistics_mode classic\n", {}, false},
      {"statistics_mode classic\n", {"--statistics-mode", "exact"}, true},
      {"statistics_mode exact\n", {"--statistics-mode", "classic"}, false},
  };
  for (const Case& c : cases) {
    log_fixture::write_plain(dir, "c.conf", c.conf);
    std::vector<std::string> args{"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page", "-file", "c.conf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Runner_Result run = coach_log(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string summary = log_fixture::read_file(dir + "/out/m/summary.json");
    EXPECT_EQ(contains(summary, "\"statistics_mode\": \"exact\""), c.exact) << c.conf << summary.substr(0, 200);
  }
  const Runner_Result bad = coach_log(dir, {"--log", "m.rcg", "--statistics-mode", "exakt"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(contains(bad.err, "coach: --statistics-mode takes classic or exact\nusage: coach --log")) << bad.err;
  EXPECT_FALSE(exists(dir + "/m"));
}

// Without --team or --side a log that does not name the configured team is
// read as the left team's coach, in one line; --team still insists.
TEST_F(Log_Runner, ALeagueLogNeedsNoTeam) {
  log_fixture::write_plain(dir, "m.rcg", match);
  const Runner_Result run = coach_log(dir, {"--log", "m.rcg", "-o", "out", "--no-page"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> said = lines_with(run.err, dir + "/m.rcg");
  ASSERT_EQ(said.size(), 1u) << run.err;
  EXPECT_EQ(said[0], "coach: " + dir + "/m.rcg: team Kolvado is not in this log: read as the coach of the left team, "
                     "Home (against Away)");
  const std::string summary = log_fixture::read_file(dir + "/out/m/summary.json");
  const size_t ours = summary.find("\"ours\"");
  const size_t theirs = summary.find("\"theirs\"");
  ASSERT_TRUE(ours != std::string::npos && theirs != std::string::npos) << summary;
  EXPECT_TRUE(contains(summary.substr(ours, theirs - ours), "\"name\": \"Home\",\n      \"side\": \"l\""));
  EXPECT_TRUE(contains(summary.substr(theirs), "\"name\": \"Away\",\n      \"side\": \"r\""));

  const Runner_Result named = coach_log(dir, {"--log", "m.rcg", "--team", "Kolvado", "-o", "out", "--no-page"});
  EXPECT_EQ(named.status, 1);
  EXPECT_TRUE(contains(named.err, "team Kolvado is not in this log (its teams: Home, Away)")) << named.err;
}

// Logs from folders and their subfolders, a damaged one and one that is
// not there: the index in the output folder has a row for each, saying
// which result folder holds it, or its error.
TEST_F(Log_Runner, TheIndexOfATournament) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs/day2'").c_str()), 0);
  log_fixture::write_plain(dir + "/logs", "a.rcg", match);
  log_fixture::write_gzip(dir + "/logs/day2", "a.rcg.gz", {match});
  std::string damaged = match;
  damaged.replace(damaged.find("(show 5 "), 8, "(show x ");
  log_fixture::write_plain(dir + "/logs/day2", "bad.rcg", damaged);
  ASSERT_EQ(symlink("..", (dir + "/logs/day2/back").c_str()), 0);  // read once all the same
  const Runner_Result run = coach_log(dir, {"--log", "logs", "gone.rcg", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "coach --log: 2 matches read, 2 failed")) << run.err;
  const std::vector<std::string> rows = lines_with(log_fixture::read_file(dir + "/out/index.csv"), "");
  ASSERT_EQ(rows.size(), 5u) << log_fixture::read_file(dir + "/out/index.csv");
  EXPECT_EQ(rows[1].rfind(dir + "/logs/a.rcg,a,,exact,600,Home,Away,1,0,1,1,100.0,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind(dir + "/logs/day2/a.rcg.gz,a-2,,exact,600,Home,Away,1,0,", 0), 0u) << rows[2];
  EXPECT_EQ(rows[3].rfind(dir + "/logs/day2/bad.rcg,bad,line 13: malformed show: no cycle,,", 0), 0u) << rows[3];
  EXPECT_EQ(rows[4].rfind(dir + "/gone.rcg,,the file does not exist,,", 0), 0u) << rows[4];
  EXPECT_EQ(log_fixture::read_file(dir + "/out/teams.csv"),
            lines_with(log_fixture::read_file(dir + "/out/teams.csv"), "team,")[0] + "\n" +
                "Away,2,0,0,2,0,2,2,2,100.0,0,0,0,0,0,0,0,0,0.0,0.0,0\nHome,2,2,0,0,2,0,2,2,100.0,0,2,2,0,0,0,0,0,100.0,100.0,0\n");
  const std::string page = log_fixture::read_file(dir + "/out/index.html");
  EXPECT_TRUE(contains(page, "<a href=\"a-2/\">a-2</a>")) << page.substr(0, 300);
  // The failed match's folder: no empty files, its reason.
  EXPECT_FALSE(exists(dir + "/out/bad/report.txt"));
  EXPECT_FALSE(exists(dir + "/out/bad/coachlog"));
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/bad/coach.err"), "malformed show"));
}

// Each match's result folder gets the roles of our team's players from
// where they played; a folder of logs also one file pooled over its
// matches, in the output folder under the team's name. A run of one file
// writes no pooled file; a run writes over or removes what an earlier one
// pooled.
TEST_F(Log_Runner, TheRolesFilesFromWhereThePlayersPlayed) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs'").c_str()), 0);
  log_fixture::write_plain(dir + "/logs", "a.rcg", match);
  log_fixture::write_gzip(dir + "/logs", "b.rcg.gz", {match});
  log_fixture::write_plain(dir, "one.rcg", match);
  // An earlier run's pooled file of another team: gone after this run.
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/out'").c_str()), 0);
  log_fixture::write_plain(dir + "/out", "roles_Other.conf", "role_2 forward\n");
  const Runner_Result run = coach_log(dir, {"--log", "logs", "--team", "Home", "-o", "out", "--no-page"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Home: goalie 1; 2 plays behind 3 (at -0.5 and -20 against 40).
  const std::string roles = "role_1 goalie\nrole_2 defender\nrole_3 forward\n";
  for (const char* folder : {"a", "b"}) {
    const std::string file = log_fixture::read_file(dir + "/out/" + folder + "/roles.conf");
    EXPECT_TRUE(contains(file, "# The roles of Home's players from where they played:\n")) << file;
    EXPECT_TRUE(contains(file, "cycles of 1 match (at most 9 cycles a player)")) << file;
    EXPECT_TRUE(contains(file, "# player 2: depth -9.2 width 0.0, 9 cycles\n")) << file;
    EXPECT_EQ(file.substr(file.find("role_")), roles) << file;
  }
  const std::string pooled = log_fixture::read_file(dir + "/out/roles_Home.conf");
  EXPECT_TRUE(contains(pooled, "cycles of 2 matches (at most 18 cycles a player)")) << pooled;
  EXPECT_TRUE(contains(pooled, "# player 2: depth -9.2 width 0.0, 18 cycles\n")) << pooled;
  EXPECT_EQ(pooled.substr(pooled.find("role_")), roles) << pooled;
  EXPECT_FALSE(exists(dir + "/out/roles_Other.conf"));
  EXPECT_FALSE(exists(dir + "/out/roles_Away.conf"));

  // The settings take the pooled file as it is.
  TConfig config;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(config.read_config_file((dir + "/out/roles_Home.conf").c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(config.config_problems.empty()) << config.config_problems_text();
  EXPECT_EQ(config.role_settings[2], role_defender);
  EXPECT_EQ(config.role_settings[3], role_forward);
  EXPECT_EQ(config.role_settings[4], TConfig::kNoRoleSetting);

  const Runner_Result single = coach_log(dir, {"--log", "one.rcg", "--team", "Home", "-o", "out2", "--no-page"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_TRUE(exists(dir + "/out2/one/roles.conf"));
  EXPECT_FALSE(exists(dir + "/out2/roles_Home.conf"));

  // A team's name from the log makes no path of its own.
  EXPECT_EQ(runner::pooled_roles_name("../x y"), "roles____x_y.conf");
  EXPECT_EQ(runner::pooled_roles_name("Helios-2_b"), "roles_Helios-2_b.conf");
}

// A result folder used again holds only what the latest run wrote there,
// whether that run read its log or failed on it.
TEST_F(Log_Runner, AResultFolderHoldsOnlyTheLatestRunsFiles) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/A' '" + dir + "/B'").c_str()), 0);
  log_fixture::write_plain(dir + "/A", "x.rcg", match);
  std::string damaged = match;
  damaged.replace(damaged.find("(show 5 "), 8, "(show x ");
  struct Case {
    const char* what;
    std::string second_log;
    int status;
    std::vector<std::string> present;
  } cases[] = {
      {"read", match, 0, {"report.txt", "coach.err", "coachlog", "events.csv", "summary.json"}},
      {"failed", damaged, 1, {"coach.err"}},  // and no empty files
  };
  const char* const managed[] = {"report.txt", "coach.err",  "coachlog",  "events.csv",
                                 "summary.json", "truth.csv", "world.txt", "log", "opponent_types.json",
                                 "our_types.json", "match_report.html", "our_types.json.partial",
                                 "events.csv.partial"};
  for (const Case& c : cases) {
    log_fixture::write_plain(dir, "first.conf", "world_dump on\nsave_log on\nidentify_types on\n");
    const Runner_Result first = coach_log(dir, {"--log", "A/x.rcg", "--team", "Home", "--truth", "-o", "R", "-file",
                                      "first.conf"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(exists(dir + "/R/x/truth.csv") && exists(dir + "/R/x/world.txt") && exists(dir + "/R/x/log"));
    ASSERT_TRUE(exists(dir + "/R/x/opponent_types.json") && exists(dir + "/R/x/match_report.html"));
    // What a live run or a run stopped mid-write leaves.
    for (const char* left : {"our_types.json", "our_types.json.partial", "events.csv.partial"})
      log_fixture::write_plain(dir + "/R/x", left, "{}\n");
    log_fixture::write_plain(dir + "/R/x", "notes.txt", "the user's own\n");
    log_fixture::write_plain(dir + "/B", "x.rcg", c.second_log);
    const Runner_Result second = coach_log(dir, {"--log", "B/x.rcg", "--team", "Home", "--no-page", "-o", "R"});
    EXPECT_EQ(second.status, c.status) << c.what << ": " << second.err;
    for (const char* name : managed) {
      const bool wanted = std::find(c.present.begin(), c.present.end(), name) != c.present.end();
      EXPECT_EQ(exists(dir + "/R/x/" + name), wanted) << c.what << ": " << name;
    }
    EXPECT_EQ(log_fixture::read_file(dir + "/R/x/notes.txt"), "the user's own\n") << c.what;
  }
}

// An input that is not there is said to be missing, and nothing is made
// for it: no result folder, and no output folder when it was the only one.
TEST_F(Log_Runner, AMissingInputIsSaidAndGetsNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
    std::vector<std::string> absent;
  } cases[] = {
      {{"--log", "missing.rcg", "--no-page"}, "missing.rcg: the file does not exist", {"missing"}},
      {{"--log", "missing", "--no-page"}, "missing: the file does not exist", {"missing"}},
      {{"--log", "gone.rcg.gz", "-o", "out", "--no-page"}, "gone.rcg.gz: the file does not exist", {"out", "gone"}},
  };
  for (const Case& c : cases) {
    const Runner_Result run = coach_log(dir, c.args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "coach: " + dir + "/" + c.said + "\n")) << run.err;
    EXPECT_FALSE(contains(run.err, "Is a directory")) << run.err;
    for (const std::string& name : c.absent) EXPECT_FALSE(exists(dir + "/" + name)) << name;
  }
  // Beside a log that is there: that one is read, the missing one failed.
  log_fixture::write_plain(dir, "m.rcg", match);
  const Runner_Result both = coach_log(dir, {"--log", "m.rcg", "gone.rcg", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(both.status, 1);
  EXPECT_TRUE(contains(both.err, "gone.rcg: the file does not exist")) << both.err;
  EXPECT_TRUE(contains(both.err, "coach --log: 1 match read, 1 failed")) << both.err;
  EXPECT_TRUE(exists(dir + "/out/m/summary.json"));
  EXPECT_FALSE(exists(dir + "/out/gone"));
}

// world_dump on writes the dump into the result folder; a log-named link in
// a folder that leads round in a loop is skipped with a line saying so.
TEST_F(Log_Runner, WorldDumpAndLinkLoopsAreNotSilent) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs'").c_str()), 0);
  log_fixture::write_plain(dir + "/logs", "m.rcg", match);
  ASSERT_EQ(symlink("loop.rcg", (dir + "/logs/loop.rcg").c_str()), 0);
  log_fixture::write_plain(dir, "w.conf", "world_dump on\n");
  const Runner_Result run = coach_log(dir, {"--log", "logs", "--team", "Home", "-o", "out", "--no-page", "-file", "w.conf"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "coach: skipped " + dir + "/logs/loop.rcg: Too many levels of symbolic links\n"))
      << run.err;
  EXPECT_FALSE(contains(run.err, "datacomp")) << run.err;
  const std::string dump = log_fixture::read_file(dir + "/out/m/world.txt");
  EXPECT_EQ(dump.compare(0, 4, "1 b "), 0) << dump.substr(0, 200);
  EXPECT_TRUE(contains(dump, " r2 10 0 ")) << dump.substr(0, 400);
}

// A user id with no process of its own here, so that the process limit
// counts only the runner's.
uid_t spare_user() { return static_cast<uid_t>(60000 + getpid() % 5000); }

bool user_can_run(uid_t user, const std::string& binary) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(1);
    _exit(access(binary.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy of the coach binary that another user can run: the build folder
// may sit under a home folder no other user can enter.
std::string reachable_copy_of_the_coach(const std::string& dir) {
  const std::string bin = dir + "/bin";
  const std::string copy = bin + "/coach";
  if (mkdir(bin.c_str(), 0755) != 0 || chmod(bin.c_str(), 0755) != 0) return "";
  std::ifstream in(COACH_BINARY, std::ios::binary);
  std::ofstream out(copy, std::ios::binary);
  out << in.rdbuf();
  out.close();
  if (!in || !out || chmod(copy.c_str(), 0755) != 0) return "";
  return copy;
}

// Under a process limit no match fails for want of a process or thread: it
// waits for another to end and is tried again; when none can start at all,
// one line says so and the exit status is 1.
TEST_F(Log_Runner, UnderAProcessLimitMatchesWaitTheirTurn) {
  if (geteuid() != 0) GTEST_SKIP() << "the process limit needs a user of its own: run as root";
  const uid_t user = spare_user();
  // The test's folder (under /tmp, whose sticky bit lets every user in) is
  // opened to that user, and the coach is run from a copy in it.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  const std::string coach = reachable_copy_of_the_coach(dir);
  ASSERT_FALSE(coach.empty()) << "cannot copy " COACH_BINARY " into " << dir;
  ASSERT_TRUE(user_can_run(user, coach)) << "user " << user << " cannot run " << coach << " (is a parent of " << dir
                                         << " closed to other users?)";
  ASSERT_EQ(std::system(("mkdir -m 777 '" + dir + "/logs'").c_str()), 0);
  for (int i = 0; i < 12; ++i) log_fixture::write_plain(dir + "/logs", "m" + std::to_string(i) + ".rcg", match);
  const std::vector<std::string> args{"--log", "logs", "--team", "Home", "-o", "out", "--no-page", "--jobs", "8"};

  // Eight tasks: the runner and two workers with their threads at most.
  const Runner_Result some = coach_log(dir, args, Start{RLIM_INFINITY, 8, user, RLIM_INFINITY, RLIM_INFINITY, "", coach});
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_TRUE(contains(some.err, "coach --log: 12 matches read, 0 failed")) << some.err;
  EXPECT_FALSE(contains(some.err, "signal")) << some.err;
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(exists(dir + "/out/m" + std::to_string(i) + "/summary.json")) << i;

  // Two tasks: a worker starts, but never its threads.
  const Runner_Result none = coach_log(dir, args, Start{RLIM_INFINITY, 2, user, RLIM_INFINITY, RLIM_INFINITY, "", coach});
  EXPECT_EQ(none.status, 1) << none.err;
  const std::vector<std::string> said = lines_with(none.err, "coach");
  ASSERT_EQ(said.size(), 1u) << none.err;
  EXPECT_EQ(said[0].rfind("coach --log: stopped: no worker can start (cannot start a thread: ", 0), 0u) << said[0];
  EXPECT_TRUE(contains(said[0], "0 matches read, 0 failed, 12 not read")) << said[0];
}

// The processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  const std::string command = "ps -o pid= --ppid " + std::to_string(pid);
  std::FILE* ps = popen(command.c_str(), "r");
  if (ps == nullptr) return found;
  for (long child; std::fscanf(ps, "%ld", &child) == 1;) found.push_back(static_cast<pid_t>(child));
  pclose(ps);
  return found;
}

bool alive(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  // A zombie is gone for this purpose.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string word, name, state;
  stat >> word >> name >> state;
  return state != "Z";
}

// SIGTERM and SIGINT to the runner stop every worker, one waiting on a FIFO
// that nobody writes among them, and the runner ends by that signal.
TEST_F(Log_Runner, StopSignalsEndEveryWorker) {
  const std::string fifo = dir + "/waits.rcg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const int sig : {SIGTERM, SIGINT}) {
    const Runner runner = start_runner(dir, {"--log", "waits.rcg", "--team", "Home", "-o", "out", "--no-page"});
    std::vector<pid_t> workers;
    for (int i = 0; i < 500 && workers.empty(); ++i) {
      usleep(10000);
      workers = children_of(runner.pid);
    }
    ASSERT_EQ(workers.size(), 1u) << "no worker started";
    usleep(100000);  // the worker waits on the FIFO by now
    kill(runner.pid, sig);
    const Runner_Result run = finish_runner(runner);
    bool left = false;
    for (const pid_t worker : workers)
      if (alive(worker)) {
        left = true;
        kill(worker, SIGKILL);
      }
    EXPECT_FALSE(left) << "signal " << sig << ": a worker outlived the runner";
    EXPECT_EQ(run.status, 128 + sig) << run.err;
    EXPECT_TRUE(contains(run.err, "coach --log: stopped by signal " + std::to_string(sig) + "; 0 of 1 matches done"))
        << run.err;
  }
}

// The worker a runner has started, once it has (none after 5 s).
pid_t first_worker(pid_t runner) {
  for (int i = 0; i < 500; ++i) {
    const std::vector<pid_t> workers = children_of(runner);
    if (!workers.empty()) return workers[0];
    usleep(10000);
  }
  return -1;
}

bool index_there(const std::string& out, bool* some) {
  int count = 0;
  for (const char* name : {"index.csv", "teams.csv", "index.html"}) count += exists(out + "/" + name) ? 1 : 0;
  *some = count > 0;
  return count == 3;
}

// One output folder is one run's at a time: a second run refuses at once
// (status 2), touching nothing; the first, stopped, leaves no index at all
// (not the earlier one, whose folders it has begun to rewrite), and the
// next run writes a whole one again.
TEST_F(Log_Runner, OneOutputFolderIsOneRunsAtATime) {
  log_fixture::write_plain(dir, "m.rcg", match);
  ASSERT_EQ(mkfifo((dir + "/waits.rcg").c_str(), 0600), 0);
  ASSERT_EQ(coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page"}).status, 0);
  bool some = false;
  ASSERT_TRUE(index_there(dir + "/out", &some));
  const std::string earlier = log_fixture::read_file(dir + "/out/m/summary.json");

  const Runner first = start_runner(dir, {"--log", "waits.rcg", "--team", "Home", "-o", "out", "--no-page"});
  const pid_t worker = first_worker(first.pid);
  ASSERT_GT(worker, 0) << "no worker started";
  const Runner_Result second = coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "./out/", "--no-page"});
  EXPECT_EQ(second.status, 2) << second.err;
  EXPECT_TRUE(contains(second.err, "coach --log: " + dir + "/out is in use by another coach --log run")) << second.err;
  EXPECT_EQ(lines_with(second.err, "coach").size(), 1u) << second.err;
  EXPECT_EQ(log_fixture::read_file(dir + "/out/m/summary.json"), earlier);
  EXPECT_FALSE(exists(dir + "/out/waits/summary.json"));

  kill(first.pid, SIGTERM);
  const Runner_Result stopped = finish_runner(first);
  if (alive(worker)) kill(worker, SIGKILL);
  EXPECT_EQ(stopped.status, 128 + SIGTERM) << stopped.err;
  EXPECT_FALSE(index_there(dir + "/out", &some));
  EXPECT_FALSE(some) << "a stopped run leaves no index";

  const Runner_Result again = coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(index_there(dir + "/out", &some));
  const std::vector<std::string> left = lines_with(log_fixture::read_file(dir + "/out/index.csv"), "");
  EXPECT_EQ(left.size(), 2u);
}

// The index is written whole or not at all: when one of its files cannot
// be put in place, none of the three is there, neither new nor old.
TEST_F(Log_Runner, TheIndexIsWholeOrNotThere) {
  log_fixture::write_plain(dir, "m.rcg", match);
  ASSERT_EQ(coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page"}).status, 0);
  bool some = false;
  ASSERT_TRUE(index_there(dir + "/out", &some));
  // A folder in the way of index.html (left by a run of an older coach).
  ASSERT_EQ(unlink((dir + "/out/index.html").c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/out/index.html/m'").c_str()), 0);
  const Runner_Result blocked = coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(blocked.status, 1) << blocked.err;
  EXPECT_TRUE(contains(blocked.err, "coach --log: cannot write " + dir + "/out/index.html: ")) << blocked.err;
  EXPECT_FALSE(exists(dir + "/out/index.csv"));
  EXPECT_FALSE(exists(dir + "/out/teams.csv"));
  // Nor anything of its own beside them.
  DIR* folder = opendir((dir + "/out").c_str());
  ASSERT_NE(folder, nullptr);
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) names.push_back(entry->d_name);
  closedir(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".coach-log.lock", "index.html", "m"}));
}

// Logs named as the index's files get result folders of other names: the
// index is written, on every run.
TEST_F(Log_Runner, TheIndexsNamesAreNoMatchsFolder) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs'").c_str()), 0);
  const char* const logs[] = {"index.html.rcg", "index.csv.rcg", "teams.csv.rcg.gz", ".coach-log.lock.rcg",
                              ".coach-log-1.index.csv.rcg"};
  for (const char* name : logs) log_fixture::write_plain(dir + "/logs", name, match);
  for (int run = 0; run < 2; ++run) {
    const Runner_Result r = coach_log(dir, {"--log", "logs", "--team", "Home", "-o", "out", "--no-page"});
    EXPECT_EQ(r.status, 0) << run << ": " << r.err;
    for (const char* name : {"index.csv", "teams.csv", "index.html"}) {
      struct stat info;
      ASSERT_EQ(lstat((dir + "/out/" + name).c_str(), &info), 0) << name;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
      EXPECT_TRUE(exists(dir + "/out/" + name + "-2/summary.json")) << name;
    }
    EXPECT_TRUE(exists(dir + "/out/.coach-log.lock-2/summary.json"));
    EXPECT_TRUE(exists(dir + "/out/.coach-log-1.index.csv-2/summary.json"));
    EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/index.csv"), ",index.html-2,,exact,"));
  }
}

// A log given twice, through a link, or again within a folder is one
// match, said in one line each time it comes again.
TEST_F(Log_Runner, TheSameLogIsReadOnce) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs'").c_str()), 0);
  log_fixture::write_plain(dir + "/logs", "m.rcg", match);
  ASSERT_EQ(symlink("logs/m.rcg", (dir + "/link.rcg").c_str()), 0);
  ASSERT_EQ(link((dir + "/logs/m.rcg").c_str(), (dir + "/hard.rcg").c_str()), 0);
  const Runner_Result run = coach_log(
      dir, {"--log", "logs/m.rcg", "logs/m.rcg", "link.rcg", "./logs/../hard.rcg", "logs", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lines_with(run.err, ": the same file as " + dir + "/logs/m.rcg: read once").size(), 4u) << run.err;
  EXPECT_TRUE(contains(run.err, "coach: " + dir + "/link.rcg: the same file as " + dir + "/logs/m.rcg: read once\n"))
      << run.err;
  EXPECT_TRUE(contains(run.err, "coach --log: 1 match read, 0 failed")) << run.err;
  EXPECT_EQ(lines_with(log_fixture::read_file(dir + "/out/index.csv"), "").size(), 2u);
  EXPECT_EQ(lines_with(log_fixture::read_file(dir + "/out/teams.csv"), "Home,1,1,0,0,").size(), 1u)
      << log_fixture::read_file(dir + "/out/teams.csv");
  EXPECT_FALSE(exists(dir + "/out/m-2"));
}

// What a folder holds under a log's name that is no plain file is said,
// not passed over in silence.
TEST_F(Log_Runner, AFifoInAFolderIsSaid) {
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/logs'").c_str()), 0);
  log_fixture::write_plain(dir + "/logs", "m.rcg", match);
  ASSERT_EQ(mkfifo((dir + "/logs/pipe.rcg").c_str(), 0600), 0);
  const Runner_Result run = coach_log(dir, {"--log", "logs", "--team", "Home", "-o", "out", "--no-page"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "coach: skipped " + dir + "/logs/pipe.rcg: not a regular file\n")) << run.err;
  EXPECT_TRUE(contains(run.err, "coach --log: 1 match read, 0 failed")) << run.err;
}

// A working folder whose path is longer than a path may be: a clear line
// for relative paths; absolute ones still work from there.
TEST_F(Log_Runner, AWorkingFolderTooLongForAPath) {
  log_fixture::write_plain(dir, "m.rcg", match);
  const std::string part(200, 'd');
  std::string below;
  int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (int depth = 0; depth < 24; ++depth) {  // 24 * 201 bytes beyond dir
    ASSERT_EQ(mkdirat(folder, part.c_str(), 0700), 0);
    const int next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(folder);
    ASSERT_GE(next, 0);
    folder = next;
    below += (below.empty() ? "" : "/") + part;
  }
  close(folder);
  Start deep;
  deep.below = below;
  const Runner_Result relative = coach_log(dir, {"--log", "m.rcg", "--team", "Home", "--no-page"}, deep);
  EXPECT_EQ(relative.status, 1) << relative.err;
  EXPECT_EQ(relative.err, "coach --log: the current folder's path is longer than the " + std::to_string(PATH_MAX) +
                              " bytes a path may have: run it from a shorter one, or give every log and -o as an "
                              "absolute path\n");
  const Runner_Result absolute =
      coach_log(dir, {"--log", dir + "/m.rcg", "--team", "Home", "-o", dir + "/out", "--no-page"}, deep);
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_TRUE(exists(dir + "/out/m/summary.json"));
}

#if defined(__SANITIZE_ADDRESS__)
#define COACH_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COACH_UNDER_ASAN 1
#endif
#endif

// Out of memory anywhere in a match (its reading or parsing thread among
// them) fails that match with a line saying so and its coach.err kept;
// the worker never aborts. The address space is limited in small steps over
// the range where the runner starts but a match does not get all it needs;
// small stacks make the threads' own allocations count.
TEST_F(Log_Runner, OutOfMemoryFailsTheMatchWithALine) {
#ifdef COACH_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
  log_fixture::write_plain(dir, "m.rcg", match);
  int said = 0;
  int read = 0;
  for (rlim_t kib = 4096; kib <= 16384; kib += 100) {
    Start small;
    small.memory = kib * 1024;
    small.stack = 256 * 1024;
    const Runner_Result run =
        coach_log(dir, {"--log", "m.rcg", "--team", "Home", "-o", "out", "--no-page", "--jobs", "1"}, small);
    EXPECT_FALSE(contains(run.err, "ended by signal")) << kib << " KiB: " << run.err;
    if (contains(run.err, "coach: " + dir + "/m.rcg: out of memory\n")) {
      ++said;
      EXPECT_EQ(run.status, 1) << kib << " KiB: " << run.err;
      EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/m/coach.err"), "out of memory")) << kib << " KiB";
    }
    if (run.status == 0) ++read;
  }
  EXPECT_GT(said, 0) << "no limit made a match run out of memory";
  EXPECT_GT(read, 0) << "no limit left a match all it needs";
}

// The team pages come and go with the index: a log named teams gets
// another folder, a later run's pages replace the earlier ones, a user's
// file in teams/ stays (and then no index is written), a link in its
// place goes but not what it leads to, and an index that cannot be
// written leaves no team pages.
TEST_F(Log_Runner, TheTeamPagesComeAndGoWithTheIndex) {
  log_fixture::write_plain(dir, "teams.rcg", match);
  const std::vector<std::string> args = {"--log", "teams.rcg", "--team", "Home", "-o", "out", "--no-page"};
  const Runner_Result first = coach_log(dir, args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(exists(dir + "/out/teams-2/summary.json"));
  EXPECT_TRUE(exists(dir + "/out/teams/Home.html"));
  EXPECT_TRUE(exists(dir + "/out/teams/Away.html"));
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/index.html"), "<a href=\"teams/Home.html\">Home</a>"));
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/teams/Home.html"), "../teams-2/"));

  // An earlier run's page of a team no longer there goes.
  log_fixture::write_plain(dir + "/out/teams", "Gone.html", "old");
  ASSERT_EQ(coach_log(dir, args).status, 0);
  EXPECT_FALSE(exists(dir + "/out/teams/Gone.html"));
  EXPECT_TRUE(exists(dir + "/out/teams/Home.html"));

  // A file of the user's in teams/ stays, and the index is not written.
  log_fixture::write_plain(dir + "/out/teams", "notes.txt", "mine");
  const Runner_Result kept = coach_log(dir, args);
  EXPECT_EQ(kept.status, 1) << kept.err;
  EXPECT_TRUE(contains(kept.err, "cannot write " + dir + "/out/teams: ")) << kept.err;
  EXPECT_EQ(log_fixture::read_file(dir + "/out/teams/notes.txt"), "mine");
  EXPECT_FALSE(exists(dir + "/out/index.html"));
  EXPECT_FALSE(exists(dir + "/out/teams/Home.html"));
  ASSERT_EQ(unlink((dir + "/out/teams/notes.txt").c_str()), 0);

  // A link in the place of teams/ goes as an earlier index file would; what
  // it leads to is not touched.
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/elsewhere' && rmdir '" + dir + "/out/teams' 2>/dev/null; true").c_str()),
            0);
  log_fixture::write_plain(dir + "/elsewhere", "Home.html", "theirs");
  ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/out/teams").c_str()), 0);
  const Runner_Result linked = coach_log(dir, args);
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(log_fixture::read_file(dir + "/elsewhere/Home.html"), "theirs");
  struct stat info;
  ASSERT_EQ(lstat((dir + "/out/teams").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/teams/Home.html"), "<h1>"));

  // index.html blocked by a folder: neither the index nor the team pages.
  ASSERT_EQ(unlink((dir + "/out/index.html").c_str()), 0);
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "/out/index.html/m'").c_str()), 0);
  const Runner_Result blocked = coach_log(dir, args);
  EXPECT_EQ(blocked.status, 1) << blocked.err;
  EXPECT_FALSE(exists(dir + "/out/teams"));
  EXPECT_FALSE(exists(dir + "/out/index.csv"));
  ASSERT_EQ(std::system(("rm -r '" + dir + "/out/index.html'").c_str()), 0);
  ASSERT_EQ(coach_log(dir, args).status, 0);
  EXPECT_TRUE(exists(dir + "/out/teams/Home.html"));
}

}  // namespace

