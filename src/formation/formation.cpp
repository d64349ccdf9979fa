// Formation library: the post table and the formations read from their files,
// and the positioning of formation slots and player numbers built on them.
#include "formation/formation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>

namespace Coach_Formation {

namespace {

// Keywords by enumeration value.
const char* const kind_names[post_kind_count] = {
    "center_defense",     "right_defense",      "left_defense",       "right_defense_back",
    "left_defense_back",  "right_wing_defense", "left_wing_defense",  "sweeper",
    "sweeper_back",       "center_midfield",    "right_midfield",     "left_midfield",
    "defensive_midfield", "attacking_midfield", "right_wing",         "left_wing",
    "striker",            "center_attack",      "right_attack",       "left_attack",
    "right_wing_attack",  "left_wing_attack"};

// The post table's slot order: attack, midfield, defence.
const Player_Post slot_order[post_kind_count] = {
    striker,            center_attack,      right_attack,       left_attack,
    right_wing_attack,  left_wing_attack,   center_midfield,    right_midfield,
    left_midfield,      defensive_midfield, attacking_midfield, right_wing,
    left_wing,          center_defense,     right_defense,      left_defense,
    right_defense_back, left_defense_back,  right_wing_defense, left_wing_defense,
    sweeper,            sweeper_back};

// The nine points of a posts line, in the order the file gives them.
TPoint Post::* const line_points[9] = {
    &Post::base_pos,           &Post::expanded_base_pos,     &Post::h_expanded_base_pos,
    &Post::v_expanded_base_pos, &Post::integrated_base_pos,  &Post::h_integrated_base_pos,
    &Post::v_integrated_base_pos, &Post::rear_attraction,    &Post::forward_attraction};

// The base point of each team mode, by Integrity value.
TPoint Post::* const mode_base[team_mode_count] = {
    &Post::base_pos,           &Post::integrated_base_pos, &Post::v_integrated_base_pos,
    &Post::h_integrated_base_pos, &Post::expanded_base_pos, &Post::v_expanded_base_pos,
    &Post::h_expanded_base_pos};

// Indexed by Integrity value, as mode_base is, so a new team mode needs an entry at the same place
// in both tables.
const char* const mode_names[team_mode_count] = {
    "base", "integrated", "v_integrated", "h_integrated", "expanded", "v_expanded", "h_expanded"};

// The mode words of a formation line, by mode value.
const char* const slot_mode_words[2] = {"free", "restricted"};

// Nine points of two numbers fill places 0 to 17 of a line; the flag is at 18, min_x at 19 and
// max_x at 20.
const int numbers_per_post_line = 21;

// fgets keeps the newline in the buffer, and a file with CRLF endings leaves "\r" before it, so
// both count as the end beside the zero byte.
bool is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// Guards the raw indexing of the ten-element arrays of a TFormation.
bool in_slot_range(int slot) { return slot >= 0 && slot < formation_slots; }

// A loader's stop: the message on standard output, then the process ends.
__attribute__((format(printf, 1, 2), noreturn)) void stop(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  // _Exit does not promise to write out buffered output, so without this flush the message could
  // be lost when standard output is a pipe or a file. It also runs no destructors or atexit
  // handlers.
  std::fflush(stdout);
  std::_Exit(EXIT_FAILURE);
}

// Reads one line of up to line_size - 1 characters into line. The rest of a
// longer line is dropped, so it is never taken for a line of its own.
bool read_line(std::FILE* file, char (&line)[line_size]) {
  // False at the end of the file or on a read error, with nothing usable in line.
  if (std::fgets(line, line_size, file) == nullptr) return false;
  size_t length = std::strlen(line);
  // A full buffer whose last character is not a newline means that fgets stopped early. A line of
  // 498 characters plus its newline just fits and is not treated as cut.
  if (length == line_size - 1 && line[length - 1] != '\n') {
    // An int rather than a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
  }
  return true;
}

// Whether the line is one that both loaders skip: a comment, a line end or
// nothing at all.
bool is_skipped_line(const char* line) { return line[0] == '#' || is_line_end(line[0]); }

// Whether text starts with keyword followed by a blank.
bool starts_with_keyword(const char* text, const char* keyword) {
  size_t length = std::strlen(keyword);
  // The blank after the keyword keeps "right_defense" from matching a line for
  // "right_defense_back", so the order in which keywords are tried does not matter. A tab does not
  // count as the blank. text[length] is read only after all of keyword matched, so it is at worst
  // the zero byte.
  return std::strncmp(text, keyword, length) == 0 && text[length] == ' ';
}

}  // namespace

const char* post_kind_name(Player_Post kind) {
  // The range is checked as an int because a cast can give the enumeration a value with no
  // enumerator. The result is never null and can go straight to printf.
  int value = static_cast<int>(kind);
  return value >= 0 && value < post_kind_count ? kind_names[value] : "";
}

const char* team_mode_name(Integrity mode) {
  int value = static_cast<int>(mode);
  return value >= 0 && value < team_mode_count ? mode_names[value] : "";
}

// ---------------------------------------------------------------- records

Post::Post() : post(center_defense), behind_ball(false), min_x(-52.5f), max_x(52.5f) {
  name[0] = '\0';
}

TFormation::TFormation() {
  name[0] = '\0';
  // The null pointers mark slots as unfilled. The kind center_defense is only a filler there, so
  // code that looks at player_posts must check the pointer first, as is_post does.
  for (int slot = 0; slot < formation_slots; ++slot) {
    player_posts[slot] = center_defense;
    post_pointers[slot] = nullptr;
    player_modes[slot] = 0;
  }
}

Player_Post TFormation::player_post(int slot) const {
  return in_slot_range(slot) ? player_posts[slot] : static_cast<Player_Post>(0);
}

int TFormation::player_mode(int slot) const { return in_slot_range(slot) ? player_modes[slot] : 0; }

// ---------------------------------------------------------------- TForm_Config

TForm_Config::TForm_Config(const char* posts_path, const char* formation_path)
    : formation_count(0),
      current_formation_index(0),
      posts_path_(posts_path != nullptr ? posts_path : ""),
      formation_path_(formation_path != nullptr ? formation_path : "") {
  // Names and kinds must be set before either file is read: store_post_line finds a record by its
  // name and post_pointer by its kind. A record's index is not its kind value: posts[0] is
  // striker, which is kind 16.
  for (int i = 0; i < post_kind_count; ++i) {
    std::snprintf(posts[i].name, sizeof posts[i].name, "%s", kind_names[slot_order[i]]);
    posts[i].post = slot_order[i];
  }
  load_posts_config_file();
  load_formation_file();
}

// Needs no check for the end of the text, since the zero byte is not a blank. Tabs are not
// skipped.
void TForm_Config::pass_spaces(char** cursor) {
  while (**cursor == ' ') ++*cursor;
}

int TForm_Config::get_string(char** cursor, char* out, int out_size) {
  pass_spaces(cursor);
  int length = 0;
  while (**cursor != ' ' && **cursor != ')' && !is_line_end(**cursor)) {
    // Characters that do not fit are still counted and stepped over. With out_size 20, a word of
    // 25 characters stores 19, puts the zero byte at out[19] and returns 25, leaving the cursor
    // after the whole word.
    if (length < out_size - 1) out[length] = **cursor;
    ++length;
    ++*cursor;
  }
  if (out_size > 0) out[length < out_size - 1 ? length : out_size - 1] = '\0';
  return length;
}

// Sample: "-35 0 -38 0" read four times gives -35, 0, -38 and 0;
// "0.5,0.3) 1" reads 0.5, 0.3 and 1.
float TForm_Config::get_float(char** cursor, bool skip) {
  // This is also what catches a posts line with too few numbers, because store_post_line asks for
  // all 21 without counting them first.
  if (is_line_end(**cursor)) stop("Illegal getfloat...Aborting....\n");
  char number[line_size];
  int length = 0;
  while (**cursor != ' ' && **cursor != ',' && **cursor != ')' && !is_line_end(**cursor)) {
    if (length < line_size - 1) number[length++] = **cursor;
    ++*cursor;
  }
  number[length] = '\0';
  // Steps over one delimiter only; blanks after it go with pass_spaces, so "0.5, 0.3" and
  // "0.5,0.3" read alike. At a line end the cursor stays, so the next call can detect it.
  if (skip && !is_line_end(**cursor)) ++*cursor;
  pass_spaces(cursor);
  // Text that does not start with a number gives 0 rather than a stop.
  return std::strtof(number, nullptr);
}

int TForm_Config::get_integer(char** cursor, bool skip) {
  char number[line_size];
  int length = 0;
  // Newlines are not delimiters here, unlike in get_float. One that follows the digits is copied
  // into number, and strtol stops in front of it.
  while (**cursor != ' ' && **cursor != ')' && **cursor != '}' && **cursor != '\0') {
    if (length < line_size - 1) number[length++] = **cursor;
    ++*cursor;
  }
  number[length] = '\0';
  if (skip) {
    if (**cursor != '\0') ++*cursor;
    pass_spaces(cursor);
  }
  // strtol saturates at the limits of long, and the two checks narrow that to int where long is
  // wider: "3000000000" gives 2147483647. Text without digits gives 0.
  long value = std::strtol(number, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Posts file "./data/posts.conf": one line per post kind, the keyword in the
// first column, then 21 numbers separated by blanks or by a comma or ")":
// nine points x y (base, expanded, h_expanded, v_expanded, integrated,
// h_integrated, v_integrated, rear attraction, forward attraction), the
// behind-the-ball flag (its integer part), min_x and max_x. Sample:
//   center_defense -35 0 -38 0 -37 0 -35 0 -30 0 -32 0 -35 0 0.45 0.25 0.35 0.2 1 -47 -5
void TForm_Config::load_posts_config_file() {
  std::printf("loading post file...\n");
  std::FILE* file = std::fopen(posts_path_.c_str(), "r");
  if (file == nullptr) {
    std::printf("\ncan't open configuration file : %s\n", posts_path_.c_str());
    std::fflush(stdout);
    // The records keep the defaults from the Post constructor, and the formation file is still
    // loaded afterwards.
    return;
  }
  char line[line_size];
  while (read_line(file, line)) {
    if (is_skipped_line(line)) continue;
    // A later line for the same kind overwrites the earlier one.
    store_post_line(line);
  }
  std::fclose(file);
  std::fflush(stdout);
}

void TForm_Config::store_post_line(char* line) {
  Post* record = nullptr;
  for (Post& candidate : posts) {
    // striker is matched by its seven letters alone, without the blank that the other keywords
    // need; no other keyword starts with them.
    bool match = candidate.post == striker ? std::strncmp(line, "striker", 7) == 0
                                           : starts_with_keyword(line, candidate.name);
    if (match) {
      record = &candidate;
      break;
    }
  }
  // A keyword that is indented ends up here too, since the comparison starts at the first column.
  if (record == nullptr) stop("Illegal line:Aborting:|%s|\n", line);

  char* cursor = line;
  while (*cursor != ' ' && !is_line_end(*cursor)) ++cursor;
  pass_spaces(&cursor);
  float numbers[numbers_per_post_line];
  // Anything after the 21st number is ignored.
  for (float& number : numbers) number = get_float(&cursor, true);

  // Point i takes numbers 2i and 2i + 1. In the sample line, i = 7 is the rear attraction and
  // takes numbers 14 and 15, which are 0.45 and 0.25.
  for (int i = 0; i < 9; ++i) {
    (record->*line_points[i]).insert(numbers[2 * i], numbers[2 * i + 1]);
  }
  // The fraction is dropped before the test, so 0.9 counts as not set and 1 or 1.5 as set.
  record->behind_ball = std::trunc(numbers[18]) != 0.0f;
  record->min_x = numbers[19];
  record->max_x = numbers[20];
}

// Formation file "./data/formation.rf": "@name" starts a formation, then a
// block with "{", ten post lines "<post keyword> free|restricted" and "}".
// Lines starting with "#" are comments. Sample:
//   @442
//   {
//     right_defense_back  restricted
//     ... nine more post lines ...
//   }
void TForm_Config::load_formation_file() {
  // formation_count is not reset here, so a further call adds its formations after those already
  // loaded.
  std::printf("loading formation file...\n");
  std::FILE* file = std::fopen(formation_path_.c_str(), "r");
  if (file == nullptr) {
    std::printf("\ncan't open configuration file : %s\n", formation_path_.c_str());
    std::fflush(stdout);
    return;
  }
  char line[line_size];
  while (read_line(file, line)) {
    // Outside a block, every line that is not a formation header is passed over silently.
    if (line[0] != '@') continue;
    // Tested before the entry is used, so an eighth header ends the loading and leaves the seven
    // stored formations intact.
    if (formation_count >= formation_capacity) {
      std::printf("Too many formations: only the first %d are loaded, the rest of %s is ignored.\n",
                  formation_capacity, formation_path_.c_str());
      break;
    }
    TFormation& formation = formations[formation_count];
    // Starts from a blank record, so that slots the block does not reach hold null pointers.
    formation = TFormation();
    char* cursor = line + 1;
    int length = get_string(&cursor, formation.name, name_size);
    if (length == 0) stop("No name for formation.\n");
    // The formation is kept under its first 19 characters, and set_current_formation has to be
    // given that shortened name to find it.
    if (length >= name_size) {
      std::printf("Formation name cut to %d characters: %s\n", name_size - 1, formation.name);
    }

    int slot = 0;
    bool opened = false;
    while (read_line(file, line)) {
      if (is_skipped_line(line)) continue;
      if (line[0] == '{') {
        opened = true;
        continue;
      }
      // Braces are recognised only in the first column. An indented one goes to read_post_line,
      // which stops on it as an invalid line.
      if (line[0] == '}') {
        if (!opened) stop("Block closed without opening {\n");
        if (slot != formation_slots) stop("Must have 10 posts in each formation(%d).\n", formation_count);
        break;
      }
      // Stops at an eleventh post before read_post_line could write past the arrays.
      if (slot >= formation_slots) stop("Must have 10 posts in each formation(%d).\n", formation_count);
      read_post_line(line, &formation, slot);
      ++slot;
    }
    // Reached after "}" and also when the file ends inside a block. In the second case the
    // formation counts with the slots read so far, and the rest keep their null pointers.
    ++formation_count;
  }
  std::fclose(file);
  std::fflush(stdout);
}

// Sample post line: "  striker   restricted" (kind 16, mode 1).
void TForm_Config::read_post_line(char* line, TFormation* formation, int slot) {
  char* cursor = line;
  // Post lines may be indented here, unlike the lines of the posts file.
  pass_spaces(&cursor);
  int kind = -1;
  for (int i = 0; i < post_kind_count; ++i) {
    if (starts_with_keyword(cursor, kind_names[i])) {
      kind = i;
      break;
    }
  }
  if (kind < 0) stop("Invalid formation line|%s|\n", line);
  cursor += std::strlen(kind_names[kind]);

  char word[name_size];
  int length = get_string(&cursor, word, name_size);
  int mode = -1;
  // A word that get_string had to cut is not compared at all. A line with no second word gives an
  // empty one, which matches neither mode and leads to the stop below.
  for (int i = 0; i < 2 && length < name_size; ++i) {
    if (std::strcmp(word, slot_mode_words[i]) == 0) mode = i;
  }
  if (mode < 0) stop("Invalid formation line |%s|\n", line);

  formation->player_posts[slot] = static_cast<Player_Post>(kind);
  // Points into this object's posts array, so the formation sees later changes to the record, and
  // the pointer is valid only as long as this object lives.
  formation->post_pointers[slot] = post_pointer(static_cast<Player_Post>(kind));
  formation->player_modes[slot] = mode;
}

TFormation TForm_Config::get_current_formation() const {
  // The copy's post_pointers still refer to this object's table, so the copy must not be used for
  // them after the object is gone.
  return has_formation() ? formations[current_formation_index] : TFormation();
}

bool TForm_Config::set_current_formation(const char* name) {
  if (name == nullptr) return false;
  for (int i = 0; i < formation_count; ++i) {
    // The match is case-sensitive, and with duplicate names the earlier formation wins. If nothing
    // matches, the current formation stays as it was.
    if (std::strcmp(formations[i].name, name) == 0) {
      current_formation_index = i;
      return true;
    }
  }
  return false;
}

Post* TForm_Config::post_pointer(Player_Post kind) {
  // A search, because the table is in slot order and not in kind order. The constructor gives each
  // of the 22 kinds a record, so the fallback serves values outside the enumeration.
  for (Post& record : posts) {
    if (record.post == kind) return &record;
  }
  return &posts[0];
}

Post TForm_Config::post(Player_Post kind) const {
  for (const Post& record : posts) {
    if (record.post == kind) return record;
  }
  return posts[0];
}

// The argument's type chooses between these and the slot versions: base_pos(striker) asks for kind
// 16, while base_pos(0) asks for slot 0 of the current formation.
TPoint TForm_Config::base_pos(Player_Post kind) const { return post(kind).base_pos; }
TPoint TForm_Config::expanded_base_pos(Player_Post kind) const { return post(kind).expanded_base_pos; }
TPoint TForm_Config::v_expanded_base_pos(Player_Post kind) const { return post(kind).v_expanded_base_pos; }
TPoint TForm_Config::h_expanded_base_pos(Player_Post kind) const { return post(kind).h_expanded_base_pos; }
TPoint TForm_Config::integrated_base_pos(Player_Post kind) const { return post(kind).integrated_base_pos; }
TPoint TForm_Config::h_integrated_base_pos(Player_Post kind) const { return post(kind).h_integrated_base_pos; }
TPoint TForm_Config::v_integrated_base_pos(Player_Post kind) const { return post(kind).v_integrated_base_pos; }
bool TForm_Config::behind_ball(Player_Post kind) const { return post(kind).behind_ball; }
float TForm_Config::min_x(Player_Post kind) const { return post(kind).min_x; }
float TForm_Config::max_x(Player_Post kind) const { return post(kind).max_x; }

int TForm_Config::general_task(Player_Post kind) const {
  int value = static_cast<int>(kind);
  if (value < 0 || value >= post_kind_count) return -1;
  // Relies on the enumerators being grouped as defence, midfield and attack; a new kind must be
  // placed inside its group.
  if (value <= sweeper_back) return 0;
  if (value <= left_wing) return 1;
  return 2;
}

// The slot functions get their record through here. Null covers three cases: no formation loaded,
// a slot outside 0 to 9, and a slot that its block did not fill.
const Post* TForm_Config::slot_post(int slot) const {
  if (!has_formation() || !in_slot_range(slot)) return nullptr;
  return formations[current_formation_index].post_pointers[slot];
}

Post TForm_Config::post(int slot) const {
  // Slot 12 is answered with the record of slot 0. An unfilled slot within the range gets null
  // here and so falls to posts[0].
  const Post* record = slot_post(in_slot_range(slot) ? slot : 0);
  return record != nullptr ? *record : posts[0];
}

namespace {
// Taking the field as a member pointer keeps the null check in one place for all seven base points
// and for get_current_base.
TPoint point_or_origin(const Post* record, TPoint Post::*field) {
  return record != nullptr ? record->*field : TPoint(0.0f, 0.0f);
}
}  // namespace

TPoint TForm_Config::base_pos(int slot) const { return point_or_origin(slot_post(slot), &Post::base_pos); }
TPoint TForm_Config::expanded_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::expanded_base_pos);
}
TPoint TForm_Config::v_expanded_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::v_expanded_base_pos);
}
TPoint TForm_Config::h_expanded_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::h_expanded_base_pos);
}
TPoint TForm_Config::integrated_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::integrated_base_pos);
}
TPoint TForm_Config::h_integrated_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::h_integrated_base_pos);
}
TPoint TForm_Config::v_integrated_base_pos(int slot) const {
  return point_or_origin(slot_post(slot), &Post::v_integrated_base_pos);
}

