// A team's page of the tournament: its record, its matches, its heat map, pass network and charts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "figures/team_colour.h"
#include "tournament/records.h"
#include "tournament/tournament.h"

namespace tournament {

using namespace detail;

// Builds one HTML page with inline SVG pictures for each team that team_records finds. team_pages
// takes the file name from team_files and the record from team_records, and calls team_page, which
// goes through the rows once to gather table cells, chart values, zones, pass network and player
// totals, then writes the page from top to bottom through the drawing helpers. Team, file and
// opponent names reach the page through html(), and link targets through url() as well. Matches
// cut short are listed in the table but add nothing to the sums.
std::map<std::string, std::string> team_files(const std::vector<Match_Row>& rows) {
  std::map<std::string, std::string> files;
  std::map<std::string, int> taken;  // file names given, in lower case: no two differ by case alone
  // The records come sorted by name, so which of two clashing teams gets the plain file name does
  // not depend on the order of the matches.
  for (const auto& team : team_records(rows)) {
    std::string safe;
    for (const char c : team.first) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      safe += plain ? c : '_';
    }
    if (safe.empty()) safe = "_";
    std::string name = safe;
    // With teams Red Team and red_team, the first takes Red_Team; the second finds its lower-case
    // form taken and becomes red_team_2. Numbered names are entered in taken too, so a team really
    // called red_team_2 moves on to red_team_2_2.
    for (int n = 2;; ++n) {
      std::string lower = name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (taken.count(lower) == 0) {
        taken[lower] = 1;
        break;
      }
      name = safe + "_" + std::to_string(n);
    }
    files[team.first] = name + ".html";
  }
  return files;
}

