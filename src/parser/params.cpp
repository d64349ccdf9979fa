// Readers of the exact statistics mode: the named parameter messages, the
// player types and the type changes.
#include "parser/parser.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "parser/text_cursor.h"

using namespace parser_text;

// ---- Parameters and player types of the exact statistics mode: named
// ---- values "(name value)(name value)...", in any order.

namespace {

// A table holds fields of one value type only, which is why a message with both integers and reals
// needs two tables and two passes over its text.
template <class Record, class Value>
struct Named_Field {
  const char* name;
  Value Record::*field;
};

// Every "(name value)" of the text whose name is in table sets that field;
// other names are passed over. Integers read as their leading digits.
template <class Record, class Value, size_t N>
void read_named_values(const char* p, const Named_Field<Record, Value> (&table)[N], Record* record) {
  const char* const end = p + std::strlen(p);
  while (*p != '\0') {
    // Any opening bracket may start a pair, so the message's own name is tried too: in
    // "(player_param (subs_max 3))" the outer word is in no table, and the scan goes on to the
    // inner bracket.
    if (*p++ != '(') continue;
    const char* const name = p;
    p = to_delimiter(p);
    // A word that no space follows has no value to read; the scan resumes from where it stopped.
    if (*p != ' ') continue;
    const size_t length = static_cast<size_t>(p - name);
    ++p;
    for (const Named_Field<Record, Value>& f : table) {
      // The length is compared first, so "player_size" does not match "player_size_delta_factor",
      // which begins with the same letters.
      if (std::strlen(f.name) != length || std::memcmp(f.name, name, length) != 0) continue;
      // Both branches are compiled for either type of value, hence the casts. If a name occurs
      // twice in the text, the later value overwrites the earlier.
      if (std::is_integral<Value>::value)
        record->*f.field = static_cast<Value>(read_integer(p));
      else
        record->*f.field = static_cast<Value>(read_float(p, end));
      break;
    }
  }
}

// A name that the message leaves out keeps the default value, since parse_player_type_msg resets
// the type before reading.
const Named_Field<Player_Type_Info, float> kPlayerTypeFields[] = {
    {"player_speed_max", &Player_Type_Info::player_speed_max},
    {"stamina_inc_max", &Player_Type_Info::stamina_inc_max},
    {"player_decay", &Player_Type_Info::player_decay},
    {"inertia_moment", &Player_Type_Info::inertia_moment},
    {"dash_power_rate", &Player_Type_Info::dash_power_rate},
    {"player_size", &Player_Type_Info::player_size},
    {"kickable_margin", &Player_Type_Info::kickable_margin},
    {"kick_rand", &Player_Type_Info::kick_rand},
    {"extra_stamina", &Player_Type_Info::extra_stamina},
    {"effort_max", &Player_Type_Info::effort_max},
    {"effort_min", &Player_Type_Info::effort_min},
    {"kick_power_rate", &Player_Type_Info::kick_power_rate},
    {"foul_detect_probability", &Player_Type_Info::foul_detect_probability},
    {"catchable_area_l_stretch", &Player_Type_Info::catchable_area_l_stretch},
};

// The name of the first value the statistics of a type rest on that cannot
// be (and the value), or null: a size, margin, kick noise, kick power rate
// or speed below 0, a decay outside 0..1, or one that is not finite.
const char* impossible_type_value(const Player_Type_Info& type, float* value) {
  // Both bounds are inclusive, so a size of 0 and a decay of exactly 1 pass.
  struct Range {
    const char* name;
    float Player_Type_Info::*field;
    float lowest, highest;
  };
  // The rows are checked in this order, and only the first value that fails is named in the
  // report.
  static const Range kRanges[] = {
      {"player_size", &Player_Type_Info::player_size, 0.0f, HUGE_VALF},
      {"kickable_margin", &Player_Type_Info::kickable_margin, 0.0f, HUGE_VALF},
      {"kick_rand", &Player_Type_Info::kick_rand, 0.0f, HUGE_VALF},
      {"kick_power_rate", &Player_Type_Info::kick_power_rate, 0.0f, HUGE_VALF},
      {"player_speed_max", &Player_Type_Info::player_speed_max, 0.0f, HUGE_VALF},
      {"player_decay", &Player_Type_Info::player_decay, 0.0f, 1.0f},
  };
  for (const Range& r : kRanges) {
    *value = type.*r.field;
    // The comparison is negated so that a NaN, for which every comparison is false, is refused
    // too. Infinity would pass the upper bound HUGE_VALF and is caught by isfinite.
    if (!(*value >= r.lowest && *value <= r.highest) || !std::isfinite(*value)) return r.name;
  }
  // By now value holds the last one checked, the decay; it means something to the caller only
  // together with a name.
  return nullptr;
}

// Whole numbers such as nr_normal_halfs are also kept as floats here; only the names in the next
// table are read as integers.
const Named_Field<Server_Param_Info, float> kServerParamFields[] = {
    {"ball_size", &Server_Param_Info::ball_size},
    {"ball_decay", &Server_Param_Info::ball_decay},
    {"ball_rand", &Server_Param_Info::ball_rand},
    {"player_size", &Server_Param_Info::player_size},
    {"kickable_margin", &Server_Param_Info::kickable_margin},
    {"goal_width", &Server_Param_Info::goal_width},
    {"tackle_dist", &Server_Param_Info::tackle_dist},
    {"tackle_back_dist", &Server_Param_Info::tackle_back_dist},
    {"tackle_width", &Server_Param_Info::tackle_width},
    {"catchable_area_l", &Server_Param_Info::catchable_area_l},
    {"catchable_area_w", &Server_Param_Info::catchable_area_w},
    {"maxpower", &Server_Param_Info::maxpower},
    {"stamina_max", &Server_Param_Info::stamina_max},
    {"effort_dec_thr", &Server_Param_Info::effort_dec_thr},
    {"stamina_capacity", &Server_Param_Info::stamina_capacity},
    {"recover_dec_thr", &Server_Param_Info::recover_dec_thr},
    {"recover_dec", &Server_Param_Info::recover_dec},
    {"recover_min", &Server_Param_Info::recover_min},
    {"recover_init", &Server_Param_Info::recover_init},
    {"effort_dec", &Server_Param_Info::effort_dec},
    {"effort_inc_thr", &Server_Param_Info::effort_inc_thr},
    {"effort_inc", &Server_Param_Info::effort_inc},
    {"max_dash_power", &Server_Param_Info::max_dash_power},
    {"min_dash_power", &Server_Param_Info::min_dash_power},
    {"back_dash_rate", &Server_Param_Info::back_dash_rate},
    {"side_dash_rate", &Server_Param_Info::side_dash_rate},
    {"dash_angle_step", &Server_Param_Info::dash_angle_step},
    {"player_rand", &Server_Param_Info::player_rand},
    {"half_time", &Server_Param_Info::half_time},
    {"simulator_step", &Server_Param_Info::simulator_step},
    {"nr_normal_halfs", &Server_Param_Info::nr_normal_halfs},
    {"extra_half_time", &Server_Param_Info::extra_half_time},
    {"nr_extra_halfs", &Server_Param_Info::nr_extra_halfs},
};

const Named_Field<Server_Param_Info, int> kServerParamIntegers[] = {
    {"freeform_wait_period", &Server_Param_Info::freeform_wait_period},
    {"freeform_send_period", &Server_Param_Info::freeform_send_period},
    {"say_coach_cnt_max", &Server_Param_Info::say_coach_cnt_max},
    {"say_coach_msg_size", &Server_Param_Info::say_coach_msg_size},
};

// These values go into the configuration, unlike the server's parameters and the player types,
// which go into the world state.
const Named_Field<TConfig, int> kPlayerParamIntegers[] = {
    {"player_types", &TConfig::player_types},
    {"subs_max", &TConfig::subs_max},
    {"pt_max", &TConfig::pt_max},
    {"allow_mult_default_type", &TConfig::allow_mult_default_type},
};

const Named_Field<TConfig, float> kPlayerParamReals[] = {
    {"player_speed_max_delta_min", &TConfig::player_speed_max_delta_min},
    {"player_speed_max_delta_max", &TConfig::player_speed_max_delta_max},
    {"stamina_inc_max_delta_factor", &TConfig::stamina_inc_max_delta_factor},
    {"player_decay_delta_min", &TConfig::player_decay_delta_min},
    {"player_decay_delta_max", &TConfig::player_decay_delta_max},
    {"inertia_moment_delta_factor", &TConfig::inertia_moment_delta_factor},
    {"dash_power_rate_delta_min", &TConfig::dash_power_rate_delta_min},
    {"dash_power_rate_delta_max", &TConfig::dash_power_rate_delta_max},
    {"player_size_delta_factor", &TConfig::player_size_delta_factor},
    {"kickable_margin_delta_min", &TConfig::kickable_margin_delta_min},
    {"kickable_margin_delta_max", &TConfig::kickable_margin_delta_max},
    {"kick_rand_delta_factor", &TConfig::kick_rand_delta_factor},
    {"extra_stamina_delta_min", &TConfig::extra_stamina_delta_min},
    {"extra_stamina_delta_max", &TConfig::extra_stamina_delta_max},
    {"effort_max_delta_factor", &TConfig::effort_max_delta_factor},
    {"effort_min_delta_factor", &TConfig::effort_min_delta_factor},
};

}  // namespace

