// The game log reader: lines cut out of a bounded buffer, each read with a
// cursor that stops at the end of its line.
#include "gamelog/reader.h"
#include "gamelog/cursor.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gamelog {

namespace {

const size_t kBufferSize = 2 * Game_Log_Reader::kMaxLine;
const size_t kReadSize = 64 * 1024;
// Bytes after the buffer's end that a 16-byte load at a line's last byte
// may touch; zero, and never part of a line.
const size_t kBufferSlack = 16;

using namespace cursor;

}  // namespace

double decimal_value(const Decimal& d) {
  const double v = static_cast<double>(d.mantissa) / kPowersOfTen[d.fraction];
  return d.negative ? -v : v;
}

double number_value(const Token& token) {
  char copy[64];
  const size_t n = token.length > 0 && static_cast<size_t>(token.length) < sizeof copy ? static_cast<size_t>(token.length) : 0;
  std::memcpy(copy, token.text, n);
  copy[n] = '\0';
  Cursor c{copy, copy + n};
  double v = 0;
  return number(c, &v) ? v : 0.0;
}

Game_Log_Reader::Game_Log_Reader()
    : buffer_(new char[kBufferSize + 1 + kBufferSlack]),
      start_(0),
      end_(0),
      source_done_(false),
      line_(buffer_),
      line_length_(0),
      line_number_(0),
      last_line_cut_(false),
      types_noted_(false),
      match_ended_(false),
      last_cycle_(0),
      message_cycle_(0),
      message_board_(0),
      message_text_start_(""),
      ball_size_(0.085),
      player_size_(0.3),
      kickable_margin_(0.7),
      goal_width_(14.02),
      half_time_cycles_(3000),
      normal_halves_(2),
      simulator_step_(100),
      half_time_(300) {
  buffer_[0] = '\0';
  std::memset(buffer_ + kBufferSize + 1, 0, kBufferSlack);
}

Game_Log_Reader::~Game_Log_Reader() { delete[] buffer_; }

bool Game_Log_Reader::fail(const char* what) {
  if (error_.empty()) error_ = "line " + std::to_string(line_number_) + ": " + what;
  return false;
}

