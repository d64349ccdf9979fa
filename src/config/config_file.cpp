// The configuration file reader (coach.conf) and its key table.
#include "config/config.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// The key table: one entry per configuration key, walked in order.

enum class Value_Kind { kInteger, kReal, kText, kPresence, kOnOff, kChoice };

// Value checks. A value that a check refuses makes the line illegal and the
// field keeps what it had.
bool positive(int value) { return value > 0; }
bool port_number(int value) { return value > 0 && value <= 65535; }
// The silence watch ticks every simulator_step / 10 ms: a tick of 0 ms would
// switch the timer off and the coach would never notice a dead server.
bool timer_step_positive(int value) { return value >= 10; }
bool not_negative(int value) { return value >= 0; }
// The halves substitutions are made in: 2 (the second) or 12 (both).
bool halves_word(int value) { return value == 2 || value == 12; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
// The team name goes into "(init NAME (version 8.05))" as it stands; the
// server takes at most 15 letters, digits, '-' and '_'.
bool team_name_text(const char* text) {
  size_t length = 0;
  for (; text[length] != '\0'; ++length)
    if (length >= 15 || !is_name_char(text[length])) return false;
  return length > 0;
}
// A host name or a dotted-decimal address.
bool host_text(const char* text) {
  for (const char* c = text; *c != '\0'; ++c)
    if (!is_name_char(*c) && *c != '.') return false;
  return text[0] != '\0';
}

// The words of a choice key, each with the value it stores; null ends it.
struct Choice_Word {
  const char* word;
  int value;
};
const Choice_Word kStatisticsModes[] = {{"classic", statistics_classic}, {"exact", statistics_exact}, {nullptr, 0}};
const Choice_Word kAssignTypes[] = {{"off", assign_types_off},       {"model", assign_types_model},
                                    {"on", assign_types_model},      {"naive", assign_types_naive},
                                    {"random", assign_types_random}, {nullptr, 0}};

struct Key_Entry {
  const char* key;
  Value_Kind kind;
  int TConfig::*integer;
  float TConfig::*real;
  bool TConfig::*flag;
  char (TConfig::*text)[kConfigTextSize];
  bool (*accept_integer)(int);
  bool (*accept_text)(const char*);
  bool TConfig::*also_set;  // becomes true whenever the key sets its field
  const Choice_Word* choices = nullptr;  // a choice key's words
};

constexpr Key_Entry integer_key(const char* key, int TConfig::*field, bool (*accept)(int) = nullptr,
                                bool TConfig::*also_set = nullptr) {
  return {key, Value_Kind::kInteger, field, nullptr, nullptr, nullptr, accept, nullptr, also_set};
}
constexpr Key_Entry real_key(const char* key, float TConfig::*field) {
  return {key, Value_Kind::kReal, nullptr, field, nullptr, nullptr, nullptr, nullptr, nullptr};
}
constexpr Key_Entry text_key(const char* key, char (TConfig::*field)[kConfigTextSize],
                             bool (*accept)(const char*) = nullptr) {
  return {key, Value_Kind::kText, nullptr, nullptr, nullptr, field, nullptr, accept, nullptr};
}
constexpr Key_Entry presence_key(const char* key, bool TConfig::*field) {
  return {key, Value_Kind::kPresence, nullptr, nullptr, field, nullptr, nullptr, nullptr, nullptr};
}
constexpr Key_Entry on_off_key(const char* key, bool TConfig::*field) {
  return {key, Value_Kind::kOnOff, nullptr, nullptr, field, nullptr, nullptr, nullptr, nullptr};
}
// One of a fixed list of words (whole word, letter case counts).
constexpr Key_Entry choice_key(const char* key, int TConfig::*field, const Choice_Word* words,
                               bool TConfig::*also_set = nullptr) {
  return {key, Value_Kind::kChoice, field, nullptr, nullptr, nullptr, nullptr, nullptr, also_set, words};
}

// Each key is the name of the field it sets.
#define INTEGER_KEY(name) integer_key(#name, &TConfig::name)
#define CHECKED_INTEGER_KEY(name, check) integer_key(#name, &TConfig::name, check)
#define REAL_KEY(name) real_key(#name, &TConfig::name)
#define TEXT_KEY(name) text_key(#name, &TConfig::name)
#define CHECKED_TEXT_KEY(name, check) text_key(#name, &TConfig::name, check)
#define PRESENCE_KEY(name) presence_key(#name, &TConfig::name)
#define ON_OFF_KEY(name) on_off_key(#name, &TConfig::name)

const Key_Entry kKeys[] = {
    // Integers.
    integer_key("port", &TConfig::port, port_number, &TConfig::port_configured),
    CHECKED_INTEGER_KEY(SBE_grid_X, positive),
    CHECKED_INTEGER_KEY(SBE_grid_Y, positive),
    INTEGER_KEY(half_time),
    INTEGER_KEY(coach_port),
    CHECKED_INTEGER_KEY(simulator_step, timer_step_positive),
    INTEGER_KEY(send_step),
    INTEGER_KEY(recv_step),
    INTEGER_KEY(say_msg_size),
    INTEGER_KEY(hear_max),
    INTEGER_KEY(hear_inc),
    INTEGER_KEY(hear_decay),
    INTEGER_KEY(catch_ban_cycle),
    INTEGER_KEY(record_version),
    INTEGER_KEY(goalie_max_moves),
    INTEGER_KEY(say_coach_cnt_max),
    INTEGER_KEY(say_coach_msg_size),
    INTEGER_KEY(send_vi_step),
    INTEGER_KEY(sense_body_step),
    INTEGER_KEY(clang_win_size),
    INTEGER_KEY(clang_define_win),
    INTEGER_KEY(clang_meta_win),
    INTEGER_KEY(clang_advice_win),
    INTEGER_KEY(clang_info_win),
    INTEGER_KEY(clang_mess_delay),
    INTEGER_KEY(clang_mess_per_cycle),
    INTEGER_KEY(player_types),
    INTEGER_KEY(subs_max),
    INTEGER_KEY(start_goal_l),
    INTEGER_KEY(start_goal_r),
    INTEGER_KEY(flush_freq),
    INTEGER_KEY(ball_stop_power),
    INTEGER_KEY(my_intercept_step),
    // The world as read from each view, for checks against a game log.
    ON_OFF_KEY(world_dump),
    // Texts.
    CHECKED_TEXT_KEY(server, host_text),
    TEXT_KEY(log_file),
    TEXT_KEY(record),
    TEXT_KEY(replay),
    CHECKED_TEXT_KEY(team_name, team_name_text),
    TEXT_KEY(rlog_file),
    TEXT_KEY(rerr_file),
    // Flags set by their mere presence.
    PRESENCE_KEY(wind_none),
    PRESENCE_KEY(wind_random),
    PRESENCE_KEY(coach),
    PRESENCE_KEY(coach_w_referee),
    PRESENCE_KEY(record_log),
    PRESENCE_KEY(send_log),
    PRESENCE_KEY(print_on_screen),
    PRESENCE_KEY(error_on_screen),
    PRESENCE_KEY(save_log),
    PRESENCE_KEY(kolvado_config_file),
    // Flags set by "on", cleared by any other word.
    ON_OFF_KEY(use_offside),
    ON_OFF_KEY(forbid_kick_off_offside),
    ON_OFF_KEY(verbose),
    ON_OFF_KEY(record_messages),
    ON_OFF_KEY(log_times),
    ON_OFF_KEY(fullstate_l),
    ON_OFF_KEY(fullstate_r),
    // Reals: simulator parameters.
    REAL_KEY(goal_width),
    REAL_KEY(player_size),
    REAL_KEY(player_decay),
    REAL_KEY(player_rand),
    REAL_KEY(player_weight),
    REAL_KEY(player_speed_max),
    REAL_KEY(stamina_max),
    REAL_KEY(stamina_inc_max),
    REAL_KEY(recover_dec_thr),
    REAL_KEY(recover_min),
    REAL_KEY(recover_dec),
    REAL_KEY(effort_dec_thr),
    REAL_KEY(effort_min),
    REAL_KEY(effort_dec),
    REAL_KEY(effort_inc_thr),
    REAL_KEY(effort_inc),
    REAL_KEY(ball_size),
    REAL_KEY(ball_decay),
    REAL_KEY(ball_rand),
    REAL_KEY(ball_weight),
    REAL_KEY(ball_speed_max),
    REAL_KEY(ball_accel_max),
    REAL_KEY(dash_power_rate),
    REAL_KEY(kick_power_rate),
    REAL_KEY(kickable_margin),
    REAL_KEY(catch_probability),
    REAL_KEY(catchable_area_l),
    REAL_KEY(catchable_area_w),
    REAL_KEY(maxpower),
    REAL_KEY(minpower),
    REAL_KEY(maxmoment),
    REAL_KEY(minmoment),
    REAL_KEY(visible_angle),
    REAL_KEY(visible_distance),
    REAL_KEY(audio_cut_dist),
    REAL_KEY(quantize_step),
    REAL_KEY(quantize_step_l),
    REAL_KEY(ckick_margin),
    REAL_KEY(wind_dir),
    REAL_KEY(wind_force),
    REAL_KEY(wind_rand),
    REAL_KEY(offside_active_area_size),
    REAL_KEY(inertia_moment),
    REAL_KEY(maxneckmoment),
    REAL_KEY(minneckmoment),
    REAL_KEY(maxneckang),
    REAL_KEY(minneckang),
    REAL_KEY(offside_kick_margin),
    REAL_KEY(player_accel_max),
    REAL_KEY(kick_rand),
    // Reals: heterogeneous player parameters.
    REAL_KEY(player_speed_max_delta_min),
    REAL_KEY(player_speed_max_delta_max),
    REAL_KEY(stamina_inc_max_delta_factor),
    REAL_KEY(player_decay_delta_min),
    REAL_KEY(player_decay_delta_max),
    REAL_KEY(inertia_moment_delta_factor),
    REAL_KEY(dash_power_rate_delta_min),
    REAL_KEY(dash_power_rate_delta_max),
    REAL_KEY(player_size_delta_factor),
    REAL_KEY(kickable_margin_delta_min),
    REAL_KEY(kickable_margin_delta_max),
    REAL_KEY(kick_rand_delta_factor),
    REAL_KEY(extra_stamina_delta_min),
    REAL_KEY(extra_stamina_delta_max),
    REAL_KEY(effort_min_delta_factor),
    REAL_KEY(effort_max_delta_factor),
    // Reals: tuning values.
    REAL_KEY(overlap_on_field_scan),
    REAL_KEY(power_buffer),
    REAL_KEY(turnball_worry_dist),
    REAL_KEY(kick_min_dir),
    REAL_KEY(max_ignore_vel),
    REAL_KEY(max_turn_kick_pow),
    REAL_KEY(hard_kick_dist_buffer),
    REAL_KEY(quick_kick_max_angle),
    REAL_KEY(hardest_kick_max_angle),
    REAL_KEY(fastest_dash_power),
    REAL_KEY(fast_dash_power),
    REAL_KEY(moderate_dash_power),
    REAL_KEY(slow_dash_power),
    REAL_KEY(slowest_dash_power),
    REAL_KEY(kick_factor),
    REAL_KEY(run_buffer),
    REAL_KEY(collision_buffer),
    REAL_KEY(go_to_point_ignore_angle),
    REAL_KEY(no_turn_max_cycle_diff),
    REAL_KEY(hard_kick_angle_buffer),
    REAL_KEY(hard_kick_ignore_angle),
    REAL_KEY(hard_kick_back_buffer),
    REAL_KEY(safe_dribble_ball_dist),
    // Export of the event table and the match summary.
    ON_OFF_KEY(export_stats),
    // The estimator of the behaviour statistics.
    choice_key("statistics_mode", &TConfig::statistics_mode, kStatisticsModes, &TConfig::statistics_mode_configured),
    // Our players' types (the weights type_weight_ROLE_FEATURE are read
    // apart, see apply_type_weight).
    choice_key("assign_types", &TConfig::assign_types, kAssignTypes),
    INTEGER_KEY(type_seed),
    ON_OFF_KEY(substitutions),
    CHECKED_INTEGER_KEY(substitution_from, not_negative),
    CHECKED_INTEGER_KEY(substitution_halves, halves_word),
    // The opponents' types: told to our players, or only found.
    ON_OFF_KEY(tell_types),
    ON_OFF_KEY(identify_types),
};

#undef INTEGER_KEY
#undef CHECKED_INTEGER_KEY
#undef CHECKED_TEXT_KEY
#undef REAL_KEY
#undef TEXT_KEY
#undef PRESENCE_KEY
#undef ON_OFF_KEY

static_assert(sizeof kKeys / sizeof kKeys[0] == 156,
              "146 keys of the settings, export_stats, world_dump, statistics_mode, assign_types, type_seed, "
              "substitutions, substitution_from, substitution_halves, tell_types and identify_types");

// ---------------------------------------------------------------------------
// Word helpers: every scan stops at the terminating NUL.

// The blanks that separate words: those of "%s" in the C locale.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skip_blanks(const char* text) {
  while (*text != '\0' && is_blank(*text)) ++text;
  return text;
}

