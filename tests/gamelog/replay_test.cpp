// A recorded match told to the coach (the messages of the feed) and the
// exact truth of the same match.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "gamelog/feed.h"
#include "log_fixture.h"
#include "parser/parser.h"
#include "gamelog/reader.h"
#include "scripted_match.h"
#include "core/replay.h"
#include "gamelog/truth.h"
#include "parser/types.h"

namespace {

// The string is built from the pointer alone, so the text must end in a null; the length goes
// unused. Each message is copied, which lets it outlive whatever buffer the feed built it in.
void keep(void* context, const char* text, size_t) { static_cast<std::vector<std::string>*>(context)->push_back(text); }

// Runs a whole log through a feed and returns its messages in the order they were given. A null
// team or a negative side leaves that choice unmade, so a test picks its coach by name or by side.
// Failures are EXPECTs because an ASSERT cannot be used in a function that returns a value.
std::vector<std::string> feed_of(const std::string& path, const char* team, int side, int version) {
  std::vector<std::string> messages;
  gamelog::Game_Log_Reader reader;
  EXPECT_TRUE(reader.open(path.c_str()));
  gamelog::Coach_Feed feed(&keep, &messages, version);
  if (team != nullptr) feed.choose_team(team);
  if (side >= 0) feed.choose_side(side);
  for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) EXPECT_TRUE(feed.take(reader, k));
  return messages;
}

// Keeps the order of the messages. Callers end a prefix with a space where a number or word must
// end there: "(see_global 2 " takes cycle 2 and not cycle 20.
std::vector<std::string> starting(const std::vector<std::string>& all, const char* prefix) {
  std::vector<std::string> out;
  for (const std::string& m : all)
    if (m.compare(0, std::strlen(prefix), prefix) == 0) out.push_back(m);
  return out;
}

class Replay : public ::testing::Test {
 protected:
  // The body runs while the members still live, so dir still names the directory to remove.
  ~Replay() override { log_fixture::remove_dir(dir); }
  // Must stay above path: members are initialised in the order of declaration, and the initialiser
  // of path writes into this directory.
  std::string dir = log_fixture::temp_dir();
  std::string path = log_fixture::write_plain(dir, "match.rcg", log_fixture::scripted_match());
};

TEST_F(Replay, TheRefereeWordsTheCoachWouldHaveHeard) {
  const std::vector<std::string> hears = starting(feed_of(path, "Home", -1, 8), "(hear ");
  // The whole list is compared, so a word too many or out of order fails as well. These are 13
  // words from a log with 9 play mode items: words and lines are not one to one. Cycles can differ
  // too, as the play_on that the log puts at cycle 2 is heard at 1.
  const std::vector<std::string> expected = {
      "(hear 0 referee kick_off_l)",        "(hear 1 referee play_on)",
      "(hear 7 referee goal_l_1)",          "(hear 8 referee kick_off_r)",
      "(hear 8 referee play_on)",           "(hear 11 referee goalie_catch_ball_r)",
      "(hear 11 referee free_kick_r)",      "(hear 12 referee play_on)",
      "(hear 300 referee half_time)",       "(hear 300 referee before_kick_off)",
      "(hear 300 referee kick_off_l)",      "(hear 600 referee time_up)",
      "(hear 600 referee time_over)"};
  EXPECT_EQ(hears, expected);
}

