// The messages of a recorded match, built from the game log's items. The
// numbers of the ball and the players are copied as the log wrote them.
#include "gamelog/feed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gamelog {

namespace {

const char kSideLetters[2] = {'l', 'r'};

// Appends to a bounded text; what does not fit is dropped (a view of 22
// players takes about 2 KB of the 16 KB).
struct Text_Builder {
  char* text;
  size_t size;
  size_t length = 0;
  bool dropped = false;  // something did not fit
  Text_Builder(char* t, size_t s) : text(t), size(s) { text[0] = '\0'; }
  void add(const char* s, size_t n) {
    put(s, n);
    text[length] = '\0';
  }
  // Without the terminating zero byte, which finish() writes.
  void put(const char* s, size_t n) {
    if (length + n >= size) {
      n = length + 1 < size ? size - 1 - length : 0;
      dropped = true;
    }
    std::memcpy(text + length, s, n);
    length += n;
  }
  void put(const Token& t) { put(t.text, static_cast<size_t>(t.length)); }
  void put_char(char c) {
    if (length + 1 < size)
      text[length++] = c;
    else
      dropped = true;
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  void add(const Token& t) { add(t.text, static_cast<size_t>(t.length)); }
  void add_char(char c) { add(&c, 1); }
  void add_int(long v) {
    char number[24];
    char* end = number + sizeof number;
    char* p = end;
    unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) *--p = '-';
    for (; p < end; ++p) put_char(*p);
    text[length] = '\0';
  }
};

// Four numbers with one blank between them. The log writes them so, next
// to each other: then they are copied in one piece.
inline void put_numbers(Text_Builder& b, const Token* t) {
  const char* const first = t[0].text;
  const size_t span = static_cast<size_t>(t[3].text + t[3].length - first);
  if (span == static_cast<size_t>(t[0].length + t[1].length + t[2].length + t[3].length) + 3 &&
      t[1].text == first + t[0].length + 1 && t[2].text == t[1].text + t[1].length + 1 && t[1].text[-1] == ' ' &&
      t[2].text[-1] == ' ' && t[3].text[-1] == ' ') {
    b.put(first, span);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (i > 0) b.put_char(' ');
    b.put(t[i]);
  }
}

bool is_goal_mode(const char* mode) { return std::strncmp(mode, "goal_l", 6) == 0 || std::strncmp(mode, "goal_r", 6) == 0; }
bool is_kick_off_mode(const char* mode) { return std::strncmp(mode, "kick_off_", 9) == 0; }

}  // namespace

Coach_Feed::Coach_Feed(Message_Sink sink, void* context, int client_version)
    : sink_(sink),
      context_(context),
      version_(client_version),
      wanted_side_(-1),
      our_side_(-1),
      started_(false),
      names_(),
      mode_pending_(false),
      pending_mode_(),
      last_mode_(),
      kicked_off_(false),
      previous_cycle_(0),
      previous_view_(0),
      previous_players_(0),
      previous_length_(0),
      types_(),
      kicks_(),
      catches_(),
      counts_known_(false),
      views_(0),
      view_cut_noted_(false) {}

void Coach_Feed::choose_team(const char* name) { wanted_name_ = name; }
void Coach_Feed::choose_side(int side) { wanted_side_ = side; }
void Coach_Feed::choose_team_or_left(const char* name) {
  wanted_name_ = name;
  left_when_missing_ = true;
}

void Coach_Feed::hear(int cycle, const char* word) {
  Text_Builder b(text_, sizeof text_);
  b.add("(hear ");
  b.add_int(cycle);
  b.add(" referee ");
  b.add(word);
  b.add(")");
  emit(text_);
}

// The init reply, then the parameter and type lines as the server sends
// them after it, then the eye's acknowledgement.
void Coach_Feed::start(const Game_Log_Reader& reader) {
  started_ = true;
  const Log_Team& team = reader.team();
  std::memcpy(names_, team.names, sizeof names_);
  if (wanted_side_ >= 0) {
    our_side_ = wanted_side_;
  } else {
    const bool left = wanted_name_ == team.names[0];
    const bool right = wanted_name_ == team.names[1];
    if (left && right) {
      error_ = "both teams are named " + wanted_name_ + ": choose one with --side";
      return;
    }
    if (!left && !right && left_when_missing_) {
      note_ = "team " + wanted_name_ + " is not in this log: read as the coach of the left team, " + team.names[0] +
              " (against " + team.names[1] + ")";
    } else if (!left && !right) {
      error_ = "team " + wanted_name_ + " is not in this log (its teams: " + team.names[0] + ", " + team.names[1] + ")";
      return;
    }
    our_side_ = left || !right ? 0 : 1;
  }
  emit(our_side_ == 0 ? "(init l ok)" : "(init r ok)");
  for (const std::string& line : header_) emit(line.c_str());
  header_.clear();
  header_.shrink_to_fit();
  emit("(ok eye on)");
}

