// The opponents' player types, found from the global views, and the freeform
// message "(pt ...)" that tells them to our players. The same finds the types
// of our own players the server did not announce to us.
//
// The server moves a player by his velocity and then lets the velocity
// decay by his type's player_decay, so in a step without a collision or a
// placement by the referee the velocity of a view is the move since the
// previous view times that decay, in each component. The views print six
// significant digits: every such step bounds the decay to an interval, and
// a type whose decay lies outside it is contradicted. A type is taken as
// known only when every other candidate has been contradicted clearly more
// often; with pt_max 1 a team uses each type at most once, so the types
// found for his team mates are no candidates.
#ifndef KOLVADO_COACH_OPPONENT_TYPES_H
#define KOLVADO_COACH_OPPONENT_TYPES_H

#include <cstdint>
#include <string>

#include "config/config.h"
#include "parser/types.h"
#include "sbe/type_source.h"

namespace Coach2002 {

// One bit per player type in the sets of types.
static_assert(kMaxPlayerTypes <= 64, "a set of player types is a 64-bit mask");

class TOpponent_Types {
 public:
  struct Opponent {
    int type = -1;         // the type found, -1 while unknown
    int found_cycle = -1;  // cycle of the view that made it known
    int changes = 0;       // the type changes the server announced for him
    // Since his last type change: steps that contradicted some type, and
    // for each type how many of those contradicted it.
    int observations = 0;
    std::uint16_t contradictions[kMaxPlayerTypes] = {};
    bool given_up = false;  // the views do not show his type
    int views = 0;          // views he was seen in
    bool have_previous = false;
    TPoint previous;
  };

  // team: whose types are found, the opponents' (the default) or ours, of
  // whom those whose type was announced are not observed (with pt_max 1
  // their types are no candidates for their team mates). Only the
  // opponents' types are said on standard error, and only while the
  // settings follow them (follows_types).
  void attach(const TConfig* config, const TInfo* info, Team_Value team = their_team);
  // How the numbers of the views were printed: with six significant digits
  // (0, the server's views), or with this many decimals (views rebuilt from
  // a game log).
  void set_decimals(int decimals);
  // Once per global view, with the view's cycle.
  void update(int cycle);

  const Opponent& opponent(int unum) const { return opponents_[unum]; }
  // Type id of opponent unum (1..11), or -1.
  int type_of(int unum) const { return unum >= 1 && unum <= 11 ? opponents_[unum].type : -1; }
  int known_count() const;
  // Why the types not known are not, for the report: one line such as
  // "Unknown: 10 of 11: their types could not be told from their movement
  // (10 not seen moving freely)"; empty when all eleven are known.
  std::string unknown_reason() const;
  // Takes opponent unum (1..11) as of type (-1: unknown) from cycle on, as
  // if the views had shown it.
  void set_type(int unum, int type, int cycle);
  // Set when a type became known or was lost since the last call.
  bool take_news();

  // One step of one player: the position of the previous view, the position
  // and the velocity of this one. Types whose decay the step rules out gain a
  // contradiction; a step that fits no announced type (a collision, a
  // placement) is passed over. Public for the tests.
  void observe(Opponent* o, TPoint from, TPoint to, TPoint velocity);
  // Makes the type of o known when the evidence is clear enough; taken is
  // the set of types no candidate for him (known for a team mate).
  bool decide(Opponent* o, std::uint64_t taken, int cycle);

 private:
  // The announced decays with their print rounding, read again whenever
  // the number of announced types changes.
  void read_decays();
  // The types the team plays or has played since the first kick-off, which
  // with pt_max 1 no other player of it can be given.
  std::uint64_t taken_types() const;
  const World_Player_Info& seen_player(int unum) const {
    return team_ == our_team ? info_->teammates[unum] : info_->opponents[unum];
  }
  bool says_news() const { return team_ == their_team && config_ != nullptr && config_->follows_types(); }