TEST_F(Replay, StartAndViewsAsTheServerSendsThem) {
  const std::vector<std::string> home = feed_of(path, "Home", -1, 8);
  // Stops the test before the fixed indexes below could run past the end of a short list.
  ASSERT_GE(home.size(), 8u);
  EXPECT_EQ(home[0], "(init l ok)");
  EXPECT_EQ(home[1].compare(0, 14, "(server_param "), 0);
  EXPECT_EQ(home[5], "(ok eye on)");
  // The coach's own substitution carries the player's number and his new type. The same change
  // reaches the other coach further down as "(change_player_type 2)", without the type.
  EXPECT_EQ(starting(home, "(change_player_type"), std::vector<std::string>{"(change_player_type 2 1)"});
  const std::vector<std::string> views = starting(home, "(see_global ");
  // 16 shows and the half-time view the log does not keep.
  ASSERT_EQ(views.size(), 17u);
  EXPECT_EQ(views[0],
            "(see_global 1 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ((p \"Home\" 1 goalie) -50 0 0 0 12 -3) "
            "((p \"Home\" 2) -0.5 0 0 0 12 -3) ((p \"Home\" 3) 40 2 0 0 12 -3) ((p \"Away\" 1 goalie) 50 0 0 0 12 -3) "
            "((p \"Away\" 2) 10 0 0 0 12 -3))");
  // The centre spot, and nobody left in the centre circle.
  EXPECT_EQ(views[14],
            "(see_global 300 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ((p \"Home\" 1 goalie) -50 0 0 0 12 -3) "
            "((p \"Home\" 2) -20 0 0 0 12 -3) ((p \"Home\" 3) 40 2 0 0 12 -3) ((p \"Away\" 1 goalie) 50 0 0 0 12 -3))");

  // Here the coach is chosen by side and no name is given: 1 is the right side, hence "init r".
  const std::vector<std::string> away = feed_of(path, nullptr, 1, 8);
  EXPECT_EQ(away[0], "(init r ok)");
  EXPECT_EQ(starting(away, "(change_player_type"), std::vector<std::string>{"(change_player_type 2)"});
}

// The same log is fed twice, with nothing but the client version changed. The flag comes last in
// the player's entry, after the neck angle, so searching for " k)" is enough to show that version
// 8 has none.
TEST_F(Replay, LaterClientVersionsCarryTheKickFlag) {
  const std::vector<std::string> v8 = starting(feed_of(path, "Home", -1, 8), "(see_global 2 ");
  const std::vector<std::string> v13 = starting(feed_of(path, "Home", -1, 13), "(see_global 2 ");
  ASSERT_EQ(v13.size(), 1u);
  EXPECT_NE(v13[0].find("((p \"Home\" 2) -0.5 0 0 0 12 -3 k)"), std::string::npos) << v13[0];
  EXPECT_EQ(v8[0].find(" k)"), std::string::npos);
}

TEST_F(Replay, AMissingTeamIsNamed) {
  gamelog::Game_Log_Reader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  std::vector<std::string> messages;
  gamelog::Coach_Feed feed(&keep, &messages, 8);
  feed.choose_team("Kolvado");
  // A false from take() ends the loop before another item is read, so the error checked below is
  // the one from the refusal.
  bool told = true;
  for (gamelog::Item_Kind k; told && (k = reader.next()) != gamelog::item_end;) told = feed.take(reader, k);
  EXPECT_FALSE(told);
  EXPECT_EQ(feed.error(), "team Kolvado is not in this log (its teams: Home, Away)");
  // The parameter lines come before the team line in the log, so the feed has to hold its opening
  // messages back until it knows whether the team plays. Sending them as they are read would break
  // this.
  EXPECT_TRUE(messages.empty());
}