// (change_player_type UNUM TYPE) for ours, (change_player_type UNUM) for
// theirs, whenever a player's type differs from the one before (every
// player starts with type 0).
void Coach_Feed::type_changes(const Log_Show& show) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      const Log_Player& p = show.players[side][i];
      if (!p.listed || p.state == 0 || p.type == types_[side][i]) continue;
      types_[side][i] = p.type;
      Text_Builder b(text_, sizeof text_);
      b.add("(change_player_type ");
      b.add_int(i + 1);
      if (side == our_side_) {
        b.add_char(' ');
        b.add_int(p.type);
      }
      b.add(")");
      emit(text_);
    }
  }
}

// The referee's words that the log keeps only as their effects: a goalie's
// catch (his catch counter rose without the fault bit), the goal with the
// new score, the half-time whistle before a kick-off that follows open play,
// and time_up before time_over.
void Coach_Feed::words_before(const Game_Log_Reader& reader, const Log_Show& show) {
  // Words said in the step carry its cycle; a set piece's kick and a catch
  // act between two steps, so play_on and the catch's words carry the cycle
  // before.
  int said = show.cycle;
  bool caught = false;
  if (counts_known_) {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < kTeamSize; ++i) {
        const Log_Player& p = show.players[side][i];
        if (!p.listed || p.counts[count_catch] <= catches_[side][i]) continue;
        if ((p.state & kStateCatch) != 0 && (p.state & kStateCatchFault) == 0) {
          caught = true;
          hear(previous_cycle_, side == 0 ? "goalie_catch_ball_l" : "goalie_catch_ball_r");
        }
      }
    }
  }
  if (!mode_pending_) return;
  mode_pending_ = false;
  const char* const mode = pending_mode_;
  if (caught || std::strcmp(mode, "play_on") == 0 || !kicked_off_) said = previous_cycle_;
  char word[kNameSize + 16];
  if (is_goal_mode(mode)) {
    const int scorer = mode[5] == 'l' ? 0 : 1;
    std::snprintf(word, sizeof word, "goal_%c_%d", kSideLetters[scorer], reader.team().score[scorer]);
    hear(said, word);
  } else if (std::strcmp(mode, "time_over") == 0) {
    hear(said, "time_up");
    hear(said, mode);
  } else if (is_kick_off_mode(mode) && kicked_off_ && !is_goal_mode(last_mode_)) {
    // A new half: its whistle and the view of the ball put on the centre
    // spot are not in the log.
    const int cycle = show.cycle > 0 ? show.cycle - 1 : 0;
    const bool extra = cycle >= static_cast<long long>(reader.half_time_cycles()) * reader.normal_halves();
    hear(cycle, extra ? "time_extended" : "half_time");
    hear(cycle, "before_kick_off");
    half_time_view(cycle);
    hear(cycle, mode);
  } else {
    hear(said, mode);
  }
  if (is_kick_off_mode(mode)) kicked_off_ = true;
  std::snprintf(last_mode_, sizeof last_mode_, "%s", mode);
}

// " ((p \"TEAM\" N goalie) ": made once per player and name.
const std::string& Coach_Feed::prefix_of(int side, int index, bool goalie) {
  std::string& prefix = prefixes_[side][index][goalie ? 1 : 0];
  if (prefix.empty()) {
    prefix = std::string(" ((p \"") + names_[side] + "\" " + std::to_string(index + 1) + (goalie ? " goalie" : "") + ") ";
  }
  return prefix;
}

