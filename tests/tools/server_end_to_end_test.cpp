// End-to-end tests of the practice server program over UDP on 127.0.0.1:
// the handshake on both ports, the replies, say with the CLang limits, the
// trainer's commands, a whole fast match with its ground truth, and replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "practice_process.h"

namespace {

// Tests start the real server and check it from outside, as a coach or trainer program would meet
// it. A client sends its init to a public port, learns its own port from the sender of the answer
// and sends its commands there; init_coach does this and empties the queue of start messages.
// Datagrams wait in the socket until read, so a test must take or skip what came earlier before it
// can match a reply. Matches are driven by answering (think) with (done), and the server's files
// are compared afterwards.
const double kWait = 5.0;

// Digits from at, at least one; returns the position after them, or npos.
size_t skip_digits(const std::string& text, size_t at) {
  // In "12.5" from 0 the first other character is at 2, which is returned. With no digit at all
  // stop equals at and the result is npos, so "1." fails after its point.
  const size_t end = text.find_first_not_of("0123456789", at);
  const size_t stop = end == std::string::npos ? text.size() : end;
  return stop > at ? stop : std::string::npos;
}

// A number as the server prints it: -?D+(.D+)?(e[-+]D+)?
bool printed_number(const std::string& text) {
  // Traced on "-1.5e-07": the sign moves at to 1, the digits to 2, the fraction to 4, and the
  // exponent to 8, the length. "5e7" is refused, since the exponent must have a sign.
  size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  at = skip_digits(text, at);
  if (at != std::string::npos && at < text.size() && text[at] == '.') at = skip_digits(text, at + 1);
  if (at != std::string::npos && at < text.size() && text[at] == 'e') {
    if (at + 1 >= text.size() || (text[at + 1] != '-' && text[at + 1] != '+')) return false;
    at = skip_digits(text, at + 2);
  }
  // True only when the whole text was used up; npos from a failed part never equals the size.
  return at == text.size();
}

// A client that has done the init on the online coaches' port.
struct Coach_Client {
  Udp_Client udp;
  int port = 0;  // the server's port for this client
  std::vector<std::string> after_init;
};

// ASSERT_TRUE can only stand in a function that returns void, so the port and the messages come
// back through c.
void init_coach(const Server_Process& server, Coach_Client* c, const std::string& team = "Kolvado",
                const std::string& answer = "(init l ok)") {
  c->udp.send(server.coach_port(), "(init " + team + " (version 8.05))");
  std::string bytes;
  // The sender's port of this answer is the one that takes the client's commands from now on.
  ASSERT_TRUE(c->udp.receive(&bytes, &c->port, kWait));
  EXPECT_EQ(datagram_text(bytes), answer);
  EXPECT_NE(c->port, server.coach_port());
  // The parameters, the 18 player types and one clang message per player.
  for (int i = 0; i < 2 + 18 + 22; ++i) {
    // All 42 have to be read here; any left in the socket would be taken by ask for the reply to
    // its first command.
    ASSERT_TRUE(c->udp.receive(&bytes, nullptr, kWait)) << i;
    c->after_init.push_back(datagram_text(bytes));
  }
}

// Takes the very next datagram as the reply, so it fits only while nothing else is on its way,
// above all no views. Where notices or views can come first, the tests use receive_until or
// change_reply.
std::string ask(Coach_Client* c, const std::string& command, bool zero = true) {
  c->udp.send(c->port, command, zero);
  std::string bytes;
  int from = 0;
  // A text no server reply equals, so that silence shows up in the caller's comparison.
  if (!c->udp.receive(&bytes, &from, kWait)) return "(nothing)";
  EXPECT_EQ(from, c->port) << command;
  return datagram_text(bytes);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  // A newline at the end of the text adds no empty line, and an empty text gives no lines at all.
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

TEST(PracticeServer, CoachHandshakeFromItsOwnPort) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client c;
  // The init is sent by hand, not with init_coach, because the raw bytes are checked here and
  // datagram_text would cut off the zero byte.
  c.udp.send(server.coach_port(), "(init Kolvado (version 8.05))");
  std::string bytes;
  ASSERT_TRUE(c.udp.receive(&bytes, &c.port, kWait));
  // Exactly one zero byte, at the end.
  EXPECT_EQ(bytes, std::string("(init l ok)") + '\0');
  EXPECT_NE(c.port, server.coach_port());
  std::vector<std::string> got;
  for (int i = 0; i < 42; ++i) {
    ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 1);
    EXPECT_EQ(bytes.back(), '\0');
    got.push_back(datagram_text(bytes));
  }
  // rfind with position 0 can match only at the very start, so this and the similar checks below
  // are prefix tests.
  EXPECT_EQ(got[0].rfind("(server_param (audio_cut_dist 50)(auto_mode 0)", 0), 0u) << got[0].substr(0, 80);
  EXPECT_NE(got[0].find("(ball_decay 0.94)"), std::string::npos);
  EXPECT_NE(got[0].find("(ball_rand 0.05)"), std::string::npos);
  EXPECT_GT(got[0].size(), 2000u);
  EXPECT_EQ(got[1].rfind("(player_param (allow_mult_default_type 0)", 0), 0u);
  for (int id = 0; id < 18; ++id)
    EXPECT_EQ(got[2 + id].rfind("(player_type (id " + std::to_string(id) + ")(player_speed_max ", 0), 0u);
  // In got, 0 and 1 are the parameters, 2 to 19 the player types, 20 to 30 the left team's players
  // and 31 to 41 the right team's.
  EXPECT_EQ(got[20], "(clang (ver (p \"Kolvado\" 1 goalie) 7 8))");
  EXPECT_EQ(got[21], "(clang (ver (p \"Kolvado\" 2) 7 8))");
  EXPECT_EQ(got[41], "(clang (ver (p \"Opponent\" 11) 7 8))");