// (player_type (id N)(player_speed_max 1.05)...(kickable_margin 0.7)...):
// the type of id N, 0 <= N < kMaxPlayerTypes; other ids are ignored.
void TCoach_Parser::parse_player_type_msg(const char* text) {
  // The 13 characters are "(player_type " with its space; parse_later_version_msg has already
  // checked that the text starts so.
  const char* p = skip_chars(text, 13);
  const char* head = p;
  while (*head == ' ') ++head;
  // This records that a type came in some form other than named values led by an id. The flag is
  // set here and not cleared by a later message that has one.
  if (!starts_with(head, "(id ")) info_->type_without_id = true;
  if (!starts_with(p, "(id ")) return;
  p += 4;
  const int id = read_integer(p);
  // The id becomes an array index, so it is checked before anything is touched.
  if (id < 0 || id >= kMaxPlayerTypes) return;
  Player_Type_Info& type = info_->player_types[id];
  // A type sent again starts afresh, so no value of the earlier message survives beside the new
  // ones.
  type = Player_Type_Info();
  read_named_values(p, kPlayerTypeFields, &type);
  // This is one more than the highest id met, not the number of types received: id 5 arriving
  // first makes it 6. It rises before the check below, so a refused type counts as well.
  if (id >= info_->player_type_count) info_->player_type_count = id + 1;
  float value = 0.0f;
  const char* const bad = impossible_type_value(type, &value);
  if (bad != nullptr) {
    // One impossible value discards the whole type, the plausible values included, and the return
    // below leaves before known is set.
    type = Player_Type_Info();
    if (type_reports_ && !type_reported_)
      std::fprintf(stderr,
                   "coach: player type %d has an impossible %s (%g): its values are not taken (said for the first "
                   "such type only)\n",
                   id, bad, static_cast<double>(value));
    // This is set even when reports are switched off and nothing was printed.
    type_reported_ = true;
    return;
  }
  // Set last, so a type is marked known only after its values have been read and have passed the
  // check.
  type.known = true;
}