// The flags after a player's numbers in a view of this client version: " t"
// while he tackles, else " k" after his kick (version 13 and later), else
// " f" when he was charged for a foul (14), and " r" or " y" for his card
// (14); 0 for none.
void Coach_Feed::flags_of(const Log_Player& p, int side, int index, char* action, char* card) const {
  const bool tackling = (p.state & (kStateTackle | kStateTackleFault)) != 0;
  const bool kicked = (p.state & (kStateKick | kStateKickFault)) != 0 ||
                      (counts_known_ && p.counts[count_kick] > kicks_[side][index]);
  *action = tackling                                                   ? 't'
            : version_ >= 13 && kicked                                 ? 'k'
            : version_ >= 14 && (p.state & kStateFoulCharged) != 0 ? 'f'
                                                                       : 0;
  *card = version_ >= 14 && (p.state & kStateRedCard) != 0      ? 'r'
          : version_ >= 14 && (p.state & kStateYellowCard) != 0 ? 'y'
                                                                  : 0;
}

// The view of view() as its values, when every number has the plain form;
// false (nothing given) otherwise.
bool Coach_Feed::view_values(const Log_Show& show) {
  const int current = 1 - previous_values_index_;
  View_Values& v = values_[current];
  for (int i = 0; i < 4; ++i) {
    if (!show.ball_numbers[i].exact) return false;
    v.ball[i] = show.ball_numbers[i];
  }
  v.cycle = show.cycle;
  std::memcpy(v.names, names_, sizeof v.names);
  int count = 0;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      const Log_Player& p = show.players[side][i];
      if (!p.listed || p.state == 0) continue;
      View_Player& w = v.players[count++];
      for (int k = 0; k < 4; ++k) {
        if (!p.numbers[k].exact) return false;
        w.numbers[k] = p.numbers[k];
      }
      w.side = static_cast<unsigned char>(side);
      w.unum = static_cast<unsigned char>(i + 1);
      w.goalie = (p.state & kStateGoalie) != 0;
      w.body = p.body;
      w.neck = p.neck;
      flags_of(p, side, i, &w.action, &w.card);
    }
  }
  v.count = count;
  previous_values_index_ = current;
  previous_values_ = true;
  view_sink_(view_context_, v);
  ++views_;
  return true;
}

// (see_global T ((g r) 52.5 0) ((g l) -52.5 0) ((b) X Y VX VY)
//  ((p "TEAM" N[ goalie]) X Y VX VY BODY NECK[ POINT_DIR][ t|k|f][ y|r]) ...)
void Coach_Feed::view(const Log_Show& show) {
  if (view_sink_ != nullptr && view_values(show)) return;
  previous_values_ = false;
  const int current = 1 - previous_view_;
  char* const text = views_text_[current];
  // One byte is kept for the view's closing parenthesis.
  Text_Builder b(text, sizeof views_text_[current] - 1);
  b.add("(see_global ");
  b.add_int(show.cycle);
  b.add(" ((g r) 52.5 0) ((g l) -52.5 0) ((b) ");
  put_numbers(b, show.ball_text);
  b.put_char(')');
  const size_t players_start = b.length;
  previous_written_.clear();
  int left_out = 0;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kTeamSize; ++i) {
      const Log_Player& p = show.players[side][i];
      if (!p.listed || p.state == 0) continue;
      if (b.dropped) {
        ++left_out;
        continue;
      }
      const size_t player_start = b.length;
      const std::string& prefix = prefix_of(side, i, (p.state & kStateGoalie) != 0);
      b.put(prefix.data(), prefix.size());
      const size_t x_at = b.length - players_start;
      const size_t y_at = x_at + static_cast<size_t>(p.x_text.length) + 1;
      const Token numbers[4] = {p.x_text, p.y_text, p.vx_text, p.vy_text};
      put_numbers(b, numbers);
      b.put_char(' ');
      b.add_int(p.body);
      b.put_char(' ');
      b.add_int(p.neck);
      if (p.pointing) {
        const double dir = std::atan2(p.point_y - p.y(), p.point_x - p.x()) * 180.0 / 3.14159265358979323846;
        b.put_char(' ');
        b.add_int(std::lrint(dir));
      }
      char action;
      char card;
      flags_of(p, side, i, &action, &card);
      for (const char flag : {action, card}) {
        if (flag == 0) continue;
        b.add_char(' ');
        b.add_char(flag);
      }
      b.add_char(')');
      if (b.dropped) {
        // A player who does not fit whole is left out with all after him,
        // and the view stays closed.
        b.length = player_start;
        text[player_start] = '\0';
        ++left_out;
        continue;
      }
      previous_written_.push_back(Written_Player{player_start - players_start, b.length - player_start, x_at, y_at,
                                                 p.x_text.length, p.y_text.length});
    }
  }
  if (left_out > 0 && !view_cut_noted_) {
    view_cut_noted_ = true;
    notes_.push_back("the view of cycle " + std::to_string(show.cycle) + " is longer than the " +
                     std::to_string(sizeof views_text_[current]) + " bytes a view is built in: " +
                     std::to_string(left_out) + (left_out == 1 ? " player" : " players") +
                     " left out of it (said for the first such view only)");
  }
  previous_view_ = current;
  previous_players_ = players_start;
  previous_length_ = b.length - players_start;
  // The byte kept for it: the builder stopped two bytes short of the end.
  text[b.length++] = ')';
  text[b.length] = '\0';
  emit(text, b.length);
  ++views_;
}