bool TForm_Config::behind_ball(int slot) const {
  const Post* record = slot_post(slot);
  return record != nullptr && record->behind_ball;
}

float TForm_Config::min_x(int slot) const {
  const Post* record = slot_post(slot);
  // The fallback band of -50 to 50 is narrower than the -52.5 to 52.5 of a record that has no line
  // in the posts file.
  return record != nullptr ? record->min_x : -50.0f;
}

float TForm_Config::max_x(int slot) const {
  const Post* record = slot_post(slot);
  return record != nullptr ? record->max_x : 50.0f;
}

// ---------------------------------------------------------------- TPositioning

TPositioning::TPositioning(const char* posts_path, const char* formation_path)
    : TForm_Config(posts_path, formation_path), team_mode(h_expanded) {}

bool TPositioning::set_team_mode(Integrity mode) {
  int value = static_cast<int>(mode);
  // Keeps team_mode a valid index into mode_base.
  if (value < 0 || value >= team_mode_count) return false;
  team_mode = mode;
  return true;
}

TPoint TPositioning::get_current_base(int slot) const {
  const Post* record = slot_post(slot);
  // The index is not checked again here, so team_mode, which is a public member, must hold one of
  // the seven modes.
  return point_or_origin(record, mode_base[static_cast<int>(team_mode)]);
}

