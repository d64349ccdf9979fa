// The settings record: defaults, the command line and the configuration file
// reader, checked through the messages it prints and the fields it sets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "config/config.h"

namespace {

// The reader's opening messages, compared whole. With no -file word that opens, the output starts
// with kTrying and then kOpened, or is kMissing when coach.conf is absent. A coach.conf named by
// -file prints kOpened without kTrying before it, since no default file is looked for then.
const char kTrying[] = "trying to open default configuration file. . .\n";
const char kOpened[] = "file coach.conf opened :\n";
const char kMissing[] =
    "trying to open default configuration file. . .\n"
    "\ncan't open default configuration file : coach.conf\n"
    "using default configuration. . .\n";

// Runs each test in a fresh temporary working directory, where the reader
// looks for "coach.conf".
class InTempDir : public ::testing::Test {
 protected:
  // The old directory is saved before the assertion can end this method: GoogleTest runs TearDown
  // even after a failed SetUp, and TearDown then still has a directory to return to.
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    // mkdtemp writes the chosen letters over the six X's in place, so the name has to be a
    // writable array and not a pointer to a literal.
    char name[] = "/tmp/config_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir_ = name;
    std::filesystem::current_path(dir_);
  }
  // The working directory belongs to the whole process. It is put back first, so that the removed
  // directory is no longer the current one and later tests start where this one did.
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Binary mode and an explicit length let a text with NUL bytes, carriage returns or bytes above
  // 127 reach the file unchanged. Truncation matters where a loop writes the same name again: a
  // shorter text must not keep the end of the longer one before it.
  static void write_file(const char* name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // get_config with these words after the program's name; returns stdout.
  static std::string run(TConfig* config, std::vector<std::string> words) {
    // The words are taken by value, so each pointer leads to a writable copy. The copies end with
    // this function, so whatever a test reads from the config afterwards must not point into them.
    std::vector<char*> argv;
    std::string program = "coach";
    argv.push_back(&program[0]);
    for (std::string& word : words) argv.push_back(&word[0]);
    // The array ends with a null pointer as main's does, and the count passed on leaves it out:
    // the words {"-file", "other.conf"} give a count of 3 and four pointers.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    config->get_config(static_cast<int>(argv.size() - 1), argv.data());
    return testing::internal::GetCapturedStdout();
  }

  // Set in SetUp and used again in TearDown; dir_ is an absolute path, so it can still be removed
  // after the working directory has changed.
  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
};

// Adds no line end of its own. The caller passes the line as the reader prints it, with "\n" at
// its end even where the file's last line had none.
std::string illegal(const std::string& line) { return "   illegal line : " + line; }

// The illegal-line message of statistics_mode: the line, then its words.
const std::string kModeNote = " (statistics_mode takes classic or exact)\n";
// Takes the line without its line end, because the note comes before it: "statistics_mode exactly"
// gives "   illegal line : statistics_mode exactly (statistics_mode takes classic or exact)" and
// then the line end from kModeNote.
std::string mode_illegal(const std::string& line) { return illegal(line) + kModeNote; }

// ---------------------------------------------------------------------------
// coach.conf text -> printed messages (after the two opening lines) and fields.

struct FileCase {
  // The text is a std::string so that it can carry NUL bytes, and the output holds only what
  // follows the two opening lines. The check is a plain function pointer, so its lambda can
  // capture nothing; it is null where the messages alone are of interest.
  const char* name;
  std::string text;
  std::string output;
  void (*check)(const TConfig&);
};

// For 1000 letters the line has 1001 characters: ten pieces of 99 letters, which get a line end
// added here, and a last piece of ten letters with the line's own end. That makes eleven messages.
std::string long_line_pieces(size_t length) {
  // A line of `length` letters and its line end, read 99 characters at a time;
  // each piece is one message of its own line.
  const std::string line = std::string(length, 'a') + "\n";
  std::string out;
  for (size_t at = 0; at < line.size(); at += 99) {
    // substr stops at the end of the line by itself, so the last piece may be shorter than 99
    // without a special case.
    const std::string piece = line.substr(at, 99);
    out += illegal(piece.back() == '\n' ? piece : piece + "\n");
  }
  return out;
}

// Some expected values are derived. The default kickable area of 1.085 includes a margin of 0.7,
// so a margin of 1.0 gives 1.385, and sizes 0.5 and 0.1 with the default margin give 1.3. The
// comment of 120 characters loses its '#' at the 99-character read: the first read takes '#' and
// 98 letters, and the 21 left over are judged as a line of their own. In the same way a key that
// starts exactly at the hundredth character is obeyed.
const FileCase kFileCases[] = {
    // Separators: blanks, a colon, a colon with blanks, blanks before the key.
    {"blanks", "goal_width 7.32\n", "", [](const TConfig& c) { EXPECT_EQ(7.32f, c.goal_width); }},
    {"colon", "goal_width:7.32\n", "", [](const TConfig& c) { EXPECT_EQ(7.32f, c.goal_width); }},
    {"colon and blanks", "goal_width : 7.32\n", "", [](const TConfig& c) { EXPECT_EQ(7.32f, c.goal_width); }},
    {"blanks before key", "   goal_width 7.32\n", "", [](const TConfig& c) { EXPECT_EQ(7.32f, c.goal_width); }},
    {"tab", "goal_width\t7.32\n", "", [](const TConfig& c) { EXPECT_EQ(7.32f, c.goal_width); }},
    // Integers read as "%d" reads them.
    {"integer from real", "half_time 2.5\n", "", [](const TConfig& c) { EXPECT_EQ(2, c.half_time); }},
    {"integer of letters", "half_time abc\n", illegal("half_time abc\n"),
     [](const TConfig& c) { EXPECT_EQ(300, c.half_time); }},
    {"negative integer", "start_goal_l -4\n", "", [](const TConfig& c) { EXPECT_EQ(-4, c.start_goal_l); }},
    {"integer too large", "half_time 99999999999\n", illegal("half_time 99999999999\n"),
     [](const TConfig& c) { EXPECT_EQ(300, c.half_time); }},
    {"real of letters", "ball_decay fast\n", illegal("ball_decay fast\n"),
     [](const TConfig& c) { EXPECT_EQ(0.94f, c.ball_decay); }},
    {"missing value", "ball_decay\n", illegal("ball_decay\n"), [](const TConfig& c) { EXPECT_EQ(0.94f, c.ball_decay); }},
    // On/off: only the exact word "on" sets the flag.
    {"on/off on", "verbose on\n", "", [](const TConfig& c) { EXPECT_TRUE(c.verbose); }},
    {"on/off off", "use_offside off\n", "", [](const TConfig& c) { EXPECT_FALSE(c.use_offside); }},
    {"on/off On", "use_offside On\n", "", [](const TConfig& c) { EXPECT_FALSE(c.use_offside); }},
    {"on/off once", "verbose one\n", "", [](const TConfig& c) { EXPECT_FALSE(c.verbose); }},
    {"on/off without word", "use_offside\nverbose   \n", illegal("use_offside\n") + illegal("verbose   \n"),
     [](const TConfig& c) {
       // A missing word leaves the flag at its default, here true, while a wrong word such as "On"
       // in the case above is accepted and clears it. The blanks after "verbose" do not count as a
       // word.
       EXPECT_TRUE(c.use_offside);
       EXPECT_FALSE(c.verbose);
     }},
    {"export_stats on", "export_stats on\n", "", [](const TConfig& c) { EXPECT_TRUE(c.export_stats); }},
    // Presence flags: the key alone counts.
    {"presence with off", "coach off\n", "", [](const TConfig& c) { EXPECT_TRUE(c.coach); }},
    {"presence alone", "save_log\nprint_on_screen", "",
     [](const TConfig& c) {
       // Neither key has a word after it, and the second has no line end either; both still set
       // their flags.
       EXPECT_TRUE(c.save_log);
       EXPECT_TRUE(c.print_on_screen);
     }},
    // Words after the value are ignored; a colon cuts a value.
    {"three words", "team_name Alpha Beta Gamma\n", "", [](const TConfig& c) { EXPECT_STREQ("Alpha", c.team_name); }},
    {"value cut at colon", "rlog_file run:one\n", "", [](const TConfig& c) { EXPECT_STREQ("run", c.rlog_file); }},
    {"later line wins", "half_time 10\nhalf_time 20\n", "", [](const TConfig& c) { EXPECT_EQ(20, c.half_time); }},
    // Bad keys and lines; the printed line has its colons made blanks.
    {"capitalised key", "Goal_width 7.32\n", illegal("Goal_width 7.32\n"),
     [](const TConfig& c) { EXPECT_EQ(14.02f, c.goal_width); }},
    {"unknown key with colon", "goalwidth:7\n", illegal("goalwidth 7\n"), nullptr},
    {"line of blanks", "   \n", illegal("   \n"), nullptr},
    {"empty line and comment", "\n# half_time 10\nhalf_time 11\n", "",
     [](const TConfig& c) { EXPECT_EQ(11, c.half_time); }},
    {"comment after blanks", "  # note\n", illegal("  # note\n"), nullptr},
    {"carriage returns", "goal_width 7.32\r\n\r\nhalf_time 10\r\n", illegal("\r\n"),
     [](const TConfig& c) {
       // The carriage return ends the value like a blank, so both settings are read. A line
       // holding only a carriage return is not an empty line to the reader, hence the one illegal
       // line expected.
       EXPECT_EQ(7.32f, c.goal_width);
       EXPECT_EQ(10, c.half_time);
     }},
    {"long comment", "#" + std::string(119, 'x') + "\n", illegal(std::string(21, 'x') + "\n"), nullptr},
    {"long comment hides a key", "#" + std::string(98, 'x') + "half_time 12\n", "",
     [](const TConfig& c) { EXPECT_EQ(12, c.half_time); }},
    {"empty file", "", "", [](const TConfig& c) { EXPECT_EQ(300, c.half_time); }},
    {"no final line end", "half_time 42", "", [](const TConfig& c) { EXPECT_EQ(42, c.half_time); }},
    {"illegal last line without line end", "bogus", illegal("bogus\n"), nullptr},
    {"kickable area recomputed", "kickable_margin 1.0\n", "",
     [](const TConfig& c) { EXPECT_FLOAT_EQ(1.385f, c.kickable_area); }},
    {"kickable area from every part", "player_size 0.5\nball_size 0.1\n", "",
     [](const TConfig& c) { EXPECT_FLOAT_EQ(1.3f, c.kickable_area); }},
    // Texts longer than 29 characters and keys longer than any key.
    {"text of 29", "rlog_file " + std::string(29, 'f') + "\n", "",
     [](const TConfig& c) { EXPECT_EQ(std::string(29, 'f'), c.rlog_file); }},
    {"text of 30", "rlog_file " + std::string(30, 'f') + "\n", illegal("rlog_file " + std::string(30, 'f') + "\n"),
     [](const TConfig& c) { EXPECT_STREQ("log", c.rlog_file); }},
    {"text of 80", "log_file " + std::string(80, 'f') + "\n", illegal("log_file " + std::string(80, 'f') + "\n"),
     [](const TConfig& c) { EXPECT_STREQ("", c.log_file); }},
    {"key of 90", std::string(90, 'k') + " 1\n", illegal(std::string(90, 'k') + " 1\n"), nullptr},
    {"key that extends a key", "half_times 10\n", illegal("half_times 10\n"),
     [](const TConfig& c) { EXPECT_EQ(300, c.half_time); }},
    {"very long line", std::string(1000, 'a') + "\n", long_line_pieces(1000), nullptr},
    // Binary bytes and NUL bytes: a read ends at its first NUL for the reader.
    {"NUL inside a line", std::string("half_time 7\0junk\nball_decay 0.5\n", 32), "",
     [](const TConfig& c) {
       // What stands between the NUL and the line end is dropped without a message, and the next
       // line is read normally. The length 32 is given to the string because a constructor without
       // it would stop at the NUL: 17 bytes for the first line and 15 for the second. Change it
       // together with the text.
       EXPECT_EQ(7, c.half_time);
       EXPECT_EQ(0.5f, c.ball_decay);
     }},
    {"NUL cuts an illegal line", std::string("bogus\0 half_time 7\nhalf_time 8\n", 31), illegal("bogus\n"),
     [](const TConfig& c) { EXPECT_EQ(8, c.half_time); }},
    {"binary bytes", "\xff\xfe\x01 half_time 9\n", illegal("\xff\xfe\x01 half_time 9\n"),
     [](const TConfig& c) { EXPECT_EQ(300, c.half_time); }},
    // Grid cells of 0 m or less are refused.
    {"grid positive", "SBE_grid_X 3\nSBE_grid_Y 2\n", "",
     [](const TConfig& c) {
       // The smallest refused value is 0, tested in the next case; a positive whole number is
       // stored as it is.
       EXPECT_EQ(3, c.SBE_grid_X);
       EXPECT_EQ(2, c.SBE_grid_Y);
     }},
    {"grid zero or less", "SBE_grid_X 0\nSBE_grid_Y -3\n", illegal("SBE_grid_X 0\n") + illegal("SBE_grid_Y -3\n"),
     [](const TConfig& c) {
       // The defaults are still there: a refused line reports itself and does not touch the field.
       EXPECT_EQ(12, c.SBE_grid_X);
       EXPECT_EQ(5, c.SBE_grid_Y);
     }},
    {"grid refused keeps earlier value", "SBE_grid_X 4\nSBE_grid_X 0\n", illegal("SBE_grid_X 0\n"),
     [](const TConfig& c) { EXPECT_EQ(4, c.SBE_grid_X); }},
    // A simulator step below 10 ms would stop the silence watch.
    {"simulator step", "simulator_step 50\n", "", [](const TConfig& c) { EXPECT_EQ(50, c.simulator_step); }},
    {"simulator step too small", "simulator_step 9\n", illegal("simulator_step 9\n"),
     [](const TConfig& c) { EXPECT_EQ(100, c.simulator_step); }},
    // Team names the server accepts: 1..15 letters, digits, '-' and '_'.
    {"team name", "team_name My-Team_2\n", "", [](const TConfig& c) { EXPECT_STREQ("My-Team_2", c.team_name); }},
    {"team name of 15", "team_name ABCDEFGHIJKLMNO\n", "",
     [](const TConfig& c) { EXPECT_STREQ("ABCDEFGHIJKLMNO", c.team_name); }},
    {"team name of 16", "team_name ABCDEFGHIJKLMNOP\n", illegal("team_name ABCDEFGHIJKLMNOP\n"),
     [](const TConfig& c) { EXPECT_STREQ("Kolvado", c.team_name); }},
    {"team name with parenthesis", "team_name A)(bye\n", illegal("team_name A)(bye\n"),
     [](const TConfig& c) { EXPECT_STREQ("Kolvado", c.team_name); }},
    {"team name with quote", "team_name \"Q\"\n", illegal("team_name \"Q\"\n"),
     [](const TConfig& c) { EXPECT_STREQ("Kolvado", c.team_name); }},
    {"team name missing", "team_name\n", illegal("team_name\n"),
     [](const TConfig& c) { EXPECT_STREQ("Kolvado", c.team_name); }},
    // Server host and port.
    {"server address", "server 127.0.0.1\n", "", [](const TConfig& c) { EXPECT_STREQ("127.0.0.1", c.server); }},
    {"server name", "server field-pc_3.lab\n", "", [](const TConfig& c) { EXPECT_STREQ("field-pc_3.lab", c.server); }},
    {"server with bad characters", "server host;x(\n", illegal("server host;x(\n"),
     [](const TConfig& c) { EXPECT_STREQ("localhost", c.server); }},
    {"port", "port 6010\n", "",
     [](const TConfig& c) {
       // An accepted port also sets port_configured, which tells a port asked for from the default
       // one, even if the numbers were equal.
       EXPECT_EQ(6010, c.port);
       EXPECT_TRUE(c.port_configured);
     }},
    {"port out of range", "port 0\nport 65536\n", illegal("port 0\n") + illegal("port 65536\n"),
     [](const TConfig& c) {
       // The two lines stand just outside the accepted range, 1 to 65535. A refused port must
       // leave both the number and the mark alone, or the default would pass for a configured
       // port.
       EXPECT_EQ(6002, c.port);
       EXPECT_FALSE(c.port_configured);
     }},
    {"kolvado_config_file has no effect", "kolvado_config_file other.conf\n", "",
     [](const TConfig& c) { EXPECT_TRUE(c.kolvado_config_file); }},
    // A choice key's illegal line also names the words the key takes, before
    // the line end (also for a last line without one, or a CR-LF line).
    {"choice word unknown", "statistics_mode exactly\n", mode_illegal("statistics_mode exactly"),
     [](const TConfig& c) { EXPECT_EQ(statistics_exact, c.statistics_mode); }},
    {"choice word missing", "statistics_mode exact\nstatistics_mode", "   illegal line : statistics_mode" + kModeNote,
     [](const TConfig& c) { EXPECT_EQ(statistics_exact, c.statistics_mode); }},
    {"choice word of a CR-LF line", "statistics_mode Exact\r\n", mode_illegal("statistics_mode Exact"), nullptr},
    // Our players' types: the rule ("on" is the model), and the model's
    // weights, one key per role and feature.
    {"assign_types on", "assign_types naive\nassign_types on\n", "",
     [](const TConfig& c) { EXPECT_EQ(assign_types_model, c.assign_types); }},
    {"assign_types unknown", "assign_types random\nassign_types fast\n",
     illegal("assign_types fast") + " (assign_types takes off, model, on, naive or random)\n",
     [](const TConfig& c) { EXPECT_EQ(assign_types_random, c.assign_types); }},
    {"type weights", "type_weight_forward_speed 2.5\ntype_weight_goalie_catch : -1\ntype_weight_midfielder_turn 0\n", "",
     [](const TConfig& c) {
       // The key's two last words pick the row and the column: type_weight_forward_speed is the
       // role forward and the feature speed. Zero and negative weights are legal, and a colon
       // separates as it does for the other keys.
       EXPECT_EQ(2.5f, c.type_weights[role_forward][feature_speed]);
       EXPECT_EQ(-1.0f, c.type_weights[role_goalie][feature_catch]);
       EXPECT_EQ(0.0f, c.type_weights[role_midfielder][feature_turn]);
       EXPECT_EQ(0.3f, c.type_weights[role_defender][feature_stamina]);  // default kept
     }},
    {"type weights refused",
     "type_weight_forward_sped 2\ntype_weight_keeper_speed 2\ntype_weight_forward_speed x\n"
     "type_weight_forward_speed\ntype_weight_forward_\ntype_weight_ 1\nType_weight_forward_speed 2\n",
     illegal("type_weight_forward_sped 2\n") + illegal("type_weight_keeper_speed 2\n") +
         illegal("type_weight_forward_speed x\n") + illegal("type_weight_forward_speed\n") +
         illegal("type_weight_forward_\n") + illegal("type_weight_ 1\n") + illegal("Type_weight_forward_speed 2\n"),
     [](const TConfig& c) { EXPECT_EQ(1.3f, c.type_weights[role_forward][feature_speed]); }},
};

// Adds nothing to the fixture but gives these tests a suite name of their own; ConfigCommandLine
// and ConfigProblems do the same.
class ConfigFile : public InTempDir {};

// One test goes through the whole table with expectations that do not stop it, so a single run
// reports each failing case, named by the trace.
TEST_F(ConfigFile, LinesSetFieldsAndReportIllegalOnes) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    write_file("coach.conf", c.text);
    // A new record for each case: a value set by one case would otherwise stand in for a default
    // that a later case expects.
    TConfig config;
    // Without words the reader falls back on coach.conf in the working directory, which is the
    // file just written. The comparison is exact, so an extra message fails the case as much as a
    // missing one.
    EXPECT_EQ(std::string(kTrying) + kOpened + c.output, run(&config, {}));
    if (c.check != nullptr) c.check(config);
  }
}

