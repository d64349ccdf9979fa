// The scripted passage of play of the export tests, with the event table the
// export must make of it, row by row; shared by the unit and end-to-end tests.
#ifndef COACH_TEST_EXPORT_PASSAGE_H
#define COACH_TEST_EXPORT_PASSAGE_H

#include <string>
#include <vector>

#include "sbe_fixture.h"

// We play on the left as "Kolvado". In order:
//   10-12 our 4 passes to our 9;                 13-15 our 9 dribbles;
//   16-18 our 9 passes, their 2 intercepts;       19-21 their 2 passes to their 6;
//   22-24 their 6 shoots, our goalie 1 has it;    25-27 free kick: our 1 passes to our 5;
//   40-42 our 10 shoots and scores;               45-47 their kick-off: 9 passes to 7;
//   48-50 their 7 passes, offside is called;      60-61 free kick: our 8 passes, the ball still rolls.
inline const std::vector<View_Row>& passage() {
  static const std::vector<View_Row> rows = {
      {10, "play_on", -20, 10, 0, 0, {OG(1, -50, 0), O(4, -20, 10.5f), TG(1, 50, 0)}},
      {11, nullptr, -17.5f, 10, 2.5f, 0, {OG(1, -50, 0), O(4, -20, 10.5f), TG(1, 50, 0)}},
      {12, nullptr, -15.15f, 10, 2.35f, 0, {OG(1, -50, 0), O(9, -15.15f, 10.5f), TG(1, 50, 0)}},
      {13, nullptr, -15.15f, 10, 0, 0, {OG(1, -50, 0), O(9, -15.15f, 10.5f), TG(1, 50, 0)}},
      {14, nullptr, -13.15f, 10, 2, 0, {OG(1, -50, 0), O(9, -15.15f, 10.5f), TG(1, 50, 0)}},
      {15, nullptr, -11.27f, 10, 1.88f, 0, {OG(1, -50, 0), O(9, -11.27f, 10.5f), TG(1, 50, 0)}},
      {16, nullptr, -11.27f, 10, 0, 0, {OG(1, -50, 0), O(9, -11.27f, 10.5f), TG(1, 50, 0)}},
      {17, nullptr, -8.77f, 7.5f, 2.5f, -2.5f, {OG(1, -50, 0), O(9, -11.27f, 10.5f), TG(1, 50, 0)}},
      {18, nullptr, -6.42f, 5.15f, 2.35f, -2.35f, {OG(1, -50, 0), T(2, -6.42f, 5.65f), TG(1, 50, 0)}},
      {19, nullptr, -6.42f, 5.15f, 0, 0, {OG(1, -50, 0), T(2, -6.42f, 5.65f), TG(1, 50, 0)}},
      {20, nullptr, -7.92f, 5.15f, -1.5f, 0, {OG(1, -50, 0), T(2, -6.42f, 5.65f), TG(1, 50, 0)}},
      {21, nullptr, -9.33f, 5.15f, -1.41f, 0, {OG(1, -50, 0), T(6, -9.33f, 4.65f), TG(1, 50, 0)}},
      {22, nullptr, -9.33f, 5.15f, 0, 0, {OG(1, -50, 0), T(6, -9.33f, 4.65f), TG(1, 50, 0)}},
      {23, nullptr, -12.33f, 5.15f, -3, 0, {OG(1, -50, 0), T(6, -9.33f, 4.65f), TG(1, 50, 0)}},
      {24, nullptr, -49.5f, 0.3f, 0, 0, {OG(1, -50, 0), T(6, -30, 4), TG(1, 50, 0)}},
      {25, "free_kick_l", -49.5f, 0.3f, 0, 0, {OG(1, -50, 0), TG(1, 50, 0)}},
      {26, "play_on", -47, 0.3f, 2.5f, 0, {OG(1, -50, 0), TG(1, 50, 0)}},
      {27, nullptr, -44.65f, 0.3f, 2.35f, 0, {OG(1, -50, 0), O(5, -44.65f, 1.0f), TG(1, 50, 0)}},
      {28, nullptr, -44.65f, 0.3f, 0, 0, {OG(1, -50, 0), O(5, -44.65f, 1.0f), TG(1, 50, 0)}},
      {40, nullptr, 40, 0, 0, 0, {OG(1, -50, 0), O(10, 40, 0.5f), TG(1, 51, 20)}},
      {41, nullptr, 42.5f, 0, 2.5f, 0, {OG(1, -50, 0), O(10, 40, 0.5f), TG(1, 51, 20)}},
      {42, "goal_l_1", 52.6f, 0, 0, 0, {OG(1, -50, 0), O(10, 45, 0.5f), TG(1, 51, 20)}},
      {45, "kick_off_r", 0, 0, 0, 0, {OG(1, -50, 0), T(9, 0, 0.5f), TG(1, 50, 0)}},
      {46, "play_on", -1.5f, 0, -1.5f, 0, {OG(1, -50, 0), T(9, 0, 0.5f), TG(1, 50, 0)}},
      {47, nullptr, -2.91f, 0, -1.41f, 0, {OG(1, -50, 0), T(7, -2.91f, 0.5f), TG(1, 50, 0)}},
      {48, nullptr, -2.91f, 0, 0, 0, {OG(1, -50, 0), T(7, -2.91f, 0.5f), TG(1, 50, 0)}},
      {49, nullptr, -4.91f, -1, -2, -1, {OG(1, -50, 0), T(7, -2.91f, 0.5f), TG(1, 50, 0)}},
      {50, "offside_r", -6.79f, -1.94f, -1.88f, -0.94f, {OG(1, -50, 0), TG(1, 50, 0)}},
      {60, "free_kick_l", -6.79f, -1.94f, 0, 0, {OG(1, -50, 0), O(8, -6.79f, -1.44f), TG(1, 50, 0)}},
      {61, "play_on", -4.29f, -1.94f, 2.5f, 0, {OG(1, -50, 0), O(8, -6.79f, -1.44f), TG(1, 50, 0)}},
  };
  return rows;
}

// The event table of the passage: kick-off cycle and place of each event,
// where and when it ended, and the cells of both points (12 m by 5 m cells,
// numbered from the corner at (-52.5, -34); the centre spot is in cell 59).
inline std::string passage_events_csv() {
  return "Type,Side1,Unum1,Time1,Mode1,X1,Y1,Side2,Unum2,Time2,X2,Y2,Success,Cell1,Cell2\n"
         "pass,l,4,10,play_on,-20.00,10.00,l,9,12,-15.15,10.00,1,75,76\n"
         "dribble,l,9,13,play_on,-15.15,10.00,l,9,15,-11.27,10.00,1,76,76\n"
         "pass,l,9,16,play_on,-11.27,10.00,r,2,18,-6.42,5.15,0,76,67\n"
         "pass,r,2,19,play_on,-6.42,5.15,r,6,21,-9.33,5.15,1,67,67\n"
         "shot_caught,r,6,22,play_on,-9.33,5.15,l,1,24,-49.50,0.30,0,67,55\n"
         "pass,l,1,25,free_kick_l,-49.50,0.30,l,5,27,-44.65,0.30,1,55,55\n"
         "shot_goal,l,10,40,play_on,40.00,0.00,,,42,52.60,0.00,1,62,63\n"
         "pass,r,9,45,kick_off_r,0.00,0.00,r,7,47,-2.91,0.00,1,59,59\n"
         "pass,r,7,48,play_on,-2.91,0.00,,,50,-6.79,-1.94,0,59,58\n"
         "pass_open,l,8,60,free_kick_l,-6.79,-1.94,,,,,,0,58,\n";
}

#endif