TPoint TPositioning::calc_position_by_attraction(int slot, TPoint ball_pos) const {
  if (slot_post(slot) == nullptr) return TPoint(0.0f, 52.0f);
  return calc_position_by_attraction(slot, ball_pos, get_current_base(slot));
}

TPoint TPositioning::calc_position_by_attraction(int slot, TPoint ball_pos, TPoint given_base) const {
  const Post* record = slot_post(slot);
  if (record == nullptr) return TPoint(0.0f, 52.0f);
  // A ball at exactly x = -20 uses the rear factors.
  TPoint attraction = ball_pos.x > -20.0f ? record->forward_attraction : record->rear_attraction;
  // The factors scale the ball's own coordinates, not its distance from the base, so a ball at the
  // origin leaves the base unchanged. With the sample center_defense in mode h_expanded, the base
  // is (-37, 0), and a ball at (10, 20) adds (3.5, 4) to give (-33.5, 4).
  return ball_pos * attraction + given_base;
}

float TPositioning::limit_min_max(int slot, float x) const {
  const Post* record = slot_post(slot);
  if (record == nullptr) return x;
  float limited = x < record->min_x ? record->min_x : x;
  // The upper limit is applied last, so max_x wins if a file gives a min_x above it.
  return limited > record->max_x ? record->max_x : limited;
}