namespace {

// SVG coordinates need a point as decimal mark, which %f writes in the default C locale.
std::string number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The pitch in the team's view (attacking to the right), in metres from its
// own goal line and its left touchline, as SVG in a viewBox of
// -2 -2 109 72.
// On grass, or pale (for a map shaded in the team's colour).
std::string pitch_svg(bool pale = false) {
  // Lengths are in metres: a pitch of 105 x 68 with a margin of 2 on each side. The penalty areas
  // are centred, 13.84 being (68 - 40.32) / 2, and the right one starts at 105 - 16.5 = 88.5.
  return std::string("<rect x=\"-2\" y=\"-2\" width=\"109\" height=\"72\" fill=\"") +
         (pale ? "#f3f5f2" : "#3a7d44") + "\"/>" + "<g fill=\"none\" stroke=\"" + (pale ? "#7d8a81" : "#e9f5ec") +
         "\" stroke-width=\"0.35\">"
         "<rect x=\"0\" y=\"0\" width=\"105\" height=\"68\"/><line x1=\"52.5\" y1=\"0\" x2=\"52.5\" y2=\"68\"/>"
         "<circle cx=\"52.5\" cy=\"34\" r=\"9.15\"/><rect x=\"0\" y=\"13.84\" width=\"16.5\" height=\"40.32\"/>"
         "<rect x=\"88.5\" y=\"13.84\" width=\"16.5\" height=\"40.32\"/></g>";
}

// The heat map: each zone shaded by its share of the team's cycles with the
// ball, the share written in it.
std::string heat_map_svg(const int (&zones)[figures::kZones], const figures::Team_Colour& colour) {
  // Without any cycles both stay 0: each zone is drawn with opacity 0 and no share is written.
  int total = 0, most = 0;
  for (const int n : zones) {
    total += n;
    if (n > most) most = n;
  }
  const double w = 105.0 / figures::kZoneColumns, h = 68.0 / figures::kZoneRows;
  std::string out = "<svg class=\"pitch\" id=\"heat-map\" viewBox=\"-2 -2 109 72\" role=\"img\" "
                    "aria-label=\"heat map\">" + pitch_svg(true);
  for (int z = 0; z < figures::kZones; ++z) {
    // Zones are numbered row by row from the top left.
    const int row = z / figures::kZoneColumns, column = z % figures::kZoneColumns;
    const double x = column * w, y = row * h;
    // Relative to the busiest zone, not to the total, so the busiest is always drawn at opacity
    // 0.9. If that one has 200 cycles, a zone of 100 has strength 0.5, opacity 0.45 and still the
    // dark text.
    const double strength = most > 0 ? static_cast<double>(zones[z]) / most : 0;
    out += "<rect x=\"" + number(x, 2) + "\" y=\"" + number(y, 2) + "\" width=\"" + number(w, 2) + "\" height=\"" +
           number(h, 2) + "\" fill=\"" + colour.deep + "\" fill-opacity=\"" + number(0.9 * strength, 3) +
           "\"><title>" + std::to_string(zones[z]) + " cycles</title></rect>";
    // A share written where it rounds to 1% or more, light on the darker half.
    if (total > 0 && 200 * zones[z] >= total)
      out += "<text x=\"" + number(x + w / 2, 2) + "\" y=\"" + number(y + h / 2 + 1.1, 2) +
             "\" text-anchor=\"middle\" font-size=\"3\" fill=\"" + (strength > 0.5 ? "#fff" : "#1d2b22") + "\">" +
             number(100.0 * zones[z] / total, 0) + "%</text>";
  }
  // The arrow for the direction of attack, drawn in the margin above the touchline.
  out += "<path d=\"M 92 -0.9 L 101 -0.9\" stroke=\"#1d2b22\" stroke-width=\"0.5\"/><path d=\"M 101 -1.8 L 103 -0.9 "
         "L 101 0 Z\" fill=\"#1d2b22\"/>";
  return out + "</svg>";
}

// The pass network: each player at the mean place of his touches, a line
// between two players as thick as their completed passes both ways; pairs
// with fewer than a tenth of the busiest pair's passes are left out.
std::string pass_network_svg(const Pass_Network& net, const figures::Team_Colour& colour) {
  const int n = figures::kCountPlayers;
  int busiest = 0, most_touches = 0;
  for (int a = 0; a < n; ++a) {
    if (net.touches[a] > most_touches) most_touches = net.touches[a];
    // links counts passes by direction, so a pair's passes are the sum of two cells; b starts at a
    // + 1 to meet each pair once.
    for (int b = a + 1; b < n; ++b) busiest = std::max(busiest, net.links[a][b] + net.links[b][a]);
  }
  // The sums are in tenths of a metre: 5250 over 10 touches is 52.5. A player without touches
  // would divide by zero, so both loops below skip him before calling px or py.
  auto px = [&](int u) { return net.x_sum[u] / 10.0 / net.touches[u]; };
  auto py = [&](int u) { return net.y_sum[u] / 10.0 / net.touches[u]; };
  std::string out = "<svg class=\"pitch\" id=\"pass-network\" viewBox=\"-2 -2 109 72\" role=\"img\" "
                    "aria-label=\"pass network\">" + pitch_svg();
  // Lines go first, so that the players' circles cover their ends.
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      const int both = net.links[a][b] + net.links[b][a];
      // Past this test both is at least 1, hence busiest too, and the line width divides by it.
      // With a busiest pair of 30, pairs of 3 are drawn and pairs of 2 left out.
      if (both == 0 || net.touches[a] == 0 || net.touches[b] == 0 || 10 * both < busiest) continue;
      out += "<line x1=\"" + number(px(a), 2) + "\" y1=\"" + number(py(a), 2) + "\" x2=\"" + number(px(b), 2) +
             "\" y2=\"" + number(py(b), 2) + "\" stroke=\"" + colour.pale + "\" stroke-opacity=\"0.85\" stroke-width=\"" +
             number(0.3 + 2.2 * both / busiest, 2) + "\" stroke-linecap=\"round\"><title>" + std::to_string(a + 1) +
             " and " + std::to_string(b + 1) + ": " + std::to_string(both) + " passes</title></line>";
    }
  }
  for (int u = 0; u < n; ++u) {
    if (net.touches[u] == 0) continue;
    // The radius reaches 3 for the player with the most touches; a quarter of those touches gives
    // 1.6 + 1.4 x 0.5 = 2.3.
    const double r = 1.6 + 1.4 * std::sqrt(static_cast<double>(net.touches[u]) / most_touches);
    out += "<circle cx=\"" + number(px(u), 2) + "\" cy=\"" + number(py(u), 2) + "\" r=\"" + number(r, 2) +
           "\" fill=\"" + colour.bright + "\" stroke=\"#1d2b22\" stroke-width=\"0.3\"><title>" +
           std::to_string(u + 1) + ": " + std::to_string(net.touches[u]) + " touches</title></circle>";
    out += "<text x=\"" + number(px(u), 2) + "\" y=\"" + number(py(u) + 1.0, 2) +
           "\" text-anchor=\"middle\" font-size=\"2.6\" font-weight=\"bold\" fill=\"#1d2b22\">" +
           std::to_string(u + 1) + "</text>";
  }
  return out + "</svg>";
}

// One figure per match as a row of bars, the value over each bar; a match
// without the figure (cut short) is an empty slot.
struct Chart_Series {
  std::string title;
  std::vector<double> values;  // per match; negative: none
  int decimals;
};