// Cuts the next line out of the buffer (its line end becomes a zero byte);
// false at the end of the text or on an error.
bool Game_Log_Reader::next_line() {
  for (;;) {
    char* const from = buffer_ + start_;
    char* const nl = static_cast<char*>(std::memchr(from, '\n', end_ - start_));
    if (nl != nullptr) {
      *nl = '\0';
      line_ = from;
      line_length_ = static_cast<size_t>(nl - from);
      if (line_length_ > 0 && line_[line_length_ - 1] == '\r') line_[--line_length_] = '\0';
      start_ = static_cast<size_t>(nl + 1 - buffer_);
      ++line_number_;
      if (line_length_ > kMaxLine) return fail(("longer than " + std::to_string(kMaxLine) + " bytes").c_str());
      return true;
    }
    if (source_done_) {
      if (start_ < end_) {
        // The last line has no line end: the file was cut inside it.
        ++line_number_;
        last_line_cut_ = true;
        if (warning_.empty())
          warning_ = "cut short in line " + std::to_string(line_number_) +
                     ": its incomplete last line was left out";
        start_ = end_;
      }
      return false;
    }
    if (end_ - start_ >= kMaxLine) {
      ++line_number_;
      return fail(("longer than " + std::to_string(kMaxLine) + " bytes").c_str());
    }
    if (start_ > 0) {
      std::memmove(buffer_, buffer_ + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    // Small reads keep the bytes in the cache from the read to the parse.
    const size_t room = kBufferSize - end_;
    const long got = source_.read(buffer_ + end_, room < kReadSize ? room : kReadSize);
    if (got < 0) {
      error_ = "after line " + std::to_string(line_number_) + ": " + source_.error();
      return false;
    }
    if (got == 0) {
      source_ended();
      if (source_.cut_short() && warning_.empty())
        warning_ = "cut short after line " + std::to_string(line_number_) +
                   ": the compressed data end before their end mark";
    }
    end_ += static_cast<size_t>(got);
    buffer_[end_] = '\0';
  }
}

void Game_Log_Reader::source_ended() {
  source_done_ = true;
  const long long trailing = source_.trailing_bytes();
  if (trailing > 0)
    notes_.push_back(std::to_string(trailing) + (trailing == 1 ? " byte" : " bytes") +
                     " after the compressed data start no gzip member: passed over");
}

bool Game_Log_Reader::open(const char* path, bool ahead) {
  path_ = path;
  if (!source_.open(path, ahead)) {
    error_ = source_.error();
    return false;
  }
  return read_header();
}

// "ULG6". Earlier versions start "ULG" too: ULG4 and ULG5 as text, the
// binary ones with the version as a byte.
bool Game_Log_Reader::read_header() {
  while (end_ < 4 && !source_done_) {
    // In pieces of the same size as all later reads: a source without a
    // thread of its own then inflates in the same steps as one with it.
    const long got = source_.read(buffer_ + end_, kReadSize);
    if (got < 0) {
      error_ = source_.error();
      return false;
    }
    if (got == 0) source_ended();
    end_ += static_cast<size_t>(got);
  }
  buffer_[end_] = '\0';
  if (end_ == 0) {
    error_ = "empty file: not a game log";
    return false;
  }
  if (end_ < 3 || std::memcmp(buffer_, "ULG", 3) != 0) {
    error_ = "not a game log (it does not start with ULG)";
    return false;
  }
  int version = -1;
  if (end_ > 3) {
    const unsigned char v = static_cast<unsigned char>(buffer_[3]);
    if (v >= '0' && v <= '9') {
      version = 0;
      for (size_t i = 3; i < end_ && i < 8 && buffer_[i] >= '0' && buffer_[i] <= '9'; ++i)
        version = version * 10 + (buffer_[i] - '0');
    } else {
      version = v;
    }
  }
  if (version != 6) {
    error_ = "unsupported game log version " + std::to_string(version);
    return false;
  }
  if (!next_line()) {
    if (error_.empty()) error_ = "cut short in its first line";
    return false;
  }
  if (line_length_ != 4) return fail("unsupported game log header (not ULG6)");
  return true;
}

const Log_Player_Type& Game_Log_Reader::player_type(int id) const {
  static const Log_Player_Type kUnknown;
  if (id < 0 || id >= kMaxPlayerTypes) return kUnknown;
  return types_[id];
}

double Game_Log_Reader::kickable_area(int type) const {
  const Log_Player_Type& t = player_type(type);
  if (!t.known) return ::kickable_area(player_size_, kickable_margin_, ball_size_);
  return ::kickable_area(t.player_size, t.kickable_margin, ball_size_);
}

Item_Kind Game_Log_Reader::next() {
  while (error_.empty()) {
    if (!next_line()) {
      lines_ended();
      return item_end;
    }
    if (line_length_ == 0) continue;
    return parse_line();
  }
  return item_end;
}

void Game_Log_Reader::lines_ended() {
  if (error_.empty() && warning_.empty() && !match_ended_ && line_number_ > 1)
    warning_ = "cut short: the log ends at cycle " + std::to_string(last_cycle_) + " (line " +
               std::to_string(line_number_) + ") before the end of the match";
}

Item_Kind Game_Log_Reader::parse_line() {
  const char* const l = line_;
  const size_t n = line_length_;
  if (starts_with(l, n, "(show ")) {
    if (!parse_show()) return item_end;
    return item_show;
  }
  if (starts_with(l, n, "(msg ")) {
    if (!parse_message()) return item_end;
    return item_message;
  }
  if (starts_with(l, n, "(playmode ")) {
    if (!parse_play_mode()) return item_end;
    return item_play_mode;
  }
  if (starts_with(l, n, "(team ")) {
    if (!parse_team()) return item_end;
    return item_team;
  }
  if (starts_with(l, n, "(server_param ")) {
    parse_server_param();
    return item_server_param;
  }
  if (starts_with(l, n, "(player_param ")) return item_player_param;
  if (starts_with(l, n, "(player_type ")) {
    parse_player_type();
    return item_player_type;
  }
  if (l[0] != '(') {
    fail("not an item of a game log");
    return item_end;
  }
  return item_other;
}

bool Game_Log_Reader::next_whole_line() {
  while (error_.empty()) {
    if (!next_line()) return false;
    if (line_length_ == 0) continue;
    // A message that reads as one is of no use to the statistics; one that
    // does not goes on, to fail where its line is parsed.
    if (starts_with(line_, line_length_, "(msg ") && parse_message()) continue;
    return true;
  }
  return false;
}

Item_Kind Game_Log_Reader::take_line(char* line, size_t length, long number) {
  if (!error_.empty()) return item_end;
  line_ = line;
  line_length_ = length;
  line_number_ = number;
  if (length == 0) return item_other;
  return parse_line();
}

void Game_Log_Reader::write_parsed_show(char* record) const {
  static_assert(std::is_trivially_copyable<Log_Show>::value, "a show is copied as bytes");
  const char* const line = line_;
  std::memcpy(record, &line, sizeof line);
  std::memcpy(record + sizeof line, &show_, sizeof show_);
  std::memcpy(record + parsed_show_size(), line_, line_length_);
}

Item_Kind Game_Log_Reader::take_parsed_show(char* record, size_t length, long number) {
  if (!error_.empty()) return item_end;
  const char* old_line = nullptr;
  std::memcpy(&old_line, record, sizeof old_line);
  std::memcpy(&show_, record + sizeof old_line, sizeof show_);
  line_ = record + parsed_show_size();
  line_length_ = length - parsed_show_size();
  line_number_ = number;
  // The texts pointed into the line where it was parsed: now into its copy.
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(old_line);
  auto move = [this, from](Token& t) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(t.text) - from;
    if (at <= line_length_ && static_cast<size_t>(t.length) <= line_length_ - at)
      t.text = line_ + at;
    else
      t = Token();
  };
  for (Token& t : show_.ball_text) move(t);
  for (auto& side : show_.players) {
    for (Log_Player& p : side) {
      if (!p.listed) continue;
      for (Token* t : {&p.x_text, &p.y_text, &p.vx_text, &p.vy_text}) move(*t);
    }
  }
  last_cycle_ = show_.cycle;
  return item_show;
}

void Game_Log_Reader::take_end(const Game_Log_Reader& lines) {
  if (error_.empty()) error_ = lines.error_;
  if (warning_.empty()) warning_ = lines.warning_;
  notes_.insert(notes_.end(), lines.notes_.begin(), lines.notes_.end());
  line_number_ = lines.line_number_;
  lines_ended();
}

// (show CYCLE ((b) X Y VX VY) ((l 1) ...) ... ((r 11) ...))
bool Game_Log_Reader::parse_show() {
  Cursor c{line_ + 6, line_ + line_length_};
  Log_Show& s = show_;
  if (!integer(c, &s.cycle)) return fail("malformed show: no cycle");
  for (auto& side : s.players)
    for (Log_Player& p : side) p.listed = false;
  for (;;) {
    skip_blanks(c);
    if (c.at_end()) return fail("malformed show: cut inside");
    if (*c.p == ')') break;
    if (!expect(c, '(') || !expect(c, '(')) return fail("malformed show: an object does not start with ((");
    const char kind = c.peek();
    ++c.p;
    if (kind == 'b') {
      if (!expect(c, ')')) return fail("malformed show: ball");
      double* const values[] = {&s.ball_x, &s.ball_y, &s.ball_vx, &s.ball_vy};
      for (int i = 0; i < 4; ++i) {
        // A plain number's value comes from its digits; the others are read
        // again, by number(), which also says which of them it takes.
        const Cursor at = c;
        Decimal& d = s.ball_numbers[i];
        if (number_decimal(c, &s.ball_text[i], &d) && d.exact) {
          *values[i] = decimal_value(d);
          continue;
        }
        c = at;
        d = Decimal();
        if (!number(c, values[i], &s.ball_text[i])) return fail("malformed show: ball numbers");
      }
      if (!expect(c, ')')) return fail("malformed show: ball not closed");
      continue;
    }
    if (kind != 'l' && kind != 'r') return fail("malformed show: an object that is neither ball nor player");
    int unum = 0;
    if (!integer(c, &unum) || unum < 1 || unum > kTeamSize || !expect(c, ')'))
      return fail("malformed show: player number");
    Log_Player& p = s.players[kind == 'l' ? 0 : 1][unum - 1];
    p.listed = true;
    p.pointing = false;
    if (!integer(c, &p.type) || !hex(c, &p.state)) return fail("malformed show: player type or state");
    if (!number_decimal(c, &p.x_text, &p.numbers[0]) || !number_decimal(c, &p.y_text, &p.numbers[1]) ||
        !number_decimal(c, &p.vx_text, &p.numbers[2]) || !number_decimal(c, &p.vy_text, &p.numbers[3]) ||
        !whole_number(c, &p.body) || !whole_number(c, &p.neck))
      return fail("malformed show: player numbers");
    skip_blanks(c);
    if (!c.at_end() && *c.p != '(' && *c.p != ')') {
      if (!number(c, &p.point_x) || !number(c, &p.point_y)) return fail("malformed show: pointing");
      p.pointing = true;
    }
    for (int& count : p.counts) count = 0;
    // The lists after the numbers, (v h 180) (fp 0 0) (s ...) (f l 1),
    // none nested, each passed over up to its ')'; the command counts
    // "(c ...)", when there, come last. No scan leaves the player, so a
    // line costs its length whatever its players hold.
    const char* counts = nullptr;
    for (;;) {
      skip_blanks(c);
      if (c.at_end() || *c.p != '(') break;
      if (c.p[1] == 'c' && c.p[2] == ' ') {
        counts = c.p;
        break;
      }
      const char* close = find_close(c.p + 1, c.end);
      if (close == nullptr) return fail("malformed show: player details not closed");
      c.p = close + 1;
    }
    if (counts != nullptr) {
      // Up to the tackle count: the ones after it are not needed.
      // Counts are digits with one blank between them; the loop stops at
      // anything else, and more than 9 digits saturate.
      const char* d = counts + 3;
      for (int i = 0; i <= count_tackle; ++i) {
        unsigned v = 0;
        const char* const first = d;
        for (unsigned x; (x = digit(*d)) < 10; ++d) v = v * 10u + x;
        p.counts[i] = d - first > 9 ? 2147483647 : static_cast<int>(v);
        if (*d != ' ') break;
        ++d;
      }
      const char* close = find_close(d, c.end);
      if (close == nullptr) return fail("malformed show: command counts not closed");
      c.p = close + 1;
    }
    if (!expect(c, ')')) return fail("malformed show: player not closed");
  }
  last_cycle_ = s.cycle;
  return true;
}

// (team CYCLE LEFT RIGHT SCORE_L SCORE_R [penalty counts])
bool Game_Log_Reader::parse_team() {
  Cursor c{line_ + 6, line_ + line_length_};
  Log_Team& t = team_;
  if (!integer(c, &t.cycle) || !word(c, t.names[0], sizeof t.names[0]) || !word(c, t.names[1], sizeof t.names[1]) ||
      !integer(c, &t.score[0]) || !integer(c, &t.score[1]))
    return fail("malformed team line");
  return true;
}

// (playmode CYCLE MODE)
bool Game_Log_Reader::parse_play_mode() {
  Cursor c{line_ + 10, line_ + line_length_};
  if (!integer(c, &play_mode_.cycle) || !word(c, play_mode_.mode, sizeof play_mode_.mode))
    return fail("malformed play mode line");
  if (std::strcmp(play_mode_.mode, "time_over") == 0) match_ended_ = true;
  return true;
}

// (msg CYCLE BOARD "TEXT"); the text is not escaped and runs to the last
// quote of the line.
bool Game_Log_Reader::parse_message() {
  Cursor c{line_ + 5, line_ + line_length_};
  if (!integer(c, &message_cycle_) || !integer(c, &message_board_)) return fail("malformed message line");
  message_text_start_ = c.p;
  return true;
}

Token Game_Log_Reader::message_text() const {
  Cursor c{message_text_start_, line_ + line_length_};
  Token message_text_;
  skip_blanks(c);
  const char* open = c.p;
  const char* close = c.end;
  while (close > open && *(close - 1) != '"') --close;
  if (open >= c.end || *open != '"' || close - 1 <= open) return Token();
  message_text_.text = open + 1;
  message_text_.length = static_cast<int>(close - 1 - (open + 1));
  return message_text_;
}

namespace {
// A parameter's value as an int: values beyond int's range stand at its
// ends, and what is not a number reads as 0.
int clamped_int(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// Calls take(name, value) for each (name value) pair of a parameter line.
template <typename Take>
void each_parameter(const char* line, size_t length, size_t skip, Take take) {
  Cursor c{line + skip, line + length};
  while (!c.at_end()) {
    if (*c.p != '(') {
      ++c.p;
      continue;
    }
    ++c.p;
    char name[64];
    if (!word(c, name, sizeof name)) continue;
    double value = 0;
    Cursor v = c;
    if (number(v, &value)) take(name, value);
    while (!c.at_end() && *c.p != ')') ++c.p;
  }
}
}  // namespace

void Game_Log_Reader::parse_server_param() {
  each_parameter(line_, line_length_, 14, [this](const char* name, double value) {
    if (std::strcmp(name, "ball_size") == 0) ball_size_ = value;
    else if (std::strcmp(name, "player_size") == 0) player_size_ = value;
    else if (std::strcmp(name, "kickable_margin") == 0) kickable_margin_ = value;
    else if (std::strcmp(name, "goal_width") == 0) goal_width_ = value;
    else if (std::strcmp(name, "half_time") == 0) half_time_ = clamped_int(value);
    else if (std::strcmp(name, "nr_normal_halfs") == 0) normal_halves_ = clamped_int(value);
    else if (std::strcmp(name, "simulator_step") == 0 && value > 0) simulator_step_ = clamped_int(value);
  });
  // half_time counts seconds of simulator steps.
  const long long cycles = simulator_step_ > 0 ? half_time_ * 1000LL / simulator_step_ : half_time_ * 10LL;
  half_time_cycles_ = cycles > 2147483647LL ? 2147483647 : cycles < -2147483647LL ? -2147483647 : static_cast<int>(cycles);
}

void Game_Log_Reader::parse_player_type() {
  Log_Player_Type t;
  int id = -1;
  // The values the statistics of a type rest on, checked as the coach's
  // parser checks them: a size, margin, kick noise, kick power rate or speed
  // below 0, a decay outside 0..1, or one that is not a finite number.
  struct Checked {
    const char* name;
    double value, lowest, highest;
  } checked[] = {{"player_size", t.player_size, 0, HUGE_VAL},   {"kickable_margin", t.kickable_margin, 0, HUGE_VAL},
                 {"kick_rand", 0.1, 0, HUGE_VAL},               {"kick_power_rate", 0.027, 0, HUGE_VAL},
                 {"player_speed_max", 1.05, 0, HUGE_VAL},       {"player_decay", 0.4, 0, 1}};
  each_parameter(line_, line_length_, 13, [&](const char* name, double value) {
    if (std::strcmp(name, "id") == 0) id = clamped_int(value);
    else if (std::strcmp(name, "player_size") == 0) t.player_size = value;
    else if (std::strcmp(name, "kickable_margin") == 0) t.kickable_margin = value;
    for (Checked& c : checked)
      if (std::strcmp(name, c.name) == 0) c.value = value;
  });
  if (id < 0 || id >= kMaxPlayerTypes) return;
  for (const Checked& c : checked) {
    if (c.value >= c.lowest && c.value <= c.highest && std::isfinite(c.value)) continue;
    // Its players count with the server's parameters, as players of a type
    // the log does not describe.
    types_[id] = Log_Player_Type();
    if (!types_noted_) {
      types_noted_ = true;
      char text[160];
      std::snprintf(text, sizeof text,
                    "player type %d has an impossible %s (%g): its values are not taken (said for the first such "
                    "type only)",
                    id, c.name, c.value);
      notes_.push_back(text);
    }
    return;
  }
  t.known = true;
  types_[id] = t;
}

}  // namespace gamelog
