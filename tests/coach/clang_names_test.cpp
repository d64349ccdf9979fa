// Every batch the coach can send, read back as the server's coach-language
// parser would take its names: no name over 8 characters, no rule id that
// starts like a keyword, no empty rule list, and an activation text that
// names exactly the rules the batch defines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "coach_fixture.h"

namespace {

// Checks the names in the texts the coach sends for lists of 0 to 11 players, for both kinds of
// formation change and both sides. For each size the test fills the lists, triggers one change on
// a new coach and passes the recorded texts to read_names, which collects quoted names, rule ids
// and activated ids by searching the text, not by parsing it in full. The collected names are then
// checked one by one, and the defined rules are compared with the activated ones.
const size_t kMaxNameLength = 8;

// Vectors keep order and repeats, and the test needs both: it looks for rules defined twice and
// compares the order of activation.
struct Names {
  std::vector<std::string> quoted;    // regions and points, defined or used
  std::vector<std::string> rule_ids;  // after "definerule"
  std::vector<std::string> activated;  // in "(rule (on (...)))"
  int activation_texts = 0;
};

// The end of the text also ends a token. If a delimiter stands at the start position, the result
// is empty, which the test reports for a rule id.
std::string token_at(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && text[end] != ' ' && text[end] != ')' && text[end] != '\n' && text[end] != '\t') ++end;
  return text.substr(at, end - at);
}

Names read_names(const std::vector<std::string>& batch) {
  Names names;
  const std::string rule_on = "(rule (on (";
  for (const std::string& text : batch) {
    // Takes quotes in pairs and goes on behind the closing one, so the text between two names is
    // never taken for a name.
    for (size_t open = text.find('"'); open != std::string::npos;) {
      const size_t close = text.find('"', open + 1);
      if (close == std::string::npos) {
        ADD_FAILURE() << "unbalanced quote in " << text;
        break;
      }
      names.quoted.push_back(text.substr(open + 1, close - open - 1));
      open = text.find('"', close + 1);
    }
    // 11 is the length of "definerule " with its space, so the token starts at the id. One text
    // may define several rules.
    for (size_t at = text.find("definerule "); at != std::string::npos; at = text.find("definerule ", at + 1))
      names.rule_ids.push_back(token_at(text, at + 11));
    // Counts only a text that begins with this prefix, not one that holds it further in.
    if (text.compare(0, rule_on.size(), rule_on) == 0) {
      ++names.activation_texts;
      const size_t end = text.find(')', rule_on.size());
      // The list runs up to the first ')': "(rule (on (a b)))" gives "a b".
      std::string list = text.substr(rule_on.size(), end - rule_on.size());
      for (size_t at = 0; at < list.size();) {
        if (list[at] == ' ') {
          ++at;
          continue;
        }
        const std::string name = token_at(list, at);
        names.activated.push_back(name);
        at += name.size();
      }
    }
  }
  return names;
}

struct Batch_Kind {
  const char* name;
  bool defensive;
  Team_Side side;
};

void PrintTo(const Batch_Kind& c, std::ostream* out) { *out << c.name; }

class ClangNames : public testing::TestWithParam<Batch_Kind> {};

TEST_P(ClangNames, EveryRuleCountGivesNamesTheServerAccepts) {
  const Batch_Kind& kind = GetParam();
  for (int n = 0; n <= 11; ++n) {
    SCOPED_TRACE("rule count " + std::to_string(n));
    Coach_Bench bench;
    bench.info->side = kind.side;
    std::vector<int> ours;
    std::vector<int> theirs;
    for (int i = 0; i < n; ++i) {
      // Our list counts down from 11 and theirs up from 1, so n = 3 gives 11, 10, 9 against 1, 2,
      // 3. Two-digit numbers are thus covered from the smallest list on.
      ours.push_back(11 - i);
      theirs.push_back(i + 1);
    }
    set_lists(&bench.coach, ours, theirs);
    bench.coach.defense_rule_count = 10;
    bench.coach.offense_rule_count = 10;
    if (kind.defensive)
      bench.coach.make_formation_more_defensive();
    else
      bench.coach.make_formation_more_offensive();

    // An empty list gives 2 texts for either kind. Otherwise a defensive batch has n + 3, while an
    // offensive one has up to 8 more: n = 5 gives 13 and n = 11 gives 22, against 14 for defense.
    const int expected_texts = n == 0 ? 2 : kind.defensive ? n + 3 : 3 + n + (n < 8 ? n : 8);
    EXPECT_EQ(expected_texts, static_cast<int>(bench.said.size()));
    // Stops here if nothing was said, since the next line reads the first text.
    ASSERT_FALSE(bench.said.empty());
    EXPECT_EQ("(delete all)", bench.said[0]);

    const Names names = read_names(bench.said);
    for (const std::string& name : names.quoted) {
      EXPECT_FALSE(name.empty());
      EXPECT_LE(name.size(), kMaxNameLength) << name;
    }
    std::set<std::string> defined;
    for (const std::string& id : names.rule_ids) {
      ASSERT_FALSE(id.empty());
      EXPECT_LE(id.size(), kMaxNameLength) << id;
      EXPECT_TRUE((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z')) << id;
      EXPECT_EQ(std::string::npos, std::string("cdps").find(id[0])) << id;
      // insert reports false in its second value when the id is already in the set.
      EXPECT_TRUE(defined.insert(id).second) << "defined twice: " << id;
    }
    EXPECT_EQ(n, static_cast<int>(names.rule_ids.size()));
    // An empty rule list is refused by the server: no activation without rules.
    EXPECT_EQ(n > 0 ? 1 : 0, names.activation_texts);
    // Compares the names without regard to order or repeats; the next check is the strict one for
    // both.
    EXPECT_EQ(defined, std::set<std::string>(names.activated.begin(), names.activated.end()));
    EXPECT_EQ(names.rule_ids, names.activated) << "activated in the order defined";
    if (n > 0) {
      // The last text must close as many brackets as "(rule (on (" opens.
      EXPECT_EQ(")))", bench.said.back().substr(bench.said.back().size() - 3));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, ClangNames,
                         testing::Values(Batch_Kind{"defensive_left", true, side_left},
                                         Batch_Kind{"defensive_right", true, side_right},
                                         Batch_Kind{"offensive_left", false, side_left},
                                         Batch_Kind{"offensive_right", false, side_right}),
                         [](const testing::TestParamInfo<Batch_Kind>& p) { return std::string(p.param.name); });

}  // namespace