// The directory is new and this test writes no file into it. The kickable area is checked because
// it is a computed field, and it must be right even when no file was read.
TEST_F(ConfigFile, MissingFileKeepsDefaults) {
  TConfig config;
  EXPECT_EQ(kMissing, run(&config, {}));
  EXPECT_STREQ("Kolvado", config.team_name);
  EXPECT_FLOAT_EQ(1.085f, config.kickable_area);
}

// The sample file at the top of the repository reads cleanly and changes
// nothing.
TEST_F(ConfigFile, SampleChangesNothing) {
  // COACH_SOURCE_DIR is a macro that the build has to define as a string literal, since it is
  // given to a std::string. The path must be absolute, or at least not depend on the working
  // directory, which SetUp has changed.
  std::ifstream in(std::string(COACH_SOURCE_DIR) + "/coach.conf", std::ios::binary);
  ASSERT_TRUE(in.good());
  // The copy is made byte for byte, so the line ends of the sample are tested as they are.
  write_file("coach.conf", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  TConfig config;
  EXPECT_EQ(std::string(kTrying) + kOpened, run(&config, {}));
  // The expected values come from an untouched record and not from literals, so a changed default
  // needs no edit here but does need the sample to agree with it.
  TConfig defaults;
  EXPECT_STREQ(defaults.team_name, config.team_name);
  EXPECT_STREQ(defaults.server, config.server);
  EXPECT_EQ(defaults.port, config.port);
  // This fails if the sample holds an active port line, even one that gives the default number,
  // because such a line sets the mark.
  EXPECT_FALSE(config.port_configured);
  EXPECT_FALSE(config.print_on_screen || config.error_on_screen || config.save_log || config.export_stats);
  EXPECT_STREQ(defaults.rlog_file, config.rlog_file);
  EXPECT_STREQ(defaults.rerr_file, config.rerr_file);
  EXPECT_EQ(defaults.flush_freq, config.flush_freq);
  EXPECT_EQ(defaults.statistics_mode, config.statistics_mode);
}

// ---------------------------------------------------------------------------
// Every key of the table sets its own field and nothing else.

enum class Kind { kInteger, kReal, kText, kPresence, kOnOff };

// The place and size of one field without its type. KeyCase can thus treat integers, reals, texts
// and flags alike, and the test copies the value out with the type that the kind names.
struct Span {
  const void* at;
  size_t size;
};

// The field is found by a function and not by an address, because each key is tried on a record of
// its own that does not exist when the table is built.
struct KeyCase {
  const char* key;
  Kind kind;
  Span (*field)(const TConfig&);
};

// The one name serves as the key's text and as the member, so only keys spelled like their field
// fit the table. KEY(kInteger, port) becomes {"port", Kind::kInteger, a function giving the
// address and size of c.port}. For a text the size is that of the whole array, not of the word in
// it.
#define KEY(kind, name) {#name, Kind::kind, [](const TConfig& c) { return Span{&c.name, sizeof c.name}; }}

// Holds the keys that the five kinds can describe. Keys with a choice of words, such as
// statistics_mode and assign_types, and the type weights are tried in kFileCases instead. A key
// put in under the wrong kind fails the test, since the kind decides both the line written and the
// type read back.
const KeyCase kKeyCases[] = {
    KEY(kInteger, port), KEY(kInteger, SBE_grid_X), KEY(kInteger, SBE_grid_Y), KEY(kInteger, half_time),
    KEY(kInteger, coach_port), KEY(kInteger, simulator_step), KEY(kInteger, send_step), KEY(kInteger, recv_step),
    KEY(kInteger, say_msg_size), KEY(kInteger, hear_max), KEY(kInteger, hear_inc), KEY(kInteger, hear_decay),
    KEY(kInteger, catch_ban_cycle), KEY(kInteger, record_version), KEY(kInteger, goalie_max_moves),
    KEY(kInteger, say_coach_cnt_max), KEY(kInteger, say_coach_msg_size), KEY(kInteger, send_vi_step),
    KEY(kInteger, sense_body_step), KEY(kInteger, clang_win_size), KEY(kInteger, clang_define_win),
    KEY(kInteger, clang_meta_win), KEY(kInteger, clang_advice_win), KEY(kInteger, clang_info_win),
    KEY(kInteger, clang_mess_delay), KEY(kInteger, clang_mess_per_cycle), KEY(kInteger, player_types),
    KEY(kInteger, subs_max), KEY(kInteger, start_goal_l), KEY(kInteger, start_goal_r), KEY(kInteger, flush_freq),
    KEY(kInteger, ball_stop_power), KEY(kInteger, my_intercept_step),

    KEY(kText, server), KEY(kText, log_file), KEY(kText, record), KEY(kText, replay), KEY(kText, team_name),
    KEY(kText, rlog_file), KEY(kText, rerr_file),

    KEY(kPresence, wind_none), KEY(kPresence, wind_random), KEY(kPresence, coach), KEY(kPresence, coach_w_referee),
    KEY(kPresence, record_log), KEY(kPresence, send_log), KEY(kPresence, print_on_screen),
    KEY(kPresence, error_on_screen), KEY(kPresence, save_log), KEY(kPresence, kolvado_config_file),

    KEY(kOnOff, use_offside), KEY(kOnOff, forbid_kick_off_offside), KEY(kOnOff, verbose),
    KEY(kOnOff, record_messages), KEY(kOnOff, log_times), KEY(kOnOff, fullstate_l), KEY(kOnOff, fullstate_r),
    KEY(kOnOff, export_stats),
    KEY(kOnOff, world_dump),

    KEY(kReal, goal_width), KEY(kReal, player_size), KEY(kReal, player_decay), KEY(kReal, player_rand),
    KEY(kReal, player_weight), KEY(kReal, player_speed_max), KEY(kReal, stamina_max), KEY(kReal, stamina_inc_max),
    KEY(kReal, recover_dec_thr), KEY(kReal, recover_min), KEY(kReal, recover_dec), KEY(kReal, effort_dec_thr),
    KEY(kReal, effort_min), KEY(kReal, effort_dec), KEY(kReal, effort_inc_thr), KEY(kReal, effort_inc),
    KEY(kReal, ball_size), KEY(kReal, ball_decay), KEY(kReal, ball_rand), KEY(kReal, ball_weight),
    KEY(kReal, ball_speed_max), KEY(kReal, ball_accel_max), KEY(kReal, dash_power_rate),
    KEY(kReal, kick_power_rate), KEY(kReal, kickable_margin), KEY(kReal, catch_probability),
    KEY(kReal, catchable_area_l), KEY(kReal, catchable_area_w), KEY(kReal, maxpower), KEY(kReal, minpower),
    KEY(kReal, maxmoment), KEY(kReal, minmoment), KEY(kReal, visible_angle), KEY(kReal, visible_distance),
    KEY(kReal, audio_cut_dist), KEY(kReal, quantize_step), KEY(kReal, quantize_step_l), KEY(kReal, ckick_margin),
    KEY(kReal, wind_dir), KEY(kReal, wind_force), KEY(kReal, wind_rand), KEY(kReal, offside_active_area_size),
    KEY(kReal, inertia_moment), KEY(kReal, maxneckmoment), KEY(kReal, minneckmoment), KEY(kReal, maxneckang),
    KEY(kReal, minneckang), KEY(kReal, offside_kick_margin), KEY(kReal, player_accel_max), KEY(kReal, kick_rand),

    KEY(kReal, player_speed_max_delta_min), KEY(kReal, player_speed_max_delta_max),
    KEY(kReal, stamina_inc_max_delta_factor), KEY(kReal, player_decay_delta_min),
    KEY(kReal, player_decay_delta_max), KEY(kReal, inertia_moment_delta_factor),
    KEY(kReal, dash_power_rate_delta_min), KEY(kReal, dash_power_rate_delta_max),
    KEY(kReal, player_size_delta_factor), KEY(kReal, kickable_margin_delta_min),
    KEY(kReal, kickable_margin_delta_max), KEY(kReal, kick_rand_delta_factor), KEY(kReal, extra_stamina_delta_min),
    KEY(kReal, extra_stamina_delta_max), KEY(kReal, effort_min_delta_factor), KEY(kReal, effort_max_delta_factor),

    KEY(kReal, overlap_on_field_scan), KEY(kReal, power_buffer), KEY(kReal, turnball_worry_dist),
    KEY(kReal, kick_min_dir), KEY(kReal, max_ignore_vel), KEY(kReal, max_turn_kick_pow),
    KEY(kReal, hard_kick_dist_buffer), KEY(kReal, quick_kick_max_angle), KEY(kReal, hardest_kick_max_angle),
    KEY(kReal, fastest_dash_power), KEY(kReal, fast_dash_power), KEY(kReal, moderate_dash_power),
    KEY(kReal, slow_dash_power), KEY(kReal, slowest_dash_power), KEY(kReal, kick_factor), KEY(kReal, run_buffer),
    KEY(kReal, collision_buffer), KEY(kReal, go_to_point_ignore_angle), KEY(kReal, no_turn_max_cycle_diff),
    KEY(kReal, hard_kick_angle_buffer), KEY(kReal, hard_kick_ignore_angle), KEY(kReal, hard_kick_back_buffer),
    KEY(kReal, safe_dribble_ball_dist),
};

#undef KEY

// A TConfig built in zeroed storage, so that its padding compares equal.
class ZeroedConfig {
 public:
  // The order matters: the zeros must be there before the constructor runs, because it need not
  // write the gaps between the members. Cleared afterwards, the defaults would be lost.
  ZeroedConfig() {
    std::memset(storage_, 0, sizeof storage_);
    config_ = new (storage_) TConfig;
  }
  // An object made by placement new is not destroyed by itself, and its storage is a member here,
  // so the destructor is called by hand and there is no delete.
  ~ZeroedConfig() { config_->~TConfig(); }
  // A copy would have a config_ that points into the other object's storage, and the same record
  // would be destroyed twice.
  ZeroedConfig(const ZeroedConfig&) = delete;
  ZeroedConfig& operator=(const ZeroedConfig&) = delete;
  TConfig& operator*() { return *config_; }
  // The raw bytes of the record, for comparing two of them. This works only as long as two fresh
  // records are alike byte for byte: a member that points into its own record or to memory of its
  // own would differ in each.
  const unsigned char* bytes() const { return storage_; }

 private:
  // A plain byte array has an alignment of 1, so the alignment of TConfig has to be asked for
  // before one may be built in it.
  alignas(TConfig) unsigned char storage_[sizeof(TConfig)];
  TConfig* config_;
};

// The offset of a field inside the record.
size_t offset_in(const ZeroedConfig& holder, const void* field) {
  // The field must lie in the record of this same holder. The address of a field in the other
  // record would give a meaningless distance.
  return static_cast<size_t>(static_cast<const unsigned char*>(field) - holder.bytes());
}

TEST(ConfigKeys, EveryKeySetsOnlyItsOwnField) {
  // Guards against entries lost from or added to the table unnoticed; a new key needs this number
  // raised with it.
  EXPECT_EQ(148u, sizeof kKeyCases / sizeof kKeyCases[0]);
  for (const KeyCase& k : kKeyCases) {
    SCOPED_TRACE(k.key);
    // Both records start out equal. Only the subject is given the line, so a difference between
    // them afterwards is the work of that line.
    ZeroedConfig reference;
    ZeroedConfig subject;
    const Span field = k.field(*subject);
    bool default_flag = false;
    // Read before the line is applied, because the on/off line is built from it and the check at
    // the end compares with it.
    if (k.kind == Kind::kOnOff || k.kind == Kind::kPresence) std::memcpy(&default_flag, field.at, sizeof(bool));

    std::string line = k.key;
    switch (k.kind) {
      // The number must be legal for each integer key, including those with limits: it is a valid
      // port, it is above the smallest simulator step of 10, and it is a positive grid size.
      case Kind::kInteger: line += " 4242\n"; break;
      // Uses the colon form and leaves words after the value, so the same pass tries both on each
      // real key.
      case Kind::kReal: line += " : 42.5 words after\n"; break;
      // Short and made of letters only, so it also passes the rules for team names and server
      // names.
      case Kind::kText: line += " abc\n"; break;
      // The word "off" shows that a presence key does not look at its word: the flag is expected
      // to be set all the same.
      case Kind::kPresence: line += " off\n"; break;
      // The word is the opposite of the default, as otherwise a line that did nothing would pass.
      // use_offside starts true and gets "off", verbose starts false and gets "on".
      case Kind::kOnOff: line += default_flag ? " off\n" : " on\n"; break;
    }
    // apply_config_line takes a pointer to writable characters, so it gets a buffer of its own
    // with a closing NUL instead of the string.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    testing::internal::CaptureStdout();
    EXPECT_TRUE((*subject).apply_config_line(text.data()));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    switch (k.kind) {
      case Kind::kInteger: {
        int value = 0;
        std::memcpy(&value, field.at, sizeof value);
        EXPECT_EQ(4242, value);
        break;
      }
      case Kind::kReal: {
        float value = 0;
        std::memcpy(&value, field.at, sizeof value);
        // 42.5 has an exact value as a float, so plain equality is right here.
        EXPECT_EQ(42.5f, value);
        break;
      }
      case Kind::kText:
        EXPECT_STREQ("abc", static_cast<const char*>(field.at));
        break;
      case Kind::kPresence:
      case Kind::kOnOff: {
        bool value = false;
        std::memcpy(&value, field.at, sizeof value);
        // For a presence key this also demands a default of false, because its line can only set
        // the flag.
        EXPECT_NE(default_flag, value);
        break;
      }
    }

    // Nothing else changed, except the mark that a port or a statistics
    // mode was configured.
    const size_t begin = offset_in(subject, field.at);
    const size_t end = begin + field.size;
    const size_t marked = offset_in(subject, &(*subject).port_configured);
    const size_t mode_marked = offset_in(subject, &(*subject).statistics_mode_configured);
    // The byte-wise comparison finds changes in fields that no check names. It also demands that
    // apply_config_line alone leaves kickable_area as it was when kickable_margin, player_size or
    // ball_size is set; the file cases see the area recomputed after a whole get_config.
    for (size_t i = 0; i < sizeof(TConfig); ++i) {
      if ((i >= begin && i < end) || (std::string(k.key) == "port" && i == marked) ||
          (std::string(k.key) == "statistics_mode" && i == mode_marked))
        continue;
      // Stops at the first changed byte to give one message for a key instead of one for each
      // byte. The failure does not end the test, so the next keys are still tried.
      if (reference.bytes()[i] != subject.bytes()[i]) {
        ADD_FAILURE() << "byte " << i << " of the record changed";
        break;
      }
    }
  }
}

// A key the presence kind would accept alone is refused without its word for
// every on/off key, and accepted alone for every presence key.
TEST(ConfigKeys, FlagKindsDifferWithoutAWord) {
  // Takes the flag keys from the same table, so a flag added there is covered here without another
  // edit.
  for (const KeyCase& k : kKeyCases) {
    if (k.kind != Kind::kOnOff && k.kind != Kind::kPresence) continue;
    SCOPED_TRACE(k.key);
    TConfig config;
    std::string line = std::string(k.key) + "\n";
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    testing::internal::CaptureStdout();
    const bool accepted = config.apply_config_line(text.data());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(k.kind == Kind::kPresence, accepted);
    // Ties the message to the result: an accepted line prints nothing, and a refused one prints
    // exactly its own illegal line.
    EXPECT_EQ(accepted ? "" : illegal(line), output);
  }
}

// ---------------------------------------------------------------------------
// The command line.

struct CommandLineCase {
  // The words leave out the program's name, which run puts in front. For the two files a null
  // pointer means that no file is there, which is not the same as an empty text. The check is
  // called without a null test, so each case has to give one.
  const char* name;
  std::vector<std::string> words;
  const char* coach_conf;  // nullptr: no coach.conf
  const char* other_conf;  // nullptr: no other.conf
  std::string output;
  void (*check)(const TConfig&);
};

// The half_time found afterwards tells which file was read last: 20 for coach.conf, 10 for
// other.conf and 300 for neither. The illegal line in other.conf shows its reading in the output
// too.
const char kCoachConf[] = "half_time 20\n";
const char kOtherConf[] = "half_time 10\nbogus line\n";

// The cases fix these rules: coach.conf is read by default only if no -file word opened its file,
// several -file words are read in order with the later value winning, and one file that opened is
// enough to prevent the fallback, even if a later one is missing. After a failed "-file -offline"
// the second word still counts as -offline.
const CommandLineCase kCommandLineCases[] = {
    {"no words", {}, nullptr, nullptr, kMissing,
     [](const TConfig& c) {
       EXPECT_STREQ("Kolvado", c.team_name);
       EXPECT_FLOAT_EQ(1.085f, c.kickable_area);
       EXPECT_FALSE(c.offline);
       EXPECT_FALSE(c.port_configured);
       // The default port depends on the mode: 6002 here, 6001 in the next case with -offline.
       // Neither sets port_configured.
       EXPECT_EQ(6002, c.default_port());
       EXPECT_EQ(300, c.half_time);
     }},
    {"-offline alone", {"-offline"}, nullptr, nullptr, kMissing,
     [](const TConfig& c) {
       EXPECT_TRUE(c.offline);
       EXPECT_EQ(6001, c.default_port());
     }},
    {"-offline among other words", {"x", "--help", "-offline", "y"}, nullptr, nullptr, kMissing,
     [](const TConfig& c) { EXPECT_TRUE(c.offline); }},
    {"other words ignored", {"-Offline", "port", "7000"}, kCoachConf, nullptr,
     std::string(kTrying) + kOpened,
     [](const TConfig& c) {
       // The word is compared with its case, so "-Offline" does nothing. The words "port 7000" do
       // nothing either: a port is a setting of the file and not of the command line.
       EXPECT_FALSE(c.offline);
       EXPECT_FALSE(c.port_configured);
       EXPECT_EQ(20, c.half_time);
     }},
    {"-file then -offline", {"-file", "-offline"}, nullptr, nullptr,
     std::string("\ncan't open configuration file : -offline\n") + kMissing,
     [](const TConfig& c) { EXPECT_TRUE(c.offline); }},
    {"-file read in place of coach.conf", {"-file", "other.conf"}, kCoachConf, kOtherConf,
     "file other.conf opened :\n" + illegal("bogus line\n"),
     [](const TConfig& c) { EXPECT_EQ(10, c.half_time); }},
    {"-file that cannot be opened", {"-file", "nothing.conf"}, kCoachConf, nullptr,
     std::string("\ncan't open configuration file : nothing.conf\n") + kTrying + kOpened,
     [](const TConfig& c) { EXPECT_EQ(20, c.half_time); }},
    {"-file as the last word", {"-offline", "-file"}, kCoachConf, nullptr,
     std::string("\ncan't open configuration file : \n") + kTrying + kOpened,
     [](const TConfig& c) {
       // With no name after it, -file is reported with an empty name and the reader falls back on
       // coach.conf; the word before it keeps its effect.
       EXPECT_TRUE(c.offline);
       EXPECT_EQ(20, c.half_time);
     }},
    {"two -file words read in order", {"-file", "coach.conf", "-file", "other.conf"}, kCoachConf, kOtherConf,
     std::string(kOpened) + "file other.conf opened :\n" + illegal("bogus line\n"),
     [](const TConfig& c) { EXPECT_EQ(10, c.half_time); }},
    {"-file then a missing one", {"-file", "other.conf", "-file", "none"}, kCoachConf, kOtherConf,
     "file other.conf opened :\n" + illegal("bogus line\n") + "\ncan't open configuration file : none\n",
     [](const TConfig& c) { EXPECT_EQ(10, c.half_time); }},
    {"-file with kickable_margin", {"-file", "other.conf"}, nullptr, "kickable_margin 1.0\n",
     "file other.conf opened :\n", [](const TConfig& c) { EXPECT_FLOAT_EQ(1.385f, c.kickable_area); }},
};

class ConfigCommandLine : public InTempDir {};

TEST_F(ConfigCommandLine, WordsAndFiles) {
  for (const CommandLineCase& c : kCommandLineCases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, so the files of the case before must go first, or a case with
    // a null file would still find one. Removing a file that is not there is no error for this
    // function.
    std::filesystem::remove("coach.conf");
    std::filesystem::remove("other.conf");
    if (c.coach_conf != nullptr) write_file("coach.conf", c.coach_conf);
    if (c.other_conf != nullptr) write_file("other.conf", c.other_conf);
    TConfig config;
    EXPECT_EQ(c.output, run(&config, c.words));
    c.check(config);
  }
}

// A mistyped option of two dashes is the run's command-line problem (the
// live run ends on it with status 2), named with the usage; the words of
// coach --log, a settings file's name and the words of one dash are not.
TEST_F(ConfigCommandLine, UnknownOptionOfTwoDashesIsAProblem) {
  const struct {
    std::vector<std::string> words;
    const char* problem;  // nullptr: none
  } cases[] = {
      {{"--lgo", "m.rcg"}, "unknown option --lgo\n"},
      {{"-offline", "--port=6000"}, "unknown option --port=6000\n"},
      {{"--statistics-mode", "exact", "--verbose", "--lgo"}, "unknown option --verbose\n"},
      {{"--help"}, nullptr},
      {{"--statistics-mode", "classic"}, nullptr},
      {{"-file", "--odd.conf"}, nullptr},
      {{"-verbose", "--", "port"}, nullptr},
      {{"--log", "m.rcg", "--truth", "--no-page", "--team", "A"}, nullptr},
  };
  // The first problem is the one kept: in the case with both --verbose and --lgo the text names
  // --verbose. A word that is the value of an option is not judged, so "--odd.conf" after -file
  // passes as a file name, and so does "--" alone.
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    TConfig config;
    run(&config, c.words);
    if (c.problem == nullptr) {
      // Looks at the pointer and not at a text: a null pointer is how the record says that there
      // is no problem.
      EXPECT_EQ(nullptr, config.command_line_problem);
      continue;
    }
    // An assertion that ends the test, because building a string from a null pointer on the next
    // line would be undefined.
    ASSERT_NE(nullptr, config.command_line_problem);
    const std::string problem = config.command_line_problem;
    // rfind with position 0 can match only at the very start, so this tests for a prefix: the
    // result is 0 or npos.
    EXPECT_EQ(0u, problem.rfind(c.problem, 0)) << problem;
    EXPECT_NE(std::string::npos, problem.find("usage: coach")) << problem;
    EXPECT_NE(std::string::npos, problem.find("coach --help")) << problem;
  }
}