TPoint TPositioning::get_position(int slot, TPoint ball_pos) const {
  const Post* record = slot_post(slot);
  if (record == nullptr) return TPoint(-50.0f, 0.0f);
  TPoint position = calc_position_by_attraction(slot, ball_pos);
  // Only x is limited; y stays as the attraction gives it.
  position.x = limit_min_max(slot, position.x);
  // Runs after the clamp, so the result can lie below min_x. For the sample center_defense in mode
  // h_expanded and a ball at (-40, 8), attraction gives x = -18 - 37 = -55, the clamp raises it to
  // -47, and this step takes the smaller of -52 and -40, which is -52.
  if (record->behind_ball) position.x = std::fmin(position.x - 5.0f, ball_pos.x);
  return position;
}

TPoint TPositioning::get_position(int slot, TPoint ball_pos, TPoint given_base) const {
  const Post* record = slot_post(slot);
  if (record == nullptr) return TPoint(-50.0f, 0.0f);
  TPoint position = calc_position_by_attraction(slot, ball_pos, given_base);
  position.x = limit_min_max(slot, position.x);
  // The 5 units are not subtracted here, so a post already behind the ball stays at its clamped x.
  if (record->behind_ball) position.x = std::fmin(position.x, ball_pos.x);
  return position;
}