TEST_F(Replay, TruthOfTheScriptedMatch) {
  gamelog::Game_Log_Reader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  gamelog::Log_Truth truth;
  std::string error;
  // The CSV goes into the fixture's directory and is removed with it.
  const std::string csv = dir + "/truth.csv";
  ASSERT_TRUE(truth.open(csv.c_str(), &error)) << error;
  for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) truth.take(reader, k);
  // Has to come after the last item and before the checks: the file is read below while truth is
  // still alive, so the rows must have reached it by the end of this call, not in a destructor.
  truth.finish(reader);

  const gamelog::Truth_Team_Counts& home = truth.team(0);
  // The two kicks are the pass by number 2 and the shot by number 3, the two rows looked for in
  // the CSV below.
  EXPECT_EQ(home.kicks, 2);
  EXPECT_EQ(home.passes, 1);
  EXPECT_EQ(home.passes_success, 1);
  EXPECT_EQ(home.shots, 1);
  EXPECT_EQ(home.shots_goal, 1);
  EXPECT_EQ(home.goals, 1);
  // The side counts from 0 but the player goes by his shirt number, unlike the players array of a
  // show, where number 3 stands at index 2.
  EXPECT_EQ(truth.player(0, 3).passes_received, 1);
  const gamelog::Truth_Team_Counts& away = truth.team(1);
  EXPECT_EQ(away.kicks, 1);
  EXPECT_EQ(away.passes, 1);  // to their own goalie, who caught it
  EXPECT_EQ(away.passes_success, 1);
  EXPECT_EQ(away.shots, 0);

  const std::string text = log_fixture::read_file(csv);
  EXPECT_EQ(text.compare(0, std::strlen(gamelog::kTruthHeader), gamelog::kTruthHeader), 0);
  // The pass at the cycle of the show whose ball the kick moved, ended when
  // 3 took the ball in the step into show 5; the shot from there.
  EXPECT_NE(text.find("\n1,pass,l,2,0,0,,,l,3,success,5\n"), std::string::npos) << text;
  // The leading line break pins the first field, so that cycle 4 cannot be found inside 14. The
  // last field, 7, is the cycle at which the referee's goal_l_1 is heard.
  EXPECT_NE(text.find("\n4,shot,l,3,39.5,2,,,,,goal,7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n11,catch,r,1,"), std::string::npos);
  EXPECT_NE(text.find(",end,,,,,,,,,1-0,"), std::string::npos);
}