  const TConfig* config_ = nullptr;
  const TInfo* info_ = nullptr;
  Team_Value team_ = their_team;
  double fixed_error_ = 0.0;  // half a unit of the last decimal; 0: six digits
  int decay_types_ = -1;
  int type_count_ = 0;
  std::uint64_t announced_ = 0;
  double decay_low_[kMaxPlayerTypes] = {};
  double decay_high_[kMaxPlayerTypes] = {};
  Opponent opponents_[kTeamSlots];
  // Types found for players who changed type after the first kick-off: the
  // server counts them as used by the team for the rest of the match.
  std::uint64_t retired_ = 0;
  bool news_ = false;
};

// Both teams' inferred types, as the exact estimator reads them.
class TInferred_Types : public Type_Source {
 public:
  TInferred_Types(const TOpponent_Types* ours, const TOpponent_Types* theirs) : ours_(ours), theirs_(theirs) {}
  int type_of(Team_Value team, int unum) const override {
    return (team == our_team ? ours_ : theirs_)->type_of(unum);
  }

 private:
  const TOpponent_Types* ours_;
  const TOpponent_Types* theirs_;
};

// The 11 characters of "(pt CCCCCCCCCCC)": 'A' + type for a known type, '-'
// for an unknown one; text holds at least 12 bytes.
void pt_characters(const TOpponent_Types& types, char* text);

// Sends "(pt ...)" as a freeform message when the known types differ from
// those last told, within the server's rules for freeform messages: outside
// play_on at any time; during play_on only once play has run for more than
// freeform_wait_period cycles since it last started, and then in the first
// freeform_send_period cycles of every freeform_wait_period; at most
// say_coach_cnt_max messages (no limit when it is negative) of at most
// say_coach_msg_size characters.
class TType_Teller {
 public:
  // Sends one text inside "(say ...)"; 0 when sent.
  typedef int (*Say_Function)(void* context, const char* text);

  void attach(const TInfo* info, const TOpponent_Types* types, Say_Function say, void* context);
  // Once per global view, after the types were updated.
  void update(int cycle);
  // A reply of the server: "(error cannot_say_freeform_while_playon)" has
  // the message said again when allowed, "(error
  // said_too_many_freeform_messages)" ends the messages. Each answers a
  // message sent in the last few cycles whose answer has not come; false
  // for one that answers none (said on standard error) and for any other
  // text.
  bool reply(const char* text);

  // The freeform rules at this cycle in this play mode; public for the tests.
  bool may_say(int cycle) const;

  // An opponent's type change after the first kick-off, and when our players
  // learnt his new type: the server's word makes them take him to be of an
  // unknown type (the fastest), and a message telling his type reaches them
  // at once outside play_on, kPlayOnDelay cycles later in play_on.
  struct Substitution {
    int unum = 0;
    int cycle = -1;        // cycle of the view after the server's word
    int type = -1;         // the type told, -1 while not told
    int told_cycle = -1;   // cycle of the message that told it
    int reach_cycle = -1;  // cycle from which the players hold it
  };
  static const int kPlayOnDelay = 50;
  static const int kMaxSubstitutions = 64;
  int substitution_count() const { return substitution_count_; }
  const Substitution& substitution(int i) const { return substitutions_[i]; }
  // Cycles in which our players held a wrong belief about the type of the
  // i-th substituted opponent: until the message reached them, or until
  // last_cycle() when it has not.
  int wrong_cycles(int i) const;
  int last_cycle() const { return last_seen_cycle_; }

  int sent() const { return sent_; }
  int refused() const { return refused_; }
  int first_cycle() const { return first_cycle_; }
  const char* told() const { return told_; }

 private:
  const TInfo* info_ = nullptr;
  const TOpponent_Types* types_ = nullptr;
  Say_Function say_ = nullptr;
  void* context_ = nullptr;
  char told_[kTeamSlots] = "-----------";    // what the players were last told
  char before_[kTeamSlots] = "-----------";  // what they knew before the last message
  int sent_ = 0;
  int refused_ = 0;
  int first_cycle_ = -1;
  int last_cycle_ = -1;
  int awaiting_ = 0;  // messages sent whose answer may still come
  int changes_[kTeamSlots] = {};  // each opponent's type changes seen
  Substitution substitutions_[kMaxSubstitutions];
  int substitution_count_ = 0;
  int last_seen_cycle_ = -1;
  bool stopped_ = false;
  bool playing_ = false;
  int play_on_start_ = 0;
};

}  // namespace Coach2002

#endif
