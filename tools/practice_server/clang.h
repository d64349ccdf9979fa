// The coach language (CLang) parser of the practice server: checks the
// message of a coach's say command as the simulator's parser does, with its
// limits, and reprints an accepted message on one line for the players.
#ifndef KOLVADO_PRACTICE_SERVER_CLANG_H
#define KOLVADO_PRACTICE_SERVER_CLANG_H

#include <cstddef>
#include <string>

namespace practice {

// Message types, each with its own budget during play_on.
enum Clang_Type {
  clang_define,
  clang_rule,
  clang_delete,
  clang_advice,
  clang_info,
  clang_meta,
  clang_freeform,
  clang_type_count
};

// The word of the budget error: "(error said_too_many_%s_messages)".
const char* clang_budget_word(Clang_Type type);

// Longest name (quoted definition names and their uses, rule ids).
const size_t kClangNameMax = 8;

struct Clang_Result {
  Clang_Type type = clang_freeform;
  std::string one_line;  // the message reprinted on one line
  std::string error;     // for a refused message: what was wrong (not sent on the wire)
};

// Checks one message (the text inside "(say ...)"), for example
//   (define (definer "DefHalf" (rec (pt 0 -30) (pt -52 30) )) )
//   (define (definerule KDefB1 direc ((bpos "DefHalf")(do our {2} (pos (pt opp 11))))))
//   (rule (on (KDefB1 KDefM5 )))   (delete all)   (freeform "go left")
// The subset: define with definec/defined/definer/definea/definerule;
// regions pt (numbers, ball, our/opp N), point arithmetic + - * /, rec,
// tri, quad, arc, reg, null and names; directives do/dont with pos, home,
// bto, mark, markl, oline, htype, hold, pass, dribble, shoot, clear, tackle,
// intercept and names; conditions true, false, ppos, bpos, bowner, playm,
// and, or, not, comparisons on time and goals, and names; rule on/off with
// an id, a list of ids or all; delete; info and advice tokens; meta ver;
// freeform. Names and rule ids are at most 8 characters; a rule id starts
// with a letter other than lower-case c, d, p or s; id lists are never empty.
bool parse_clang_message(const char* text, size_t size, Clang_Result* out);

// Checks a whole say command "(say MESSAGE)".
bool parse_say_command(const char* text, size_t size, Clang_Result* out);

}  // namespace practice

#endif
