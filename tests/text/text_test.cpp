// The text helpers: a formatted append is never cut, the JSON string of a
// page escapes what would end its script, CSV quoting, whole-file writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "text/append.h"
#include "text/escape.h"
#include "text/whole_file.h"

namespace {

// Lengths around the stack buffer and the old fixed buffers (256, 512).
TEST(Text, AppendKeepsTheWholeTextAtAnyLength) {
  for (const size_t length : {0u, 1u, 255u, 256u, 257u, 511u, 512u, 513u, 100000u}) {
    const std::string word(length, 'w');
    std::string out = "head:";
    ASSERT_TRUE(text::append(&out, "<%s|%d>", word.c_str(), 42));
    EXPECT_EQ(out, "head:<" + word + "|42>") << length;
  }
  std::string out;
  text::append(&out, "%s", "");
  EXPECT_EQ(out, "");
}

TEST(Text, JsonStringInAScriptCannotCloseIt) {
  const std::string name = "</script><!--&\"\\\n";
  std::string file;
  std::string script;
  text::append_json_string(&file, name.data(), name.size());
  text::append_json_string(&script, name.data(), name.size(), text::json_in_script);
  EXPECT_EQ(file, "\"</script><!--&\\\"\\\\\\u000a\"");
  EXPECT_EQ(script, "\"\\u003c/script\\u003e\\u003c!--\\u0026\\\"\\\\\\u000a\"");
  // The size given is the text: a zero byte inside it is a character.
  std::string zero;
  text::append_json_string(&zero, "a\0b", 3);
  EXPECT_EQ(zero, "\"a\\u0000b\"");
}

TEST(Text, CsvQuotesOnlyWhatNeedsIt) {
  const struct {
    const char* raw;
    const char* quoted;
  } cases[] = {
      {"", ""}, {"plain", "plain"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""}, {"=1", "=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::csv_quoted(c.raw), c.quoted) << c.raw;
  EXPECT_EQ(text::csv_field("=1,2"), "\"'=1,2\"");
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Text, WholeFileReplacesOrLeavesTheOld) {
  char folder[] = "/tmp/text_test_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/out.txt";
  std::string error;
  ASSERT_TRUE(text::write_whole_file(path, "first\n", &error)) << error;
  ASSERT_TRUE(text::write_whole_file(path, "second\n", &error)) << error;
  EXPECT_EQ(read_file(path), "second\n");
  EXPECT_NE(access((path + ".partial").c_str(), F_OK), 0);
  // A folder that is not there: false with a reason, nothing left behind.
  const std::string missing = std::string(folder) + "/none/out.txt";
  EXPECT_FALSE(text::write_whole_file(missing, "x", &error));
  EXPECT_FALSE(error.empty());
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
