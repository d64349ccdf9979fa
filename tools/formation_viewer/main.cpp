// formation_viewer: loads ./data/posts.conf and ./data/formation.rf, prints the
// ten slots' posts and target positions for a team mode and a ball position,
// and with --svg FILE draws them on the pitch.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formation/formation.h"

using namespace Coach_Formation;

namespace {

// Pitch measures in metres.
const float pitch_length = 105.0f;
const float pitch_width = 68.0f;
const float centre_circle_radius = 9.15f;
const float penalty_area_length = 16.5f;
const float penalty_area_width = 40.32f;
const float goal_area_length = 5.5f;
const float goal_area_width = 18.32f;
const float penalty_spot_distance = 11.0f;
const float goal_width = 14.02f;
const float goal_depth = 2.0f;
const float margin = 5.0f;

// Fill colour of a post by general task: defence, midfield, attack.
const char* const task_colours[3] = {"#2b5fb4", "#e0a020", "#c8302c"};

// Written to stderr for --help as well as for bad arguments, so the text never mixes with the
// table on stdout. The callers choose the exit code.
void usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s FORMATION MODE BALL_X BALL_Y [--svg FILE]\n"
               "       %s --list\n"
               "  Run it where ./data/posts.conf and ./data/formation.rf are.\n"
               "  MODE is 0 to 6 or one of: base integrated v_integrated h_integrated\n"
               "  expanded v_expanded h_expanded. The ball position is in metres, x from\n"
               "  -52.5 (own goal line) to 52.5, y from -34 to 34.\n",
               program, program);
}

// Accepts a text only if strtod consumes it whole, so "12.5" passes and "12.5m" fails at the m. On
// failure *value is left untouched.
bool parse_number(const char* text, float* value) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an earlier error would
  // otherwise be taken for one of this number.
  errno = 0;
  double number = std::strtod(text, &end);
  // An end equal to text means that no number was found, which covers the empty string. strtod
  // also reads "inf" and "nan", hence the finite test.
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(number)) return false;
  // Much wider than the pitch: a ball beyond the lines is accepted, while the value stays small
  // enough for a float and for the table columns.
  if (std::fabs(number) > 1000.0) return false;
  *value = static_cast<float>(number);
  return true;
}

// Takes a full mode name, compared with case, or a single digit. *mode is written only on success.
bool parse_mode(const char* text, Integrity* mode) {
  for (int i = 0; i < team_mode_count; ++i) {
    Integrity candidate = static_cast<Integrity>(i);
    if (std::strcmp(text, team_mode_name(candidate)) == 0) {
      *mode = candidate;
      return true;
    }
  }
  // An empty text fails the first comparison, so text[1] is read only when a digit stands before
  // it. "3" gives mode 3, while "03" and "12" are refused because a second character follows.
  if (text[0] >= '0' && text[0] < '0' + team_mode_count && text[1] == '\0') {
    *mode = static_cast<Integrity>(text[0] - '0');
    return true;
  }
  return false;
}

// Goes character by character and appends to a new string, so the ampersands it inserts are not
// escaped again. The apostrophe stays as it is, which is fine for element text, where write_svg
// uses the result.
std::string xml_escape(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += *c;
    }
  }
  return out;
}

void list_formations(const TPositioning& positioning) {
  if (positioning.formation_count == 0) {
    std::printf("no formations loaded\n");
    return;
  }
  for (int i = 0; i < positioning.formation_count; ++i) {
    std::printf("%s\n", positioning.formations[i].name);
  }
}

// What main gathers for one slot; print_table and write_svg both read the same array, so the table
// and the picture show the same numbers.
struct Slot_View {
  Player_Post kind;
  // 1 is printed as restricted, every other value as free.
  int mode;
  // Asked for without the ball position, unlike target.
  TPoint base_point;
  TPoint target;
};

// The array is passed by reference with its size in the type, so a caller cannot hand over an
// array with another number of slots.
void print_table(const char* name, Integrity mode, TPoint ball, const Slot_View (&slots)[formation_slots]) {
  std::printf("formation %s, team mode %s (%d), ball (%.1f, %.1f)\n", name, team_mode_name(mode),
              static_cast<int>(mode), ball.x, ball.y);
  std::printf("slot player post                mode        base x  base y  target x target y\n");
  for (int slot = 0; slot < formation_slots; ++slot) {
    const Slot_View& view = slots[slot];
    // Players are numbered from 2: slot 0 is player 2 and slot 9 is player 11. The post name is
    // cut at 19 characters to keep the columns aligned.
    std::printf("%4d %6d %-19.19s %-10s %7.1f %7.1f %9.1f %8.1f\n", slot, slot + 2,
                post_kind_name(view.kind), view.mode == 1 ? "restricted" : "free", view.base_point.x,
                view.base_point.y, view.target.x, view.target.y);
  }
}