bool TPositioning::is_post(Player_Post kind) const {
  if (!has_formation()) return false;
  const TFormation& formation = formations[current_formation_index];
  for (int slot = 0; slot < formation_slots; ++slot) {
    // Without the pointer check, an unfilled slot would count as a center_defense, the kind that
    // the TFormation constructor puts there.
    if (formation.post_pointers[slot] != nullptr && formation.player_posts[slot] == kind) return true;
  }
  return false;
}

// ---------------------------------------------------------------- TLQP

TLQP::TLQP(const char* posts_path, const char* formation_path) : TPositioning(posts_path, formation_path) {
  // -1 means no slot. The loop gives -1 to player 1, slot 0 to player 2 and slot 9 to player 11.
  task[0] = -1;
  for (int n = 1; n <= 11; ++n) task[n] = n - 2;
}

bool TLQP::change_task(int a, int b) {
  if (a < 1 || a > 11 || b < 1 || b > 11) return false;
  // Player 1 may take part: swapping 1 and 5 at the start gives player 1 slot 3 and leaves player
  // 5 with -1. Swapping a player with himself changes nothing and returns true.
  int held = task[a];
  task[a] = task[b];
  task[b] = held;
  return true;
}

// The slot of player n, 2 to 11; -1 (no slot) for any other number.
int TLQP::slot_of(int n) const { return n >= 2 && n <= 11 ? task[n] : -1; }

