// Test helper: compares a parsed summary.json with the end-of-run report the
// coach printed, counter by counter and figure by figure, for both teams.
#ifndef COACH_TEST_SUMMARY_CHECK_H
#define COACH_TEST_SUMMARY_CHECK_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "json_value.h"

// The report's labels and the summary's keys.
struct Report_Key {
  const char* label;  // as the report prints it, without the colon
  const char* key;
  bool figure;
};

inline const Report_Key* report_keys(size_t* count) {
  static const Report_Key keys[] = {
      {"Pass count", "pass_count", false},
      {"Success_pass_count", "success_pass_count", false},
      {"Caught shoot count", "caught_shoot_count", false},
      {"goaled shoot count", "goaled_shoot_count", false},
      {"dribble count", "dribble_count", false},
      {"kickabled", "kickabled", false},
      {"kickabled_w_kick", "kickabled_w_kick", false},
      {"cycles have ball", "cycles_have_ball", false},
      {"Percent of success pass", "percent_success_pass", true},
      {"Percent of dribble", "percent_dribble", true},
      {"Percent of kickable detection", "percent_kickable_detection", true},
      {"Average cycles hold ball", "average_cycles_hold_ball", true},
  };
  *count = sizeof keys / sizeof keys[0];
  return keys;
}

// The report's values by label for "Teammates:" (0) and "Opponents:" (1).
inline void read_report(const std::string& text, std::map<std::string, std::string> values[2]) {
  std::istringstream in(text);
  std::string line;
  int team = -1;
  while (std::getline(in, line)) {
    if (line == "Teammates:") team = 0;
    if (line == "Opponents:") team = 1;
    const size_t colon = line.find(':');
    if (team < 0 || colon == std::string::npos || colon + 1 >= line.size()) continue;
    std::string label = line.substr(0, colon);
    while (!label.empty() && label.front() == ' ') label.erase(0, 1);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    values[team][label] = line.substr(colon + 2);
  }
}

// Every counter and figure of the report is in the summary with its value;
// a NaN or infinite figure is null there.
inline void expect_summary_matches_report(const Json& summary, const std::string& report) {
  std::map<std::string, std::string> values[2];
  read_report(report, values);
  const char* const teams[2] = {"ours", "theirs"};
  size_t count = 0;
  const Report_Key* keys = report_keys(&count);
  for (int t = 0; t < 2; ++t) {
    const Json& team = summary["teams"][teams[t]];
    for (size_t i = 0; i < count; ++i) {
      const Report_Key& k = keys[i];
      ASSERT_EQ(values[t].count(k.label), 1u) << teams[t] << " " << k.label << "\n" << report;
      const std::string& text = values[t][k.label];
      const Json& group = team[k.figure ? "figures" : "counters"];
      ASSERT_TRUE(group.has(k.key)) << teams[t] << " " << k.key;
      const Json& value = group[k.key];
      if (!k.figure) {
        ASSERT_EQ(value.kind, Json::number) << k.key;
        EXPECT_EQ(std::to_string(value.integer()), text) << teams[t] << " " << k.key;
        continue;
      }
      const double printed = std::strtod(text.c_str(), nullptr);
      if (!std::isfinite(printed)) {
        EXPECT_EQ(value.kind, Json::null_value) << teams[t] << " " << k.key << " printed " << text;
      } else {
        ASSERT_EQ(value.kind, Json::number) << teams[t] << " " << k.key << " printed " << text;
        EXPECT_NEAR(value.value, printed, 0.0051) << teams[t] << " " << k.key;
      }
    }
  }
}

inline Json parse_json(const std::string& text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json_Reader::parse(text, &value, &error)) << error << "\n" << text;
  return value;
}

#endif