// The fields of one CSV row, quoted fields unquoted.
std::vector<std::string> csv_fields(const std::string& row) {
  // Starts with one empty field, so back() is valid from the first character and a row with n
  // unquoted commas gives n + 1 fields. For example, a,"b,""c", gives three: a, then b,"c and an
  // empty one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char ch = row[i];
    // Must be tested before the single quote below: a doubled quote inside a quoted field stands
    // for one character, and taken singly the pair would close and reopen the field and be lost.
    if (quoted && ch == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (ch == '"') {
      quoted = !quoted;
    } else if (ch == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  return fields;
}

// Team names and referee words are written as the log has them: quoted
// where CSV needs it, so that every row keeps its twelve fields.
TEST_F(Replay, TruthFieldsAreQuotedAsCsvQuotes) {
  struct Case {
    const char* home;
    const char* mode;
  } cases[] = {{"Ho,me", "play_on"},
               {"Ho\"me", "free,kick"},
               {"Plain", "say_\"hi\""},
               // Cut at 40 characters before the quoting.
               {"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"", "play_on"}};
  for (const Case& c : cases) {
    std::string t = log_fixture::scripted_match();
    // The search starts from the beginning each time, so a case's name must never bring " Home "
    // back or the loop would not end. Replacing 4 characters from at + 1 leaves the spaces around
    // the name alone.
    for (size_t at; (at = t.find(" Home ")) != std::string::npos;) t.replace(at + 1, 4, c.home);
    // 20 is the length of "(playmode 2 play_on)". If the scripted match lost that line, find()
    // would give npos and replace() would throw.
    t.replace(t.find("(playmode 2 play_on)"), 20, std::string("(playmode 2 ") + c.mode + ")");
    const std::string csv = dir + "/quoted.csv";
    {
      // The inner block closes the reader and the truth before the file is read back.
      gamelog::Game_Log_Reader reader;
      ASSERT_TRUE(reader.open(log_fixture::write_plain(dir, "quoted.rcg", t).c_str()));
      gamelog::Log_Truth truth;
      std::string error;
      ASSERT_TRUE(truth.open(csv.c_str(), &error)) << error;
      for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) truth.take(reader, k);
      truth.finish(reader);
    }
    // Splitting at line breaks works because none of the names or words in the cases holds one.
    std::istringstream rows(log_fixture::read_file(csv));
    // These two prove that the rows in question were met; without them a file lacking both would
    // pass, as the checks inside the loop would not run.
    bool named = false;
    bool moded = false;
    for (std::string row; std::getline(rows, row);) {
      const std::vector<std::string> f = csv_fields(row);
      // An ASSERT, since the fields are indexed up to 10 below. A comma written unquoted would
      // show here as a thirteenth field.
      ASSERT_EQ(f.size(), 12u) << c.home << ": " << row;
      if (f[1] == "team" && f[2] == "l") {
        named = true;
        // Shorter names pass through substr unchanged. The name made of quotes comes back as 40 of
        // them, which CSV writes as 80 between two more; a cut made after the quoting could split
        // a pair.
        EXPECT_EQ(f[10], std::string(c.home).substr(0, 40)) << row;
      }
      if (f[1] == "play_mode" && f[0] == "2") {
        moded = true;
        EXPECT_EQ(f[10], c.mode) << row;
      }
    }
    EXPECT_TRUE(named) << c.home;
    EXPECT_TRUE(moded) << c.home;
  }
}

// A view too long for its buffer keeps whole players only and stays
// closed; one note says so, for the first such view.
TEST_F(Replay, ViewTooLongForItsBufferLeavesOutWholePlayers) {
  using P = log_fixture::Player;
  std::vector<P> players;
  // Puts the left side at x from -11 to -21 and the right side at 11 to 21. Whole numbers matter,
  // because the digits added below begin with the decimal point.
  for (int unum = 1; unum <= 11; ++unum) {
    players.push_back(P{'l', unum, -10.0 - unum, 1});
    players.push_back(P{'r', unum, 10.0 + unum, 1});
  }
  // Each x written with 1000 digits: 22 players do not fit 16 KB.
  const std::string digits = "." + std::string(999, '0') + "1";
  std::string show = log_fixture::show_line(1, 0, 0, 0, 0, players);
  // The x of a player follows his state, so it begins 5 characters after the match and ends at the
  // next space. Moving on by 5 keeps the same player from being found again, which would never
  // end.
  for (size_t at = 0; (at = show.find(" 0x1 ", at)) != std::string::npos; at += 5) {
    const size_t x_end = show.find(' ', at + 5);
    show.insert(x_end, digits);
  }
  // The same show stands twice, so that two views are too long while the single note expected
  // below covers the first.
  const std::string text = log_fixture::header() + "(playmode 1 play_on)\n(team 1 Home Away 0 0)\n" + show + "\n" +
                           show + "\n(playmode 2 time_over)\n";
  const std::string file = log_fixture::write_plain(dir, "long.rcg", text);
  std::vector<std::string> messages;
  gamelog::Game_Log_Reader reader;
  ASSERT_TRUE(reader.open(file.c_str()));
  gamelog::Coach_Feed feed(&keep, &messages, 8);
  feed.choose_team("Home");
  for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) ASSERT_TRUE(feed.take(reader, k));
  // item_end also ends a reading that failed, so the error tells whether the whole log was read.
  ASSERT_EQ(reader.error(), "");
  const std::vector<std::string> views = starting(messages, "(see_global ");
  ASSERT_EQ(views.size(), 2u);
  for (const std::string& v : views) {
    // Strictly less, which leaves room for a terminating null within the 16384 bytes.
    EXPECT_LT(v.size(), 16384u);
    // Equal numbers of opening and closing brackets, with "))" at the end, mean that the last
    // player and the view itself were both closed.
    int depth = 0;
    for (char ch : v) depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    EXPECT_EQ(depth, 0) << v.substr(v.size() - 80);
    EXPECT_EQ(v.substr(v.size() - 2), "))");
    // Every player in it whole: his x as written.
    size_t named = 0;
    // Counts the players begun, then those whose x is there to its last digit and followed by a
    // space. A player cut within his x would make the two differ.
    for (size_t at = 0; (at = v.find("((p ", at)) != std::string::npos; ++at) ++named;
    size_t whole = 0;
    for (size_t at = 0; (at = v.find(digits + " ", at)) != std::string::npos; ++at) ++whole;
    EXPECT_EQ(named, whole);
    // A player takes somewhat over 1000 bytes, so about 15 of the 22 fit. The bounds are loose on
    // purpose: a small change of the format need not break them.
    EXPECT_GT(named, 10u);
    EXPECT_LT(named, 22u);
  }
  ASSERT_EQ(feed.notes().size(), 1u);
  EXPECT_NE(feed.notes()[0].find("the view of cycle 1 is longer than the 16384 bytes a view is built in: "),
            std::string::npos)
      << feed.notes()[0];
}

// A dribble: the kicker touches the ball again after it left his reach;
// touches while it stays with him are one possession.
TEST_F(Replay, DribbleAndOnePossession) {
  using P = log_fixture::Player;
  std::string t = log_fixture::header() + "(playmode 1 play_on)\n(team 1 Home Away 0 0)\n";
  // Adds one show: the left side's number 2 stays at the origin, so bx is his distance from the
  // ball, and his opponent at x 30 is far from it. kicks is a running total, so a touch is a rise
  // from one show to the next.
  auto line = [&t](int cycle, double bx, int kicks) {
    t += log_fixture::show_line(cycle, bx, 0, 0.5, 0,
                                {P{'l', 2, 0, 0, 0x1, kicks}, P{'r', 2, 30, 0, 0x1, 0}}) +
         "\n";
  };
  line(1, 0.3, 0);
  line(2, 0.5, 1);  // a touch; the ball stays within his reach
  line(3, 0.6, 2);  // again: the same possession
  line(4, 2.0, 3);  // away from him
  line(5, 0.5, 3);  // back within reach
  line(6, 0.4, 4);  // his touch after the ball left him: a dribble
  t += "(playmode 7 time_over)\n";
  // The count stays at 4: this show comes after the end of play and adds no touch.
  line(7, 0.4, 4);
  const std::string file = log_fixture::write_plain(dir, "dribble.rcg", t);
  gamelog::Game_Log_Reader reader;
  ASSERT_TRUE(reader.open(file.c_str()));
  // No CSV is opened here; the counts are kept all the same.
  gamelog::Log_Truth truth;
  for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) truth.take(reader, k);
  truth.finish(reader);
  // All four rises of the count are kicks, but the first three belong to one possession, which
  // becomes the dribble when he touches the ball again at 6. That last touch has no receiver and
  // counts as the stopped pass.
  EXPECT_EQ(truth.team(0).kicks, 4);
  EXPECT_EQ(truth.team(0).dribbles, 1);
  EXPECT_EQ(truth.team(0).passes, 1);  // the last one, stopped by the end
  EXPECT_EQ(truth.team(0).passes_stopped, 1);
}

// The shot tests agree with the ones the statistics apply to a live ball.
TEST(Truth_Shot_Tests, GoalAndPosts) {
  struct Case {
    double x, y, vx, vy;
    // The goal the ball heads for: 1 at positive x, -1 at negative x, 0 when it reaches neither.
    // With the goal line at 52.5, the ball from (40, 2) moving (2.5, 1.5) crosses it at y = 2 +
    // 12.5 * 0.6 = 9.5, wide of the posts, so it reaches the line but is not between.
    int goal;
    bool between;
  } cases[] = {
      {40, 2, 2.5, 0, 1, true},     {40, 2, 2.5, 1.5, 1, false}, {-40, 0, -2.6, 0.2, -1, true},
      {30, 0, 2.5, 1.2, 1, false},  {0, 0, 0.05, 0, 0, false},
  };
  for (const Case& c : cases) {
    const int goal = gamelog::truth_ball_reaches_goal(c.x, c.y, c.vx, c.vy, 7.01);
    EXPECT_EQ(goal, c.goal) << c.x << "," << c.y << " " << c.vx << "," << c.vy;
    // Takes the goal just computed, not the expected one, so the two functions are tested as a
    // chain, including a goal of 0.
    EXPECT_EQ(gamelog::truth_heads_between_posts(c.x, c.y, c.vx, c.vy, goal, 7.01), c.between)
        << c.x << "," << c.y << " " << c.vx << "," << c.vy;
  }
}

}  // namespace