TPoint TLQP::calc_position_by_attraction(int n, TPoint ball_pos) const {
  if (n < 2 || n > 11) return TPoint(-50.0f, 0.0f);
  // The class name is required: unqualified, the call would find this function again and take the
  // slot for a player number. A player from 2 to 11 who holds no slot after a swap gets (0, 52)
  // from the base class.
  return TPositioning::calc_position_by_attraction(slot_of(n), ball_pos);
}

TPoint TLQP::get_position(int n, TPoint ball_pos) const {
  if (n < 2 || n > 11) return TPoint(-50.0f, 0.0f);
  // The functions are not virtual, so the base version goes on calling its own helpers, which take
  // slots. Making them virtual would translate the number twice.
  return TPositioning::get_position(slot_of(n), ball_pos);
}

TPoint TLQP::get_position(int n, TPoint ball_pos, TPoint given_base) const {
  if (n < 2 || n > 11) return TPoint(-50.0f, 0.0f);
  return TPositioning::get_position(slot_of(n), ball_pos, given_base);
}

TPoint TLQP::get_current_base(int n) const {
  if (n < 2 || n > 11) return TPoint(-50.0f, 0.0f);
  // A player from 2 to 11 whose task is -1 gets (0, 0) here, not the (-50, 0) used for numbers out
  // of range.
  return TPositioning::get_current_base(slot_of(n));
}

float TLQP::limit_min_max(int n, float x) const {
  if (n < 2 || n > 11) return x;
  return TPositioning::limit_min_max(slot_of(n), x);
}

// Reads task directly instead of through slot_of, so player 1 is included and gets the record of a
// slot he has swapped into. While his task is -1, he gets that of slot 0.
Post TLQP::post(int n) const { return TForm_Config::post(n >= 1 && n <= 11 ? task[n] : -1); }

// Goes through the record's kind, so player 1 without a slot reports the task of slot 0's post.
int TLQP::general_task(int n) const { return TForm_Config::general_task(post(n).post); }

// The get_position functions of this class hide those that take a slot, and this one keeps the
// version without a given base reachable.
TPoint TLQP::get_post_position(int slot, TPoint ball_pos) const {
  return TPositioning::get_position(slot, ball_pos);
}

}  // namespace Coach_Formation
