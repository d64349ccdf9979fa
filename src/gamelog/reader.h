// The reader of the simulator server's game log (.rcg, text version 6):
// one item a line, taken one after another with bounded memory whatever the
// size of the file: the parameter lines, the player types, the play modes,
// the team lines (names and score) and the shows (the ball and every player
// of one simulation step).
#ifndef KOLVADO_GAMELOG_READER_H
#define KOLVADO_GAMELOG_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include "gamelog/source.h"

namespace gamelog {

// A stretch of the current line, valid until the next item is read.
struct Token {
  const char* text = "";
  int length = 0;
};

// Indexes into Log_Player::counts, in the order of the show's (c ...) list.
enum Command_Count {
  count_kick = 0,
  count_dash,
  count_turn,
  count_catch,
  count_move,
  count_turn_neck,
  count_change_view,
  count_say,
  count_tackle,
  count_pointto,
  count_attentionto,
  count_change_focus,
  kCommandCounts
};

// Bits of a player's state in a show.
const unsigned kStateEnabled = 0x1;
const unsigned kStateKick = 0x2;
const unsigned kStateKickFault = 0x4;
const unsigned kStateGoalie = 0x8;
const unsigned kStateCatch = 0x10;
const unsigned kStateCatchFault = 0x20;
const unsigned kStateTackle = 0x1000;
const unsigned kStateTackleFault = 0x2000;
const unsigned kStateFoulCharged = 0x20000;
const unsigned kStateYellowCard = 0x40000;
const unsigned kStateRedCard = 0x80000;

// The value of a number token of the current line ("-49.1945", "1e-05").
double number_value(const Token& token);

// A number token of the plain form [-]digits[.digits] with 1 to 10 digits
// and a mantissa of at most 2^24 (every number of the server's logs): its
// digits as an integer and the count of those after the point, so that a
// reader of the same text can have its value without reading it again.
// exact is false for any other form (then the text is to be read).
struct Decimal {
  unsigned mantissa = 0;
  unsigned char fraction = 0;
  bool negative = false;
  bool exact = false;
};
// Its value, as number_value gives it for its text.
double decimal_value(const Decimal& d);

// One player of a show:
//   ((l 2) 1 0x1 -25 -5 0 0 18.737 -11 (v h 180) (fp 0 0)
//    (s 8000 0.938351 1 130600) (f l 1) (c 0 0 138 0 1 139 1 0 0 0 1 0))
// side and unum, TYPE STATE x y vx vy body neck [point_x point_y], then the
// view, focus, stamina, attention and command-count lists.
struct Log_Player {
  bool listed = false;  // the show names him
  int type = 0;
  unsigned state = 0;   // 0: not in the match (not connected)
  // Position and velocity as written; their values on demand (most uses
  // copy the text).
  Token x_text, y_text, vx_text, vy_text;
  int body = 0;  // degrees, the written angle cut to a whole number
  int neck = 0;
  // The same four numbers as decimals.
  Decimal numbers[4];
  double x() const { return number_value(x_text); }
  double y() const { return number_value(y_text); }
  double vx() const { return number_value(vx_text); }
  double vy() const { return number_value(vy_text); }
  bool pointing = false;
  double point_x = 0, point_y = 0;
  int counts[kCommandCounts] = {};  // read up to count_tackle; the rest stay 0
};

const int kTeamSize = 11;

struct Log_Show {
  int cycle = 0;
  double ball_x = 0, ball_y = 0, ball_vx = 0, ball_vy = 0;
  Token ball_text[4];
  Decimal ball_numbers[4];
  Log_Player players[2][kTeamSize];  // [side 0 left, 1 right][unum - 1]
};

// The names are at most this long (the server allows 15 characters).
const int kNameSize = 64;

struct Log_Team {
  int cycle = 0;
  char names[2][kNameSize] = {};
  int score[2] = {0, 0};
};

struct Log_Play_Mode {
  int cycle = 0;
  char mode[kNameSize] = {};
};

// What the statistics need of a player type. A type whose values cannot be
// (a negative size or kickable margin, a decay outside 0..1, ...: see
// parse_player_type) is not taken: its players count with the server's
// parameters.
struct Log_Player_Type {
  bool known = false;
  double player_size = 0.3;
  double kickable_margin = 0.7;
};

const int kMaxPlayerTypes = 64;

enum Item_Kind {
  item_end = 0,  // end of the file, or an error (then failed())
  item_server_param,
  item_player_param,
  item_player_type,
  item_play_mode,
  item_team,
  item_show,
  item_message,  // (msg CYCLE BOARD "TEXT")
  item_other     // a line of a kind this reader passes over
};

class Game_Log_Reader {
 public:
  Game_Log_Reader();
  ~Game_Log_Reader();
  Game_Log_Reader(const Game_Log_Reader&) = delete;
  Game_Log_Reader& operator=(const Game_Log_Reader&) = delete;