// The first view of a new half: the ball on the centre spot, the players
// where the last show had them, except those in the centre circle, whom the
// server moves away from the ball to places the log does not keep.
void Coach_Feed::half_time_view(int cycle) {
  const double kCircle = 9.15 + 0.3;
  if (previous_values_) {
    const View_Values& previous = values_[previous_values_index_];
    View_Values& v = values_[1 - previous_values_index_];
    v.cycle = cycle;
    std::memcpy(v.names, previous.names, sizeof v.names);
    for (Decimal& d : v.ball) {
      d = Decimal();
      d.exact = true;
    }
    int count = 0;
    for (int i = 0; i < previous.count; ++i) {
      const View_Player& w = previous.players[i];
      const double x = decimal_value(w.numbers[0]);
      const double y = decimal_value(w.numbers[1]);
      if (x * x + y * y > kCircle * kCircle) v.players[count++] = w;
    }
    v.count = count;
    // The next view is the first of the half: this one stays the previous.
    view_sink_(view_context_, v);
    ++views_;
    return;
  }
  Text_Builder b(text_, sizeof text_);
  b.add("(see_global ");
  b.add_int(cycle);
  b.add(" ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0)");
  const char* const players = views_text_[previous_view_] + previous_players_;
  for (const Written_Player& w : previous_written_) {
    if (w.start + w.length > previous_length_) continue;
    const double x = number_value(Token{players + w.x_at, w.x_length});
    const double y = number_value(Token{players + w.y_at, w.y_length});
    if (x * x + y * y > kCircle * kCircle) b.add(players + w.start, w.length);
  }
  b.add_char(')');
  emit(text_);
  ++views_;
}

bool Coach_Feed::take(const Game_Log_Reader& reader, Item_Kind kind) {
  if (!error_.empty()) return false;
  switch (kind) {
    case item_server_param:
    case item_player_param:
    case item_player_type:
      {
        // The server sends no datagram longer than the coach reads, and the
        // live link cuts what is longer: a longer line reaches the chain cut
        // the same way.
        const size_t length = std::min(reader.line_length(), kLongestServerMessage);
        if (started_) {
          if (length == reader.line_length()) {
            emit(reader.line());
          } else {
            const std::string cut(reader.line(), length);
            emit(cut.c_str());
          }
        } else {
          if (header_.size() >= 256) {
            error_ = "no team line among the first items";
            return false;
          }
          header_.emplace_back(reader.line(), length);
        }
      }
      break;
    case item_play_mode:
      mode_pending_ = true;
      std::snprintf(pending_mode_, sizeof pending_mode_, "%s", reader.play_mode().mode);
      break;
    case item_team:
      if (!started_) {
        start(reader);
        if (!error_.empty()) return false;
      }
      if (std::memcmp(names_, reader.team().names, sizeof names_) != 0) {
        std::memcpy(names_, reader.team().names, sizeof names_);
        for (auto& side : prefixes_)
          for (auto& player : side)
            for (std::string& prefix : player) prefix.clear();
      }
      break;
    case item_show: {
      if (!started_) {
        error_ = "a show before the first team line";
        return false;
      }
      const Log_Show& show = reader.show();
      type_changes(show);
      words_before(reader, show);
      view(show);
      for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kTeamSize; ++i) {
          kicks_[side][i] = show.players[side][i].counts[count_kick];
          catches_[side][i] = show.players[side][i].counts[count_catch];
        }
      }
      counts_known_ = true;
      previous_cycle_ = show.cycle;
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace gamelog