// (server_param (audio_cut_dist 50)(auto_mode 1)...(ball_decay 0.94)...).
void TCoach_Parser::parse_server_param_msg(const char* text) {
  // Nothing is reset first: a parameter missing from this message keeps the value it had. The
  // second pass reads the same text again for the integers.
  read_named_values(text, kServerParamFields, &info_->server_params);
  read_named_values(text, kServerParamIntegers, &info_->server_params);
  info_->server_params.received = true;
}

// (player_param (allow_mult_default_type 0)...(kickable_margin_delta_max 0.1)
// ...(player_types 18)...(pt_max 1)...(subs_max 3)).
void TCoach_Parser::parse_player_param_msg(const char* text) {
  // As with the server's parameters, names missing from the text leave the configuration as it
  // was.
  read_named_values(text, kPlayerParamIntegers, config_);
  read_named_values(text, kPlayerParamReals, config_);
  info_->player_params_received = true;
  // After the passes above, pt_max alone does not tell whether the server sent it or it kept an
  // earlier value, so the text is searched. The trailing space makes the match cover the whole
  // name.
  if (std::strstr(text, "(pt_max ") != nullptr) info_->pt_max_named = true;
}

// (change_player_type UNUM TYPE): our player UNUM is now of type TYPE;
// (change_player_type UNUM): the opponent UNUM changed type, which one is
// not said. Uniform numbers outside 1..11 change nothing; a type outside
// the table, or a word, leaves his type unknown.
void TCoach_Parser::parse_change_player_type(const char* text) {
  // The news is taken from the text first, before any return below, so it is read even when the
  // uniform number turns out to be out of range.
  read_type_news(text, std::strlen("(change_player_type "), type_news_changed, &info_->type_news);
  const char* p = skip_chars(text, 20);
  const int unum = integer_token(p);
  // Both player tables are indexed by uniform number, and a word in its place ends here as well.
  if (unum < 1 || unum > 11) return;
  // The character just passed tells the two forms apart: a space after the number means a type
  // follows. "(change_player_type 7 3)" gives our player 7 type 3, while "(change_player_type 7)"
  // ends in a bracket and concerns opponent 7.
  const bool ours = p[-1] == ' ';
  World_Player_Info& player = ours ? info_->teammates[unum] : info_->opponents[unum];
  // The change is counted even when the new type cannot be read.
  ++player.type_changes;
  // The old type no longer holds, so -1 for unknown is stored first. It stays for an opponent, for
  // a word or a minus sign in place of the type, and for a number beyond the table.
  player.player_type = -1;
  if (!ours || digit_value(*p) >= 10) return;
  const int type = read_integer(p);
  // Only the upper bound needs a test, as the text was seen to start with a digit. The type is
  // stored whether or not its values are known yet.
  if (type < kMaxPlayerTypes) player.player_type = type;
}