// A count of 0 has not even a program name and comes with a null array, so the reader must look at
// the count before it touches a word. It still goes on to look for coach.conf.
TEST_F(ConfigCommandLine, NoWordsAtAll) {
  TConfig config;
  testing::internal::CaptureStdout();
  config.get_config(0, nullptr);
  EXPECT_EQ(kMissing, testing::internal::GetCapturedStdout());
  EXPECT_FALSE(config.offline);
}

}  // namespace

TEST(ConfigKeys, StatisticsModeTakesOneOfItsWords) {
  struct Case {
    const char* line;
    int mode;
    bool legal;
  };
  const Case cases[] = {
      {"statistics_mode exact\n", statistics_exact, true},   {"statistics_mode : classic\n", statistics_classic, true},
      {"statistics_mode Exact\n", statistics_exact, false},  {"statistics_mode exactly\n", statistics_exact, false},
      {"statistics_mode\n", statistics_exact, false},
  };
  // One record goes through all the cases in order, so the value set by an accepted line is still
  // there when the next line is tried.
  TConfig config;
  EXPECT_EQ(statistics_exact, config.statistics_mode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = c.line;
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    // Captured only to keep the illegal-line messages out of the test's own output; the text is
    // dropped, as kFileCases already checks it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.legal, config.apply_config_line(line.data()));
    testing::internal::GetCapturedStdout();
    // The mode column counts only for accepted lines. The second line leaves classic in the shared
    // record, so comparing it after the refused lines that follow would fail.
    if (!c.legal) continue;
    EXPECT_EQ(c.mode, config.statistics_mode);
  }
}