// Own goal on the left; y grows downwards as on the monitor. Units are metres.
bool write_svg(const char* path, const char* name, Integrity mode, TPoint ball,
               const TPositioning& positioning, const Slot_View (&slots)[formation_slots]) {
  // Opening with "w" empties an existing file at once, so a later write error does not bring the
  // old picture back.
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  // The origin is the centre spot, so the lines run from -52.5 to 52.5 and from -34 to 34, and
  // slot and ball positions are drawn without conversion.
  const float half_length = pitch_length / 2;
  const float half_width = pitch_width / 2;
  // The extra 3 metres above the margin hold the title: top is -34 - 5 - 3 = -42, and with a
  // height of 81 the view ends at 39.
  const float top = -half_width - margin - 3.0f;
  const float view_width = pitch_length + 2 * margin;
  const float view_height = pitch_width + 2 * margin + 3.0f;
  // Ten pixels to the metre: a view of 115 by 81 metres gives a picture of 1150 by 810.
  std::fprintf(file,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "viewBox=\"%.2f %.2f %.2f %.2f\" font-family=\"sans-serif\">\n",
               view_width * 10, view_height * 10, -half_length - margin, top, view_width, view_height);
  std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#2e7d32\"/>\n",
               -half_length - margin, top, view_width, view_height);
  // The formation name is free text and has to be escaped. The temporary string lives until the
  // call returns, so its c_str() stays valid here.
  std::fprintf(file, "<text x=\"0\" y=\"%.2f\" font-size=\"2.4\" fill=\"white\" text-anchor=\"middle\">"
                     "%s, team mode %s, ball (%.1f, %.1f)</text>\n",
               top + 3.2f, xml_escape(name).c_str(), team_mode_name(mode), ball.x, ball.y);

  std::fprintf(file, "<g fill=\"none\" stroke=\"white\" stroke-width=\"0.15\">\n");
  std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", -half_length,
               -half_width, pitch_length, pitch_width);
  std::fprintf(file, "<line x1=\"0\" y1=\"%.2f\" x2=\"0\" y2=\"%.2f\"/>\n", -half_width, half_width);
  std::fprintf(file, "<circle cx=\"0\" cy=\"0\" r=\"%.2f\"/>\n", centre_circle_radius);
  // The arc is the part of a circle around the penalty spot that lies outside the area. The area
  // edge is 16.5 - 11 = 5.5 from the spot, so the circle crosses it at the root of 9.15² - 5.5²,
  // about 7.31, on both sides of the axis.
  const float arc_dx = penalty_area_length - penalty_spot_distance;
  const float arc_dy = std::sqrt(centre_circle_radius * centre_circle_radius - arc_dx * arc_dx);
  // side is -1 for the left goal and 1 for the right. Multiplying by it mirrors the distances: the
  // goal lines are at -52.5 and 52.5, the area edges at -36 and 36.
  for (int side = -1; side <= 1; side += 2) {
    const float goal_line = side * half_length;
    const float area_edge = goal_line - side * penalty_area_length;
    // An SVG rectangle starts at its smaller x, which is the goal line on the left but the area
    // edge on the right.
    std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n",
                 side < 0 ? goal_line : area_edge, -penalty_area_width / 2, penalty_area_length,
                 penalty_area_width);
    std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n",
                 side < 0 ? goal_line : goal_line - goal_area_length, -goal_area_width / 2,
                 goal_area_length, goal_area_width);
    std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" stroke-width=\"0.25\"/>\n",
                 side < 0 ? goal_line - goal_depth : goal_line, -goal_width / 2, goal_depth, goal_width);
    // The path runs from the upper crossing to the lower one. With y downwards, sweep flag 1 bends
    // it to the right and 0 to the left, so both arcs bulge towards midfield.
    std::fprintf(file, "<path d=\"M %.2f %.2f A %.2f %.2f 0 0 %d %.2f %.2f\"/>\n", area_edge, -arc_dy,
                 centre_circle_radius, centre_circle_radius, side < 0 ? 1 : 0, area_edge, arc_dy);
    std::fprintf(file, "<circle cx=\"%.2f\" cy=\"0\" r=\"0.25\" fill=\"white\"/>\n",
                 goal_line - side * penalty_spot_distance);
  }
  std::fprintf(file, "</g>\n");

  // Base points, faint, each joined to its target.
  std::fprintf(file, "<g stroke=\"white\" stroke-opacity=\"0.6\" stroke-width=\"0.12\" fill=\"none\">\n");
  // Drawn before the slots, since SVG paints later elements over earlier ones and the discs must
  // cover the line ends.
  for (const Slot_View& view : slots) {
    std::fprintf(file, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke-dasharray=\"0.5 0.4\"/>\n",
                 view.base_point.x, view.base_point.y, view.target.x, view.target.y);
    std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"0.5\"/>\n", view.base_point.x, view.base_point.y);
  }
  std::fprintf(file, "</g>\n");

  for (int slot = 0; slot < formation_slots; ++slot) {
    const Slot_View& view = slots[slot];
    int task = positioning.general_task(view.kind);
    // The test keeps a task outside 0 to 2 from indexing past the table; such a post is drawn
    // grey.
    const char* colour = task >= 0 && task < 3 ? task_colours[task] : "#808080";
    std::fprintf(file,
                 "<g><circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.3\" fill=\"%s\" stroke=\"white\" "
                 "stroke-width=\"0.15\"/>\n"
                 "<text x=\"%.2f\" y=\"%.2f\" font-size=\"1.4\" fill=\"white\" text-anchor=\"middle\">%d</text>\n"
                 "<text x=\"%.2f\" y=\"%.2f\" font-size=\"1.1\" fill=\"white\" text-anchor=\"middle\">%s</text></g>\n",
                 view.target.x, view.target.y, colour, view.target.x, view.target.y + 0.5f, slot + 2,
                 view.target.x, view.target.y + 2.6f, post_kind_name(view.kind));
  }
  std::fprintf(file,
               "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"0.7\" fill=\"white\" stroke=\"black\" stroke-width=\"0.15\"/>\n"
               "<text x=\"%.2f\" y=\"%.2f\" font-size=\"1.2\" fill=\"white\" text-anchor=\"middle\">ball</text>\n",
               ball.x, ball.y, ball.x, ball.y - 1.1f);
  std::fprintf(file,
               "<text x=\"0\" y=\"%.2f\" font-size=\"1.6\" fill=\"white\" text-anchor=\"middle\">"
               "own goal on the left; blue defence, yellow midfield, red attack; "
               "small rings: base points of the team mode</text>\n",
               half_width + 3.6f);
  std::fprintf(file, "</svg>\n");
  // The single fprintf results are not checked because the stream remembers an error. fclose has
  // to be tested too: it flushes the buffer, and a full disk may show only then.
  bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path);
  return written;
}

}  // namespace