  // The other team's coach gets its own port and side.
  Coach_Client other;
  // The first coach is still connected, so this also shows that the two are served side by side.
  init_coach(server, &other, "Opponent", "(init r ok)");
  EXPECT_NE(other.port, c.port);
}

TEST(PracticeServer, InitRefusals) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client first;
  // Holds the left team's place for the whole test, which is what makes a second Kolvado coach
  // fail.
  init_coach(server, &first);
  struct Case {
    bool trainer_port;
    const char* text;
    const char* reply;
  };
  // The order counts for the last two: the first trainer init takes the only place, the second
  // finds it taken. The bad versions are tried with Opponent, whose place is free, so that nothing
  // but the version can be refused. The long team name has 16 letters.
  const Case cases[] = {
      {false, "(init Nobody (version 8.05))", "(error no_such_team)"},
      {false, "(init Kolvado (version 8.05))", "(error already_have_coach)"},
      {false, "(init Opponent (version 3))", "(error illegal_client_version)"},
      {false, "(init ABCDEFGHIJKLMNOP (version 8))", "(error illegal_teamname)"},
      {false, "(init Kol\"vado (version 8))", "(error illegal_teamname)"},
      {false, "(init Opponent (version x))", "(error illegal_command_form)"},
      {false, "(look)", "(error illegal_command_form)"},
      {true, "(look)", "(error illegal_command_form)"},
      {true, "(init (version 8.05))", "(init ok)"},
      {true, "(init (version 8.05))", "(error already_have_offline_coach)"},
  };
  for (const Case& c : cases) {
    // Each case gets a new socket and so comes from a new address, not from a client the server
    // already knows.
    Udp_Client client;
    const int port = c.trainer_port ? server.trainer_port() : server.coach_port();
    client.send(port, c.text);
    std::string bytes;
    int from = 0;
    ASSERT_TRUE(client.receive(&bytes, &from, kWait)) << c.text;
    EXPECT_EQ(datagram_text(bytes), c.reply) << c.text;
    // Refusals come from the port asked; an accepted init from a new one.
    if (std::string(c.reply).rfind("(init", 0) == 0)
      EXPECT_NE(from, port);
    else
      EXPECT_EQ(from, port);
  }
}