namespace {

// The problems met while reading are kept, each once, under the file they
// came from; a file that opens cleanly leaves none.
class ConfigProblems : public InTempDir {};

TEST_F(ConfigProblems, KeptForLaterRunsUnderTheirFile) {
  // A good line stands between two bad ones to show that reading goes on after a problem. The tab
  // and the colon of the last line are both blanks in the kept text.
  write_file("coach.conf", "statistics_mode bogus\nhalf_time 5\nbogus\tline:x\n");
  TConfig config;
  run(&config, {"-file", "none.conf", "-file", "coach.conf"});
  // The kept form differs from the printed one: no leading blanks, no line end, and the file's
  // name in front of each line's problem. A file that did not open has its name in the message
  // itself.
  const std::vector<std::string> expected = {
      "can't open configuration file : none.conf",
      "coach.conf: illegal line : statistics_mode bogus (statistics_mode takes classic or exact)",
      "coach.conf: illegal line : bogus line x",
  };
  EXPECT_EQ(expected, config.config_problems);
  EXPECT_EQ(expected[0] + "; " + expected[1] + "; " + expected[2], config.config_problems_text());
  EXPECT_EQ(5, config.half_time);

  // A second record, since the problems stay with the record that met them and the first one has
  // three already.
  TConfig clean;
  write_file("coach.conf", "half_time 5\n");
  run(&clean, {});
  EXPECT_TRUE(clean.config_problems.empty());
  EXPECT_EQ("", clean.config_problems_text());
}

TEST_F(ConfigProblems, OneLineHowEverManyThereAre) {
  for (const int lines : {8, 1000}) {
    SCOPED_TRACE(lines);
    std::string text;
    for (int i = 0; i < lines; ++i) text += "bad" + std::to_string(i) + "\n";
    write_file("coach.conf", text);
    TConfig config;
    run(&config, {});
    EXPECT_EQ(static_cast<size_t>(lines), config.config_problem_count);
    EXPECT_EQ(std::min<size_t>(lines, 64), config.config_problems.size());
    const std::string line = config.config_problems_text();
    EXPECT_EQ(0u, line.find("coach.conf: illegal line : bad0; coach.conf: illegal line : bad1; ")) << line;
    // Five problems are written out, bad0 to bad4, and the rest is a number: "and 3 more" for 8
    // lines and "and 995 more" for 1000. It has to come from the full count, since the 64 kept
    // problems would give only 59.
    EXPECT_NE(std::string::npos, line.find("bad4; and " + std::to_string(lines - 5) + " more")) << line;
    EXPECT_EQ(std::string::npos, line.find("bad5")) << line;
    EXPECT_EQ(std::string::npos, line.find('\n')) << line;
  }
}

// The pointers lead into the caller's strings, so that vector must outlive the result and must not
// be changed meanwhile. The closing null pointer is not part of the count, so callers pass
// words.size(). Unlike in run, the program's name has to be among the words.
std::vector<char*> words_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  return argv;
}