// Each series must hold a value for every label, as values[m] is read without a check; team_page
// pushes one to all four series for each match.
std::string match_chart_svg(const std::vector<Chart_Series>& series, const std::vector<std::string>& labels,
                            const figures::Team_Colour& colour) {
  const int matches = static_cast<int>(labels.size());
  const double slot = 56, left = 130, panel = 70;
  // Three matches give 130 + 56 x 3 + 10 = 308; with none, room for one slot is kept.
  const double width = left + slot * std::max(matches, 1) + 10;
  const double height = panel * static_cast<double>(series.size()) + 22;
  std::string out = "<svg id=\"match-chart\" viewBox=\"0 0 " + number(width, 0) + " " + number(height, 0) +
                    "\" width=\"" + number(width, 0) + "\" height=\"" + number(height, 0) +
                    "\" role=\"img\" aria-label=\"figures per match\" font-size=\"13\">";
  for (size_t s = 0; s < series.size(); ++s) {
    const double top = static_cast<double>(s) * panel + 4, base = top + panel - 14;
    // Each series has its own scale, from 0 to its greatest value; the negative value of a cut
    // match cannot win against the start of 0.
    double most = 0;
    for (const double v : series[s].values) most = std::max(most, v);
    out += "<text x=\"4\" y=\"" + number(base - 12, 1) + "\" fill=\"#1d2b22\" font-weight=\"bold\">" +
           html(series[s].title) + "</text>";
    out += "<line x1=\"" + number(left - 4, 1) + "\" y1=\"" + number(base, 1) + "\" x2=\"" + number(width - 6, 1) +
           "\" y2=\"" + number(base, 1) + "\" stroke=\"#9aa59e\" stroke-width=\"1\"/>";
    for (int m = 0; m < matches; ++m) {
      const double v = series[s].values[static_cast<size_t>(m)];
      const double x = left + slot * m;
      if (v < 0) {
        out += "<text x=\"" + number(x + slot / 2, 1) + "\" y=\"" + number(base - 3, 1) +
               "\" text-anchor=\"middle\" fill=\"#8a948d\">cut</text>";
        continue;
      }
      // The tallest bar takes 36 of the 56 units between top and base, leaving 20 above it for its
      // value.
      const double h = most > 0 ? (panel - 34) * v / most : 0;
      out += "<rect x=\"" + number(x + 5, 1) + "\" y=\"" + number(base - h, 1) + "\" width=\"" + number(slot - 10, 1) +
             "\" height=\"" + number(h, 1) + "\" fill=\"" + colour.deep + "\"/>";
      out += "<text x=\"" + number(x + slot / 2, 1) + "\" y=\"" + number(base - h - 3, 1) +
             "\" text-anchor=\"middle\" fill=\"#1d2b22\">" + number(v, series[s].decimals) + "</text>";
    }
  }
  for (int m = 0; m < matches; ++m)
    out += "<text x=\"" + number(left + slot * m + slot / 2, 1) + "\" y=\"" + number(height - 6, 1) +
           "\" text-anchor=\"middle\" fill=\"#56655c\">" + html(labels[static_cast<size_t>(m)]) + "</text>";
  return out + "</svg>";
}

// Stops inside the title element: the escaped team name goes between this text and kTeamPageStyle,
// which closes the title and opens the body.
const char kTeamPageHead[] =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
const char kTeamPageStyle[] =
    "</title>\n<style>\nbody { font-family: system-ui, \"DejaVu Sans\", sans-serif; margin: 1.5em auto; max-width: 1180px; "
    "color: #1d2b22; }\n"
    "table { border-collapse: collapse; margin-bottom: 1.5em; font-size: 0.88em; }\n"
    "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: right; }\n"
    "td:first-child, th:first-child { text-align: left; }\nth { background: #eee; }\n"
    ".note { color: #56655c; font-size: 0.88em; }\n.swatch { display: inline-block; width: 0.9em; height: 0.9em; "
    "border-radius: 2px; vertical-align: baseline; margin-right: 0.3em; }\n"
    ".pictures { display: flex; flex-wrap: wrap; gap: 1.5em; }\nfigure { margin: 0; }\n"
    "svg.pitch { width: 540px; height: auto; display: block; }\n"
    "figcaption { font-size: 0.88em; color: #56655c; max-width: 540px; }\n"
    ".wide { overflow-x: auto; }\n.record { font-size: 1.15em; }\ntr.cut td { color: #8a948d; }\n</style>\n</head>\n<body>\n";