TEST(PracticeServer, TrainerRefusedWithoutCoachMode) {
  std::vector<std::string> args = quick_match_args();
  // The other arguments stay the same, so the refusal comes from this one alone.
  args.push_back("--no-coach-mode");
  Server_Process server(args);
  ASSERT_TRUE(server.started());
  Udp_Client trainer;
  trainer.send(server.trainer_port(), "(init (version 8.05))");
  std::string bytes;
  ASSERT_TRUE(trainer.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(error connected_offline_coach_without_coach_mode)");
}

TEST(PracticeServer, CommandReplies) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  struct Case {
    const char* command;
    const char* reply;  // the reply, or its beginning
  };
  // The two commands move and change_mode are well formed but belong to the trainer, so a coach
  // gets unknown_command. A known command with a wrong argument, or a text without both brackets,
  // gets illegal_command_form instead.
  const Case cases[] = {
      {"(look)", "(ok look 0 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ((p \"Kolvado\" 1 goalie) -50 0 0 0 0 0)"},
      {"(check_ball)", "(ok check_ball 0 in_field)"},
      {"(team_names)", "(ok team_names (team l Kolvado) (team r Opponent))"},
      {"(foo)", "(error unknown_command)"},
      {"(move (ball) 0 0)", "(error unknown_command)"},
      {"(change_mode play_on)", "(error unknown_command)"},
      {"look", "(error illegal_command_form)"},
      {"(look", "(error illegal_command_form)"},
      {"(eye maybe)", "(error illegal_command_form)"},
      {"(look now)", "(error illegal_command_form)"},
      {"(ear off)", "(ok ear off)"},
      {"(ear on)", "(ok ear on)"},
      {"(change_player_type x)", "(error illegal_command_form)"},
  };
  for (const Case& k : cases) {
    // Only the beginning is compared, which lets the look case stop after the first of the 22
    // players.
    const std::string got = ask(&c, k.command);
    EXPECT_EQ(got.rfind(k.reply, 0), 0u) << k.command << " -> " << got;
  }
  // A datagram without its zero byte: the warning, then the reply.
  EXPECT_EQ(ask(&c, "(check_ball)", false), "(warning message_not_null_terminated)");
  std::string bytes;
  ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(ok check_ball 0 in_field)");
  // The same on the coaches' port, before the reply from the new port.
  Udp_Client late;
  late.send(server.coach_port(), "(init Opponent (version 8.05))", false);
  ASSERT_TRUE(late.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(warning message_not_null_terminated)");
  ASSERT_TRUE(late.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(init r ok)");
}

TEST(PracticeServer, EyeOnGivesOneViewPerStepAndEyeOffStopsThem) {
  Server_Process server(quick_match_args(2000));
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  EXPECT_EQ(ask(&c, "(eye on)"), "(ok eye on)");
  // The ok came first, before any view, which is why ask could be used for the command.
  std::string view;
  ASSERT_TRUE(c.udp.receive_until("(see_global ", &view, nullptr, kWait));
  EXPECT_EQ(view.rfind("(see_global 0 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ((p \"Kolvado\" 1 goalie) ", 0), 0u)
      << view.substr(0, 120);
  size_t players = 0;
  // Counts the places where a player's entry begins; starting again at at + 1 keeps the search
  // from finding the same one.
  for (size_t at = view.find("((p \""); at != std::string::npos; at = view.find("((p \"", at + 1)) ++players;
  EXPECT_EQ(players, 22u);
  // The right goalie mirrors the left one: x is 50 instead of -50 and he faces 180.
  EXPECT_NE(view.find("((p \"Opponent\" 1 goalie) 50 0 0 0 180 0)"), std::string::npos);
  EXPECT_EQ(view.back(), ')');
  std::string bytes;
  ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(think)");
  // A few steps on, answering each think.
  int views = 0;
  while (views < 20) {
    ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
    // Only a think is answered, but views are what the loop counts; the other texts are read and
    // dropped.
    const std::string t = datagram_text(bytes);
    if (t == "(think)") c.udp.send(c.port, "(done)");
    if (t.rfind("(see_global ", 0) == 0) ++views;
  }
  c.udp.send(c.port, "(eye off)");
  // Views sent before the command was handled are still queued ahead of the ok and are skipped
  // here, so those counted below really came after it.
  ASSERT_TRUE(c.udp.receive_until("(ok eye off)", nullptr, nullptr, kWait));
  int later_views = 0;
  // Ends after 0.3 s of silence.
  while (c.udp.receive(&bytes, nullptr, 0.3)) {
    if (datagram_text(bytes).rfind("(see_global ", 0) == 0) ++later_views;
  }
  EXPECT_EQ(later_views, 0);
}

TEST(PracticeServer, SayIsCheckedAndRelayed) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  struct Case {
    const char* message;
    bool accepted;
  };
  // The name length is tested at its edge for both kinds of definition: 8 letters pass, 9 do not.
  // An empty list of rule names is refused too.
  const Case cases[] = {
      {"(delete all)", true},
      {"(define (definer \"ABCDEFGH\" (rec (pt 0 -30) (pt -52 30) )) )", true},
      {"(define (definer \"ABCDEFGHI\" (rec (pt 0 -30) (pt -52 30) )) )", false},
      {"(define (definerule ABCDEFGH direc ((bpos \"DefHalf\")(do our {6} (mark {7})))))", true},
      {"(define (definerule ABCDEFGHI direc ((bpos \"DefHalf\")(do our {6} (mark {7})))))", false},
      {"(rule (on ()))", false},
      {"(define (definerule cKDef direc ((bpos \"DefHalf\")(do our {6} (mark {7})))))", false},
      {"(define \n\t(definer \"OffPt0\" ((pt ball) + (pt +0 10) )))", true},
      {"(rule (on (KDefB1 KDefM5 )))", true},
  };
  std::vector<std::string> relayed;
  for (const Case& k : cases) {
    // The message is wrapped without its own brackets being touched, so (delete all) goes out as
    // (say (delete all)).
    const std::string reply = ask(&c, std::string("(say ") + k.message + ")");
    EXPECT_EQ(reply, k.accepted ? "(ok say)" : "(error could_not_parse_say)") << k.message;
  }
  const std::vector<std::string> log = split_lines(server.file("players.log"));
  // One line per accepted message, in the order sent; a refused one leaves no trace. The text is
  // printed anew from what was parsed, so the newline and tab after define become one space, and
  // spaces before closing brackets are gone.
  const std::vector<std::string> expected = {
      "(hear 0 online_coach_left (delete all))",
      "(hear 0 online_coach_left (define (definer \"ABCDEFGH\" (rec (pt 0 -30) (pt -52 30)))))",
      "(hear 0 online_coach_left (define (definerule ABCDEFGH direc ((bpos \"DefHalf\") (do our {6} (mark {7}))))))",
      "(hear 0 online_coach_left (define (definer \"OffPt0\" ((pt ball) + (pt +0 10)))))",
      "(hear 0 online_coach_left (rule (on (KDefB1 KDefM5))))",
  };
  EXPECT_EQ(log, expected);
}

TEST(PracticeServer, SayBudgetDuringPlayOn) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  // A coach may not change the mode, so a trainer is needed to bring the match into play_on.
  Udp_Client trainer;
  trainer.send(server.trainer_port(), "(init (version 8.05))");
  int trainer_port = 0;
  std::string bytes;
  ASSERT_TRUE(trainer.receive(&bytes, &trainer_port, kWait));
  ASSERT_EQ(datagram_text(bytes), "(init ok)");
  trainer.send(trainer_port, "(change_mode play_on)");
  ASSERT_TRUE(trainer.receive_until("(ok change_mode)", nullptr, nullptr, kWait));
  std::string heard;
  // Takes the announcement out of the coach's socket; otherwise the first ask below would return
  // it instead of a say reply.
  ASSERT_TRUE(c.udp.receive_until("(hear 0 referee play_on)", &heard, nullptr, kWait));
  struct Case {
    const char* message;
    const char* reply;
  };
  // Each kind has a budget of its own, here one message: the second delete fails while the first
  // rule still passes. Switching a rule off uses the same budget as switching one on. A message
  // that does not parse is refused for that reason, whatever was said before.
  const Case cases[] = {
      {"(delete all)", "(ok say)"},
      {"(delete all)", "(error said_too_many_del_messages)"},
      {"(rule (off all))", "(ok say)"},
      {"(rule (on KA))", "(error said_too_many_rule_messages)"},
      {"(define (definer \"A\" (pt 1 2)))", "(ok say)"},
      {"(define (definer \"B\" (pt 1 2)))", "(error said_too_many_define_messages)"},
      {"(bad)", "(error could_not_parse_say)"},
      {"(freeform \"hold\")", "(ok say)"},
  };
  for (const Case& k : cases) EXPECT_EQ(ask(&c, std::string("(say ") + k.message + ")"), k.reply) << k.message;
  // In play_on the players hear it 50 cycles later: not yet at cycle 0.
  EXPECT_EQ(server.file("players.log"), "");
}

