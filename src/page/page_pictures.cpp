// The match page's pictures drawn here as SVG: the pitch, the heat map, the shot map and its legend, the shots table, the pass direction bars.
#include "page/page_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "page/page_text.h"
#include "text/append.h"
#include "text/escape.h"

namespace page {

using text::append;
using text::escape_html;

namespace {

// The pitch: grass, lines, penalty areas and goals, in the server's metres.
void pitch_open(std::string* out, const Match& match, const char* kind, const std::string& label) {
  // The origin is the centre spot, so half the length and half the width reach the goal lines and
  // touchlines. The label is written into an attribute as it stands, so a caller must have escaped
  // any name in it.
  const double hl = match.pitch_length / 2.0;
  const double hw = match.pitch_width / 2.0;
  // The margin in metres leaves room for the goals, which stand 2 m behind the goal lines, and for
  // heat_map's arrow 2.4 m below the pitch.
  const double m = 4.0;
  // On a pitch of 105 by 68 the viewBox is -56.5 -38 113 76. The svg element stays open: the
  // caller draws into it and must write the closing tag itself.
  append(out,
         "<svg class=\"pitch %s\" role=\"img\" aria-label=\"%s\" viewBox=\"%.2f %.2f %.2f %.2f\" "
         "xmlns=\"http://www.w3.org/2000/svg\"><rect class=\"grass\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
         "height=\"%.2f\"/>",
         kind, label.c_str(), -hl - m, -hw - m, 2 * (hl + m), 2 * (hw + m), -hl - m, -hw - m, 2 * (hl + m),
         2 * (hw + m));
}

// SVG paints in document order, so the place of this call decides what covers what: heat_map calls
// it after its zones, shot_map before its marks.
void pitch_lines(std::string* out, const Match& match) {
  const double hl = match.pitch_length / 2.0;
  const double hw = match.pitch_width / 2.0;
  const double gw = match.goal_width / 2.0;
  // The outline and the goals follow the match's own measures, while the circle and the penalty
  // areas have fixed sizes. The right penalty area starts 16.5 m inside its goal line, at x = 36
  // on a pitch 105 m long.
  append(out,
         "<g class=\"lines\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>"
         "<line x1=\"0\" y1=\"%.2f\" x2=\"0\" y2=\"%.2f\"/><circle cx=\"0\" cy=\"0\" r=\"9.15\"/>"
         "<rect x=\"%.2f\" y=\"-20.16\" width=\"16.5\" height=\"40.32\"/><rect x=\"%.2f\" y=\"-20.16\" width=\"16.5\" "
         "height=\"40.32\"/><rect class=\"goal\" x=\"%.2f\" y=\"%.2f\" width=\"2\" height=\"%.2f\"/>"
         "<rect class=\"goal\" x=\"%.2f\" y=\"%.2f\" width=\"2\" height=\"%.2f\"/></g>",
         -hl, -hw, 2 * hl, 2 * hw, -hw, hw, -hl, hl - 16.5, -hl - 2, -gw, 2 * gw, hl, -gw, 2 * gw);
}

}  // namespace

void heat_map(std::string* out, const Match& match, int t) {
  const Team& team = match.teams[t];
  // The counts are indexed by column, then row; their maximum sets the strength of the colour and
  // their total the percentages.
  const Zones zones = zones_of(match, t);
  int most = 0;
  for (const auto& column : zones.kicks)
    for (int n : column) most = std::max(most, n);
  pitch_open(out, match, "heat-map", "Where " + escape_html(team.name) + " had the ball");
  const double zw = match.pitch_length / kZoneColumns;
  const double zh = match.pitch_width / kZoneRows;
  const char* const colour = colour_of(match, t).deep;
  out->append("<g class=\"zones\">");
  for (int c = 0; c < kZoneColumns; ++c)
    for (int r = 0; r < kZoneRows; ++r) {
      const int n = zones.kicks[c][r];
      // Column 0 begins at the left goal line and row 0 at the smallest y, which SVG shows at the
      // top.
      const double x = -match.pitch_length / 2.0 + c * zw;
      const double y = -match.pitch_width / 2.0 + r * zh;
      // Without a kick the share is 0 rather than a division by zero.
      const double share = zones.total > 0 ? 100.0 * n / zones.total : 0.0;
      // Opacity is relative to the busiest zone, not to the total: with 20 kicks there, a zone of
      // 10 gets 0.45. The ceiling of 0.9 lets some grass show through.
      append(out,
             "<g class=\"zone\" data-zone=\"%d,%d\" data-kicks=\"%d\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
             "height=\"%.2f\" fill=\"%s\" fill-opacity=\"%.2f\"/>",
             c, r, n, x, y, zw, zh, colour, most > 0 ? 0.9 * n / most : 0.0);
      append(out, "<text class=\"share\" x=\"%.2f\" y=\"%.2f\">%.0f%%</text>", x + zw / 2, y + zh / 2, share);
      // A title inside the group serves as the tooltip of the whole zone; the group opened above
      // is closed here.
      append(out, "<title>%d of %d kicks (%.1f %%)</title></g>", n, zones.total, share);
    }
  out->append("</g>");
  pitch_lines(out, match);
  // An arrow: the way the team attacks.
  const double dir = team.side == side_left ? 1.0 : -1.0;
  // SVG's y grows downwards, so this puts the arrow below the pitch but still within the margin.
  const double y = match.pitch_width / 2.0 + 2.4;
  // Multiplying each x by dir turns the arrow round: the shaft runs from -12 to 12 for the left
  // side and from 12 to -12 for the right. The head's two strokes meet at the tip.
  append(out,
         "<path class=\"attack\" d=\"M%.2f,%.2f L%.2f,%.2f M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f\"/>"
         "<text class=\"attack-words\" x=\"0\" y=\"%.2f\">attacking this way</text></svg>",
         -12 * dir, y, 12 * dir, y, 10.5 * dir, y - 1.2, 12 * dir, y, 10.5 * dir, y + 1.2, y - 0.9);
}

namespace {

// The result is both the key that shot_look compares and the data-result attribute; the words are
// what the reader sees.
struct Shot_Look {
  const char* result;
  const char* words;
  const char* colour;
};
// The order here is the order of the legend. shot_look falls back on row 6 by its index, so a row
// inserted before "open" shifts that fallback.
const Shot_Look kShotLooks[] = {
    {"goal", "scored", "#22d3ee"},          {"caught", "caught or saved", "#ff922b"},
    {"blocked", "blocked", "#adb5bd"},      {"stopped", "ended when play stopped", "#e9ecef"},
    {"missed", "missed", "#ffffff"},        {"offside", "offside", "#cc5de8"},
    {"open", "not resolved", "#868e96"},
};
const Shot_Look& shot_look(const Export_Event& e) {
  // The first five characters of the type are a prefix and are skipped, so the type must be at
  // least that long; the rest has to equal a result exactly.
  for (const Shot_Look& look : kShotLooks)
    if (std::strcmp(e.type + 5, look.result) == 0) return look;
  // An outcome that no row names is shown as not resolved.
  return kShotLooks[6];
}

// A shot's mark: a disc for a goal, a cross for a miss, a square for a
// goalie's catch, a ring for the rest; filled with the outcome's colour,
// outlined in the team's.
void shot_mark(std::string* out, const Shot_Look& look, double x, double y, const char* team_colour) {
  // Every shape is centred on x, y, hence the offsets of 1 and 1.1 for cross and square. The cross
  // is drawn twice, a wide stroke in the team's colour under a narrow one in the outcome's, which
  // leaves an outline.
  if (std::strcmp(look.result, "goal") == 0)
    append(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.6\" fill=\"%s\" stroke=\"%s\" stroke-width=\"0.5\"/>", x, y,
           look.colour, team_colour);
  else if (std::strcmp(look.result, "missed") == 0)
    append(out,
           "<path d=\"M%.2f,%.2f l2,2 m0,-2 l-2,2\" stroke=\"%s\" stroke-width=\"0.8\"/>"
           "<path d=\"M%.2f,%.2f l2,2 m0,-2 l-2,2\" stroke=\"%s\" stroke-width=\"0.4\"/>",
           x - 1, y - 1, team_colour, x - 1, y - 1, look.colour);
  else if (std::strcmp(look.result, "caught") == 0)
    append(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"2.2\" height=\"2.2\" fill=\"%s\" stroke=\"%s\" stroke-width=\"0.4\"/>",
           x - 1.1, y - 1.1, look.colour, team_colour);
  else
    append(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.1\" fill=\"none\" stroke=\"%s\" stroke-width=\"0.6\"/>"
                "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.5\" fill=\"none\" stroke=\"%s\" stroke-width=\"0.3\"/>",
           x, y, look.colour, x, y, team_colour);
}

}  // namespace

void shot_map(std::string* out, const Match& match) {
  pitch_open(out, match, "shot-map", "Shots of both teams");
  pitch_lines(out, match);
  for (int t = 0; t < 2; ++t) {
    const Team& team = match.teams[t];
    const std::string name = escape_html(team.name);
    for (const Shot_Place& s : shots_of(match, t)) {
      const Export_Event& e = *s.event;
      // A coordinate that is not finite would be printed as a word SVG cannot read as a number.
      // Such a shot gets no mark, though shots_table still lists it.
      if (!std::isfinite(e.start.x) || !std::isfinite(e.start.y)) continue;
      const Shot_Look& look = shot_look(e);
      append(out, "<g class=\"shot\" data-team=\"%c\" data-result=\"%s\">", side_letter(team.side), look.result);
      shot_mark(out, look, e.start.x, e.start.y, colour_of(match, t).deep);
      append(out, "<title>%s No. %d, minute %d (cycle %d): %s; %.1f m from the goal, %.0f° off its middle</title></g>",
             name.c_str(), e.unum1, minute_of(e.time1), e.time1, look.words, s.distance, s.angle);
    }
  }
  out->append("</svg>");
}

void shot_legend(std::string* out, const Match& match) {
  out->append("<ul class=\"shot-legend\">");
  for (const Shot_Look& look : kShotLooks) {
    // Outside the exact mode these two outcomes get no entry in the legend.
    if (match.mode != "exact" && (std::strcmp(look.result, "blocked") == 0 || std::strcmp(look.result, "stopped") == 0))
      continue;
    // Each sample is 4 units square around the origin, enough for the largest mark: the goal's
    // disc reaches 1.6 plus half its stroke, 1.85.
    append(out, "<li><svg viewBox=\"-2 -2 4 4\" width=\"16\" height=\"16\"><rect x=\"-2\" y=\"-2\" width=\"4\" "
                "height=\"4\" fill=\"#2f6b3a\"/>");
    // The legend stands for both teams, so a neutral dark outline replaces the team's colour.
    shot_mark(out, look, 0, 0, "#1d2b22");
    append(out, "</svg>%s</li>", look.words);
  }
  out->append("</ul>");
}

void shots_table(std::string* out, const Match& match) {
  out->append("<table class=\"shots\"><thead><tr><th>Team</th><th>No.</th><th>Minute</th><th>Outcome</th>"
              "<th>Distance (m)</th><th>Angle (°)</th></tr></thead><tbody>");
  // Shots come team by team, so finished rows are kept with their cycle and written only after
  // sorting.
  std::vector<std::pair<int, std::string>> rows;
  for (int t = 0; t < 2; ++t) {
    const Team& team = match.teams[t];
    for (const Shot_Place& s : shots_of(match, t)) {
      const Export_Event& e = *s.event;
      std::string row;
      append(&row, "<tr class=\"team-%c\"><th><span class=\"chip\"></span>%s</th><td>%d</td><td>%d</td><td>%s</td>",
             side_letter(team.side), escape_html(team.name).c_str(), e.unum1, minute_of(e.time1), shot_look(e).words);
      // A shot without a finite distance keeps its row, with dashes in the last two cells.
      if (std::isfinite(s.distance))
        append(&row, "<td>%.1f</td><td>%.0f</td></tr>", s.distance, s.angle);
      else
        row.append("<td>–</td><td>–</td></tr>");
      rows.emplace_back(e.time1, std::move(row));
    }
  }
  // Sorting by cycle also orders shots within the same minute. Being stable, it keeps team 0
  // before team 1 in the same cycle.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) { return a.first < b.first; });
  for (const auto& row : rows) out->append(row.second);
  if (rows.empty()) out->append("<tr><td colspan=\"6\">No shots.</td></tr>");
  out->append("</tbody></table>");
}

void direction_bars(std::string* out, const Match& match) {
  const Directions d[2] = {directions_of(match, 0), directions_of(match, 1)};
  // Starting at 1 keeps the division below defined when neither team has passed. The maximum spans
  // both teams, so their bars can be compared.
  int most = 1;
  for (const Directions& x : d) most = std::max({most, x.forward, x.sideways, x.back});
  // A group is 3 * 24 + 18 = 90 units high, and the whole picture 188.
  const int W = 640, label = 150, bar_h = 18, gap = 6, group = 3 * (bar_h + gap) + 18;
  const int H = 2 * group + 8;
  append(out, "<svg class=\"directions\" role=\"img\" aria-label=\"Passes by direction\" viewBox=\"0 0 %d %d\" "
              "xmlns=\"http://www.w3.org/2000/svg\">", W, H);
  const char* words[] = {"forward", "sideways", "back"};
  for (int t = 0; t < 2; ++t) {
    const int top = t * group + 4;
    const char* const colour = colour_of(match, t).deep;
    append(out, "<text class=\"team-name\" x=\"0\" y=\"%d\">%s</text>", top + 12,
           escape_html(match.teams[t].name).c_str());
    // The order must match that of words, as both are read with the same k.
    const int values[] = {d[t].forward, d[t].sideways, d[t].back};
    const int all = values[0] + values[1] + values[2];
    for (int k = 0; k < 3; ++k) {
      const int y = top + 18 + k * (bar_h + gap);
      // The longest bar is 640 - 150 - 90 = 400 units, the 90 being kept for the figures behind
      // it. With a maximum of 40, 10 passes give 100 units.
      const double w = (W - label - 90) * static_cast<double>(values[k]) / most;
      // The percentage is of the team's own passes, unlike the width, and percent_text writes a
      // dash for a team without any.
      append(out,
             "<g class=\"bar\" data-team=\"%c\" data-direction=\"%s\" data-passes=\"%d\"><text x=\"%d\" y=\"%d\" "
             "class=\"what\">%s</text><rect x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"%s\"/>"
             "<text x=\"%.1f\" y=\"%d\" class=\"value\">%d (%s)</text><title>%d %s passes of %d</title></g>",
             side_letter(match.teams[t].side), words[k], values[k], label - 8, y + 13, words[k], label, y, w, bar_h,
             colour, label + w + 6, y + 13, values[k], percent_text(values[k], all).c_str(), values[k], words[k],
             all);
    }
  }
  out->append("</svg>");
}

}  // namespace page