  // Opens the file and reads its header line; false with error(). With
  // ahead, the source reads ahead in a thread of its own (see Log_Source).
  bool open(const char* path, bool ahead = true);
  // The next item; item_end at the end or on an error.
  Item_Kind next();

  // The same work in two threads: one reader reads the lines of the file
  // (next_whole_line, after open), another parses them (take_line) and is
  // told of the end of the lines (take_end); the items come out of the
  // second as next() would give them. The first passes over the message
  // lines that read as messages, as no item_message is wanted then.
  // The next line (line(), line_length(), line_number()); false at the end
  // or on an error.
  bool next_whole_line();
  // One line as the other reader read it, zero-terminated, with at least 16
  // readable bytes after its zero byte; the line stays as it is until the
  // next call. Returns its item, item_end on an error (then failed()).
  Item_Kind take_line(char* line, size_t length, long number);
  // Shows may be parsed where the lines are read, to share the work: the
  // reader of the lines parses its current line, a show (false, with
  // error(), when it is malformed), and writes it with its line into a
  // record of parsed_show_size() + line_length() bytes; the other takes the
  // record, with its zero byte and slack after it, as take_line takes a
  // line (and keeps it as it is until the next call).
  bool parse_current_show() { return parse_show(); }
  size_t parsed_show_size() const { return sizeof(const char*) + sizeof(Log_Show); }
  void write_parsed_show(char* record) const;
  Item_Kind take_parsed_show(char* record, size_t length, long number);
  // The reader of the lines has ended: its error, warning and notes become
  // this reader's (after its own), and a log cut short is told as next()
  // tells it.
  void take_end(const Game_Log_Reader& lines);

  bool failed() const { return !error_.empty(); }
  // "line 12: malformed show: ...", "unsupported game log version 5", ...
  const std::string& error() const { return error_; }
  // At most one: the file was cut short (everything before the cut was read).
  const std::string& warning() const { return warning_; }
  // Remarks about a file that stays readable, one line each, at most one of
  // a kind: bytes after the compressed data that start no gzip member
  // (passed over), player types whose values cannot be (not taken).
  const std::vector<std::string>& notes() const { return notes_; }
  long line_number() const { return line_number_; }

  // The current line without its line end (parameter and type lines are
  // handed on as they stand).
  const char* line() const { return line_; }
  size_t line_length() const { return line_length_; }

  const Log_Show& show() const { return show_; }
  const Log_Team& team() const { return team_; }
  const Log_Play_Mode& play_mode() const { return play_mode_; }
  int message_cycle() const { return message_cycle_; }
  int message_board() const { return message_board_; }
  // The message's text between its quotes (not escaped by the server).
  Token message_text() const;

  // From the parameter and type lines read so far.
  double ball_size() const { return ball_size_; }
  double default_player_size() const { return player_size_; }
  double default_kickable_margin() const { return kickable_margin_; }
  double goal_width() const { return goal_width_; }
  int half_time_cycles() const { return half_time_cycles_; }
  int normal_halves() const { return normal_halves_; }
  const Log_Player_Type& player_type(int id) const;
  // The kickable area of a player of this type.
  double kickable_area(int type) const;

  // The longest line this reader takes.
  static const size_t kMaxLine = 256 * 1024;

 private:
  bool next_line();
  Item_Kind parse_line();
  void lines_ended();
  bool fail(const char* what);
  bool read_header();
  bool parse_show();
  bool parse_team();
  bool parse_play_mode();
  bool parse_message();
  void parse_server_param();
  void parse_player_type();
  void source_ended();

  Log_Source source_;
  char* buffer_;
  size_t start_;  // first byte not yet handed out
  size_t end_;    // end of the bytes in buffer_
  bool source_done_;
  char* line_;
  size_t line_length_;
  long line_number_;
  bool last_line_cut_;
  std::string error_;
  std::string warning_;
  std::vector<std::string> notes_;
  bool types_noted_;
  std::string path_;
  bool match_ended_;
  int last_cycle_;

  Log_Show show_;
  Log_Team team_;
  Log_Play_Mode play_mode_;
  int message_cycle_;
  int message_board_;
  const char* message_text_start_;

  double ball_size_;
  double player_size_;
  double kickable_margin_;
  double goal_width_;
  int half_time_cycles_;
  int normal_halves_;
  int simulator_step_;
  int half_time_;
  Log_Player_Type types_[kMaxPlayerTypes];
};

}  // namespace gamelog

#endif