TEST(PracticeServer, TrainerCommands) {
  Server_Process server(quick_match_args());
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  Udp_Client trainer;
  trainer.send(server.trainer_port(), "(init (version 8.05))");
  int port = 0;
  std::string bytes;
  ASSERT_TRUE(trainer.receive(&bytes, &port, kWait));
  ASSERT_EQ(datagram_text(bytes), "(init ok)");
  EXPECT_NE(port, server.trainer_port());
  // Type 17 is the last of the start messages a trainer gets, so after it the next datagram is the
  // reply to the first command.
  ASSERT_TRUE(trainer.receive_until("(player_type (id 17)", nullptr, nullptr, kWait));
  struct Case {
    const char* command;
    const char* reply;
  };
  // The cases build on each other: check_ball reports on the move just before it. At x -53, y 1
  // the ball is past the left line between the posts and gives goal_l, while x 60 is merely out.
  // Types run from 0 to 17 and players from 1 to 11, so 18 and 12 lie just outside.
  const Case cases[] = {
      {"(move (ball) 10 5)", "(ok move)"},
      {"(check_ball)", "(ok check_ball 0 in_field)"},
      {"(move (ball) 60 0)", "(ok move)"},
      {"(check_ball)", "(ok check_ball 0 out_of_field)"},
      {"(move (ball) -53 1 0.5 0)", "(ok move)"},
      {"(check_ball)", "(ok check_ball 0 goal_l)"},
      {"(move (ball) 53 -1)", "(ok move)"},
      {"(check_ball)", "(ok check_ball 0 goal_r)"},
      {"(move (player Kolvado 9) 1 2 90)", "(ok move)"},
      {"(move (player Opponent 3) -1 -2 45 0.1 0)", "(ok move)"},
      {"(move (player Nobody 9) 1 2)", "(error illegal_object_form)"},
      {"(move (player Kolvado 12) 1 2)", "(error illegal_object_form)"},
      {"(move (ghost) 1 1)", "(error illegal_object_form)"},
      {"(move (ball) x 1)", "(error illegal_command_form)"},
      {"(change_mode nonsense)", "(error illegal_mode)"},
      {"(change_player_type Nobody 3 5)", "(warning no_team_found)"},
      {"(change_player_type Kolvado 3 18)", "(error out_of_range_player_type)"},
      {"(change_player_type Kolvado 12 3)", "(warning no_such_player)"},
      {"(say hello players)", "(ok say)"},
      {"(recover)", "(ok recover)"},
      {"(ear off)", "(ok ear off)"},
      {"(ear on)", "(ok ear on)"},
  };
  for (const Case& k : cases) {
    trainer.send(port, k.command);
    ASSERT_TRUE(trainer.receive(&bytes, nullptr, kWait)) << k.command;
    EXPECT_EQ(datagram_text(bytes), k.reply) << k.command;
  }
  // The players moved: the coach's look shows them.
  std::string look;
  c.udp.send(c.port, "(look)");
  // The coach's socket may hold messages caused by the commands above, so they are skipped up to
  // the look reply.
  ASSERT_TRUE(c.udp.receive_until("(ok look ", &look, nullptr, kWait));
  // The reply puts the velocity before the angle, while the move command has the angle first: the
  // move to -1 -2 45 0.1 0 comes back as -1 -2 0.1 0 45.
  EXPECT_NE(look.find("((p \"Kolvado\" 9) 1 2 0 0 90 "), std::string::npos) << look;
  EXPECT_NE(look.find("((p \"Opponent\" 3) -1 -2 0.1 0 45 "), std::string::npos);
  // A mode change is announced to everybody before the trainer's ok.
  trainer.send(port, "(change_mode kick_in_l)");
  std::vector<std::string> before;
  ASSERT_TRUE(trainer.receive_until("(ok change_mode)", nullptr, nullptr, kWait, &before));
  // What was skipped is exactly one text, so this checks both the order and that nothing else was
  // sent.
  EXPECT_EQ(before, std::vector<std::string>{"(hear 0 referee kick_in_l)"});
  ASSERT_TRUE(c.udp.receive_until("(hear 0 referee kick_in_l)", nullptr, nullptr, kWait));
  // Type changes: the coach of the team learns the type, the other not.
  trainer.send(port, "(change_player_type Kolvado 3 5)");
  ASSERT_TRUE(trainer.receive(&bytes, nullptr, kWait));
  EXPECT_EQ(datagram_text(bytes), "(ok change_player_type Kolvado 3 5)");
  ASSERT_TRUE(c.udp.receive_until("(change_player_type 3 5)", nullptr, nullptr, kWait));
  trainer.send(port, "(change_player_type Opponent 4 6)");
  ASSERT_TRUE(trainer.receive(&bytes, nullptr, kWait));
  ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
  // Here the number is the player's; the new type 6 is not told to the other team's coach.
  EXPECT_EQ(datagram_text(bytes), "(change_player_type 4)");
}

