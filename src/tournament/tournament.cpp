// The tournament index: the rows' text form, and the CSV tables and the
// page written from the rows.
#include "tournament/tournament.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "text/escape.h"

namespace tournament {

namespace {

const char kSides[2] = {'l', 'r'};

// The numbers of a team in the order of the text form and of the tables.
struct Counter {
  const char* name;
  int Team_Figures::*field;
};
const Counter kCounters[] = {
    {"passes", &Team_Figures::passes},
    {"passes_completed", &Team_Figures::passes_completed},
    {"interceptions", &Team_Figures::interceptions},
    {"shots", &Team_Figures::shots},
    {"shots_goal", &Team_Figures::shots_goal},
    {"shots_missed", &Team_Figures::shots_missed},
    {"shots_caught", &Team_Figures::shots_caught},
    {"shots_offside", &Team_Figures::shots_offside},
    {"shots_other", &Team_Figures::shots_other},
    {"dribbles", &Team_Figures::dribbles},
};

std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool to_int(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || n < 0 || n > 1000000000L) return false;
  *value = static_cast<int>(n);
  return true;
}

// A percentage with one decimal; empty without a base.
std::string percent(int part, int whole) {
  if (whole <= 0) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 100.0 * part / whole);
  return text;
}

std::string possession_percent(int own, int other) {
  if (own + other <= 0) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 100.0 * possession_share(own, other));
  return text;
}

// A team over its matches.
struct Team_Record {
  int played = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  int goals_for = 0;
  int goals_against = 0;
  Team_Figures sums;
  int possession_against = 0;  // the opponents' possession cycles
};

std::map<std::string, Team_Record> team_records(const std::vector<Match_Row>& rows) {
  std::map<std::string, Team_Record> teams;
  for (const Match_Row& row : rows) {
    if (!row.error.empty()) continue;
    for (int side = 0; side < 2; ++side) {
      const Team_Figures& own = row.teams[side];
      const Team_Figures& other = row.teams[1 - side];
      Team_Record& r = teams[own.name];
      ++r.played;
      if (own.goals > other.goals)
        ++r.wins;
      else if (own.goals == other.goals)
        ++r.draws;
      else
        ++r.losses;
      r.goals_for += own.goals;
      r.goals_against += other.goals;
      for (const Counter& c : kCounters) r.sums.*(c.field) += own.*(c.field);
      r.sums.possession_cycles += own.possession_cycles;
      r.possession_against += other.possession_cycles;
    }
  }
  return teams;
}

std::vector<std::string> index_header() {
  std::vector<std::string> header = {"file", "folder", "error", "mode", "cycles", "left", "right", "left_goals",
                                     "right_goals"};
  for (const char side : kSides) {
    const std::string prefix = side == 'l' ? "left_" : "right_";
    for (const Counter& c : kCounters) {
      header.push_back(prefix + c.name);
      if (std::string(c.name) == "passes_completed") header.push_back(prefix + "completion");
    }
    header.push_back(prefix + "possession");
  }
  return header;
}

std::vector<std::string> index_cells(const Match_Row& row) {
  std::vector<std::string> cells = {row.file, row.folder, row.error};
  if (!row.error.empty()) {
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
      cells.push_back(std::to_string(t.*(c.field)));
      if (std::string(c.name) == "passes_completed") cells.push_back(percent(t.passes_completed, t.passes));
    }
    cells.push_back(possession_percent(t.possession_cycles, row.teams[1 - side].possession_cycles));
  }
  return cells;
}

std::vector<std::string> teams_header() {
  std::vector<std::string> header = {"team", "played", "wins", "draws", "losses", "goals_for", "goals_against"};
  for (const Counter& c : kCounters) {
    header.push_back(c.name);
    if (std::string(c.name) == "passes_completed") header.push_back("completion");
  }
  header.push_back("possession");
  return header;
}

std::vector<std::string> teams_cells(const std::string& name, const Team_Record& r) {
  std::vector<std::string> cells = {name,
                                    std::to_string(r.played),
                                    std::to_string(r.wins),
                                    std::to_string(r.draws),
                                    std::to_string(r.losses),
                                    std::to_string(r.goals_for),
                                    std::to_string(r.goals_against)};
  for (const Counter& c : kCounters) {
    cells.push_back(std::to_string(r.sums.*(c.field)));
    if (std::string(c.name) == "passes_completed") cells.push_back(percent(r.sums.passes_completed, r.sums.passes));
  }
  cells.push_back(possession_percent(r.sums.possession_cycles, r.possession_against));
  return cells;
}