size_t word_length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0' && !is_blank(text[length])) ++length;
  return length;
}

// "classic or exact": the words a choice key takes, for its message.
std::string choice_words(const Choice_Word* words) {
  std::string text;
  for (const Choice_Word* c = words; c->word != nullptr; ++c) {
    if (c != words) text += c[1].word != nullptr ? ", " : " or ";
    text += c->word;
  }
  return text;
}

// A line as it goes into config_problems: without its line end, every other
// control character a blank, so that it stays on one line wherever it is
// repeated.
std::string one_line(const char* text, size_t length) {
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  std::string line(text, length);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return line;
}

const Key_Entry* find_key(const char* word, size_t length) {
  for (const Key_Entry& entry : kKeys)
    if (std::strlen(entry.key) == length && std::memcmp(entry.key, word, length) == 0) return &entry;
  return nullptr;
}

// "%d": an optional sign and decimal digits; refused when it does not fit a
// 32-bit integer.
bool read_integer(const char* word, int* value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(word, &end, 10);
  if (end == word || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// "%f": the longest prefix that reads as a real.
bool read_real(const char* word, float* value) {
  char* end = nullptr;
  const float number = std::strtof(word, &end);
  if (end == word) return false;
  *value = number;
  return true;
}

// "type_weight_ROLE_FEATURE": the weight of that role and feature, a real.
// False when key is no such key or value no real.
bool apply_type_weight(const char* key, size_t key_length, const char* value,
                       float (&weights)[kTypeRoles][kTypeFeatures]) {
  static const char kPrefix[] = "type_weight_";
  const size_t prefix = sizeof kPrefix - 1;
  if (key_length <= prefix || std::memcmp(key, kPrefix, prefix) != 0) return false;
  for (int r = 0; r < kTypeRoles; ++r) {
    const size_t role = std::strlen(kTypeRoleNames[r]);
    if (key_length <= prefix + role + 1 || std::memcmp(key + prefix, kTypeRoleNames[r], role) != 0 ||
        key[prefix + role] != '_')
      continue;
    const char* const feature_name = key + prefix + role + 1;
    const size_t feature_length = key_length - prefix - role - 1;
    for (int f = 0; f < kTypeFeatures; ++f) {
      if (std::strlen(kTypeFeatureNames[f]) != feature_length ||
          std::memcmp(kTypeFeatureNames[f], feature_name, feature_length) != 0)
        continue;
      float number = 0.0f;
      if (word_length(value) == 0 || !read_real(value, &number)) return false;
      weights[r][f] = number;
      return true;
    }
  }
  return false;
}

// "role_N": the role of uniform number N (1 to 11), one of the roles'
// names. False when key is no such key or value no role.
bool apply_role_setting(const char* key, size_t key_length, const char* value, int (&roles)[12]) {
  static const char kPrefix[] = "role_";
  const size_t prefix = sizeof kPrefix - 1;
  if (key_length <= prefix || key_length > prefix + 2 || std::memcmp(key, kPrefix, prefix) != 0) return false;
  int unum = 0;
  for (size_t i = prefix; i < key_length; ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    unum = unum * 10 + (key[i] - '0');
  }
  if (key[prefix] == '0' || unum < 1 || unum > 11) return false;
  const size_t length = word_length(value);
  for (int r = 0; r < kTypeRoles; ++r) {
    if (std::strlen(kTypeRoleNames[r]) != length || std::memcmp(kTypeRoleNames[r], value, length) != 0) continue;
    roles[unum] = r;
    return true;
  }
  return false;
}

}  // namespace

// A line of the configuration file: a key, blanks or a colon, a value; later
// words are ignored. Comments start with '#' in the first column.
//   team_name : Kolvado
//   goal_width 14.02
//   use_offside on
//   save_log
bool TConfig::apply_config_line(char* line) {
  if (line[0] == '#' || line[0] == '\n') return true;
  for (char* c = line; *c != '\0'; ++c)
    if (*c == ':') *c = ' ';

  const char* key = skip_blanks(line);
  const Key_Entry* entry = find_key(key, word_length(key));
  bool accepted = false;
  if (entry != nullptr) {
    const char* value = skip_blanks(key + word_length(key));
    const size_t value_length = word_length(value);
    switch (entry->kind) {
      case Value_Kind::kPresence:
        this->*entry->flag = true;
        accepted = true;
        break;
      case Value_Kind::kOnOff:
        if (value_length > 0) {
          this->*entry->flag = value_length == 2 && value[0] == 'o' && value[1] == 'n';
          accepted = true;
        }
        break;
      case Value_Kind::kInteger: {
        int number = 0;
        if (value_length > 0 && read_integer(value, &number) &&
            (entry->accept_integer == nullptr || entry->accept_integer(number))) {
          this->*entry->integer = number;
          accepted = true;
        }
        break;
      }
      case Value_Kind::kReal: {
        float number = 0.0f;
        if (value_length > 0 && read_real(value, &number)) {
          this->*entry->real = number;
          accepted = true;
        }
        break;
      }
      case Value_Kind::kChoice:
        for (const Choice_Word* c = entry->choices; c->word != nullptr; ++c) {
          if (std::strlen(c->word) == value_length && std::memcmp(c->word, value, value_length) == 0) {
            this->*entry->integer = c->value;
            accepted = true;
            break;
          }
        }
        break;
      case Value_Kind::kText: {
        char text[kConfigTextSize];
        if (value_length > 0 && value_length < sizeof text) {
          std::memcpy(text, value, value_length);
          text[value_length] = '\0';
          if (entry->accept_text == nullptr || entry->accept_text(text)) {
            std::memcpy(this->*entry->text, text, value_length + 1);
            accepted = true;
          }
        }
        break;
      }
    }
    if (accepted && entry->also_set != nullptr) this->*entry->also_set = true;
  } else {
    const char* const value = skip_blanks(key + word_length(key));
    accepted = apply_type_weight(key, word_length(key), value, type_weights) ||
               apply_role_setting(key, word_length(key), value, role_settings);
  }
  if (!accepted) {
    // One message a line, also for a piece of a long line, a line cut at a
    // zero byte and a last line without its line end.
    const size_t length = std::strlen(line);
    std::string note;
    if (entry != nullptr && entry->kind == Value_Kind::kChoice)
      note = std::string(" (") + entry->key + " takes " + choice_words(entry->choices) + ")";
    if (entry == nullptr && std::strncmp(key, "role_", 5) == 0)
      note = " (role_N takes goalie, defender, midfielder or forward, for N from 1 to 11)";
    if (note.empty()) {
      std::printf("   illegal line : %s%s", line, length > 0 && line[length - 1] == '\n' ? "" : "\n");
    } else {
      // The words follow the line, before its line end.
      size_t shown = length;
      while (shown > 0 && (line[shown - 1] == '\n' || line[shown - 1] == '\r')) --shown;
      std::printf("   illegal line : %.*s%s\n", static_cast<int>(shown), line, note.c_str());
    }
    add_config_problem("illegal line : " + one_line(line, length) + note);
  }
  return accepted;
}

void TConfig::read_config_stream(FILE* file, const char* name) {
  std::printf("file %s opened :\n", name);
  // Reads of at most 99 characters: a longer line comes in several pieces.
  char line[100];
  const size_t first = config_problems.size();
  while (std::fgets(line, sizeof line, file) != nullptr) apply_config_line(line);
  for (size_t i = first; i < config_problems.size(); ++i) config_problems[i] = name + (": " + config_problems[i]);
  compute_kickable_area();
}

void TConfig::add_config_problem(const std::string& text) {
  ++config_problem_count;
  if (config_problems.size() < 64) config_problems.push_back(text);
}

std::string TConfig::config_problems_text() const {
  const size_t kShown = 5;
  std::string text;
  for (size_t i = 0; i < config_problems.size() && i < kShown; ++i) {
    if (i > 0) text += "; ";
    text += config_problems[i];
  }
  if (config_problem_count > kShown) text += "; and " + std::to_string(config_problem_count - kShown) + " more";
  return text;
}

bool TConfig::read_config_file(const char* name) {
  std::printf("trying to open default configuration file. . .\n");
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    std::printf("\ncan't open default configuration file : %s\n", name);
    std::printf("using default configuration. . .\n");
    return false;
  }
  read_config_stream(file, name);
  std::fclose(file);
  return true;
}

bool TConfig::read_named_config_file(const char* name) {
  FILE* file = name[0] != '\0' ? std::fopen(name, "r") : nullptr;
  if (file == nullptr) {
    std::printf("\ncan't open configuration file : %s\n", name);
    add_config_problem("can't open configuration file : " + one_line(name, std::strlen(name)));
    return false;
  }
  read_config_stream(file, name);
  std::fclose(file);
  return true;
}