// links and cut may be shorter than rows, or empty as for the player table: a row past their end
// gets no link and no class. Only the first cell of a row carries the link.
std::string table_html(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                       const std::vector<std::string>& links, const std::vector<bool>& cut) {
  std::string out = "<table>\n<thead><tr>";
  for (const std::string& h : header) out += "<th>" + html(h) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    out += r < cut.size() && cut[r] ? "<tr class=\"cut\">" : "<tr>";
    for (size_t i = 0; i < rows[r].size(); ++i) {
      out += "<td>";
      if (i == 0 && r < links.size() && !links[r].empty())
        out += "<a href=\"" + html(url(links[r])) + "\">" + html(rows[r][i]) + "</a>";
      else
        out += html(rows[r][i]);
      out += "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// The rows must be those the record was made from: the sentence at the top uses the record's sums,
// while the tables and pictures are gathered afresh here.
std::string team_page(const std::string& team, const Team_Record& record, const std::vector<Match_Row>& rows) {
  const figures::Team_Colour colour = figures::team_colour(team);
  std::vector<std::vector<std::string>> match_rows;
  std::vector<std::string> match_links;
  std::vector<bool> cut;
  std::vector<std::string> labels;
  Chart_Series goals{"goals for", {}, 0}, passes{"passes", {}, 0}, shots{"shots", {}, 0},
      possession{"possession %", {}, 0};
  int zones[figures::kZones] = {};
  Pass_Network network;
  struct Player_Total {
    int matches = 0;
    unsigned types = 0;
    int counts[figures::kCounts] = {};
  };
  std::map<int, Player_Total> players;
  int logged = 0;
  for (const Match_Row& row : rows) {
    if (!row.error.empty()) continue;
    for (int side = 0; side < 2; ++side) {
      // A team is known by its name alone; were both sides called the same, the match would be
      // taken once from each side, as in team_records.
      if (row.teams[side].name != team) continue;
      const Team_Figures& own = row.teams[side];
      const Team_Figures& other = row.teams[1 - side];
      const char* result = !row.complete ? "" : own.goals > other.goals ? "W" : own.goals == other.goals ? "D" : "L";
      // Pushed first, so that labels.size() is the match's number in the table row below.
      labels.push_back(std::to_string(labels.size() + 1));
      match_rows.push_back({std::to_string(labels.size()), row.file, other.name, std::string(1, kSides[side]),
                            std::to_string(own.goals) + ":" + std::to_string(other.goals), result,
                            row.complete ? "yes" : "no: " + row.incomplete, std::to_string(own.passes),
                            std::to_string(own.shots), possession_percent(own.possession_cycles, other.possession_cycles)});
      // The page lies one folder below the index, so links start with ../ and go to the match's
      // report, or to its folder when row.page is false.
      match_links.push_back(row.folder.empty() ? std::string()
                                               : "../" + (row.page ? row.folder + "/match_report.html" : row.folder + "/"));
      cut.push_back(!row.complete);
      if (!row.complete) {
        // Each series gets a value even here, or later matches would slide under the wrong label.
        for (Chart_Series* s : {&goals, &passes, &shots, &possession}) s->values.push_back(-1);
        continue;
      }
      goals.values.push_back(own.goals);
      passes.values.push_back(own.passes);
      shots.values.push_back(own.shots);
      // A whole match without possession gives 0 and not a negative value, which the chart would
      // label as cut; the table's cell is empty there.
      possession.values.push_back(own.possession_cycles + other.possession_cycles > 0
                                      ? 100.0 * possession_share(own.possession_cycles, other.possession_cycles)
                                      : 0);
      // Added before the test of the log, so the pass network covers all whole matches, while
      // zones and players cover only those with a game log.
      const Pass_Network& net = row.network[side];
      for (int a = 0; a < figures::kCountPlayers; ++a) {
        for (int b = 0; b < figures::kCountPlayers; ++b) network.links[a][b] += net.links[a][b];
        network.x_sum[a] += net.x_sum[a];
        network.y_sum[a] += net.y_sum[a];
        network.touches[a] += net.touches[a];
      }
      if (!row.log.present) continue;
      ++logged;
      for (int z = 0; z < figures::kZones; ++z) zones[z] += row.log.zones[side][z];
      for (int u = 0; u < figures::kCountPlayers; ++u) {
        // A player without any type flag is taken as not having played: the match does not count
        // for him, and he gets no row if this holds throughout.
        if (row.log.types[side][u] == 0) continue;
        // Index 0 is player 1; the map keeps the table in order of number.
        Player_Total& p = players[u + 1];
        ++p.matches;
        p.types |= row.log.types[side][u];
        for (int c = 0; c < figures::kCounts; ++c) p.counts[c] += row.log.player[side][u][c];
      }
    }
  }
  std::string out = kTeamPageHead + html(team) + kTeamPageStyle;
  out += "<p><a href=\"../index.html\">Tournament index</a></p>\n";
  out += std::string("<h1><span class=\"swatch\" style=\"background: ") + colour.deep + "\"></span>" + html(team) +
         "</h1>\n";
  out += "<p class=\"record\" id=\"record\">" + std::to_string(record.played) + " played: " +
         std::to_string(record.wins) + " won, " + std::to_string(record.draws) + " drawn, " +
         std::to_string(record.losses) + " lost; goals " + std::to_string(record.goals_for) + ":" +
         std::to_string(record.goals_against);
  // The cycles of all whole matches taken together, so a long match weighs more than a short one;
  // the text is empty when neither side had any.
  const std::string pooled = possession_percent(record.sums.possession_cycles, record.possession_against);
  out += pooled.empty() ? "; no possession in its whole matches" : "; possession " + pooled + "% pooled over its cycles";
  if (record.incomplete > 0)
    out += "; " + std::to_string(record.incomplete) + (record.incomplete == 1 ? " match" : " matches") +
           " cut short, counted apart";
  out += ".</p>\n";
  out += "<h2>Matches</h2>\n" +
         table_html({"#", "file", "opponent", "side", "score", "result", "complete", "passes", "shots", "possession"},
                    match_rows, match_links, cut);
  out += "<h2>Per match</h2>\n" + match_chart_svg({goals, passes, shots, possession}, labels, colour) +
         "\n<p class=\"note\">The matches by their number in the table above; a match cut short has no bars. A pass is " +
         html(figures::kPassDefinition) + ".</p>\n";
  out += "<h2>Over the tournament</h2>\n<div class=\"pictures\">\n<figure>" + heat_map_svg(zones, colour) +
         "<figcaption>Heat map: where the team had the ball (a cycle of play on with the ball at one of its field "
         "players, the other team not), by zone, as a share of those cycles over its " +
         std::to_string(logged) + " whole matches with a game log; it attacks to the right.</figcaption></figure>\n";
  out += "<figure>" + pass_network_svg(network, colour) +
         "<figcaption>Pass network: each player at the mean place where he passed or received the ball, a line as "
         "thick as the completed passes between two players both ways (pairs under a tenth of the busiest pair's "
         "left out), over its whole matches; it attacks to the right.</figcaption></figure>\n</div>\n";
  std::vector<std::string> header = {"unum", "matches", "types"};
  for (const figures::Count_Name& c : figures::kCountNames)
    if (c.per_player) header.push_back(c.name);
  std::vector<std::vector<std::string>> player_rows;
  for (const auto& entry : players) {
    std::string types;
    // Each bit stands for one player type: flags of 5 are written as "0 2".
    for (int id = 0; id < 32; ++id)
      if ((entry.second.types >> id) & 1u) types += (types.empty() ? "" : " ") + std::to_string(id);
    std::vector<std::string> cells = {std::to_string(entry.first), std::to_string(entry.second.matches), types};
    // The same per_player test in the same order as for the header keeps the numbers under their
    // names.
    for (int c = 0; c < figures::kCounts; ++c)
      if (figures::kCountNames[c].per_player) cells.push_back(std::to_string(entry.second.counts[c]));
    player_rows.push_back(cells);
  }
  out += "<h2>Players</h2>\n<p class=\"note\">Totals over the team's whole matches with a game log (as players.csv); "
         "types: the player types each played.</p>\n<div class=\"wide\">" +
         table_html(header, player_rows, {}, {}) + "</div>\n";
  out += "<dl class=\"note\">";
  for (const figures::Count_Name& c : figures::kCountNames)
    if (c.per_player) out += std::string("<dt>") + c.name + "</dt><dd>" + html(c.definition) + "</dd>";
  out += "</dl>\n</body>\n</html>\n";
  return out;
}

}  // namespace

// files.at finds every team, since team_files takes its names from team_records over the same
// rows.
std::vector<Team_Page> team_pages(const std::vector<Match_Row>& rows) {
  std::vector<Team_Page> pages;
  const std::map<std::string, std::string> files = team_files(rows);
  for (const auto& team : team_records(rows))
    pages.push_back({team.first, files.at(team.first), team_page(team.first, team.second, rows)});
  return pages;
}

}  // namespace tournament
