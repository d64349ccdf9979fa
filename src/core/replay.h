// The offline run of the coach: "coach --log FILE..." reads recorded
// matches (the server's game logs) and runs each through the same chain as
// a live match, as the coach of one of its teams, writing the report, the
// pass log, the statistics export and the match page into a result folder
// per match.
#ifndef KOLVADO_CORE_REPLAY_H
#define KOLVADO_CORE_REPLAY_H

#include "config/config.h"
#include "gamelog/feed.h"
#include "parser/parser.h"

// Whether the command line asks for the offline run ("--log" among its words).
bool is_log_run(int argc, char** argv);

// coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth]
//       [--no-page] [--jobs N] [-file CONF]
// Exit status 0 when every match was read, 1 when one could not be, 2 for
// a command line it does not take or an output folder another run holds.
int run_log(int argc, char** argv);

// A global view given as values as the chain takes it: the ball's x, y, vx
// and vy and each player's values, every number the float its text reads
// as. Returns the count of players (at most 22).
int view_players(const gamelog::View_Values& view, float ball[4], Seen_Player* players);

// The client version whose messages the replay writes: the one the coach's
// own init asks the server for with these settings.
int replay_client_version(const TConfig& config);

#endif
