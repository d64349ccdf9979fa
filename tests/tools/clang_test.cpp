// Tests of the practice server's CLang parser: what the coach and common
// teams send is accepted, the simulator's limits refuse the rest.
#include <gtest/gtest.h>

#include <string>

#include "practice_server/clang.h"

namespace practice {
namespace {

// One accepted-message row. The type is checked apart from the verdict, so a message that parses
// but is filed under the wrong kind still fails.
struct Case {
  const char* message;
  bool accepted;
  Clang_Type type;
};

TEST(Clang, AcceptsWhatCoachesSend) {
  // Several rows sit right at a limit. ABCDEFGH has eight characters, the longest name shown to
  // pass, since nine are refused in the next test. Cap begins with a capital C, so only the
  // lower-case letter is reserved. Others cover a signed +0, the number 0 in a unit set, blanks
  // before a closing parenthesis, and two definitions or an on and an off group in one message.
  const Case cases[] = {
      {"(delete all)", true, clang_delete},
      {"(delete (KDefB1 Abc))", true, clang_delete},
      {"(define (definer \"DefHalf\" (rec (pt 0 -30) (pt -52 30) )) )", true, clang_define},
      {"(define (definerule KDefB1 direc ((bpos \"DefHalf\")(do our {2} (pos (((((pt 2 2) * (pt opp 11)) + "
       "(pt -52.5 0)) / (pt 3 3)) )) ) )))",
       true, clang_define},
      {"(define (definerule KDefM5 direc ((bpos \"DefHalf\")(do our {6} (mark {7})))))", true, clang_define},
      {"(define (definer \"OffPt0\" ((pt ball) + (pt +0 10) )))", true, clang_define},
      {"(define \n\t\t    (definerule KOff1 direc \n    \t\t\t((bpos \"AttHalf\")\n\t\t\t (do our {11} "
       "(pos \"OffPt0\" )) \n\t\t\t) \n\t\t    )\n\t\t)",
       true, clang_define},
      {"(rule (on (KDefB1 KDefM5 )))", true, clang_rule},
      {"(rule (off all))", true, clang_rule},
      {"(rule (on KOff1) (off (KDefB1)))", true, clang_rule},
      {"(define (definer \"ABCDEFGH\" (pt 1 2)))", true, clang_define},
      {"(define (definerule ABCDEFGH direc ((true) (do our {2} (pos (pt 0 0))))))", true, clang_define},
      {"(define (definerule Cap direc ((true) (do our {2} (hold)))))", true, clang_define},
      {"(define (definec \"Near\" (ppos our {1 2} 1 11 (arc (pt 0 0) 0 10 0 360))))", true, clang_define},
      {"(define (definer \"Q\" (quad (pt 0 0) (pt 1 0) (pt 1 1) (pt 0 1))) (definer \"T\" (tri (pt 0 0) (pt 1 0) "
       "(pt 0 1))))",
       true, clang_define},
      {"(define (defined \"Go\" (do our {0} (bto (rec (pt 0 0) (pt 5 5)) {pass shoot}))))", true, clang_define},
      {"(define (definea \"Hold\" (hold)))", true, clang_define},
      {"(info (6000 (playm play_on) (do opp {2 3} (mark {7}))))", true, clang_info},
      {"(advice (100 (and (bpos (pt ball)) (< time 3000)) (dont our {0} (bto {2}))))", true, clang_advice},
      {"(advice (50 (or (not (bowner opp {0})) (> goal_diff 1)) (do our {4} (markl (reg (null) (pt opp 9))))))",
       true, clang_advice},
      {"(advice (clear))", true, clang_advice},
      {"(meta (ver 8))", true, clang_meta},
      {"(freeform \"pass (more)\")", true, clang_freeform},
  };
  // A fresh result for every row keeps the type or error of one message from passing for that of
  // the next. The expectations do not abort, so one run reports every row that fails.
  for (const Case& c : cases) {
    Clang_Result result;
    EXPECT_EQ(parse_clang_message(c.message, std::string(c.message).size(), &result), c.accepted)
        << c.message << ": " << result.error;
    EXPECT_EQ(result.type, c.type) << c.message;
  }
}

TEST(Clang, RefusesWhatTheSimulatorRefuses) {
  // Most rows are a small step away from a message accepted above, so the refusal can be pinned to
  // one rule. For example, (rule (off all)) passes but (rule (on (all))) does not, and {11} passes
  // where {12} does not.
  const char* const refused[] = {
      "(define (definer \"ABCDEFGHI\" (pt 1 2)))",                                     // name of 9 characters
      "(define (definerule ABCDEFGHI direc ((true) (do our {2} (pos (pt 0 0))))))",    // rule id of 9
      "(define (definer \"\" (pt 1 2)))",                                              // empty name
      "(rule (on ()))",                                                                // empty rule list
      "(delete ())",                                                                   // empty list
      "(define (definerule cRule direc ((true) (do our {2} (hold)))))",                // reserved c
      "(define (definerule dRule direc ((true) (do our {2} (hold)))))",                // reserved d
      "(rule (on (pRule)))",                                                           // reserved p
      "(rule (off sRule))",                                                            // reserved s
      "(rule (on (all)))",                                                             // all is no id
      "(define (definerule Kx direc ((true) (do our {12} (hold)))))",                  // no uniform 12
      "(define (definerule Kx direc ((true) (do our {} (hold)))))",                    // empty set
      "(define (definerule Kx direc ((true))))",                                       // no directive
      "(define (definer \"A\" (rec (pt 0 0))))",                                       // rec needs two points
      "(define (definer \"A\" ((pt 1 1) % (pt 2 2))))",                                // no such operator
      "(define (definer \"A\" (pt 1 2))))",                                            // one ) too many
      "(delete all) (delete all)",                                                     // two messages
      "(define (definer \"A (pt 1 2)))",                                               // unterminated string
      "(define (definec \"A\" (playm half_time)))",                                    // no such play mode
      "(freeform text)",                                                               // unquoted
      "(foo)",
      "(define)",
      "(rule)",
      "",
      "delete all",
  };
  for (const char* message : refused) {
    Clang_Result result;
    EXPECT_FALSE(parse_clang_message(message, std::string(message).size(), &result)) << message;
    // A refusal must also carry a reason, even for the empty message, which reaches the parser
    // with size 0.
    EXPECT_FALSE(result.error.empty()) << message;
  }
}

// Extra parentheses around a point are legal in themselves: the KDefB1 rule above has a redundant
// pair around its whole expression. The form of this message is therefore no ground for refusal,
// only its extent. A parser that recursed without a limit would use stack for every level, so
// returning false at all is part of what is tested.
TEST(Clang, DeepNestingIsRefusedNotFollowed) {
  std::string point = "(pt 1 1)";
  // Each turn adds one pair, (pt 1 1) becoming ((pt 1 1)), so the finished message is about ten
  // thousand characters long.
  for (int i = 0; i < 5000; ++i) point = "(" + point + ")";
  const std::string message = "(define (definer \"A\" " + point + "))";
  Clang_Result result;
  EXPECT_FALSE(parse_clang_message(message.data(), message.size(), &result));
}

TEST(Clang, ReprintsOnOneLine) {
  const std::string message =
      "(define \n\t\t    (definerule KOff1 direc \n    \t\t\t((bpos \"AttHalf\")\n\t\t\t (do our {11} "
      "(pos \"OffPt0\" )) \n\t\t\t) \n\t\t    )\n\t\t)";
  Clang_Result result;
  // Stops the test on failure, because the reprinted line is only worth comparing after a
  // successful parse.
  ASSERT_TRUE(parse_clang_message(message.data(), message.size(), &result)) << result.error;
  // Runs of tabs, newlines and blanks between elements shrink to one blank, and those next to the
  // inside of a parenthesis vanish: "OffPt0" )) becomes "OffPt0")).
  EXPECT_EQ(result.one_line, "(define (definerule KOff1 direc ((bpos \"AttHalf\") (do our {11} (pos \"OffPt0\")))))");
  // A newline inside quotes must become a blank too, or the reprint would span two lines. The
  // result object is reused on purpose here, so the second parse has to replace the earlier line,
  // not add to it.
  const std::string freeform = "(freeform \"two\nlines\")";
  ASSERT_TRUE(parse_clang_message(freeform.data(), freeform.size(), &result));
  EXPECT_EQ(result.one_line, "(freeform \"two lines\")");
}

TEST(Clang, SayCommand) {
  struct Say_Case {
    const char* command;
    bool accepted;
  };
  // The blank after say is optional and one before the last parenthesis is allowed, but the
  // parentheses must balance exactly: one too few or one too many is refused. The wrapper needs a
  // message inside it, and sayer shows that a word merely beginning with say does not count.
  const Say_Case cases[] = {
      {"(say (delete all))", true},
      {"(say(rule (off all)))", true},
      {"(say (delete all) )", true},
      {"(say (delete all)", false},
      {"(say (delete all)))", false},
      {"(say)", false},
      {"(sayer (delete all))", false},
  };
  for (const Say_Case& c : cases) {
    Clang_Result result;
    EXPECT_EQ(parse_say_command(c.command, std::string(c.command).size(), &result), c.accepted) << c.command;
  }
}

// The words are compared as text, not as pointers. Delete is the odd one: its budget word is del,
// so the keyword of the message cannot be used in its place.
TEST(Clang, BudgetWords) {
  EXPECT_STREQ(clang_budget_word(clang_define), "define");
  EXPECT_STREQ(clang_budget_word(clang_rule), "rule");
  EXPECT_STREQ(clang_budget_word(clang_delete), "del");
  EXPECT_STREQ(clang_budget_word(clang_freeform), "freeform");
}

}  // namespace
}  // namespace practice