// Sends a type change and reads up to its reply, skipping views, thinks and
// referee words; the notices "(change_player_type ...)" that came before the
// reply go to *notices.
std::string change_reply(Coach_Client* c, const std::string& command, std::vector<std::string>* notices = nullptr) {
  c->udp.send(c->port, command);
  std::string bytes;
  // The time limit holds for each datagram, not for the whole, so a steady stream of views does
  // not end the search; silence does.
  while (c->udp.receive(&bytes, nullptr, kWait)) {
    const std::string t = datagram_text(bytes);
    // A reply starts with ok, warning or error, whereas a notice starts with the command's own
    // name, so the two cannot be confused.
    if (t.rfind("(ok change_player_type", 0) == 0 || t.rfind("(warning ", 0) == 0 || t.rfind("(error ", 0) == 0)
      return t;
    if (t.rfind("(change_player_type", 0) == 0 && notices != nullptr) notices->push_back(t);
  }
  return "(nothing)";
}

// The online coach's type changes follow the simulator's rules: free and
// unlimited at game time 0 (one player of each type on the field, the
// default type too), then at most subs_max changes, each to a type the team
// has not used, never in play_on; the refusals come in the simulator's order.
TEST(PracticeServer, TypeChangesFollowTheSimulatorsRules) {
  std::vector<std::string> args = quick_match_args(2000);
  args.push_back("--think-timeout");
  args.push_back("5000");
  Server_Process server(args);
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  struct Case {
    const char* command;
    const char* reply;
  };
  // Before the kick-off.
  std::vector<std::string> notices;
  EXPECT_EQ(change_reply(&c, "(change_player_type 3 5)", &notices), "(ok change_player_type 3 5)");
  // The notice arrives before the ok, or it would not be in the list when change_reply returns.
  EXPECT_EQ(notices, std::vector<std::string>{"(change_player_type 3 5)"});
  // Each case depends on those before it: with 3 on type 5, player 4 cannot have it, but 3 may be
  // given it again. Player 12 with type 18 gets the range error, so the type is checked before the
  // player. At the end 3 has type 5, 4 has type 0 and 6 has type 11.
  const Case before[] = {
      {"(change_player_type 4 5)", "(warning max_of_that_type_on_field)"},
      {"(change_player_type 3 5)", "(ok change_player_type 3 5)"},
      {"(change_player_type 4 0)", "(ok change_player_type 4 0)"},
      {"(change_player_type 5 0)", "(warning max_of_that_type_on_field)"},
      {"(change_player_type 12 1)", "(warning no_such_player)"},
      {"(change_player_type 3 18)", "(error out_of_range_player_type)"},
      {"(change_player_type 12 18)", "(error out_of_range_player_type)"},
      // Many changes at time 0, none counted.
      {"(change_player_type 6 11)", "(ok change_player_type 6 11)"},
      {"(change_player_type 6 12)", "(ok change_player_type 6 12)"},
      {"(change_player_type 6 13)", "(ok change_player_type 6 13)"},
      {"(change_player_type 6 11)", "(ok change_player_type 6 11)"},
  };
  for (const Case& k : before) EXPECT_EQ(change_reply(&c, k.command), k.reply) << k.command;

  // After the kick-off: the server gave the others the lowest free types,
  // the goalie first (1, 2, 3, 4, 6, 7, 8, 9, 10 to players 1, 2, 5, 7, ...):
  // types 12 to 17 are left.
  Udp_Client trainer;
  trainer.send(server.trainer_port(), "(init (version 8.05))");
  int trainer_port = 0;
  std::string bytes;
  ASSERT_TRUE(trainer.receive(&bytes, &trainer_port, kWait));
  ASSERT_EQ(datagram_text(bytes), "(init ok)");
  // The views are needed to see when the game time leaves 0.
  c.udp.send(c.port, "(eye on)");
  std::vector<std::string> kick_off;
  for (;;) {
    // Besides the break below, this is the way out of the endless loop: if the server falls silent
    // the test fails here.
    ASSERT_TRUE(c.udp.receive(&bytes, nullptr, kWait));
    const std::string t = datagram_text(bytes);
    if (t.rfind("(change_player_type", 0) == 0) kick_off.push_back(t);
    if (t == "(think)") c.udp.send(c.port, "(done)");
    // The space after the 0 is part of the prefix. The first view of a later cycle ends the loop,
    // and after it the test answers no more thinks.
    if (t.rfind("(see_global ", 0) == 0 && t.rfind("(see_global 0 ", 0) != 0) break;
  }
  // Players 3, 4 and 6 were given types before the kick-off and are left alone. The other eight
  // get the lowest types not in use, so 5 and 11 are passed over: player 7 gets 4 and player 8
  // gets 6.
  const std::vector<std::string> assigned = {
      "(change_player_type 1 1)", "(change_player_type 2 2)",  "(change_player_type 5 3)",
      "(change_player_type 7 4)", "(change_player_type 8 6)",  "(change_player_type 9 7)",
      "(change_player_type 10 8)", "(change_player_type 11 9)",
      // The other team's, whose types are not told: its goalie keeps type 0.
      "(change_player_type 2)", "(change_player_type 3)", "(change_player_type 4)", "(change_player_type 5)",
      "(change_player_type 6)", "(change_player_type 7)", "(change_player_type 8)", "(change_player_type 9)",
      "(change_player_type 10)", "(change_player_type 11)"};
  EXPECT_EQ(kick_off, assigned);
  // Changes are refused in play_on, so the match is taken out of it first.
  trainer.send(trainer_port, "(change_mode free_kick_l)");
  ASSERT_TRUE(trainer.receive_until("(ok change_mode)", nullptr, nullptr, kWait));
  // Only the three accepted changes count: 2 to 10, 7 to 12 and 8 to 13. Types 12 and 13 are still
  // free, though player 6 had them for a while at time 0. Before the third change type 18 gets the
  // range error; after it even 99 gets no_subs_left, so the changes left are checked before the
  // range.
  const Case after[] = {
      {"(change_player_type 2 2)", "(warning no_left_of_that_type)"},
      {"(change_player_type 2 10)", "(ok change_player_type 2 10)"},  // unused by the team: 10 and up
      {"(change_player_type 7 10)", "(warning no_left_of_that_type)"},
      {"(change_player_type 12 14)", "(warning no_such_player)"},
      {"(change_player_type 7 18)", "(error out_of_range_player_type)"},
      {"(change_player_type 7 12)", "(ok change_player_type 7 12)"},
      {"(change_player_type 8 13)", "(ok change_player_type 8 13)"},
      {"(change_player_type 9 14)", "(warning no_subs_left)"},
      {"(change_player_type 9 99)", "(warning no_subs_left)"},
  };
  for (const Case& k : after) EXPECT_EQ(change_reply(&c, k.command), k.reply) << k.command;
  trainer.send(trainer_port, "(change_mode play_on)");
  ASSERT_TRUE(trainer.receive_until("(ok change_mode)", nullptr, nullptr, kWait));
  // No changes are left either, yet the play_on refusal is the one given, so it is checked first.
  EXPECT_EQ(change_reply(&c, "(change_player_type 9 14)"), "(warning cannot_sub_while_playon)");
}