TEST(CommandLineHelp, AskedByItsOwnWordOnly) {
  const struct {
    std::vector<std::string> words;
    bool help;
  } cases[] = {
      {{"coach", "--help"}, true},
      {{"coach", "-h"}, true},
      {{"coach", "-offline", "x", "-h"}, true},
      {{"coach", "--log", "m.rcg", "--help"}, true},
      {{"coach", "-o", "-h"}, true},  // -o takes no value in a live run
      {{"coach"}, false},
      {{"coach", "-help", "--helps", "-H", "h"}, false},
      {{"coach", "-file", "-h"}, false},  // a settings file named -h
      {{"coach", "--log", "m.rcg", "-o", "-h"}, false},
      {{"coach", "--log", "m.rcg", "--team", "--help"}, false},
      {{"coach", "--log", "m.rcg", "--side", "-h", "--jobs", "-h"}, false},
  };
  // A help word counts unless it is the value of the option before it. That depends on the mode:
  // -o takes a folder only after --log, so "-o -h" asks for help in a live run and names a folder
  // "-h" in a log run.
  for (const auto& c : cases) {
    // The table is constant, but argv needs writable characters, so each case works on a copy.
    std::vector<std::string> words = c.words;
    std::vector<char*> argv = words_of(words);
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    EXPECT_EQ(c.help, asks_for_help(static_cast<int>(words.size()), argv.data())) << line;
  }
  // No words and no array: the count must be tested before the first word is read.
  EXPECT_FALSE(asks_for_help(0, nullptr));
}

