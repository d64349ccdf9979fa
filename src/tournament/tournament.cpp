// The tournament index: the CSV tables and the page written from the rows.
#include "tournament/tournament.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "text/escape.h"
#include "tournament/records.h"

namespace tournament {

using namespace detail;

namespace {

// The column order is shared with other code. index_cells must push its cells in the same order,
// index_html hands html_table the numbers 1 (folder) and 2 (error), and the page's filter script
// looks for team names in columns 5 and 6 (left, right). A column put in before those shifts them,
// and the compiler won't notice.
std::vector<std::string> index_header() {
  std::vector<std::string> header = {"file", "folder", "error", "mode", "cycles", "left", "right", "left_goals",
                                     "right_goals"};
  for (const char side : kSides) {
    const std::string prefix = side == 'l' ? "left_" : "right_";
    for (const Counter& c : kCounters) {
      header.push_back(prefix + c.name);
      // The completion column is computed from two counts, so it is slipped in right behind
      // passes_completed. index_cells repeats the same test to put its cell at the same place.
      // Wrapping the name in std::string makes this a comparison of text.
      if (std::string(c.name) == "passes_completed") header.push_back(prefix + "completion");
    }
    header.push_back(prefix + "possession");
  }
  header.push_back("complete");
  header.push_back("incomplete");
  return header;
}

// Gives one match's cells for both the CSV and the page. They stay plain text here: html_table
// escapes them for the page, and the CSV passes them through csv_line.
std::vector<std::string> index_cells(const Match_Row& row) {
  std::vector<std::string> cells = {row.file, row.folder, row.error};
  if (!row.error.empty()) {
    // An unread match keeps its file, folder and error and is padded with empty cells to the
    // header's width. Without the padding its CSV line would be short, and the page's sort script,
    // which reads a.cells[column] of each row, would fail on the missing cell.
    cells.resize(index_header().size());
    return cells;
  }
  cells.push_back(row.mode);
  cells.push_back(std::to_string(row.cycles));
  cells.push_back(row.teams[0].name);
  cells.push_back(row.teams[1].name);
  cells.push_back(std::to_string(row.teams[0].goals));
  cells.push_back(std::to_string(row.teams[1].goals));
  for (int side = 0; side < 2; ++side) {
    const Team_Figures& t = row.teams[side];
    for (const Counter& c : kCounters) {
      cells.push_back(std::to_string(c.value(t)));
      if (std::string(c.name) == "passes_completed") cells.push_back(percent(t.passes_completed, t.passes));
    }
    // The share needs both teams' cycles; 1 - side is the opponent (1 for side 0, 0 for side 1).
    cells.push_back(possession_percent(t.possession_cycles, row.teams[1 - side].possession_cycles));
  }
  cells.push_back(row.complete ? "1" : "0");
  // The reason is written only beside a 0 in the complete column; a whole match gets an empty
  // cell, so the row keeps its width.
  cells.push_back(row.complete ? std::string() : row.incomplete);
  return cells;
}

// teams_cells must follow this order. The team name has to stay in column 0, because index_html
// links that column and the filter script compares it with the chosen team.
std::vector<std::string> teams_header() {
  std::vector<std::string> header = {"team", "played", "wins", "draws", "losses", "goals_for", "goals_against"};
  for (const Counter& c : kCounters) {
    header.push_back(c.name);
    if (std::string(c.name) == "passes_completed") header.push_back("completion");
  }
  header.push_back("possession");
  header.push_back("possession_mean");
  header.push_back("incomplete");
  return header;
}

// Turns one team's record into a row as wide as teams_header. The sums are read through the same
// kCounters list as a single match's figures, so a counter added there appears in both tables
// without a change here.
std::vector<std::string> teams_cells(const std::string& name, const Team_Record& r) {
  std::vector<std::string> cells = {name,
                                    std::to_string(r.played),
                                    std::to_string(r.wins),
                                    std::to_string(r.draws),
                                    std::to_string(r.losses),
                                    std::to_string(r.goals_for),
                                    std::to_string(r.goals_against)};
  for (const Counter& c : kCounters) {
    cells.push_back(std::to_string(c.value(r.sums)));
    if (std::string(c.name) == "passes_completed") cells.push_back(percent(r.sums.passes_completed, r.sums.passes));
  }
  // Pooled possession: the cycles of the matches are added up first and divided once, so a match
  // with more possession cycles weighs more. The mean below gives each counted match the same
  // weight.
  cells.push_back(possession_percent(r.sums.possession_cycles, r.possession_against));
  std::string mean;
  // possession_shares holds a sum of fractions: 1.25 over 2 matches gives 100.0 * 1.25 / 2,
  // written "62.5". With no counted match the division is skipped and the cell stays empty, which
  // the page's script sorts last in either direction.
  if (r.possession_matches > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 100.0 * r.possession_shares / r.possession_matches);
    mean = text;
  }
  cells.push_back(mean);
  cells.push_back(std::to_string(r.incomplete));
  return cells;
}

// A table; the cell of link_column links to links[row] (none when empty);
// with error_column, a row whose cell there is not empty is marked failed.
std::string html_table(const char* id, const std::vector<std::string>& header,
                       const std::vector<std::vector<std::string>>& rows, int link_column,
                       const std::vector<std::string>& links, int error_column = -1) {
  std::string out = std::string("<table id=\"") + id + "\" class=\"sortable\">\n<thead><tr>";
  for (const std::string& h : header) out += "<th title=\"sort by " + html(h) + "\">" + html(h) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    // The sign is tested before the cast: the default of -1 would become a huge size_t and index
    // far outside the row.
    const bool failed = error_column >= 0 && !rows[r][static_cast<size_t>(error_column)].empty();
    out += failed ? "<tr class=\"failed\">" : "<tr>";
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      out += "<td>";
      // links is read by row number, so it needs one entry for each row, an empty one where no
      // link is wanted. The address goes through url first and html second, because the finished
      // address stands inside an HTML attribute.
      if (static_cast<int>(i) == link_column && !links[r].empty())
        out += "<a href=\"" + html(url(links[r])) + "\">" + html(cell) + "</a>";
      else
        out += html(cell);
      out += "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

// Opens the document and leaves body open for index_html to close. The class names are shared:
// html_table writes "failed", and the script sets "up" and "down" on the clicked title. The
// doubled backslashes leave a single one in the page, where CSS reads \25B2 and \25BC as the arrow
// characters.
const char kPageHead[] =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Tournament index</title>\n"
    "<style>\nbody { font-family: sans-serif; margin: 1.5em; }\n"
    "table { border-collapse: collapse; margin-bottom: 2em; font-size: 0.9em; }\n"
    "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: right; }\n"
    "td:first-child, th:first-child { text-align: left; }\n"
    "th { background: #eee; cursor: pointer; user-select: none; }\n"
    "th.up::after { content: \" \\25B2\"; } th.down::after { content: \" \\25BC\"; }\n"
    "tr.failed td { color: #a00; }\n</style>\n</head>\n<body>\n";

// Sorts a table by the column whose header is clicked (again: the other
// way), numbers as numbers, empty cells last.
const char kPageScript[] =
    "<script>\n"
    "document.querySelectorAll('table.sortable').forEach(function (table) {\n"
    "  var heads = table.tHead.rows[0].cells;\n"
    "  Array.prototype.forEach.call(heads, function (th, column) {\n"
    "    th.addEventListener('click', function () {\n"
    "      var down = th.classList.contains('up');\n"
    "      Array.prototype.forEach.call(heads, function (h) { h.classList.remove('up', 'down'); });\n"
    "      th.classList.add(down ? 'down' : 'up');\n"
    "      var body = table.tBodies[0];\n"
    "      var rows = Array.prototype.slice.call(body.rows);\n"
    "      rows.sort(function (a, b) {\n"
    "        var x = a.cells[column].textContent, y = b.cells[column].textContent;\n"
    "        if (x === '' || y === '') return x === y ? 0 : (x === '' ? 1 : -1);\n"
    "        var p = Number(x), q = Number(y);\n"
    "        var order = !isNaN(p) && !isNaN(q) ? p - q : x.localeCompare(y);\n"
    "        return down ? -order : order;\n"
    "      });\n"
    "      rows.forEach(function (row) { body.appendChild(row); });\n"
    "    });\n"
    "  });\n"
    "});\n"
    "// Shows only the rows of one team: its own row and its matches.\n"
    "document.getElementById('team-filter').addEventListener('change', function (event) {\n"
    "  var team = event.target.value;\n"
    "  var columns = {teams: [0], matches: [5, 6]};\n"
    "  Object.keys(columns).forEach(function (id) {\n"
    "    Array.prototype.forEach.call(document.getElementById(id).tBodies[0].rows, function (row) {\n"
    "      var show = team === '' || columns[id].some(function (c) {\n"
    "        return row.cells[c].textContent === team;\n"
    "      });\n"
    "      row.style.display = show ? '' : 'none';\n"
    "    });\n"
    "  });\n"
    "});\n"
    "</script>\n";

}  // namespace

// Keeps the order of rows and includes the matches that could not be read, whose lines carry the
// error.
std::string index_csv(const std::vector<Match_Row>& rows) {
  std::string out = csv_line(index_header());
  for (const Match_Row& row : rows) out += csv_line(index_cells(row));
  return out;
}

// Takes the teams from team_records as index_html does, so teams.csv and the page's team table
// show the same rows and cells.
std::string teams_csv(const std::vector<Match_Row>& rows) {
  std::string out = csv_line(teams_header());
  for (const auto& team : team_records(rows)) out += csv_line(teams_cells(team.first, team.second));
  return out;
}

// Gathers the cells and links of both tables first, then appends the page from top to bottom. The
// same cell functions serve the CSV files, so a figure reads alike in both.
std::string index_html(const std::vector<Match_Row>& rows) {
  size_t read = 0;
  // Counts the rows without an error, which includes matches cut short: they were read, though not
  // to their end.
  for (const Match_Row& row : rows) read += row.error.empty() ? 1 : 0;
  std::vector<std::vector<std::string>> match_cells;
  std::vector<std::string> links;
  // Each pass pushes one row and one link, which keeps the two lists in step for html_table. A
  // folder "m1" links to "m1/match_report.html" when it has the page and to "m1/" when it has not.
  for (const Match_Row& row : rows) {
    match_cells.push_back(index_cells(row));
    // A log that is not there has no folder: its row links nowhere.
    links.push_back(row.folder.empty() ? std::string()
                                       : row.page ? row.folder + "/match_report.html" : row.folder + "/");
  }
  std::vector<std::vector<std::string>> team_cells;
  std::vector<std::string> team_links;
  const std::map<std::string, std::string> files = team_files(rows);
  for (const auto& team : team_records(rows)) {
    team_cells.push_back(teams_cells(team.first, team.second));
    // at() throws if the name is absent, so team_files must know each team that team_records
    // yields from the same rows.
    team_links.push_back("teams/" + files.at(team.first));
  }
  std::string out = kPageHead;
  out += "<h1>Tournament index</h1>\n<p>" + std::to_string(rows.size()) + (rows.size() == 1 ? " match, " : " matches, ") +
         std::to_string(read) + " read. Click a column's title to sort by it. A pass is a finished pass (the ball "
         "played to someone, whoever got it), completed when a teammate got it; possession is the share of the "
         "cycles in which one team alone had the ball. A team's possession pools the cycles of all its matches "
         "(possession); possession_mean is the mean of its matches' shares. A log that ends before the end of its "
         "match is marked incomplete and left out of the team table (counted in its incomplete column). A "
         "team's name leads to its page.</p>\n";
  // The filter: every team of the read matches, in name order.
  out += "<p><label>Team: <select id=\"team-filter\"><option value=\"\">all teams</option>";
  // The option's value must equal the text of the team cells, since the script compares the two.
  // Both are escaped by html and turned back by the browser, so names with special characters
  // still match. The empty value of "all teams" shows all rows again.
  for (const auto& team : team_records(rows))
    out += "<option value=\"" + html(team.first) + "\">" + html(team.first) + "</option>";
  out += "</select></label></p>\n";
  // Column 0 carries the links to the team pages. No error column is given, so no team row is
  // marked failed.
  out += "<h2>Teams</h2>\n" + html_table("teams", teams_header(), team_cells, 0, team_links);
  // The folder cell (1) carries the link, and a filled error cell (2) marks the row failed.
  out += "<h2>Matches</h2>\n" + html_table("matches", index_header(), match_cells, 1, links, 2);
  // The script runs as soon as the browser reaches it and looks up the tables and the filter at
  // once, so it has to come after them in the page.
  out += kPageScript;
  out += "</body>\n</html>\n";
  return out;
}

namespace {

// The numbers of a team in team_matches.csv: the figures, the possession
// cycles, then the game log's counts.
std::vector<std::string> team_number_names() {
  // team_numbers must push its values in this very order; team_matches_csv pairs names and values
  // by position alone.
  std::vector<std::string> names;
  for (const Counter& c : kCounters) names.push_back(c.name);
  names.push_back("possession_cycles");
  for (const figures::Count_Name& c : figures::kCountNames) names.push_back(c.name);
  return names;
}

std::vector<std::string> team_numbers(const Team_Figures& t) {
  std::vector<std::string> cells;
  for (const Counter& c : kCounters) cells.push_back(std::to_string(c.value(t)));
  cells.push_back(std::to_string(t.possession_cycles));
  // The values of counts are named by figures::kCountNames, so both must have the same length and
  // order.
  for (const int n : t.counts) cells.push_back(std::to_string(n));
  return cells;
}

}  // namespace

// The number columns appear twice, first plain for the team itself and then with "opp_" for the
// opponent. A whole match won 2:1 by the left team gives two lines: left with 2, 1 and "W", then
// right with 1, 2 and "L".
std::string team_matches_csv(const std::vector<Match_Row>& rows) {
  std::vector<std::string> header = {"file", "team", "opponent", "side", "goals_for", "goals_against", "result",
                                     "complete"};
  for (const std::string& name : team_number_names()) header.push_back(name);
  for (const std::string& name : team_number_names()) header.push_back("opp_" + name);
  std::string out = csv_line(header);
  for (const Match_Row& row : rows) {
    // Unread matches are left out here, unlike in index_csv. Matches cut short stay, with an empty
    // result and a 0 under complete.
    if (!row.error.empty()) continue;
    for (int side = 0; side < 2; ++side) {
      const Team_Figures& own = row.teams[side];
      const Team_Figures& other = row.teams[1 - side];
      // A match cut short has no result.
      const char* result = !row.complete ? "" : own.goals > other.goals ? "W" : own.goals == other.goals ? "D" : "L";
      std::vector<std::string> cells = {row.file,
                                        own.name,
                                        other.name,
                                        std::string(1, kSides[side]),
                                        std::to_string(own.goals),
                                        std::to_string(other.goals),
                                        result,
                                        row.complete ? "1" : "0"};
      // Own numbers go before the opponent's, as the header has them; swapped, each figure would
      // land under the other team's name.
      for (const std::string& cell : team_numbers(own)) cells.push_back(cell);
      for (const std::string& cell : team_numbers(other)) cells.push_back(cell);
      out += csv_line(cells);
    }
  }
  return out;
}

// Adds up the players over all matches in a map keyed by team name and number, then writes one
// line for each entry. The map's order makes the output sorted by team and, within it, by number,
// whatever the order of the matches.
std::string players_csv(const std::vector<Match_Row>& rows) {
  struct Player_Total {
    // The zero defaults matter: operator[] on the map creates a missing player's total, and the
    // sums start from it.
    int matches = 0;
    unsigned types = 0;
    int counts[figures::kCounts] = {};
  };
  std::map<std::pair<std::string, int>, Player_Total> players;
  for (const Match_Row& row : rows) {
    // Only matches read to their end and with the game log's counts enter the totals, so the
    // matches column counts just those.
    if (!row.error.empty() || !row.complete || !row.log.present) continue;
    for (int side = 0; side < 2; ++side) {
      for (int u = 0; u < figures::kCountPlayers; ++u) {
        // A player who never took the field is no player of the match.
        if (row.log.types[side][u] == 0) continue;
        // The array index starts at 0 and the uniform number at 1. The side is not part of the
        // key, so a team's left and right matches add up in one entry.
        Player_Total& p = players[{row.teams[side].name, u + 1}];
        ++p.matches;
        // Each type is one bit, so OR collects the types of several matches without repeating any:
        // masks 2 and 10 together give 10.
        p.types |= row.log.types[side][u];
        for (int c = 0; c < figures::kCounts; ++c) p.counts[c] += row.log.player[side][u][c];
      }
    }
  }
  std::vector<std::string> header = {"team", "unum", "matches", "types"};
  // The cells below are filtered by the same per_player flag; if the two tests differed, the
  // counts would stand under wrong names.
  for (const figures::Count_Name& c : figures::kCountNames)
    if (c.per_player) header.push_back(c.name);
  std::string out = csv_line(header);
  for (const auto& entry : players) {
    const Player_Total& p = entry.second;
    std::string types;
    // Lists the set bits as type numbers: a mask of 10 has bits 1 and 3 and gives "1 3". The loop
    // ends at 31 because shifting a 32-bit value by 32 is undefined.
    for (int id = 0; id < 32; ++id)
      if ((p.types >> id) & 1u) types += (types.empty() ? "" : " ") + std::to_string(id);
    std::vector<std::string> cells = {entry.first.first, std::to_string(entry.first.second),
                                      std::to_string(p.matches), types};
    for (int c = 0; c < figures::kCounts; ++c)
      if (figures::kCountNames[c].per_player) cells.push_back(std::to_string(p.counts[c]));
    out += csv_line(cells);
  }
  return out;
}

}  // namespace tournament
