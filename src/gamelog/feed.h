// A recorded match told to the coach as the server would have told it: each
// show becomes the global view of that step and each play mode or score
// change the referee's word, with the init reply, the parameter and player
// type messages and the type changes, so that the coach's chain takes a
// game log exactly as it takes a live match.
#ifndef KOLVADO_GAMELOG_FEED_H
#define KOLVADO_GAMELOG_FEED_H

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "gamelog/reader.h"

namespace gamelog {

// Takes each message, zero-terminated, with its length (the zero byte not
// counted), in the order the server sends them.
typedef void (*Message_Sink)(void* context, const char* text, size_t length);

// A global view as its values, for a consumer that takes them without
// reading the view's text: what the text would say, in its order (the
// players of the left team, then the right's, by number), each number as
// the decimal the text would write.
struct View_Player {
  unsigned char side = 0;  // 0 left, 1 right
  unsigned char unum = 0;
  bool goalie = false;
  char action = 0;  // the text's flag after his numbers: 't', 'k', 'f' or 0
  char card = 0;    // 'y', 'r' or 0
  int body = 0;     // degrees, whole, as written
  int neck = 0;
  Decimal numbers[4];  // x, y, vx, vy
};
struct View_Values {
  int cycle = 0;
  char names[2][kNameSize] = {};  // the teams' names, left and right
  Decimal ball[4];                 // x, y, vx, vy
  int count = 0;
  View_Player players[2 * kTeamSize];
  // The bytes that hold it: those of the players after count are not used.
  size_t used_size() const { return offsetof(View_Values, players) + static_cast<size_t>(count) * sizeof(View_Player); }
};
// Takes each view given as values, in its turn among the messages.
typedef void (*View_Sink)(void* context, const View_Values& view);

// The client version whose message layouts the classic coach speaks.
const int kClassicClientVersion = 8;
// The longest message the coach reads from the server; the live link cuts
// a longer datagram there.
const size_t kLongestServerMessage = 8192;

class Coach_Feed {
 public:
  // client_version picks the layout of the views: 8 as the classic coach
  // gets them (" t" while tackling); from 13 a player also carries " k"
  // after a kick command; from 14 " f" after a foul charge and " y" / " r"
  // for his card.
  Coach_Feed(Message_Sink sink, void* context, int client_version);

  // The coach's team, by name or by field side (0 left, 1 right), before
  // the first item.
  void choose_team(const char* name);
  void choose_side(int side);
  // By name, but a log without that team is read as the left team's coach,
  // which note() then says.
  void choose_team_or_left(const char* name);
  const std::string& note() const { return note_; }
  // The views go to sink as values rather than as texts, each whose numbers
  // all have the plain form (else as its text).
  void give_views(View_Sink sink, void* context) {
    view_sink_ = sink;
    view_context_ = context;
  }

  // One item the reader has just read; false when the match cannot be told
  // (our team is not in it), with error().
  bool take(const Game_Log_Reader& reader, Item_Kind kind);

  const std::string& error() const { return error_; }
  // Remarks that leave the match told, one line each: a view too long for
  // its buffer, whose last players were left out (said for the first).
  const std::vector<std::string>& notes() const { return notes_; }
  // Known once the first team line is read.
  int our_side() const { return our_side_; }
  const char* team_name(int side) const { return names_[side]; }
  long views() const { return views_; }

 private:
  void start(const Game_Log_Reader& reader);
  void hear(int cycle, const char* word);
  void view(const Log_Show& show);
  bool view_values(const Log_Show& show);
  void flags_of(const Log_Player& p, int side, int index, char* action, char* card) const;
  void half_time_view(int cycle);
  void type_changes(const Log_Show& show);
  void words_before(const Game_Log_Reader& reader, const Log_Show& show);
  void emit(const char* text) { sink_(context_, text, std::strlen(text)); }
  void emit(const char* text, size_t length) { sink_(context_, text, length); }
  const std::string& prefix_of(int side, int index, bool goalie);

  Message_Sink sink_;
  void* context_;
  int version_;
  std::string wanted_name_;
  int wanted_side_;
  int our_side_;
  bool started_;
  std::string error_;
  bool left_when_missing_ = false;
  std::string note_;
  char names_[2][kNameSize];
  std::vector<std::string> header_;  // parameter lines before our side is known
  bool mode_pending_;
  char pending_mode_[kNameSize];
  char last_mode_[kNameSize];
  bool kicked_off_;
  int previous_cycle_;
  // The views are written in turn into two buffers, so that the players of
  // the previous view stay there as written while the next one is built.
  char views_text_[2][16384];
  int previous_view_;          // the buffer of the previous view
  size_t previous_players_;    // where its players start
  size_t previous_length_;     // and their length
  struct Written_Player {
    size_t start;
    size_t length;
    size_t x_at;  // where its position's numbers are written
    size_t y_at;
    int x_length;
    int y_length;
  };
  std::vector<Written_Player> previous_written_;
  std::string prefixes_[2][kTeamSize][2];  // by goalie or not
  int types_[2][kTeamSize];
  int kicks_[2][kTeamSize];
  int catches_[2][kTeamSize];
  bool counts_known_;
  long views_;
  std::vector<std::string> notes_;
  bool view_cut_noted_;
  char text_[16384];
  View_Sink view_sink_ = nullptr;
  void* view_context_ = nullptr;
  // The previous view, when it went as values.
  bool previous_values_ = false;
  View_Values values_[2];
  int previous_values_index_ = 0;
};

}  // namespace gamelog

#endif