namespace {

// Two readings of the same views: one parser takes their texts, the other
// their values, as the offline run hands them over.
struct Both {
  // Index 0 belongs to the text parser and index 1 to the values parser throughout. The parsers
  // keep pointers into these arrays, so they are declared after them, and a Both must not be
  // copied: the parsers of the copy would still write to the original.
  TConfig config[2];
  TInfo info[2];
  int cycle[2] = {-1, -1};
  TCoach_Parser text{&config[0], &info[0], &cycle[0]};
  TCoach_Parser values{&config[1], &info[1], &cycle[1]};
  int views_as_values = 0;
};

void to_text_parser(void* context, const char* text, size_t) {
  Both* both = static_cast<Both*>(context);
  both->text.parse_message(text);
}
void to_values_parser(void* context, const char* text, size_t) {
  Both* both = static_cast<Both*>(context);
  both->values.parse_message(text);
}
// Turns the view into the parser's own form first; 22 has room for both sides of 11. The arrays
// last only for this call. The count lets the test prove that views really took this way and did
// not all go as text.
void view_to_values_parser(void* context, const gamelog::View_Values& view) {
  Both* both = static_cast<Both*>(context);
  float ball[4];
  Seen_Player players[22];
  const int count = view_players(view, ball, players);
  both->values.take_global_view(view.cycle, ball, players, count);
  ++both->views_as_values;
}

// Comparing the bytes also lets a NaN equal one of the same bits, which == would not.
bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }  // -0 is not 0