// The ground truth file: every line, by its event, and the counters.
struct Truth {
  // The 12 fields of each line after the header, kept as text.
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, long> team[2];                     // counter -> value
  std::map<std::string, long> players[2];                  // counter -> sum over players
  // Counted from the goal events themselves, so it can be held against the goals counter.
  int goal_rows[2] = {0, 0};
  std::string end_score;
};

// Stops at the first bad line and says why; what was read up to there stays in out.
bool parse_truth(const std::string& text, Truth* out, std::string* why) {
  const std::vector<std::string> lines = split_lines(text);
  if (lines.empty() || lines[0] != "cycle,event,side,unum,x,y,vx,vy,other_side,other_unum,detail,value") {
    *why = "bad header";
    return false;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    std::stringstream s(lines[i]);
    std::string field;
    while (std::getline(s, field, ',')) f.push_back(field);
    // getline gives no field after a final comma: "a,b," yields two. The empty third is added
    // here, or a row with an empty value would seem to have 11 fields.
    if (!lines[i].empty() && lines[i].back() == ',') f.push_back("");
    if (f.size() != 12) {
      *why = "line " + std::to_string(i + 1) + " has " + std::to_string(f.size()) + " fields: " + lines[i];
      return false;
    }
    // Rows that concern no team get -1, which must not be used as an index.
    const int side = f[2] == "l" ? 0 : (f[2] == "r" ? 1 : -1);
    if (f[1] == "counter") {
      if (side < 0) {
        *why = "counter without side";
        return false;
      }
      const long v = std::stol(f[11]);
      // A counter row without a player number is the team's own value and is stored as it is. One
      // with a number is added up, so players holds a sum that can be compared with the team's
      // value.
      if (f[3].empty())
        out->team[side][f[10]] = v;
      else
        out->players[side][f[10]] += v;
    }
    if (f[1] == "goal" && side >= 0) ++out->goal_rows[side];
    if (f[1] == "end") out->end_score = f[10];
    out->rows.push_back(f);
  }
  return true;
}