// Exit codes: 0 for success, 1 for an unknown formation or a picture that could not be written, 2
// for bad arguments.
int main(int argc, char** argv) {
  const char* svg_path = nullptr;
  const char* arguments[4];
  int argument_count = 0;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--svg") == 0) {
      if (i + 1 >= argc) {
        usage(argv[0]);
        return 2;
      }
      // The extra increment steps over the file name, so it is not counted as a positional
      // argument. If --svg is repeated, the last one holds.
      svg_path = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(argv[0]);
      return 0;
    } else if (argument_count < 4) {
      // Whatever matches no option lands here, which is what lets a negative coordinate such as
      // -20 through.
      arguments[argument_count++] = argv[i];
    } else {
      usage(argv[0]);
      return 2;
    }
  }
  // --list needs no positional arguments and ignores those given.
  if (!list && argument_count != 4) {
    usage(argv[0]);
    return 2;
  }

  Integrity mode = h_expanded;
  TPoint ball;
  if (!list) {
    if (!parse_mode(arguments[1], &mode)) {
      std::fprintf(stderr, "unknown team mode: %s\n", arguments[1]);
      usage(argv[0]);
      return 2;
    }
    if (!parse_number(arguments[2], &ball.x) || !parse_number(arguments[3], &ball.y)) {
      std::fprintf(stderr, "the ball position must be two numbers in metres: %s %s\n", arguments[2],
                   arguments[3]);
      return 2;
    }
  }

  TPositioning positioning;
  if (list) {
    list_formations(positioning);
    return 0;
  }
  const char* name = arguments[0];
  // Selects the formation by name; on failure the loaded names go to stderr as a hint.
  if (!positioning.set_current_formation(name)) {
    std::fprintf(stderr, "no formation named %s; loaded:", name);
    if (positioning.formation_count == 0) std::fprintf(stderr, " none");
    for (int i = 0; i < positioning.formation_count; ++i) {
      std::fprintf(stderr, " %s", positioning.formations[i].name);
    }
    std::fprintf(stderr, "\n");
    return 1;
  }
  // Formation and mode must both be set before the loop below, because get_current_base and
  // get_position receive neither of them.
  positioning.set_team_mode(mode);

  TFormation formation = positioning.get_current_formation();
  Slot_View slots[formation_slots];
  for (int slot = 0; slot < formation_slots; ++slot) {
    slots[slot].kind = formation.player_post(slot);
    slots[slot].mode = formation.player_mode(slot);
    slots[slot].base_point = positioning.get_current_base(slot);
    slots[slot].target = positioning.get_position(slot, ball);
  }
  // Printed before the picture is attempted, so the table is there even when the file cannot be
  // written.
  print_table(formation.name, mode, ball, slots);
  if (svg_path != nullptr) {
    if (!write_svg(svg_path, formation.name, mode, ball, positioning, slots)) return 1;
    std::printf("picture written to %s\n", svg_path);
  }
  return 0;
}