// Every field a view writes, in both worlds.
void expect_same_world(const Both& b, const std::string& where) {
  const TInfo& x = b.info[0];
  const TInfo& y = b.info[1];
  EXPECT_EQ(b.cycle[0], b.cycle[1]) << where;
  EXPECT_EQ(x.message_kind, y.message_kind) << where;
  EXPECT_TRUE(same_float(x.ball.pos.x, y.ball.pos.x) && same_float(x.ball.pos.y, y.ball.pos.y) &&
              same_float(x.ball.vel.x, y.ball.vel.x) && same_float(x.ball.vel.y, y.ball.vel.y))
      << where;
  EXPECT_STREQ(x.our_team_name, y.our_team_name) << where;
  EXPECT_STREQ(x.their_team_name, y.their_team_name) << where;
  EXPECT_EQ(x.our_goalie, y.our_goalie) << where;
  EXPECT_EQ(x.their_goalie, y.their_goalie) << where;
  // The worlds are indexed by shirt number, so slot 0 is left out. Players absent from a view are
  // compared too, which would show a value left over from an earlier view in one world alone.
  for (int unum = 1; unum <= 11; ++unum) {
    for (int team = 0; team < 2; ++team) {
      const World_Player_Info& p = team == 0 ? x.teammates[unum] : x.opponents[unum];
      const World_Player_Info& q = team == 0 ? y.teammates[unum] : y.opponents[unum];
      const std::string who = where + (team == 0 ? ", ours " : ", theirs ") + std::to_string(unum);
      EXPECT_EQ(p.seen, q.seen) << who;
      EXPECT_EQ(p.unum, q.unum) << who;
      EXPECT_STREQ(p.team, q.team) << who;
      EXPECT_TRUE(same_float(p.pos.x, q.pos.x) && same_float(p.pos.y, q.pos.y) && same_float(p.vel.x, q.vel.x) &&
                  same_float(p.vel.y, q.vel.y))
          << who << ": (" << p.pos.x << ", " << p.pos.y << ") against (" << q.pos.x << ", " << q.pos.y << ")";
      EXPECT_TRUE(same_float(p.body_angle, q.body_angle) && same_float(p.neck_angle, q.neck_angle)) << who;
      EXPECT_EQ(p.goalie, q.goalie) << who;
      EXPECT_EQ(p.kick_flag, q.kick_flag) << who;
      EXPECT_EQ(p.tackle_flag, q.tackle_flag) << who;
      EXPECT_EQ(p.foul_flag, q.foul_flag) << who;
      EXPECT_EQ(p.card, q.card) << who;
    }
  }
}