TEST(PracticeServer, FullFastMatchWithGroundTruth) {
  Server_Process server({"--fast", "--seed", "42"});
  ASSERT_TRUE(server.started());
  Coach_Client c;
  init_coach(server, &c);
  c.udp.send(c.port, "(eye on)");
  const double start = seconds_now();
  int views = 0;
  int thinks = 0;
  int last_cycle = -1;
  bool cycles_ordered = true;
  std::vector<std::string> ending;
  long bad_numbers = 0;
  std::string bytes;
  bool over = false;
  // Before the end the server may be silent for 3 s; after time_over 0.3 s is enough to pick up
  // the rest. The 120 s bound the whole match.
  while (c.udp.receive(&bytes, nullptr, over ? 0.3 : 3.0) && seconds_now() - start < 120.0) {
    const std::string t = datagram_text(bytes);
    if (t.find(" referee time_over)") != std::string::npos) over = true;
    if (t == "(think)") {
      ++thinks;
      c.udp.send(c.port, "(done)");
    } else if (t.rfind("(see_global ", 0) == 0) {
      ++views;
      // The prefix "(see_global " has 12 characters, so the cycle starts there, and stoi stops at
      // the space after it.
      const int cycle = std::stoi(t.substr(12));
      // Equal cycles are fine, because views go on while the time stands still. That is also why
      // more than 6000 views are expected below.
      if (cycle < last_cycle) cycles_ordered = false;
      last_cycle = cycle;
      // One view in 500 is looked at closely.
      if (views % 500 == 0) {
        // Every number of the ball and the players as the server prints it.
        std::stringstream s(t.substr(t.find("((b)")));
        std::string token;
        while (s >> token) {
          while (!token.empty() && token.back() == ')') token.pop_back();
          // Skips what is not a number: the openings of entries, the team names in quotes and the
          // marks goalie and t.
          if (token.empty() || token[0] == '(' || token[0] == '"' || token == "goalie" || token == "t") continue;
          if (!printed_number(token)) ++bad_numbers;
          // At most 6 significant digits: leading zeros do not count.
          std::string mantissa = token.substr(0, token.find('e'));
          // Traced on "-0.00123457": without sign and point it is "000123457", the first digit
          // other than 0 is at 3, and 9 - 3 leaves 6, which is allowed. An exponent was cut off
          // before.
          mantissa.erase(std::remove_if(mantissa.begin(), mantissa.end(),
                                        [](char ch) { return ch == '-' || ch == '.'; }),
                         mantissa.end());
          const size_t first = mantissa.find_first_not_of('0');
          if (first != std::string::npos && mantissa.size() - first > 6) ++bad_numbers;
        }
      }
    } else if (t.rfind("(hear 6000 referee ", 0) == 0) {
      ending.push_back(t);
    }
  }
  // The files are read only after the server has ended, so that they are complete.
  EXPECT_EQ(server.wait(30.0), 0);
  EXPECT_EQ(last_cycle, 6000);
  EXPECT_TRUE(cycles_ordered);
  EXPECT_GT(views, 6000);
  // Each view must bring one think, also while the time stands still.
  EXPECT_EQ(thinks, views);
  EXPECT_EQ(bad_numbers, 0);
  EXPECT_EQ(ending, (std::vector<std::string>{"(hear 6000 referee time_up)", "(hear 6000 referee time_over)"}));

  Truth truth;
  std::string why;
  ASSERT_TRUE(parse_truth(server.file("truth.csv"), &truth, &why)) << why;
  for (int side = 0; side < 2; ++side) {
    // Reading a map with [] creates a missing counter as 0, so a name that is not in the file
    // counts as zero and does not throw.
    std::map<std::string, long>& t = truth.team[side];
    // Each pass has exactly one outcome, so the three must add up; the same holds for the five
    // outcomes of a shot.
    EXPECT_EQ(t["passes"], t["passes_success"] + t["passes_intercepted"] + t["passes_stopped"]) << side;
    EXPECT_EQ(t["shots"], t["shots_goal"] + t["shots_missed"] + t["shots_caught"] + t["shots_offside"] +
                              t["shots_other"])
        << side;
    // Offside and caught passes are part of the stopped ones, not outcomes beside them.
    EXPECT_GE(t["passes_stopped"], t["passes_offside"] + t["passes_caught"]);
    EXPECT_GT(t["passes"], 50) << side;
    EXPECT_GT(t["kicks"], t["passes"]) << side;
    // The players' counters add up to their team's.
    for (const char* name : {"kicks", "passes", "passes_success", "passes_intercepted", "passes_stopped", "dribbles",
                             "shots", "shots_goal"})
      EXPECT_EQ(truth.players[side][name], t[name]) << side << " " << name;
    // Every pass that arrived was received, every interception made.
    EXPECT_EQ(truth.players[side]["passes_received"], t["passes_success"]);
    // An interception is credited to the player who made it, and he is on the other team.
    EXPECT_EQ(truth.players[1 - side]["interceptions"], t["passes_intercepted"]);
    EXPECT_EQ(truth.goal_rows[side], t["goals"]);
  }
  // The score in the end row is written left first, such as "2-1".
  EXPECT_EQ(truth.end_score, std::to_string(truth.team[0]["goals"]) + "-" + std::to_string(truth.team[1]["goals"]));
  EXPECT_NE(server.stdout_text().find("time_over at cycle 6000"), std::string::npos);
}

