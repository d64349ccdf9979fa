// The messages the practice server sends, built from the match: the
// global view, the look reply, the parameter and player-type messages
// after an init, clang version messages and hear messages.
#ifndef KOLVADO_PRACTICE_SERVER_MESSAGES_H
#define KOLVADO_PRACTICE_SERVER_MESSAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "practice_server/match.h"

namespace practice {

// The layout of a player in a view, chosen once from the client version of
// the init: up to 12 the pointing direction and " t" while tackling; from
// 13 " t" while tackling, else " k" in the first view after a step in
// which a kick of his was executed; from 14 also " f" for a few cycles
// after he was charged with a foul (not while his arm points), and " y" or
// " r" once booked.
enum View_Layout { view_v8, view_v13, view_v14 };
View_Layout view_layout_for(double client_version);

// The objects of a global view, without the leading time:
//   ((g r) 52.5 0) ((g l) -52.5 0) ((b) -12.0513 4.3307 0.812339 -0.0520158)
//   ((p "Kolvado" 1 goalie) -49.9 0.21 -1.2e-09 3.4e-10 91 -40)
//   ((p "Kolvado" 4) -20.1 -14.6 -0.139 -0.0019 -180 35 t) ...
// The right goal first, then the left, the ball ((b) x y vx vy), then the
// left team's players and the right team's, each ((p "TEAM" N[ goalie]) x y
// vx vy body neck[ pointing][ t]) with integer directions; the pointing
// direction only while the arm points, t only while the player tackles.
void append_view_objects(std::string* out, const Match& match, View_Layout layout = view_v8);

// "(see_global 1371 OBJECTS)"
std::string see_global(const Match& match, View_Layout layout = view_v8);
// "(ok look 1371 OBJECTS)"
std::string look_reply(const Match& match, View_Layout layout = view_v8);

// "(server_param (audio_cut_dist 50)(auto_mode 0)...)", names in
// alphabetical order, the simulator's defaults (about 2.6 KB).
std::string server_param_message();
// "(player_param (allow_mult_default_type 0)...(subs_max 3))"
std::string player_param_message();
// The 18 "(player_type (id N)(player_speed_max 1.05)...)" messages of the
// match's types, in the layout of the client's version.
std::vector<std::string> player_type_messages(const Match& match, double client_version);
// "(clang (ver (p "Kolvado" 1 goalie) 7 8))"
std::string clang_version_message(const Match& match, int side, int unum);
// "(hear 0 referee kick_off_l)"
std::string referee_hear(int time, const std::string& word);
// "(hear 5 (p "Opponent" 6) "R*n?46h(9O")"
std::string player_hear(int time, const std::string& team, int unum, const std::string& text);

}  // namespace practice

#endif