std::string csv_line(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i > 0 ? "," : "") + text::csv_field(cells[i]);
  return line + "\n";
}

std::string html(const std::string& raw) { return text::escape_html(raw); }

// A path as a link target: each byte that is not plainly safe in a URL is
// escaped.
std::string url(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '/' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string html_table(const char* id, const std::vector<std::string>& header,
                       const std::vector<std::vector<std::string>>& rows, int link_column,
                       const std::vector<std::string>& links) {
  std::string out = std::string("<table id=\"") + id + "\" class=\"sortable\">\n<thead><tr>";
  for (const std::string& h : header) out += "<th title=\"sort by " + html(h) + "\">" + html(h) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    const bool failed = link_column >= 0 && !rows[r][2].empty();
    out += failed ? "<tr class=\"failed\">" : "<tr>";
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      out += "<td>";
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
    "</script>\n";

}  // namespace


double possession_share(int own, int other) {
  if (own + other <= 0) return 0.0;
  return static_cast<double>(own) / static_cast<double>(own + other);
}

std::string encode_figures(const Match_Row& row) {
  std::string line = one_line(row.mode) + "\t" + std::to_string(row.cycles);
  for (const Team_Figures& t : row.teams) {
    line += "\t" + one_line(t.name) + "\t" + std::to_string(t.goals);
    for (const Counter& c : kCounters) line += "\t" + std::to_string(t.*(c.field));
    line += "\t" + std::to_string(t.possession_cycles);
  }
  return line;
}

bool decode_figures(const std::string& line, Match_Row* row) {
  const std::vector<std::string> parts = split(line, '\t');
  const size_t per_team = 3 + sizeof kCounters / sizeof kCounters[0];
  if (parts.size() != 2 + 2 * per_team) return false;
  Match_Row r = *row;
  r.mode = parts[0];
  if (!to_int(parts[1], &r.cycles)) return false;
  for (int side = 0; side < 2; ++side) {
    const size_t at = 2 + side * per_team;
    Team_Figures& t = r.teams[side];
    t.name = parts[at];
    if (!to_int(parts[at + 1], &t.goals)) return false;
    size_t i = at + 2;
    for (const Counter& c : kCounters)
      if (!to_int(parts[i++], &(t.*(c.field)))) return false;
    if (!to_int(parts[i], &t.possession_cycles)) return false;
  }
  *row = r;
  return true;
}

std::string index_csv(const std::vector<Match_Row>& rows) {
  std::string out = csv_line(index_header());
  for (const Match_Row& row : rows) out += csv_line(index_cells(row));
  return out;
}

std::string teams_csv(const std::vector<Match_Row>& rows) {
  std::string out = csv_line(teams_header());
  for (const auto& team : team_records(rows)) out += csv_line(teams_cells(team.first, team.second));
  return out;
}

std::string index_html(const std::vector<Match_Row>& rows) {
  size_t read = 0;
  for (const Match_Row& row : rows) read += row.error.empty() ? 1 : 0;
  std::vector<std::vector<std::string>> match_cells;
  std::vector<std::string> links;
  for (const Match_Row& row : rows) {
    match_cells.push_back(index_cells(row));
    // A log that is not there has no folder: its row links nowhere.
    links.push_back(row.folder.empty() ? std::string()
                                       : row.page ? row.folder + "/match_report.html" : row.folder + "/");
  }
  std::vector<std::vector<std::string>> team_cells;
  for (const auto& team : team_records(rows)) team_cells.push_back(teams_cells(team.first, team.second));
  std::string out = kPageHead;
  out += "<h1>Tournament index</h1>\n<p>" + std::to_string(rows.size()) + (rows.size() == 1 ? " match, " : " matches, ") +
         std::to_string(read) + " read. Click a column's title to sort by it. A pass is a finished pass (the ball "
         "played to someone, whoever got it), completed when a teammate got it; possession is the share of the "
         "cycles in which one team alone had the ball.</p>\n";
  out += "<h2>Teams</h2>\n" + html_table("teams", teams_header(), team_cells, -1, {});
  out += "<h2>Matches</h2>\n" + html_table("matches", index_header(), match_cells, 1, links);
  out += kPageScript;
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace tournament
