// The log facade's files: a log file that cannot be opened or written is
// named once on standard error, and the run goes on without it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config.h"

namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/log_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Settings that save both kinds of text to these files, flushing each line.
  static void save_to(TConfig* config, const std::string& log, const std::string& err) {
    config->save_log = true;
    config->flush_freq = 1;
    std::snprintf(config->rlog_file, sizeof config->rlog_file, "%s", log.c_str());
    std::snprintf(config->rerr_file, sizeof config->rerr_file, "%s", err.c_str());
  }

  std::string dir_;
};

TEST_F(LogFiles, FileInAMissingFolderIsNamedOnceAndNotOpenedAgain) {
  const std::string folder = dir_ + "/sub";
  const std::string log = folder + "/log";
  const std::string err = dir_ + "/err";
  ASSERT_LT(log.size(), sizeof TConfig().rlog_file) << "temporary folder name too long for the setting";
  TConfig config;
  save_to(&config, log, err);
  testing::internal::CaptureStderr();
  config.rlog("first");
  config.rlog("second", 2);
  // Once refused, the file is not tried again, not even when it could be
  // opened now.
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  config.rlog("third");
  config.rerror("an error");
  config.close_log_files();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, count_of(said, "\n")) << said;
  EXPECT_EQ(1, count_of(said, log)) << said;
  EXPECT_NE(std::string::npos, said.find("No such file or directory")) << said;
  EXPECT_NE(0, access(log.c_str(), F_OK)) << "the log file was opened again";
  // The other file is written as before.
  EXPECT_EQ("an error\n", file_text(err));
}

TEST_F(LogFiles, WriteFailureIsNamedOnce) {
  TConfig config;
  save_to(&config, "/dev/full", dir_ + "/err");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) config.rlog("a line", i);
  config.rerror("an error");
  config.close_log_files();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, count_of(said, "\n")) << said;
  EXPECT_EQ(1, count_of(said, "/dev/full")) << said;
  EXPECT_NE(std::string::npos, said.find("No space left on device")) << said;
  EXPECT_EQ("an error\n", file_text(dir_ + "/err"));
}

TEST_F(LogFiles, WritableFilesSayNothing) {
  TConfig config;
  save_to(&config, dir_ + "/log", dir_ + "/err");
  testing::internal::CaptureStderr();
  config.rlog("one");
  config.rerror("two");
  config.close_log_files();
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("one\n", file_text(dir_ + "/log"));
  EXPECT_EQ("two\n", file_text(dir_ + "/err"));
}

}  // namespace