TEST(CommandLineHelp, UsageNamesEveryModeWordAndOption) {
  const std::string usage = kCoachUsage;
  for (const char* word : {"-offline", "-file CONF", "--log FILE|FOLDER", "--team NAME", "--side l|r", "-o DIR",
                           "--truth", "--no-page", "--jobs N", "--help", "-h", "online coach", "trainer"})
    EXPECT_NE(std::string::npos, usage.find(word)) << word;
}

// Every word but "-offline", "-file" and the name after it gets one line.
TEST(CommandLineHelp, UnknownWordsAreNamedOneLineEach) {
  // The names after -file are left out whatever they look like, so "my.conf" and "-x" get no line
  // here. The same "-x" without -file before it is reported further down.
  std::vector<std::string> words = {"coach", "-file", "my.conf", "-verbose", "-offline", "port", "-file", "-x"};
  std::vector<char*> argv = words_of(words);
  testing::internal::CaptureStderr();
  report_unknown_words(static_cast<int>(words.size()), argv.data());
  EXPECT_EQ(
      "coach: unknown word \"-verbose\" ignored (coach --help lists the words)\n"
      "coach: unknown word \"port\" ignored (coach --help lists the words)\n",
      testing::internal::GetCapturedStderr());
  // A word of two dashes is no word to ignore: the settings reader refuses it.
  std::vector<std::string> dashed = {"coach", "--lgo", "-x"};
  std::vector<char*> dashed_argv = words_of(dashed);
  testing::internal::CaptureStderr();
  report_unknown_words(static_cast<int>(dashed.size()), dashed_argv.data());
  EXPECT_EQ("coach: unknown word \"-x\" ignored (coach --help lists the words)\n",
            testing::internal::GetCapturedStderr());
  // Capturing starts anew after each read, so this compares only what the call with no words
  // prints.
  testing::internal::CaptureStderr();
  report_unknown_words(0, nullptr);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

}  // namespace