// Plays a short match answering every think; returns every text received
// after the init.
std::vector<std::string> play_along(const Server_Process& server) {
  Coach_Client c;
  init_coach(server, &c);
  c.udp.send(c.port, "(eye on)");
  std::vector<std::string> got;
  std::string bytes;
  bool over = false;
  // Ends on silence: 3 s while the match runs, 0.3 s once time_over was seen.
  while (c.udp.receive(&bytes, nullptr, over ? 0.3 : 3.0)) {
    const std::string t = datagram_text(bytes);
    if (t == "(think)") c.udp.send(c.port, "(done)");
    if (t.find(" referee time_over)") != std::string::npos) over = true;
    // Every text is kept, the ok reply and the thinks too, in the order received.
    got.push_back(t);
  }
  return got;
}

TEST(PracticeServer, SameSeedSameMatch) {
  std::vector<std::string> args = {"--fast", "--seed", "9", "--cycles", "600", "--wait-views", "3"};
  Server_Process first(args);
  ASSERT_TRUE(first.started());
  const std::vector<std::string> a = play_along(first);
  // The first server has ended before the second starts, so the two runs do not share the machine.
  EXPECT_EQ(first.wait(10.0), 0);
  Server_Process second(args);
  ASSERT_TRUE(second.started());
  const std::vector<std::string> b = play_along(second);
  EXPECT_EQ(second.wait(10.0), 0);
  // Without this, two runs that both broke off early could pass as equal.
  EXPECT_GT(a.size(), 600u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first.file("truth.csv"), second.file("truth.csv"));
}

TEST(PracticeServer, RecordThenReplay) {
  std::vector<std::string> args = quick_match_args(120);
  // The names are relative, so both files land in the server's own folder, where file() finds
  // them.
  args.insert(args.end(), {"--record", "record.txt", "--record-incoming", "incoming.txt"});
  Server_Process recording(args);
  ASSERT_TRUE(recording.started());
  const std::vector<std::string> live = play_along(recording);
  ASSERT_EQ(recording.wait(10.0), 0);
  // Every line: a timestamp, a tab, the message; the times never go back.
  const std::vector<std::string> lines = split_lines(recording.file("record.txt"));
  ASSERT_GT(lines.size(), 100u);
  // The recording starts with the answer to the init, ahead of the parameters.
  EXPECT_EQ(lines[0].substr(lines[0].find('\t') + 1), "(init l ok)");
  long long previous = 0;
  for (const std::string& line : lines) {
    long long t = -1;
    // The result of sscanf is 1 only if a number was read; t starts at -1, below any previous
    // time.
    ASSERT_EQ(std::sscanf(line.c_str(), "%lld\t", &t), 1) << line;
    EXPECT_GE(t, previous);
    previous = t;
  }
  const std::vector<std::string> in = split_lines(recording.file("incoming.txt"));
  // The three lines checked below must exist before they are indexed.
  ASSERT_GE(in.size(), 3u);
  EXPECT_EQ(in[0].substr(in[0].find('\t') + 1), "(init Kolvado (version 8.05))");
  EXPECT_EQ(in[1].substr(in[1].find('\t') + 1), "(eye on)");
  EXPECT_EQ(in[2].substr(in[2].find('\t') + 1), "(done)");

  // The replay reads from the folder of the first server, which that server's destructor removes.
  // recording is declared earlier and so destroyed later, which keeps the file there until the
  // replay is done.
  Server_Process replay({"--fast", "--replay", recording.dir() + "/record.txt"});
  ASSERT_TRUE(replay.started());
  const std::vector<std::string> again = play_along(replay);
  EXPECT_EQ(replay.wait(10.0), 0);
  // The same views, hears and thinks, in the same order.
  std::vector<std::string> live_stream;
  // The ok replies are left out on both sides, since a replay answers commands itself and not from
  // the recording. What remains must be equal text by text.
  std::vector<std::string> replay_stream;
  for (const std::string& t : live)
    if (t.rfind("(ok ", 0) != 0) live_stream.push_back(t);
  for (const std::string& t : again)
    if (t.rfind("(ok ", 0) != 0) replay_stream.push_back(t);
  EXPECT_EQ(replay_stream, live_stream);
}

}  // namespace