// Returns how many views went as values.
int read_both_ways(const std::string& path, int version, Statistics_Mode mode) {
  // Both feeds take the same items from one reader, so the way a view is handed over is the one
  // difference between the two worlds.
  Both b;
  for (TConfig& c : b.config) {
    std::snprintf(c.team_name, sizeof c.team_name, "%s", "Home");
    c.statistics_mode = mode;
  }
  gamelog::Coach_Feed as_text(&to_text_parser, &b, version);
  gamelog::Coach_Feed as_values(&to_values_parser, &b, version);
  // Views go to this callback when their numbers allow it. The other messages, and a view that has
  // to go as text, still reach the same parser through to_values_parser.
  as_values.give_views(&view_to_values_parser, &b);
  for (gamelog::Coach_Feed* f : {&as_text, &as_values}) f->choose_team("Home");
  gamelog::Game_Log_Reader reader;
  EXPECT_TRUE(reader.open(path.c_str()));
  for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;) {
    // next() is called once a round and both feeds take that item before the worlds are compared.
    // Comparing after each item names the log line at which they first part.
    EXPECT_TRUE(as_text.take(reader, k));
    EXPECT_TRUE(as_values.take(reader, k));
    expect_same_world(b, path + " after line " + std::to_string(reader.line_number()) + ", version " +
                             std::to_string(version));
  }
  EXPECT_EQ(as_text.views(), as_values.views());
  return b.views_as_values;
}

}  // namespace

// A view handed to the chain as its values fills the world state as its text
// does, bit for bit: positions, goalies, flags and cards, a new half's view,
// and numbers of every form (a view with a number the values do not take
// goes as its text).
TEST_F(Replay, ViewsAsValuesFillTheWorldAsTheirTexts) {
  using P = log_fixture::Player;
  // The list has gaps (left 8 to 11, right 2 and 4 to 10), so players not in the view are compared
  // as well as those in it.
  const std::vector<P> flags = {P{'l', 1, -50.25, -0.0001, 0x9},   P{'l', 2, -0, 0.5, 0x3},
                                P{'l', 3, 12, -7.125, 0x1001},     P{'l', 4, 33.3333, 1, 0x20001},
                                P{'l', 5, -1, 1, 0x40001},         P{'l', 6, 16777.216, 2, 0x80001},
                                P{'l', 7, 0.1234, 3, 0x0},         P{'r', 1, 50, 0.0001, 0x9},
                                P{'r', 3, -3.5, 4, 0x2 | 0x40000}, P{'r', 11, 9, 9, 0x1}};
  std::string text = log_fixture::scripted_match();
  const std::string more = "(playmode 601 play_on)\n" + log_fixture::show_line(601, 1.5, -2.25, 0.3, -0.03, flags) +
                           "\n" + log_fixture::show_line(602, 1e-05, 0, 0, 0, flags) + "\n";
  // Goes in before time_over so that the added shows are read while the match still runs, although
  // their cycles are later than 600. The added text ends with a line break, which keeps the
  // time_over line on its own.
  text.insert(text.find("(playmode 600 time_over)"), more);
  const std::string file = log_fixture::write_plain(dir, "values.rcg", text);
  // Both versions are needed because the text of a view depends on them: the kick flag, for one,
  // is missing at 8 and present at 13.
  for (int version : {gamelog::kClassicClientVersion, 14}) {
    for (Statistics_Mode mode : {statistics_classic, statistics_exact}) {
      const int values = read_both_ways(file, version, mode);
      // The scripted match gives 17 views and the added shows two more, so 18 of 19 can go as
      // values. The bound is a floor that fails if views fall back to text in number.
      EXPECT_GT(values, 15) << version;  // all but the one with 1e-05
    }
  }
}
