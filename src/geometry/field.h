// The shot tests of the field: where the untouched ball would go, and
// whether it heads between a goal's posts. Both the statistics and the game
// log's truth use them, each with its own field and ball decay.
#ifndef KOLVADO_GEOMETRY_FIELD_H
#define KOLVADO_GEOMETRY_FIELD_H

namespace field {

struct Pitch {
  double half_length = 52.5;
  double half_width = 34.0;
  double goal_half_width = 7.01;
  double ball_decay = 0.94;
};

// A shot reaches the goal area (this deep) ...
const double kGoalAreaLength = 5.5;
// ... heading between the posts widened by this many degrees on each side.
const double kShotTolerance = 6.0;

// The goal (+1 at x = +half_length, -1 at -half_length) whose goal area the
// untouched ball from (x, y) with velocity (vx, vy), moved on as the server
// moves it without its noise, reaches before it stops (0.1 m a step), leaves
// the field over a side line or becomes no number; 0 none. At most 1000
// steps are followed.
int ball_reaches_goal_area(const Pitch& pitch, double x, double y, double vx, double vy);

// Whether the ball played from (kick_x, kick_y) with velocity (vx, vy)
// heads between the posts of goal (+1 / -1), widened by kShotTolerance on
// each side, as seen from where it was played.
bool heads_between_posts(const Pitch& pitch, double kick_x, double kick_y, double vx, double vy, int goal);

}  // namespace field

#endif
